/*
 * Turns a stored byte, or a pair of them, into text drawn in a drop-down box, and a menu choice
 * back into an edit of the patch. Values arrive through setValue, which only looks up texts;
 * choices arrive through the menu's result handler, which stores the value itself and then sends
 * it. A press sets pressed and menuOpen, and the handler must call menuClosed first to release
 * them, since the menu returns before a choice is made. Painting, the tooltip and the hover rows
 * share one layout, so a change to the sizes in one place has to be followed in the others.
 */
#include "gui/controls/PPEParamSelector.h"

#include "gui/PPEColourScheme.h"
#include "gui/PPEFonts.h"
#include "gui/controls/PPEMenus.h"
#include "gui/controls/PPEText.h"
#include "gui/views/PPEValueMenus.h"

#include <algorithm>
#include <cmath>

namespace {

// Shorter forms of words that value names use, for drop-downs too narrow for
// the whole name: the first that fits is shown, the whole name on hover.
juce::String abbreviated(juce::String text)
{
    static const char* const words[][2] = {
        {"Controller", "Ctrl"}, {"controller", "ctrl"}, {"Low-pass", "LP"},   {"High-pass", "HP"},
        {"Band-pass", "BP"},    {"Band-stop", "BS"},    {"channel", "ch."},   {"Channel", "Ch."},
        {"resonator", "res."},  {"Resonator", "Res."},  {"Envelope", "Env"},  {"envelope", "env"},
        {"Advanced", "Adv."},   {"oscillator", "osc"},  {"Oscillator", "Osc"}, {"Velocity", "Vel"},
        {"velocity", "vel"},    {"Aftertouch", "AT"},   {"Expression", "Expr"}, {"Modulation", "Mod"},
        {"modulation", "mod"},  {"Keyboard", "Key"},    {"Sequencer", "Seq"}, {"sequencer", "seq"},
        {"Random", "Rnd"},      {"random", "rnd"},      {"Triangle", "Tri"},  {"triangle", "tri"},
        {"Sawtooth", "Saw"},    {"sawtooth", "saw"},    {"Square", "Sqr"},    {"square", "sqr"},
        {"Internal", "Int"},    {"External", "Ext"},    {"noise", "n."},      {"Stereo", "St."},
        {"Arpeggiator", "Arp"}, {"Trigger", "Trig"},    {"Note played", "Note"}, {"Up and Down", "Up/Down"},
        {"bus (post-FX)", "post"}, {"bus (pre-FX)", "pre"}, {"Sync (", "Sync "}, {"SAWSWARM", "SWARM"},
    };
    // Replacements run in table order, each on the result of the one before, and match case, which
    // is why many words are listed in both spellings.
    for (const auto& w : words)
        text = text.replace(w[0], w[1]);
    // The "Sync (" pair takes away an opening bracket only: "Sync (1/4)" becomes "Sync 1/4)" and
    // loses the stray bracket here. Text that still holds an opening bracket keeps both.
    if (text.containsChar(')') && !text.containsChar('('))
        text = text.removeCharacters(")");
    // A maker's name before a model's code in capitals: the code alone.
    const auto last = text.fromLastOccurrenceOf(" ", false, false);
    // The last word must hold a capital letter, because digits also equal their own upper case:
    // "Step 100" would otherwise shrink to "100". A single word comes back as the whole text and
    // needs no cutting.
    if (last.length() >= 3 && last != text && last.toUpperCase() == last && last.containsAnyOf("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        return last;
    return text;
}

// The last resort before an ellipsis, for the narrowest boxes (the matrix
// view's cells): shorter words still, applied to the abbreviated form.
juce::String terse(juce::String text)
{
    static const char* const words[][2] = {
        {"Audio input", "Input"},        {"Up/Down", "U/D"},          {"Converge/Diverge", "Conv/Div"},
        {"Penultimate note", "2nd last note"}, {"Last note released", "Last note off"},
        {"Note transition", "Note trans."}, {"Ring-modulated sine", "Ring-mod. sin"}, {"Chaotic feedback", "Chaotic fb"},
    };
    // The keys are matched against abbreviated text, so "Up and Down" is caught here as "Up/Down"
    // and ends as "U/D". Changing a short form in abbreviated can stop a pair here from matching.
    for (const auto& w : words)
        text = text.replace(w[0], w[1]);
    return text;
}

float textWidth(const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat(text);
}

juce::String moduleShortName(unsigned moduleId)
{
    // An id past the end gives an empty name. Callers may cast a negative id to unsigned, which
    // becomes a huge number and is caught by the same comparison.
    const auto& list = metapatch_type_module_list;
    return moduleId < list.choice_count ? ppeText(list.choices[moduleId].short_name) : juce::String();
}

// Top of the menu's target row; a transformed widget (the matrix view turns
// some) places it half a widget lower.
int transformedRowTop(const juce::Component& c, int top)
{
    return c.getTransform().isIdentity() ? top : top + c.getHeight() / 2;
}

juce::Rectangle<int> menuTargetArea(const juce::Component& c, int top, int height)
{
    // Screen coordinates, two pixels in from the left and right edges like inColumns. The width is
    // held at zero for a widget narrower than four pixels.
    const auto screen = c.getScreenPosition();
    return {screen.x + 2, screen.y + transformedRowTop(c, top), std::max(c.getWidth() - 4, 0), height};
}

bool inColumns(const juce::Component& c, juce::Point<int> p)
{
    return p.x >= 2 && p.x < c.getWidth() - 2;
}

} // namespace

// ---- PPEParamDropDown ------------------------------------------------------

void PPEParamDropDown::updateHoverStatus(juce::Point<int> pos, bool forced)
{
    // The status changes only when the pointer crosses the edge of the value row, not on every
    // move. mouseExit leaves overValueRow as it was, so the next entry passes forced to show the
    // right texts even if the flag happens to match.
    const bool over = valueRowRows().contains(pos.y) && inColumns(*this, pos);
    if (over == overValueRow && !forced)
        return;
    overValueRow = over;
    showValueStatus(over);
}

void PPEParamDropDown::mouseMove(const juce::MouseEvent& e)
{
    updateHoverStatus(e.getPosition(), false);
}

void PPEParamDropDown::mouseEnter(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    PPEParamComponent::mouseEnter(e);
    updateHoverStatus(e.getPosition(), true);
    repaintForHover();
}

void PPEParamDropDown::mouseExit(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    PPEParamComponent::mouseExit(e);
    repaint();
}

void PPEParamDropDown::mouseDrag(const juce::MouseEvent& e)
{
    // The painted press needs both pressed and hovered, so hovering has to be followed during a
    // drag as well.
    if (e.mods.isLeftButtonDown())
        trackHoverWhileDragging(e);
}

void PPEParamDropDown::mouseUp(const juce::MouseEvent& e)
{
    // While a menu is open the press stays down after the button is released, and menuClosed ends
    // it. Without a menu, as for a parameter with no type, the press ends here.
    if (e.mods.isLeftButtonDown() && !menuOpen)
    {
        pressed = false;
        repaint();
    }
}

// Clears the state but does not repaint, so each result handler must repaint on every path after
// calling it.
void PPEParamDropDown::menuClosed()
{
    menuOpen = pressed = false;
    if (isEnabled())
        editor.clearStatus();
    hovered = false;
}

// ---- PPEParamSelector ------------------------------------------------------

PPEParamSelector::PPEParamSelector(PPEEditor& e, metapatch_param_coords_t c, const metapatch_param_t& p)
    : PPEParamDropDown(e, c, p)
{
    // The widget is drawn from a cached image until repaint is called, so any change to what paint
    // reads must lead to a repaint.
    setBufferedToImage(true);
    if (const auto* type = p.type)
    {
        isModuleType = type->role == metapatch_role_module_kind;
        isValueSource = type->role == metapatch_role_value_source;
        isGateSource = type->role == metapatch_role_gate_source;
        isTriggerSource = type->role == metapatch_role_trigger_source;
        hasFeedback = isValueSource || isGateSource || isTriggerSource;
        // Must be set before updateText below, which picks the long or the short name by it.
        showFullName = isValueSource && c.section == metapatch_section_mappings;
        updateText();
    }
}

void PPEParamSelector::timerCallback()
{
    // Stopping first makes the timer fire once for each repaintSoon.
    stopTimer();
    repaint();
}

// Gathers changes that come close together into one repaint. A running timer is not restarted, so
// a steady stream of changes cannot put the repaint off for ever.
void PPEParamSelector::repaintSoon()
{
    if (!isTimerRunning())
        startTimer(repaintDelayMs);
}

void PPEParamSelector::setValue(uint8_t v, uint8_t)
{
    // Only stored and shown, not sent: an edit coming from the patch must not go back to it as a
    // new one.
    value = v;
    updateText();
}

void PPEParamSelector::setSelected(bool s)
{
    selected = s;
    repaint();
}

void PPEParamSelector::updateText()
{
    const auto* type = param->type;
    if (type == nullptr)
    {
        valid = false;
        text.clear();
    }
    else
    {
        // A value outside the list leaves the previous text in place, and paint draws it at a
        // quarter of its opacity. With five choices, 4 is the last valid value and 7 keeps the old
        // name, faint.
        valid = value >= 0 && uint64_t(value) < type->choice_count && type->choices != nullptr;
        if (valid)
            text = ppeText(showFullName ? type->choices[value].name : type->choices[value].short_name);
    }
    repaintSoon();
}

int PPEParamSelector::rowTop() const
{
    // The tab sits at the top of the widget, the box in the middle. The box's height is the one
    // paint last stored in valueRow.
    return isModuleType ? 2 : (std::max(getHeight() - 4, 0) - valueRow.getHeight()) / 2 + 2;
}

int PPEParamSelector::rowHeight() const
{
    return isModuleType ? 16 : valueRow.getHeight();
}

juce::Range<int> PPEParamSelector::valueRowRows() const
{
    // The range leaves out its end. A box 20 pixels high has 16 inside its margins and a row of
    // 16, giving 2 up to 18.
    const int inner = std::max(getHeight() - 4, 0);
    if (isModuleType)
        return {2, 2 + inner / 2 + 8};
    const int top = (inner - valueRow.getHeight()) / 2 + 2;
    return {top, top + valueRow.getHeight()};
}

void PPEParamSelector::showValueStatus(bool over)
{
    // Indexed only when valid, since value may lie past the end of the list.
    const auto* choice = valid ? &param->type->choices[value] : nullptr;
    showRowStatus(over, valid, choice != nullptr ? ppeText(choice->name) : juce::String(),
                  choice != nullptr ? ppeText(choice->description) : juce::String());
}

juce::PopupMenu PPEParamSelector::buildChoiceMenu()
{
    if (param->type == nullptr)
        return {};
    return valueChoiceSubMenu(*param->type, value, editor.getPatch(), nullptr);
}

// A dismissed menu returns 0 and only releases the press. Picking the value already shown sends
// nothing, so it makes no edit. A new value is stored and drawn at once, without waiting for
// setValue to report it.
void PPEParamSelector::handleChoiceResult(int id)
{
    menuClosed();
    const auto* type = param->type;
    const int index = id & ~PPEMenuIds::choice;
    if (id > 0 && type != nullptr && index < 129 && uint64_t(index) < type->choice_count && index != value)
    {
        value = index;
        sendValue(uint8_t(index));
        updateText();
    }
    else
        repaintSoon();
}

// Each modulator source maps to its own slot, counted from metapatch_source_mod1: the source three
// after it gives slot 3. All the macro sources lead to the one macros block. When the result is
// false, module is left untouched.
bool PPEParamSelector::moduleOfSource(PPEModuleWord& module) const
{
    if (!isValueSource)
        return false;
    if (value >= metapatch_source_mod1 && value <= metapatch_source_mod16)
        module = ppeModuleWord(metapatch_section_mod, uint8_t(value - metapatch_source_mod1));
    else if (value >= metapatch_source_macro1 && value <= metapatch_source_macro14)
        module = ppeModuleWord(metapatch_section_general, metapatch_block_macros);
    else
        return false;
    return true;
}

juce::PopupMenu PPEParamSelector::buildContextMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Reset");
    PPEModuleWord module = 0;
    if (moduleOfSource(module))
    {
        const auto c = ppeModuleCoords(module);
        menu.addItem(2, "Go to " + moduleShortName(metapatch_module_ids[c.section][c.slot]));
    }
    // The range check makes the cast to a byte exact.
    if (isValueSource && value >= 0 && value < 256)
        editor.addMidiMappingMenu(menu, uint8_t(value), true, "MIDI Mapping for %N");
    return menu;
}

void PPEParamSelector::handleContextResult(int id)
{
    // The module is looked up again rather than kept from buildContextMenu, because the value can
    // change while the menu is open.
    PPEModuleWord module = 0;
    if (id == 1)
        sendReset();
    else if (id == 2 && moduleOfSource(module))
        editor.selectModule(module);
}

void PPEParamSelector::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // Tested before the left button, because on macOS a click with Ctrl held is a left click that
    // also asks for the context menu.
    if (e.mods.isPopupMenu())
    {
        openContextMenu(e, buildContextMenu(), [this](int id) { handleContextResult(id); });
        return;
    }
    if (!e.mods.isLeftButtonDown())
        return;
    pressed = true;
    repaintSoon();
    if (param->type == nullptr)
        return;
    const auto options = ppeMenuOptions(*this)
                             .withTargetScreenArea(menuTargetArea(*this, rowTop(), rowHeight()))
                             .withStandardItemHeight(16);
    // Set before the menu is shown, so that the mouseUp belonging to this click leaves the press
    // down.
    menuOpen = true;
    ppeShowMenu(*this, buildChoiceMenu(), options, [this](int id) { handleChoiceResult(id); });
}

