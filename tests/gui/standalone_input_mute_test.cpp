// The standalone program's input mute on JUCE's own standalone window, with a
// sound card of the test's own: the banner ("Audio input is muted to avoid
// feedback loop") shows only while an open input feeds a patch that listens,
// the window grows by it and shrinks back while the editor keeps its size and
// stays on the screen, and the user's own choice is what the window saves.
#include "editor_test_support.h"

#include "engine/voice/audio_input.h"
#include "engine/voice/voice_block.h"
#include "gui/standalone/PPEStandaloneInputMute.h"

#include <algorithm>
#include <memory>

namespace
{

const juce::String cardName = "Test card";

// A card that opens whatever channels it is asked for and never calls back.
struct TestCard final : juce::AudioIODevice
{
    explicit TestCard(bool hasInput) : AudioIODevice(cardName, "Test"), hasInput(hasInput) {}
    juce::StringArray getOutputChannelNames() override { return {"Out 1", "Out 2"}; }
    juce::StringArray getInputChannelNames() override { return {"In 1", "In 2"}; }
    juce::Array<double> getAvailableSampleRates() override { return {48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {512}; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open(const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        inputs = hasInput ? ins : juce::BigInteger();
        outputs = outs;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback* c) override
    {
        callback = c;
        if (c != nullptr)
            c->audioDeviceAboutToStart(this);
    }
    void stop() override
    {
        if (callback != nullptr)
            callback->audioDeviceStopped();
        callback = nullptr;
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    bool hasInput, opened = false;
    juce::BigInteger inputs, outputs;
    juce::AudioIODeviceCallback* callback = nullptr;
};

struct TestCardType final : juce::AudioIODeviceType
{
    TestCardType() : AudioIODeviceType("Test") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return {cardName}; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& output, const juce::String& input) override
    {
        return output.isEmpty() && input.isEmpty() ? nullptr : new TestCard(input.isNotEmpty());
    }
};

template <typename T>
T* findChild(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<T*>(child))
            return found;
    return nullptr;
}

struct StandaloneInputMute : testing::Test
{
    const ProgramKind kind{true}; // the editor takes the standalone program's layout
    void (*savedHook)(PPEInputUse) = ppeStandaloneInputUse;
    juce::LookAndFeel* testDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    juce::PropertySet windowSettings; // what the window saves, the input mute among it
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    PelkoProcessorEditor* editor = nullptr;
    juce::Rectangle<int> area; // the screen's user area

    StandaloneInputMute()
    {
        {
            PelkoProcessor settingsOnly; // the window's processor reads the same settings file
            auto* settings = settingsOnly.settingsStore.getUserSettings();
            prepareEditorTestSettings(*settings);
            settings->saveIfNeeded();
        }
        ppeStandaloneInputUse = ppeFollowStandaloneInputUse;
    }
    ~StandaloneInputMute() override
    {
        window.reset();
        ppeStandaloneInputUse = savedHook;
        juce::LookAndFeel::setDefaultLookAndFeel(testDefault);
    }

    void open()
    {
        window = std::make_unique<juce::StandaloneFilterWindow>("Pelko V", juce::Colours::black, &windowSettings,
                                                                false);
        window->setVisible(true);
        editor = dynamic_cast<PelkoProcessorEditor*>(window->getAudioProcessor()->getActiveEditor());
        ASSERT_NE(editor, nullptr);
        auto& devices = window->getDeviceManager();
        devices.addAudioDeviceType(std::make_unique<TestCardType>());
        devices.setCurrentAudioDeviceType("Test", true);
        useCard(false);
        area = juce::Desktop::getInstance().getDisplays().getDisplayForRect(window->getBounds())->userArea;
    }

    void useCard(bool withInput)
    {
        auto& devices = window->getDeviceManager();
        auto setup = devices.getAudioDeviceSetup();
        setup.outputDeviceName = cardName;
        setup.inputDeviceName = withInput ? cardName : juce::String();
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.clear();
        if (withInput)
            setup.inputChannels.setRange(0, 2, true);
        setup.outputChannels.setRange(0, 2, true);
        ASSERT_EQ(devices.setAudioDeviceSetup(setup, true), juce::String());
        dispatchMessages(100);
    }

