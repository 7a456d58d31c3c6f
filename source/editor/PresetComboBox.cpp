/*
 * Builds the preset selector's popup as one sub-menu per folder, reading an entry list it does not
 * own, and shows it asynchronously in place of the flat item list. With no list set, or an empty
 * one, the plain ComboBox popup appears instead. A chosen item's ID, which is its entry index + 1,
 * goes back to the box with an asynchronous change notification.
 */
#include "editor/PresetComboBox.h"

using namespace juce;

PresetComboBox::PresetComboBox()
    : ComboBox (String())
{
}

PresetComboBox::~PresetComboBox() = default;

void PresetComboBox::setPresetSource (const Array<PresetEntry>* entries, LookAndFeel* menuLaf) noexcept
{
    presetEntries = entries;
    menuLookAndFeel = menuLaf;
}

PopupMenu PresetComboBox::createFolderMenu() const
{
    PopupMenu menu;
    if (menuLookAndFeel != nullptr)
        menu.setLookAndFeel (menuLookAndFeel);

    if (presetEntries == nullptr)
        return menu;

    const auto selectedId = getSelectedId();
    const auto count = presetEntries->size();
    String groupFolder;
    PopupMenu pending;

    // One step past the last entry closes the last folder's sub-menu.
    for (int i = 0; i <= count; ++i)
    {
        const auto folder = i < count ? presetEntries->getReference (i).folder : String();

        // Only neighbouring entries are grouped, so a folder that appears in two separate
        // stretches gets two sub-menus. For folders A, A, B, sub-menu A closes at i = 2 and B at i
        // = 3.
        if (i > 0 && folder != groupFolder)
        {
            menu.addSubMenu (groupFolder, pending, true);
            pending = PopupMenu();
        }

        if (i < count)
            pending.addItem (i + 1, presetEntries->getReference (i).name, true, selectedId == i + 1);

        groupFolder = folder;
    }

    return menu;
}

void PresetComboBox::showPopup()
{
    if (presetEntries == nullptr || presetEntries->isEmpty())
    {
        ComboBox::showPopup();
        return;
    }

    // The host may close the window while the menu is open: the answer then finds no box.
    createFolderMenu().showMenuAsync (PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                                      [safeBox = SafePointer<PresetComboBox> (this)] (int result)
                                      {
                                          if (safeBox == nullptr)
                                              return;

                                          safeBox->hidePopup();
                                          // A result of 0 means the menu was dismissed without a
                                          // choice, and the selection stays as it was.
                                          if (result > 0)
                                              safeBox->setSelectedId (result, sendNotificationAsync);
                                      });
}
