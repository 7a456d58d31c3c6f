#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

// Audio handed over in order, a block at a time, so that a render never holds more of it
// than one block.
class AudioInput
{
public:
    virtual ~AudioInput() = default;

    virtual int numChannels() const = 0;
    virtual double sampleRate() const = 0;
    virtual juce::int64 length() const = 0;

    // The next numSamples samples into destination from startSample on; throws RenderError
    // when they cannot be read.
    virtual void read (juce::AudioBuffer<float>& destination, int startSample, int numSamples) = 0;
};

// A mono or stereo WAV, AIFF or FLAC file read from start to end. Opening checks the header
// and that the audio is all there; throws RenderError naming the problem.
class AudioFileInput final : public AudioInput
{
public:
    explicit AudioFileInput (const juce::File& file);

    int numChannels() const override { return static_cast<int> (reader->numChannels); }
    double sampleRate() const override { return reader->sampleRate; }
    juce::int64 length() const override { return reader->lengthInSamples; }
    void read (juce::AudioBuffer<float>& destination, int startSample, int numSamples) override;

private:
    juce::File file;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 position = 0;
};

// Writes float audio into a 24-bit WAV. The framework's own float path allocates and clears a
// scratch buffer on every call and converts through a generic loop; this converts each piece
// into one buffer kept for the whole file, clipping and rounding as the framework does, so the
// file holds the same bytes.
class Wav24Writer
{
public:
    Wav24Writer (std::unique_ptr<juce::AudioFormatWriter> wavWriter, int numChannels);

    // Both false when the disk refused the data.
    bool write (const juce::AudioBuffer<float>& audio, int numSamples);
    bool close(); // completes the header and closes the file

private:
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::vector<int> scratch;
    std::vector<int*> channels; // into scratch, null-terminated
};

// A file written under a temporary name beside its target and renamed over the target
// only once it is complete, so a failed run leaves neither a half-written file nor a
// damaged older one. The temporary file is removed if it is never committed; one that a
// killed run leaves (NAME.wav.HEX.partial) has no audio file's extension, so no later run
// takes it for an input.
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target);

    // Opens the temporary file, so that a target that cannot be written fails before any work.
    void open();

    // A 24-bit WAV writer into the temporary file; it must be closed before commit.
    Wav24Writer createWav24Writer (double sampleRate, int numChannels);
    void writePng (const juce::Image& image);
    void commit();

    const juce::File& getTarget() const { return target; }

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
};
