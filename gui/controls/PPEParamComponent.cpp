/*
 * Ties a widget to one patch byte in both directions. Outgoing changes become edit messages to the
 * editor; incoming ones arrive as a change mask, from which refreshFromPatch decides whether
 * setValue and refreshMappingUse run. The hovered flag follows the mouse and governs which texts
 * go to the status bar. The patch is fetched from the editor when needed, while the descriptor is
 * kept by pointer and has to outlive the widget.
 */
#include "gui/controls/PPEParamComponent.h"

#include "gui/PPEColourScheme.h"
#include "gui/controls/PPEMenus.h"
#include "gui/controls/PPEText.h"
#include "gui/views/PPEValueMenus.h"

PPEParamComponent::PPEParamComponent(PPEEditor& e, metapatch_param_coords_t c, const metapatch_param_t& p)
    : editor(e), coords(c), param(&p)
{
    // Opaque means JUCE does not paint what lies behind, so paint has to fill the whole area; an
    // override must do so too.
    setOpaque(true);
}

void PPEParamComponent::setValue(uint8_t, uint8_t) {}
void PPEParamComponent::setSelected(bool) {}
void PPEParamComponent::flushFeedback() {}
void PPEParamComponent::updateFeedback(const synth_voice_feedback_t*) {}

// Only sends the edit; the shown value follows when setValue is called from refreshFromPatch.
void PPEParamComponent::sendValue(uint8_t value)
{
    editor.submitEdit(ppeSetEdit(coords, value));
}

void PPEParamComponent::sendReset()
{
    editor.submitEdit(ppeResetEdit(coords));
}

const metapatch_param_t* PPEParamComponent::resolveInPatch() const
{
    const auto* kind = metapatch_module_of_slot(editor.getPatch()->body, coords.section, coords.slot);
    // The slot may hold another kind than at construction, with fewer parameters, so the index is
    // checked against the present one.
    if (kind == nullptr || coords.parameter >= kind->param_count)
        return nullptr;
    return &kind->params[coords.parameter];
}

void PPEParamComponent::refreshFromPatch(const uint8_t* changeMask)
{
    bool mappingsChanged = false;
    for (uint8_t slot = 0; slot < metapatch_section_slot_counts[metapatch_section_mappings]; ++slot)
        mappingsChanged = mappingsChanged
                          || changeMask[metapatch_change_areas[metapatch_section_mappings][slot]] != metapatch_mask_unchanged;
    // Whether the Morph moves anything follows the two Matrices as well.
    const bool morph = coords.section == metapatch_section_general && coords.slot == metapatch_block_macros
                       && coords.parameter == 11;
    const auto changed = [changeMask](uint8_t block) {
        return changeMask[metapatch_change_areas[metapatch_section_general][block]] != metapatch_mask_unchanged;
    };
    // Comes before the checks of the widget's own area, which return early when that area is
    // unchanged although a mapping may have changed.
    if (mappingsChanged || (morph && (changed(metapatch_block_macros) || changed(metapatch_block_macros2))))
        refreshMappingUse();
    // Must precede the lookup below, which indexes tables by section and slot.
    if (!metapatch_slot_in_range(coords.section, coords.slot))
        return;
    const uint8_t c = changeMask[metapatch_change_areas[coords.section][coords.slot]];
    // A value below 0x20 names the single changed parameter, so 5 lets only parameter 5 through;
    // other values except the unchanged mark refresh every parameter of the area.
    if (c == metapatch_mask_unchanged || (c < 0x20 && c != coords.parameter))
        return;
    const auto* body = editor.getPatch()->body;
    if (resolveInPatch() == nullptr)
        return;
    setValue(metapatch_slot_bytes(body, coords.section, coords.slot)[coords.parameter], coords.parameter);
}

namespace {

// The status bar's text for a parameter. A Matrix knob also says what it
// moves in this patch (the destinations of its macro's mappings), and the
// Morph whether turning it changes anything.
juce::String statusText(const metapatch_param_t* param, metapatch_param_coords_t coords, const metapatch_t* patch)
{
    const juce::String text = ppeText(param->description);
    const bool matrix = coords.section == metapatch_section_general
                        && (coords.slot == metapatch_block_macros || coords.slot == metapatch_block_macros2);
    if (!matrix || patch == nullptr)
        return text;
    constexpr uint8_t morph = 11; // between the eleventh and the twelfth macro
    if (coords.slot == metapatch_block_macros && coords.parameter == morph)
        return text + (ppeMorphMovesTheSound(patch) ? ". In this patch it moves the macros set apart in the alternate Matrix"
                                                    : ". In this patch both Matrices hold the same positions");
    // The Morph occupies index 11 of the first Matrix, so later parameters move down by one: 10
    // gives k 10, 12 gives 11 and 14 gives 13. The second Matrix has no such gap, and its index is
    // used directly.
    const int k = coords.slot == metapatch_block_macros && coords.parameter > morph ? coords.parameter - 1
                                                                                    : coords.parameter;
    if (k < 0 || k >= 14)
        return text;
    const juce::String moves = ppeSourceDestinations(uint8_t(metapatch_source_macro1 + k), patch);
    return text + (moves.isEmpty() ? juce::String(". Moves nothing in this patch") : ". Moves " + moves);
}

} // namespace

void PPEParamComponent::mouseEnter(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    hovered = true;
    editor.setStatus(ppeText(param->name), statusText(param, coords, editor.getPatch()));
}

void PPEParamComponent::mouseExit(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    hovered = false;
    editor.clearStatus();
}

// JUCE keeps sending drag events to the pressed component wherever the pointer goes, so the flag
// is worked out from the position. The status bar is left alone here.
void PPEParamComponent::trackHoverWhileDragging(const juce::MouseEvent& e)
{
    const bool over = isOver(e.getPosition());
    if (over != hovered)
    {
        hovered = over;
        repaint();
    }
}

void PPEParamComponent::openContextMenu(const juce::MouseEvent& e, juce::PopupMenu menu,
                                        std::function<void(int)> onResult)
{
    // Runs even for an empty menu, in which case nothing is shown and onResult is never called.
    mouseExit(e);
    if (menu.getNumItems() > 0)
        ppeShowMenu(*this, std::move(menu), ppeMenuOptions(*this), std::move(onResult));
}

// Over the row without a known value the status stays as it was. Off the row the parameter's texts
// return only while hovered, so a late call cannot refill a status already cleared.
void PPEParamComponent::showRowStatus(bool overRow, bool known, const juce::String& title, const juce::String& text)
{
    if (overRow)
    {
        if (known)
            editor.setStatus(title, text);
    }
    else if (hovered)
        editor.setStatus(ppeText(param->name), statusText(param, coords, editor.getPatch()));
}

void PPEParamComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::backgroundColourId));
}

PPETimer::~PPETimer()
{
    // Stopped here because the callback member is destroyed before the base class destructor runs.
    stopTimer();
}

void PPETimer::timerCallback()
{
    // Calling an empty std::function would throw. The timer keeps firing until stopped, so a
    // one-shot callback has to stop it itself.
    if (callback)
        callback();
}
