// Installs the device settings of JUCE's standalone wrapper behind the
// editor's audio settings button and command. Compiled into the standalone
// program only, where the wrapper's window and plug-in holder exist.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "gui/editor/PPEStandaloneAudioSettings.h"

void showStandaloneAudioSettings(std::function<void(int)> onDismissed)
{
    // The editor dims itself until it hears back, so it always hears back.
    auto reportNothingOpened = [&onDismissed]
    {
        if (onDismissed)
            onDismissed(0);
    };
    if (!juce::JUCEApplicationBase::isStandaloneApp())
        return reportNothingOpened();
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return reportNothingOpened();

    // The holder launches its dialog modally and keeps no handle to it: the
    // dialog is the modal component it has just started.
    holder->showAudioSettingsDialog();
    auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent());
    if (dialog == nullptr)
        return reportNothingOpened();
    if (onDismissed)
        juce::ModalComponentManager::getInstance()->attachCallback(
            dialog, juce::ModalCallbackFunction::create(std::move(onDismissed)));
}

namespace
{

// The wrapper's input mute, which shows its banner ("Audio input is muted to
// avoid feedback loop") while it is on. It stands only while the current
// patch listens to the input: a patch that does not cannot feed back, and the
// processor hands the engine silence then anyway. The user's own choice (the
// settings dialog's "Mute audio input", saved by the wrapper) is kept for the
// patches that listen and restored before the wrapper saves it.
class InputMuteFollower final : private juce::Value::Listener
{
public:
    void follow(PPEInputUse use)
    {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        if (holder == nullptr || !holder->getProcessorHasPotentialFeedbackLoop())
            return;
        if (!attached)
        {
            mute.referTo(holder->getMuteInputValue());
            userMute = bool(mute.getValue());
            mute.addListener(this);
            attached = true;
        }
        set(use == PPEInputUse::unused ? false : userMute);
    }

private:
    void set(bool on)
    {
        lastSet = on;
        mute = on;
    }
    // Listeners hear changes later: a value other than the last one set here
    // is the user's choice.
    void valueChanged(juce::Value& value) override
    {
        if (bool(value.getValue()) != lastSet)
            userMute = lastSet = bool(value.getValue());
    }

    juce::Value mute;
    bool attached = false, userMute = true, lastSet = true;
};

void followInputUse(PPEInputUse use)
{
    static InputMuteFollower follower;
    follower.follow(use);
}

} // namespace

// Plain function pointers are set during static initialisation whatever the
// order of the translation units.
[[maybe_unused]] static const bool installed = (ppeStandaloneAudioSettings = showStandaloneAudioSettings,
                                                ppeStandaloneInputUse = followInputUse, true);