void PPEParamSelector::updateFeedback(const synth_voice_feedback_t* snapshot)
{
    if (!hasFeedback || snapshot == nullptr)
        return;
    // Starts from the present level, so a value outside the range of its kind of source counts as
    // no change.
    float level = feedbackLevel;
    if (isValueSource && value >= 0 && value < synth_value_source_count)
        level = snapshot->sources[value];
    else if (isGateSource && value >= 0 && value <= 10)
        level = snapshot->gates[value] != 0 ? 1.0f : 0.0f;
    else if (isTriggerSource && value >= 0 && value < synth_trigger_flag_count)
    {
        // Unsigned subtraction stays right when the clock wraps: a trigger at 4294967291 and a
        // time of 5 give 10.
        const uint32_t elapsed = snapshot->time - snapshot->trigger_times[value];
        // A straight fade after the trigger: 0.998 at 1, 0.5 at 250, 0.002 at 499 and dark from
        // 500. An elapsed time of 0 is dark too.
        level = elapsed >= 1 && elapsed <= 499 ? 1.0f - 0.002f * float(elapsed) : 0.0f;
    }
    if (level == feedbackLevel)
        return;
    // The level tints the frame: a change too small to alter its colour (a
    // slow source's drift) is not drawn. Repainted straight away, as a knob's
    // feedback is (the window draws at its next frame).
    const auto shade = [](float l) { return std::isfinite(l) ? int(juce::jlimit(0.0f, 1.0f, l) * 64.0f) : 0; };
    // Levels fall into 64 steps: 0.50 and 0.51 both give 32 and draw nothing, 0.52 gives 33 and is
    // drawn. The level is stored even when not drawn, so a slow drift is still drawn when it
    // crosses a step. The first live level is drawn in any case.
    const bool shows = !feedbackLive || shade(level) != shade(feedbackLevel);
    feedbackLive = true;
    feedbackLevel = level;
    if (shows)
        repaint();
}

