// The toolbar's actions and the whole-patch operations behind them: the patch
// clipboard, save to bank, reset, the input mode, the polyphony, tempo,
// monitor and MIDI mappings menus, and the master volume knob.
#include "gui/editor/PelkoProcessorEditor.h"
#include "gui/editor/PPEPatchCommands.h"

#include "patch/bank.h"
#include "patch/serial.h"

#include <cstring>

namespace
{

// The position in this table is the value stored for a target, and a menu id is that position plus
// a base. Slide id 13 is therefore 13 - 11 = 2, "Control A". Reordering the names changes what
// stored settings show.
const char* const mpeTargetNames[6] = {"None", "Expression", "Control A", "Control B", "Control C", "Control D"};

// Mappings menu ids: pressure targets 1..6, slide targets 11..16.
constexpr int pressureIdBase = 1, slideIdBase = 11;
// Ids start at 1 because JUCE reports 0 for a menu closed without a choice.
constexpr int setTempoId = 1, forceInternalClockId = 2;

// Base64 of one serial form: 1024 bytes give 1368 characters. Longer text is
// no single patch, and is refused before it is decoded.
constexpr int serialBase64Length = int((metapatch_serial_size + 2) / 3 * 4);

bool isPlaceholderName(const char* name)
{
    return std::strcmp(name, "(random)") == 0 || std::strcmp(name, "(empty)") == 0;
}

} // namespace

// Shows a toolbar menu whose answer goes to one of the editor's handlers,
// while the editor still exists.
static void showToolbarMenu(PelkoProcessorEditor& editor, juce::PopupMenu menu, juce::Component& button,
                            void (PelkoProcessorEditor::*handler)(int))
{
    juce::Component::SafePointer<PelkoProcessorEditor> self(&editor);
    editor.showToolbarPopupMenu(std::move(menu), button,
                                [self, handler](int id)
                                {
                                    // SafePointer offers no ->* operator, so the member function
                                    // is called through the raw pointer, right after the check
                                    // that the editor is still there.
                                    if (self != nullptr)
                                        (self.getComponent()->*handler)(id);
                                });
}

// Each assignment replaces the callback the control had before, so calling this again leaves one
// action per control.
void PelkoProcessorEditor::wireToolbarActions()
{
    saveButton.onClick = [this] { savePatchToBank(); };
    copyButton.onClick = [this] { copyPatchToClipboard(); };
    pasteButton.onClick = [this] { pastePatchFromClipboard(); };
    resetButton.onClick = [this] { resetCurrentPatch(); };
    randomizeButton.onClick = [this] { randomizePatch(); };
    modeButton.onClick = [this] { onModeButtonClicked(); };
    polyphonyButton.onClick = [this] { onPolyphonyButtonClicked(); };
    tempoButton.onClick = [this] { onTempoButtonClicked(); };
    monitorButton.onClick = [this] { onMonitorButtonClicked(); };
    mappingsButton.onClick = [this] { onMappingsButtonClicked(); };
    volumeKnob.onValueChange = [this](uint8_t value, bool startsGesture) { onVolumeKnobChanged(value, startsGesture); };
}

// ---------------------------------------------------------------------------
// Whole-patch operations

void PelkoProcessorEditor::copyPatchToClipboard()
{
    uint8_t form[metapatch_serial_size];
    metapatch_serialize(&processor->state.currentPatch, form);
    // The whole fixed-size form is encoded, so the text has exactly serialBase64Length characters,
    // the longest that pasting accepts.
    juce::SystemClipboard::copyTextToClipboard(juce::Base64::toBase64(form, sizeof form));
}

