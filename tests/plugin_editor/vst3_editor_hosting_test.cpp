// The plug-in's editor as a host shows it: the built VST3 bundle is loaded
// through JUCE's hosting code, its view is embedded in a host window on a
// private X server, and it is driven with real pointer events from the X
// server (xdotool's XTEST), so the plug-in's own event handling, timers and
// teardown all run as they do in a host.
//
// Where to click comes from this process's own copy of the editor laid out
// at the same size: the bundle is built from the same sources.

#include "gui/editor/PelkoProcessorEditor.h"
#include "signal_measure.h"
#include "vst3_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{

constexpr int pluginWidth = PelkoProcessorEditor::standaloneWidth;
constexpr int pluginHeight = PelkoProcessorEditor::pluginHeight;

void pump(int ms)
{
    pumpUntil([] { return false; }, ms);
}

juce::String run(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command))
        return "failed to start " + command[0];
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(10000);
    return output;
}

// Real input through the X server: "xdotool mousemove 10 20 mousedown 1 ...".
void xdotool(const juce::String& arguments)
{
    juce::StringArray command{"xdotool"};
    command.addTokens(arguments, " ", "");
    command.removeEmptyStrings();
    run(command);
}

// How many windows on the display are exactly w x h (the plug-in's own
// window sits inside the host's embedding window of the same size).
int windowsOfSize(int w, int h)
{
    const auto tree = run({"xwininfo", "-root", "-tree"});
    const juce::String size = " " + juce::String(w) + "x" + juce::String(h) + "+";
    int count = 0;
    for (const auto& line : juce::StringArray::fromLines(tree))
        count += line.contains(size) ? 1 : 0;
    return count;
}

int windowCount()
{
    return juce::StringArray::fromLines(run({"xwininfo", "-root", "-tree"})).size();
}

// Where the toolbar's parts sit in an editor of the given size.
struct ToolbarSpots
{
    juce::Point<int> volume, undo, menuBar;
};

