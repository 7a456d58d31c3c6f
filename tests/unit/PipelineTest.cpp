/*
 * Runs the plugin's processing pipeline end to end, mostly through an Engine wrapper that owns a
 * BrammoltProcessor, sets parameters through its value tree and feeds it blocks of a signal
 * indexed by absolute sample number. After each block the tests read the pipeline's inner state:
 * channel switch counters, the mirror's freeze flag, the tempo clock and the waveform feed. From
 * these they check grid timing, MIDI freeze toggling, ramps and glides of parameters, and the
 * slicing of over-long blocks. They also check that non-finite, empty and unprepared input is
 * handled. Engine::prepare must come before process, so the channel seeds and the sample counter
 * start fresh.
 */
#include "engine/Pipeline.h"
#include "engine/ToneStages.h"
#include "helpers/GridFixture.h"
#include "helpers/MessagePump.h"
#include "plugin/BrammoltProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
// Sample rate every engine is prepared at unless told otherwise; the grid figures follow from it,
// e.g. at 120 BPM a quarter note is 24000 samples and a 1/8 segment is 12000.
constexpr double rate48k = 48000.0;

// Reference soft clipper used to predict the output: magnitudes up to 0.8 pass unchanged, larger
// ones bend toward 1 through a tanh knee and keep their sign.
float plainClip (float x)
{
    const auto magnitude = std::fabs (x);
    // Example: x = 1.0 gives 0.8 + 0.2 · tanh (1) ≈ 0.8 + 0.152 = 0.952, and x = -1.0 gives
    // -0.952.
    return magnitude > 0.8f ? std::copysign (0.8f + 0.2f * tanhf (5.0f * (magnitude - 0.8f)), x) : x;
}

// Host play head whose tempo, and whether it reports a position at all, can be changed between
// blocks, so a test can move the pipeline off the host tempo.
struct FakePlayHead final : juce::AudioPlayHead
{
    std::optional<double> bpm;
    bool hasPosition = true;

    // An empty result stands for a host with no position, and a position without a tempo stands
    // for a host that reports none; both are cases the pipeline must fall back from.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        info.setPpqPosition (13.37); // the grid ignores where the bar is
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};

// Sine at absolute sample i for 48 kHz; the 0.1 radian phase offset makes sample 0 equal amplitude
// · sin (0.1) rather than exactly zero.
float sineAt (int i, double frequency = 100.0, double amplitude = 0.8)
{
    return static_cast<float> (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate48k + 0.1));
}

// Holds one processor, an empty MIDI buffer for blocks without events and a count of samples
// already processed, so each block continues the signal where the last one stopped.
struct Engine
{
    BrammoltProcessor processor;
    juce::MidiBuffer noMidi;
    int samplesDone = 0;

    // Sets a parameter in its own units: convertTo0to1 maps the plain value to the normalised
    // range the host call takes, so set (bpm, 90) means 90 BPM. The id must name an existing
    // parameter, because the pointer is dereferenced directly.
    void set (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Prepares, then reseeds both channels with fixed, distinct seeds, so two engines prepared
    // alike start from the same channel state, which the whole-versus-sliced and
    // dirty-versus-clean comparisons rely on.
    void prepare (int blockSize, double sampleRate = rate48k)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        processor.pipeline.channels[0].seed (1);
        processor.pipeline.channels[1].seed (2);
        samplesDone = 0;
    }

    // Processes n samples of a signal (by absolute sample index) on c channels.
    juce::AudioBuffer<float> process (int n, float (*signal) (int), int numChannels = 2, juce::MidiBuffer* midi = nullptr)
    {
        // Every channel gets the same signal.
        juce::AudioBuffer<float> buffer (numChannels, n);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, signal (samplesDone + i));
        // processBlock takes a reference, so a block without caller MIDI uses the shared empty
        // buffer.
        processor.processBlock (buffer, midi != nullptr ? *midi : noMidi);
        // Advancing after the call makes the next block's first sample index follow on from this
        // block's last.
        samplesDone += n;
        return buffer;
    }
};

// The default sine: 100 Hz at amplitude 0.8.
float sine (int i) { return sineAt (i); }
// Constant 0.5, so each stage's gain can be read off directly.
float halfDc (int) { return 0.5f; }
float loudNoise (int i) { return static_cast<float> (std::sin (i * 12.9898) * 1.5); }

// True only when the switch counter is 0, a next window is set (not negative) and no fade-in is
// counting; the tests read this as a glitch fired on the sample just processed.
bool glitchedNow (const ChopperChannel& c) { return c.samplesSinceSwitch == 0 && c.nextWindow >= 0 && c.fadeInCount == 0; }
} // namespace

