// The application's time from launch to a drawn window: started on the current X server (run
// it under xvfb-run) with a fresh HOME, until its device strip's first pixels are on screen,
// then ended with SIGTERM. Prints each launch and the median.

#include <juce_core/juce_core.h>

#include "helpers/ApplicationWindow.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;


// True once the device strip is on screen: its amber "no device" or its usual title grey.
bool stripDrawn (::Display* display, ::Window window)
{
    auto* image = XGetImage (display, window, 2, 3, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const auto pixel = XGetPixel (image, 0, 0) & 0xffffffu;
    XDestroyImage (image);
    return pixel == 0x5a3a00 || pixel == 0x141414;
}
} // namespace

int main (int argc, char** argv)
{
    const auto application = juce::String (argc > 1 ? argv[1] : BRAMMOLT_BUILT_STANDALONE);
    const auto launches = argc > 2 ? std::atoi (argv[2]) : 10;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::cerr << "no X server: run under xvfb-run\n";
        return 1;
    }

    const auto home = juce::File::createTempFile ("brammolt-launch-home");
    setenv ("JACK_DEFAULT_SERVER", "brammolt-bench-no-server", 1);
    std::vector<double> times;
    for (int launch = 0; launch < launches; ++launch)
    {
        home.deleteRecursively();
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        const auto path = application.toStdString();
        char* const arguments[] = {const_cast<char*> (path.c_str()), nullptr};
        const auto started = Clock::now();
        pid_t pid = -1;
        if (posix_spawn (&pid, path.c_str(), nullptr, nullptr, arguments, environ) != 0)
        {
            std::cerr << "cannot start " << path << "\n";
            return 1;
        }

        std::optional<double> drawnAfter;
        while (!drawnAfter.has_value() && Clock::now() - started < std::chrono::seconds (20))
        {
            if (const auto window = findApplicationWindow (display, "Brammolt"); window.has_value() && stripDrawn (display, *window))
                drawnAfter = std::chrono::duration<double, std::milli> (Clock::now() - started).count();
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        if (!drawnAfter.has_value())
        {
            std::cerr << "launch " << launch + 1 << ": no window within 20 s\n";
            return 1;
        }
        std::cout << "launch " << launch + 1 << ": drawn window after " << *drawnAfter << " ms\n";
        times.push_back (*drawnAfter);
    }
    home.deleteRecursively();
    XCloseDisplay (display);

    std::sort (times.begin(), times.end());
    std::cout << "median launch to drawn window: " << times[times.size() / 2] << " ms\n";
    return 0;
}
