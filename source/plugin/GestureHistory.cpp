/*
 * Turns change gestures into undo steps. A gesture's begin stores the parameter's normalised
 * value. Its end compares that value with the current one and, when they differ, records one
 * ParameterGesture in a transaction of its own. Replacing the value tree's root clears the
 * history. The constructor adds both listeners and the destructor removes them.
 */
#include "plugin/GestureHistory.h"

#include <utility>

namespace
{
// A gesture's change to one parameter. The gesture has made it already when it is recorded,
// so only a redo sets the value again.
class ParameterGesture final : public juce::UndoableAction
{
public:
    ParameterGesture (juce::AudioProcessorParameter& changed, float valueBefore, float valueAfter)
        : parameter (changed)
        , before (valueBefore)
        , after (valueAfter)
    {
    }

    bool perform() override
    {
        // The first perform comes from UndoManager::perform right after recording, when the value
        // is already in place, so it only clears the flag. Every later call is a redo and applies
        // after.
        if (std::exchange (madeByTheGesture, false))
            return true;
        parameter.setValueNotifyingHost (after);
        return true;
    }

    bool undo() override
    {
        // before and after are normalised 0 to 1 values, as getValue returned them, so
        // setValueNotifyingHost takes them as they are.
        parameter.setValueNotifyingHost (before);
        return true;
    }

    int getSizeInUnits() override { return 1; }

private:
    juce::AudioProcessorParameter& parameter;
    float before, after;
    bool madeByTheGesture = true;
};
} // namespace

GestureHistory::GestureHistory (juce::AudioProcessorValueTreeState& state, juce::UndoManager& history)
    : parameterState (state)
    , undoManager (history)
    , valuesAtGestureStart (static_cast<size_t> (state.processor.getParameters().size()))
{
    parameterState.processor.addListener (this);
    parameterState.state.addListener (this);
}

GestureHistory::~GestureHistory()
{
    parameterState.state.removeListener (this);
    parameterState.processor.removeListener (this);
}

void GestureHistory::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    // An index outside the processor's parameter list is ignored.
    if (juce::isPositiveAndBelow (parameterIndex, valuesAtGestureStart.size()))
        valuesAtGestureStart[static_cast<size_t> (parameterIndex)] =
            parameterState.processor.getParameters()[parameterIndex]->getValue();
}

void GestureHistory::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (!juce::isPositiveAndBelow (parameterIndex, valuesAtGestureStart.size()))
        return;

    // exchange empties the slot, so an end without a matching begin finds nothing and records
    // nothing.
    const auto before = std::exchange (valuesAtGestureStart[static_cast<size_t> (parameterIndex)], std::nullopt);
    auto* parameter = parameterState.processor.getParameters()[parameterIndex];
    const auto after = parameter->getValue();
    // A gesture that ends where it began, such as a click without a drag, leaves no step.
    if (!before.has_value() || juce::approximatelyEqual (*before, after))
        return;

    // A new transaction for each gesture means one undo reverts exactly one gesture.
    undoManager.beginNewTransaction();
    undoManager.perform (new ParameterGesture (*parameter, *before, after));
}

void GestureHistory::valueTreeRedirected (juce::ValueTree&)
{
    // replaceState swaps the tree's root and triggers this call.
    undoManager.clearUndoHistory();
}