// Once sync turns on, the grid counts from that sample and follows the host's 120 BPM: channel
// counters grow until 12000 samples after sync, then wrap every 12000.
TEST (Pipeline, SyncGridRetriggersOnTheHostTempoFromWhenSyncCameOn)
{
    Engine engine;
    FakePlayHead host;
    host.bpm = 120.0;
    engine.processor.setPlayHead (&host);
    engine.set (ParameterIds::bpm, 90.0f); // the host's tempo wins while synced
    engine.set (ParameterIds::rate, 0.0f); // no natural ends: only retriggers switch
    engine.prepare (1000);

    for (int b = 0; b < 3; ++b)
        engine.process (1000, sine);
    // Three blocks without sync leave the clock off the host tempo.
    EXPECT_FALSE (engine.processor.pipeline.tempoClock.followHost);

    engine.set (ParameterIds::syncOn, 1.0f);
    // Grid origin; the expected counters below are measured from here.
    const auto syncStart = engine.samplesDone;
    for (int b = 0; b < 40; ++b)
    {
        engine.process (1000, sine);
        const auto last = engine.samplesDone - 1;
        const auto sinceStart = last - syncStart + 1;
        // The first boundary is the 12000th sample after sync came on, then every 12000.
        const auto expected = sinceStart >= 12000 ? (sinceStart - 12000) % 12000 : last + 1;
        for (auto& channel : engine.processor.pipeline.channels)
            ASSERT_EQ (channel.samplesSinceSwitch, expected) << "block ending at " << last;
    }
    EXPECT_TRUE (engine.processor.pipeline.tempoClock.followHost);
    EXPECT_EQ (engine.processor.pipeline.tempoClock.segmentSamples, 12000);
    // host is declared after engine and so is destroyed first; detaching it keeps the processor
    // from holding a pointer to it.
    engine.processor.setPlayHead (nullptr);
}

// No processor: what the pipeline plays follows from its mirror and tempo clock alone, and a
// block longer than prepared is cut into slices that keep the grid and the MIDI in step.
TEST (Pipeline, RunsOnItsMirrorAloneThroughBlocksLongerThanPrepared)
{
    // The pipeline is used bare here, with its mirror fields set directly rather than through
    // parameters.
    Pipeline pipeline;
    pipeline.mirror.syncOn = true;
    pipeline.mirror.rate = 0.0f;           // no natural ends: only retriggers switch
    pipeline.tempoClock.manualBpm = 120.0; // 1/8 at 48 kHz: a boundary every 12000 samples
    // Prepared for 1000 samples while the loop sends 2000, so each block must be cut into
    // prepared-size slices.
    pipeline.prepare (rate48k, 1000);
    pipeline.channels[0].seed (1);
    pipeline.channels[1].seed (2);

    juce::MidiBuffer freezeNote;
    // At sample 1500 the note falls in the second 1000-sample slice of the block that carries it.
    freezeNote.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 1500);
    const juce::MidiBuffer noMidi;
    int done = 0;
    for (int block = 0; block < 10; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 2000); // two slices, the note in the second
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, sine (done + i));
        // HostPosition::from (nullptr) gives no host, so the grid runs on manualBpm; only block 4
        // carries the note.
        pipeline.process (buffer, block == 4 ? freezeNote : noMidi, HostPosition::from (nullptr));
        done += buffer.getNumSamples();

        // Before the first boundary the counter equals the samples done; after it, the remainder
        // past each 12000, e.g. done = 14000 gives 2000.
        const auto expected = done >= 12000 ? (done - 12000) % 12000 : done;
        for (const auto& channel : pipeline.channels)
        {
            ASSERT_EQ (channel.samplesSinceSwitch, expected) << "block ending at " << done;
            // The freeze note stops recording within block 4 itself and in every block after.
            ASSERT_EQ (channel.recordEnabled, block < 4) << "block ending at " << done;
        }
    }
    EXPECT_TRUE (pipeline.mirror.freeze.isOn());
    EXPECT_EQ (pipeline.tempoClock.segmentSamples, 12000);
}