ToolbarSpots layOutOwnEditor(int w, int h)
{
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    ToolbarSpots spots;
    {
        PelkoProcessor processor;
        PelkoProcessorEditor editor(processor);
        editor.setSize(w, h);
        editor.layoutEditor();
        auto centre = [&editor](juce::Component* c)
        { return c == nullptr ? juce::Point<int>() : editor.getLocalArea(c, c->getLocalBounds()).getCentre(); };
        spots.volume = centre(&editor.getVolumeKnob());
        spots.undo = centre(editor.toolbarButton("Undo"));
        // The menu bar starts with its "File" menu.
        juce::Component* menuBar = nullptr;
        for (auto* child : editor.getChildren())
            if (dynamic_cast<juce::MenuBarComponent*>(child) != nullptr)
                menuBar = child;
        if (menuBar != nullptr)
            spots.menuBar = editor.getLocalArea(menuBar, menuBar->getLocalBounds()).getTopLeft();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(before);
    return spots;
}

// A host's plug-in window: a bare top-level window at the screen's corner that
// follows the size of the editor inside it.
class HostWindow : public juce::Component, private juce::ComponentListener
{
public:
    explicit HostWindow(juce::AudioProcessorEditor& e) : editor(e)
    {
        setOpaque(true);
        addAndMakeVisible(editor);
        editor.addComponentListener(this);
        setBounds(0, 0, editor.getWidth(), editor.getHeight());
        addToDesktop(0);
        setVisible(true);
    }
    ~HostWindow() override { editor.removeComponentListener(this); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

private:
    void componentMovedOrResized(juce::Component&, bool, bool) override
    {
        setSize(editor.getWidth(), editor.getHeight());
    }

    juce::AudioProcessorEditor& editor;
};

// The plug-in reads its settings from the same file as this process's copy.
// Under the sanitizers the editor draws in software: JUCE's OpenGL code and
// the system's GL driver leave allocations behind that the leak check would
// report as ours. The plain run leaves the choice to the editor, which draws
// through OpenGL only where the driver renders in hardware (not on a virtual
// display).
void chooseRenderer()
{
#if defined(__SANITIZE_ADDRESS__)
    const bool software = true;
#else
    const bool software = false;
#endif
    PelkoProcessor processor;
    if (auto* settings = processor.settingsStore.getUserSettings())
    {
        settings->setValue("UseSoftwareRenderer", software);
        settings->saveIfNeeded();
    }
}

class HostedEditor : public ::testing::Test
{
protected:
    Vst3Host host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
    juce::AudioBuffer<float> audio;

    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (ctest runs this under tests/support/with_xvfb.sh)";
        chooseRenderer();
        host.load();
        plugin = host.create();
        ASSERT_NE(plugin, nullptr);
        Vst3Host::prepare(*plugin);
        audio.setSize(Vst3Host::channels(*plugin), Vst3Host::block);
    }

    void TearDown() override
    {
        closeEditor();
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
        pump(100); // nothing the plug-in left behind may run after it is gone
    }

    // Opens the editor in a host window and waits until the plug-in's own
    // window is inside it at the expected size.
    void openEditor(int settleMs = 0)
    {
        ASSERT_TRUE(plugin->hasEditor());
        editor.reset(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        window = std::make_unique<HostWindow>(*editor);
        waitForPluginWindow(editor->getWidth(), editor->getHeight());
        // Its layout follows on a short timer; input sent sooner may miss.
        pump(settleMs);
    }

    void closeEditor()
    {
        window.reset();
        editor.reset();
    }

    void waitForPluginWindow(int w, int h)
    {
        ASSERT_TRUE(pumpUntil([&] { return windowsOfSize(w, h) >= 2; }, 20000))
            << "the plug-in's window did not appear at " << w << " x " << h << " inside the host's\n"
            << run({"xwininfo", "-root", "-tree"});
    }

    void resizeTo(int w, int h)
    {
        editor->setSize(w, h);
        pump(50);
    }

    // Renders `seconds` with the held note; returns the RMS level.
    double render(double seconds, bool noteOn = false)
    {
        const auto out = play(*plugin, audio, seconds, noteOn);
        if (reference != nullptr)
            referenceOut = play(*reference, referenceAudio, seconds, noteOn);
        return signal_measure::rms(out);
    }

    // The level against an untouched second instance playing the same notes
    // in step (the engine is deterministic, so any difference is an edit), in dB.
    double relativeLevel(double seconds)
    {
        const auto out = play(*plugin, audio, seconds, false);
        referenceOut = play(*reference, referenceAudio, seconds, false);
        return signal_measure::db(signal_measure::rms(out) / signal_measure::rms(referenceOut));
    }

    void startReference()
    {
        reference = host.create();
        ASSERT_NE(reference, nullptr);
        Vst3Host::prepare(*reference);
        referenceAudio.setSize(Vst3Host::channels(*reference), Vst3Host::block);
    }

    // The relative level once the plug-in has had time to act on what it was sent.
    double settledLevel()
    {
        pump(50);
        relativeLevel(0.05);
        return relativeLevel(0.2);
    }

    // The master volume in the state the plug-in gives its host (-1: none).
    int masterVolume()
    {
        juce::MemoryBlock state;
        plugin->getStateInformation(state);
        // The host keeps the plug-in's own state document as Base64 in its wrapper document.
        const auto wrapper = juce::AudioProcessor::getXmlFromBinary(state.getData(), int(state.getSize()));
        auto* component = wrapper != nullptr ? wrapper->getChildByName("IComponent") : nullptr;
        juce::MemoryBlock own;
        if (component == nullptr || !own.fromBase64Encoding(component->getAllSubText()))
            return -1;
        const auto xml = juce::AudioProcessor::getXmlFromBinary(own.getData(), int(own.getSize()));
        return xml != nullptr ? xml->getIntAttribute("masterVolume", -1) : -1;
    }

    std::unique_ptr<juce::AudioPluginInstance> reference;
    juce::AudioBuffer<float> referenceAudio;
    std::vector<float> referenceOut;

private:
    static std::vector<float> play(juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer,
                                   double seconds, bool noteOn)
    {
        std::vector<float> out;
        const int samples = int(Vst3Host::rate * seconds);
        for (int done = 0; done < samples; done += Vst3Host::block)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            if (noteOn && done == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 57, 0.8f), 0);
            instance.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.insert(out.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + Vst3Host::block);
        }
        for (float& s : out)
            if (!std::isfinite(s))
                s = 1.0e6f; // shows as a level no check accepts
        return out;
    }
};

} // namespace

// A host opens the editor at its own size, offers it sizes (the plug-in keeps
// within its limits), closes it and opens it again.
TEST_F(HostedEditor, OpensResizesWithinItsLimitsClosesAndReopens)
{
    ASSERT_NO_FATAL_FAILURE(openEditor());
    EXPECT_EQ(editor->getWidth(), pluginWidth);
    EXPECT_EQ(editor->getHeight(), pluginHeight);

    struct Case
    {
        int w, h, expectedW, expectedH;
    };
    const Case cases[] = {
        {1200, 700, 1200, 700}, // within the limits: taken as offered
        {600, 300, PelkoProcessorEditor::minimumWidth, PelkoProcessorEditor::minimumHeight},
        {1240, 200, 1240, PelkoProcessorEditor::minimumHeight},
        {5000, 5000, PelkoProcessorEditor::maximumSize, PelkoProcessorEditor::maximumSize},
        {pluginWidth, pluginHeight, pluginWidth, pluginHeight},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h));
        resizeTo(c.w, c.h);
        EXPECT_EQ(editor->getWidth(), c.expectedW);
        EXPECT_EQ(editor->getHeight(), c.expectedH);
        EXPECT_EQ(window->getWidth(), c.expectedW);
        // The plug-in's own window follows.
        ASSERT_NO_FATAL_FAILURE(waitForPluginWindow(c.expectedW, c.expectedH));
    }
    // JUCE's host side answers the plug-in window's resize with a callback that
    // holds a plain pointer to its embedding component, so a host lets it run
    // before closing the window.
    pump(200);

    closeEditor();
    pump(200);
    EXPECT_EQ(plugin->getActiveEditor(), nullptr);
    EXPECT_LT(windowsOfSize(pluginWidth, pluginHeight), 2) << "the plug-in's window outlived its editor";

    ASSERT_NO_FATAL_FAILURE(openEditor());
    EXPECT_EQ(editor->getWidth(), pluginWidth);
    EXPECT_EQ(editor->getHeight(), pluginHeight);
    render(0.1, true);
    EXPECT_GT(render(0.3), 1e-3); // still plays with its editor back
}

