#include "ConsoleReport.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int barWidth = 40;

juce::String decibelsText (float gain)
{
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain, -1000.0f), 1) + " dBFS" : "-inf dBFS";
}
} // namespace

ProgressBar::ProgressBar() : enabled (isatty (fileno (stderr)) != 0) {}

ProgressBar::~ProgressBar()
{
    if (enabled && shownPercent >= 0)
        std::fputs ("\r\033[K", stderr); // clear the bar before the summary is printed
}

void ProgressBar::update (double fractionDone)
{
    const auto percent = juce::jlimit (0, 100, static_cast<int> (fractionDone * 100.0));
    if (! enabled || percent == shownPercent)
        return;

    shownPercent = percent;
    const auto filled = percent * barWidth / 100;
    std::fprintf (stderr, "\rrendering [%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString (".", barWidth - filled).toRawUTF8(), percent);
    std::fflush (stderr);
}

juce::String summaryLine (const juce::File& output, const AudioClip& clip, double renderSeconds)
{
    const auto& samples = clip.samples;
    auto peak = 0.0f;
    auto sumOfSquares = 0.0;
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
    {
        peak = std::max (peak, samples.getMagnitude (channel, 0, samples.getNumSamples()));
        const auto* data = samples.getReadPointer (channel);
        for (int i = 0; i < samples.getNumSamples(); ++i)
            sumOfSquares += static_cast<double> (data[i]) * data[i];
    }
    const auto count = std::max (1, samples.getNumChannels() * samples.getNumSamples());
    const auto rms = static_cast<float> (std::sqrt (sumOfSquares / count));
    const auto speed =
        renderSeconds > 0.0 ? juce::String (clip.lengthInSeconds() / renderSeconds, 1) + "x" : juce::String ("inf");

    return "wrote " + output.getFullPathName() + ": " + juce::String (clip.lengthInSeconds(), 2) + " s " +
           (samples.getNumChannels() == 1 ? "mono " : "stereo ") + juce::String (juce::roundToInt (clip.sampleRate)) +
           " Hz" + ", peak " + decibelsText (peak) + ", RMS " + decibelsText (rms) + ", rendered in " +
           juce::String (renderSeconds, 2) + " s (" + speed + " real time)";
}
