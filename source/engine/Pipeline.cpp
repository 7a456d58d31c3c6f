#include "engine/Pipeline.h"

#include "engine/ToneStages.h"

#include <cmath>
#include <limits>

namespace
{
// Samples whose grid, gate and detector decisions are worked out together before the
// channels process them; the channels are independent, so this equals sample-by-sample.
constexpr int eventRunLength = 256;
static_assert (static_cast<std::size_t> (eventRunLength) <= TransientDetector::maxRun);

// juce::dsp::Gain keeps one gain per sample of what it processes on the stack.
constexpr int gainRunLength = 1024;

// A NaN or infinity from upstream would otherwise be recorded and replayed for seconds.
void replaceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = std::abs (samples[i]) <= std::numeric_limits<float>::max() ? samples[i] : 0.0f;
}

bool isFreezeNote (const juce::MidiMessageMetadata& event) noexcept
{
    if (event.numBytes < 3)
        return false;
    const auto status = event.data[0];
    const auto note = event.data[1];
    const auto velocity = event.data[2];
    return (status & 0xf0) == 0x90 && velocity != 0 && note >= 48 && note <= 63;
}
} // namespace

HostPosition HostPosition::from (juce::AudioPlayHead* playHead)
{
    HostPosition result;
    const auto position =
        playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    if (!position.hasValue())
        return result;

    result.reported = true;
    if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 0.0)
        result.bpm = *bpm;

    const auto followable = [] (const juce::Optional<double>& quarters)
    { return quarters.hasValue() && std::abs (*quarters) <= TimelineGrid::longestTimeline; };
    const auto ppq = position->getPpqPosition();
    if (!position->getIsPlaying() || !result.bpm.has_value() || !std::isfinite (*result.bpm) || !followable (ppq))
        return result;

    HostTimeline timeline{*ppq, *result.bpm};
    if (const auto signature = position->getTimeSignature();
        signature.hasValue() && signature->numerator > 0 && signature->denominator > 0)
        timeline.barLength = 4.0 * signature->numerator / signature->denominator;

    if (const auto barStart = position->getPpqPositionOfLastBarStart(); followable (barStart))
    {
        timeline.origin = *barStart;
    }
    else
    {
        // The LV2 client passes no bar start: the bar number says where the bar began, as long
        // as every bar so far had the present length (a hair of rounding allowed). Otherwise
        // the grid counts from 0.
        const auto barCount = position->getBarCount();
        const auto derived = static_cast<double> (barCount.orFallback (0)) * timeline.barLength;
        const auto fits = barCount.hasValue() && timeline.barLength > 0.0 && derived <= *ppq + 1.0e-9 &&
                          *ppq < derived + timeline.barLength;
        timeline.origin = fits ? derived : 0.0;
        timeline.barLength = fits ? timeline.barLength : 0.0;
    }

    result.timeline = timeline;
    return result;
}

void Pipeline::prepare (double sampleRate, int maximumBlockSize)
{
    const auto sliceLength = juce::jmax (1, maximumBlockSize);

    inputGain.prepare ({sampleRate, static_cast<juce::uint32> (sliceLength), 2});
    inputGain.setRampDurationSeconds (0.5);

    // The mix, the input gain and the drive are taken at the first block, not here: an LV2
    // host restores a state after the plug-in is prepared, and a VST3 host hands over the
    // values it set before playback with the first block. All three start at those values
    // rather than glide or ramp to them.
    startFromCurrentValues = true;
    dryWetMixer.prepare (sliceLength);

    for (auto& channel : channels)
        channel.prepare (sampleRate);

    tempoClock.sampleRate = sampleRate;
    tempoClock.recomputeSegment();

    detector.reset();
    quantWindowCounter = 0;
    waveformFeed.clear();
}

void Pipeline::release()
{
    dryWetMixer.release();
}

SegmentDisplayState Pipeline::getDisplayState (int channel) const
{
    return channels[channel == 0 ? 0 : 1].getDisplayState();
}

void Pipeline::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const HostPosition& position)
{
    const auto total = buffer.getNumSamples();
    const auto sliceLength = dryWetMixer.dry.getNumSamples();

    if (sliceLength == 0)
    {
        // Not prepared (or released): there is nothing to process the block with.
        buffer.clear();
    }
    else if (total <= sliceLength)
    {
        processSlice (buffer, midi, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), position);
    }
    else
    {
        // Longer than announced: processed as the host would have sent it in pieces, each
        // piece taking the MIDI events that fall into it. The position is the first piece's;
        // the others run on from it.
        const HostPosition runningOn{position.bpm, std::nullopt, false};
        for (int start = 0; start < total; start += sliceLength)
        {
            const auto length = juce::jmin (sliceLength, total - start);
            juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            processSlice (slice, midi, start == 0 ? std::numeric_limits<int>::min() : start,
                          start + length >= total ? std::numeric_limits<int>::max() : start + length,
                          start == 0 ? position : runningOn);
        }
    }
}

