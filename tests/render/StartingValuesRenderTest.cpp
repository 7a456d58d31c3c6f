// Where a render starts: at the values the command asks for, heard from the first sample, and
// from the plug-in's defaults whatever the user's preset library holds. Through both formats.

#include "RenderToolFixture.h"

#include "helpers/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
struct Format
{
    const char* name;
    juce::StringArray arguments;
};

std::vector<Format> bothFormats()
{
    return {{"VST3", {}}, {"LV2", {"--plugin", lv2Bundle().getFullPathName()}}};
}
} // namespace

TEST_F (RenderTool, AFullyDryRenderIsItsInputFromTheFirstSample)
{
    // Stereo, as the LV2 plug-in is; below the clipper's knee, so dry means unchanged.
    const auto source = readAudio (writeAudio ("input.wav", glide (48000.0, 0.5, 2, 0.25f), 48000.0));
    file ("dry.shd").replaceWithText (R"(<BrammoltV2><PARAM id="DryWet" value="0"/></BrammoltV2>)");

    // Each way of setting the mix before playback, at block sizes from small to large.
    struct Case
    {
        const char* blockSize;
        juce::StringArray setting;
    };
    const Case cases[] = {
        {"64", {"--set", "DryWet=0"}},
        {"512", {"--preset", "@dry.shd"}},
        {"2048", {"--automate", "DryWet=0:0,0.4:0"}},
        {"4096", {"--set", "DryWet=0"}},
    };

    for (const auto& format : bothFormats())
        for (const auto& [blockSize, setting] : cases)
        {
            SCOPED_TRACE (juce::String (format.name) + ", block size " + blockSize + ", " +
                          setting.joinIntoString (" "));
            auto options = format.arguments;
            options.addArray ({"--block-size", blockSize});
            options.addArray (setting);
            const auto output = render (options);
            ASSERT_EQ (output.samples.getNumSamples(), source.samples.getNumSamples());
            EXPECT_LT (largestDifference (output.samples, source.samples, 0, source.samples.getNumSamples()), 1.0e-6f);
        }
}

TEST_F (RenderTool, ARenderDoesNotDependOnTheUsersPresetLibrary)
{
    writeAudio ("input.wav", glide (48000.0, 0.5, 2, 0.5f), 48000.0);

    for (const auto& format : bothFormats())
    {
        SCOPED_TRACE (format.name);
        const auto reference = render (format.arguments);

        // A folder that sorts before Factory puts its preset first in the library: a new
        // instance of the plug-in starts on it.
        const TemporaryHome otherUser;
        otherUser.presetRoot().getChildFile ("Ambient").createDirectory();
        otherUser.presetRoot()
            .getChildFile ("Ambient/Crushed.shd")
            .replaceWithText (
                R"(<BrammoltV2><PARAM id="DryWet" value="1"/><PARAM id="Bit Depth" value="4"/></BrammoltV2>)");

        const auto elsewhere = render (format.arguments);
        ASSERT_EQ (elsewhere.samples.getNumSamples(), reference.samples.getNumSamples());
        EXPECT_EQ (largestDifference (elsewhere.samples, reference.samples, 0, reference.samples.getNumSamples()),
                   0.0f);
    }
}
