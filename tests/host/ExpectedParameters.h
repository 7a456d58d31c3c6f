#pragma once

#include <array>

// What a host must list for the plug-in's parameters, in order: name, default text and unit.
struct ExpectedParameter
{
    const char* name;
    const char* defaultText;
    const char* unit;
};

inline constexpr std::array<ExpectedParameter, 19> expectedParameters { {
    { "Input Gain", "0.00", "dB" }, { "Dry/Wet", "0.50", "" },     { "Drive", "1.00", "" },
    { "Freeze", "Off", "" },        { "Rate", "1.00", "" },        { "DC Offset", "0.00", "" },
    { "Chaos", "0.00", "" },        { "Glitch Prob", "0.00", "" }, { "Reverse Prob", "0.00", "" },
    { "ZC Reverse", "Off", "" },    { "Sync On", "Off", "" },      { "Subdivision", "1/8", "" },
    { "BPM", "120.00", " BPM" },    { "Bit Depth", "24", "" },     { "SR Reduction", "1", "" },
    { "Single Win", "Off", "" },    { "Leveler", "0.00", "" },     { "Quant", "0.00", "" },
    { "Trans", "0.00", "" },
} };
