// Test entry for GUI tests: JUCE's message manager and desktop are set up
// once, and every test paints with the system's look and feel as JUCE's
// default (fonts resolve through the default look and feel).
#include "gui/PPELookAndFeel.h"
#include "ignore_x_errors.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::Desktop::getInstance(); // loads Xlib
        ignoreXErrors();
        auto lookAndFeel = makeLookAndFeel({0, 0});
        juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());
        result = RUN_ALL_TESTS();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    return result;
}
