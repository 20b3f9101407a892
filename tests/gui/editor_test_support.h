// The editor on a real processor, for the editor tests: software drawing and
// no feedback timer, and the default look and feel given back afterwards.
#pragma once

#include "gui/editor/PelkoProcessorEditor.h"

#include <gtest/gtest.h>

#include <string>

// Software drawing and no feedback timer, for every editor a test builds.
inline void prepareEditorTestSettings(juce::PropertiesFile& settings)
{
    settings.setValue("UseSoftwareRenderer", true);
    settings.setValue("FeedbackSpeed", 2);
}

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
