// Whether the window draws through OpenGL: only where the driver renders in
// hardware. Mesa's software rasterisers draw the same pictures as JUCE's own
// software renderer at several times its cost, and take seconds to start.
#pragma once

#include <juce_core/juce_core.h>

// The rule on what the driver reports: hardware unless the renderer is one of
// Mesa's software rasterisers (llvmpipe, softpipe, swrast) or the context is
// indirect (drawn by the X server, across a connection).
bool ppeIsHardwareRenderer(const juce::String& rendererName, bool directContext);

// What a throw-away GLX context on the editor's display reports; empty when
// none could be made.
struct PPEOpenGLReport
{
    juce::String renderer;
    bool direct = false;
};
PPEOpenGLReport ppeProbeOpenGL();

// Found once per process: a machine without a GPU device (a DRI render node
// or an NVIDIA device) never renders in hardware, and is not probed at all;
// otherwise the probe's report decides.
bool ppeOpenGLIsHardware();

// What the editor asks; tests replace it.
extern bool (*ppeOpenGLRendersInHardware)();
