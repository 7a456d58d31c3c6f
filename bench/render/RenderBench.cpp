// brammolt-render as a user runs it, timed from outside: peak resident memory (the hosted
// plug-in included) and time for 1, 10 and 60 minutes of stereo 48 kHz audio, one minute
// through a 96 kHz host (converted up and back), and a batch of 16 one-minute files at
// --jobs 1 and --jobs 2. The files are made in a temporary folder,
// which is removed afterwards.
//
//   brammolt_render_bench path/to/brammolt-render

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

// Ten seconds of a bass note with an overtone, accents and a little noise, so that segments
// close and the engine does its usual work; long files repeat it.
juce::AudioBuffer<float> musicLikePiece()
{
    juce::AudioBuffer<float> piece (2, static_cast<int> (10.0 * sampleRate));
    juce::Random random (1);
    for (int i = 0; i < piece.getNumSamples(); ++i)
    {
        const auto t = i / sampleRate;
        const auto accent = std::exp (-std::fmod (t, 0.25) * 20.0);
        const auto note = (0.3 + 0.4 * accent) * (std::sin (juce::MathConstants<double>::twoPi * 110.0 * t) +
                                                  0.3 * std::sin (juce::MathConstants<double>::twoPi * 331.0 * t));
        piece.setSample (0, i, static_cast<float> (0.7 * note + 0.01 * (random.nextDouble() - 0.5)));
        piece.setSample (1, i, static_cast<float> (0.6 * note + 0.01 * (random.nextDouble() - 0.5)));
    }
    return piece;
}

juce::File writeMinutes (const juce::File& file, const juce::AudioBuffer<float>& piece, int minutes)
{
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, 2, 16, {}, 0));
    stream.release();
    for (int i = 0; i < minutes * 6; ++i)
        writer->writeFromAudioSampleBuffer (piece, 0, piece.getNumSamples());
    return file;
}

struct Measurement
{
    double seconds = 0.0;
    long peakKilobytes = 0;
    int exitCode = -1;
};

// The tool in a child process of its own, so that its peak resident memory is its own.
Measurement run (const juce::StringArray& arguments)
{
    std::vector<std::string> strings;
    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& string : strings)
        argv.push_back (string.data());
    argv.push_back (nullptr);

    std::fflush (stdout); // or the child would print what is still buffered once more
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto child = fork();
    if (child == 0)
    {
        if (freopen ("/dev/null", "w", stdout) != nullptr)
            execv (argv[0], argv.data());
        _exit (127);
    }

    // The kernel's own peak figure for a forked child starts from the parent's size, so the
    // tool's high-water mark is read from /proc while it runs; it only ever grows.
    const auto statusFile = juce::File ("/proc/" + juce::String (child) + "/status");
    long peakKilobytes = 0;
    int status = 0;
    while (waitpid (child, &status, WNOHANG) == 0)
    {
        for (const auto& line : juce::StringArray::fromLines (statusFile.loadFileAsString()))
            if (line.startsWith ("VmHWM:"))
                peakKilobytes = std::max (peakKilobytes, static_cast<long> (line.substring (6).trim().getLargeIntValue()));
        juce::Thread::sleep (5);
    }
    return { (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, peakKilobytes,
             WIFEXITED (status) ? WEXITSTATUS (status) : -1 };
}

void report (const juce::String& what, double audioSeconds, const Measurement& measurement)
{
    std::printf ("%-34s %9.0f s %9.2f s %9.1fx %9.1f MB%s\n", what.toRawUTF8(), audioSeconds, measurement.seconds,
                 audioSeconds / measurement.seconds, measurement.peakKilobytes / 1024.0,
                 measurement.exitCode == 0 ? "" : "  FAILED");
    std::fflush (stdout);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: brammolt_render_bench path/to/brammolt-render" << std::endl;
        return 2;
    }
    const auto tool = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getFullPathName();
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("brammolt-render-bench", "");
    folder.createDirectory();
    const auto piece = musicLikePiece();

    std::printf ("%-34s %11s %11s %10s %12s\n", "render", "audio", "wall", "speed", "peak RSS");
    for (const auto minutes : { 1, 10, 60 })
    {
        const auto input = writeMinutes (folder.getChildFile ("long.wav"), piece, minutes);
        const auto output = folder.getChildFile ("out.wav").getFullPathName();
        report (juce::String (minutes) + " min stereo 48 kHz", minutes * 60.0,
                run ({ tool, input.getFullPathName(), "-o", output }));
        if (minutes == 1)
            report ("1 min at a 96 kHz host", 60.0,
                    run ({ tool, input.getFullPathName(), "-o", output, "--sample-rate", "96000" }));
        input.deleteFile();
        folder.getChildFile ("out.wav").deleteFile();
    }

    const auto loops = folder.getChildFile ("loops");
    loops.createDirectory();
    for (int i = 0; i < 16; ++i)
        writeMinutes (loops.getChildFile ("loop" + juce::String (i + 1).paddedLeft ('0', 2) + ".wav"), piece, 1);
    for (const auto* jobs : { "1", "2" })
    {
        const auto out = folder.getChildFile ("out" + juce::String (jobs));
        const auto measurement = run ({ tool, loops.getFullPathName(), "-o", out.getFullPathName() + "/", "--jobs", jobs });
        report ("16 x 1 min, --jobs " + juce::String (jobs), 16 * 60.0, measurement);
        out.deleteRecursively();
    }

    folder.deleteRecursively();
    return 0;
}
