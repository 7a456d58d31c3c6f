#include "AudioFiles.h"

#include "RenderError.h"

#include <FLAC/stream_decoder.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace
{
constexpr double longestInputSeconds = 3600.0;
constexpr int readAheadBytes = 1 << 16;
constexpr int writeChunk = 4096; // samples per channel converted at a time

// The framework's FLAC reader plays a cut or damaged stream as silence, so libFLAC decodes
// the file once on its own, counting the samples and checking the MD5 sum the encoder stored.
bool flacIsIntact (const juce::File& file)
{
    struct Decoding
    {
        FLAC__uint64 samples = 0;
        bool failed = false;
    };

    const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* data)
    {
        static_cast<Decoding*> (data)->samples += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
    { static_cast<Decoding*> (data)->failed = true; };

    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return false;

    Decoding decoding;
    FLAC__stream_decoder_set_md5_checking (decoder, true);
    auto intact = FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), write, nullptr, error,
                                                  &decoding) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
                  FLAC__stream_decoder_process_until_end_of_stream (decoder);
    const auto expected = FLAC__stream_decoder_get_total_samples (decoder);
    intact = intact && ! decoding.failed && (expected == 0 || decoding.samples == expected);
    intact = FLAC__stream_decoder_finish (decoder) && intact; // false when the MD5 sum differs
    FLAC__stream_decoder_delete (decoder);
    return intact;
}

// Samples as the full-scale 32-bit integers the framework's float path makes (of which the WAV
// writer keeps the top 24 bits): rounded half to even in double precision by the framework's
// own trick, and full scale at and beyond +-1. The clipping is read from the float's bits and
// chosen with masks, so the loop runs on vectors; NaN rounds as it does in the framework.
void toFullScaleInts (const float* source, int* destination, int numSamples)
{
    constexpr auto fullScale = static_cast<double> (std::numeric_limits<int>::max());
    constexpr auto roundingBias = 6755399441055744.0; // 1.5 * 2^52: the integer lands in the low bits
    constexpr std::uint32_t magnitudeBits = 0x7fffffff, one = 0x3f800000, infinity = 0x7f800000;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto bits = std::bit_cast<std::uint32_t> (source[i]);
        const auto rounded = static_cast<std::uint32_t> (
            std::bit_cast<std::uint64_t> (fullScale * static_cast<double> (source[i]) + roundingBias));
        const auto limit = magnitudeBits + (bits >> 31); // INT_MAX, or INT_MIN for a negative sample
        const auto clips = 0u - static_cast<std::uint32_t> ((bits & magnitudeBits) - one <= infinity - one);
        destination[i] = static_cast<int> (rounded ^ ((rounded ^ limit) & clips));
    }
}

juce::File partialFileFor (const juce::File& target)
{
    const auto name =
        target.getFileName() + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    return target.getParentDirectory().getNonexistentChildFile (name, ".partial", false);
}
} // namespace

AudioFileInput::AudioFileInput (const juce::File& inputFile) : file (inputFile)
{
    const auto path = file.getFullPathName();
    if (file.isDirectory())
        throw RenderError ("input " + path + " is a folder, not an audio file");
    if (! file.existsAsFile())
        throw RenderError ("input " + path + " does not exist");

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        throw RenderError ("cannot read input " + path + ": " + stream->getStatus().getErrorMessage());

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    // The readers ask for one block's bytes at a time; read ahead, or each would be a system call.
    reader.reset (
        formats.createReaderFor (std::make_unique<juce::BufferedInputStream> (stream.release(), readAheadBytes, true)));
    if (reader == nullptr)
        throw RenderError ("input " + path + " is not a readable WAV, AIFF or FLAC file");

    const auto channels = static_cast<int> (reader->numChannels);
    if (channels < 1 || channels > 2)
        throw RenderError ("input " + path + " has " + juce::String (channels) +
                           " channels; only mono and stereo can be rendered");
    if (reader->sampleRate < 8000.0 || reader->sampleRate > 384000.0)
        throw RenderError ("input " + path + " has an unusable sample rate of " + juce::String (reader->sampleRate) +
                           " Hz");
    if (reader->lengthInSamples <= 0)
        throw RenderError ("input " + path + " contains no audio");
    if (reader->lengthInSamples > static_cast<juce::int64> (longestInputSeconds * reader->sampleRate))
        throw RenderError ("input " + path + " is longer than an hour");

    // A cut-off file still opens, and would read as silence past the cut.
    const auto isFlac = reader->getFormatName() == juce::FlacAudioFormat().getFormatName();
    const auto audioBytes = reader->lengthInSamples * reader->numChannels * reader->bitsPerSample / 8;
    if (isFlac ? ! flacIsIntact (file) : file.getSize() < audioBytes)
        throw RenderError ("input " + path + " is damaged: its audio is cut short or corrupt");
}

void AudioFileInput::read (juce::AudioBuffer<float>& destination, int startSample, int numSamples)
{
    if (! reader->read (&destination, startSample, numSamples, position, true, true))
        throw RenderError ("input " + file.getFullPathName() + " is damaged: its audio could not be read");
    position += numSamples;
}

Wav24Writer::Wav24Writer (std::unique_ptr<juce::AudioFormatWriter> wavWriter, int numChannels)
    : writer (std::move (wavWriter))
    , scratch (static_cast<size_t> (numChannels * writeChunk))
    , channels (static_cast<size_t> (numChannels) + 1, nullptr)
{
    for (int channel = 0; channel < numChannels; ++channel)
        channels[static_cast<size_t> (channel)] = scratch.data() + channel * writeChunk;
}

bool Wav24Writer::write (const juce::AudioBuffer<float>& audio, int numSamples)
{
    for (int done = 0; done < numSamples; done += writeChunk)
    {
        const auto count = std::min (writeChunk, numSamples - done);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            toFullScaleInts (audio.getReadPointer (channel, done), channels[static_cast<size_t> (channel)], count);
        if (! writer->write (const_cast<const int**> (channels.data()), count))
            return false;
    }
    return true;
}

bool Wav24Writer::close()
{
    const auto flushed = writer->flush();
    writer.reset();
    return flushed;
}

PendingFile::PendingFile (const juce::File& targetFile)
    : target (targetFile)
    , temporary (targetFile, partialFileFor (targetFile))
{
}

void PendingFile::open()
{
    if (stream != nullptr)
        return;

    if (! target.getParentDirectory().isDirectory())
        throw RenderError ("cannot write " + target.getFullPathName() + ": its folder does not exist");

    stream = temporary.getFile().createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
        throw RenderError ("cannot write beside " + target.getFullPathName() +
                           (stream != nullptr ? ": " + stream->getStatus().getErrorMessage() : juce::String()));
}

Wav24Writer PendingFile::createWav24Writer (double sampleRate, int numChannels)
{
    open();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels), 24, {}, 0));
    if (writer == nullptr)
        throw RenderError ("cannot write " + target.getFullPathName() + " as a 24-bit WAV");
    stream.release(); // now owned by the writer
    return { std::move (writer), numChannels };
}

void PendingFile::writePng (const juce::Image& image)
{
    open();
    const auto written = juce::PNGImageFormat().writeImageToStream (image, *stream);
    stream->flush();
    if (! written || stream->getStatus().failed())
        throw RenderError ("cannot write " + target.getFullPathName() + ": the disk refused the data");
    stream.reset();
}

void PendingFile::commit()
{
    stream.reset();
    if (! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot replace " + target.getFullPathName());
}
