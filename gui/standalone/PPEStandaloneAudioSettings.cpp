// Installs the device settings of JUCE's standalone wrapper behind the
// editor's audio settings button and command. Compiled into the standalone
// program only, where the wrapper's window and plug-in holder exist.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "gui/editor/PPEStandaloneAudioSettings.h"
#include "gui/standalone/PPEStandaloneInputMute.h"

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

static bool standaloneHasAudioOutput()
{
    auto* holder = juce::JUCEApplicationBase::isStandaloneApp() ? juce::StandalonePluginHolder::getInstance() : nullptr;
    if (holder == nullptr)
        return true; // nothing to tell
    auto* device = holder->deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->getActiveOutputChannels().countNumberOfSetBits() > 0;
}

// Plain function pointers are set during static initialisation whatever the
// order of the translation units.
[[maybe_unused]] static const bool installed = (ppeStandaloneAudioSettings = showStandaloneAudioSettings,
                                                ppeStandaloneHasAudioOutput = standaloneHasAudioOutput,
                                                ppeStandaloneInputUse = ppeFollowStandaloneInputUse, true);
