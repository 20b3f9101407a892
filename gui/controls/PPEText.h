// Catalogue texts are UTF-8 C strings that may be null (no description).
#pragma once

#include <juce_core/juce_core.h>

inline juce::String ppeText(const char* utf8)
{
    return utf8 != nullptr ? juce::String::fromUTF8(utf8) : juce::String();
}
