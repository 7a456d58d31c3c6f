#pragma once

#include <atomic>
#include <optional>

// Whether the chopper is frozen, as the audio thread sees it. A MIDI note flips it on the
// audio thread at once; the host's parameter hears of it later from the message thread,
// and until then, what the parameter says does not undo the note's flip.
class FreezeState
{
public:
    bool isOn() const noexcept { return (bits.load() & onBit) != 0; }

    // Audio thread: a Freeze note.
    void toggle() noexcept
    {
        auto current = bits.load();
        while (!bits.compare_exchange_weak (current, (current ^ onBit) | unpublishedBit))
        {
        }
    }

    // Any thread: the parameter changed. A flip the parameter has not heard of yet wins.
    void setFromParameter (bool on) noexcept
    {
        auto current = bits.load();
        while ((current & unpublishedBit) == 0 && !bits.compare_exchange_weak (current, on ? onBit : 0))
        {
        }
    }

    // Message thread: the state the parameter has to take, once after each run of flips.
    std::optional<bool> takeUnpublished() noexcept
    {
        auto current = bits.load();
        while ((current & unpublishedBit) != 0)
            if (bits.compare_exchange_weak (current, current & onBit))
                return (current & onBit) != 0;
        return std::nullopt;
    }

private:
    static constexpr unsigned onBit = 1, unpublishedBit = 2;
    std::atomic<unsigned> bits{0};
};
