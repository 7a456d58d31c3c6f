/*
 * Makes the built-in demo loop in memory and serves it as an AudioInput. make builds each bar from
 * drum, bass and chord sounds, each a function of the seconds since its onset. Arranger samples
 * these sounds into a stereo buffer and adds them to what is already there, and make then scales
 * the mix to a fixed peak. DemoInput generates the whole loop once, when constructed, and read
 * copies consecutive slices of it.
 */
#include "DemoSignal.h"

#include <array>
#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Adds short sounds into the stereo buffer at given times, with an equal-power pan.
class Arranger
{
public:
    // Only a reference to the buffer is kept, so the buffer must outlive the Arranger.
    Arranger (juce::AudioBuffer<float>& target, double rate) : buffer (target), sampleRate (rate) {}

    template <typename Sound> void add (double startSeconds, double lengthSeconds, float pan, Sound&& sound)
    {
        // The onset is truncated to a whole sample, and count is clipped so a sound never writes
        // past the end. At 48000 Hz, a 0.4 s sound at 7.9 s starts at 379200 and keeps min(19200,
        // 4800) = 4800 samples.
        const auto first = static_cast<int> (startSeconds * sampleRate);
        const auto count = std::min (static_cast<int> (lengthSeconds * sampleRate), buffer.getNumSamples() - first);
        // A pan of -1 gives left 1 and right 0. A pan of 0 gives about 0.707 on both sides, so
        // that left squared plus right squared is always 1.
        const auto left = std::sqrt (0.5f * (1.0f - pan));
        const auto right = std::sqrt (0.5f * (1.0f + pan));
        for (int i = 0; i < count; ++i)
        {
            const auto value = static_cast<float> (sound (i / sampleRate));
            buffer.addSample (0, first + i, value * left);
            buffer.addSample (1, first + i, value * right);
        }
    }

private:
    juce::AudioBuffer<float>& buffer;
    double sampleRate;
};

double kick (double t)
{
    // The pitch falls from 150 Hz to 50 Hz; the phase is the integral of that glide.
    const auto phase = twoPi * (50.0 * t + (100.0 / 30.0) * (1.0 - std::exp (-30.0 * t)));
    return 0.9 * std::exp (-6.0 * t) * std::sin (phase);
}

double harmonics (double frequency, double t, int count, double detune)
{
    auto sum = 0.0;
    for (int k = 1; k <= count; ++k)
        sum += (std::sin (twoPi * k * frequency * t) + std::sin (twoPi * k * frequency * detune * t)) / k;
    return 0.5 * sum;
}

double pluck (double t, double attack, double decay)
{
    // Rises linearly over attack seconds, then decays exponentially. With an attack of 0.005, t =
    // 0.0025 gives half of the decay envelope.
    return std::min (1.0, t / attack) * std::exp (-decay * t);
}

struct Chord
{
    double bass;
    std::array<double, 3> notes;
};

// A minor, F, C, G: one chord per bar.
constexpr std::array<Chord, 4> progression { {
    { 55.00, { 220.00, 261.63, 329.63 } },
    { 43.65, { 174.61, 220.00, 261.63 } },
    { 65.41, { 261.63, 329.63, 392.00 } },
    { 49.00, { 196.00, 246.94, 293.66 } },
} };
} // namespace

juce::AudioBuffer<float> DemoSignal::make (double sampleRate)
{
    constexpr auto beat = 60.0 / bpm;
    constexpr auto beatsPerBar = 4;

    // 4 bars of 4 beats at 0.5 s each make 8 s, which is 384000 samples at 48000 Hz.
    juce::AudioBuffer<float> buffer (2, static_cast<int> (bars * beatsPerBar * beat * sampleRate));
    // Arranger adds into the buffer, so it has to start silent.
    buffer.clear();
    Arranger arranger (buffer, sampleRate);
    // A fixed seed makes the noise, and so the demo, the same on every run.
    juce::Random noise (0x5eed);
    const auto white = [&noise] { return 2.0 * noise.nextDouble() - 1.0; };

    for (int bar = 0; bar < bars; ++bar)
    {
        const auto barStart = bar * beatsPerBar * beat;
        const auto at = [&] (double beats) { return barStart + beats * beat; };
        const auto& chord = progression[static_cast<size_t> (bar) % progression.size()];

        // Kicks fall on beats 0 and 2 of each bar, with an extra one at 2.5 in every odd bar.
        for (const auto position : { 0.0, 2.0 })
            arranger.add (at (position), 0.4, 0.0f, kick);
        if (bar % 2 == 1)
            arranger.add (at (2.5), 0.4, 0.0f, kick);

        for (const auto position : { 1.0, 3.0 })
            arranger.add (at (position), 0.25, 0.1f,
                          [&] (double t) {
                              return 0.45 * white() * std::exp (-18.0 * t) +
                                     0.35 * std::exp (-25.0 * t) * std::sin (twoPi * 185.0 * t);
                          });

        for (int eighth = 0; eighth < 8; ++eighth)
        {
            // previous starts at 0 for each eighth, so each click starts fresh. The lambda
            // captures it by reference, which holds because add calls the sound only inside this
            // iteration.
            auto previous = 0.0;
            const auto level = eighth % 2 == 0 ? 0.3 : 0.18;
            arranger.add (at (eighth * 0.5), 0.06, eighth % 2 == 0 ? -0.3f : 0.3f,
                          [&] (double t)
                          {
                              // The difference of white noise leans towards the top octaves.
                              const auto next = white();
                              const auto value = level * (next - previous) * std::exp (-60.0 * t);
                              previous = next;
                              return value;
                          });

            // The bass plays an octave up on eighths 2 and 6.
            const auto octave = (eighth == 2 || eighth == 6) ? 2.0 : 1.0;
            arranger.add (at (eighth * 0.5), 0.24, 0.0f,
                          [&] (double t)
                          { return 0.22 * pluck (t, 0.005, 4.0) * harmonics (chord.bass * octave, t, 6, 1.0); });
        }

        for (const auto position : { 1.5, 3.5 })
            for (size_t note = 0; note < chord.notes.size(); ++note)
                arranger.add (at (position), 0.3, (static_cast<float> (note) - 1.0f) * 0.4f,
                              [&] (double t)
                              { return 0.09 * pluck (t, 0.003, 9.0) * harmonics (chord.notes[note], t, 5, 1.003); });
    }

    // The peak over both channels is scaled to 0.9. The 1e-6 floor keeps a silent buffer from
    // dividing by zero.
    buffer.applyGain (0.9f / std::max (buffer.getMagnitude (0, buffer.getNumSamples()), 1.0e-6f));
    return buffer;
}

DemoInput::DemoInput (double sampleRate) : rate (sampleRate), audio (DemoSignal::make (sampleRate)) {}

void DemoInput::read (juce::AudioBuffer<float>& destination, int startSample, int numSamples)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        destination.copyFrom (channel, startSample, audio, channel, position, numSamples);
    // Reads are sequential, and each call continues where the last one stopped.
    position += numSamples;
}
