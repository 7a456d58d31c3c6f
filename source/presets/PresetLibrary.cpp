#include "presets/PresetLibrary.h"

#include "presets/SystemPresets.h"
#include "presets/UntrustedXml.h"
#include "presets/XdgFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr auto factoryFolder = "Factory";
constexpr auto userFolder = "User";
constexpr float modifiedTolerance = 1.0e-6f;
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// What a file system allows for one file name.
constexpr int maximumNameBytes = 255;

// The attributes of a state or preset root that name a preset or a folder.
constexpr const char* nameAttributes[] = { presetNameAttribute, presetFolderAttribute, currentPresetNameAttribute,
                                           currentPresetFolderAttribute };

juce::String presetWildcard() { return juce::String ("*") + presetFileExtension; }
} // namespace

PresetLibrary::PresetLibrary (juce::AudioProcessorValueTreeState& state) : parameterState (state)
{
    const auto root = getPresetRoot();
    root.createDirectory();
    root.getChildFile (factoryFolder).createDirectory();
    root.getChildFile (userFolder).createDirectory();

    moveRootPresetsToFactory();
    SystemPresets().bringInto (root.getChildFile (factoryFolder));
    rescanPresets();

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
    if (name.isEmpty())
        return "Enter a name.";
    if (name.containsOnly (". "))
        return "Dots and spaces alone are not a name.";
    if (name.containsAnyOf ("/\\:"))
        return "A name cannot contain / \\ or :";

    for (auto text = name.getCharPointer(); ! text.isEmpty();)
    {
        const auto character = text.getAndAdvance();
        if (character < 0x20 || (character >= 0x7f && character < 0xa0))
            return "A name cannot contain control characters.";
    }

    // A preset is first written beside its file under the framework's temporary name: the
    // name, "_temp", up to eight hex digits and the extension must fit in one file name.
    constexpr size_t temporarySuffixBytes = 13;
    if (name.getNumBytesAsUTF8() + temporarySuffixBytes + std::strlen (presetFileExtension)
        > static_cast<size_t> (maximumNameBytes))
        return "That name is too long.";
    return {};
}

bool PresetLibrary::isUsableName (const juce::String& name)
{
    return whyUnusable (name).isEmpty();
}

juce::ValueTree PresetLibrary::toParameterTree (const juce::XmlElement& xml) const
{
    const auto type = parameterState.state.getType();
    if (! xml.getTagName().equalsIgnoreCase (type.toString()))
        return {};

    // Longer names are unusable anyway, and written back as references they only cost time.
    for (const auto* attribute : nameAttributes)
        if (xml.getStringAttribute (attribute).getNumBytesAsUTF8() > static_cast<size_t> (maximumNameBytes))
            return {};

    // Keep the tree's own type whatever the file's spelling, so later saves write it exactly.
    juce::ValueTree tree (type);
    tree.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (xml), nullptr);

    // The library keeps the snapshot itself: whatever a document's copy carries, the next
    // save would otherwise write it all back.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).getType().toString().equalsIgnoreCase (snapshotTag))
            tree.removeChild (i, nullptr);

    // A value no parameter can hold (nan, or beyond float range) counts as no value: the
    // parameter takes its default instead of carrying the garbage into the audio thread.
    for (auto child : tree)
    {
        if (! child.hasProperty (valueProperty))
            continue;
        const auto value = child[valueProperty].toString().getDoubleValue();
        if (! (std::abs (value) <= static_cast<double> (std::numeric_limits<float>::max())))
            child.removeProperty (valueProperty, nullptr);
    }

    // The parameter state would give a parameter the file does not mention its default; it
    // keeps its present value instead, so older files leave newer parameters alone.
    for (const auto* parameter : parameterState.processor.getParameters())
    {
        const auto& id = dynamic_cast<const juce::RangedAudioParameter&> (*parameter).getParameterID();
        if (tree.getChildWithProperty (idProperty, id).isValid())
            continue;

        juce::ValueTree param ("PARAM");
        param.setProperty (idProperty, id, nullptr);
        param.setProperty (valueProperty, parameterState.getRawParameterValue (id)->load(), nullptr);
        tree.appendChild (param, nullptr);
    }
    return tree;
}

void PresetLibrary::moveRootPresetsToFactory()
{
    const auto root = getPresetRoot();
    const auto factory = root.getChildFile (factoryFolder);
    for (const auto& file : root.findChildFiles (juce::File::findFiles, false, presetWildcard()))
        file.moveFileTo (factory.getChildFile (file.getFileName()));
}

void PresetLibrary::rescanPresets()
{
    entries.clearQuick();
    const auto root = getPresetRoot();

    juce::StringArray folders;
    for (const auto& directory : root.findChildFiles (juce::File::findDirectories, false, "*"))
        folders.add (directory.getFileName());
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

    currentIndex = indexOf (currentName, currentFolder);
}

bool PresetLibrary::loadPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, entries.size()))
        return false;

    const auto entry = entries.getReference (index);
    const auto parsed = UntrustedXml::parseFile (entry.file);
    if (parsed.document == nullptr)
        return false;

    const auto tree = toParameterTree (*parsed.document);
    if (! tree.isValid())
        return false;

    parameterState.replaceState (tree);
    currentIndex = index;
    currentName = entry.name;
    currentFolder = entry.folder;
    captureSnapshot();
    return true;
}

void PresetLibrary::savePreset (const juce::String& name, const juce::String& folder)
{
    if (! isUsableName (name) || ! isUsableName (folder))
        return;

    const auto directory = getPresetRoot().getChildFile (folder);
    directory.createDirectory();

    if (const auto xml = parameterState.copyState().createXml())
    {
        xml->setAttribute (presetNameAttribute, name);
        xml->setAttribute (presetFolderAttribute, folder);
        // Written beside the target and then moved over it, so a failed write keeps the old file.
        xml->writeTo (directory.getChildFile (name + presetFileExtension));
    }

    currentName = name;
    currentFolder = folder;
    captureSnapshot();
    rescanPresets();
}

void PresetLibrary::deleteCurrentPreset()
{
    if (! juce::isPositiveAndBelow (currentIndex, entries.size()))
        return;

    entries.getReference (currentIndex).file.deleteFile();
    currentName.clear();
    currentFolder.clear();
    snapshot.clearQuick();
    rescanPresets();
}

void PresetLibrary::previousPreset()
{
    const auto count = entries.size();
    if (count > 0)
        loadPreset ((count + juce::jmax (currentIndex, 0) - 1) % count);
}

void PresetLibrary::nextPreset()
{
    const auto count = entries.size();
    if (count > 0)
        loadPreset ((currentIndex + 1) % count);
}

void PresetLibrary::setCurrentPreset (const juce::String& name, const juce::String& folder)
{
    currentName = name;
    currentFolder = folder;
    currentIndex = indexOf (name, folder);
}

void PresetLibrary::captureSnapshot()
{
    snapshot.clearQuick();
    for (const auto* parameter : parameterState.processor.getParameters())
        snapshot.add (parameter->getValue());
}

bool PresetLibrary::isModified() const
{
    const auto& parameters = parameterState.processor.getParameters();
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
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        if (entry.name == name && entry.folder == folder)
            return i;
    }
    return -1;
}