TEST (Pipeline, WithoutAHostTempoTheGridRunsOnBpm)
{
    // Each case removes the host tempo in a different way after one block that followed it at 100
    // BPM; a tempo of 0 or below counts as no tempo.
    struct Case
    {
        const char* what;
        bool playHead;
        bool hasPosition;
        std::optional<double> bpm;
    };
    const Case cases[] = {
        { "no play head", false, false, {} }, { "no position", true, false, {} }, { "no tempo", true, true, {} },
        { "tempo 0", true, true, 0.0 },       { "negative tempo", true, true, -10.0 },
    };
    for (const auto& [what, playHead, hasPosition, bpm] : cases)
    {
        Engine engine;
        FakePlayHead host;
        // Sync and the 60 BPM own tempo are set before prepare; the host is attached only after
        // prepare.
        engine.set (ParameterIds::syncOn, 1.0f);
        engine.set (ParameterIds::bpm, 60.0f);
        engine.prepare (512);
        engine.processor.setPlayHead (&host);
        host.bpm = 100.0;
        engine.process (512, sine);
        // Precondition: the first block did follow the host's 100 BPM.
        ASSERT_TRUE (engine.processor.pipeline.tempoClock.followHost);

        host.hasPosition = hasPosition;
        host.bpm = bpm;
        // With no play head at all, or one without a usable tempo, the clock must drop back to its
        // own BPM.
        engine.processor.setPlayHead (playHead ? &host : nullptr);
        engine.process (512, sine);
        EXPECT_FALSE (engine.processor.pipeline.tempoClock.followHost) << what;
        EXPECT_EQ (engine.processor.pipeline.tempoClock.segmentSamples, 24000) << what; // 60 BPM, 1/8
        EXPECT_EQ (engine.processor.pipeline.tempoClock.hostBpm, 100.0) << what;        // kept from before
        engine.processor.setPlayHead (nullptr);
    }
}

TEST (Pipeline, MidiNotesToggleFreeze)
{
    struct Note
    {
        int channel, note, velocity;
    };
    struct Case
    {
        const char* what;
        std::vector<Note> notes;
        bool frozen;
    };
    // Each counted note-on toggles freeze, so an odd count leaves it on. The cases show velocity 0
    // is not counted, that notes 47 and 64 are ignored while 48 to 63 count on any channel, and
    // that the note-off at sample 200 never toggles.
    const Case cases[] = {
        { "note 60", { { 1, 60, 100 } }, true },
        { "velocity 0", { { 1, 60, 0 } }, false },
        { "note 47", { { 1, 47, 100 } }, false },
        { "note 64", { { 1, 64, 100 } }, false },
        { "note 48 on channel 16", { { 16, 48, 1 } }, true },
        { "note 63", { { 3, 63, 127 } }, true },
        { "two notes cancel", { { 1, 50, 90 }, { 2, 55, 90 } }, false },
        { "three notes", { { 1, 50, 90 }, { 1, 51, 90 }, { 1, 52, 90 } }, true },
    };
    for (const auto& [what, notes, frozen] : cases)
    {
        Engine engine;
        engine.prepare (256);
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& [channel, note, velocity] : notes)
            midi.addEvent (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (velocity)), position += 10);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 200);

        engine.process (256, sine, 2, &midi);
        EXPECT_EQ (engine.processor.pipeline.mirror.freeze.isOn(), frozen) << what;
        for (const auto& channel : engine.processor.pipeline.channels)
            EXPECT_EQ (channel.recordEnabled, ! frozen) << what; // in this same block

        // The parameter follows from the message thread, never from the audio callback.
        const auto* parameter = engine.processor.apvts.getRawParameterValue (ParameterIds::freeze);
        // Straight after the block the stored parameter still reads off, even when freeze is on.
        EXPECT_FALSE (parameter->load() > 0.5f) << what;
        // Pumping the message loop lets the deferred update reach the parameter; runUntil reports
        // whether the condition came true.
        EXPECT_TRUE (messagePump::runUntil ([&] { return (parameter->load() > 0.5f) == frozen; })) << what;
    }
}

TEST (Pipeline, AFreezeNoteIsNotUndoneByTheParameterItHasNotReachedYet)
{
    Engine engine;
    engine.prepare (256);
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    auto& freeze = engine.processor.pipeline.mirror.freeze;

    engine.process (256, sine, 2, &note);
    engine.processor.parameterChanged (ParameterIds::freeze, 0.0f); // e.g. the host's value, arriving late
    // The late off from the parameter must not undo the note's on.
    EXPECT_TRUE (freeze.isOn());
    engine.process (256, sine, 2, &note); // the second note flips what the audio thread had
    EXPECT_FALSE (freeze.isOn());
    // A third note turns freeze on again, the value the parameter then waits for.
    engine.process (256, sine, 2, &note);
    ASSERT_TRUE (freeze.isOn());

    const auto* parameter = engine.processor.apvts.getRawParameterValue (ParameterIds::freeze);
    // Wait until the message thread has pushed on into the parameter.
    ASSERT_TRUE (messagePump::runUntil ([&] { return parameter->load() > 0.5f; }));
    engine.processor.parameterChanged (ParameterIds::freeze, 0.0f); // once it has, the parameter rules again
    EXPECT_FALSE (freeze.isOn());
}

