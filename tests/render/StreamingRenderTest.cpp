// The tool reads, renders and writes a block at a time. Its files must hold exactly what
// rendering the whole file in memory gives: the input read whole, converted to the host rate
// whole, played through the plug-in block by block, converted back whole, and written as
// 24-bit samples.

#include "RenderToolFixture.h"

#include "BuiltBundle.h"
#include "WholeBufferResampling.h"
#include "hosting/HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
// A parameter to set by its displayed name, with the value handed to setValue on the normalised
// scale rather than the value the tool's --set option takes.
struct Setting
{
    const char* name;
    float normalised;
};

// Loads the built plug-in from the render tool's directory and prepares it for one layout at
// hostRate. It plays the whole input through the plug-in in blockSize pieces, first converting it
// to hostRate if needed and appending tailSeconds of silence. It then converts the output back and
// cuts it to the input's length plus the tail at the file's rate. If the plug-in does not load, it
// records a failure and returns an empty buffer.
juce::AudioBuffer<float> renderWhole (const Audio& input, double hostRate, int blockSize, double tailSeconds,
                                      const std::vector<Setting>& settings)
{
    const auto bundle = renderTool().getParentDirectory().getChildFile (bundleBesideTool);
    juce::String error;
    const auto plugin = HostedPlugin::load (bundle, hostRate, blockSize, error);
    if (plugin == nullptr)
    {
        ADD_FAILURE() << error;
        return {};
    }
    // Every parameter whose name matches a setting gets that setting's value. A setting that names
    // no parameter changes nothing, and with duplicate names the later one wins.
    for (auto* parameter : plugin->getParameters())
        for (const auto& setting : settings)
            if (parameter->getName (100) == setting.name)
                parameter->setValue (setting.normalised);

    const auto channels = input.samples.getNumChannels();
    // One channel gives a mono layout and any other count gives stereo; the same set is used for
    // both the input and the output bus.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (plugin->setBusesLayout (layout));
    // This is set before prepareToPlay so that the preparation already sees offline rendering.
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (hostRate, blockSize);

    // With equal rates the converter is skipped in both directions, so the 48 kHz case compares
    // plain block processing.
    const auto sameRate = juce::exactlyEqual (hostRate, input.sampleRate);
    auto audio = sameRate ? input.samples : resampleWhole (input.samples, input.sampleRate, hostRate);
    // Grows the buffer by the tail at the host rate, keeping the content and zeroing the new
    // samples. For 48000 Hz, 150 s and 0.5 s that is 7,200,000 + 24,000 = 7,224,000 samples.
    audio.setSize (channels, audio.getNumSamples() + static_cast<int> (std::lround (tailSeconds * hostRate)), true, true);

    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    // Each block is copied out, processed in place and copied back over the same range, so the
    // last block may be short: 7,224,000 samples in blocks of 512 gives 14,109 full blocks and one
    // of 192.
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, audio.getNumSamples() - start);
        block.setSize (channels, length);
        for (int channel = 0; channel < channels; ++channel)
            block.copyFrom (channel, 0, audio, channel, start, length);
        // The plug-in gets an empty MIDI buffer every block, so nothing it adds in one block
        // carries into the next.
        midi.clear();
        plugin->processBlock (block, midi);
        for (int channel = 0; channel < channels; ++channel)
            audio.copyFrom (channel, start, block, channel, 0, length);
    }
    plugin->releaseResources();

    // Back at the file's rate the length is set again, padding with zeros or cutting whatever the
    // converter gave. For example, 6 s at 44100 Hz with a 0.25 s tail becomes 264,600 + 11,025 =
    // 275,625 samples.
    auto result = sameRate ? audio : resampleWhole (audio, hostRate, input.sampleRate);
    const auto tail = static_cast<int> (std::lround (tailSeconds * input.sampleRate));
    result.setSize (channels, input.samples.getNumSamples() + tail, true, true);
    return result;
}

// The samples as a 24-bit WAV holds them.
juce::AudioBuffer<float> as24Bit (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // The writer lives in its own scope so it is destroyed, finishing the WAV data, before the
    // reader opens the same block.
    juce::MemoryBlock data;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (data, false), sampleRate,
                                 static_cast<unsigned int> (audio.getNumChannels()), 24, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    const std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (data, false), true));
    juce::AudioBuffer<float> result (audio.getNumChannels(), audio.getNumSamples());
    // Reads back every sample of every channel into a buffer of the input's size, so the
    // comparison sees 24-bit quantised values at the original length.
    reader->read (&result, 0, result.getNumSamples(), 0, true, true);
    return result;
}
} // namespace

TEST_F (RenderTool, StreamingGivesWhatRenderingTheWholeFileInMemoryGives)
{
    struct Case
    {
        double fileRate;
        int channels;
        double seconds;
        std::optional<double> hostRate;
        int blockSize;
        double tail;
    };
    // Minutes at the file's rate; seconds converted to another rate and back, in blocks that do
    // not divide the pieces the converters work on.
    const Case cases[] = {
        { 48000.0, 2, 150.0, {}, 512, 0.5 },
        { 44100.0, 2, 6.0, 48000.0, 480, 0.25 },
        { 96000.0, 1, 3.0, 44100.0, 333, 0.0 },
    };
    // These normalised values must land on the same settings as the --set options below, because
    // the two renders are compared sample for sample.
    const std::vector<Setting> settings { { "Dry/Wet", 0.6f }, { "Drive", 2.0f / 7.0f }, { "Bit Depth", 11.0f / 23.0f } };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (juce::String (testCase.seconds) + " s at " + juce::String (testCase.fileRate) + " Hz");
        writeAudio ("input.wav", glide (testCase.fileRate, testCase.seconds, testCase.channels, 0.8f, 50.0, 2000.0),
                    testCase.fileRate);
        const auto input = readAudio (file ("input.wav"));

        juce::StringArray options { "--set", "DryWet=0.6", "--set", "Drive=3", "--set", "Bit Depth=12",
                                    "--block-size", juce::String (testCase.blockSize), "--tail", juce::String (testCase.tail) };
        if (testCase.hostRate.has_value())
            options.addArray ({ "--sample-rate", juce::String (*testCase.hostRate) });
        const auto streamed = render (options);

        // Without --sample-rate, the in-memory render uses the file's own rate as the host rate.
        const auto whole = as24Bit (renderWhole (input, testCase.hostRate.value_or (testCase.fileRate),
                                                 testCase.blockSize, testCase.tail, settings),
                                    testCase.fileRate);
        // Lengths and channel counts are asserted first so the sample loop below cannot read past
        // either buffer.
        ASSERT_EQ (streamed.samples.getNumSamples(), whole.getNumSamples());
        ASSERT_EQ (streamed.samples.getNumChannels(), whole.getNumChannels());
        // This is exact equality, not a tolerance; the first differing sample stops the case and
        // reports its channel and index.
        for (int channel = 0; channel < whole.getNumChannels(); ++channel)
            for (int i = 0; i < whole.getNumSamples(); ++i)
                ASSERT_EQ (streamed.samples.getSample (channel, i), whole.getSample (channel, i))
                    << "channel " << channel << " sample " << i;
    }
}
