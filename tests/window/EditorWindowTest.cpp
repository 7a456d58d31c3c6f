/*
 * Drives the plug-in editor in a shown window through WindowHarness. It covers the main menu and
 * the about panel it opens, and clicks on and off the panel's card. It also checks that closing
 * the window while the menu or panel is open takes them along. Finally it checks corner resizing,
 * which keeps the aspect ratio, and that clicks land through the scale.
 */
#include "WindowTestSupport.h"

using namespace juce;

namespace
{
class EditorWindowTest : public testing::Test
{
protected:
    void SetUp() override { harness.show(); }

    WindowHarness harness;
};
} // namespace

TEST_F (EditorWindowTest, MenuOffersItsItemsAndOpensTheAboutPanel)
{
    harness.click ("MENU");
    auto* menu = frontModal<Component>();
    ASSERT_NE (menu, nullptr);
    // Answer 2 opens the about panel; the answer arrives through the message loop, so the test
    // pumps messages until the panel count changes.
    menu->exitModalState (2);
    EXPECT_TRUE (messagePump::runUntil ([&] { return harness.openAboutPanels() == 1; }));

    // Dismissed: nothing happens.
    harness.editor->closeAboutPanel();
    harness.editor->showMainMenu();
    menu = frontModal<Component>();
    ASSERT_NE (menu, nullptr);
    // Result 0 is a dismissed menu, which must open nothing.
    menu->exitModalState (0);
    messagePump::runFor (50);
    EXPECT_EQ (harness.openAboutPanels(), 0);

    // The window closes while the menu is open: its answer finds no editor.
    harness.editor->showMainMenu();
    menu = frontModal<Component>();
    ASSERT_NE (menu, nullptr);
    Component::SafePointer<Component> watch (menu);
    // The SafePointer shows whether closing the editor took the menu along; if it did not, its
    // late answer must reach no editor and leave no modal component behind.
    harness.closeEditor();
    if (watch != nullptr)
        watch->exitModalState (2);
    messagePump::runFor (100);
    EXPECT_EQ (ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (EditorWindowTest, AboutPanelClosesOnClicksOutsideItsCardAndOnClose)
{
    const auto freezeBefore = valueOf (*harness.processor, ParameterIds::freeze);
    // Each point is in window coordinates, paired with whether a click there closes the panel. The
    // last point lies over the FREEZE toggle, which is checked afterwards to prove the panel
    // swallowed the click.
    const std::pair<Point<int>, bool> clicks[] = {
        {{149, 200}, true}, {{550, 200}, true}, {{150, 100}, false}, {{549, 389}, false}, {{350, 360}, true}, // "CLOSE"
        {{40, 406}, true}, // over "FREEZE", which must not toggle
    };
    for (const auto& [point, closes] : clicks)
    {
        SCOPED_TRACE (point.toString());
        harness.editor->handleMenuResult (2);
        ASSERT_EQ (harness.openAboutPanels(), 1);
        harness.clickAt (point);
        EXPECT_EQ (harness.openAboutPanels(), closes ? 0 : 1);
        // Clears any panel left open, so each click starts from exactly one panel.
        harness.editor->closeAboutPanel();
    }
    EXPECT_EQ (valueOf (*harness.processor, ParameterIds::freeze), freezeBefore);

    // Without the panel the same click reaches the toggle.
    harness.clickAt ({40, 406});
    EXPECT_NE (valueOf (*harness.processor, ParameterIds::freeze), freezeBefore);
}

TEST_F (EditorWindowTest, ClosingTheWindowWithThePanelOpenTakesThePanelAlong)
{
    harness.editor->handleMenuResult (2);
    Component::SafePointer<Component> panel (harness.childrenOfType<AboutPanel>().front());
    harness.closeEditor();
    EXPECT_EQ (panel, nullptr);
    messagePump::runFor (50);
}

TEST_F (EditorWindowTest, CornerResizesTheWindowInProportionAndClicksFollowTheScale)
{
    // From the bottom right corner, dragged by half the window's size, then far out and far in.
    harness.dragAt ({692, 482}, {692 + 350, 482 + 245});
    // Dragging the corner by half of a 700 x 490 window gives 1050 x 735, keeping width to height
    // at 10:7.
    EXPECT_EQ (harness.editor->getBounds().getWidth(), 1050);
    EXPECT_EQ (harness.editor->getBounds().getHeight(), 735);

    harness.dragAt ({1042, 727}, {1900, 1300});
    // A far drag outward stops at 1400 x 980, twice the base size; a far drag inward stops at 490
    // x 343, 0.7 of it.
    EXPECT_EQ (harness.editor->getWidth(), 1400);
    EXPECT_EQ (harness.editor->getHeight(), 980);

    harness.dragAt ({1392, 972}, {100, 100});
    EXPECT_EQ (harness.editor->getWidth(), 490);
    EXPECT_EQ (harness.editor->getHeight(), 343);

    // "FREEZE" sits where the scale puts it.
    harness.dragAt ({482, 335}, {482 + 560, 335 + 392});
    ASSERT_EQ (harness.editor->getWidth(), 1050);
    const auto freezeBefore = valueOf (*harness.processor, ParameterIds::freeze);
    // At 1050 wide the scale is 1.5, so the FREEZE point at 40, 406 at base size lands at 60, 609.
    harness.clickAt ({60, 609});
    EXPECT_NE (valueOf (*harness.processor, ParameterIds::freeze), freezeBefore);
}
