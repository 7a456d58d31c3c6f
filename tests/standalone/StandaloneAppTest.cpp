// The application as a player starts it on a machine without a sound card: a child process on
// the test's X server (Xvfb) with its own HOME, looked at through the X server alone.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "helpers/ApplicationWindow.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// The strip's colours: amber when no audio device runs.
constexpr uint32_t noDeviceStrip = 0x5a3a00;
constexpr int stripHeight = 28;

juce::File application()
{
    const auto* path = std::getenv ("BRAMMOLT_STANDALONE");
    return juce::File (path != nullptr ? juce::String (path) : juce::String());
}

juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Brammolt.settings");
}

bool machineHasSoundCard()
{
    const auto cards = juce::File ("/proc/asound/cards").loadFileAsString();
    return cards.isNotEmpty() && !cards.contains ("no soundcards");
}

// The application, started with no JACK server to find (a server name nobody runs) and the
// machine's ALSA devices; ended with a signal.
class RunningApp
{
public:
    RunningApp()
    {
        setenv ("JACK_DEFAULT_SERVER", "brammolt-test-no-server", 1);
        const auto path = application().getFullPathName().toStdString();
        char* const arguments[] = {const_cast<char*> (path.c_str()), nullptr};
        started = Clock::now();
        if (posix_spawn (&pid, path.c_str(), nullptr, nullptr, arguments, environ) != 0)
            pid = -1;
    }

    ~RunningApp()
    {
        if (pid > 0 && !exitStatus.has_value())
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    RunningApp (const RunningApp&) = delete;
    RunningApp& operator= (const RunningApp&) = delete;

    bool isRunning() const { return pid > 0 && !exitStatus.has_value(); }
    Clock::time_point startTime() const { return started; }

    // Sends the signal and waits up to the timeout for the process to end; its wait status.
    std::optional<int> endWith (int signal, std::chrono::milliseconds timeout)
    {
        kill (pid, signal);
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                exitStatus = status;
                return exitStatus;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return std::nullopt;
    }

private:
    pid_t pid = -1;
    Clock::time_point started;
    std::optional<int> exitStatus;
};

// The test's own connection to the X server.
class XServer
{
public:
    XServer() = default;
    ~XServer()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    XServer (const XServer&) = delete;
    XServer& operator= (const XServer&) = delete;

    bool isOpen() const { return display != nullptr; }

    // The mapped top-level window of the application with the given class, if there is one.
    std::optional<::Window> findWindow (const char* applicationClass) const
    {
        return findApplicationWindow (display, applicationClass);
    }

    juce::Rectangle<int> sizeOf (::Window window) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes (display, window, &attributes);
        return {attributes.width, attributes.height};
    }

    // One row of the window's pixels as 0xRRGGBB.
    std::vector<uint32_t> row (::Window window, int y) const
    {
        const auto width = sizeOf (window).getWidth();
        std::vector<uint32_t> pixels;
        if (auto* image = XGetImage (display, window, 0, y, (unsigned)width, 1, AllPlanes, ZPixmap))
        {
            for (int x = 0; x < width; ++x)
                pixels.push_back (static_cast<uint32_t> (XGetPixel (image, x, 0)) & 0xffffffu);
            XDestroyImage (image);
        }
        return pixels;
    }

    void click (::Window window, int x, int y) const
    {
        for (const auto type : {ButtonPress, ButtonRelease})
        {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow (display);
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            XSendEvent (display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
            XFlush (display);
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }

private:
    ::Display* display = XOpenDisplay (nullptr);
};

template <typename Condition> bool waitFor (Condition&& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!condition())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

std::size_t distinctColours (const std::vector<uint32_t>& pixels)
{
    return std::set<uint32_t> (pixels.begin(), pixels.end()).size();
}

// The plug-in parameter values the application saved, by parameter id.
std::map<juce::String, double> savedParameters()
{
    const auto properties = juce::parseXML (settingsFile());
    std::map<juce::String, double> values;
    if (properties == nullptr)
        return values;
    for (const auto* value : properties->getChildIterator())
    {
        if (value->getStringAttribute ("name") != "filterState")
            continue;
        juce::MemoryBlock state;
        state.fromBase64Encoding (value->getStringAttribute ("val"));
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        if (xml == nullptr)
            continue;
        for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
            values[parameter->getStringAttribute ("id")] = parameter->getDoubleAttribute ("value");
    }
    return values;
}
} // namespace

class StandaloneApp : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (application().existsAsFile()) << application().getFullPathName();
        ASSERT_TRUE (x.isOpen());
        if (machineHasSoundCard())
            GTEST_SKIP() << "this machine has a sound card: the no-device start cannot be shown here";
    }

    // Clicks the Freeze button once the window has the editor's size and the editor is drawn.
    bool clickFreezeOn()
    {
        constexpr int freezeButtonX = 8 + 34;
        constexpr int freezeButtonY = stripHeight + 394 + 12;
        std::optional<::Window> window;
        const auto drawn = [&]
        {
            return (window = x.findWindow ("Brammolt")).has_value() && x.sizeOf (*window).getWidth() >= 700 &&
                   distinctColours (x.row (*window, stripHeight + 300)) > 6;
        };
        if (!waitFor (drawn, std::chrono::seconds (20)))
            return false;
        x.click (*window, freezeButtonX, freezeButtonY);
        return true;
    }

    XServer x;
};

