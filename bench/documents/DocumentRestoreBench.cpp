// Cost of restoring a typical state and the worst state blocks a hostile project can hold, up
// to the size a document may have: each must be taken or refused in well under 100 ms, and a
// save after it must cost, and weigh, what a plain save does.

#include "helpers/StateBlockBytes.h"
#include "helpers/TemporaryHome.h"
#include "plugin/BrammoltProcessor.h"
#include "presets/PresetDocument.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr size_t cap = static_cast<size_t> (PresetDocument::maximumBytes) - 64;

std::string repeated (const std::string& unit, size_t count)
{
    std::string text;
    text.reserve (unit.size() * count);
    while (count-- > 0)
        text += unit;
    return text;
}

// The head, then the unit as often as fits under the cap, then the tail.
std::string fill (const std::string& head, const std::string& unit, const std::string& tail)
{
    return head + repeated (unit, (cap - head.size() - tail.size()) / unit.size()) + tail;
}

// Attributes a0, a1, ... while they fit under the cap, or count of them.
std::string attributes (const std::string& value, size_t count = std::string::npos)
{
    std::string text;
    for (size_t i = 0; i < count && text.size() < cap - 64; ++i)
        text += " a" + std::to_string (i) + "=\"" + value + "\"";
    return text;
}

std::string snapshot (const std::string& extraAttributes = {})
{
    std::string text = "<PresetSnapshot";
    for (size_t i = 0; i < ParameterIds::all.size(); ++i)
        text += " p" + std::to_string (i) + "=\"0.5\"";
    return text + extraAttributes + "/>";
}

const std::vector<std::pair<const char*, std::string>>& documents()
{
    static const std::vector<std::pair<const char*, std::string>> all{
        // Refused.
        {"one long name of references", fill ("<BrammoltV2 currentPresetName=\"", "&#233;", "\"/>")},
        {"text of references", fill ("<BrammoltV2>", "&amp;", "</BrammoltV2>")},
        {"processing instructions and text", fill ("<BrammoltV2>", "<?x?>y", "</BrammoltV2>")},
        {"repeated attribute flood", fill ("<BrammoltV2><PresetSnapshot", " x=\"\"", "/></BrammoltV2>")},
        {"attribute flood", "<BrammoltV2><PresetSnapshot" + attributes ("") + "/></BrammoltV2>"},
        {"deepest nesting", repeated ("<BrammoltV2>", 1000)},
        {"entity declarations", fill ("<!DOCTYPE a [", "<!ENTITY a \"&a;\">", "]><BrammoltV2/>")},
        {"element flood", fill ("<BrammoltV2>", "<a/>", "</BrammoltV2>")},
        // Taken.
        {"comment", fill ("<BrammoltV2><!--", "c", "--></BrammoltV2>")},
        {"white space", fill ("<BrammoltV2>", " ", "</BrammoltV2>")},
        {"largest snapshot taken", "<BrammoltV2>" + snapshot (attributes ("0.5", 1980)) + "</BrammoltV2>"},
        {"largest root taken", "<BrammoltV2" + attributes ("", 1999) + "/>"},
        {"most elements taken", "<BrammoltV2>" + repeated ("<PARAM id=\"Rate\" value=\"2\"/>", 999) + "</BrammoltV2>"},
        {"longest values, most references",
         "<BrammoltV2" + attributes (repeated ("&#233;", 682), 4) + ">" +
             repeated ("<PARAM" + attributes (repeated ("x", 4000), 6) + "/>", cap / 24100) + "</BrammoltV2>"},
        {"values full of quotes", "<BrammoltV2 currentPresetName=\"" + repeated ("&quot;", 255) + "\">" +
                                      repeated ("<a" + attributes (repeated ("&quot;", 4096), 1) + "/>", cap / 24600) +
                                      "</BrammoltV2>"},
    };
    return all;
}

// What a project saved by Brammolt holds: a preset loaded, its snapshot, the window's size.
void restoreTypical (benchmark::State& state)
{
    const TemporaryHome home;
    BrammoltProcessor processor;
    processor.presetLibrary.savePreset ("Lead", "User");
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    for (auto _ : state)
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    state.counters["bytes"] = static_cast<double> (block.getSize());
}
BENCHMARK (restoreTypical)->Unit (benchmark::kMicrosecond);

void restoreWorstCase (benchmark::State& state)
{
    const TemporaryHome home;
    BrammoltProcessor processor;
    const auto& [name, text] = documents()[static_cast<size_t> (state.range (0))];
    const auto block = blockOf (text);
    state.SetLabel (name);

    for (auto _ : state)
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    state.counters["KB"] = static_cast<double> (block.getSize()) / 1024;
}
BENCHMARK (restoreWorstCase)->DenseRange (0, 14)->Unit (benchmark::kMillisecond)->Iterations (3);

// A save after each document, and after a plain state: what a save costs and weighs.
void saveAfter (benchmark::State& state)
{
    const TemporaryHome home;
    BrammoltProcessor processor;
    const auto index = state.range (0);
    const auto block = index < 0 ? blockOf ("<BrammoltV2 currentPresetName=\"Lead\">" + snapshot() + "</BrammoltV2>")
                                 : blockOf (documents()[static_cast<size_t> (index)].second);
    state.SetLabel (index < 0 ? "plain" : documents()[static_cast<size_t> (index)].first);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    juce::MemoryBlock saved;
    for (auto _ : state)
    {
        saved.reset();
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }
    state.counters["bytes"] = static_cast<double> (saved.getSize());
}
BENCHMARK (saveAfter)->DenseRange (-1, 14)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
