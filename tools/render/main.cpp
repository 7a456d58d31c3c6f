#include "CommandLine.h"
#include "ExitStatus.h"
#include "Interruption.h"
#include "RenderCommand.h"
#include "RenderError.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    // Before the runtime and the plug-ins start threads of their own, which inherit its mask.
    const Interruption interruption;

    // The VST3 host side needs a message thread; this one is it.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    auto status = ExitStatus::refused;
    try
    {
        status = runRenderTool (parseCommandLine (arguments));
    }
    catch (const RenderError& error)
    {
        std::cerr << "brammolt-render: " << error.what() << std::endl;
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "brammolt-render: not enough memory for this render" << std::endl;
    }

    if (Interruption::requested())
    {
        std::cerr << "brammolt-render: interrupted by " << Interruption::signalName()
                  << "; no file was left half-written" << std::endl;
        return Interruption::exitStatus();
    }
    return status;
}
