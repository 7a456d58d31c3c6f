#pragma once

#include "helpers/EditorHarness.h"
#include "helpers/MessagePump.h"

#include <gtest/gtest.h>

// The editor in a real desktop window (these tests run under an X server, Xvfb in CI), with
// mouse and keys delivered through the window's peer as the windowing system delivers them.
class WindowHarness : public EditorHarness
{
public:
    using EditorHarness::EditorHarness;

    void show()
    {
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        messagePump::runUntil ([this] { return editor->isShowing(); });
    }

    // A press and release at a point of the editor.
    void clickAt (juce::Point<int> position) const
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto where = position.toFloat();
        const auto now = juce::Time::currentTimeMillis();
        using Source = juce::MouseInputSource;
        peer->handleMouseEvent (Source::InputSourceType::mouse, where, juce::ModifierKeys::leftButtonModifier,
                                Source::defaultPressure, Source::defaultOrientation, now);
        peer->handleMouseEvent (Source::InputSourceType::mouse, where, juce::ModifierKeys(), Source::defaultPressure,
                                Source::defaultOrientation, now + 20);
        messagePump::runFor (20);
    }

    // A press, a drag to another point of the window and a release there.
    void dragAt (juce::Point<int> from, juce::Point<int> to) const
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto now = juce::Time::currentTimeMillis();
        using Source = juce::MouseInputSource;
        const auto send = [&] (juce::Point<int> where, juce::ModifierKeys keys, int later)
        {
            peer->handleMouseEvent (Source::InputSourceType::mouse, where.toFloat(), keys, Source::defaultPressure,
                                    Source::defaultOrientation, now + later);
        };
        send (from, juce::ModifierKeys::leftButtonModifier, 0);
        send (to, juce::ModifierKeys::leftButtonModifier, 20);
        send (to, juce::ModifierKeys(), 40);
        messagePump::runFor (20);
    }
};

// The modal window in front, if it is of the given type.
template <typename ComponentType> ComponentType* frontModal()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    return manager->getNumModalComponents() > 0 ? dynamic_cast<ComponentType*> (manager->getModalComponent (0))
                                                : nullptr;
}

// A key typed into a top-level window, as its peer receives it from the windowing system.
inline void typeKey (juce::Component& window, const juce::KeyPress& key)
{
    if (auto* peer = window.getPeer())
        peer->handleKeyPress (key);
}

// Waits until a window has gone, deleted by whoever owns it.
inline bool waitUntilGone (const juce::Component::SafePointer<juce::Component>& window)
{
    return messagePump::runUntil ([&] { return window == nullptr; });
}
