// The editor on a real processor, for the editor tests: software drawing and
// no feedback timer, and the default look and feel given back afterwards.
#pragma once

#include "gui/editor/PelkoProcessorEditor.h"
#include "patch/serial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Software drawing and no feedback timer, for every editor a test builds.
inline void prepareEditorTestSettings(juce::PropertiesFile& settings)
{
    settings.setValue("UseSoftwareRenderer", true);
    settings.setValue("FeedbackSpeed", 2);
}

// Runs the message loop for a while: timers fire and posted calls arrive.
inline void dispatchMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// JUCE takes a program for a standalone one when it has an application
// factory; the editor asks exactly that.
struct ProgramKind
{
    juce::JUCEApplicationBase::CreateInstanceFunction saved = juce::JUCEApplicationBase::createInstance;
    explicit ProgramKind(bool standalone)
    {
        juce::JUCEApplicationBase::createInstance =
            standalone ? +[]() -> juce::JUCEApplicationBase* { return nullptr; } : nullptr;
    }
    ~ProgramKind() { juce::JUCEApplicationBase::createInstance = saved; }
};

struct EditorFixture : testing::Test
{
    // The editor makes its look and feel JUCE's default while it lives and
    // clears it when it closes; the other tests keep the one they started with.
    juce::LookAndFeel* testDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    std::unique_ptr<PelkoProcessor> processor = std::make_unique<PelkoProcessor>();
    std::unique_ptr<PelkoProcessorEditor> editor;

    EditorFixture()
    {
        if (auto* settings = processor->settingsStore.getUserSettings())
            prepareEditorTestSettings(*settings);
        editor = std::make_unique<PelkoProcessorEditor>(*processor);
    }
    ~EditorFixture() override
    {
        editor.reset();
        processor.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(testDefault);
    }

    std::string pending() const { return std::string(editor->getPendingChangeMask(), 64); }
};

inline metapatch_edit_t setEdit(uint8_t section, uint8_t slot, uint8_t parameter, uint8_t value)
{
    return ppeSetEdit({section, slot, parameter}, value);
}

// A patch's serial form, and that form as the patch clipboard holds it.
inline std::vector<uint8_t> serialForm(const metapatch_t& patch)
{
    std::vector<uint8_t> form(metapatch_serial_size);
    metapatch_serialize(&patch, form.data());
    return form;
}

inline juce::String clipboardFormOf(const metapatch_t& patch)
{
    const auto form = serialForm(patch);
    return juce::Base64::toBase64(form.data(), form.size());
}

inline bool samePatch(const metapatch_t& a, const metapatch_t& b)
{
    return std::memcmp(a.body, b.body, sizeof a.body) == 0 && std::strcmp(a.name, b.name) == 0;
}
