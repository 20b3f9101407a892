#include "gui/standalone/PPEStandaloneInputMute.h"

#include <algorithm>
#include <memory>

PPEStandaloneInputMute::PPEStandaloneInputMute(juce::StandalonePluginHolder& holder, juce::Component& w)
    : devices(holder.deviceManager), window(&w)
{
    mute.referTo(holder.getMuteInputValue());
    userMute = lastSet = bool(mute.getValue());
    mute.addListener(this);
    devices.addChangeListener(this);
    w.addComponentListener(this);
}

PPEStandaloneInputMute::~PPEStandaloneInputMute()
{
    if (window != nullptr)
        window->removeComponentListener(this);
    devices.removeChangeListener(this);
    mute.removeListener(this);
    mute = userMute;
}

void PPEStandaloneInputMute::setPatchListens(bool listens)
{
    patchListens = listens;
    apply();
}

bool PPEStandaloneInputMute::inputOpen() const
{
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr && !device->getActiveInputChannels().isZero();
}

void PPEStandaloneInputMute::apply() { set(userMute && patchListens && inputOpen()); }

void PPEStandaloneInputMute::set(bool on)
{
    lastSet = on;
    mute = on;
}

// Listeners hear changes later: a value other than the last one set here is
// the user's (the settings dialog's "Mute audio input"), and stands.
void PPEStandaloneInputMute::valueChanged(juce::Value& value)
{
    if (bool(value.getValue()) != lastSet)
        userMute = lastSet = bool(value.getValue());
}

// An input device opened or closed.
void PPEStandaloneInputMute::changeListenerCallback(juce::ChangeBroadcaster*) { apply(); }

void PPEStandaloneInputMute::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        keepOnScreen();
}

// Not while the user drags the window's edge: that is their own size.
void PPEStandaloneInputMute::keepOnScreen()
{
    if (window == nullptr || !window->isOnDesktop() || !window->isShowing()
        || juce::Desktop::getInstance().getMainMouseSource().isDragging())
        return;
    const auto bounds = window->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(bounds);
    if (display == nullptr || bounds.getBottom() <= display->userArea.getBottom())
        return;
    const int top = std::max(display->userArea.getY(), display->userArea.getBottom() - bounds.getHeight());
    if (top < bounds.getY())
        window->setTopLeftPosition(bounds.getX(), top);
}

namespace
{

std::unique_ptr<PPEStandaloneInputMute>& follower()
{
    static std::unique_ptr<PPEStandaloneInputMute> f;
    return f;
}

juce::StandaloneFilterWindow* standaloneWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::StandaloneFilterWindow*>(desktop.getComponent(i)))
            return window;
    return nullptr;
}

} // namespace

void ppeFollowStandaloneInputUse(PPEInputUse use)
{
    auto& f = follower();
    if (use == PPEInputUse::editorClosed)
    {
        f.reset();
        return;
    }
    if (f == nullptr)
    {
        auto* window = standaloneWindow();
        auto* holder = window != nullptr ? window->getPluginHolder() : nullptr;
        if (holder == nullptr || !holder->getProcessorHasPotentialFeedbackLoop())
            return;
        f = std::make_unique<PPEStandaloneInputMute>(*holder, *window);
    }
    f->setPatchListens(use == PPEInputUse::listened);
}
