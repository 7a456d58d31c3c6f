#include "hosting/HostedPlugin.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace
{
// JUCE's LV2 hosting looks a bundle's path up as a plug-in URI before it looks for the
// bundle, and lilv prints "error: attempt to map invalid URI `PATH'" for that on every load.
// The lookup runs with stderr caught; every other line is passed on afterwards.
template <typename Lookup> void withoutPathAsUriComplaint (const juce::File& bundle, Lookup&& lookup)
{
    static std::mutex stderrRedirected;
    const std::scoped_lock lock (stderrRedirected);

    std::fflush (stderr);
    FILE* const caught = std::tmpfile();
    const int original = caught != nullptr ? dup (STDERR_FILENO) : -1;
    if (original < 0 || dup2 (fileno (caught), STDERR_FILENO) < 0)
    {
        if (original >= 0)
            close (original);
        if (caught != nullptr)
            std::fclose (caught);
        lookup();
        return;
    }

    lookup();

    std::fflush (stderr);
    dup2 (original, STDERR_FILENO);
    close (original);
    const auto complaint = "error: attempt to map invalid URI `" + bundle.getFullPathName() + "'\n";
    std::rewind (caught);
    char line[4096];
    while (std::fgets (line, sizeof (line), caught) != nullptr)
        if (complaint != line)
            std::fputs (line, stderr);
    std::fclose (caught);
}

std::unique_ptr<juce::AudioPluginFormat> formatFor (const juce::File& bundle)
{
    if (HostedPlugin::isLv2Bundle (bundle))
        return std::make_unique<juce::LV2PluginFormat>();
    return std::make_unique<juce::VST3PluginFormat>();
}

// LV2 hosts keep the first bundle they find for a URI, and look in the user's and the
// system's folders before the one asked for: an installed copy hides the requested one.
juce::String installedLv2BundlesNamed (const juce::File& bundle, juce::AudioPluginFormat& format)
{
    juce::StringArray found;
    const auto folders = format.getDefaultLocationsToSearch();
    for (int i = 0; i < folders.getNumPaths(); ++i)
    {
        const auto candidate = folders[i].getChildFile (bundle.getFileName());
        if (candidate.isDirectory() && candidate != bundle)
            found.add (candidate.getFullPathName());
    }
    return found.joinIntoString (", ");
}

std::unique_ptr<juce::PluginDescription> describeWith (juce::AudioPluginFormat& format, const juce::File& bundle,
                                                       juce::String& error)
{
    if (!bundle.exists())
    {
        error = "no plug-in bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    withoutPathAsUriComplaint (bundle, [&] { format.findAllTypesForFile (found, bundle.getFullPathName()); });
    if (found.isEmpty())
    {
        error = "no " + format.getName() + " plug-in found in " + bundle.getFullPathName();
        if (const auto hiding = installedLv2BundlesNamed (bundle, format);
            HostedPlugin::isLv2Bundle (bundle) && hiding.isNotEmpty())
            error << " (an LV2 host loads the copy in " << hiding << " instead)";
        return nullptr;
    }
    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}
} // namespace

std::unique_ptr<juce::PluginDescription> HostedPlugin::describe (const juce::File& bundle, juce::String& error)
{
    const auto format = formatFor (bundle);
    return describeWith (*format, bundle, error);
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::load (const juce::File& bundle, double sampleRate,
                                                               int blockSize, juce::String& error)
{
    // The LV2 format finds plug-ins by URI in the bundles it has read: describe and create
    // through the same format object.
    const auto format = formatFor (bundle);
    const auto description = describeWith (*format, bundle, error);
    if (description == nullptr)
        return nullptr;

    auto instance = format->createInstanceFromDescription (*description, sampleRate, blockSize, error);
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in in " + bundle.getFullPathName() + " could not be instantiated";
    return instance;
}

void HostedPlugin::deliverParameterChanges (juce::AudioPluginInstance& plugin)
{
    if (plugin.getPluginDescription().pluginFormatName != "LV2")
        return;

    constexpr auto blockSize = 64;
    const auto sampleRate = plugin.getSampleRate() > 0.0 ? plugin.getSampleRate() : 48000.0;
    juce::AudioBuffer<float> silence (
        juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    silence.clear();
    juce::MidiBuffer noMidi;
    plugin.prepareToPlay (sampleRate, blockSize);
    plugin.processBlock (silence, noMidi);
    plugin.releaseResources();
}
