// Which renderer draws the window: OpenGL only where the driver renders in
// hardware, JUCE's software renderer wherever a software rasteriser would.
#include "editor_test_support.h"

#include "gui/editor/PPERendererChoice.h"

TEST(RendererChoice, SoftwareRasterisersAndIndirectContextsAreNotHardware)
{
    const struct
    {
        const char* renderer;
        bool direct, hardware;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true, false},
        {"softpipe", true, false},
        {"Mesa X11 swrast", true, false},
        {"Software Rasterizer", true, false},
        {"", true, false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true, true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", true, true},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", true, true},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false, false}, // drawn by the X server
    };
    for (const auto& c : cases)
        EXPECT_EQ(ppeIsHardwareRenderer(c.renderer, c.direct), c.hardware) << c.renderer;
}

// A virtual display has no GPU: whatever GLX it offers renders in software.
// (The system's GL driver keeps allocations that the leak check would
// report as ours, so the sanitized run leaves the probe out.)
TEST(RendererChoice, TheProbeFindsSoftwareOnAVirtualDisplay)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the GL driver's own allocations would read as leaks";
#endif
    const auto report = ppeProbeOpenGL();
    EXPECT_FALSE(ppeIsHardwareRenderer(report.renderer, report.direct)) << report.renderer;
    EXPECT_FALSE(ppeOpenGLIsHardware());
}

namespace
{

struct DriverStandIn
{
    static inline bool hardware = false;
    bool (*saved)() = ppeOpenGLRendersInHardware;
    explicit DriverStandIn(bool inHardware)
    {
        hardware = inHardware;
        ppeOpenGLRendersInHardware = [] { return hardware; };
    }
    ~DriverStandIn() { ppeOpenGLRendersInHardware = saved; }
};

} // namespace

TEST_F(EditorFixture, OpenGLDrawsOnlyWhereTheDriverIsHardware)
{
    processor->settingsStore.getUserSettings()->setValue("UseSoftwareRenderer", false);
    {
        const DriverStandIn driver(false);
        editor->applyRendererSetting();
        EXPECT_FALSE(editor->drawsWithOpenGL());
    }
    {
        const DriverStandIn driver(true);
        editor->applyRendererSetting();
        EXPECT_TRUE(editor->drawsWithOpenGL());
        // The setting still wins.
        auto& commands = editor->getCommandManager();
        commands.invokeDirectly(PelkoProcessorEditor::softwareRenderingCommand, false);
        EXPECT_FALSE(editor->drawsWithOpenGL());
        commands.invokeDirectly(PelkoProcessorEditor::softwareRenderingCommand, false);
        EXPECT_TRUE(editor->drawsWithOpenGL());
    }
    processor->settingsStore.getUserSettings()->setValue("UseSoftwareRenderer", true);
    editor->applyRendererSetting();
    EXPECT_FALSE(editor->drawsWithOpenGL());
}