// Takes the tint off the frame: paint ignores the level while feedbackLive is false.
void PPEParamSelector::flushFeedback()
{
    if (hasFeedback && feedbackLive)
    {
        feedbackLive = false;
        repaint();
    }
}

// Besides drawing, the box branch stores valueRow, which the hover rows and the menu's position
// read. The tab branch returns before that, so those methods use fixed numbers for a tab.
void PPEParamSelector::paint(juce::Graphics& g)
{
    const auto bg = findColour(PPEColourId::backgroundColourId);
    g.fillAll(bg);
    const int width = getWidth(), height = getHeight();
    const bool active = pressed && hovered;
    if (isModuleType)
    {
        const int W = width - 4;
        const int T = W >= 5 ? W : 4;
        const auto accent = findColour(PPEColourId::accentColourId);
        const auto accentLight = findColour(PPEColourId::accentLightColourId);
        const auto c1 = selected ? accent : accentLight, c2 = selected ? accentLight : accent;
        // The tab starts four pixels above the widget, so its upper rounded corners are clipped
        // away and only the lower ones show, at row 18. T is at least 4, which keeps the width
        // from going negative.
        const juce::Rectangle<float> tab(4.0f, -4.0f, float(T - 4), 22.0f);
        if (active)
            g.setGradientFill(juce::ColourGradient(c1, 2.0f, 0.0f, c2, 2.0f, 10.0f, false));
        else
            g.setColour(c1);
        g.fillRoundedRectangle(tab, 2.0f);
        // The text colour made for the tab's fill: the accent's for the
        // selected tab (and the preview of a press), the light accent's
        // otherwise.
        const bool onAccent = active || selected;
        const auto textColour = findColour(onAccent ? PPEColourId::accentTextColourId : PPEColourId::accentLightTextColourId);
        g.setColour(textColour);
        const auto fitted = getFittedText();
        g.setFont(PPEFonts::bold(fitted.fontHeight, -0.04f).withHorizontalScale(fitted.horizontalScale));
        g.drawText(fitted.text, fitted.area, juce::Justification::centredLeft, true);
        juce::Path arrow;
        arrow.addTriangle(float(T - 9), 8.0f, float(T - 3), 8.0f, float(T - 6), 12.0f);
        g.fillPath(arrow);
        return;
    }

    // Up to a height of 36 the font stays at 11; from 37 on it grows, without a visible jump, as
    // 30% of 37 is 11.1. A height of 40 gives a font of 12, a gap of 5.4, a row of 17 and a top of
    // 11. getFittedText repeats these sums and must stay in step.
    const float f = height >= 37 ? float(height) * 0.3f : 11.0f;
    const float c = std::max(0.18f * f, 2.0f);
    const float gap = std::max(0.45f * f, 5.0f);
    const int W = std::max(width - 4, 0), H = std::max(height - 4, 0);
    const int h = int(gap + f);
    const int y = (H - h) / 2 + 2;
    valueRow = {3, y, W - 2, h};

    const auto accent = findColour(PPEColourId::accentColourId);
    const auto b = pressed   ? accent
                   : hovered ? findColour(PPEColourId::valueLightColourId)
                             : findColour(PPEColourId::valueColourId).interpolatedWith(bg, 0.67f);
    const auto row = valueRow.toFloat();
    if (active)
    {
        g.setColour(accent);
        g.fillRoundedRectangle(row, c);
    }
    auto outline = active ? accent : b;
    // The feedback tints the outline alone, not the arrow, and gives way to the colour of a press.
    // A level that is not finite counts as 0.
    if (!pressed && hasFeedback && feedbackLive)
        outline = outline.interpolatedWith(accent, juce::jlimit(0.0f, 1.0f, std::isfinite(feedbackLevel) ? feedbackLevel : 0.0f));
    g.setColour(outline);
    g.drawRoundedRectangle(row, c, c);

    g.setColour(active ? findColour(PPEColourId::accentTextColourId) : b);
    const float a = std::max(0.8f * f, 9.0f);
    const float R = float(3 + W - 2), m = float(y) + float(h) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle(R - a, m - c, R - 0.33f * a, m - c, R - 0.66f * a, m + c);
    g.fillPath(arrow);

    const auto textColour = findColour(active ? PPEColourId::accentTextColourId : PPEColourId::textColourId);
    g.setColour(textColour.withMultipliedAlpha(valid ? 1.0f : 0.25f));
    const auto fitted = getFittedText();
    g.setFont(PPEFonts::bold(fitted.fontHeight, -0.03f).withHorizontalScale(fitted.horizontalScale));
    g.drawText(fitted.text, fitted.area, juce::Justification::centredLeft, true);
}

