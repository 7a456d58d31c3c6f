#pragma once

#include "helpers/TemporaryHome.h"
#include "plugin/BrammoltProcessor.h"

#include <initializer_list>
#include <map>
#include <utility>

// A preset file's text with one PARAM per (id, value) pair; a null value leaves the
// attribute out.
inline juce::String presetText (std::initializer_list<std::pair<const char*, const char*>> parameters,
                                const juce::String& rootTag = "BrammoltV2")
{
    juce::XmlElement root (rootTag);
    for (const auto& [id, value] : parameters)
    {
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        if (value != nullptr)
            param->setAttribute ("value", value);
    }
    return root.toString();
}

inline juce::File writePreset (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

inline float valueOf (BrammoltProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

inline void setValue (BrammoltProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A change as the window's controls make one: a gesture, which the undo history records.
inline void setValueInGesture (BrammoltProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->beginChangeGesture();
    setValue (processor, id, value);
    parameter->endChangeGesture();
}

inline juce::Array<float> normalisedValues (BrammoltProcessor& processor)
{
    juce::Array<float> values;
    for (const auto* parameter : processor.getParameters())
        values.add (parameter->getValue());
    return values;
}

// Every file and folder below a folder, with each file's content, to show that nothing was
// written, created or removed.
inline std::map<juce::String, juce::String> filesBelow (const juce::File& folder)
{
    std::map<juce::String, juce::String> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        files[file.getFullPathName()] = file.isDirectory() ? juce::String ("<folder>") : file.loadFileAsString();
    return files;
}
