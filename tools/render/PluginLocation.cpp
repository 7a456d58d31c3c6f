#include "PluginLocation.h"

#include "BuiltBundle.h"
#include "RenderError.h"

juce::File locatePlugin (const std::optional<juce::File>& requested)
{
    if (requested.has_value())
        return *requested;

    // The framework takes the executable's path from argv[0], a bare name when the tool is
    // started through PATH; the kernel's link names the real file.
    const auto toolFolder = juce::File ("/proc/self/exe").getLinkedTarget().getParentDirectory();
    const auto beside = toolFolder.getChildFile (bundleBesideTool);
    if (beside.isDirectory())
        return beside;

    // A package puts the tool in <prefix>/bin and the bundle in <prefix>/lib/vst3.
    const auto packaged = toolFolder.getSiblingFile ("lib/vst3/Brammolt.vst3");
    if (packaged.isDirectory())
        return packaged;

    const auto installed =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Brammolt.vst3");
    if (installed.isDirectory())
        return installed;

    throw RenderError ("no Brammolt.vst3 found at " + beside.getFullPathName() + ", " + packaged.getFullPathName() +
                       " or " + installed.getFullPathName() + "; build the plug-in or name one with --plugin");
}
