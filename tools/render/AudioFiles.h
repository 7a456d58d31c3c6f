#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

struct AudioClip
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 48000.0;

    double lengthInSeconds() const { return samples.getNumSamples() / sampleRate; }
};

// Reads a mono or stereo WAV, AIFF or FLAC file whole; throws RenderError naming the problem.
AudioClip readAudioFile (const juce::File& file);

// A file written under a temporary name beside its target and renamed over the target
// only once it is complete, so a failed run leaves neither a half-written file nor a
// damaged older one. The temporary file is removed if it is never committed.
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target);

    void writeWav24 (const AudioClip& clip);
    void writePng (const juce::Image& image);
    void commit();

private:
    std::unique_ptr<juce::FileOutputStream> openStream();

    juce::File target;
    juce::TemporaryFile temporary;
};
