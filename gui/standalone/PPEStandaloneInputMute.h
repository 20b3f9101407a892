// The standalone wrapper's input mute, kept to the moments it protects
// anything. JUCE's wrapper mutes the audio input against a feedback loop and,
// while the mute is on, shows "Audio input is muted to avoid feedback loop"
// above the editor. A loop needs an open input device and a patch that passes
// the input on; otherwise the engine hears silence anyway and the banner
// would be a false warning. So the mute stands, as the user set it (on unless
// they turned it off), only while both hold, and is off otherwise. The user's
// own choice goes back to the wrapper, which saves it, when the editor closes.
//
// The wrapper grows its window by the banner's height (and shrinks it back),
// so the editor keeps its size. A window that grows past the bottom of the
// screen is moved up, and on a screen too short for the editor and the
// banner the editor gives up the banner's height while it shows: the
// on-screen keyboard at the editor's bottom stays whole.
#pragma once

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "gui/editor/PPEStandaloneAudioSettings.h"

class PPEStandaloneInputMute final : private juce::Value::Listener,
                                     private juce::ChangeListener,
                                     private juce::ComponentListener
{
public:
    PPEStandaloneInputMute(juce::StandalonePluginHolder& holder, juce::Component& window);
    ~PPEStandaloneInputMute() override; // hands the user's choice back

    void setPatchListens(bool listens);

private:
    bool inputOpen() const;
    void apply();
    void set(bool on);
    void keepOnScreen();

    void valueChanged(juce::Value& value) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;

    juce::StandalonePluginHolder& holder;
    juce::AudioDeviceManager& devices;
    juce::Component::SafePointer<juce::Component> window;
    juce::Value mute;
    bool userMute = true, lastSet = true, patchListens = false;
    bool keeping = false; // keepOnScreen's own moves and resizes come back to it
    int shrunk = 0;       // how much height the editor gave up to a short screen
};

// What the editor's ppeStandaloneInputUse calls in the standalone program:
// the editor's first word attaches to the standalone window on the desktop,
// its close detaches.
void ppeFollowStandaloneInputUse(PPEInputUse use);
