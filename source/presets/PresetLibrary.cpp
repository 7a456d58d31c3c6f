/*
 * Keeps the list of preset files under the preset root and ties it to the parameter state.
 * Construction creates the root, Factory and User folders, moves stray presets from the root into
 * Factory, brings in system presets, scans and loads the first entry. Loading reads a file through
 * PresetDocument, turns it into a full parameter tree with toParameterTree and replaces the
 * parameter state; saving writes the current state through replaceFileContent and rescans. Each
 * load or save records the normalised parameter values as the snapshot that isModified compares
 * against. currentName and currentFolder outlive a rescan, and currentIndex is found again from
 * them.
 */
#include "presets/PresetLibrary.h"

#include "plugin/Parameters.h"
#include "presets/FileReplacement.h"
#include "presets/PresetDocument.h"
#include "presets/SystemPresets.h"
#include "presets/XdgFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr auto factoryFolder = "Factory";
constexpr auto userFolder = "User";
// Snapshot and current values are both normalised to 0..1, so this only absorbs float rounding: a
// change from 0.5 to 0.5000005 is not a modification.
constexpr float modifiedTolerance = 1.0e-6f;
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// With the header's extension this is "*.shd".
juce::String presetWildcard() { return juce::String ("*") + presetFileExtension; }
} // namespace

PresetLibrary::PresetLibrary (juce::AudioProcessorValueTreeState& state) : parameterState (state)
{
    const auto root = getPresetRoot();
    root.createDirectory();
    root.getChildFile (factoryFolder).createDirectory();
    root.getChildFile (userFolder).createDirectory();

    // The Factory folder must exist before root presets can be moved into it, and the scan comes
    // after both moves so it lists what they brought in.
    moveRootPresetsToFactory();
    SystemPresets().bringInto (root.getChildFile (factoryFolder));
    rescanPresets();

    // Entry 0 is the first file, by name, of the alphabetically first folder that holds any. If it
    // cannot be read, nothing is current and currentIndex stays -1.
    if (! entries.isEmpty())
        loadPreset (0);
}

juce::File PresetLibrary::getPresetRoot()
{
    // The framework's folder (~/.config) does not follow $XDG_CONFIG_HOME; the scripts that
    // install and remove presets do, so the library must too.
    return xdgFolder ("XDG_CONFIG_HOME", juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory))
        .getChildFile ("Audio/Presets/Quillfen/Brammolt");
}

juce::String PresetLibrary::whyUnusable (const juce::String& name)
{
    // The checks run in order and the first one that fails gives the message.
    if (name.isEmpty())
        return "Enter a name.";
    // Names such as "." or ".." would name the folder itself or its parent.
    if (name.containsOnly (". "))
        return "Dots and spaces alone are not a name.";
    if (name.containsAnyOf ("/\\:"))
        return "A name cannot contain / \\ or :";

    for (auto text = name.getCharPointer(); ! text.isEmpty();)
    {
        // Whole code points are read, so a multi-byte character is tested once. C0 controls, DEL
        // and the C1 range 0x80 to 0x9f are refused.
        const auto character = text.getAndAdvance();
        if (character < 0x20 || (character >= 0x7f && character < 0xa0))
            return "A name cannot contain control characters.";
    }

    // A preset is first written beside its file under the framework's temporary name: the
    // name, "_temp", up to eight hex digits and the extension must fit in one file name.
    constexpr size_t temporarySuffixBytes = 13;
    // With the 4-byte ".shd", 17 bytes are reserved: a name of 238 UTF-8 bytes passes and one of
    // 239 is refused. Non-ASCII characters count by their encoded bytes.
    if (name.getNumBytesAsUTF8() + temporarySuffixBytes + std::strlen (presetFileExtension)
        > static_cast<size_t> (maximumNameBytes))
        return "That name is too long.";
    return {};
}

bool PresetLibrary::isUsableName (const juce::String& name)
{
    return whyUnusable (name).isEmpty();
}