TEST (Pipeline, FullyDryIsTheClippedInputFromTheFirstSample)
{
    // A host sets values before prepare, or restores them after it (LV2): either way the
    // first block starts there, with no ramp from anything earlier.
    for (const auto setBeforePrepare : {true, false})
    {
        SCOPED_TRACE (setBeforePrepare ? "set before prepare" : "set after prepare");
        Engine engine;
        // Fully wet at first, so the first run uses values the setup below must replace.
        engine.set (ParameterIds::dryWet, 1.0f);
        engine.prepare (512);
        engine.process (512, loudNoise); // a first run at the old values
        if (setBeforePrepare)
            engine.processor.releaseResources();

        const auto setUp = [&engine]
        {
            // Fully dry with heavy wet settings: any leak of the wet path, or of gain into the dry
            // copy, would break the match with plainClip of the raw input.
            engine.set (ParameterIds::dryWet, 0.0f);
            engine.set (ParameterIds::inputGain, 12.0f); // the dry copy is taken before the gain
            engine.set (ParameterIds::drive, 8.0f);
            engine.set (ParameterIds::glitchProb, 1.0f);
            engine.set (ParameterIds::bitDepth, 3.0f);
        };
        if (setBeforePrepare)
            setUp();
        engine.prepare (512);
        if (!setBeforePrepare)
            setUp();

        for (int block = 0; block < 4; ++block)
        {
            const auto start = engine.samplesDone;
            const auto output = engine.process (512, loudNoise);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_NEAR (output.getSample (c, i), plainClip (loudNoise (start + i)), 1.0e-6f)
                        << block << " " << i;
        }
    }
}

TEST (Pipeline, DryWetChangeRampsOverTheNextBlock)
{
    // Rate 0 on a DC input makes the wet signal the first held sample: 0.5 x input gain.
    Engine engine;
    engine.set (ParameterIds::dryWet, 0.0f);
    engine.set (ParameterIds::inputGain, -6.0f);
    engine.set (ParameterIds::rate, 0.0f);
    engine.prepare (256);
    // Read after prepare: the linear gain for -6 dB is about 0.5012, so wet ≈ 0.2506.
    const auto wet = 0.5f * engine.processor.pipeline.mirror.inputGain.load();

    // A first block lets the mix's ramp after prepare finish before the dry level is checked.
    engine.process (256, halfDc);
    // Fully dry, the output is the DC input itself.
    EXPECT_FLOAT_EQ (engine.process (256, halfDc).getSample (0, 100), 0.5f);

    engine.set (ParameterIds::dryWet, 1.0f);
    const auto ramp = engine.process (256, halfDc);
    for (int i = 0; i < 256; ++i)
    {
        // The weight rises linearly from 0 on the first sample and stops short of 1 inside the
        // block: at i = 128 the output is 0.2506 · 0.5 + 0.5 · 0.5 ≈ 0.375.
        const auto w = static_cast<float> (i) / 256.0f;
        ASSERT_NEAR (ramp.getSample (1, i), wet * w + 0.5f * (1.0f - w), 1.0e-5f) << i;
    }
    // The block after the ramp is entirely wet.
    const auto flat = engine.process (256, halfDc);
    EXPECT_FLOAT_EQ (flat.getSample (0, 0), wet);
    EXPECT_FLOAT_EQ (flat.getSample (0, 255), wet);
}

TEST (Pipeline, InputGainGlidesOverHalfASecond)
{
    Engine engine;
    engine.prepare (480);
    engine.process (480, halfDc);
    auto& feed = engine.processor.pipeline.waveformFeed;
    float output[2048], input[2048];
    std::uint8_t window[2048];
    // Drain what the first block fed, so only samples after the change are collected.
    while (feed.take (output, input, window, 2048) > 0) {}

    engine.set (ParameterIds::inputGain, 6.0f); // from the listener's thread: taken at the next block
    // Target linear gain for +6 dB, about 1.995.
    const auto target = engine.processor.pipeline.mirror.inputGain.load();
    std::vector<float> seen;
    for (int block = 0; block < 60; ++block)
    {
        engine.process (480, halfDc);
        const auto taken = feed.take (output, input, window, 2048);
        seen.insert (seen.end(), input, input + taken);
    }
    // 60 blocks of 480 samples make 28800, all of them taken.
    ASSERT_EQ (seen.size(), 28800u);
    for (const auto k : { 0, 1, 11999, 23998 })
        EXPECT_NEAR (seen[(size_t) k], 0.5f * (1.0f + (target - 1.0f) * static_cast<float> (k + 1) / 24000.0f), 5.0e-4f) << k;
    EXPECT_FLOAT_EQ (seen[24000], 0.5f * target); // the glide lands exactly on the target
    EXPECT_FLOAT_EQ (seen.back(), 0.5f * target);
}