bool PelkoProcessorEditor::pastePatchFromClipboard()
{
    // Blanks or line ends picked up around the text would otherwise count towards the length limit
    // and disturb the decoding.
    const auto text = juce::SystemClipboard::getTextFromClipboard().trim();
    juce::MemoryOutputStream decoded(256);
    // The order of the tests matters: the length bounds the decoding work, and the size is known
    // to suffice before the header is read. 1368 characters can decode to as many as 1026 bytes,
    // so the size test is a minimum and not an exact match.
    const bool isForm = text.length() <= serialBase64Length && juce::Base64::convertFromBase64(decoded, text)
                        && decoded.getDataSize() >= metapatch_serial_size
                        && metapatch_serial_header_ok(static_cast<const uint8_t*>(decoded.getData()));
    if (!isForm)
    {
        getLookAndFeel().playAlertSound();
        return false;
    }
    // The form is unpacked into a local patch, from behind its two header bytes. The state lock is
    // then held for one assignment and not for the decoding.
    metapatch_t pasted{};
    const uint8_t* cursor = static_cast<const uint8_t*>(decoded.getData()) + 2;
    metapatch_deserialize(cursor, &pasted);

    // Taken before the new patch is written, so undo brings back the replaced one. Refused text
    // has returned earlier and leaves no undo step.
    pushUndoAndRefreshButtons();
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.currentPatch = pasted;
    }
    char mask[metapatch_change_mask_size];
    // Every byte of the mask carries the mark, as a paste can change any parameter.
    std::memset(mask, '!', sizeof mask);
    refreshForChanges(mask); // also the accent of the pasted patch's colour and the host's values
    refreshBankSelection(false);
    // Restarting puts the next tick a full 200 ms away, so pastes in quick succession keep
    // postponing it.
    bankRefreshTimer.stopTimer();
    bankRefreshTimer.startTimer(200);
    return true;
}

void PelkoProcessorEditor::savePatchToBank()
{
    const auto slot = processor->state.bankIndex;
    // An index outside the bank ends the save before the patch is renamed or an undo step is made.
    if (slot >= std::size(processor->state.bank))
        return;
    if (isPlaceholderName(processor->state.currentPatch.name))
    {
        // Renamed before the snapshot: undoing the save keeps the new name.
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        auto& name = processor->state.currentPatch.name;
        // Clearing the whole field leaves no remains of a longer old name behind the new one,
        // which matters wherever the array is copied or stored as raw bytes. Slot 0 gives "User1",
        // slot 11 "User12".
        std::memset(name, 0, sizeof name);
        std::snprintf(name, sizeof name, "User%d", int(slot) + 1);
    }
    pushUndoAndRefreshButtons();
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        // This copies the patch by value: later edits to the current patch leave the bank slot
        // alone until the next save.
        processor->state.bank[slot] = processor->state.currentPatch;
    }
    processor->bankChanged.sendChangeMessage();
}

void PelkoProcessorEditor::resetCurrentPatch()
{
    metapatch_t empty{};
    metapatch_init_empty(&empty);
    // The empty patch is built locally and handed over whole; this method itself takes neither the
    // lock nor an undo step.
    processor->replaceCurrentPatch(empty);
}

void PelkoProcessorEditor::randomizePatch()
{
    runPatchCommand(ppeRandomizePatch, true);
}

// ---------------------------------------------------------------------------
// Input mode, polyphony and volume

void PelkoProcessorEditor::onModeButtonClicked()
{
    // A mode the engine switched to on MIDI is only ended by the click, so the
    // stored mode applies again; otherwise the click cycles Mono, Poly, MPE.
    if (processor->reportedPolyMode.load() >= 3)
    {
        pushUndoAndRefreshButtons();
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        // Stored modes run from 0 to 2, and the remainder wraps the last to the first: 0, 1, 2,
        // then 0 again.
        processor->state.polyMode = uint8_t((processor->state.polyMode + 1) % 3);
    }
    // 3 stands for no mode reported by the engine, the case tested above. It is set on both paths,
    // so a click that merely ends a reported mode changes no stored setting and makes no undo
    // step.
    processor->reportedPolyMode = 3;
    processor->voiceModeChanged.sendChangeMessage();
}

void PelkoProcessorEditor::addPolyphonyItem(juce::PopupMenu& menu, int voices)
{
    // The voice count doubles as the item id, so the handler can store the id as it stands.
    menu.addItem(voices, juce::String::formatted("%d voice", voices) + "s", true,
                 int(processor->state.polyphony) == voices);
}

