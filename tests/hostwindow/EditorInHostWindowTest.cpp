// The built plug-in in a host's desktop window, as a DAW shows it: the editor the bundle
// creates is embedded in a window of the host, the X server's picture of that window is
// checked, and the editor is closed and reopened while audio runs on another thread.

#include "helpers/HostWindow.h"
#include "helpers/MessagePump.h"
#include "host/HostTestSupport.h"

// The X11 headers define macros the framework and the test library use as names: last.
#include "helpers/ScreenPicture.h"

#include <atomic>
#include <thread>

using namespace juce;

namespace
{
// A host's audio thread: blocks of a decaying tone, about in real time, until stopped.
class AudioThread
{
public:
    explicit AudioThread (AudioPluginInstance& pluginToRun)
        : plugin (pluginToRun)
    {
    }
    ~AudioThread() { stop(); }

    void start()
    {
        thread = std::thread (
            [this]
            {
                AudioBuffer<float> buffer (2, 512);
                MidiBuffer midi;
                int phase = 0;
                while (!stopping.load())
                {
                    for (int i = 0; i < buffer.getNumSamples(); ++i, ++phase)
                    {
                        const auto sample =
                            0.5f * std::sin ((float)phase * 0.05f) * std::exp (-(float)(phase % 12000) * 0.0003f);
                        buffer.setSample (0, i, sample);
                        buffer.setSample (1, i, sample);
                    }
                    plugin.processBlock (buffer, midi);
                    blocks.fetch_add (1);
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                }
            });
    }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    int blocksDone() const { return blocks.load(); }

private:
    AudioPluginInstance& plugin;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<int> blocks{0};
};

bool sameColour (uint32 actual, uint32 expected)
{
    return actual == (expected & 0xffffffu);
}

struct Probe
{
    Point<int> where;
    uint32 colour;
};

// Flat areas and 1-pixel lines of the layout, all exact at whole and half scales.
const Probe layoutProbes[] = {
    {{400, 5}, 0x141414},   // title bar
    {{347, 40}, 0x0a0e0e},  // preset bar, between ">" and "SAV"
    {{2, 56}, 0x1a1a1a},    // separator under the preset bar
    {{0, 236}, 0x2a2000},   // "INPUT" panel's left border
    {{694, 288}, 0x090e09}, // "OUTPUT" panel
    {{5, 78}, 0x1e2e2e},    // waveform display's left edge
    {{6, 78}, 0x090c0c},    // and its background
};

// Waits until the window shows the layout at a scale; reports the probes that do not.
void expectLayoutShownAt (Component& window, float scale)
{
    const auto placed = [scale] (Point<int> p) {
        return Point<int> ((int)std::floor (((float)p.x + 0.5f) * scale),
                           (int)std::floor (((float)p.y + 0.5f) * scale));
    };
    const auto allShown = [&]
    {
        const ScreenPicture picture (window);
        if (!picture.isValid())
            return false;
        for (const auto& probe : layoutProbes)
            if (const auto p = placed (probe.where); !sameColour (picture.rgb (p.x, p.y), probe.colour))
                return false;
        return true;
    };
    if (messagePump::runUntil (allShown, 10000))
        return;

    const ScreenPicture picture (window);
    ASSERT_TRUE (picture.isValid());
    for (const auto& probe : layoutProbes)
    {
        const auto p = placed (probe.where);
        EXPECT_TRUE (sameColour (picture.rgb (p.x, p.y), probe.colour))
            << p.toString() << " shows " << String::toHexString ((int)picture.rgb (p.x, p.y));
    }
}

// The host's embedding answers each resize of the plug-in's window with a message to itself
// that does not check whether it still exists: let those arrive before the window goes.
void letResizesSettle()
{
    messagePump::runFor (200);
}

String savedEditorWidth (AudioPluginInstance& plugin)
{
    MemoryBlock state;
    plugin.getStateInformation (state);
    const auto xml = pluginStateXml (state);
    return xml != nullptr ? xml->getStringAttribute ("editorWidth") : String ("no state");
}
} // namespace

