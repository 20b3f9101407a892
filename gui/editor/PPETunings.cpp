/*
 * Builds the tuning menus and the button text from the processor state, and turns a preset, a
 * typed frequency or imported files into a name and a TuningDescriptor for one slot. Menu items
 * and the import hand their results to PPETuningActions; the state is only read until
 * ppeApplyTuning writes the name and the computed table into a slot. Slots count from 0 here,
 * while the patch's own choice counts from 1 because 0 stands for the global slot. Index
 * tuning_slot_count, one past the last slot, means the standard table.
 */
#include "gui/editor/PPETunings.h"

#include "gui/editor/PPEFileCommands.h"

#include "processor/state_document.h"
#include "tunings/tuning_import.h"
#include "tunings/tuning_presets.h"

#include <climits>
#include <cstring>

const char* const ppeInvalidFrequencyTitle = "Invalid Frequency";
const char* const ppeInvalidFrequencyMessage = "Please enter a frequency from 1 to 15999 Hz.";

namespace
{

bool isGlobal(uint64_t slot, const ProcessorState& state) { return slot == state.globalTuningIndex; }

juce::String slotName(const ProcessorState& state, int slot)
{
    const char* name = state.tunings[slot].name;
    // A name may fill the whole field with no terminating NUL, so the length is bounded by the
    // field size.
    return juce::String::fromUTF8(name, int(strnlen(name, tuning_slot_name_size)));
}

} // namespace

juce::PopupMenu ppeTuningsMenu(const ProcessorState& state, int64_t activeIndex, PPETuningActions& actions)
{
    juce::PopupMenu menu;
    for (int i = 0; i < tuning_slot_count; ++i)
    {
        auto label = "TUN" + juce::String(i + 1);
        const auto name = slotName(state, i);
        if (name.isNotEmpty())
            label << " " << name;
        if (isGlobal(uint64_t(i), state))
            label << " (global)";
        // The last argument ticks the entry. An activeIndex of tuning_slot_count matches no i, so
        // the standard table leaves every slot unticked.
        menu.addSubMenu(label, ppeSpecificTuningSubMenu(uint64_t(i), state, actions), true, nullptr, i == activeIndex);
    }
    return menu;
}

int64_t ppeSelectedTuningIndex(const ProcessorState& state)
{
    const uint8_t choice = state.currentPatch.body[metapatch_general_tuning];
    // A global index out of range falls back to slot 0, which keeps the result usable as an array
    // index.
    if (choice == 0)
        return int64_t(state.globalTuningIndex < uint64_t(tuning_slot_count) ? state.globalTuningIndex : 0);
    // Choice 3 gives index 2; with eight slots, choice 9 or above gives 8, the standard table.
    return choice <= tuning_slot_count ? int64_t(choice - 1) : int64_t(tuning_slot_count);
}

juce::String ppeTuningButtonText(const ProcessorState& state)
{
    const auto index = ppeSelectedTuningIndex(state);
    // Must come before slotName, which indexes the slots without a check of its own.
    if (index >= tuning_slot_count)
        return "None";
    const auto name = slotName(state, int(index));
    return name.isNotEmpty() ? name : "TUN" + juce::String(index + 1);
}

juce::PopupMenu ppeSpecificTuningSubMenu(uint64_t slot, const ProcessorState& state, PPETuningActions& actions)
{
    // The actions run later, on whatever the state is then.
    auto* a = &actions;
    juce::PopupMenu menu;
    // Greyed out when the slot was already global as the menu was built. The callbacks hold only a
    // pointer to actions, so that object must outlive the menu.
    menu.addItem("Set As Global Tuning", !isGlobal(slot, state), false, [a, slot] { a->setGlobalTuning(slot); });
    menu.addSeparator();
    menu.addItem("Import SCL/KBM/both/SYX...", [a, slot] { a->importTuning(slot); });
    menu.addSeparator();
    menu.addItem("None (12edo)", [a, slot] { a->setTuning(slot, {}, TuningDescriptor()); });
    menu.addItem("12edo with reference tone (A4)...", [a, slot] { a->askReferenceFrequency(slot); });
    const char* group = nullptr;
    for (const auto& preset : tuning_presets)
    {
        // A header is added whenever the group differs from the previous preset's, so presets of
        // one group must stand together in the table or their header would repeat.
        if (group == nullptr || std::strcmp(group, preset.group) != 0)
            menu.addSectionHeader(group = preset.group);
        // The preset is captured by reference to the table's element, not to a copy local to the
        // loop, so it is still there when the item is chosen.
        menu.addItem(preset.label,
                     [a, slot, &preset] { a->setTuning(slot, preset.name, tuning_preset_descriptor(preset)); });
    }
    return menu;
}

void ppeStoreTuningName(char (&field)[tuning_slot_name_size], const juce::String& name)
{
    const char* utf8 = name.toRawUTF8();
    storeTuningName(field, utf8, std::strlen(utf8));
}

std::unique_ptr<PPEAlertWindow> ppeCreateReferenceFrequencyDialog(juce::Component* editor)
{
    return ppeCreateNumberDialog(editor, "12edo with reference tone", "hz", "Frequency for A4 (Hz)", "440", 5);
}

