// The one interface through which every control and view talks to the editor
// window: hover texts, the current patch, edits (always as edit messages,
// never by writing bytes), undo grouping, the module clipboard, host gestures,
// the monitor tap, the MIDI-assignment part of a context menu and the matrix
// page. Controls and views hold it by reference for their whole life, so they
// can be built and tested without the editor.
//
// Calling protocols every holder follows:
//  - a single change is one submitEdit with grouping off (one undo step);
//  - a run of edits forming one action sends its first edit with grouping
//    off, switches grouping on for the rest and off at the end;
//  - a knob drag: at its first change beginHostGesture, submitEdit,
//    notifyHostValue, then grouping on; later steps submitEdit and
//    notifyHostValue; on release endHostGesture and grouping off;
//  - momentary monitoring: press sets the point, release sets 11;
//  - hover: mouse enter calls setStatus, mouse exit clearStatus.
// Message thread only.
#pragma once

#include "patch/edit.h"
#include "patch/metapatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>

// Module coordinates as they cross the interface: section in the low byte,
// slot in the high byte.
using PPEModuleWord = uint16_t;

constexpr PPEModuleWord ppeModuleWord(uint8_t section, uint8_t slot)
{
    return PPEModuleWord(section | (unsigned(slot) << 8));
}
constexpr PPEModuleWord ppeModuleWord(metapatch_module_coords_t m) { return ppeModuleWord(m.section, m.slot); }
constexpr metapatch_module_coords_t ppeModuleCoords(PPEModuleWord w)
{
    return {uint8_t(w & 0xff), uint8_t(w >> 8)};
}

// Monitor points: 0..10 a tap; anything above returns to the toolbar's choice.
constexpr int ppeMonitorNone = 11;

class PPEEditor
{
public:
    virtual void setStatus(const juce::String& title, const juce::String& text) = 0;
    virtual void clearStatus() = 0;
    // The current patch; valid as long as the editor exists. Read only.
    virtual const metapatch_t* getPatch() = 0;
    virtual int getCurrentPatchIndex() = 0;
    virtual void selectModule(PPEModuleWord module) = 0;
    // Applies an edit at once (one undo snapshot unless grouping is on); views
    // refresh later, never inside the call.
    virtual void submitEdit(const metapatch_edit_t& edit) = 0;
    virtual void setEditGrouping(bool on) = 0;
    virtual size_t copyModule(PPEModuleWord module) = 0;
    virtual bool pasteModule(PPEModuleWord module) = 0;
    virtual bool canCopyModule(uint8_t section) = 0;
    virtual bool canPasteModule(PPEModuleWord module) = 0;
    virtual void beginHostGesture(const metapatch_param_coords_t& param) = 0;
    virtual void notifyHostValue(const metapatch_param_coords_t& param) = 0;
    virtual void endHostGesture(const metapatch_param_coords_t& param) = 0;
    virtual void setMonitorPoint(int point) = 0;
    // Appends the MIDI-assignment items of a value source (only sources 1..5
    // and 7 have them) and returns true; false and nothing added otherwise.
    // With a header, "%N" in the format is replaced by the source's name.
    virtual bool addMidiMappingMenu(juce::PopupMenu& menu, uint8_t source, bool withHeader,
                                    const juce::String& headerFormat) = 0;
    virtual void setSimpleMatrixAlternate(bool alternate) = 0;
    virtual bool isSimpleMatrixAlternate() = 0;

protected:
    // Nobody deletes an editor through this interface.
    ~PPEEditor() = default;
};

// Edit messages as controls send them; every byte the kind does not use is 0.
inline metapatch_edit_t ppeSetEdit(metapatch_param_coords_t c, uint8_t value)
{
    metapatch_edit_t e {};
    e.kind = metapatch_edit_set_param;
    e.section = c.section;
    e.slot = c.slot;
    e.parameter = c.parameter;
    e.value = value;
    return e;
}
inline metapatch_edit_t ppeResetEdit(metapatch_param_coords_t c)
{
    metapatch_edit_t e {};
    e.kind = metapatch_edit_reset_param;
    e.section = c.section;
    e.slot = c.slot;
    e.parameter = c.parameter;
    return e;
}