// Works from the widget's size alone, so paint and getTooltip reach the same answer without
// sharing stored state.
PPEParamSelector::FittedText PPEParamSelector::getFittedText() const
{
    const int width = getWidth(), height = getHeight();
    FittedText fitted;
    float base = 0.0f, kerning = 0.0f;
    if (isModuleType)
    {
        // Up to the tab's arrow.
        const int W = width - 4;
        const int T = W >= 5 ? W : 4;
        // The text starts at 7 and ends at T - 10, one pixel before the arrow's left corner at T -
        // 9.
        fitted.area = {7, 2, std::max(T - 10 - 7, 0), 16};
        base = 10.0f;
        kerning = -0.04f;
    }
    else
    {
        const float f = height >= 37 ? float(height) * 0.3f : 11.0f;
        const float gap = std::max(0.45f * f, 5.0f);
        const int H = std::max(height - 4, 0);
        const int G = int(gap);
        const int k = std::max(int(gap - 5.0f), 0);
        // In a box 100 wide and 20 high, G is 5 and k is 0: the text runs from 7 to 86, and the
        // arrow begins at 88.
        fitted.area = {G + 2, (H - 16) / 2 + 2 + k, std::max(std::max(width - 4, 7) - 7 - 2 * G, 0),
                       std::max(16 - 2 * k, 0)};
        base = f;
        kerning = -0.03f;
    }

    // The whole text, then the shorter forms, each from the widget's font
    // down to the least legible one.
    juce::StringArray forms {text};
    // The order is the order of preference, and the unshortened text must come first. Forms that
    // change nothing are left out, so they are not measured twice.
    forms.addIfNotAlreadyThere(abbreviated(text));
    forms.addIfNotAlreadyThere(terse(abbreviated(text)));
    if (isModuleType && valid && coords.section < metapatch_section_count)
    {
        const auto& section = metapatch_sections[coords.section];
        // A module kind's value also indexes its section's modules. This name comes last, so it is
        // used only when the forms made from the text do not fit.
        if (value < section.kind_count && section.modules != nullptr)
            forms.addIfNotAlreadyThere(abbreviated(ppeText(section.modules[value].short_name)));
    }
    const float room = float(fitted.area.getWidth());
    const float least = std::min(base, minFontHeight);
    // Each form is shrunk and then narrowed before the next is tried, so a whole name in small,
    // narrow letters wins over an abbreviation at full size.
    for (const auto& form : forms)
    {
        // A tab tries 10, 9.5, 9 and 8.5. Halves are exact in floating point, so the least size
        // itself is tried.
        for (float h = base; h >= least; h -= 0.5f)
            if (textWidth(PPEFonts::bold(h, kerning), form) <= room)
            {
                fitted.text = form;
                fitted.fontHeight = h;
                fitted.whole = form == text;
                return fitted;
            }
        // At the least size, letters a little narrower still read, and the
        // text may come up to the box's outline and the arrow.
        const auto wider = isModuleType ? fitted.area : fitted.area.withTrimmedLeft(-2).withTrimmedRight(-1);
        // The area grows by three pixels and the letters shrink to 85%: a room of 79 becomes 82
        // and takes text up to about 96 pixels wide.
        if (textWidth(PPEFonts::bold(least, kerning).withHorizontalScale(minHorizontalScale), form)
            <= float(wider.getWidth()))
        {
            fitted.area = wider;
            fitted.text = form;
            fitted.fontHeight = least;
            fitted.horizontalScale = minHorizontalScale;
            fitted.whole = form == text;
            return fitted;
        }
    }
    // Nothing fits: the last form is used in the area that was not widened, and drawText ends it
    // with an ellipsis.
    fitted.text = forms[forms.size() - 1];
    fitted.fontHeight = least;
    fitted.horizontalScale = minHorizontalScale;
    fitted.whole = false;
    fitted.cut = true;
    return fitted;
}