juce::ValueTree PresetLibrary::toParameterTree (const PresetDocument& document) const
{
    // The tree takes the current state's type, so replacing the state keeps its root tag.
    juce::ValueTree tree (parameterState.state.getType());
    // Root names are copied as they came, including a project state's current preset names.
    for (const auto& [attribute, value] : document.names)
        tree.setProperty (attribute, value, nullptr);

    for (const auto& [id, value] : document.parameters)
    {
        juce::ValueTree param ("PARAM");
        param.setProperty (idProperty, id, nullptr);
        // Without a value the parameter state gives the parameter its default.
        if (value.has_value())
            param.setProperty (valueProperty, *value, nullptr);
        tree.appendChild (param, nullptr);
    }

    // The parameter state would give a parameter the file does not mention its default; it
    // keeps its present value instead, so older files leave newer parameters alone. A parameter
    // added after the first release is the exception: the file was made without it, and a
    // child without a value gives it its default.
    for (const auto* parameter : parameterState.processor.getParameters())
    {
        // The reference cast throws if a parameter is not a RangedAudioParameter, so every
        // parameter the processor holds must be one.
        const auto& id = dynamic_cast<const juce::RangedAudioParameter&> (*parameter).getParameterID();
        if (tree.getChildWithProperty (idProperty, id).isValid())
            continue;

        juce::ValueTree param ("PARAM");
        param.setProperty (idProperty, id, nullptr);
        // getRawParameterValue gives the value in the parameter's own units, the same units the
        // document's PARAM values use.
        if (std::none_of (ParameterIds::addedLater.begin(), ParameterIds::addedLater.end(),
                          [&] (const char* later) { return id == later; }))
            param.setProperty (valueProperty, parameterState.getRawParameterValue (id)->load(), nullptr);
        tree.appendChild (param, nullptr);
    }
    return tree;
}

void PresetLibrary::moveRootPresetsToFactory()
{
    const auto root = getPresetRoot();
    const auto factory = root.getChildFile (factoryFolder);
    // Only files directly in the root that match the extension are moved; folders stay where they
    // are.
    for (const auto& file : root.findChildFiles (juce::File::findFiles, false, presetWildcard()))
        file.moveFileTo (factory.getChildFile (file.getFileName()));
}

void PresetLibrary::rescanPresets()
{
    // Entries are rebuilt from scratch, so an index from before a rescan may point to another
    // preset afterwards.
    entries.clearQuick();
    const auto root = getPresetRoot();

    juce::StringArray folders;
    for (const auto& directory : root.findChildFiles (juce::File::findDirectories, false, "*"))
        folders.add (directory.getFileName());
    // Folders sort without regard to case, and files within a folder do too, so the list runs
    // folder by folder.
    folders.sort (true);

    for (const auto& folder : folders)
    {
        auto files = root.getChildFile (folder).findChildFiles (juce::File::findFiles, false, presetWildcard());
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
            return a.getFileNameWithoutExtension().compareIgnoreCase (b.getFileNameWithoutExtension()) < 0;
        });

        for (const auto& file : files)
            entries.add ({ folder, file.getFileNameWithoutExtension(), file });
    }

    // The current preset is found again by its exact name and folder; -1 when its file is gone.
    currentIndex = indexOf (currentName, currentFolder);
}

bool PresetLibrary::loadPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, entries.size()))
        return false;

    const auto entry = entries.getReference (index);
    const auto reading = PresetDocument::readFile (entry.file);
    // An unreadable or refused file leaves the state, the index and the snapshot as they were.
    if (!reading.document.has_value())
        return false;

    parameterState.replaceState (toParameterTree (*reading.document));
    currentIndex = index;
    currentName = entry.name;
    currentFolder = entry.folder;
    // The snapshot is taken after the state is replaced, so it holds the loaded values together
    // with those a file left untouched.
    captureSnapshot();
    return true;
}

