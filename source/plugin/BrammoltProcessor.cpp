#include "plugin/BrammoltProcessor.h"

#include <cmath>
#include <limits>

BrammoltProcessor::BrammoltProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "BrammoltV2", createParameterLayout()),
      presetLibrary (apvts)
{
    namespace id = ParameterIds;
    for (const auto* parameterId : { id::rate, id::freeze, id::dcOffset, id::inputGain, id::dryWet, id::drive,
                                     id::chaos, id::glitchProb, id::reverseProb, id::zcReverse, id::syncOn,
                                     id::subdivision, id::bpm, id::bitDepth, id::srReduction, id::singleWin,
                                     id::leveler, id::quant, id::trans })
        apvts.addParameterListener (parameterId, this);
}

BrammoltProcessor::~BrammoltProcessor() = default;

const juce::String BrammoltProcessor::getName() const { return "Brammolt"; }

float BrammoltProcessor::parameterValue (const char* id) const
{
    return apvts.getRawParameterValue (id)->load();
}

void BrammoltProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    namespace id = ParameterIds;
    loadMeasurer.reset (sampleRate, maximumExpectedSamplesPerBlock);

    inputGain.prepare ({ sampleRate, static_cast<juce::uint32> (juce::jmax (1, maximumExpectedSamplesPerBlock)), 2 });
    inputGain.setRampDurationSeconds (0.5);
    inputGainTarget = decibelsToGain (parameterValue (id::inputGain));
    inputGain.setGainLinear (inputGainTarget);

    tempoClock.sampleRate = sampleRate;
    tempoClock.recomputeSegment();
    tempoClock.manualBpm = static_cast<double> (parameterValue (id::bpm));
    if (! tempoClock.followHost)
        tempoClock.recomputeSegment();
    tempoClock.subdivisionIndex = juce::jlimit (0, 8, static_cast<int> (parameterValue (id::subdivision)));
    tempoClock.recomputeSegment();

    for (const auto* parameterId : { id::rate, id::freeze, id::dcOffset, id::chaos, id::glitchProb, id::reverseProb,
                                     id::zcReverse, id::syncOn, id::bitDepth, id::srReduction, id::singleWin,
                                     id::dryWet, id::drive, id::leveler, id::quant, id::trans })
        parameterChanged (parameterId, parameterValue (parameterId));
}

void BrammoltProcessor::releaseResources() {}

void BrammoltProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::AudioProcessLoadMeasurer::ScopedTimer timer (loadMeasurer);
    juce::ScopedNoDenormals noDenormals;
    juce::ignoreUnused (buffer);
    cpuLoadPercent = static_cast<float> (loadMeasurer.getLoadAsPercentage());
}

double BrammoltProcessor::getTailLengthSeconds() const { return 0.0; }
bool BrammoltProcessor::acceptsMidi() const { return true; }
bool BrammoltProcessor::producesMidi() const { return false; }
bool BrammoltProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* BrammoltProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool BrammoltProcessor::hasEditor() const { return true; }
int BrammoltProcessor::getNumPrograms() { return 1; }
int BrammoltProcessor::getCurrentProgram() { return 0; }
void BrammoltProcessor::setCurrentProgram (int) {}
const juce::String BrammoltProcessor::getProgramName (int) { return "Default"; }
void BrammoltProcessor::changeProgramName (int, const juce::String&) {}

namespace
{
namespace StateXml
{
constexpr auto presetName = "currentPresetName";
constexpr auto presetFolder = "currentPresetFolder";
constexpr auto snapshot = "PresetSnapshot";

juce::String snapshotValue (int index) { return "p" + juce::String (index); }

// The values p0, p1, ... up to the first missing index. Text that is not a number reads as 0,
// and values beyond float range are clamped rather than converted out of range.
juce::Array<float> readSnapshot (const juce::XmlElement& element)
{
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    juce::Array<float> values;

    for (int i = 0;; ++i)
    {
        const auto attribute = snapshotValue (i);
        if (! element.hasAttribute (attribute))
            return values;

        const auto value = element.getDoubleAttribute (attribute);
        values.add (std::isnan (value) ? 0.0f : static_cast<float> (juce::jlimit (-largest, largest, value)));
    }
}
} // namespace StateXml
} // namespace

void BrammoltProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto xml = apvts.copyState().createXml();
    if (xml == nullptr)
        return;

    xml->setAttribute (StateXml::presetName, presetLibrary.presetDisplayName());
    xml->setAttribute (StateXml::presetFolder, presetLibrary.getCurrentFolder());

    // The tree keeps the snapshot element of the last restored state, which may disagree with
    // the library's snapshot by now, and a restore reads only the first one: drop the inherited
    // ones and write the library's own as the only snapshot.
    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->getTagName().equalsIgnoreCase (StateXml::snapshot))
            xml->removeChildElement (child, true);
        child = next;
    }

    if (const auto& snapshot = presetLibrary.getSnapshot(); ! snapshot.isEmpty())
    {
        auto* element = xml->createNewChildElement (StateXml::snapshot);
        for (int i = 0; i < snapshot.size(); ++i)
            element->setAttribute (StateXml::snapshotValue (i), static_cast<double> (snapshot[i]));
    }

    copyXmlToBinary (*xml, destData);
}

void BrammoltProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto tree = presetLibrary.toParameterTree (*xml);
    if (! tree.isValid())
        return;

    const auto name = xml->getStringAttribute (StateXml::presetName);
    const auto folder = xml->getStringAttribute (StateXml::presetFolder);
    apvts.replaceState (tree);

    if (name.isEmpty() || name == unsavedPresetName)
        return;

    presetLibrary.setCurrentPreset (name, folder);

    for (const auto* child : xml->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (StateXml::snapshot))
        {
            if (auto values = StateXml::readSnapshot (*child); ! values.isEmpty())
                presetLibrary.setSnapshot (std::move (values));
            return;
        }
    }
}

bool BrammoltProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

void BrammoltProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    namespace id = ParameterIds;
    const auto on = newValue > 0.5f;

    if (parameterID == id::rate)
        mirror.rate.exchange (newValue);
    else if (parameterID == id::freeze)
        mirror.freeze.exchange (on);
    else if (parameterID == id::dcOffset)
        mirror.dcOffset.exchange (newValue);
    else if (parameterID == id::chaos)
        mirror.chaos.exchange (newValue);
    else if (parameterID == id::glitchProb)
        mirror.glitchProb.exchange (newValue);
    else if (parameterID == id::reverseProb)
        mirror.reverseProb.exchange (newValue);
    else if (parameterID == id::zcReverse)
        mirror.zcReverse.exchange (on);
    else if (parameterID == id::syncOn)
        mirror.syncOn.exchange (on);
    else if (parameterID == id::subdivision)
    {
        const auto index = static_cast<int> (newValue);
        mirror.subdivision.exchange (index);
        tempoClock.subdivisionIndex = juce::jlimit (0, 8, index);
        tempoClock.recomputeSegment();
    }
    else if (parameterID == id::bpm)
    {
        mirror.bpm.exchange (newValue);
        tempoClock.manualBpm = static_cast<double> (newValue);
        if (! tempoClock.followHost)
            tempoClock.recomputeSegment();
    }
    else if (parameterID == id::bitDepth)
        mirror.bitDepth.exchange (static_cast<int> (newValue));
    else if (parameterID == id::srReduction)
        mirror.srReduction.exchange (static_cast<int> (newValue));
    else if (parameterID == id::inputGain)
        inputGainTarget.exchange (decibelsToGain (newValue));
    else if (parameterID == id::singleWin)
        mirror.singleWin.exchange (on);
    else if (parameterID == id::dryWet)
        mirror.dryWet.exchange (newValue);
    else if (parameterID == id::drive)
        mirror.drive.exchange (newValue);
    else if (parameterID == id::leveler)
        mirror.leveler.exchange (newValue);
    else if (parameterID == id::quant)
        mirror.quant.exchange (newValue);
    else if (parameterID == id::trans)
        mirror.trans.exchange (newValue);
}

void BrammoltProcessor::tapTempo()
{
    tempoClock.registerTap (juce::Time::getMillisecondCounterHiRes());
    if (auto* parameter = apvts.getParameter (ParameterIds::bpm))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (tempoClock.manualBpm.load())));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrammoltProcessor();
}