std::optional<PPEReferenceTuning> ppeReferenceTuningFor(const juce::String& text)
{
    // atoi's reading: leading digits only (the field admits nothing else).
    long long hz = 0;
    for (auto c : text)
    {
        if (c < '0' || c > '9')
            break;
        // Capping at each step keeps a long run of digits from overflowing: the value sticks at
        // INT_MAX and the range test then refuses it. Text without leading digits leaves 0, which
        // is refused too.
        hz = juce::jmin(hz * 10 + (c - '0'), (long long)INT_MAX);
    }
    if (hz < 1 || hz > 15999)
        return std::nullopt;
    PPEReferenceTuning r;
    r.name = "A4=" + juce::String(int(hz)) + "Hz";
    r.descriptor.kind = tuning_kind_edo12_reference;
    // Stored in thousandths of a hertz: 440 becomes 440000. The largest product, 15999000, is
    // below 2^24, so the float holds it exactly.
    r.descriptor.referenceFrequency = uint32_t(float(hz) * 1000.0f);
    r.descriptor.referenceNote = 69;
    r.descriptor.middleNote = 60;
    return r;
}

void ppeImportTuningFiles(uint64_t slot, const juce::Array<juce::File>& files, PPETuningActions& actions)
{
    if (files.isEmpty())
        return; // cancelled
    std::vector<std::string> names;
    for (const auto& f : files)
        names.push_back(f.getFileName().toStdString());
    // The selection holds indices into names, which has the same order as files, so they index
    // files directly; a negative one means no file of that kind.
    const auto selection = tuning_select_import_files(names);
    if (!selection.error.empty())
    {
        actions.showImportFailure(selection.error);
        return;
    }

    // Only plain files of a sensible size: a pipe or a device would block,
    // a huge file would only fill the memory.
    const char* const invalidText = "The file is not a valid tuning file.";
    // A file that was not selected counts as read and leaves data empty. On failure the message
    // has already been shown here, so callers just return without showing another.
    auto read = [&](int index, juce::MemoryBlock& data)
    {
        if (index < 0)
            return true;
        const auto status = ppeReadFileBytes(files[index], data);
        if (status != PPEReadStatus::ok)
            actions.showImportFailure(ppeFileErrorText(
                status == PPEReadStatus::tooLarge ? invalidText : ppeUnreadableFileText, files[index]));
        return status == PPEReadStatus::ok;
    };

    TuningDescriptor descriptor;
    // Both import paths end in a finished key table, so the kind is set once and only the table
    // differs.
    descriptor.kind = tuning_kind_key_table;
    // A bulk dump takes precedence: when one is selected, the Scala files are not looked at. The
    // slot's name then comes from the dump itself, not from the file name.
    if (selection.syx >= 0)
    {
        juce::MemoryBlock data;
        if (!read(selection.syx, data))
            return;
        std::string name;
        if (!parseMtsBulkDump(static_cast<const uint8_t*>(data.getData()), data.getSize(), name, descriptor.table))
        {
            actions.showImportFailure(ppeFileErrorText(invalidText, files[selection.syx]));
            return;
        }
        actions.setTuning(slot, juce::String::fromUTF8(name.c_str()), descriptor);
        return;
    }

    juce::MemoryBlock scl, kbm;
    // The short circuit stops at the first unreadable file, so two bad files still give a single
    // message.
    if (!read(selection.scl, scl) || !read(selection.kbm, kbm))
        return;
    auto text = [](const juce::MemoryBlock& data) { return tuning_file_text(data.getData(), data.getSize()); };
    const auto result = tuning_import_scala(text(scl), text(kbm));
    if (!result.ok)
    {
        // The first line says which file failed; then where and why.
        juce::String message = result.error;
        // When neither file was singled out as refused, the error text stands alone without a file
        // name.
        if (result.refused != ScalaFile::none)
            message =
                ppeFileErrorText(message, files[result.refused == ScalaFile::scale ? selection.scl : selection.kbm]);
        if (!result.detail.empty())
            message << "\n" << juce::String::fromUTF8(result.detail.data(), int(result.detail.size()));
        actions.showImportFailure(message);
        return;
    }
    juce::String name;
    if (result.usedScale)
        name = files[selection.scl].getFileNameWithoutExtension();
    // The scale's file name wins; the mapping's serves only when no scale was used or its name is
    // empty. With "a.scl" and "b.kbm" both used, the slot is called "a".
    if (name.isEmpty() && result.usedMapping)
        name = files[selection.kbm].getFileNameWithoutExtension();
    descriptor.table = result.table;
    actions.setTuning(slot, name, descriptor);
}

std::unique_ptr<juce::FileChooser> ppeCreateTuningFileChooser()
{
    // No parent: JUCE's own chooser would become a child of the editor, which
    // is disabled and covered by its backdrop while a dialog shows.
    return std::make_unique<juce::FileChooser>("Import tuning (SCL/KBM/both/SYX)", juce::File(), "*.scl;*.kbm;*.syx",
                                               true, false, nullptr);
}

void ppeApplyTuning(TuningSlot& slot, const juce::String& name, const TuningDescriptor& descriptor)
{
    ppeStoreTuningName(slot.name, name);
    // The slot receives the computed table, not the descriptor, so a reference frequency or preset
    // is not recorded here as such.
    slot.table = tuning_compute_table(descriptor);
}
