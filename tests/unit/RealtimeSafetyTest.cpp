/*
 * Exercises processBlock under a counter of allocations and a counter of locks; each counter is a
 * scoped object whose count covers only the code run while it exists. The first test sweeps sample
 * rates, four parameter settings, mono and stereo, and block sizes from 0 to past the prepared
 * size, with automation and MIDI mixed in, and then checks that the output is finite. The second
 * feeds many channels and blocks far larger than prepared, and expects clipped, finite output. The
 * third runs a separate audio thread beside the message loop with the editor open, sending notes
 * that toggle Freeze, and then checks that the toggle reached both the parameter and the button.
 */
#include "helpers/AllocationCounter.h"
#include "helpers/EditorHarness.h"
#include "helpers/LockCounter.h"
#include "helpers/MessagePump.h"
#include "plugin/BrammoltProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// The four parameter settings that each sample rate is run through, in order.
enum class Setting
{
    defaults,
    allAtMinimum,
    allAtMaximum,
    everythingWorking
};

void setNormalised (BrammoltProcessor& processor, const char* id, float normalised)
{
    processor.apvts.getParameter (id)->setValueNotifyingHost (normalised);
}

// Sets every parameter through setValueNotifyingHost; for everythingWorking it first puts all of
// them at 0.6 and then switches Freeze back to 0.
void apply (BrammoltProcessor& processor, Setting setting)
{
    for (const auto* id : ParameterIds::all)
    {
        auto* parameter = processor.apvts.getParameter (id);
        switch (setting)
        {
            case Setting::defaults: parameter->setValueNotifyingHost (parameter->getDefaultValue()); break;
            case Setting::allAtMinimum: parameter->setValueNotifyingHost (0.0f); break;
            case Setting::allAtMaximum: parameter->setValueNotifyingHost (1.0f); break;
            case Setting::everythingWorking: parameter->setValueNotifyingHost (0.6f); break;
        }
    }
    if (setting == Setting::everythingWorking)
        setNormalised (processor, ParameterIds::freeze, 0.0f);
}

// Writes a 0.7 sine plus 0.9 spikes on the first 3 samples of every 5000, so peaks reach 1.6;
// phase is carried between calls, so the signal runs on across blocks.
void fill (juce::AudioBuffer<float>& buffer, int& phase)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++phase)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, 0.7f * std::sin (0.031f * static_cast<float> (phase)) + (phase % 5000 < 3 ? 0.9f : 0.0f));
}
} // namespace

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    // The block size passed to prepareToPlay; the tested sizes include 0 and 2 * 256 + 3 = 515,
    // which is larger than announced.
    constexpr int announced = 256;
    juce::MidiBuffer midi;
    // Two note-ons at samples 0 and 3, sent only in block 5 of each run of 8.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, 0.8f), 3);
    juce::MidiBuffer noMidi;

    for (const auto sampleRate : { 8000.0, 44100.0, 96000.0, 384000.0 })
    {
        BrammoltProcessor processor;
        int phase = 0;
        for (const auto setting : { Setting::defaults, Setting::allAtMinimum, Setting::allAtMaximum, Setting::everythingWorking })
        {
            apply (processor, setting);
            // Called again after every setting, so the checks also cover processing after a
            // re-prepare.
            processor.prepareToPlay (sampleRate, announced);

            for (const auto numChannels : { 1, 2 })
                for (const auto blockSize : { 0, 1, 17, announced, 2 * announced + 3 })
                {
                    juce::AudioBuffer<float> buffer (numChannels, blockSize);
                    for (int block = 0; block < 8; ++block)
                    {
                        fill (buffer, phase);
                        // Automation arrives on the audio thread too, between and inside blocks.
                        const auto moved = static_cast<float> ((block * 37) % 100) / 100.0f;
                        // Starts before the parameter changes, so allocations made by automation
                        // count too; the lock counter starts only after them, because only the
                        // callback itself must not lock.
                        AllocationCounter allocations;
                        setNormalised (processor, ParameterIds::rate, moved);
                        setNormalised (processor, ParameterIds::inputGain, moved);
                        setNormalised (processor, ParameterIds::bpm, 1.0f - moved);
                        setNormalised (processor, ParameterIds::subdivision, moved);
                        // The framework's parameter listeners lock when a host moves a value:
                        // only the callback itself has to do without.
                        const LockCounter locks;
                        processor.processBlock (buffer, block == 5 ? midi : noMidi);
                        ASSERT_EQ (allocations.count(), 0u)
                            << sampleRate << " Hz, setting " << static_cast<int> (setting) << ", " << numChannels
                            << " channels, blocks of " << blockSize;
                        ASSERT_EQ (locks.count(), 0u) << sampleRate << " Hz, setting " << static_cast<int> (setting)
                                                      << ", " << numChannels << " channels, blocks of " << blockSize;
                    }
                    // Checked after all 8 blocks of a size, on the buffer that has been processed
                    // in place.
                    for (int c = 0; c < numChannels; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
                }
        }
    }
}

