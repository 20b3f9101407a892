// What the editor asks of a whole patch view, what the bank list asks of its
// owner and what a module panel asks of its column: the views stay free of
// the editor window, the panels of the column that holds them.
#pragma once

#include "engine/engine.h"
#include "gui/controls/PPEEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The view shown by the editor: real-time feedback, refresh after a patch
// change (64 mask characters, one per change area: a space is unchanged, a
// character below 32 one parameter, anything else the whole area), focus.
class PPEEditorView
{
public:
    virtual void updateFeedback(const synth_voice_feedback_t* snapshot) = 0;
    virtual void flushFeedback() = 0;
    virtual void refreshFromPatch(const char* changeMask) = 0;
    virtual void selectModule(PPEModuleWord module) = 0;

protected:
    ~PPEEditorView() = default;
};

// One row of the bank list.
struct PPEPatchSummary
{
    char name[17]; // NUL-terminated, at most 16 characters
    uint8_t colour; // 0..8 a patch colour; anything else is drawn as 0
};
static_assert(sizeof(PPEPatchSummary) == 18);

class PPEBankComponentDelegate
{
public:
    // An all-zero record for an index above 199.
    virtual PPEPatchSummary bankGetPatchSummary(int index) = 0;
    virtual void bankSelectPatch(int index) = 0;
    virtual int bankGetCurrentPatchIndex() = 0;
    virtual void bankShowPopupMenuForPatch(int index, const juce::MouseEvent& event) = 0;
    // Moves the patch of slot from to slot to, shifting those between.
    virtual int bankMovePatch(int from, int to) = 0;
    // The full path of a new patch file of the current patch; empty on failure.
    virtual juce::String bankCreatePatchFileForDrag() = 0;

protected:
    ~PPEBankComponentDelegate() = default;
};

class PPEModuleComponentContainer
{
public:
    virtual bool isHorizontal() = 0;
    virtual void dragAutoScroll(const juce::MouseEvent& event) = 0;
    // Mouse events a panel does not use itself, treated as the column's own.
    virtual void moduleMouseDown(const juce::MouseEvent& event) = 0;
    virtual void moduleMouseDrag(const juce::MouseEvent& event) = 0;
    virtual void moduleMouseUp(const juce::MouseEvent& event) = 0;

protected:
    ~PPEModuleComponentContainer() = default;
};
