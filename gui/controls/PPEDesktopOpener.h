// Opens a web address or a local file with the desktop's default program.
#pragma once

#include <juce_core/juce_core.h>

// Starts xdg-open with the target as its only argument, without a shell, so
// no character of the target is ever interpreted. True when the opener was
// started; whether it finds a program for the target is its own business.
bool ppeOpenWithDesktop(const juce::String& target);
