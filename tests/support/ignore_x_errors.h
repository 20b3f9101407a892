// JUCE ignores X errors in a standalone program but leaves the handler alone
// elsewhere, and Xlib's default ends the process. Without a window manager
// (a bare Xvfb) asking a new top-level window whether it is minimised is such
// an error, so headless programs ignore X errors as the program does. Call
// once Xlib is loaded (after juce::Desktop::getInstance()).
#pragma once

#include <dlfcn.h>

inline void ignoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (auto* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}