juce::String PPEParamSelector::getTooltip()
{
    // The comparison is with the text, which is the short name unless showFullName is set, so a
    // short name shown whole brings up no tooltip.
    if (!valid || param->type == nullptr || getFittedText().whole)
        return {};
    return ppeText(param->type->choices[value].name);
}

// ---- PPEParamDestinationSelector -------------------------------------------

PPEParamDestinationSelector::PPEParamDestinationSelector(PPEEditor& e, metapatch_param_coords_t c,
                                                         const metapatch_param_t& p)
    : PPEParamDropDown(e, c, p)
{
    setBufferedToImage(true);
    updateDestinationText();
}

// The two bytes arrive in separate calls, so for a moment a new module can be paired with the old
// position. updateDestinationText has to cope with such a pair.
void PPEParamDestinationSelector::setValue(uint8_t v, uint8_t index)
{
    if (index == metapatch_mapping_destination_module)
        destinationModule = v;
    else if (index == metapatch_mapping_destination_param)
        destinationPosition = v;
    updateDestinationText();
}

void PPEParamDestinationSelector::updateDestinationText()
{
    // When the pair leads nowhere the old texts stay and are drawn faint.
    valid = false;
    if (destinationModule >= 0 && destinationModule < metapatch_module_id_count)
    {
        const auto m = metapatch_module_coords_of_id[destinationModule];
        // The name depends on the kind of module now in the slot, not on the two bytes alone, so
        // the text must be looked up again when that kind changes.
        const auto* kind = metapatch_module_of_slot(editor.getPatch()->body, m.section, m.slot);
        if (kind != nullptr && destinationPosition >= 0 && uint64_t(destinationPosition) < kind->modulatable_count)
        {
            // The position is not a parameter number but a place in the kind's modulatable list.
            // An entry below param_count is a parameter; one from metapatch_output_base up is an
            // output, so the base plus 2 means outputs[2].
            const int entry = kind->modulatable[destinationPosition];
            const char *name = nullptr, *description = nullptr;
            if (uint64_t(entry) < kind->param_count)
            {
                name = kind->params[entry].name;
                description = kind->params[entry].description;
                valid = true;
            }
            else if (entry >= metapatch_output_base && uint64_t(entry - metapatch_output_base) < kind->output_count)
            {
                name = kind->outputs[entry - metapatch_output_base].name;
                description = kind->outputs[entry - metapatch_output_base].description;
                valid = true;
            }
            if (valid)
            {
                moduleText = ppeText(metapatch_type_module_list.choices[destinationModule].name);
                paramText = ppeText(name);
                statusTitle = moduleText + " > " + paramText;
                statusText = ppeText(description);
            }
        }
    }
    repaint();
}

