// Paint time of the two live displays at the editor's sizes with full histories, rendered by
// the software renderer as the plug-in window on Linux is, with the window at 100 % and at
// 200 % (the argument, in percent). Both together should stay under 3 ms per frame at 200 %.

#include "displays/GlitchWaveformViewer.h"
#include "displays/SegmentGrid.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<GlitchWaveformViewer> makeViewer()
{
    auto viewer = std::make_unique<GlitchWaveformViewer>();
    viewer->setSize (690, 118);
    viewer->setMix (0.5f);

    // Busy material: every column spans a wide range and changes window often.
    constexpr int chunk = 2048;
    std::vector<float> wet (chunk), dry (chunk);
    std::vector<std::uint8_t> windows (chunk);
    juce::Random random (1);
    for (int done = 0; done < GlitchWaveformViewer::historySize; done += chunk)
    {
        for (size_t i = 0; i < (size_t)chunk; ++i)
        {
            const auto t = (float)(done + (int)i);
            dry[i] = std::sin (t * 0.031f) * 0.8f;
            wet[i] = random.nextFloat() * 2.0f - 1.0f;
            windows[i] = (std::uint8_t)random.nextInt (16);
        }
        viewer->appendSamples (wet.data(), dry.data(), windows.data(), chunk);
    }
    return viewer;
}

std::unique_ptr<SegmentGrid> makeGrid()
{
    auto grid = std::make_unique<SegmentGrid>();
    grid->setSize (692, 50);

    SegmentDisplayState left, right;
    left.playWindow = 11;
    left.writeWindow = 12;
    left.writeProgress = 0.6f;
    right.playWindow = 4;
    right.writeWindow = 4;
    right.writeProgress = 0.3f;
    for (size_t w = 0; w < (size_t)SegmentDisplayState::numWindows; ++w)
        for (size_t j = 0; j < (size_t)SegmentDisplayState::thumbnailPoints; ++j)
        {
            left.thumbnails[w][j] = std::sin ((float)(j + w) * 0.7f);
            right.thumbnails[w][j] = std::cos ((float)(j * (w + 1)) * 0.3f);
        }
    grid->setDisplayStates (left, right);
    return grid;
}

void paintLoop (benchmark::State& state, const std::vector<juce::Component*>& components)
{
    // The editor scales its whole layout, displays included, by one transform.
    const auto scale = (float)state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (700 * scale), juce::roundToInt (490 * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto paintAll = [&]
    {
        for (auto* component : components)
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (component->getBounds());
            g.setOrigin (component->getPosition());
            component->paint (g);
        }
    };

    paintAll(); // first frame prepares caches
    for (auto _ : state)
        paintAll();
}

void waveformViewer (benchmark::State& state)
{
    const auto viewer = makeViewer();
    viewer->setTopLeftPosition (5, 58);
    paintLoop (state, {viewer.get()});
}

void segmentGrid (benchmark::State& state)
{
    const auto grid = makeGrid();
    grid->setTopLeftPosition (4, 426);
    paintLoop (state, {grid.get()});
}

void bothDisplays (benchmark::State& state)
{
    const auto viewer = makeViewer();
    const auto grid = makeGrid();
    viewer->setTopLeftPosition (5, 58);
    grid->setTopLeftPosition (4, 426);
    paintLoop (state, {viewer.get(), grid.get()});
}
} // namespace

BENCHMARK (waveformViewer)->Unit (benchmark::kMicrosecond)->Arg (100)->Arg (200);
BENCHMARK (segmentGrid)->Unit (benchmark::kMicrosecond)->Arg (100)->Arg (200);
BENCHMARK (bothDisplays)->Unit (benchmark::kMicrosecond)->Arg (100)->Arg (200);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
