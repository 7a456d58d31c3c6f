/*
 * Implements the plug-in's audio processor. It builds the parameters from the shared table and
 * turns each parameter change, through a table of routes, into values for the pipeline's mirror
 * and tempo clock. It runs every block through the pipeline while measuring CPU load, and it saves
 * and restores state together with the preset library and the editor size. prepareToPlay replays
 * every current value, so the pipeline starts from the tree. A 50 Hz timer passes Freeze changes
 * made on the audio thread back to the parameter.
 */
#include "plugin/BrammoltProcessor.h"

#include "editor/BrammoltEditor.h"
#include "plugin/ProjectState.h"

namespace
{
// Where each parameter's value goes on its way to the audio thread.
struct ParameterRoute
{
    // Compared as text against the parameter id that parameterChanged receives.
    const char* id;
    // The table holds captureless lambdas, so each one converts to this plain function pointer and
    // the whole table can stay a constant array.
    void (*apply) (Pipeline&, float value);
};

bool isOn (float value) noexcept
{
    // Boolean parameters report 0 or 1, and anything above the midpoint counts as on.
    return value > 0.5f;
}

// Searched one entry at a time by id on each change. The order does not have to follow
// parameterTable; only the count is checked.
const ParameterRoute parameterRoutes[] = {
    {ParameterIds::inputGain, [] (Pipeline& p, float v) { p.mirror.inputGain = decibelsToGain (v); }},
    {ParameterIds::dryWet, [] (Pipeline& p, float v) { p.mirror.dryWet = v; }},
    {ParameterIds::drive, [] (Pipeline& p, float v) { p.mirror.drive = v; }},
    {ParameterIds::freeze, [] (Pipeline& p, float v) { p.mirror.freeze.setFromParameter (isOn (v)); }},
    {ParameterIds::rate, [] (Pipeline& p, float v) { p.mirror.rate = v; }},
    {ParameterIds::dcOffset, [] (Pipeline& p, float v) { p.mirror.dcOffset = v; }},
    {ParameterIds::chaos, [] (Pipeline& p, float v) { p.mirror.chaos = v; }},
    {ParameterIds::glitchProb, [] (Pipeline& p, float v) { p.mirror.glitchProb = v; }},
    {ParameterIds::reverseProb, [] (Pipeline& p, float v) { p.mirror.reverseProb = v; }},
    {ParameterIds::zcReverse, [] (Pipeline& p, float v) { p.mirror.zcReverse = isOn (v); }},
    {ParameterIds::syncOn, [] (Pipeline& p, float v) { p.mirror.syncOn = isOn (v); }},
    {ParameterIds::subdivision,
     [] (Pipeline& p, float v)
     {
         // The choice arrives as its index in float form, for example 2.0 for "1/16", and
         // truncation gives 2. The mirror keeps the raw index, while the clock's copy is clamped
         // to the nine subdivisions, 0 to 8, before recomputeSegment runs.
         const auto index = static_cast<int> (v);
         p.mirror.subdivision = index;
         p.tempoClock.subdivisionIndex = juce::jlimit (0, 8, index);
         p.tempoClock.recomputeSegment();
     }},
    {ParameterIds::bpm,
     [] (Pipeline& p, float v)
     {
         // The manual tempo is always stored, but recomputeSegment runs only while the clock is
         // not following the host.
         p.mirror.bpm = v;
         p.tempoClock.manualBpm = static_cast<double> (v);
         if (!p.tempoClock.followHost)
             p.tempoClock.recomputeSegment();
     }},
    {ParameterIds::bitDepth, [] (Pipeline& p, float v) { p.mirror.bitDepth = static_cast<int> (v); }},
    {ParameterIds::srReduction, [] (Pipeline& p, float v) { p.mirror.srReduction = static_cast<int> (v); }},
    {ParameterIds::singleWin, [] (Pipeline& p, float v) { p.mirror.singleWin = isOn (v); }},
    {ParameterIds::leveler, [] (Pipeline& p, float v) { p.mirror.leveler = v; }},
    {ParameterIds::quant, [] (Pipeline& p, float v) { p.mirror.quant = v; }},
    {ParameterIds::trans, [] (Pipeline& p, float v) { p.mirror.trans = v; }},
    {ParameterIds::gridLock, [] (Pipeline& p, float v) { p.mirror.gridLock = isOn (v); }},
};
// Fails the build when a parameter is added to the table without a route, because parameterChanged
// would otherwise ignore it without notice.
static_assert (std::size (parameterRoutes) == parameterTable.size());
} // namespace