juce::Range<int> PPEParamDestinationSelector::valueRowRows() const
{
    const int top = (std::max(getHeight() - 4, 0) - 16) / 2 + 2;
    return {top, top + 16};
}

void PPEParamDestinationSelector::showValueStatus(bool over)
{
    showRowStatus(over, valid, statusTitle, statusText);
}

juce::PopupMenu PPEParamDestinationSelector::buildDestinationMenu()
{
    if (param->type == nullptr)
        return {};
    return mappingDestinationSubMenu(uint8_t(destinationModule), uint8_t(destinationPosition), editor.getPatch());
}

void PPEParamDestinationSelector::handleDestinationResult(int id)
{
    menuClosed();
    // The id carries the module in its second byte and the position in its lowest: 0x0305 is
    // module 3, position 5.
    const int module = (id >> 8) & 0xff, position = id & 0xff;
    if (id <= 0 || position >= 129 || module >= metapatch_module_id_count)
    {
        repaint();
        return;
    }
    // The position is held by the parameter right after the module's, in the same slot.
    const metapatch_param_coords_t next {coords.section, coords.slot, uint8_t(coords.parameter + 1)};
    if (module != destinationModule)
    {
        destinationModule = module;
        // The module goes first and the position follows only if it differs. Grouping is on just
        // for the position's edit and is switched off at once, so that it does not reach later
        // edits.
        sendValue(uint8_t(module));
        if (position != destinationPosition)
        {
            destinationPosition = position;
            editor.setEditGrouping(true);
            editor.submitEdit(ppeSetEdit(next, uint8_t(position)));
            editor.setEditGrouping(false);
        }
        updateDestinationText();
    }
    else if (position != destinationPosition)
    {
        destinationPosition = position;
        editor.submitEdit(ppeSetEdit(next, uint8_t(position)));
        updateDestinationText();
    }
    else
        repaint();
}

