// Test entry for GUI tests: JUCE's message manager and desktop are set up
// once, and every test paints with the system's look and feel as JUCE's
// default (fonts resolve through the default look and feel).
#include "gui/PPELookAndFeel.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace
{

// JUCE ignores X errors in a standalone program but leaves the handler alone
// elsewhere, and Xlib's default ends the process. Without a window manager
// (a bare Xvfb) asking a new top-level window whether it is minimised is such
// an error, so the tests ignore X errors as the program does.
void ignoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (auto* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

} // namespace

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