TEST_F (StandaloneApp, OpensItsEditorWithoutAnAudioDeviceAndSaysSo)
{
    RunningApp app;
    ASSERT_TRUE (app.isRunning());

    std::optional<::Window> window;
    ASSERT_TRUE (waitFor ([&] { return (window = x.findWindow ("Brammolt")).has_value(); }, std::chrono::seconds (10)));
    // A first window may come and go, or be mapped before it takes the editor's size.
    waitFor ([&] { return (window = x.findWindow ("Brammolt")).has_value() && x.sizeOf (*window).getWidth() >= 700; },
             std::chrono::seconds (10));
    ASSERT_TRUE (window.has_value());
    const auto size = x.sizeOf (*window);
    EXPECT_GE (size.getWidth(), 700);
    EXPECT_GE (size.getHeight(), 490 + stripHeight);

    // The strip says no device is available; under it the editor draws its title bar and
    // panels: many colours on a row through its middle.
    const auto shown = waitFor (
        [&]
        {
            const auto strip = x.row (*window, 3);
            const auto middle = x.row (*window, stripHeight + 300);
            return !strip.empty() && strip[2] == noDeviceStrip && distinctColours (middle) > 6;
        },
        std::chrono::seconds (10));
    const auto strip = x.row (*window, 3);
    ASSERT_FALSE (strip.empty());
    EXPECT_EQ (strip[2], noDeviceStrip);
    EXPECT_GT (distinctColours (x.row (*window, stripHeight + 300)), 6u);
    EXPECT_TRUE (shown);

    // Still answering: the window stays up and is redrawn after a while.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_TRUE (app.isRunning());
    EXPECT_TRUE (x.findWindow ("Brammolt").has_value());

    const auto ended = app.endWith (SIGTERM, std::chrono::seconds (5));
    ASSERT_TRUE (ended.has_value()) << "SIGTERM did not end the application";
    EXPECT_TRUE (WIFEXITED (*ended)) << "ended by signal " << WTERMSIG (*ended);
    EXPECT_EQ (WEXITSTATUS (*ended), 0);
    EXPECT_TRUE (settingsFile().existsAsFile());
}

TEST_F (StandaloneApp, AChangedParameterIsThereAtTheNextLaunch)
{
    settingsFile().deleteFile();

    {
        RunningApp app;
        ASSERT_TRUE (clickFreezeOn());
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        ASSERT_TRUE (app.endWith (SIGTERM, std::chrono::seconds (5)).has_value());
    }
    ASSERT_EQ (savedParameters()["Freeze"], 1.0) << "the click turned Freeze on and the state was saved on SIGTERM";

    // The second launch saves what it restored when it ends: Freeze is still on.
    {
        RunningApp app;
        ASSERT_TRUE (waitFor ([&] { return x.findWindow ("Brammolt").has_value(); }, std::chrono::seconds (10)));
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        ASSERT_TRUE (app.endWith (SIGTERM, std::chrono::seconds (5)).has_value());
    }
    EXPECT_EQ (savedParameters()["Freeze"], 1.0);
    EXPECT_EQ (savedParameters()["DryWet"], 0.5);
}

TEST_F (StandaloneApp, CtrlCAndAHangUpSaveLikeSigterm)
{
    for (const auto signal : {SIGINT, SIGHUP})
    {
        SCOPED_TRACE (strsignal (signal));
        settingsFile().deleteFile();
        RunningApp app;
        ASSERT_TRUE (clickFreezeOn());
        // Well before the change would be saved on its own.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));

        const auto ended = app.endWith (signal, std::chrono::seconds (5));
        ASSERT_TRUE (ended.has_value()) << "the signal did not end the application";
        EXPECT_TRUE (WIFEXITED (*ended)) << "ended by signal " << WTERMSIG (*ended);
        EXPECT_EQ (WEXITSTATUS (*ended), 0);
        EXPECT_EQ (savedParameters()["Freeze"], 1.0);
    }
}