// The master volume knob dragged with the pointer lowers the plug-in's output;
// the editor's Undo button brings the level back.
TEST_F(HostedEditor, KnobDraggedChangesTheOutputAndUndoRestoresIt)
{
    const auto spots = layOutOwnEditor(pluginWidth, pluginHeight);
    ASSERT_FALSE(spots.volume.isOrigin());
    ASSERT_FALSE(spots.undo.isOrigin());
    ASSERT_NO_FATAL_FAILURE(openEditor(400));
    const auto origin = editor->getScreenPosition();
    const auto knob = origin + spots.volume, undo = origin + spots.undo;

    ASSERT_NO_FATAL_FAILURE(startReference());
    render(0.4, true);
    ASSERT_GT(signal_measure::rms(referenceOut), 1e-3) << "the note is silent before any change";
    ASSERT_NEAR(relativeLevel(0.2), 0.0, 0.01) << "the two instances differ before any change";

    // Dragging 20 pixels down turns the volume from 160 to 60 of 255 (one
    // drag, one undo step). A drag sent before the editor has laid itself
    // out misses and changes nothing, so it is sent again.
    ASSERT_EQ(masterVolume(), 160);
    for (int attempt = 0; attempt < 3 && masterVolume() == 160; ++attempt)
    {
        xdotool("mousemove " + juce::String(knob.x) + " " + juce::String(knob.y) + " mousedown 1 mousemove "
                + juce::String(knob.x) + " " + juce::String(knob.y + 20) + " mouseup 1");
        pumpUntil([&] { return masterVolume() != 160; }, 2000);
    }
    EXPECT_EQ(masterVolume(), 60) << "dragging the volume knob did not turn it down";
    const double lowered = settledLevel();
    // The output gain follows the volume on a curve: about 13 dB down here.
    EXPECT_LT(lowered, -10.0) << "the output did not follow the volume knob";
    EXPECT_GT(lowered, -16.0) << "the output fell further than the volume knob asks";

    xdotool("mousemove " + juce::String(undo.x) + " " + juce::String(undo.y) + " click 1");
    EXPECT_TRUE(pumpUntil([&] { return masterVolume() == 160; }, 10000)) << "the Undo button did not undo the drag";
    EXPECT_NEAR(settledLevel(), 0.0, 0.05) << "the output did not come back with the undo";

}

// The host tears the plug-in down while its editor is open and busy (a menu
// of the editor open; a knob drag under way): the view is removed and the
// instance released at once, and nothing the editor left pending may run.
TEST_F(HostedEditor, PluginDestroyedWithItsEditorOpenAndBusy)
{
    const auto spots = layOutOwnEditor(pluginWidth, pluginHeight);
    struct Case
    {
        const char* name;
        std::function<void(juce::Point<int> origin)> busy;
    };
    const Case cases[] = {
        {"a menu open",
         [&](juce::Point<int> origin)
         {
             const auto menu = origin + spots.menuBar + juce::Point<int>(12, 10);
             const int windowsBefore = windowCount();
             xdotool("mousemove " + juce::String(menu.x) + " " + juce::String(menu.y) + " click 1");
             EXPECT_TRUE(pumpUntil([&] { return windowCount() > windowsBefore; }, 5000)) << "no menu opened";
         }},
        {"a knob drag under way",
         [&](juce::Point<int> origin)
         {
             // Pressed again if the first press came before the editor's layout.
             const auto knob = origin + spots.volume;
             bool started = false;
             for (int attempt = 0; attempt < 3 && !started; ++attempt)
             {
                 xdotool("mouseup 1 mousemove " + juce::String(knob.x) + " " + juce::String(knob.y)
                         + " mousedown 1 mousemove " + juce::String(knob.x) + " " + juce::String(knob.y + 5));
                 started = pumpUntil([&] { return masterVolume() != 160; }, 2000);
             }
             EXPECT_TRUE(started) << "the knob drag did not start";
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (plugin == nullptr)
        {
            plugin = host.create();
            ASSERT_NE(plugin, nullptr);
            Vst3Host::prepare(*plugin);
        }
        ASSERT_NO_FATAL_FAILURE(openEditor(400));
        render(0.2, true);
        c.busy(editor->getScreenPosition());

        closeEditor();
        plugin->releaseResources();
        plugin.reset();
        xdotool("mouseup 1");
        pump(300);
    }

    // A fresh instance opens its editor as before.
    plugin = host.create();
    ASSERT_NE(plugin, nullptr);
    Vst3Host::prepare(*plugin);
    ASSERT_NO_FATAL_FAILURE(openEditor());
}