    void listen(bool on)
    {
        using namespace synth_voice_stage;
        // Main's input: the left channel, or noise.
        editor->submitEdit(setEdit(0, 2, mix_input_source, on ? mix_input_left : mix_input_noise));
        editor->changesTimer.callback();
        dispatchMessages(100);
        const auto& processor = *static_cast<PelkoProcessor*>(window->getAudioProcessor());
        ASSERT_EQ(synth_body_reads_audio_input(processor.state.currentPatch.body), on);
    }

    bool muted() const { return bool(window->pluginHolder->getMuteInputValue().getValue()); }
    // The editor below the window's title bar and the banner, if shown.
    int editorTop() const { return editor->getScreenY() - window->getScreenY(); }
};

} // namespace

TEST_F(StandaloneInputMute, TheBannerShowsOnlyWhileAnOpenInputFeedsAListeningPatch)
{
    open();
    ASSERT_FALSE(HasFailure());
    const auto editorSize = editor->getBounds().withZeroOrigin();
    ASSERT_EQ(editorSize, juce::Rectangle<int>(1250, 768));
    const int plainHeight = window->getHeight(), plainTop = editorTop();
    const int bannerHeight = 30; // the wrapper's

    // The start-up patch ignores the input: no mute and no banner, with an
    // input or without; a listening patch without an input neither.
    EXPECT_FALSE(muted());
    EXPECT_EQ(window->getHeight(), plainHeight);
    useCard(true);
    EXPECT_FALSE(muted());
    useCard(false);
    listen(true);
    EXPECT_FALSE(muted());
    EXPECT_EQ(window->getHeight(), plainHeight);

    // An open input and a listening patch: muted, and the window grows by the
    // banner above the editor, also from the bottom of the screen. The editor
    // keeps its size where the screen has room for both, and gives up just
    // the height the screen lacks where it has not; the title bar stays on
    // the screen and the on-screen keyboard whole.
    window->setTopLeftPosition(window->getX(), std::max(area.getY(), area.getBottom() - plainHeight));
    dispatchMessages(100);
    useCard(true);
    EXPECT_TRUE(muted());
    const int given = editorSize.getHeight() - editor->getHeight();
    EXPECT_EQ(editor->getWidth(), editorSize.getWidth());
    EXPECT_EQ(window->getHeight(), plainHeight + bannerHeight - given);
    EXPECT_EQ(editorTop(), plainTop + bannerHeight);
    EXPECT_GE(window->getY(), area.getY());
    editor->layoutTimer.callback(); // the layout a resize asks for, not left to a timer
    auto* keyboard = findChild<juce::MidiKeyboardComponent>(*editor);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(area.contains(keyboard->getScreenBounds())) << keyboard->getScreenBounds().toString();
    if (plainTop + bannerHeight + editorSize.getHeight() <= area.getHeight())
        EXPECT_EQ(given, 0);
    else
    {
        EXPECT_GT(given, 0);
        EXPECT_EQ(window->getY(), area.getY());
        EXPECT_EQ(editor->getScreenBounds().getBottom(), area.getBottom());
    }

    // The patch stops listening, or the input closes: the banner goes and the
    // window is as before.
    listen(false);
    EXPECT_FALSE(muted());
    EXPECT_EQ(window->getHeight(), plainHeight);
    EXPECT_EQ(editorTop(), plainTop);
    EXPECT_EQ(editor->getBounds().withZeroOrigin(), editorSize);
    listen(true);
    EXPECT_TRUE(muted());
    useCard(false);
    EXPECT_FALSE(muted());
    EXPECT_EQ(window->getHeight(), plainHeight);
    EXPECT_EQ(editor->getBounds().withZeroOrigin(), editorSize);

    // The window saves the user's choice (the mute's default), not the
    // moment's state.
    window.reset();
    EXPECT_TRUE(windowSettings.getBoolValue("shouldMuteInput", false));
}

// The user unmutes from the settings dialog while it protects: the input
// stays unmuted for later listening patches, and that choice is saved.
TEST_F(StandaloneInputMute, TheUsersOwnChoiceStandsAndIsSaved)
{
    open();
    ASSERT_FALSE(HasFailure());
    useCard(true);
    listen(true);
    ASSERT_TRUE(muted());
    const int bannerShown = window->getHeight();

    window->pluginHolder->getMuteInputValue() = false; // the dialog's "Mute audio input"
    dispatchMessages(100);
    EXPECT_LT(window->getHeight(), bannerShown);
    listen(false);
    listen(true);
    EXPECT_FALSE(muted());

    window.reset();
    EXPECT_FALSE(windowSettings.getBoolValue("shouldMuteInput", true));
}
