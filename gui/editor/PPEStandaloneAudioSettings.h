// The standalone program's audio and MIDI device settings, as the editor
// reaches them. Only the standalone build installs the functions (before
// main runs); in the plug-in they stay null, and tests install their own.
#pragma once

#include <functional>

// Opens the device settings dialog; onDismissed receives the dialog's result
// when it closes, and also when no dialog could be opened.
extern void (*ppeStandaloneAudioSettings)(std::function<void(int)> onDismissed);

// Whether the program found an audio output device to play through (a
// machine without a sound card has none). Installed like the settings.
extern bool (*ppeStandaloneHasAudioOutput)();
// What the first start says instead of opening the device settings when
// there is no output device.
extern const char* const ppeNoAudioOutputTitle;
extern const char* const ppeNoAudioOutputMessage;

// What the editor tells the standalone program about the audio input: the
// wrapper mutes the input against feedback and says so in a banner, which
// matters only while an input device is open and the current patch listens
// to it. Installed like the settings; null elsewhere.
enum class PPEInputUse
{
    unused,       // the current patch ignores the input
    listened,     // the current patch listens to it
    editorClosed, // the user's own choice goes back for the wrapper to save
};
extern void (*ppeStandaloneInputUse)(PPEInputUse use);
