/*
 * Launches xdg-open, found through PATH, as a child process and returns without waiting for it to
 * finish.
 */
#include "gui/controls/PPEDesktopOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

extern char** environ;

bool ppeOpenWithDesktop(const juce::String& target)
{
    // The argument list takes writable character pointers, so both strings are held in local
    // buffers during the spawn.
    std::string argument = target.toStdString();
    char opener[] = "xdg-open";
    char* argv[] = {opener, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reaped in the background so no zombie is left behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}
