#pragma once

#include "plugin/ParameterTable.h"

#include <cstdio>
#include <string>

// What a host must show of the plug-in's parameters, derived from the table the plug-in is
// built from (parameterTable, in host order). Every format is held to it.

// The text of a parameter's default: two decimals for a float, Off or On for a switch, the
// name of a choice, the number of an integer.
inline std::string expectedDefaultText (const ParameterFacts& parameter)
{
    switch (parameter.kind)
    {
    case ParameterKind::continuous:
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.2f", static_cast<double> (parameter.defaultValue));
        return text;
    }
    case ParameterKind::toggle:
        return parameter.defaultValue > 0.5f ? "On" : "Off";
    case ParameterKind::choice:
        return subdivisionNames[static_cast<std::size_t> (parameter.defaultValue)];
    case ParameterKind::whole:
        break;
    }
    return std::to_string (static_cast<int> (parameter.defaultValue));
}

// How many values a switch or choice list offers; 0 for a continuous or whole-number parameter.
inline int expectedChoices (const ParameterFacts& parameter)
{
    switch (parameter.kind)
    {
    case ParameterKind::toggle:
        return 2;
    case ParameterKind::choice:
        return static_cast<int> (subdivisionNames.size());
    case ParameterKind::continuous:
    case ParameterKind::whole:
        break;
    }
    return 0;
}