BrammoltProcessor::BrammoltProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      // No undo manager: the tree would record every value a host automates.
      apvts (*this, nullptr, stateType, createParameterLayout()),
      presetLibrary (apvts)
{
    // One listener for every table parameter sends every change to parameterChanged.
    for (const auto* parameterId : ParameterIds::all)
        apvts.addParameterListener (parameterId, this);

    // A parameter's listener list allocates on its first call. Hosts move parameters on the
    // audio thread (VST3, LV2 events, a MIDI note's Freeze), so that call happens here.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());

    // Polls every 20 ms for a Freeze change that has not been published yet.
    startTimerHz (50);
}

BrammoltProcessor::~BrammoltProcessor() = default;

const juce::String BrammoltProcessor::getName() const { return "Brammolt"; }

void BrammoltProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // jmax keeps the block size at least 1 when a host reports 0.
    loadMeasurer.reset (sampleRate, juce::jmax (1, maximumExpectedSamplesPerBlock));
    pipeline.prepare (sampleRate, maximumExpectedSamplesPerBlock);

    // Every value again, now that the tempo clock knows the sample rate.
    for (const auto* parameterId : ParameterIds::all)
        parameterChanged (parameterId, apvts.getRawParameterValue (parameterId)->load());
}

void BrammoltProcessor::releaseResources()
{
    pipeline.release();
}

void BrammoltProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The timer's scope covers the whole pipeline call, so the load compares this block's
    // processing time with its real-time length.
    const juce::AudioProcessLoadMeasurer::ScopedTimer timer (loadMeasurer);
    const juce::ScopedNoDenormals noDenormals;

    pipeline.process (buffer, midi, HostPosition::from (getPlayHead()));

    // Stored atomically, so another thread can read the latest load without a lock.
    cpuLoadPercent.store (static_cast<float> (loadMeasurer.getLoadAsPercentage()));
}

void BrammoltProcessor::timerCallback()
{
    // A returned value is written as 1 or 0 through setValueNotifyingHost. That updates the host
    // and the controls, and it comes back through parameterChanged to freeze.setFromParameter.
    if (const auto on = pipeline.mirror.freeze.takeUnpublished())
        if (auto* freeze = apvts.getParameter (ParameterIds::freeze))
            freeze->setValueNotifyingHost (*on ? 1.0f : 0.0f);
}

double BrammoltProcessor::getTailLengthSeconds() const { return 0.0; }
bool BrammoltProcessor::acceptsMidi() const { return true; }
bool BrammoltProcessor::producesMidi() const { return false; }
bool BrammoltProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* BrammoltProcessor::createEditor()
{
    // The editor gets both the processor and the parameter tree, and the framework owns the
    // returned object.
    return new BrammoltEditor (*this, apvts);
}

bool BrammoltProcessor::hasEditor() const { return true; }
// There is one fixed program; presets are kept by presetLibrary and stored in the state instead.
int BrammoltProcessor::getNumPrograms() { return 1; }
int BrammoltProcessor::getCurrentProgram() { return 0; }
void BrammoltProcessor::setCurrentProgram (int) {}
const juce::String BrammoltProcessor::getProgramName (int) { return "Default"; }
void BrammoltProcessor::changeProgramName (int, const juce::String&) {}

void BrammoltProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The parameters, the current preset's name and folder, its snapshot and the window width all
    // go into one block.
    ProjectState::write (apvts, presetLibrary, editorSize, destData);
}

void BrammoltProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    ProjectState::restore (data, sizeInBytes, apvts, presetLibrary, editorSize);
}

bool BrammoltProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Mono to mono or stereo to stereo only; any other width, or an input that differs from the
    // output, is refused.
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

void BrammoltProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Stops at the first route whose id matches; an id with no route is ignored.
    for (const auto& route : parameterRoutes)
    {
        if (parameterID == route.id)
        {
            route.apply (pipeline, newValue);
            return;
        }
    }
}

void BrammoltProcessor::tapTempo()
{
    auto& tempoClock = pipeline.tempoClock;
    // registerTap gets the current time in milliseconds and updates manualBpm from it.
    tempoClock.registerTap (juce::Time::getMillisecondCounterHiRes());
    if (auto* parameter = apvts.getParameter (ParameterIds::bpm))
    {
        // A tap is a gesture of its own, for the host and for undo.
        parameter->beginChangeGesture();
        // convertTo0to1 maps the tempo into the 40 to 240 range, so 120 BPM becomes 0.4. The
        // change then comes back through parameterChanged like any other.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (tempoClock.manualBpm.load())));
        parameter->endChangeGesture();
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The framework's plug-in wrapper calls this to create each instance and owns what it returns.
    return new BrammoltProcessor();
}
