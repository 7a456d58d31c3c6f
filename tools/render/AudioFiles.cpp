#include "AudioFiles.h"

#include "RenderError.h"

#include <FLAC/stream_decoder.h>

namespace
{
constexpr double longestInputSeconds = 3600.0;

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

    reader.reset (formats.createReaderFor (std::move (stream)));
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

std::unique_ptr<juce::AudioFormatWriter> PendingFile::createWav24Writer (double sampleRate, int numChannels)
{
    open();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels), 24, {}, 0));
    if (writer == nullptr)
        throw RenderError ("cannot write " + target.getFullPathName() + " as a 24-bit WAV");
    stream.release(); // now owned by the writer
    return writer;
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
