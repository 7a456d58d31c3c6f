/*
 * Runs the processor's audio path on one thread while a second thread sets random parameter values
 * and taps the tempo and the test's own thread drains the waveform feed and polls the display
 * state, CPU load and manual tempo. The reader checks that everything it sees is finite or within
 * range, and the two helper threads stop once the audio thread raises audioDone.
 */
#include "plugin/BrammoltProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// Meant for the ThreadSanitizer build: the audio thread processes while one thread moves
// parameters and taps the tempo (as the editor and host automation do) and another reads
// everything the engine publishes (as the editor's timer does).
TEST (Concurrency, AudioParametersAndDisplayReaderRunTogether)
{
    BrammoltProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> audioDone { false };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 52, 0.5f), 17);
        juce::MidiBuffer noMidi;
        int phase = 0;
        for (int block = 0; block < 3000; ++block)
        {
            for (int i = 0; i < 256; ++i, ++phase)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.6f * std::sin (0.02f * static_cast<float> (phase + c)) + (phase % 7000 == 0 ? 0.4f : 0.0f));
            // The note-on at sample offset 17 is sent only in every 50th block, so most blocks run
            // with no MIDI.
            processor.processBlock (buffer, block % 50 == 0 ? midi : noMidi);
        }
        audioDone = true;
    });

    std::thread parameters ([&] {
        juce::Random random (5);
        for (int round = 0; ! audioDone; ++round)
        {
            for (const auto* id : ParameterIds::all)
                if (juce::String (id) != ParameterIds::singleWin || round % 20 == 0)
                    processor.apvts.getParameter (id)->setValueNotifyingHost (random.nextFloat());
            if (round % 10 == 0)
                processor.tapTempo();
            std::this_thread::yield();
        }
    });

    std::uint64_t entries = 0;
    float output[2048], input[2048];
    std::uint8_t window[2048];
    while (! audioDone)
    {
        // Takes at most 2048 entries and returns how many it filled.
        const auto taken = processor.pipeline.waveformFeed.take (output, input, window, 2048);
        ASSERT_LE (taken, 2048);
        for (int i = 0; i < taken; ++i)
        {
            ASSERT_TRUE (std::isfinite (output[i]) && std::isfinite (input[i]));
            // Window indices published to the display must stay within the 16 windows.
            ASSERT_LT (window[i], 16);
        }
        entries += static_cast<std::uint64_t> (taken);

        for (const auto channel : { 0, 1 })
        {
            const auto state = processor.pipeline.getDisplayState (channel);
            ASSERT_TRUE (state.playWindow >= 0 && state.playWindow < 16);
            ASSERT_TRUE (state.writeWindow >= 0 && state.writeWindow < 16);
        }
        const auto load = processor.cpuLoadPercent.load();
        ASSERT_TRUE (load >= 0.0f && load <= 100.0f);
        juce::ignoreUnused (processor.pipeline.tempoClock.manualBpm.load());
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    audio.join();
    parameters.join();
    // Proves the reader actually received entries while the audio thread ran.
    EXPECT_GT (entries, 0u);
}
