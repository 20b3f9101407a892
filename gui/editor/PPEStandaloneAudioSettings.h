// The standalone program's audio and MIDI device settings, as the editor
// reaches them. Only the standalone build installs the function (before
// main runs); in the plug-in and the tests it stays null.
#pragma once

#include <functional>

// Opens the device settings dialog; onDismissed receives the dialog's result
// when it closes, and also when no dialog could be opened.
extern void (*ppeStandaloneAudioSettings)(std::function<void(int)> onDismissed);
