// The probe speaks GLX on JUCE's own display connection, as JUCE's OpenGL
// context does, so it needs JUCE's X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/editor/PPERendererChoice.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <filesystem>

// Points at the cached check by default, so callers that go through the pointer share its single
// probe.
bool (*ppeOpenGLRendersInHardware)() = ppeOpenGLIsHardware;

// An empty name counts as software, so the default report of a failed probe gives false. The match
// is a case-insensitive substring test: "Mesa llvmpipe" is refused because it contains "llvmpipe".
bool ppeIsHardwareRenderer(const juce::String& rendererName, bool directContext)
{
    if (!directContext || rendererName.isEmpty())
        return false;
    const auto name = rendererName.toLowerCase();
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.contains(software))
            return false;
    return true;
}

PPEOpenGLReport ppeProbeOpenGL()
{
    PPEOpenGLReport report;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return report;
    // Held until the function returns, so no other JUCE thread uses the connection between these
    // calls.
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x = juce::X11Symbols::getInstance();
    int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(display, x->xDefaultScreen(display), attributes);
    if (visual == nullptr)
        return report;
    const auto root = x->xRootWindow(display, visual->screen);
    XSetWindowAttributes windowAttributes{};
    // A window whose visual differs from its parent's cannot inherit the parent's colormap; X
    // would refuse it with BadMatch.
    windowAttributes.colormap = x->xCreateColormap(display, root, visual->visual, AllocNone);
    const auto window = x->xCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                                         CWColormap, &windowAttributes);
    // True only asks for direct rendering; the context may still come out indirect, hence the
    // glXIsDirect query below.
    if (GLXContext context = glXCreateContext(display, visual, nullptr, True))
    {
        if (glXMakeCurrent(display, window, context))
        {
            // glGetString needs a current context, and the text is copied before that context goes
            // away.
            if (const auto* name = glGetString(GL_RENDERER))
                report.renderer = juce::String::fromUTF8(reinterpret_cast<const char*>(name));
            report.direct = glXIsDirect(display, context) != 0;
            // Released first, since a context that is still current is not destroyed until it is
            // let go.
            glXMakeCurrent(display, None, nullptr);
        }
        glXDestroyContext(display, context);
    }
    x->xDestroyWindow(display, window);
    x->xFreeColormap(display, windowAttributes.colormap);
    x->xFree(visual);
    return report;
}

namespace
{

bool hasGpuDevice()
{
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidia0", error))
        return true;
    // With the error code, a missing /dev/dri gives an empty loop instead of an exception. The
    // prefix test accepts "renderD128" and skips "card0".
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
}

} // namespace

bool ppeOpenGLIsHardware()
{
    // The static's initialiser runs once, even with several threads calling; later calls return
    // the stored answer.
    static const bool hardware = []
    {
        if (!hasGpuDevice())
            return false;
        const auto report = ppeProbeOpenGL();
        return ppeIsHardwareRenderer(report.renderer, report.direct);
    }();
    return hardware;
}