juce::Result PresetLibrary::savePreset (const juce::String& name, const juce::String& folder)
{
    // The folder becomes a path component too, so it must pass the same rules as the name.
    for (const auto& part : {name, folder})
        if (const auto reason = whyUnusable (part); reason.isNotEmpty())
            return juce::Result::fail (reason);

    const auto xml = parameterState.copyState().createXml();
    if (xml == nullptr)
        return juce::Result::fail ("Nothing to save.");
    // The copy already carries the state's root attributes; these two name the preset in its own
    // file.
    xml->setAttribute (presetNameAttribute, name);
    xml->setAttribute (presetFolderAttribute, folder);

    const auto directory = getPresetRoot().getChildFile (folder);
    // A plain file where the folder belongs would make every write below it fail.
    if (directory.existsAsFile())
        return juce::Result::fail ("Not saved: a file named \"" + folder + "\" is in the way.");

    // createDirectory also succeeds when the folder already exists.
    auto written = directory.createDirectory();
    if (written.wasOk())
    {
        const auto text = xml->toString();
        written = replaceFileContent (directory.getChildFile (name + presetFileExtension), text.toRawUTF8(),
                                      text.getNumBytesAsUTF8());
    }
    // On any failure the current name, folder and snapshot are left unchanged.
    if (written.failed())
        return juce::Result::fail ("Not saved: " + written.getErrorMessage());

    currentName = name;
    currentFolder = folder;
    captureSnapshot();
    // The rescan comes after the new name is set, so it finds the saved file and makes it current.
    rescanPresets();
    return juce::Result::ok();
}

void PresetLibrary::deleteCurrentPreset()
{
    if (! juce::isPositiveAndBelow (currentIndex, entries.size()))
        return;

    entries.getReference (currentIndex).file.deleteFile();
    currentName.clear();
    currentFolder.clear();
    // With an empty snapshot isModified compares nothing and reports false.
    snapshot.clearQuick();
    rescanPresets();
}

void PresetLibrary::previousPreset()
{
    const auto count = entries.size();
    // Adding count keeps the left side non-negative. With 5 entries, index 0 gives 4, and -1
    // (nothing current) is treated as 0 and also gives 4.
    if (count > 0)
        loadPreset ((count + juce::jmax (currentIndex, 0) - 1) % count);
}

void PresetLibrary::nextPreset()
{
    const auto count = entries.size();
    // With 5 entries, index 4 wraps to 0, and -1 starts at 0.
    if (count > 0)
        loadPreset ((currentIndex + 1) % count);
}

void PresetLibrary::setCurrentPreset (const juce::String& name, const juce::String& folder)
{
    // Only the names change; parameter values and the snapshot stay as they are, and the index is
    // -1 when no entry matches.
    currentName = name;
    currentFolder = folder;
    currentIndex = indexOf (name, folder);
}

void PresetLibrary::setSnapshot (juce::Array<float> values)
{
    // A snapshot from a state written before the later parameters (they come last) holds none
    // of them: the preset it was taken from meant them at their defaults.
    const auto& parameters = parameterState.processor.getParameters();
    // For example, with 20 parameters of which 2 were added later, a snapshot of 18 values gets
    // the last two parameters' normalised defaults appended; a snapshot of any other length is
    // kept as given.
    if (values.size() == parameters.size() - static_cast<int> (ParameterIds::addedLater.size()))
        for (auto i = values.size(); i < parameters.size(); ++i)
            values.add (parameters[i]->getDefaultValue());
    snapshot = std::move (values);
}

void PresetLibrary::captureSnapshot()
{
    snapshot.clearQuick();
    // getValue is normalised, the same scale isModified reads.
    for (const auto* parameter : parameterState.processor.getParameters())
        snapshot.add (parameter->getValue());
}

bool PresetLibrary::isModified() const
{
    const auto& parameters = parameterState.processor.getParameters();
    // Only the shorter length is compared, so a snapshot of another size cannot index past either
    // array.
    const auto count = juce::jmin (snapshot.size(), parameters.size());

    for (int i = 0; i < count; ++i)
        if (std::abs (parameters[i]->getValue() - snapshot[i]) > modifiedTolerance)
            return true;
    return false;
}

juce::String PresetLibrary::presetDisplayName() const
{
    return currentName.isNotEmpty() ? currentName : juce::String (unsavedPresetName);
}

int PresetLibrary::indexOf (const juce::String& name, const juce::String& folder) const
{
    // Comparison is exact and case-sensitive, unlike the sorting in rescanPresets; the first match
    // wins.
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        if (entry.name == name && entry.folder == folder)
            return i;
    }
    return -1;
}