TEST (Pipeline, InputGainStartsAtItsValueAtEveryPrepare)
{
    // Takes up to 2048 entries fed since the last take and returns only their input column.
    const auto feedInput = [] (Engine& engine) -> std::vector<float>
    {
        float output[2048], input[2048];
        std::uint8_t window[2048];
        const auto taken = engine.processor.pipeline.waveformFeed.take (output, input, window, 2048);
        return { input, input + taken };
    };

    for (const auto decibels : { 0.0f, -6.0f, 12.0f })
    {
        Engine engine;
        engine.set (ParameterIds::inputGain, decibels);
        engine.prepare (480); // once only: a fresh instance
        engine.process (480, halfDc);
        // Every fed sample already sits at the set gain, with no glide up from 0 dB.
        const auto gained = 0.5f * engine.processor.pipeline.mirror.inputGain.load();
        for (const auto sample : feedInput (engine))
            ASSERT_FLOAT_EQ (sample, gained) << decibels << " dB";

        // A new value before the next prepare is where that prepare starts, without a glide.
        engine.set (ParameterIds::inputGain, decibels - 12.0f);
        engine.prepare (480);
        engine.process (480, halfDc);
        const auto regained = 0.5f * engine.processor.pipeline.mirror.inputGain.load();
        for (const auto sample : feedInput (engine))
            ASSERT_FLOAT_EQ (sample, regained) << decibels - 12.0f << " dB after a second prepare";
    }
}

TEST (Pipeline, DriveChangeRampsOverTheNextBlock)
{
    // Channels beyond the second see only input gain, drive, wet gain and clipper, so they
    // show the drive stage on its own: fully wet, 0 dB, the output is clip (drive (x)).
    constexpr int n = 256;
    Engine engine;
    engine.set (ParameterIds::dryWet, 1.0f);
    engine.set (ParameterIds::drive, 2.0f);
    engine.prepare (n);
    engine.process (n, loudNoise, 4); // the mix ramps in after prepare

    // Reference drive law: tanh (d · x) / tanh (d), so ±1 maps to ±1, and no change below 1.001.
    // Example: d = 2, x = 0.5 gives 0.7616 / 0.9640 ≈ 0.790.
    const auto plainDriven = [] (float x, float drive)
    { return drive > 1.001f ? tanhf (drive * x) / tanhf (drive) : x; };

    // Drive before the block, Drive set for it; a steady one is the plain law sample for sample.
    const std::pair<float, float> steps[] = { { 2.0f, 2.0f }, { 2.0f, 8.0f }, { 8.0f, 8.0f },
                                              { 8.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 4.0f } };
    for (const auto& [from, to] : steps)
    {
        engine.set (ParameterIds::drive, to);
        const auto start = engine.samplesDone;
        const auto output = engine.process (n, loudNoise, 4);
        for (int i = 0; i < n; ++i)
        {
            const auto x = loudNoise (start + i);
            // A steady drive must match the library's drive and clipper stages bit for bit on
            // channel 2.
            if (juce::exactlyEqual (from, to))
            {
                auto steady = x;
                ToneStages::applyDrive (&steady, 1, to);
                ToneStages::applyClipper (&steady, 1);
                ASSERT_EQ (output.getSample (2, i), steady) << to << " at " << i;
                continue;
            }
            // A changed drive ramps linearly across the block from the old value on sample 0; from
            // 2 to 8 at i = 128 it is 5.
            const auto drive = from + (to - from) * static_cast<float> (i) / static_cast<float> (n);
            ASSERT_NEAR (output.getSample (3, i), plainClip (plainDriven (x, drive)), 2.0e-6f)
                << from << " -> " << to << " at " << i;
        }
    }
}