TEST (EditorInHostWindow, OpensDrawsAndReopensWhileAudioRuns)
{
    auto plugin = loadBuiltPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (plugin->hasEditor());

    AudioThread audio (*plugin);
    audio.start();

    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE ("opening " + String (opening + 1));
        std::unique_ptr<AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 700);
        EXPECT_EQ (editor->getHeight(), 490);

        HostWindow window (*editor);

        // The plug-in draws into its own child window of ours once it is attached and has
        // run a few timer ticks; wait for its title bar, preset bar and a section panel.
        const Probe probes[] = {
            {{400, 5}, 0x141414},   // title bar
            {{347, 40}, 0x0a0e0e},  // preset bar, between ">" and "SAV"
            {{2, 56}, 0x1a1a1a},    // separator under the preset bar
            {{694, 288}, 0x090e09}, // "OUTPUT" panel
            {{3, 290}, 0x0f0d08},   // "INPUT" panel
            {{400, 100}, 0x090c0c}, // waveform display background
        };
        const auto allShown = [&]
        {
            const ScreenPicture picture (window);
            if (!picture.isValid())
                return false;
            for (const auto& probe : probes)
                if (!sameColour (picture.rgb (probe.where.x, probe.where.y), probe.colour))
                    return false;
            return true;
        };
        const auto shown = messagePump::runUntil (allShown, 10000);

        const ScreenPicture picture (window);
        ASSERT_TRUE (picture.isValid());
        for (const auto& probe : probes)
            EXPECT_TRUE (sameColour (picture.rgb (probe.where.x, probe.where.y), probe.colour))
                << probe.where.toString() << " shows "
                << String::toHexString ((int)picture.rgb (probe.where.x, probe.where.y));
        ASSERT_TRUE (shown);

        // The editor's timer hands the running audio to the waveform display: its middle row
        // soon shows a trace that is not the display's background.
        const auto traced = messagePump::runUntil (
            [&]
            {
                const ScreenPicture now (window);
                auto coloured = 0;
                for (int x = 600; x < 690; ++x)
                    for (int y = 100; y < 135; ++y)
                        coloured += now.isValid() && !sameColour (now.rgb (x, y), 0x090c0c) ? 1 : 0;
                return coloured > 100;
            },
            10000);
        EXPECT_TRUE (traced);

        editor.reset();
        messagePump::runFor (100);
    }

    const auto blocks = audio.blocksDone();
    audio.stop();
    EXPECT_GT (blocks, 20);
    plugin->releaseResources();
}

// The host sizes its window and the plug-in's view follows within its limits and
// proportions; the host's display scale enlarges it without changing the user's size.
TEST (EditorInHostWindow, FollowsTheHostsSizeAndDisplayScale)
{
    auto plugin = loadBuiltPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    std::unique_ptr<AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isResizable());
    {
        HostWindow window (*editor);
        expectLayoutShownAt (window, 1.0f);

        editor->setSize (1050, 735);
        EXPECT_EQ (window.getBounds().getWidth(), 1050);
        expectLayoutShownAt (window, 1.5f);

        // Larger than allowed: the plug-in's size check holds the host to 200 %.
        editor->setSize (1600, 1100);
        EXPECT_EQ (editor->getBounds(), Rectangle<int> (0, 0, 1400, 980));
        expectLayoutShownAt (window, 2.0f);
        EXPECT_EQ (savedEditorWidth (*plugin), "1400");
        letResizesSettle();
    }

    // Reopened, the view asks for the size it was left at.
    editor.reset();
    editor.reset (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), Rectangle<int> (0, 0, 1400, 980));
    {
        HostWindow window (*editor);
        expectLayoutShownAt (window, 2.0f);

        editor->setSize (700, 490);
        expectLayoutShownAt (window, 1.0f);

        editor->setScaleFactor (1.5f);
        messagePump::runUntil ([&] { return window.getWidth() == 1050; }, 5000);
        EXPECT_EQ (window.getBounds().getWidth(), 1050);
        EXPECT_EQ (window.getBounds().getHeight(), 735);
        expectLayoutShownAt (window, 1.5f);
        EXPECT_EQ (savedEditorWidth (*plugin), "700");
        letResizesSettle();
    }

    editor.reset();
    messagePump::runFor (50);
    plugin->releaseResources();
}
