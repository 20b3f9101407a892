// The tunings menus, the reference-frequency dialog and the tuning file
// import, built apart from the editor window: they act through the small
// interface below, which the editor implements, so each is tested alone.
#pragma once

#include "gui/editor/PPEAlertWindow.h"
#include "processor/processor_state.h"
#include "tunings/tuning_descriptor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class PPETuningActions
{
public:
    // Fills slot (0..7; larger numbers address slot 0) with the descriptor's
    // table and the filtered name, as one undo step.
    virtual void setTuning(uint64_t slot, const juce::String& name, const TuningDescriptor& descriptor) = 0;
    virtual void setGlobalTuning(uint64_t slot) = 0;
    virtual void askReferenceFrequency(uint64_t slot) = 0;
    virtual void importTuning(uint64_t slot) = 0;
    // A one-button message titled as given.
    virtual void showImportFailure(const juce::String& message) = 0;

protected:
    ~PPETuningActions() = default;
};

// "TUN1".."TUN8" with the slot's name and " (global)"; the slot the current
// patch plays (activeIndex, 8 for the standard table) is ticked.
juce::PopupMenu ppeTuningsMenu(const ProcessorState& state, int64_t activeIndex, PPETuningActions& actions);
// The slot the current patch plays, read from the state as the engine reads
// its copy: the patch's choice (0 the global slot, 1..8 a slot), 8 for the
// standard table. The editor shows it without waiting for an audio block.
int64_t ppeSelectedTuningIndex(const ProcessorState& state);
// The tuning button's text: the played slot's name, "TUN1".."TUN8" for an
// unnamed slot, "None" for the standard table.
juce::String ppeTuningButtonText(const ProcessorState& state);
juce::PopupMenu ppeSpecificTuningSubMenu(uint64_t slot, const ProcessorState& state, PPETuningActions& actions);

// A slot's name as the field stores it: filtered as the processor filters
// names (copyFilteredName), trimmed, at most 16 bytes (a character the cut
// would split is dropped whole), NUL-padded.
void ppeStoreTuningName(char (&field)[tuning_slot_name_size], const juce::String& name);

// What setTuning stores in a slot: the filtered name and the descriptor's
// table. The caller holds the state lock and makes it one undo step.
void ppeApplyTuning(TuningSlot& slot, const juce::String& name, const TuningDescriptor& descriptor);

// The reference-frequency dialog: a digits-only field "hz" holding 440.
std::unique_ptr<PPEAlertWindow> ppeCreateReferenceFrequencyDialog(juce::Component* editor);

struct PPEReferenceTuning
{
    juce::String name; // "A4=432Hz"
    TuningDescriptor descriptor;
};
// The dialog's text read as a reference frequency for A4: none when it is
// not 1..15999 Hz.
std::optional<PPEReferenceTuning> ppeReferenceTuningFor(const juce::String& text);
extern const char* const ppeInvalidFrequencyTitle;
extern const char* const ppeInvalidFrequencyMessage;

// What a finished tuning file chooser does with its files: a SysEx bulk dump
// or Scala scale and mapping into the slot, or one failure message. Files are
// read here, synchronously.
void ppeImportTuningFiles(uint64_t slot, const juce::Array<juce::File>& files, PPETuningActions& actions);

// The file chooser of the import (a window of its own, like every chooser of
// the editor), and its flags.
std::unique_ptr<juce::FileChooser> ppeCreateTuningFileChooser();
constexpr int ppeTuningFileChooserFlags = juce::FileBrowserComponent::openMode
                                          | juce::FileBrowserComponent::canSelectFiles
                                          | juce::FileBrowserComponent::canSelectMultipleItems;