TEST (Pipeline, QuantGateLetsGlitchesThroughOnlyAfterBoundaries)
{
    Engine engine;
    engine.set (ParameterIds::quant, 0.5f);
    engine.set (ParameterIds::glitchProb, 1.0f);
    engine.set (ParameterIds::rate, 0.0f);
    engine.set (ParameterIds::subdivision, 2.0f); // 1/16 at 120 BPM: 6000 samples
    engine.prepare (64);

    int glitches = 0;
    for (int i = 0; i < 90000; ++i)
    {
        // One sample per block, so each glitch is pinned to the exact sample it fired on.
        engine.process (1, sine);
        for (const auto& channel : engine.processor.pipeline.channels)
        {
            if (! glitchedNow (channel))
                continue;
            ++glitches;
            // A glitch may fire only in the 256 samples from each boundary on: i = 6100 gives 101,
            // inside, while i = 6300 gives 301, outside.
            EXPECT_LT ((i - 5999) % 6000, 256) << i; // boundaries at 5999, 11999, ...
            EXPECT_GE (i, 5999);
        }
    }
    // With probability 1 the open windows must yield some glitch, or the checks above would pass
    // without ever running.
    EXPECT_GT (glitches, 0);
}

TEST (Pipeline, LockedGridOpensTheQuantGateOnTheTimeline)
{
    Engine engine;
    gridFixture::Transport host;
    host.playing = true;
    engine.processor.setPlayHead (&host);
    engine.set (ParameterIds::syncOn, 1.0f);
    engine.set (ParameterIds::gridLock, 1.0f);
    engine.set (ParameterIds::quant, 0.5f);
    engine.set (ParameterIds::subdivision, 2.0f); // 1/16 at 120 BPM: 6000 samples
    engine.prepare (64);

    // From 0.3 quarter notes in: boundaries at 0.5, 0.75, ... are samples 4800, 10800, ...
    for (int i = 0; i < 30000; ++i)
    {
        // The host position moves 1/24000 of a quarter note per sample, which is 120 BPM at 48
        // kHz.
        host.ppq = 0.3 + i / 24000.0;
        engine.process (1, sine);
        // The gate is open for 256 samples from each boundary: i = 4800, at ppq 0.5, opens it and
        // i = 5056 is closed again.
        const auto open = i >= 4800 && (i - 4800) % 6000 < 256;
        ASSERT_EQ (engine.processor.pipeline.channels[0].quantGateOpen, open) << i;
    }
    engine.processor.setPlayHead (nullptr);
}

TEST (Pipeline, LockedGridRunsOnThroughBlocksLongerThanPrepared)
{
    BrammoltProcessor processor;
    const gridReference::Timeline timeline { 48000, 3, { { { 1237, 10 }, 60000, true, { 1337, 100 } } } };
    // The boundaries the player records must equal those that expectedBoundaries derives from the
    // same timeline.
    gridFixture::Player player (processor, 48000, 1500, 512);
    EXPECT_EQ (player.play (timeline), gridFixture::expectedBoundaries (timeline));
}

TEST (Pipeline, TransientsRetriggerAtMostEveryEightyMilliseconds)
{
    // A quiet sine, then three loud bursts: 0 ms, 40 ms and 200 ms in. The second falls
    // inside the first one's 80 ms hold-off.
    static const auto burst = [] (int i) {
        const auto t = i - 48000;
        // Each burst is 480 samples, 10 ms; onsets at 1920 and 9600 samples past 48000 are 40 ms
        // and 200 ms at 48 kHz.
        const auto loud = (t >= 0 && t < 480) || (t >= 1920 && t < 2400) || (t >= 9600 && t < 10080);
        return sineAt (i, 1000.0, loud ? 0.9 : 0.01);
    };

    for (const auto detecting : { false, true })
    {
        // Trans 0 turns transient detection off.
        const auto trans = detecting ? 0.5f : 0.0f;
        Engine engine;
        engine.set (ParameterIds::trans, trans);
        engine.set (ParameterIds::rate, 0.0f);
        engine.prepare (64);
        std::vector<int> retriggers;
        for (int i = 0; i < 60000; ++i)
        {
            engine.process (1, burst);
            if (i > 40000 && glitchedNow (engine.processor.pipeline.channels[0])) // once the quiet start has settled
                retriggers.push_back (i);
        }
        if (! detecting)
        {
            EXPECT_TRUE (retriggers.empty());
            EXPECT_EQ (engine.processor.pipeline.detector.envelopes[0].slow, 0.0f); // the detector never ran
        }
        else
        {
            // The burst at 40 ms falls inside the hold-off, so only the first and third retrigger,
            // each within 20 samples of its onset.
            ASSERT_EQ (retriggers.size(), 2u);
            EXPECT_NEAR (retriggers[0], 48000, 20);
            EXPECT_NEAR (retriggers[1], 48000 + 9600, 20);
        }
    }
}