TEST_F (StandaloneApp, AChangeIsSavedSecondsAfterItWasMadeEvenIfTheAppIsKilled)
{
    settingsFile().deleteFile();
    RunningApp app;
    ASSERT_TRUE (clickFreezeOn());
    std::this_thread::sleep_for (std::chrono::seconds (6));
    ASSERT_TRUE (app.endWith (SIGKILL, std::chrono::seconds (5)).has_value());
    EXPECT_EQ (savedParameters()["Freeze"], 1.0);
}

// The framework reads the settings file with its own XML parser, which some documents stall
// (a processing instruction before text, for one): such a file is never given to it. It is
// kept aside, whole, and the application starts as on a first launch.
TEST_F (StandaloneApp, StartsBesideASettingsFileItCannotRead)
{
    const auto refused = settingsFile().getSiblingFile ("Brammolt.settings.refused");
    const std::pair<const char*, std::string> cases[] = {
        {"processing instruction before text", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE "
                                               "name=\"audioSetup\"><?x?>y</VALUE></PROPERTIES>"},
        {"entity declarations", "<!DOCTYPE p [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><PROPERTIES/>"},
        {"the framework's binary form", std::string ("PROP\x01\0\0\0", 8)},
    };
    for (const auto& [name, content] : cases)
    {
        SCOPED_TRACE (name);
        refused.deleteFile();
        ASSERT_TRUE (settingsFile().replaceWithData (content.data(), content.size()));

        RunningApp app;
        EXPECT_TRUE (waitFor ([&] { return x.findWindow ("Brammolt").has_value(); }, std::chrono::seconds (10)))
            << "the application did not open its window";
        const auto ended = app.endWith (SIGTERM, std::chrono::seconds (5));
        ASSERT_TRUE (ended.has_value()) << "SIGTERM did not end the application";
        EXPECT_TRUE (WIFEXITED (*ended) && WEXITSTATUS (*ended) == 0);

        juce::MemoryBlock kept;
        ASSERT_TRUE (refused.loadFileAsData (kept));
        EXPECT_EQ (kept, juce::MemoryBlock (content.data(), content.size()));
        EXPECT_NE (savedParameters().count ("DryWet"), 0u) << "a fresh settings file was saved";
    }
}

// A settings file that reads but holds more than the application keeps loses only the rest:
// the plug-in's state survives, and a value the framework would parse as XML when it saves
// never reaches it.
TEST_F (StandaloneApp, KeepsOnlyTheSettingsItKnows)
{
    const auto refused = settingsFile().getSiblingFile ("Brammolt.settings.refused");
    refused.deleteFile();
    settingsFile().deleteFile();
    {
        RunningApp app;
        ASSERT_TRUE (clickFreezeOn());
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        ASSERT_TRUE (app.endWith (SIGTERM, std::chrono::seconds (5)).has_value());
    }
    auto text = settingsFile().loadFileAsString();
    ASSERT_TRUE (text.contains ("filterState"));
    text = text.replace ("</PROPERTIES>", "<VALUE name=\"lastStateFile\" val=\"&lt;a&gt;&lt;?x?&gt;y&lt;/a&gt;\"/>"
                                          "<VALUE name=\"somebodyElse\" val=\"1\"/><OTHER/></PROPERTIES>");
    ASSERT_TRUE (settingsFile().replaceWithText (text));

    {
        RunningApp app;
        ASSERT_TRUE (waitFor ([&] { return x.findWindow ("Brammolt").has_value(); }, std::chrono::seconds (10)));
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        const auto ended = app.endWith (SIGTERM, std::chrono::seconds (5));
        ASSERT_TRUE (ended.has_value()) << "SIGTERM did not end the application";
        EXPECT_TRUE (WIFEXITED (*ended) && WEXITSTATUS (*ended) == 0);
    }
    const auto saved = settingsFile().loadFileAsString();
    EXPECT_FALSE (saved.contains ("lastStateFile"));
    EXPECT_FALSE (saved.contains ("somebodyElse"));
    EXPECT_FALSE (saved.contains ("OTHER"));
    EXPECT_FALSE (refused.exists());
    EXPECT_EQ (savedParameters()["Freeze"], 1.0);
}
