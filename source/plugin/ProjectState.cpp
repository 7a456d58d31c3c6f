/*
 * Writes and reads the plug-in's project state. It stores the parameter tree as XML with the
 * current preset's name and folder, the preset snapshot as p0, p1, ... attributes of a child
 * element, and the editor width, all packed in the framework's binary XML form. Restoring unpacks
 * that form by hand and reads it with PresetDocument. It then applies the width, replaces the
 * parameter tree and, when a preset is named, sets that preset and its snapshot again.
 */
#include "plugin/ProjectState.h"

#include "presets/PresetDocument.h"

namespace
{
juce::String snapshotAttribute (int index)
{
    // Index 0 gives "p0" and index 12 gives "p12".
    return "p" + juce::String (index);
}
} // namespace

void ProjectState::write (juce::AudioProcessorValueTreeState& parameters, const PresetLibrary& presets,
                          const EditorSize& editorSize, juce::MemoryBlock& destination)
{
    const auto xml = parameters.copyState().createXml();
    // When no XML comes back, nothing is written and destination stays as it was.
    if (xml == nullptr)
        return;

    xml->setAttribute (currentPresetNameAttribute, presets.presetDisplayName());
    xml->setAttribute (currentPresetFolderAttribute, presets.getCurrentFolder());

    // An empty snapshot writes no child element.
    if (const auto& snapshot = presets.getSnapshot(); !snapshot.isEmpty())
    {
        auto* element = xml->createNewChildElement (snapshotTag);
        for (int i = 0; i < snapshot.size(); ++i)
            element->setAttribute (snapshotAttribute (i), static_cast<double> (snapshot[i]));
    }

    editorSize.writeTo (*xml);
    juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

void ProjectState::restore (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& parameters,
                            PresetLibrary& presets, EditorSize& editorSize)
{
    // The framework's binary XML layout ("VC2!", the text's length, the text), decoded here so
    // that the text goes through the document reader.
    constexpr juce::uint32 magic = 0x21324356;
    // The block needs more than its 8-byte header, which is 4 bytes of tag followed by 4 bytes of
    // length.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return;

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return;

    const auto* text = static_cast<const char*> (data) + 8;
    // The length is capped at the bytes actually present, so a header that claims more than the
    // block holds reads only what is there.
    const auto reading = PresetDocument::read (text, static_cast<size_t> (juce::jmin (sizeInBytes - 8, length)));
    if (!reading.document.has_value())
        return;

    const auto& document = *reading.document;
    editorSize.restoreFrom (document.editorWidth);
    // Replacing the tree also clears the undo history through GestureHistory's redirect listener.
    parameters.replaceState (presets.toParameterTree (document));

    const auto name = document.name (currentPresetNameAttribute);
    // An empty or unsaved name leaves the library's current preset as it is, and no snapshot is
    // restored.
    if (name.isEmpty() || name == unsavedPresetName)
        return;

    presets.setCurrentPreset (name, document.name (currentPresetFolderAttribute));
    // The snapshot is restored only after the preset is named, and only when the document holds
    // one.
    if (!document.snapshot.empty())
        presets.setSnapshot (
            juce::Array<float> (document.snapshot.data(), static_cast<int> (document.snapshot.size())));
}
