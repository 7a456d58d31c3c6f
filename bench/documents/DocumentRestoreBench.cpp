// Cost of restoring the worst state blocks a hostile project can hold, up to the size a
// document may have: each must be taken or refused in well under 100 ms, and a save after it
// must cost what a save always costs.

#include "helpers/StateBlockBytes.h"
#include "helpers/TemporaryHome.h"
#include "plugin/BrammoltProcessor.h"
#include "presets/UntrustedXml.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr size_t cap = static_cast<size_t> (UntrustedXml::maximumBytes) - 64;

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

const std::vector<std::pair<const char*, std::string>>& documents()
{
    static const std::vector<std::pair<const char*, std::string>> all{
        {"one long name of references", fill ("<BrammoltV2 currentPresetName=\"", "&#233;", "\"/>")},
        {"text of references", fill ("<BrammoltV2>", "&amp;", "</BrammoltV2>")},
        {"repeated attribute flood", fill ("<BrammoltV2><PresetSnapshot", " x=\"\"", "/></BrammoltV2>")},
        {"attribute flood", "<BrammoltV2><PresetSnapshot" + attributes ("") + "/></BrammoltV2>"},
        {"largest snapshot taken", "<BrammoltV2><PresetSnapshot" + attributes ("0.5", 1999) + "/></BrammoltV2>"},
        {"largest root taken", "<BrammoltV2" + attributes ("", 1999) + "/>"},
        {"longest values, most references", "<BrammoltV2" + attributes (repeated ("&#233;", 682), 4) + ">" +
                                                repeated ("<PARAM" + attributes (repeated ("x", 4000), 6) + "/>", 40) +
                                                "</BrammoltV2>"},
        {"deepest nesting", repeated ("<BrammoltV2>", 1000)},
        {"entity declarations", fill ("<!DOCTYPE a [", "<!ENTITY a \"&a;\">", "]><BrammoltV2/>")},
        {"comment", fill ("<BrammoltV2><!--", "-", "--></BrammoltV2>")},
    };
    return all;
}

void restoreWorstCase (benchmark::State& state)
{
    const TemporaryHome home;
    BrammoltProcessor processor;
    const auto& [name, text] = documents()[static_cast<size_t> (state.range (0))];
    const auto block = blockOf (text);
    state.SetLabel (name);

    for (auto _ : state)
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    state.counters["MB"] = static_cast<double> (block.getSize()) / (1 << 20);
}
BENCHMARK (restoreWorstCase)->DenseRange (0, 9)->Unit (benchmark::kMillisecond)->Iterations (3);

// A save after the largest snapshot flood a document may bring, against a plain one.
void saveAfterFlood (benchmark::State& state)
{
    const TemporaryHome home;
    BrammoltProcessor processor;
    std::string snapshot = "<PresetSnapshot";
    for (size_t i = 0; i < ParameterIds::all.size(); ++i)
        snapshot += " p" + std::to_string (i) + "=\"0.5\"";
    const auto flood = attributes ("", static_cast<size_t> (state.range (0)));
    const auto block = blockOf ("<BrammoltV2 currentPresetName=\"Lead\">" + snapshot + flood + "/></BrammoltV2>");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    for (auto _ : state)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }
}
BENCHMARK (saveAfterFlood)->Arg (0)->Arg (1980)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
