#include "presets/SystemPresets.h"

#include "presets/FileReplacement.h"
#include "presets/PresetDocument.h"
#include "presets/PresetLibrary.h"
#include "presets/XdgFolder.h"

#include <map>

namespace
{
// Preset files are read as regular files of bounded size only: a pipe or a link to a device
// among them must not block or exhaust the instance being created.
bool sameContent (const juce::File& a, const juce::File& b)
{
    const auto first = PresetDocument::readBytes (a);
    const auto second = PresetDocument::readBytes (b);
    return first.problem.isEmpty() && second.problem.isEmpty() && first.bytes == second.bytes;
}

// Replaced whole or not at all: neither a full disk nor a plug-in instance starting in
// another process at the same moment ever sees half a preset.
bool copyContent (const juce::File& from, const juce::File& to)
{
    const auto content = PresetDocument::readBytes (from);
    return content.problem.isEmpty() && to.getParentDirectory().createDirectory().wasOk() &&
           replaceFileContent (to, content.bytes.getData(), content.bytes.getSize()).wasOk();
}
} // namespace

SystemPresets::SystemPresets (juce::Array<juce::File> sourceFolders)
    : sources (std::move (sourceFolders))
{
}

juce::Array<juce::File> SystemPresets::installedFolders()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::Array<juce::File> roots{xdgFolder ("XDG_DATA_HOME", home.getChildFile (".local/share"))};

    auto shared = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
    if (shared.isEmpty())
        shared = "/usr/local/share:/usr/share";
    for (const auto& folder : juce::StringArray::fromTokens (shared, ":", {}))
        if (juce::File::isAbsolutePath (folder))
            roots.add (juce::File (folder));

    juce::Array<juce::File> folders;
    for (const auto& root : roots)
        folders.addIfNotAlreadyThere (root.getChildFile ("brammolt/presets/Factory"));
    return folders;
}

void SystemPresets::bringInto (const juce::File& factoryFolder) const
{
    std::map<juce::String, juce::File> installed;
    for (const auto& folder : sources)
        for (const auto& file :
             folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetFileExtension))
            // Only what an instance could load is handed over: a damaged or hostile installed
            // file stays out of every user's library.
            if (PresetDocument::readFile (file).document.has_value())
                installed.emplace (file.getFileName(), file);

    if (installed.empty())
        return;

    const auto pristineFolder = factoryFolder.getChildFile (pristineFolderName);
    for (const auto& [name, system] : installed)
    {
        const auto user = factoryFolder.getChildFile (name);
        const auto pristine = pristineFolder.getChildFile (name);

        if (sameContent (user, system))
        {
            // Already what is installed (handed over before, or copied in by hand): record
            // it so that it follows the next upgrade.
            if (! sameContent (pristine, system))
                copyContent (system, pristine);
            continue;
        }

        const auto untouched = sameContent (user, pristine);
        const auto neverSeen = ! pristine.exists() && ! user.exists();

        // The user's copy goes first: a run cut short between the two writes finds it equal
        // to the installed file next time and records it then.
        if ((untouched || neverSeen) && copyContent (system, user))
            copyContent (system, pristine);
    }
}