void Pipeline::toggleFreezeFromMidi (const juce::MidiBuffer& midi, int midiStart, int midiEnd)
{
    for (const auto event : midi)
    {
        if (event.samplePosition >= midiStart && event.samplePosition < midiEnd && isFreezeNote (event))
            mirror.freeze.toggle();
    }
}

bool Pipeline::lockGrid (bool wanted, const HostPosition& position, int numSamples)
{
    const auto stepBeats =
        TempoClock::beats[static_cast<size_t> (juce::jlimit (0, 8, tempoClock.subdivisionIndex.load()))];
    const auto sampleRate = tempoClock.sampleRate.load();

    if (wanted && sampleRate > 0.0)
    {
        if (position.timeline.has_value())
        {
            timelineGrid.start (*position.timeline, stepBeats, sampleRate, numSamples);
            return true;
        }
        if (!position.reported && timelineGrid.carryOn (stepBeats, sampleRate, numSamples))
            return true;
    }
    timelineGrid.stop();
    return false;
}

void Pipeline::processSlice (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int midiStart, int midiEnd,
                             const HostPosition& position)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    const auto numChopped = juce::jmin (numChannels, static_cast<int> (channels.size()));

    toggleFreezeFromMidi (midi, midiStart, midiEnd);

    const auto freeze = mirror.freeze.isOn();
    const auto syncOn = mirror.syncOn.load();
    const auto zcReverse = mirror.zcReverse.load();
    const auto rate = mirror.rate.load();
    const auto dcOffset = mirror.dcOffset.load();
    const auto chaos = mirror.chaos.load();
    const auto glitchProb = mirror.glitchProb.load();
    const auto reverseProb = mirror.reverseProb.load();
    const auto bitDepth = mirror.bitDepth.load();
    const auto srReduction = mirror.srReduction.load();
    const auto singleWin = mirror.singleWin.load();
    const auto leveler = mirror.leveler.load();
    const auto quant = mirror.quant.load();
    const auto trans = mirror.trans.load();
    const auto gridLock = mirror.gridLock.load();

    for (auto& channel : channels)
    {
        channel.recordEnabled = !freeze;
        channel.rate = rate;
        channel.dcOffset = dcOffset;
        channel.chaos = chaos;
        channel.glitchProb = glitchProb;
        channel.reverseProb = reverseProb;
        channel.zcReverse = zcReverse;
        channel.numWindows = singleWin ? 1 : ChopperChannel::maxWindows;
        channel.bitDepth = juce::jlimit (1, 24, bitDepth);
        channel.srFactor = juce::jlimit (1, 64, srReduction);
        channel.levelerAmount = juce::jlimit (0.0f, 1.0f, leveler);
        channel.quantAmount = juce::jlimit (0.0f, 1.0f, quant);
    }

    tempoClock.followHost = syncOn && position.bpm.has_value();
    if (tempoClock.followHost)
        tempoClock.hostBpm = *position.bpm;
    const auto segmentSamples =
        TempoClock::segmentLength (tempoClock.followHost ? tempoClock.hostBpm : tempoClock.manualBpm,
                                   tempoClock.subdivisionIndex, tempoClock.sampleRate);
    tempoClock.segmentSamples = segmentSamples;

    for (int c = 0; c < numChannels; ++c)
        replaceNonFinite (buffer.getWritePointer (c), numSamples);

    for (int c = 0; c < juce::jmin (numChannels, dryWetMixer.dry.getNumChannels()); ++c)
        dryWetMixer.dry.copyFrom (c, 0, buffer, c, 0, numSamples);

    inputGain.setGainLinear (mirror.inputGain.load());
    if (startFromCurrentValues)
        inputGain.reset(); // its smoother starts at 0: without this every render would fade in
    if (inputGain.isSmoothing() ||
        !juce::exactlyEqual (inputGain.getGainLinear(), 1.0f)) // unity leaves the block as it is
    {
        juce::dsp::AudioBlock<float> block (buffer);
        for (int start = 0; start < numSamples; start += gainRunLength)
        {
            auto run = block.getSubBlock (static_cast<size_t> (start),
                                          static_cast<size_t> (juce::jmin (gainRunLength, numSamples - start)));
            inputGain.process (juce::dsp::ProcessContextReplacing<float> (run));
        }
    }

    if (numChannels > 0)
        waveformFeed.captureInput (buffer.getReadPointer (0), numSamples);

    const auto detectorOn = trans > 0.01f;
    const TransientDetector::Settings detectorSettings (tempoClock.sampleRate.load(), trans);
    // Locked, the grid stands on the host's timeline while it plays; otherwise it counts on
    // from its last boundary.
    const auto locked = lockGrid (syncOn && gridLock, position, numSamples);
    const auto gridActive = locked || ((syncOn || quant > 0.01f) && segmentSamples > 0);
    const auto quantOn = quant > 0.01f;
    const auto gateAlwaysOpen = quant < 0.01f;

    bool retrigger[2][eventRunLength];
    bool gateOpen[eventRunLength];
    auto* const* data = buffer.getArrayOfWritePointers();

    for (int start = 0; start < numSamples; start += eventRunLength)
    {
        const auto length = juce::jmin (eventRunLength, numSamples - start);
        if (!gridActive && !detectorOn && quantWindowCounter == 0)
        {
            // Nothing can fire: no grid, no detector, no gate window running down.
            tempoClock.gridCounter = 0;
            std::fill_n (retrigger[0], length, false);
            std::fill_n (retrigger[1], length, false);
            std::fill_n (gateOpen, length, gateAlwaysOpen);
        }
        else
        {
            // Between boundaries every sample is alike: the grid counts on and the gate stays
            // open while its window runs down. Each stretch up to the next boundary is filled
            // at once, then the boundary itself is marked.
            for (int i = 0; i < length;)
            {
                auto boundary = length;
                if (locked)
                {
                    if (const auto next = timelineGrid.nextBoundary() - start; next >= i)
                        boundary = juce::jmin (length, next);
                }
                else if (gridActive)
                {
                    boundary = juce::jmin (length, i + juce::jmax (0, segmentSamples - 1 - tempoClock.gridCounter));
                }

                const auto between = boundary - i;
                tempoClock.gridCounter = locked || gridActive ? tempoClock.gridCounter + between : 0;
                std::fill_n (retrigger[0] + i, between, false);
                std::fill_n (retrigger[1] + i, between, false);
                const auto gateRemaining = gateAlwaysOpen ? between : juce::jmin (quantWindowCounter, between);
                std::fill_n (gateOpen + i, gateRemaining, true);
                std::fill_n (gateOpen + i + gateRemaining, between - gateRemaining, false);
                quantWindowCounter -= juce::jmin (quantWindowCounter, between);
                if (boundary == length)
                    break;

                if (locked)
                    timelineGrid.passBoundary();
                tempoClock.gridCounter = 0;
                retrigger[0][boundary] = retrigger[1][boundary] = syncOn;
                if (quantOn)
                    quantWindowCounter = 256;
                gateOpen[boundary] = gateAlwaysOpen || quantWindowCounter > 0;
                if (quantWindowCounter > 0)
                    --quantWindowCounter;
                i = boundary + 1;
            }

            if (detectorOn && numChopped > 0)
            {
                const float* run[] = {data[0] + start, data[numChopped - 1] + start};
                bool* marks[] = {retrigger[0], retrigger[1]};
                detector.process (run, numChopped, length, detectorSettings, marks);
            }
        }

        for (int c = 0; c < numChopped; ++c)
            channels[(size_t)c].process (data[c] + start, length, retrigger[c], gateOpen);
    }

    // A change of Drive is spread over this block, as the mix spreads its gains: a step
    // at the block boundary would be heard as zipper noise under automation.
    const auto drive = mirror.drive.load();
    if (startFromCurrentValues)
        appliedDrive = drive;
    for (int c = 0; c < numChannels; ++c)
    {
        if (juce::exactlyEqual (drive, appliedDrive))
            ToneStages::applyDrive (buffer.getWritePointer (c), numSamples, drive);
        else
            ToneStages::applyDriveRamp (buffer.getWritePointer (c), numSamples, appliedDrive, drive);
    }
    appliedDrive = drive;

    if (numChannels > 0)
        waveformFeed.append (buffer.getReadPointer (0), numSamples, channels[0].playWindow);

    if (startFromCurrentValues)
        dryWetMixer.startAt (mirror.dryWet.load());
    else
        dryWetMixer.setMix (mirror.dryWet.load());
    dryWetMixer.apply (buffer);

    for (int c = 0; c < numChannels; ++c)
        ToneStages::applyClipper (buffer.getWritePointer (c), numSamples);

    startFromCurrentValues = false;
}