juce::PopupMenu PelkoProcessorEditor::buildPolyphonyMenu()
{
    juce::PopupMenu menu;
    for (int voices : {4, 8, 12, 16})
        addPolyphonyItem(menu, voices);
    return menu;
}

void PelkoProcessorEditor::onPolyphonyMenuResult(int id)
{
    // This also catches 0, the answer of a dismissed menu. Choosing the count already in force
    // passes, and makes an undo step like any other choice.
    if (id != 4 && id != 8 && id != 12 && id != 16)
        return;
    pushUndoAndRefreshButtons();
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.polyphony = uint8_t(id);
    }
    processor->voiceModeChanged.sendChangeMessage();
}

void PelkoProcessorEditor::onPolyphonyButtonClicked()
{
    showToolbarMenu(*this, buildPolyphonyMenu(), polyphonyButton, &PelkoProcessorEditor::onPolyphonyMenuResult);
}

void PelkoProcessorEditor::onVolumeKnobChanged(uint8_t value, bool startsGesture)
{
    // One drag or wheel run is one undo step.
    if (startsGesture)
        pushUndoAndRefreshButtons();
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.masterVolume = value;
    }
    commandManager.commandStatusChanged();
    // Runs for every value of a drag, including those that pushed no undo step.
    refreshUndoAndNavigationButtons();
}

// ---------------------------------------------------------------------------
// MIDI mappings

juce::PopupMenu PelkoProcessorEditor::buildMappingsMenu()
{
    const auto& mapping = processor->state.midiMapping;
    juce::PopupMenu menu;
    auto addTargets = [&menu](const char* title, int current, int idBase)
    {
        juce::PopupMenu targets;
        for (int i = 0; i < 6; ++i)
            targets.addItem(idBase + i, mpeTargetNames[i], true, i == current);
        // A stored target outside the table gives empty brackets in the title and no ticked item,
        // and the table is not read past its end.
        const char* currentName = current >= 0 && current < 6 ? mpeTargetNames[current] : "";
        menu.addSubMenu(juce::String(title) + " (" + currentName + ")", targets);
    };
    addTargets("MPE Pressure", int(mapping.mpePressure), pressureIdBase);
    addTargets("MPE Slide", int(mapping.mpeSlide), slideIdBase);
    // These items act by themselves and bring no id for onMappingsMenuResult to handle. The empty
    // header format makes each section header the bare source name.
    for (uint8_t source : {uint8_t(7), uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(4), uint8_t(5)})
        addMidiMappingMenu(menu, source, true, {});
    return menu;
}

void PelkoProcessorEditor::onMappingsMenuResult(int id)
{
    // The two id ranges must stay apart, since the id alone tells which setting is meant: 4 is
    // pressure target 3 and 14 is slide target 3, both "Control B".
    const bool pressure = id >= pressureIdBase && id < pressureIdBase + 6;
    const bool slide = id >= slideIdBase && id < slideIdBase + 6;
    if (!pressure && !slide)
        return; // dismissed, or an item that carries its own action
    pushUndoAndRefreshButtons();
    // The engine reads the mapping settings directly: no broadcast.
    const juce::SpinLock::ScopedLockType lock(processor->stateLock);
    if (pressure)
        processor->state.midiMapping.mpePressure = id - pressureIdBase;
    else
        processor->state.midiMapping.mpeSlide = id - slideIdBase;
}

void PelkoProcessorEditor::onMappingsButtonClicked()
{
    showToolbarMenu(*this, buildMappingsMenu(), mappingsButton, &PelkoProcessorEditor::onMappingsMenuResult);
}

// ---------------------------------------------------------------------------
// Tempo

juce::PopupMenu PelkoProcessorEditor::buildTempoMenu()
{
    juce::PopupMenu menu;
    menu.addItem(setTempoId,
                 juce::String::formatted("Set Internal Tempo (%d BPM)...", int(processor->state.internalClockTempo)));
    menu.addItem(forceInternalClockId, "Always Use Internal Tempo", true, processor->state.forceInternalClock != 0);
    return menu;
}

