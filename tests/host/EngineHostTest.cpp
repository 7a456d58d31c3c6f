/*
 * Loads the built plug-in the way a host would, feeds it a 220 Hz sine through processBlock, and
 * checks the sound it returns. The tests find parameters by their display name and set them
 * through setValueNotifyingHost before the first block. They cover a fully dry mix, a driven mix,
 * bit crushing and MIDI notes that switch Freeze. Each test asserts that the plug-in loaded before
 * it uses it.
 */
#include "HostTestSupport.h"
#include "helpers/MessagePump.h"

#include <cmath>
#include <set>

namespace
{
// Loaded and prepared the way a host starts a plug-in on a track.
std::unique_ptr<juce::AudioPluginInstance> startPlugin()
{
    auto plugin = loadBuiltPlugin (48000.0, 512);
    // prepareToPlay runs only after a successful load; a null return makes the caller's ASSERT_NE
    // fail the test instead of crashing.
    if (plugin != nullptr)
        plugin->prepareToPlay (48000.0, 512);
    return plugin;
}

// A missing name records a non-fatal failure and returns null, so the test goes on and callers
// must check before using the result.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

// The value depends only on the absolute sample index, so a check can recompute the expected input
// from done + i after processBlock has overwritten the buffer.
float sineAt (int i) { return 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * static_cast<float> (i) / 48000.0f); }

// Runs a 220 Hz sine through the plug-in and hands every output block to check.
template <typename Check>
void runSine (juce::AudioPluginInstance& plugin, int numBlocks, Check&& check)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);
    // done counts the samples before this block; block 3, for example, starts at sample 1536. The
    // buffer is refilled every block because processBlock writes its output over the input.
    for (int block = 0, done = 0; block < numBlocks; ++block, done += 512)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, sineAt (done + i));
        plugin.processBlock (buffer, midi);
        check (block, done, buffer);
    }
}
} // namespace

TEST (EngineHost, FullyDryPassesTheInputUnchanged)
{
    const auto plugin = startPlugin();
    ASSERT_NE (plugin, nullptr);
    // With the mix fully dry, even maximum Drive must leave the input unchanged to within 1e-5.
    parameterNamed (*plugin, "Dry/Wet")->setValueNotifyingHost (0.0f);
    parameterNamed (*plugin, "Drive")->setValueNotifyingHost (1.0f);

    // Set after prepare, the values arrive with the first block and hold from its first sample.
    runSine (*plugin, 8,
             [] (int block, int done, const juce::AudioBuffer<float>& output)
             {
                 for (int c = 0; c < 2; ++c)
                     for (int i = 0; i < 512; ++i)
                         ASSERT_NEAR (output.getSample (c, i), sineAt (done + i), 1.0e-5f) << block << " " << i;
             });
}

TEST (EngineHost, DrivenMixChangesTheSound)
{
    const auto plugin = startPlugin();
    ASSERT_NE (plugin, nullptr);
    parameterNamed (*plugin, "Drive")->setValueNotifyingHost (1.0f); // 8

    auto largestChange = 0.0f;
    runSine (*plugin, 120, [&] (int block, int done, const juce::AudioBuffer<float>& output) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                const auto y = output.getSample (c, i);
                ASSERT_TRUE (std::isfinite (y));
                ASSERT_LT (std::abs (y), 1.0f);
                // Only blocks from 60 on count, which is 30720 samples or 0.64 s in, so that
                // values still gliding in at the start do not decide the result.
                if (block >= 60)
                    largestChange = std::max (largestChange, std::abs (y - sineAt (done + i)));
            }
    });
    EXPECT_GT (largestChange, 0.2f); // the saturated wet half is far from the clean input
}

TEST (EngineHost, CrushedWetSignalLandsOnTheBitGrid)
{
    const auto plugin = startPlugin();
    ASSERT_NE (plugin, nullptr);
    parameterNamed (*plugin, "Dry/Wet")->setValueNotifyingHost (1.0f);
    parameterNamed (*plugin, "Bit Depth")->setValueNotifyingHost (1.0f / 23.0f); // 2 bits

    // Collects each distinct output value on channel 0, compared exactly, so every grid level is
    // counted once.
    std::set<float> levels;
    runSine (*plugin, 120, [&] (int block, int, const juce::AudioBuffer<float>& output) {
        if (block >= 60) // once the input gain has glided in
            for (int i = 0; i < 512; ++i)
                levels.insert (output.getSample (0, i));
    });
    EXPECT_LE (levels.size(), 5u) << "0, +-1/3 and +-2/3 on a 2-bit grid";
    EXPECT_GE (levels.size(), 3u);
}

TEST (EngineHost, MidiNoteTogglesFreezeAsTheHostSeesIt)
{
    const auto plugin = startPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* freeze = parameterNamed (*plugin, "Freeze");
    ASSERT_NE (freeze, nullptr);
    ASSERT_LT (freeze->getValue(), 0.5f);

    juce::AudioBuffer<float> buffer (2, 512);
    const auto playNote = [&] (int note) {
        juce::MidiBuffer midi;
        // The note lands at sample 10 of a silent block, because only the MIDI matters here.
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 10);
        buffer.clear();
        plugin->processBlock (buffer, midi);
    };

    // The plug-in tells the host from its message thread, not from the audio callback.
    const auto freezeIsOn = [&] { return freeze->getValue() > 0.5f; };
    playNote (60);
    EXPECT_TRUE (messagePump::runUntil (freezeIsOn));
    playNote (70); // outside 48..63
    // Waiting 100 ms gives any asynchronous change time to arrive, so Freeze still being on shows
    // that note 70 was ignored, not merely not yet delivered.
    messagePump::runFor (100);
    EXPECT_TRUE (freezeIsOn());
    // Note 48 lies inside the range, so it switches Freeze back off.
    playNote (48);
    EXPECT_TRUE (messagePump::runUntil ([&] { return !freezeIsOn(); }));
}
