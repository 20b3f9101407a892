// A recording stand-in for the editor window: controls and views built on it
// can be driven headless and their calls checked. Edits are applied to its
// own patch as the editor would, and undo steps are counted the way the
// editor takes its snapshots (one per edit while grouping is off).
#pragma once

#include "gui/controls/PPEEditor.h"
#include "patch/bank.h"
#include "patch/catalogue.h"

#include <cstring>
#include <string>
#include <vector>

class RecordingEditor : public PPEEditor
{
public:
    RecordingEditor() { metapatch_init_empty(&patch); }

    // Every call, in order, in a short readable form:
    //   "status Title|Text", "clear", "select 3/2", "edit 2 4/0/1=12", "edit 3 0/0/0",
    //   "group on", "group off", "begin 0/0/0", "notify 0/0/0", "end 0/0/0", "monitor 5",
    //   "copy 1/0", "paste 1/0", "midi 2", "alternate 1".
    std::vector<std::string> log;
    metapatch_t patch {};
    int patchIndex = 0;
    bool grouping = false;
    int undoSteps = 0;
    bool alternate = false;
    juce::String statusTitle, statusText;

    void clearLog() { log.clear(); }
    // The log entries that start with a prefix ("edit", "group" ...).
    std::vector<std::string> entries(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }

    void setStatus(const juce::String& title, const juce::String& text) override
    {
        statusTitle = title;
        statusText = text;
        log.push_back("status " + title.toStdString() + "|" + text.toStdString());
    }
    void clearStatus() override
    {
        statusTitle = statusText = {};
        log.push_back("clear");
    }
    const metapatch_t* getPatch() override { return &patch; }
    int getCurrentPatchIndex() override { return patchIndex; }
    void selectModule(PPEModuleWord m) override
    {
        log.push_back("select " + std::to_string(m & 0xff) + "/" + std::to_string(m >> 8));
    }
    void submitEdit(const metapatch_edit_t& e) override
    {
        std::string s = "edit " + std::to_string(e.kind);
        if (e.kind != metapatch_edit_replace_body)
            s += " " + coords(e.section, e.slot, e.parameter);
        if (e.kind == metapatch_edit_set_param)
            s += "=" + std::to_string(e.value);
        log.push_back(s);
        if (!grouping)
            ++undoSteps;
        uint8_t mask[metapatch_change_mask_size];
        std::memset(mask, ' ', sizeof mask);
        metapatch_apply_edit(&patch, e, mask);
    }
    void setEditGrouping(bool on) override
    {
        grouping = on;
        log.push_back(on ? "group on" : "group off");
    }
    size_t copyModule(PPEModuleWord m) override
    {
        log.push_back("copy " + std::to_string(m & 0xff) + "/" + std::to_string(m >> 8));
        return 0;
    }
    bool pasteModule(PPEModuleWord m) override
    {
        log.push_back("paste " + std::to_string(m & 0xff) + "/" + std::to_string(m >> 8));
        return false;
    }
    bool canCopyModule(uint8_t section) override
    {
        return section < metapatch_section_count && metapatch_sections[section].movable != 0;
    }
    bool canPasteModule(PPEModuleWord) override { return false; }
    void beginHostGesture(const metapatch_param_coords_t& c) override { log.push_back("begin " + coords(c)); }
    void notifyHostValue(const metapatch_param_coords_t& c) override { log.push_back("notify " + coords(c)); }
    void endHostGesture(const metapatch_param_coords_t& c) override { log.push_back("end " + coords(c)); }
    void setMonitorPoint(int point) override { log.push_back("monitor " + std::to_string(point)); }
    // Sources with MIDI assignments get a header and one item (id 0x7000 + source).
    bool addMidiMappingMenu(juce::PopupMenu& menu, uint8_t source, bool withHeader,
                            const juce::String& headerFormat) override
    {
        log.push_back("midi " + std::to_string(source));
        if (!((source >= 1 && source <= 5) || source == 7))
            return false;
        const juce::String name = metapatch_type_value_source.choices[source].name;
        if (withHeader)
            menu.addSectionHeader(headerFormat.isEmpty() ? name : headerFormat.replace("%N", name));
        menu.addItem(0x7000 + source, "MIDI CC for " + name);
        return true;
    }
    void setSimpleMatrixAlternate(bool a) override
    {
        alternate = a;
        log.push_back(std::string("alternate ") + (a ? "1" : "0"));
    }
    bool isSimpleMatrixAlternate() override { return alternate; }

    static std::string coords(const metapatch_param_coords_t& c) { return coords(c.section, c.slot, c.parameter); }
    static std::string coords(int section, int slot, int parameter)
    {
        return std::to_string(section) + "/" + std::to_string(slot) + "/" + std::to_string(parameter);
    }
};