void PelkoProcessorEditor::onTempoMenuResult(int id)
{
    // Opening the dialog makes no undo step; applyTempoText makes one once a usable number has
    // been entered.
    if (id == setTempoId)
        showTempoDialog();
    else if (id == forceInternalClockId)
    {
        pushUndoAndRefreshButtons();
        {
            const juce::SpinLock::ScopedLockType lock(processor->stateLock);
            // Any nonzero value counts as on and becomes 0; 0 becomes 1.
            processor->state.forceInternalClock = processor->state.forceInternalClock ? 0 : 1;
        }
        processor->clockChanged.sendChangeMessage();
        refreshToolbarState();
        commandManager.commandStatusChanged();
    }
}

void PelkoProcessorEditor::onTempoButtonClicked()
{
    showToolbarMenu(*this, buildTempoMenu(), tempoButton, &PelkoProcessorEditor::onTempoMenuResult);
}

std::unique_ptr<PPEAlertWindow> PelkoProcessorEditor::createTempoDialog()
{
    // "bpm" is the key under which showTempoDialog reads the field back, so the two must match.
    return ppeCreateNumberDialog(this, "Internal Tempo", "bpm", "Tempo (BPM)",
                                 juce::String(int(processor->state.internalClockTempo)), 3);
}

void PelkoProcessorEditor::showTempoDialog()
{
    juce::Component::SafePointer<PelkoProcessorEditor> self(this);
    // release() gives up the unique_ptr's ownership, so the window outlives this call and is still
    // there when the callback reads its text.
    showModalAboveOverlay(createTempoDialog().release(),
                          [self](PPEAlertWindow& window, int result)
                          {
                              if (result != 0 && self != nullptr)
                                  self->applyTempoText(window.getTextEditorContents("bpm"));
                          });
}

bool PelkoProcessorEditor::applyTempoText(const juce::String& text)
{
    // Leading digits only; the field admits at most three.
    int bpm = 0;
    // "98x" gives 98 and "1234" gives 123. Empty text, or text that starts with another character,
    // leaves 0 and is refused below, as is "0" itself.
    for (int i = 0; i < text.length() && i < 3 && juce::CharacterFunctions::isDigit(text[i]); ++i)
        bpm = bpm * 10 + (text[i] - '0');
    if (bpm < 1)
    {
        showModalAboveOverlay("Invalid Tempo", "The tempo must be a positive number.");
        return false;
    }
    pushUndoAndRefreshButtons();
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        // Small and large numbers are accepted but pulled into range: 3 becomes 5, and 999 becomes
        // 500.
        processor->state.internalClockTempo = uint16_t(juce::jlimit(5, 500, bpm));
    }
    processor->clockChanged.sendChangeMessage();
    refreshToolbarState();
    commandManager.commandStatusChanged();
    return true;
}

// ---------------------------------------------------------------------------
// Monitor

juce::PopupMenu PelkoProcessorEditor::buildMonitorMenu()
{
    juce::PopupMenu menu;
    for (int point = 0; point < 11; ++point)
        menu.addItem(point + 1, ppeMonitorPointNames[point]);
    return menu;
}

void PelkoProcessorEditor::onMonitorMenuResult(int id)
{
    if (id < 1 || id > 11)
        return;
    toolbarMonitorPoint = id - 1;
    setMonitorPoint(activeMonitorPoint); // the held point, if any, stays in force
}

void PelkoProcessorEditor::onMonitorButtonClicked()
{
    // 0 to 10 is a chosen point and 11 means none. With a point chosen, the click switches it off
    // and opens no menu, so changing from one point to another takes two clicks.
    if (toolbarMonitorPoint <= 10)
    {
        toolbarMonitorPoint = 11;
        setMonitorPoint(activeMonitorPoint);
        return;
    }
    showToolbarMenu(*this, buildMonitorMenu(), monitorButton, &PelkoProcessorEditor::onMonitorMenuResult);
}
