/*
 * Turns the arguments after the program name into a RenderOptions value. parseCommandLine walks
 * them once, splits a "--name=value" form, and hands each option's text to a small checker in the
 * anonymous namespace. That checker converts and range-checks the text, or throws RenderError with
 * a message that names the option. Paths are resolved against the current working directory, and
 * any argument that does not start with '-' is kept as an input. --set and --automate append on
 * each use, while a repeated single-value option overwrites the earlier one. usageText returns the
 * text shown for --help.
 */
#include "CommandLine.h"

#include "NumberText.h"
#include "RenderError.h"

namespace
{
juce::File fileArgument (const juce::String& path)
{
    // getChildFile resolves a relative path against the working directory, and an absolute path
    // stands as given.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

PathArgument pathArgument (const juce::String& path)
{
    // The trailing slash is read from the raw text because the resolved File no longer carries it:
    // "out/" gives namesFolder true, and "out" gives false.
    return { fileArgument (path), path.endsWithChar ('/') };
}

double numberArgument (const juce::String& option, const juce::String& text, double minimum, double maximum)
{
    // Text that parseNumber cannot read fails the same way as a value outside the inclusive
    // bounds. For example, --bpm 0 is refused with "needs a number from 1 to 999".
    const auto value = parseNumber (text);
    if (! value.has_value() || *value < minimum || *value > maximum)
        throw RenderError (option + " needs a number from " + juce::String (minimum) + " to " + juce::String (maximum) +
                           ", not '" + text + "'");
    return *value;
}

int wholeNumberArgument (const juce::String& option, const juce::String& text, int minimum, int maximum)
{
    // The range is checked first, on the double. "300" for --jobs fails the 1..256 range, while
    // "3.5" passes it and then fails the whole-number test. The cast is exact once both checks
    // pass.
    const auto value = numberArgument (option, text, minimum, maximum);
    if (! juce::exactlyEqual (value, std::floor (value)))
        throw RenderError (option + " needs a whole number, not '" + text + "'");
    return static_cast<int> (value);
}

ParameterSetting settingArgument (const juce::String& text)
{
    // The split is at the first '=', so a value may itself contain '='. "Mode=a=b" gives the
    // identifier "Mode" and the value "a=b". "X=" gives an empty value, which is left for the
    // parameter to judge.
    const auto identifier = text.upToFirstOccurrenceOf ("=", false, false).trim();
    // The '=' test is needed because upToFirstOccurrenceOf returns the whole text when there is no
    // '='.
    if (! text.containsChar ('=') || identifier.isEmpty())
        throw RenderError ("--set needs \"ID=VALUE\", not '" + text + "'");
    return { identifier, text.fromFirstOccurrenceOf ("=", false, false).trim() };
}

// 24 hours in seconds, the upper bound for every time option parsed here.
constexpr double longestTime = 24.0 * 3600.0;

// "ID=T:V,T:V,...", each time at or after the one before it.
AutomationSetting automationArgument (const juce::String& text)
{
    const auto identifier = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto pointsText = text.fromFirstOccurrenceOf ("=", false, false);
    // The points text is trimmed only for this test, so both "ID=" and "ID=   " are refused.
    if (! text.containsChar ('=') || identifier.isEmpty() || pointsText.trim().isEmpty())
        throw RenderError ("--automate needs \"ID=SECONDS:VALUE,SECONDS:VALUE,...\", not '" + text + "'");

    AutomationSetting setting { identifier, {} };
    for (const auto& point : juce::StringArray::fromTokens (pointsText, ",", ""))
    {
        // Each point splits at its first ':'. The time comes before it and the value after it, so
        // a value may contain further colons.
        if (! point.containsChar (':'))
            throw RenderError ("--automate " + identifier + " needs points as SECONDS:VALUE, not '" + point.trim() +
                               "'");
        const auto timeText = point.upToFirstOccurrenceOf (":", false, false);
        const auto time = parseNumber (timeText);
        if (! time.has_value() || *time < 0.0 || *time > longestTime)
            throw RenderError ("--automate " + identifier + " needs times in seconds from 0 to " +
                               juce::String (longestTime) + ", not '" + timeText.trim() + "'");
        // Only a time strictly earlier than the previous one is refused, so equal times give a
        // step. "0:1,4:1,4:8" jumps from 1 to 8 at 4 s, and "Drive=0:1,8:8" gives the points
        // (0,"1") and (8,"8").
        if (! setting.points.empty() && *time < setting.points.back().first)
            throw RenderError ("--automate " + identifier + " has its times out of order: " + juce::String (*time) +
                               " s comes after " + juce::String (setting.points.back().first) + " s");
        setting.points.emplace_back (*time, point.fromFirstOccurrenceOf (":", false, false).trim());
    }
    return setting;
}

// Each comma-separated item must be a number from 0 to 24 h. Unlike --automate, the order of the
// times is not checked.
std::vector<double> timesArgument (const juce::String& text)
{
    std::vector<double> times;
    for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
        times.push_back (numberArgument ("--freeze-at", item, 0.0, longestTime));
    // The emptiness check comes after parsing and catches text that yields no tokens at all.
    if (times.empty())
        throw RenderError ("--freeze-at needs times in seconds, e.g. 2.5,4");
    return times;
}

void sizeArgument (const juce::String& text, RenderOptions& options)
{
    // The search ignores case, so "960X360" works too. "960x360" splits at the first x into "960"
    // and "360", each of which must be a whole number from 64 to 8192. The width is checked first.
    const auto separator = text.indexOfIgnoreCase ("x");
    if (separator < 0)
        throw RenderError ("--png-size needs WIDTHxHEIGHT, not '" + text + "'");
    options.pngWidth = wholeNumberArgument ("--png-size width", text.substring (0, separator), 64, 8192);
    options.pngHeight = wholeNumberArgument ("--png-size height", text.substring (separator + 1), 64, 8192);
}
} // namespace

RenderOptions parseCommandLine (const juce::StringArray& arguments)
{
    RenderOptions options;

    // Arguments are handled in order, so "--bpm 90 --bpm 120" leaves 120.
    for (int i = 0; i < arguments.size(); ++i)
    {
        auto option = arguments[i];
        std::optional<juce::String> inlineValue;
        // Only arguments starting with "--" are split at '='. "-o=x" stays whole and later fails
        // as an unknown option.
        if (option.startsWith ("--") && option.containsChar ('='))
        {
            inlineValue = option.fromFirstOccurrenceOf ("=", false, false);
            option = option.upToFirstOccurrenceOf ("=", false, false);
        }

        // value() is called only by options that need one, so a flag such as --help never consumes
        // the next argument. Without an inline value it advances i past the argument it takes: in
        // [-o, out.wav, in.wav], out.wav becomes the output and in.wav an input.
        const auto value = [&]
        {
            if (inlineValue.has_value())
                return *inlineValue;
            if (i + 1 >= arguments.size())
                throw RenderError (option + " needs a value");
            // The next argument is taken as it is, even when it starts with '-'. "--bpm -5"
            // therefore reads "-5" and fails the range check.
            return arguments[++i];
        };

        if (option == "-h" || option == "--help")
            options.showHelp = true;
        else if (option == "--list-params")
            options.listParameters = true;
        else if (option == "-o" || option == "--output")
            options.output = pathArgument (value());
        else if (option == "--png")
            options.png = pathArgument (value());
        else if (option == "--png-size")
            sizeArgument (value(), options);
        else if (option == "--preset")
            options.preset = fileArgument (value());
        else if (option == "--set")
            options.settings.push_back (settingArgument (value()));
        else if (option == "--automate")
            options.automation.push_back (automationArgument (value()));
        else if (option == "--jobs")
            options.jobs = wholeNumberArgument (option, value(), 1, 256);
        else if (option == "--bpm")
            options.bpm = numberArgument (option, value(), 1.0, 999.0);
        else if (option == "--start")
            options.startSeconds = numberArgument (option, value(), 0.0, longestTime);
        else if (option == "--freeze-at")
            options.freezeTimes = timesArgument (value());
        else if (option == "--sample-rate")
            options.sampleRate = numberArgument (option, value(), 8000.0, 384000.0);
        else if (option == "--block-size")
            options.blockSize = wholeNumberArgument (option, value(), 1, 8192);
        else if (option == "--tail")
            options.tailSeconds = numberArgument (option, value(), 0.0, 600.0);
        else if (option == "--plugin")
            options.plugin = fileArgument (value());
        else if (option.startsWithChar ('-'))
            throw RenderError ("unknown option " + option + " (see --help)");
        else
            options.inputs.push_back (fileArgument (option));
    }
    return options;
}

juce::String usageText()
{
    // The exit statuses listed here are the ExitStatus constants 0, 1 and 2, followed by the
    // 128-plus-signal codes.
    return R"(Usage: brammolt-render [INPUT...] [options]

Renders each INPUT (WAV, AIFF or FLAC, mono or stereo; a folder gives the audio files in it)
through the Brammolt plug-in, offline, the way a DAW bounces a track. Files are read,
rendered and written a block at a time, so any length fits in memory. Without INPUT it renders
a built-in 8 s demo (drums, bass and a chord stab at 120 BPM).

  -o, --output PATH       24-bit WAV to write (default: INPUT.brammolt.wav beside the input,
                          or brammolt-demo.wav in the current folder). With several inputs,
                          a folder or a PATH ending in /, a folder that gets one NAME.wav per
                          input (it is created if need be)
  --set "ID=VALUE"        set a parameter by identifier, in its own units or as its text,
                          e.g. --set "DryWet=0.7" --set "Subdivision=1/16" (repeatable)
  --automate "ID=T:V,..." move a parameter over time: values V (as for --set) at T seconds,
                          linear in between (whole numbers rounded, switches and choices in
                          steps), held before the first and after the last; taken at the
                          start of every host block, e.g. --automate "Drive=0:1,8:8" (repeatable)
  --preset FILE.shd       apply a preset file's values over the defaults (--set wins over it)
  --bpm N                 host tempo through the play head (default: the host reports none)
  --start SECONDS         where on the host's timeline the input begins: the play head
                          reports that position (and, with --bpm, its beat and bar in 4/4),
                          so a stem cut from a song is stuttered on the song's grid (default 0)
  --freeze-at T1,T2,...   send MIDI note 60 at these seconds, each toggling "Freeze"
  --sample-rate HZ        host sample rate (default: the input's); the output keeps the input's
  --block-size N          host block size (default 512)
  --tail SECONDS          render this much silence after the input (default 0)
  --jobs N                render N files at once, each through its own plug-in instance
                          (default: the number of cores)
  --png PATH              also draw the input and output waveforms into a PNG (a folder, as
                          for -o, with several inputs)
  --png-size WxH          size of that picture (default 960x360)
  --plugin PATH           the Brammolt.vst3 or Brammolt.lv2 bundle (default: the VST3 built
                          beside this tool or installed with it, then ~/.vst3/Brammolt.vst3)
  --list-params           list the parameters (identifier, name, range, default, current)
                          after --preset and --set, and render nothing
  -h, --help              show this text

Every render starts from the plug-in's default settings, never from the presets in your
library, then applies --preset, --set and the first point of each --automate: the same
command gives the same file on every machine (random glitches aside).

Nothing is written when an output would land on an input or two outputs on one name. A file
that fails is reported in one line and the others go on. Ctrl+C, SIGTERM or SIGHUP stops the
run between two blocks and removes the files in progress (finished ones stay).

Exit status:
  0    every file was written
  1    the options or settings cannot be used; nothing was rendered
  2    at least one file failed and left nothing behind; the others were written
  129  stopped by SIGHUP, 130 by Ctrl+C (SIGINT), 143 by SIGTERM
)";
}
