// The value-source menu of the status bar's controller meters and the MIDI
// assignment submenus that it, the parameter selectors and the toolbar's MIDI
// mappings menu share. The assignment items carry their own actions: JUCE
// runs a chosen item's action later, after the menu has closed, so each one
// holds the editor by SafePointer and does nothing once the editor is gone.
#include "gui/editor/PelkoProcessorEditor.h"

#include "gui/controls/PPEMenus.h"
#include "gui/controls/PPEParamKnob.h"
#include "gui/views/PPEValueMenus.h"

namespace
{

constexpr int maxOfferedBendRange = 96;
constexpr int highestOfferedController = 119;

// The name a MIDI assignment part gives its source in its header; null for
// sources without MIDI assignments.
const char* midiAssignableSourceName(uint8_t source)
{
    switch (source)
    {
    case metapatch_source_expression: return "Expression/VelEnv";
    case metapatch_source_ctrl1: return "Control A";
    case metapatch_source_ctrl2: return "Control B";
    case metapatch_source_ctrl3: return "Control C";
    case metapatch_source_ctrl4: return "Control D";
    case metapatch_source_bend: return "Pitch-bend";
    default: return nullptr;
    }
}

} // namespace

juce::String controllerAssignmentName(uint8_t assignment)
{
    if (assignment == synth_cc_pressure)
        return "Aftertouch";
    if (assignment > synth_cc_pressure)
        return "None";
    return juce::String::formatted("CC %d", int(assignment));
}

// ---------------------------------------------------------------------------
// MIDI assignment submenus

void PelkoProcessorEditor::setMidiAssignment(uint8_t& byte, uint8_t value)
{
    pushUndoAndRefreshButtons();
    // The engine reads the mapping settings on each MIDI event: no broadcast.
    const juce::SpinLock::ScopedLockType lock(processor->stateLock);
    byte = value;
}

void PelkoProcessorEditor::addMidiAssignmentItem(juce::PopupMenu& menu, const juce::String& text, bool ticked,
                                                 uint8_t& byte, uint8_t value)
{
    juce::Component::SafePointer<PelkoProcessorEditor> self(this);
    uint8_t* target = &byte;
    menu.addItem(text, true, ticked,
                 [self, target, value]
                 {
                     if (self != nullptr)
                         self->setMidiAssignment(*target, value);
                 });
}

juce::PopupMenu PelkoProcessorEditor::mappingSubmenuForCC(uint8_t& assignment)
{
    juce::PopupMenu menu;
    addMidiAssignmentItem(menu, "None", assignment > synth_cc_pressure, assignment, synth_cc_none);
    addMidiAssignmentItem(menu, "Aftertouch", assignment == synth_cc_pressure, assignment, synth_cc_pressure);
    for (int cc = 0; cc <= highestOfferedController; ++cc)
        addMidiAssignmentItem(menu, juce::String::formatted("CC %d", cc), assignment == cc, assignment, uint8_t(cc));
    return menu;
}

juce::PopupMenu PelkoProcessorEditor::mappingSubmenuForBendRange(uint8_t& range)
{
    juce::PopupMenu menu;
    for (int st = 1; st <= maxOfferedBendRange; ++st)
        addMidiAssignmentItem(menu, juce::String::formatted("%d st", st), range == st, range, uint8_t(st));
    return menu;
}

bool PelkoProcessorEditor::addMidiMappingMenu(juce::PopupMenu& menu, uint8_t source, bool withHeader,
                                              const juce::String& headerFormat)
{
    const char* name = midiAssignableSourceName(source);
    if (name == nullptr)
        return false;
    if (withHeader)
        menu.addSectionHeader(headerFormat.isEmpty() ? juce::String(name) : headerFormat.replace("%N", name));

    auto& mapping = processor->state.midiMapping;
    if (source == metapatch_source_bend)
    {
        menu.addSubMenu(juce::String::formatted("Global range (%dst)", int(mapping.bendRange)),
                        mappingSubmenuForBendRange(mapping.bendRange));
        menu.addSubMenu(juce::String::formatted("MPE range (%dst)", int(mapping.mpeBendRange)),
                        mappingSubmenuForBendRange(mapping.mpeBendRange));
        return true;
    }

    auto addController = [&](int number, uint8_t& assignment)
    {
        menu.addSubMenu(juce::String::formatted("%d. ", number) + controllerAssignmentName(assignment),
                        mappingSubmenuForCC(assignment));
    };
    if (source == metapatch_source_expression)
        for (int k = 0; k < 3; ++k)
            addController(k + 1, mapping.exprCC[k]);
    else
        for (int k = 0; k < 2; ++k)
            addController(k + 1, mapping.ctrlCC[source - metapatch_source_ctrl1][k]);

    // Where MPE pressure and slide go is chosen in the toolbar's menu; here it is only shown.
    if (mapping.mpePressure == source)
        menu.addItem("MPE Pressure", false, true, nullptr);
    if (mapping.mpeSlide == source)
        menu.addItem("MPE Slide", false, true, nullptr);
    return true;
}

// ---------------------------------------------------------------------------
// The value-source menu

juce::PopupMenu PelkoProcessorEditor::buildValueSourceMenu(uint8_t source)
{
    const auto* patch = getPatch();
    juce::PopupMenu menu;
    // Source 0 is no source: a mapping from it would be no mapping.
    const bool realSource = source > metapatch_source_none && source < metapatch_source_count;
    if (realSource && ppeFreeMappingSlot(patch) < metapatch_max_slots)
        menu.addSubMenu("Add mapping to...", mappingDestinationSubMenu(255, 255, patch));
    if (realSource)
    {
        auto goTo = mappingsFromSourceSubMenu(source, patch);
        if (ppeMenuHasItems(goTo))
            menu.addSubMenu("Go to...", goTo);
    }
    addMidiMappingMenu(menu, source, true, "MIDI Mapping for %N");
    return menu;
}

void PelkoProcessorEditor::onValueSourceMenuResult(int id, uint8_t source)
{
    if (id < 1 || source == metapatch_source_none || source >= metapatch_source_count)
        return;
    const int low = id & 0xff;
    if ((id & PPEMenuIds::destination) != 0)
    {
        // The patch may have changed while the menu was open (a program
        // change, an undo from MIDI): the free slot is looked up again now,
        // so no mapping that was made meanwhile is overwritten.
        const int slot = ppeFreeMappingSlot(getPatch());
        if (slot < metapatch_max_slots && low <= 128)
            ppeWriteMapping(*this, slot, source, uint8_t((id >> 8) & 0xff), uint8_t(low));
    }
    else if ((id & ~0xff) == PPEMenuIds::mappingFromSource && low < metapatch_max_slots)
        selectModule(ppeModuleWord(metapatch_section_mappings, uint8_t(low)));
}

void PelkoProcessorEditor::onRightClickFromObjectRepresentingValueSource(uint8_t source)
{
    juce::Component::SafePointer<PelkoProcessorEditor> self(this);
    ppeShowMenu(*this, buildValueSourceMenu(source), juce::PopupMenu::Options(),
                [self, source](int id)
                {
                    if (self != nullptr)
                        self->onValueSourceMenuResult(id, source);
                });
}
