#pragma once

#include <array>
#include <cstddef>

// Every parameter's identifier, name, range, default and unit, in the host's order. The
// processor builds its layout from this table, and the renderer and the tests read it, so it
// is plain C++ that needs nothing from the framework.
namespace ParameterIds
{
inline constexpr auto inputGain = "Input Gain";
inline constexpr auto dryWet = "DryWet";
inline constexpr auto drive = "Drive";
inline constexpr auto freeze = "Freeze";
inline constexpr auto rate = "Rate";
inline constexpr auto dcOffset = "DCoffset";
inline constexpr auto chaos = "Chaos";
inline constexpr auto glitchProb = "Glitch Prob";
inline constexpr auto reverseProb = "Reverse Prob";
inline constexpr auto zcReverse = "ZC Reverse";
inline constexpr auto syncOn = "Sync On";
inline constexpr auto subdivision = "Subdivision";
inline constexpr auto bpm = "BPM";
inline constexpr auto bitDepth = "Bit Depth";
inline constexpr auto srReduction = "SR Reduction";
inline constexpr auto singleWin = "Single Win";
inline constexpr auto leveler = "Leveler";
inline constexpr auto quant = "Quant";
inline constexpr auto trans = "Trans";
inline constexpr auto gridLock = "Grid Lock";
} // namespace ParameterIds

enum class ParameterKind
{
    continuous, // a float moving in steps of `step`
    toggle,     // Off / On
    choice,     // one of subdivisionNames, by index (Subdivision is the only choice)
    whole       // an integer
};

struct ParameterFacts
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float start;
    float end;
    float step; // the interval of a continuous parameter; 1 for the others
    float defaultValue;
    const char* unit; // the label a host shows beside the value
};

// The stutter grid's subdivisions, as Subdivision's choices and the tempo clock's index.
inline constexpr std::array<const char*, 9> subdivisionNames{"1/4",  "1/8",  "1/16", "1/8T", "1/16T",
                                                             "1/32", "1/64", "1/8.", "1/16."};

// The host's parameter order, which is also the preset snapshot's index order.
inline constexpr std::array<ParameterFacts, 20> parameterTable{{
    {ParameterIds::inputGain, "Input Gain", ParameterKind::continuous, -72.0f, 36.0f, 0.001f, 0.0f, "dB"},
    {ParameterIds::dryWet, "Dry/Wet", ParameterKind::continuous, 0.0f, 1.0f, 0.001f, 0.5f, ""},
    {ParameterIds::drive, "Drive", ParameterKind::continuous, 1.0f, 8.0f, 0.01f, 1.0f, ""},
    {ParameterIds::freeze, "Freeze", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, ""},
    {ParameterIds::rate, "Rate", ParameterKind::continuous, 0.0f, 10.0f, 0.001f, 1.0f, ""},
    {ParameterIds::dcOffset, "DC Offset", ParameterKind::continuous, 0.0f, 0.5f, 0.0001f, 0.0f, ""},
    {ParameterIds::chaos, "Chaos", ParameterKind::continuous, 0.0f, 1.0f, 0.001f, 0.0f, ""},
    {ParameterIds::glitchProb, "Glitch Prob", ParameterKind::continuous, 0.0f, 1.0f, 0.001f, 0.0f, ""},
    {ParameterIds::reverseProb, "Reverse Prob", ParameterKind::continuous, 0.0f, 1.0f, 0.001f, 0.0f, ""},
    {ParameterIds::zcReverse, "ZC Reverse", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, ""},
    {ParameterIds::syncOn, "Sync On", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, ""},
    {ParameterIds::subdivision, "Subdivision", ParameterKind::choice, 0.0f,
     static_cast<float> (subdivisionNames.size() - 1), 1.0f, 1.0f, ""},
    {ParameterIds::bpm, "BPM", ParameterKind::continuous, 40.0f, 240.0f, 0.1f, 120.0f, " BPM"},
    {ParameterIds::bitDepth, "Bit Depth", ParameterKind::whole, 1.0f, 24.0f, 1.0f, 24.0f, ""},
    {ParameterIds::srReduction, "SR Reduction", ParameterKind::whole, 1.0f, 64.0f, 1.0f, 1.0f, ""},
    {ParameterIds::singleWin, "Single Win", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, ""},
    {ParameterIds::leveler, "Leveler", ParameterKind::continuous, 0.0f, 1.0f, 0.001f, 0.0f, ""},
    {ParameterIds::quant, "Quant", ParameterKind::continuous, 0.0f, 1.0f, 0.001f, 0.0f, ""},
    {ParameterIds::trans, "Trans", ParameterKind::continuous, 0.0f, 1.0f, 0.001f, 0.0f, ""},
    {ParameterIds::gridLock, "Grid Lock", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, ""},
}};

namespace ParameterIds
{
inline constexpr auto all = []
{
    std::array<const char*, parameterTable.size()> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = parameterTable[i].id;
    return ids;
}();

// Parameters that came after the first release. A state or preset written before one of them
// was made without it, so it loads that parameter at its default rather than leaving it as it is.
inline constexpr std::array<const char*, 1> addedLater{gridLock};
} // namespace ParameterIds
