#include "CommandLine.h"

#include "NumberText.h"
#include "RenderError.h"

namespace
{
juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

double numberArgument (const juce::String& option, const juce::String& text, double minimum, double maximum)
{
    const auto value = parseNumber (text);
    if (! value.has_value() || *value < minimum || *value > maximum)
        throw RenderError (option + " needs a number from " + juce::String (minimum) + " to " + juce::String (maximum) +
                           ", not '" + text + "'");
    return *value;
}

int wholeNumberArgument (const juce::String& option, const juce::String& text, int minimum, int maximum)
{
    const auto value = numberArgument (option, text, minimum, maximum);
    if (! juce::exactlyEqual (value, std::floor (value)))
        throw RenderError (option + " needs a whole number, not '" + text + "'");
    return static_cast<int> (value);
}

ParameterSetting settingArgument (const juce::String& text)
{
    const auto identifier = text.upToFirstOccurrenceOf ("=", false, false).trim();
    if (! text.containsChar ('=') || identifier.isEmpty())
        throw RenderError ("--set needs \"ID=VALUE\", not '" + text + "'");
    return { identifier, text.fromFirstOccurrenceOf ("=", false, false).trim() };
}

std::vector<double> timesArgument (const juce::String& text)
{
    std::vector<double> times;
    for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
        times.push_back (numberArgument ("--freeze-at", item, 0.0, 24.0 * 3600.0));
    if (times.empty())
        throw RenderError ("--freeze-at needs times in seconds, e.g. 2.5,4");
    return times;
}

void sizeArgument (const juce::String& text, RenderOptions& options)
{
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

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto option = arguments[i];
        std::optional<juce::String> inlineValue;
        if (option.startsWith ("--") && option.containsChar ('='))
        {
            inlineValue = option.fromFirstOccurrenceOf ("=", false, false);
            option = option.upToFirstOccurrenceOf ("=", false, false);
        }

        const auto value = [&]
        {
            if (inlineValue.has_value())
                return *inlineValue;
            if (i + 1 >= arguments.size())
                throw RenderError (option + " needs a value");
            return arguments[++i];
        };

        if (option == "-h" || option == "--help")
            options.showHelp = true;
        else if (option == "--list-params")
            options.listParameters = true;
        else if (option == "-o" || option == "--output")
            options.output = fileArgument (value());
        else if (option == "--png")
            options.png = fileArgument (value());
        else if (option == "--png-size")
            sizeArgument (value(), options);
        else if (option == "--preset")
            options.preset = fileArgument (value());
        else if (option == "--set")
            options.settings.push_back (settingArgument (value()));
        else if (option == "--bpm")
            options.bpm = numberArgument (option, value(), 1.0, 999.0);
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
        else if (options.input.has_value())
            throw RenderError ("only one input file can be rendered at a time, got '" + option + "' as well");
        else
            options.input = fileArgument (option);
    }
    return options;
}

juce::String usageText()
{
    return R"(Usage: brammolt-render [INPUT] [options]

Renders INPUT (WAV, AIFF or FLAC, mono or stereo) through the Brammolt VST3 plug-in,
offline, the way a DAW bounces a track. Without INPUT it renders a built-in 8 s demo
(drums, bass and a chord stab at 120 BPM).

  -o, --output FILE       24-bit WAV to write (default: INPUT.brammolt.wav beside the input,
                          or brammolt-demo.wav in the current folder)
  --set "ID=VALUE"        set a parameter by identifier, in its own units or as its text,
                          e.g. --set "DryWet=0.7" --set "Subdivision=1/16" (repeatable)
  --preset FILE.shd       apply a preset file's values first (--set wins over it)
  --bpm N                 host tempo through the play head (default: the host reports none)
  --freeze-at T1,T2,...   send MIDI note 60 at these seconds, each toggling "Freeze"
  --sample-rate HZ        host sample rate (default: the input's); the output keeps the input's
  --block-size N          host block size (default 512)
  --tail SECONDS          render this much silence after the input (default 0)
  --png FILE              also draw the input and output waveforms into a PNG
  --png-size WxH          size of that picture (default 960x360)
  --plugin PATH           the Brammolt.vst3 bundle (default: the one built beside this tool,
                          then ~/.vst3/Brammolt.vst3)
  --list-params           list the parameters (identifier, name, range, default, current)
                          after --preset and --set, and render nothing
  -h, --help              show this text

Errors print one line and exit with status 2.
)";
}
