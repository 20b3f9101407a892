// The About box: the two logos, a short text in the markup display and "OK".
// Built anew for every showing; the editor shows it above its backdrop.
#pragma once

#include "gui/editor/PPEAlertWindow.h"

#include <memory>

// The editor is the window's associated component and gives its look and feel.
std::unique_ptr<PPEAlertWindow> createAboutBox(juce::Component* editor);

// The logos recoloured for a look and feel: pure black becomes its text colour
// (the wordmark at three quarters of its alpha).
std::unique_ptr<juce::Drawable> createAboutLogo(juce::Colour colour);
std::unique_ptr<juce::Drawable> createAboutWordmark(juce::Colour colour);
