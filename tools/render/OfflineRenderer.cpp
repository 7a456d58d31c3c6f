/*
 * Drives a hosted plug-in offline. prepare sets a matching mono or stereo bus layout and the rate
 * and block size. render then loops over the blocks: it fills the input, adds the freeze notes due
 * in the block, sends automation changes, moves a private play head, processes the block and hands
 * it out. release frees the plug-in. The play head lives only during render, and a scope guard
 * detaches it on every exit, including a throw from fill or take. Calls go prepare, render,
 * release.
 */
#include "OfflineRenderer.h"

#include "RenderError.h"

#include <algorithm>

namespace
{
constexpr int freezeNote = 60;
constexpr double noteSeconds = 0.05;

// A transport that plays from the start position on; it reports a tempo, beats and bars (in
// 4/4) only when a tempo was given.
class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    // The timeline starts at startSeconds, so its sample count is offset too: 1.5 s at 48000 Hz
    // gives a startSample of 72000.
    TransportPlayHead (double rate, std::optional<double> tempo, double startSeconds)
        : sampleRate (rate)
        , bpm (tempo)
        , start (startSeconds)
        , startSample (std::llround (startSeconds * rate))
    {
    }

    void moveTo (juce::int64 sample) { position = sample; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // position counts samples from the first rendered sample; adding start turns that into
        // timeline time.
        const auto seconds = start + static_cast<double> (position) / sampleRate;
        info.setTimeInSamples (startSample + position);
        info.setTimeInSeconds (seconds);
        info.setIsPlaying (true);
        if (bpm.has_value())
        {
            // Bars are four quarter notes. At 120 bpm and 3 s this gives 6 quarter notes, bar 1
            // (floor of 1.5) and a last bar start of 4.
            const auto quarterNotes = seconds * *bpm / 60.0;
            const auto bar = std::floor (quarterNotes / 4.0);
            info.setBpm (*bpm);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setPpqPosition (quarterNotes);
            info.setPpqPositionOfLastBarStart (bar * 4.0);
            info.setBarCount (static_cast<juce::int64> (bar));
        }
        return info;
    }

private:
    double sampleRate;
    std::optional<double> bpm;
    double start;
    juce::int64 startSample;
    juce::int64 position = 0;
};
} // namespace

OfflineRenderer::OfflineRenderer (juce::AudioPluginInstance& instance, HostSettings hostSettings)
    : plugin (instance),
      settings (std::move (hostSettings))
{
}

std::vector<OfflineRenderer::TimedMessage> OfflineRenderer::freezeNotes (juce::int64 totalSamples) const
{
    // A sorted copy, so the method stays const and the settings keep their order.
    auto times = settings.freezeTimes;
    std::sort (times.begin(), times.end());

    std::vector<TimedMessage> messages;
    for (size_t i = 0; i < times.size(); ++i)
    {
        // A note starting at or after the last sample could never be sent, so it is an error
        // rather than a silent drop.
        const auto on = static_cast<juce::int64> (std::llround (times[i] * settings.sampleRate));
        if (on >= totalSamples)
            throw RenderError ("--freeze-at " + juce::String (times[i]) + " s lies beyond the end of the render (" +
                               juce::String (static_cast<double> (totalSamples) / settings.sampleRate, 2) + " s)");

        // Each note is released before the next one starts, as a player's would be.
        auto off = on + static_cast<juce::int64> (noteSeconds * settings.sampleRate);
        // At 48000 Hz a note lasts 2400 samples. With times 1.0 s and 1.02 s the first note starts
        // at 48000, and its off is cut from 50400 to 48960, where the second starts.
        if (i + 1 < times.size())
            off = std::min (off, static_cast<juce::int64> (std::llround (times[i + 1] * settings.sampleRate)));
        // Keeps the off inside the render so that a block delivers it.
        off = std::min (off, totalSamples - 1);

        messages.push_back ({ on, juce::MidiMessage::noteOn (1, freezeNote, static_cast<juce::uint8> (100)) });
        messages.push_back ({ off, juce::MidiMessage::noteOff (1, freezeNote) });
    }
    // Orders by sample. At the same sample a note off goes before a note on, so a release cut to
    // the next note's start does not end that new note. Other ties keep their insertion order.
    std::stable_sort (messages.begin(), messages.end(),
                      [] (const TimedMessage& a, const TimedMessage& b) {
                          return a.sample < b.sample ||
                                 (a.sample == b.sample && a.message.isNoteOff() && b.message.isNoteOn());
                      });
    return messages;
}

void OfflineRenderer::prepare (int numChannels)
{
    // Any count other than 1 is treated as stereo.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! plugin.setBusesLayout (layout))
        throw RenderError ("the plug-in refuses " + set.getDescription().toLowerCase() + " input and output");

    plugin.setNonRealtime (true);
    plugin.prepareToPlay (settings.sampleRate, settings.blockSize);
    // Stored only after the plug-in accepted the layout; render sizes its buffer from it.
    channels = numChannels;
}

void OfflineRenderer::automate (juce::int64 blockStart, std::vector<float>& sent)
{
    const auto& parameters = plugin.getParameters();
    // Lane times count from the first rendered sample, not from startSeconds, and each block takes
    // a single value at its start.
    const auto seconds = static_cast<double> (blockStart) / settings.sampleRate;
    for (size_t i = 0; i < settings.automation.size(); ++i)
    {
        const auto& lane = settings.automation[i];
        const auto value = lane.valueAt (seconds);
        // Unchanged values are skipped, so a parameter hears only real changes.
        if (juce::exactlyEqual (value, sent[i]))
            continue;
        // Off the message thread the host keeps the value and hands it to the plug-in with the next block.
        parameters[lane.parameterIndex()]->setValue (value);
        sent[i] = value;
    }
}

void OfflineRenderer::render (juce::int64 totalSamples, const std::function<void (juce::AudioBuffer<float>&)>& fill,
                              const std::function<void (const juce::AudioBuffer<float>&)>& take)
{
    const auto notes = freezeNotes (totalSamples);

    TransportPlayHead playHead (settings.sampleRate, settings.bpm, settings.startSeconds);
    plugin.setPlayHead (&playHead);
    const juce::ScopeGuard forgetPlayHead { [this] { plugin.setPlayHead (nullptr); } };

    // Allocated once at full block size. Later setSize calls may only shrink it, because
    // avoidReallocating is set.
    juce::AudioBuffer<float> block (channels, settings.blockSize);
    juce::MidiBuffer midi;
    auto nextNote = notes.begin();
    // -1 lies outside the normalised range, so the first block sends every lane's value.
    std::vector<float> sent (settings.automation.size(), -1.0f);

    for (juce::int64 start = 0; start < totalSamples; start += settings.blockSize)
    {
        // The last block holds what remains: 1000 samples at block size 512 make blocks of 512 and
        // 488.
        const auto length = static_cast<int> (std::min<juce::int64> (settings.blockSize, totalSamples - start));
        block.setSize (channels, length, false, false, true);
        fill (block);

        midi.clear();
        // The notes are in sample order, so one iterator walks through them across blocks. Each
        // note due before this block ends is placed at its offset within the block.
        for (; nextNote != notes.end() && nextNote->sample < start + length; ++nextNote)
            midi.addEvent (nextNote->message, static_cast<int> (nextNote->sample - start));

        automate (start, sent);
        // Moved before processBlock so that getPosition reports this block's first sample.
        playHead.moveTo (start);
        plugin.processBlock (block, midi);
        take (block);
    }
}

void OfflineRenderer::release()
{
    plugin.releaseResources();
}
