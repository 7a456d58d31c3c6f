// A host built only on Steinberg's VST3 SDK hosting classes, with no JUCE code, so the
// bundle is checked by something other than the framework that built it.
#include "host/ExpectedParameters.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/hosting/module.h"
#include "public.sdk/source/vst/utility/stringconvert.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Opens the VST3 bundle named by BRAMMOLT_VST3 and keeps its factory's class list. A failed load
// is recorded without stopping, and each test then asserts on module itself.
struct LoadedModule
{
    LoadedModule()
    {
        const auto* path = std::getenv ("BRAMMOLT_VST3");
        std::string error;
        // An unset variable passes an empty path, which makes create fail and fill error for the
        // failure message.
        module = VST3::Hosting::Module::create (path != nullptr ? path : "", error);
        EXPECT_NE (module, nullptr) << error;
        if (module != nullptr)
            classes = module->getFactory().classInfos();
    }

    // Returns the first class whose category is the audio effect category, or null when the bundle
    // has none. The pointer points into classes, so it stays valid only as long as this object.
    const VST3::Hosting::ClassInfo* audioClass() const
    {
        for (const auto& info : classes)
            if (info.category() == kVstAudioEffectClass)
                return &info;
        return nullptr;
    }

    VST3::Hosting::Module::Ptr module;
    std::vector<VST3::Hosting::ClassInfo> classes;
};

// Converts the SDK's fixed 128-unit UTF-16 strings to std::string, so names and units can be
// compared with plain literals.
std::string text (const String128 s)
{
    return VST3::StringConvert::convert (s);
}
} // namespace

TEST (Vst3SdkHost, FactoryAndClassIdentity)
{
    LoadedModule loaded;
    ASSERT_NE (loaded.module, nullptr);

    const auto factoryInfo = loaded.module->getFactory().info();
    EXPECT_EQ (factoryInfo.vendor(), "Quillfen");

    const auto* info = loaded.audioClass();
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->name(), "Brammolt");
    EXPECT_EQ (info->vendor(), "Quillfen");
    EXPECT_EQ (info->version(), "1.0.0");
    EXPECT_EQ (info->subCategoriesString(), "Fx");
}

TEST (Vst3SdkHost, BusesParametersAndTexts)
{
    LoadedModule loaded;
    ASSERT_NE (loaded.module, nullptr);
    const auto* info = loaded.audioClass();
    ASSERT_NE (info, nullptr);

    // owned adopts the new object's first reference, and the same host context is given to both
    // the component and the controller.
    auto hostContext = owned (new HostApplication());
    auto component = loaded.module->getFactory().createInstance<IComponent> (info->ID());
    ASSERT_TRUE (component);
    ASSERT_EQ (component->initialize (hostContext), kResultOk);

    // These are asserted rather than expected because the getBusInfo calls below read index 0 of
    // the audio buses.
    ASSERT_EQ (component->getBusCount (kAudio, kInput), 1);
    ASSERT_EQ (component->getBusCount (kAudio, kOutput), 1);
    ASSERT_EQ (component->getBusCount (kEvent, kInput), 1);
    EXPECT_EQ (component->getBusCount (kEvent, kOutput), 0);

    BusInfo bus {};
    component->getBusInfo (kAudio, kInput, 0, bus);
    EXPECT_EQ (text (bus.name), "Input");
    EXPECT_EQ (bus.channelCount, 2);
    component->getBusInfo (kAudio, kOutput, 0, bus);
    EXPECT_EQ (text (bus.name), "Output");
    EXPECT_EQ (bus.channelCount, 2);

    // Queries the component for its audio processor interface; the test stops here if the
    // component does not provide one.
    FUnknownPtr<IAudioProcessor> processor (component);
    ASSERT_TRUE (processor);
    SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
    // Matching mono pairs and matching stereo pairs are accepted, while a mono input with a stereo
    // output is refused.
    EXPECT_EQ (processor->setBusArrangements (&stereo, 1, &stereo, 1), kResultTrue);
    EXPECT_EQ (processor->setBusArrangements (&mono, 1, &mono, 1), kResultTrue);
    EXPECT_NE (processor->setBusArrangements (&mono, 1, &stereo, 1), kResultTrue);

    // The controller is a class of its own, connected to the component as a host does.
    TUID controllerId;
    ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
    // The controller ID reported by the component is converted to the hosting UID type so the
    // controller can be created from the same factory.
    auto edit = loaded.module->getFactory().createInstance<IEditController> (VST3::UID::fromTUID (controllerId));
    ASSERT_TRUE (edit);
    ASSERT_EQ (edit->initialize (hostContext), kResultOk);
    FUnknownPtr<IConnectionPoint> componentPoint (component), controllerPoint (edit);
    ASSERT_TRUE (componentPoint && controllerPoint);
    // Each side is connected to the other, since a connection point links in one direction per
    // call.
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    // Ours come first, in order, and only the framework's bypass follows: no MIDI controller
    // parameters, since Brammolt reads none.
    ASSERT_EQ (edit->getParameterCount(), static_cast<int32> (parameterTable.size()) + 1);
    ParameterInfo bypass {};
    // The bypass sits at index parameterTable.size(), one past the last expected parameter. With a
    // table of n entries, indices 0 to n-1 are checked below and index n must carry the bypass
    // flag.
    ASSERT_EQ (edit->getParameterInfo (static_cast<int32> (parameterTable.size()), bypass), kResultOk);
    EXPECT_TRUE ((bypass.flags & ParameterInfo::kIsBypass) != 0);
    for (int32 i = 0; i < static_cast<int32> (parameterTable.size()); ++i)
    {
        const auto& expected = parameterTable[static_cast<size_t> (i)];
        SCOPED_TRACE (expected.name);
        ParameterInfo parameter {};
        ASSERT_EQ (edit->getParameterInfo (i, parameter), kResultOk);
        EXPECT_EQ (text (parameter.title), expected.name);
        EXPECT_EQ (text (parameter.units), expected.unit);
        EXPECT_TRUE ((parameter.flags & ParameterInfo::kCanAutomate) != 0);

        String128 shown {};
        // Each parameter's default value, turned into text by the controller, must match what
        // expectedDefaultText gives for that table entry.
        ASSERT_EQ (edit->getParamStringByValue (parameter.id, parameter.defaultNormalizedValue, shown), kResultOk);
        EXPECT_EQ (text (shown), expectedDefaultText (expected));
    }

    // Teardown runs in reverse order: both points are disconnected, then the controller is
    // terminated before the component.
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    edit->terminate();
    component->terminate();
}

// The plug-in creates its preset folders below HOME: give the run a HOME of its own.
int main (int argc, char** argv)
{
    // This runs first so gtest removes its own flags from argv before the tests start.
    testing::InitGoogleTest (&argc, argv);
    // This must be a writable array, because mkdtemp replaces the XXXXXX in place with the name of
    // the directory it creates.
    char pattern[] = "/tmp/brammolt-home-XXXXXX";
    const auto* home = mkdtemp (pattern);
    if (home == nullptr)
        return 1;
    // Overwrites HOME for this process and anything it loads, so the plug-in's folders land in the
    // new directory.
    setenv ("HOME", home, 1);
    const auto result = RUN_ALL_TESTS();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing; the tests' result is returned
    // either way.
    std::filesystem::remove_all (home, ignored);
    return result;
}
