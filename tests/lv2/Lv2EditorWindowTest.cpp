// The LV2 plug-in's UI in a host's desktop window: the host embeds the editor the bundle
// creates, and the X server's picture of it must be the picture the VST3's editor gives.

#include "Lv2TestSupport.h"
#include "helpers/HostWindow.h"
#include "helpers/MessagePump.h"

// The X11 headers define macros the framework and the test library use as names: last.
#include "helpers/ScreenPicture.h"

using namespace juce;

namespace
{
// The share of the window's pixels that the plug-in has drawn over the host's background.
double coveredShare (const ScreenPicture& picture)
{
    auto covered = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            covered += picture.rgb (x, y) != HostWindow::background ? 1 : 0;
    return covered / double (picture.width() * picture.height());
}

double sameShare (const ScreenPicture& a, const ScreenPicture& b)
{
    auto same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            same += a.rgb (x, y) == b.rgb (x, y) ? 1 : 0;
    return same / double (a.width() * a.height());
}
} // namespace

TEST (Lv2EditorWindow, ShowsTheSameEditorAsTheVst3)
{
    auto lv2 = loadLv2();
    auto vst3 = loadVst3();
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);
    ASSERT_TRUE (lv2->hasEditor());

    std::unique_ptr<AudioProcessorEditor> lv2Editor (lv2->createEditorIfNeeded());
    std::unique_ptr<AudioProcessorEditor> vst3Editor (vst3->createEditorIfNeeded());
    ASSERT_NE (lv2Editor, nullptr);
    ASSERT_NE (vst3Editor, nullptr);

    // The UI tells its host its size once it is attached.
    HostWindow lv2Window (*lv2Editor);
    HostWindow vst3Window (*vst3Editor);
    messagePump::runUntil ([&] { return lv2Editor->getBounds() == vst3Editor->getBounds(); }, 5000);
    EXPECT_EQ (lv2Editor->getBounds(), vst3Editor->getBounds());
    lv2Window.setSize (vst3Editor->getWidth(), vst3Editor->getHeight());

    // Both draw into child windows of ours once attached and after a few timer ticks.
    const auto drawn = messagePump::runUntil (
        [&]
        {
            const ScreenPicture lv2Picture (lv2Window), vst3Picture (vst3Window);
            return lv2Picture.isValid() && vst3Picture.isValid() && coveredShare (lv2Picture) > 0.99 &&
                   sameShare (lv2Picture, vst3Picture) > 0.98;
        },
        10000);

    const ScreenPicture lv2Picture (lv2Window), vst3Picture (vst3Window);
    ASSERT_TRUE (lv2Picture.isValid());
    ASSERT_TRUE (vst3Picture.isValid());
    EXPECT_GT (coveredShare (lv2Picture), 0.99) << "the editor fills the host's window";
    EXPECT_GT (sameShare (lv2Picture, vst3Picture), 0.98) << "the two editors look alike";
    EXPECT_TRUE (drawn);

    lv2Editor.reset();
    vst3Editor.reset();
    messagePump::runFor (100);
}
