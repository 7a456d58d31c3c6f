#pragma once

#include <array>

// What a host must list for the plug-in's parameters, in order: name, default text, unit,
// range and default in the parameter's own units, and the number of choices of a switch or
// choice list (0 for a continuous or whole-number parameter). Every format is held to it.
struct ExpectedParameter
{
    const char* name;
    const char* defaultText;
    const char* unit;
    float minimum;
    float maximum;
    float defaultValue;
    int choices;
};

inline constexpr std::array<ExpectedParameter, 20> expectedParameters{{
    {"Input Gain", "0.00", "dB", -72.0f, 36.0f, 0.0f, 0}, {"Dry/Wet", "0.50", "", 0.0f, 1.0f, 0.5f, 0},
    {"Drive", "1.00", "", 1.0f, 8.0f, 1.0f, 0},           {"Freeze", "Off", "", 0.0f, 1.0f, 0.0f, 2},
    {"Rate", "1.00", "", 0.0f, 10.0f, 1.0f, 0},           {"DC Offset", "0.00", "", 0.0f, 0.5f, 0.0f, 0},
    {"Chaos", "0.00", "", 0.0f, 1.0f, 0.0f, 0},           {"Glitch Prob", "0.00", "", 0.0f, 1.0f, 0.0f, 0},
    {"Reverse Prob", "0.00", "", 0.0f, 1.0f, 0.0f, 0},    {"ZC Reverse", "Off", "", 0.0f, 1.0f, 0.0f, 2},
    {"Sync On", "Off", "", 0.0f, 1.0f, 0.0f, 2},          {"Subdivision", "1/8", "", 0.0f, 8.0f, 1.0f, 9},
    {"BPM", "120.00", " BPM", 40.0f, 240.0f, 120.0f, 0},  {"Bit Depth", "24", "", 1.0f, 24.0f, 24.0f, 0},
    {"SR Reduction", "1", "", 1.0f, 64.0f, 1.0f, 0},      {"Single Win", "Off", "", 0.0f, 1.0f, 0.0f, 2},
    {"Leveler", "0.00", "", 0.0f, 1.0f, 0.0f, 0},         {"Quant", "0.00", "", 0.0f, 1.0f, 0.0f, 0},
    {"Trans", "0.00", "", 0.0f, 1.0f, 0.0f, 0},           {"Grid Lock", "Off", "", 0.0f, 1.0f, 0.0f, 2},
}};

// The choices of Subdivision, in order.
inline constexpr std::array<const char*, 9> subdivisionChoices{"1/4",  "1/8",  "1/16", "1/8T", "1/16T",
                                                               "1/32", "1/64", "1/8.", "1/16."};