juce::PopupMenu PPEParamDestinationSelector::buildContextMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Go to " + moduleShortName(unsigned(destinationModule)));
    return menu;
}

void PPEParamDestinationSelector::handleContextResult(int id)
{
    // The id is checked here because it indexes a table, while the menu's label copes with any
    // value.
    if (id == 1 && destinationModule >= 0 && destinationModule < metapatch_module_id_count)
        editor.selectModule(ppeModuleWord(metapatch_module_coords_of_id[destinationModule]));
}

void PPEParamDestinationSelector::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    if (e.mods.isPopupMenu())
    {
        openContextMenu(e, buildContextMenu(), [this](int id) { handleContextResult(id); });
        return;
    }
    if (!e.mods.isLeftButtonDown())
        return;
    pressed = true;
    repaint();
    if (param->type == nullptr)
        return;
    // The menu's target is 18 high, one pixel more above and below than the hover row: 1 up to 19
    // in a widget 20 high.
    const int top = (std::max(getHeight() - 4, 0) - 18) / 2 + 2;
    const auto options =
        ppeMenuOptions(*this).withTargetScreenArea(menuTargetArea(*this, top, 18)).withStandardItemHeight(16);
    menuOpen = true;
    ppeShowMenu(*this, buildDestinationMenu(), options, [this](int id) { handleDestinationResult(id); });
}

