#include "gui/standalone/PPEStandaloneInputMute.h"

#include <algorithm>
#include <memory>

PPEStandaloneInputMute::PPEStandaloneInputMute(juce::StandalonePluginHolder& h, juce::Component& w)
    : holder(h), devices(h.deviceManager), window(&w)
{
    mute.referTo(h.getMuteInputValue());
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

// The editor's bottom (the on-screen keyboard) stays on the screen: the
// window moves up as far as its title bar allows, and where the screen is
// too short even then, the editor gives up the banner's height until the
// banner goes. Not while the user drags the window's edge: that is their
// own size.
void PPEStandaloneInputMute::keepOnScreen()
{
    auto* editor = holder.processor != nullptr ? holder.processor->getActiveEditor() : nullptr;
    if (keeping || window == nullptr || editor == nullptr || !window->isShowing()
        || juce::Desktop::getInstance().getMainMouseSource().isDragging())
        return;
    const juce::ScopedValueSetter<bool> once(keeping, true);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(window->getScreenBounds());
    if (display == nullptr)
        return;
    const auto area = display->userArea;
    int over = editor->getScreenBounds().getBottom() - area.getBottom();
    if (over > 0)
    {
        if (const int up = std::min(over, window->getY() - area.getY()); up > 0)
        {
            window->setTopLeftPosition(window->getX(), window->getY() - up);
            over -= up;
        }
        const int minimum = editor->getConstrainer() != nullptr ? editor->getConstrainer()->getMinimumHeight() : 0;
        if (const int give = std::min(over, editor->getHeight() - minimum); over > 0 && give > 0)
        {
            shrunk += give;
            editor->setSize(editor->getWidth(), editor->getHeight() - give);
        }
    }
    else if (shrunk > 0)
    {
        const int back = std::min(shrunk, -over);
        shrunk -= back;
        editor->setSize(editor->getWidth(), editor->getHeight() + back);
    }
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
