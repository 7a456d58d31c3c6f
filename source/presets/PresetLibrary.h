#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

inline constexpr auto presetFileExtension = ".shd";

// What stands for the current preset when there is none.
inline constexpr auto unsavedPresetName = "-- unsaved --";

// The parameter tree's type, and so the root tag of every state and preset (read without
// regard to case).
inline constexpr auto stateType = "BrammoltV2";

// Root attributes naming a preset and its folder: a preset file's own, and those a project
// state adds for the current preset; and the element a project state adds for the snapshot.
inline constexpr auto presetNameAttribute = "presetName";
inline constexpr auto presetFolderAttribute = "presetFolder";
inline constexpr auto currentPresetNameAttribute = "currentPresetName";
inline constexpr auto currentPresetFolderAttribute = "currentPresetFolder";
inline constexpr auto snapshotTag = "PresetSnapshot";

struct PresetDocument;

// One preset file found on disk.
struct PresetEntry
{
    juce::String folder;
    juce::String name;
    juce::File file;
};

// The preset files below the user's preset root, which one of them is current, and the
// parameter values it was loaded or saved with. Runs on the message thread only.
class PresetLibrary
{
public:
    explicit PresetLibrary (juce::AudioProcessorValueTreeState& state);

    static juce::File getPresetRoot();

    // What a file system allows for one file name.
    static constexpr int maximumNameBytes = 255;

    // A name or folder the user typed becomes a path component: refuse anything that could
    // leave the preset folder or cannot be a file name (separators, drive colons, control
    // characters, nothing but dots and spaces, more bytes than a file name can hold).
    static bool isUsableName (const juce::String& name);

    // Why a name or folder is not usable, in one short line for the person who typed it;
    // empty when it is.
    static juce::String whyUnusable (const juce::String& name);

    // The parameter tree a preset or state document makes: its preset and folder names and its
    // parameters' values; a parameter it does not mention keeps its present value.
    juce::ValueTree toParameterTree (const PresetDocument& document) const;

    void rescanPresets();
    bool loadPreset (int index);
    // Writes the current values as a preset and makes it current; on failure nothing
    // changes and the result says why in one line.
    juce::Result savePreset (const juce::String& name, const juce::String& folder);
    void deleteCurrentPreset();
    void previousPreset();
    void nextPreset();
    void setCurrentPreset (const juce::String& name, const juce::String& folder);
    void captureSnapshot();
    bool isModified() const;
    juce::String presetDisplayName() const;

    const juce::Array<PresetEntry>& getEntries() const noexcept { return entries; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    const juce::String& getCurrentName() const noexcept { return currentName; }
    const juce::String& getCurrentFolder() const noexcept { return currentFolder; }
    const juce::Array<float>& getSnapshot() const noexcept { return snapshot; }
    void setSnapshot (juce::Array<float> values);

private:
    void moveRootPresetsToFactory();
    int indexOf (const juce::String& name, const juce::String& folder) const;

    juce::AudioProcessorValueTreeState& parameterState;
    juce::Array<PresetEntry> entries;
    int currentIndex = -1;
    juce::String currentName;
    juce::String currentFolder;
    juce::Array<float> snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibrary)
};