TEST (RealtimeSafety, ManyChannelsAndOversizedBlocksStayInBounds)
{
    // Under AddressSanitizer a read past the two-channel dry copy or the prepared length
    // shows up here; in any build the output must stay finite and clipped.
    BrammoltProcessor processor;
    apply (processor, Setting::everythingWorking);
    // Prepared for 64 samples, while the loop below sends up to 8 channels and blocks as long as
    // 8192.
    processor.prepareToPlay (48000.0, 64);
    juce::MidiBuffer midi;
    int phase = 0;
    for (const auto& [numChannels, blockSize] : { std::pair { 6, 64 }, { 8, 1000 }, { 3, 8192 }, { 2, 4097 } })
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        fill (buffer, phase);
        AllocationCounter counter;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (counter.count(), 0u);
        for (int c = 0; c < numChannels; ++c)
        {
            // A magnitude of at most 1 shows the output was clipped even though the input peaks at
            // 1.6.
            EXPECT_LE (buffer.getMagnitude (c, 0, blockSize), 1.0f);
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        }
    }
}

TEST (RealtimeSafety, FreezeNotesWithTheWindowOpenNeitherLockNorAllocate)
{
    // A host's audio thread beside a running message loop, the window open: its Freeze
    // button hears of each toggle, and would make the audio thread post a message.
    EditorHarness harness;
    auto& processor = *harness.processor;
    auto* freezeButton = harness.childNamed<juce::Button> ("FREEZE");
    ASSERT_NE (freezeButton, nullptr);
    ASSERT_FALSE (freezeButton->getToggleState());

    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
    juce::MidiBuffer noMidi;
    // A note is sent when block % 8 == 3 and block / 8 < 7, that is in blocks 3, 11, ..., 51,
    // giving 7 toggles.
    constexpr int blocks = 64, notes = 7;

    // Only the audio thread adds to these totals, and they are read only after join, so they need
    // no atomic.
    std::size_t allocations = 0, locks = 0;
    std::atomic<bool> done{false};
    std::thread audioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            int phase = 0;
            for (int block = 0; block < blocks; ++block)
            {
                fill (buffer, phase);
                const auto withNote = block % 8 == 3 && block / 8 < notes;
                {
                    const AllocationCounter allocationCounter;
                    const LockCounter lockCounter;
                    processor.processBlock (buffer, withNote ? note : noMidi);
                    allocations += allocationCounter.count();
                    locks += lockCounter.count();
                }
                // Pausing between blocks lets the message loop run, so the editor reacts to
                // toggles while audio is still being processed.
                std::this_thread::sleep_for (std::chrono::milliseconds (4));
            }
            done = true;
        });
    // The main thread pumps messages until the audio thread reports that it is done, with 20000 as
    // the limit passed to runUntil.
    messagePump::runUntil ([&] { return done.load(); }, 20000);
    audioThread.join();

    EXPECT_EQ (allocations, 0u);
    // The lock count is checked only where LockCounter reports that it can count on this platform.
    if (LockCounter::isAvailable())
    {
        EXPECT_EQ (locks, 0u);
    }

    // An odd number of toggles: the host's parameter and the button end up on.
    EXPECT_TRUE (processor.pipeline.mirror.freeze.isOn());
    // The parameter and button reach the final state through queued messages, so the test keeps
    // pumping until both read on.
    EXPECT_TRUE (messagePump::runUntil (
        [&] { return valueOf (processor, ParameterIds::freeze) > 0.5f && freezeButton->getToggleState(); }));
}
