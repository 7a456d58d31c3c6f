/*
 * Formats what the console shows of a run. Levels accumulates peak and RMS over the blocks
 * written. ProgressDisplay redraws a single status line on stderr in place. summaryLine and
 * summaryTable turn RenderedFile results into text, with helpers for decibel, speed, duration and
 * path text.
 */
#include "ConsoleReport.h"

#include "TextTable.h"

#include <array>
#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int barWidth = 30;

juce::String decibelsText (float gain)
{
    // A gain of 0 shows "-inf dBFS" rather than the -1000 floor. A gain of 0.5 gives "-6.0 dBFS".
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain, -1000.0f), 1) + " dBFS" : "-inf dBFS";
}

juce::String speedText (double audioSeconds, double wallSeconds)
{
    // A zero wall time would divide by zero, so it shows "inf".
    return wallSeconds > 0.0 ? juce::String (audioSeconds / wallSeconds, 1) + "x" : juce::String ("inf");
}

juce::String shownPath (const juce::File& file)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    // Paths under the working directory are shown relative to it, and others in full.
    return file.isAChildOf (here) ? file.getRelativePathFrom (here) : file.getFullPathName();
}
} // namespace

void Levels::add (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        // The peak is the largest absolute sample over all channels and all blocks.
        largest = std::max (largest, audio.getMagnitude (channel, startSample, numSamples));

        // Four running sums, so that the additions can go side by side on vectors.
        const auto* data = audio.getReadPointer (channel, startSample);
        std::array<double, 4> sums {};
        auto i = 0;
        for (; i + 4 <= numSamples; i += 4)
            for (int lane = 0; lane < 4; ++lane)
                sums[static_cast<size_t> (lane)] += static_cast<double> (data[i + lane]) * data[i + lane];
        // The samples left over after the groups of four go into lane 0. With 10 samples, eight
        // fill the lanes and the last two go to sums[0].
        for (; i < numSamples; ++i)
            sums[0] += static_cast<double> (data[i]) * data[i];
        sumOfSquares += (sums[0] + sums[1]) + (sums[2] + sums[3]);
    }
    // count adds up samples over all channels, so rms() is one figure for the channels together.
    count += static_cast<juce::int64> (audio.getNumChannels()) * numSamples;
}

float Levels::rms() const
{
    // max(1, count) makes an empty Levels report 0 instead of NaN.
    return static_cast<float> (std::sqrt (sumOfSquares / static_cast<double> (std::max<juce::int64> (1, count))));
}

// Whether to draw is decided once, at construction.
ProgressDisplay::ProgressDisplay() : enabled (isatty (fileno (stderr)) != 0) {}

ProgressDisplay::~ProgressDisplay()
{
    clear();
}

void ProgressDisplay::show (double fractionDone, const juce::String& text)
{
    if (! enabled)
        return;

    // The fraction is clamped to the 30 cells, so 0.5 gives 15 '#' and 15 '.'. Values below 0 or
    // above 1 give an empty or a full bar.
    const auto filled = juce::jlimit (0, barWidth, static_cast<int> (fractionDone * barWidth));
    const auto line = "rendering [" + juce::String::repeatedString ("#", filled) +
                      juce::String::repeatedString (".", barWidth - filled) + "] " + text;
    // An unchanged line is not written again.
    if (line == shown)
        return;
    shown = line;
    // "\r" returns to column 0 and ESC[K erases the rest of the line, so a shorter line leaves no
    // remnants of a longer one.
    std::fprintf (stderr, "\r\033[K%s", line.toRawUTF8());
    std::fflush (stderr);
}

void ProgressDisplay::clear()
{
    if (! enabled || shown.isEmpty())
        return;
    // Emptying shown makes a second clear(), such as the one in the destructor, do nothing.
    shown.clear();
    std::fputs ("\r\033[K", stderr);
    std::fflush (stderr);
}

juce::String durationText (double seconds)
{
    if (seconds < 60.0)
        return juce::String (seconds, 2) + " s";

    // From 60 s on, the value is rounded to tenths. 62.46 gives 625 tenths and 62 whole seconds,
    // shown as "1:02.5", and 3600 gives "1:00:00.0".
    const auto tenths = static_cast<juce::int64> (std::llround (seconds * 10.0));
    const auto wholeSeconds = tenths / 10;
    const auto secondsText = juce::String (wholeSeconds % 60).paddedLeft ('0', 2) + "." + juce::String (tenths % 10);
    if (wholeSeconds < 3600)
        return juce::String (wholeSeconds / 60) + ":" + secondsText;
    return juce::String (wholeSeconds / 3600) + ":" + juce::String (wholeSeconds / 60 % 60).paddedLeft ('0', 2) + ":" +
           secondsText;
}

juce::String summaryLine (const RenderedFile& file)
{
    return "wrote " + file.output.getFullPathName() + ": " + juce::String (file.seconds, 2) + " s " +
           (file.channels == 1 ? "mono " : "stereo ") + juce::String (juce::roundToInt (file.sampleRate)) + " Hz" +
           ", peak " + decibelsText (file.peak) + ", RMS " + decibelsText (file.rms) + ", rendered in " +
           juce::String (file.renderSeconds, 2) + " s (" + speedText (file.seconds, file.renderSeconds) +
           " real time)";
}

juce::String summaryTable (const std::vector<RenderedFile>& rendered, int failed, double wallSeconds)
{
    std::vector<juce::StringArray> rows { { "FILE", "LENGTH", "PEAK", "RMS", "TIME" } };
    auto audioSeconds = 0.0;
    for (const auto& file : rendered)
    {
        rows.push_back ({ shownPath (file.output), durationText (file.seconds), decibelsText (file.peak),
                          decibelsText (file.rms), juce::String (file.renderSeconds, 2) + " s" });
        audioSeconds += file.seconds;
    }

    // Figures line up on the right, the file names on the left.
    auto text = tableText (rows, true);

    // The total counts failed files too, so 3 written and 1 failed reads "rendered 3 of 4 files (1
    // failed)".
    const auto total = static_cast<int> (rendered.size()) + failed;
    text << "rendered " << juce::String (rendered.size()) << " of " << juce::String (total) << " files"
         << (failed > 0 ? " (" + juce::String (failed) + " failed)" : juce::String()) << ": "
         << durationText (audioSeconds) << " of audio in " << juce::String (wallSeconds, 2) << " s ("
         << speedText (audioSeconds, wallSeconds) << " real time)\n";
    return text;
}