TEST (Pipeline, FeedCarriesChannelZeroAcrossTheCounterWrap)
{
    Engine engine;
    engine.prepare (512);
    auto& feed = engine.processor.pipeline.waveformFeed;
    // Starting 700 below the 32-bit maximum makes the write counter wrap during the second block,
    // ending it at 323.
    const auto start = 0xffffffffu - 700u;
    feed.clear (start);

    std::vector<int> playing;
    for (int block = 0; block < 3; ++block)
    {
        engine.process (512, sine);
        // Unsigned arithmetic wraps the same way, so the expected count stays comparable after the
        // wrap.
        EXPECT_EQ (feed.getWriteCount(), start + 512u * static_cast<unsigned> (block + 1));
        playing.push_back (engine.processor.pipeline.channels[0].playWindow);
    }
    EXPECT_LT (feed.getWriteCount(), 1000u); // wrapped

    float output[2048], input[2048];
    std::uint8_t window[2048];
    // All three blocks, 1536 entries, read back in order across the wrap.
    ASSERT_EQ (feed.take (output, input, window, 2048), 1536);
    for (int i = 0; i < 1536; ++i)
    {
        ASSERT_EQ (input[i], sine (i)) << i; // the input gain is 0 dB
        ASSERT_EQ (window[i], playing[static_cast<size_t> (i / 512)]) << i; // the window playing at the block's end
    }
    EXPECT_EQ (feed.take (output, input, window, 2048), 0);
    EXPECT_EQ (feed.getReadCount(), feed.getWriteCount());

    // A backlog is worked off 2048 entries at a time.
    for (int block = 0; block < 6; ++block)
        engine.process (512, sine);
    // Six blocks queue 3072 entries; a take yields at most 2048 even when asked for 4000, which
    // leaves 1024.
    EXPECT_EQ (feed.take (output, input, window, 4000), 2048);
    EXPECT_EQ (feed.take (output, input, window, 4000), 1024);
}

TEST (Pipeline, LongBlockFeedsOnlyItsFirst4096Samples)
{
    Engine engine;
    engine.prepare (8192);
    engine.process (8192, sine);
    auto& feed = engine.processor.pipeline.waveformFeed;
    // An 8192-sample block advances the write counter by only 4096.
    EXPECT_EQ (feed.getWriteCount(), 4096u);

    float output[2048], input[2048];
    std::uint8_t window[2048];
    for (int half = 0; half < 2; ++half)
    {
        // Two takes of 2048 return the block's first 4096 input samples in order.
        ASSERT_EQ (feed.take (output, input, window, 2048), 2048);
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (input[i], sine (half * 2048 + i));
    }
}

TEST (Pipeline, MonoLeavesChannelOneAsPrepared)
{
    Engine engine;
    engine.prepare (512);
    for (int block = 0; block < 40; ++block)
        engine.process (512, sine, 1);

    // A default-constructed state is the reference for display data nothing has written.
    const auto zero = SegmentDisplayState {};
    const auto one = engine.processor.pipeline.getDisplayState (1);
    EXPECT_EQ (one.writeWindow, 0);
    EXPECT_EQ (one.writeProgress, 0.0f);
    EXPECT_EQ (one.thumbnails, zero.thumbnails);
    // An index past the channels also reads as empty, with no progress.
    EXPECT_EQ (engine.processor.pipeline.getDisplayState (7).writeProgress, 0.0f);
    // Channel 0, which did receive audio, has moved its write window.
    EXPECT_NE (engine.processor.pipeline.getDisplayState (0).writeWindow, 0);
}

TEST (Pipeline, BlockLongerThanPreparedIsProcessedInPreparedSlices)
{
    // Two engines set up alike: one gets 1000-sample blocks, the other the same audio in slices no
    // longer than the prepared 256.
    Engine whole, sliced;
    for (auto* engine : { &whole, &sliced })
    {
        engine->set (ParameterIds::glitchProb, 1.0f);
        engine->set (ParameterIds::chaos, 0.7f);
        engine->set (ParameterIds::reverseProb, 0.3f);
        engine->set (ParameterIds::trans, 0.4f);
        engine->set (ParameterIds::syncOn, 1.0f);
        engine->set (ParameterIds::subdivision, 6.0f);
        engine->set (ParameterIds::dryWet, 0.8f);
        engine->prepare (256);
    }

    for (int round = 0; round < 20; ++round)
    {
        juce::MidiBuffer midi;
        if (round == 3)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 700);
        const auto output = whole.process (1000, loudNoise, 2, &midi);

        // 1000 = 3 × 256 + 232, so the last slice is shorter.
        for (const auto& [offset, length] : { std::pair { 0, 256 }, { 256, 256 }, { 512, 256 }, { 768, 232 } })
        {
            juce::MidiBuffer part;
            // The note at 700 in the whole block sits at 700 - 512 = 188 in the third slice.
            if (round == 3 && offset == 512)
                part.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 188);
            const auto expected = sliced.process (length, loudNoise, 2, &part);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (output.getSample (c, offset + i), expected.getSample (c, i)) << round << " " << offset + i;
        }
    }
    EXPECT_TRUE (whole.processor.pipeline.mirror.freeze.isOn());
}

