// Cost of one whole editor frame: the window's timer tick and the paint of the editor with
// every child, software-rendered into an image the size of the window, with audio running
// so that both displays have something to draw. The window repaints about 30 times a second;
// a frame should stay under 8 ms even at 200 % (the argument is the window's size in percent).

#include "editor/BrammoltEditor.h"
#include "plugin/BrammoltProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace juce;

namespace
{
// The processor's preset library works below HOME: keep it away from the user's files.
struct ScratchHome
{
    ScratchHome()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScratchHome() { folder.deleteRecursively(); }

    File folder{File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("brammolt-bench", {}, false)};
};

// One frame's worth of audio (1600 samples at 48 kHz) through the processor.
void runFrameOfAudio (BrammoltProcessor& processor, AudioBuffer<float>& buffer, int& phase)
{
    MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++phase)
        {
            const auto sample = 0.6f * std::sin ((float)phase * 0.031f) * std::exp (-(float)(phase % 6000) * 0.0006f);
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, -sample);
        }
        processor.processBlock (buffer, midi);
    }
}

void editorFrame (benchmark::State& state, bool singleWindow)
{
    const ScopedJuceInitialiser_GUI juce;
    const ScratchHome home;
    BrammoltProcessor processor;
    processor.prepareToPlay (48000.0, 400);
    if (singleWindow)
        if (auto* parameter = processor.apvts.getParameter (ParameterIds::singleWin))
            parameter->setValueNotifyingHost (1.0f);
    if (auto* parameter = processor.apvts.getParameter (ParameterIds::chaos))
        parameter->setValueNotifyingHost (0.6f);

    processor.editorSize.setWidth ((int)state.range (0) * EditorSize::baseWidth / 100);
    std::unique_ptr<BrammoltEditor> editor (dynamic_cast<BrammoltEditor*> (processor.createEditor()));
    // In a window on the screen, as a player sees it: only there does the editor keep what does
    // not change between frames (run under an X server, e.g. xvfb-run).
    editor->addToDesktop (0);
    editor->setVisible (true);
    AudioBuffer<float> buffer (2, 400);
    int phase = 0;

    // Fill the displays first, as a window that has been open for a while.
    for (int i = 0; i < 60; ++i)
    {
        runFrameOfAudio (processor, buffer, phase);
        editor->timerCallback();
    }

    Image frame (Image::RGB, editor->getWidth(), editor->getHeight(), true, SoftwareImageType());
    for (auto _ : state)
    {
        state.PauseTiming();
        runFrameOfAudio (processor, buffer, phase);
        state.ResumeTiming();

        editor->timerCallback();
        Graphics g (frame);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (frame.getPixelAt (350, 120));
    }

    editor.reset();
}
} // namespace

BENCHMARK_CAPTURE (editorFrame, banks, false)->Unit (benchmark::kMillisecond)->MinTime (2.0)->Arg (100)->Arg (200);
BENCHMARK_CAPTURE (editorFrame, singleWindow, true)
    ->Unit (benchmark::kMillisecond)
    ->MinTime (2.0)
    ->Arg (100)
    ->Arg (200);

BENCHMARK_MAIN();