void PPEParamDestinationSelector::paint(juce::Graphics& g)
{
    const auto bg = findColour(PPEColourId::backgroundColourId);
    g.fillAll(bg);
    const int width = getWidth(), height = getHeight();
    const bool active = pressed && hovered;
    // Unlike the selector's box, the font is a third of the height from 37 up: 45 gives a font of
    // 15, a row of 20 and a top of 12.
    const float f = height > 36 ? float(height) / 3.0f : 11.0f;
    const int h = int(5.0f + f);
    const int H = std::max(height - 4, 0);
    const int y = (H - h) / 2 + 2;
    const juce::Rectangle<float> row(3.0f, float(y), float(std::max(width - 6, 0)), float(h));
    const auto accent = findColour(PPEColourId::accentColourId);
    const auto b = pressed   ? accent
                   : hovered ? findColour(PPEColourId::valueLightColourId)
                             : findColour(PPEColourId::valueColourId).interpolatedWith(bg, 0.67f);
    if (active)
    {
        g.setColour(accent);
        g.fillRoundedRectangle(row, 2.0f);
    }
    g.setColour(active ? accent : b);
    g.drawRoundedRectangle(row, 2.0f, 2.0f);

    g.setColour(active ? findColour(PPEColourId::accentTextColourId) : b);
    const float R = float(width - 3), m = float(y) + float(h) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle(R - 9.0f, m - 2.0f, R - 3.0f, m - 2.0f, R - 6.0f, m + 2.0f);
    g.fillPath(arrow);

    const float alpha = valid ? 1.0f : 0.25f;
    const int textY = (H - 16) / 2 + 2;
    const auto moduleFont = PPEFonts::bold(f, -0.03f);
    g.setColour(findColour(active ? PPEColourId::accentTextColourId : PPEColourId::valueColourId).withMultipliedAlpha(alpha));
    g.setFont(moduleFont);
    g.drawText(moduleText, 7, textY, std::max(width - 21, 0), 16, juce::Justification::centredLeft, true);
    // The parameter's name starts two pixels after the module's. At a width of 150 with a module
    // name of 50, it runs from 59 to 136, and the arrow begins at 138. A long module name takes
    // its room down to zero.
    const int E = PPEFonts::textWidth(moduleFont, moduleText);
    g.setColour(findColour(active ? PPEColourId::accentTextColourId : PPEColourId::textColourId).withMultipliedAlpha(alpha));
    g.setFont(PPEFonts::plain(f, -0.03f));
    g.drawText(paramText, E + 9, textY, std::max((width >= 12 ? width - 4 : 7) - E - 19, 0), 16,
               juce::Justification::centredLeft, true);
}