TEST (Pipeline, ChannelsBeyondTheSecondGetGainDriveAndClipperButNoDry)
{
    Engine wide, stereo;
    for (auto* engine : { &wide, &stereo })
    {
        engine->set (ParameterIds::drive, 2.0f);
        engine->set (ParameterIds::inputGain, 6.0f);
        engine->set (ParameterIds::glitchProb, 1.0f);
        engine->prepare (256);
    }
    // Linear gain for +6 dB, read back from the mirror.
    const auto gain = wide.processor.pipeline.mirror.inputGain.load();

    for (int block = 0; block < 10; ++block)
    {
        const auto start = wide.samplesDone;
        const auto output = wide.process (256, loudNoise, 4);
        // A stereo twin shows the first two channels are untouched by the presence of extra ones.
        const auto expected = stereo.process (256, loudNoise, 2);
        for (int i = 0; i < 256; ++i)
        {
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i));
            const auto x = loudNoise (start + i) * gain;
            // The extra channels must equal the clipped drive law at drive 2, scaled by √0.5 ≈
            // 0.707, with nothing of the dry input added.
            const auto extra = plainClip (std::sqrt (0.5f) * tanhf (2.0f * x) / tanhf (2.0f));
            for (int c = 2; c < 4; ++c)
                ASSERT_NEAR (output.getSample (c, i), extra, 1.0e-5f) << c << " " << i;
        }
    }
}

TEST (Pipeline, NonFiniteInputIsTreatedAsSilence)
{
    // NaN on every 97th sample from offset 5 and ±infinity on every 101st from offset 7, the sign
    // set by odd or even index.
    static const auto poisoned = [] (int i) {
        if (i % 97 == 5)
            return std::numeric_limits<float>::quiet_NaN();
        if (i % 101 == 7)
            return (i & 1) != 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        return sine (i);
    };
    // The same signal with exactly those samples set to zero.
    static const auto cleaned = [] (int i) { return i % 97 == 5 || i % 101 == 7 ? 0.0f : sine (i); };

    Engine dirty, clean;
    for (auto* engine : { &dirty, &clean })
    {
        engine->set (ParameterIds::trans, 0.5f);
        engine->set (ParameterIds::leveler, 1.0f);
        engine->set (ParameterIds::glitchProb, 1.0f);
        engine->prepare (512);
    }
    for (int block = 0; block < 200; ++block)
    {
        // The unary + turns each captureless lambda into a function pointer, so both branches of
        // ?: have one type. Only the first 20 blocks are poisoned, so any state the bad samples
        // left behind would show up in the 180 clean blocks after.
        const auto a = dirty.process (512, block < 20 ? +poisoned : +sine);
        const auto b = clean.process (512, block < 20 ? +cleaned : +sine);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_TRUE (std::isfinite (a.getSample (c, i)));
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << block << " " << i;
            }
    }
}

TEST (Pipeline, EmptyAndUnpreparedBlocksAreHarmless)
{
    Engine engine;
    juce::AudioBuffer<float> loud (2, 64);
    // Zero all channels, then put 0.7 into channel 0 alone.
    loud.applyGain (0.0f);
    for (int i = 0; i < 64; ++i)
        loud.setSample (0, i, 0.7f);
    engine.processor.processBlock (loud, engine.noMidi); // before any prepare
    // Before prepare the block comes back silent.
    EXPECT_EQ (loud.getMagnitude (0, 64), 0.0f);

    engine.prepare (64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    juce::AudioBuffer<float> empty (2, 0);
    // A zero-length block still handles its MIDI: the note turns freeze on.
    engine.processor.processBlock (empty, midi);
    EXPECT_TRUE (engine.processor.pipeline.mirror.freeze.isOn());

    engine.processor.releaseResources();
    juce::AudioBuffer<float> afterRelease (2, 64);
    afterRelease.clear();
    afterRelease.setSample (1, 3, 0.5f);
    engine.processor.processBlock (afterRelease, engine.noMidi);
    // After release the output is silenced again.
    EXPECT_EQ (afterRelease.getMagnitude (0, 64), 0.0f);
}
