#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Equal-power dry/wet mix. The dry copy is taken by the pipeline before the input gain;
// a change of mix is spread over exactly one block.
class DryWetMixer
{
public:
    // Sizes the dry copy (kept when it already has this size); the first block after it
    // starts the gains with startAt.
    void prepare (int maximumBlockSize);
    void release();

    // Moves to the gains of this mix over the next block.
    void setMix (float mix) noexcept;

    // Takes the gains of this mix at once, for the first block after prepare: what the host
    // set before playback is heard from the first sample, not ramped into.
    void startAt (float mix) noexcept;

    // Scales every channel by the wet gain and adds dry channel c to channel c for the
    // channels the dry copy has.
    void apply (juce::AudioBuffer<float>& buffer) noexcept;

    juce::AudioBuffer<float> dry;
    float dryGain = 0.5f;
    float previousDryGain = 0.5f;
    float wetGain = 1.0f;
    float previousWetGain = 1.0f;
    bool rampPending = false;
};
