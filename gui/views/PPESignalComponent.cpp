/*
 * Draws the patch's signal flow as a row of clickable boxes over a background that paints the
 * wires between them. refreshFromPatch turns module kinds and bus choices into box texts and
 * effectPlacement, and resized turns that placement into box positions, from which the background
 * works out the ends of its wires. The brightness of each wire comes from wireLevels, filled from
 * the mix bytes of the patch until updateFeedbackLevels stores a live level; levelsFromFeedback
 * then keeps the patch from overwriting it until endFeedback. Clicks on the boxes go to the
 * editor, while setSelectedModule and setMonitorPoint bring the highlights back.
 */
#include "gui/views/PPESignalComponent.h"

#include "gui/PPEColourScheme.h"
#include "patch/catalogue.h"

#include <cstring>

namespace
{

constexpr int longPressMilliseconds = 200;

int centreY(const juce::Component& c) { return c.getY() + c.getHeight() / 2; }

// Slots of a section lie stride bytes apart. For sections 1 and 2 this file reads index 0 as the
// module kind and, for effects, index 1 as the value of params[1]. Nothing is range checked, so
// callers must pass a valid section and slot.
uint8_t slotByte(const metapatch_t& patch, uint8_t section, uint8_t slot, uint8_t index)
{
    return patch.body[metapatch_section_offsets[section] + size_t(slot) * metapatch_sections[section].stride + index];
}

// A mask character is a space for no change, a value below 32 for a change of that one parameter,
// or anything above the space for a change of the whole area. So '!' counts here, while 5 and a
// space do not.
bool wholeArea(const uint8_t* mask, uint8_t section, uint8_t slot)
{
    return mask[metapatch_change_areas[section][slot]] >= 32 && mask[metapatch_change_areas[section][slot]] != ' ';
}

// True for a change of the whole area as well as for one of this parameter alone: with param 1,
// both '!' and 1 match, but 2 does not.
bool areaTouches(const uint8_t* mask, uint8_t section, uint8_t slot, uint8_t param)
{
    const uint8_t m = mask[metapatch_change_areas[section][slot]];
    return m != ' ' && (m >= 32 || m == param);
}

} // namespace

// ---------------------------------------------------------------------------

PPESignalComponent::ModuleComponent::ModuleComponent(PPEEditor& e, metapatch_module_coords_t c, uint32_t p)
    : editor(e), coords(c), point(p)
{
    setOpaque(true);
    longPressTimer.callback = [this]
    {
        // Stopping makes the timer fire once per press, and a stopped timer is also how mouseUp
        // recognises a long press.
        longPressTimer.stopTimer();
        editor.setMonitorPoint(int(point));
    };
}

PPESignalComponent::ModuleComponent::~ModuleComponent() = default;

void PPESignalComponent::ModuleComponent::setTexts(const juce::String& title, const juce::String& description)
{
    statusTitle = title;
    // Points 0 to 10 belong to the oscillators, effects, mix buses and reverb; only those boxes
    // get the hint.
    statusDescription = point <= 10 ? description + " (long press to monitor)" : description;
}

void PPESignalComponent::ModuleComponent::paint(juce::Graphics& g)
{
    auto fill = findColour(PPEColourId::accentLightColourId);
    auto textColour = findColour(PPEColourId::accentLightTextColourId);
    auto outline = findColour(PPEColourId::barBackgroundColourId);
    if (!active)
    {
        fill = fill.interpolatedWith(findColour(PPEColourId::accentColourId), 0.5f);
        // The text is blended with the fill that was already dimmed on the line above, so the
        // order of these lines affects the colour.
        textColour = textColour.interpolatedWith(fill, 0.5f);
        outline = outline.interpolatedWith(fill, 0.5f);
    }
    const int w = getWidth(), h = getHeight();
    g.fillAll(findColour(PPEColourId::accentColourId));
    const juce::Rectangle<float> box(2.0f, 2.0f, float(w - 4), float(h - 4));
    // A monitored box swaps its fill and text colours, while a selected one only gets a thicker
    // outline, so both states can show at once.
    g.setColour(monitored ? textColour : fill);
    g.fillRoundedRectangle(box, 2.0f);
    g.setColour(outline);
    g.drawRoundedRectangle(box, 2.0f, selected ? 3.0f : 2.0f);
    g.setColour(monitored ? fill : textColour);
    g.setFont(juce::Font(12.0f, juce::Font::bold).withExtraKerningFactor(-0.03f));
    g.drawFittedText(text, 5, 5, w - 10, h - 10, juce::Justification::centred, 1);
}

void PPESignalComponent::ModuleComponent::mouseEnter(const juce::MouseEvent&)
{
    if (isEnabled())
        editor.setStatus(statusTitle, statusDescription);
}

void PPESignalComponent::ModuleComponent::mouseExit(const juce::MouseEvent&)
{
    if (isEnabled())
        editor.clearStatus();
}

void PPESignalComponent::ModuleComponent::mouseDown(const juce::MouseEvent& e)
{
    if (isEnabled() && e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown())
        longPressTimer.startTimer(longPressMilliseconds);
}

void PPESignalComponent::ModuleComponent::mouseUp(const juce::MouseEvent&)
{
    // Must be read before the timer is stopped. Still running means released within 200 ms, so the
    // module is selected; otherwise the press was long, or was not a plain left click and never
    // started the timer.
    const bool shortClick = longPressTimer.isTimerRunning();
    longPressTimer.stopTimer();
    // Sent on every release, so monitoring ends with the press that began it.
    editor.setMonitorPoint(int(noMonitorPoint));
    if (shortClick)
        editor.selectModule(ppeModuleWord(coords));
}

// ---------------------------------------------------------------------------

PPESignalComponent::PPESignalComponent(PPEEditor& e)
    : background(*this),
      mainBox(e, {0, 2}, 8),
      auxBox(e, {0, 3}, 9),
      reverbBox(e, {0, 4}, 10),
      panBox(e, {0, 2}, noMonitorPoint),
      outBox(e, {0, 0}, noMonitorPoint),
      editor(e)
{
    setOpaque(true);
    background.setOpaque(true);
    // Added before the boxes so that it stays behind them; wires can then run underneath a box and
    // appear only in the gaps.
    addAndMakeVisible(background);
    for (uint8_t i = 0; i < 3; ++i)
    {
        oscillatorBoxes[i] = std::make_unique<ModuleComponent>(e, metapatch_module_coords_t{1, i}, i);
        addAndMakeVisible(*oscillatorBoxes[i]);
    }
    for (uint8_t k = 0; k < 5; ++k)
    {
        // Monitor points continue after the three oscillators, so the effects take 3 to 7.
        effectBoxes[k] = std::make_unique<ModuleComponent>(e, metapatch_module_coords_t{2, k}, 3u + k);
        addAndMakeVisible(*effectBoxes[k]);
    }
    // Pan shares the coordinates {0, 2} with Main, so a click on either selects the same module
    // and both are outlined together.
    const struct
    {
        ModuleComponent& box;
        const char* text;
        const char* title;
    } fixed[] = {{mainBox, "Main", "Mix (Main bus)"},
                 {auxBox, "Aux", "Mix (Aux bus)"},
                 {reverbBox, "Reverb", "Reverb"},
                 {panBox, "Pan", ""},
                 {outBox, "Out", ""}};
    for (const auto& f : fixed)
    {
        f.box.text = f.text;
        f.box.setTexts(f.title, {});
        f.box.active = true;
        addAndMakeVisible(f.box);
    }
}

PPESignalComponent::~PPESignalComponent() = default;

template <typename Visit> void PPESignalComponent::forEachBox(Visit&& visit)
{
    for (auto& b : oscillatorBoxes)
        visit(*b);
    for (auto& b : effectBoxes)
        visit(*b);
    for (auto* b : {&mainBox, &auxBox, &reverbBox, &panBox, &outBox})
        visit(*b);
}

// The usable width is cut into columns of an eleventh and gaps of a thirty-third, the height into
// three oscillator rows. At 670 by 66, c = 60, l = 20 and bh = 19, so the oscillators start at y =
// 5, 24 and 43, the main row at 9 and the aux row at 36. It also runs when an effect changes its
// bus, so it must depend only on the size and effectPlacement.
void PPESignalComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    background.setBounds(0, 0, W, H);

    const int A = juce::jmax(0, W - 10);
    const int c = A / 11, l = A / 33, e = H / 3;
    const int bw = c - 6, bh = e - 3;
    const int b = juce::jmax(0, H - 10) / 2;
    const int o = (2 * bh) / 3 + bh / 2;
    const int mainRow = b - o + 2, auxRow = b + 8, middleRow = (2 * b - o + 10) / 2;

    int R = A;
    // Hands out width from what is left, so a narrow view shrinks the later columns down to zero:
    // with 10 left, a request for 20 gets 10 and the next one gets 0.
    auto take = [&R](int want)
    {
        const int w = juce::jmin(R, want);
        R -= w;
        return w;
    };
    const int oscillatorColumn = take(c);
    const int gap1 = take(l);
    const int busColumn = take(c);
    int effectColumns[5];
    for (auto& column : effectColumns)
        column = take(c + 3);
    const int gap2 = take(l);
    const int s1 = oscillatorColumn + gap1, s2 = s1 + busColumn;

    for (int i = 0; i < 3; ++i)
        oscillatorBoxes[size_t(i)]->setBounds(8, 5 + i * bh, bw, bh);
    mainBox.setBounds(s1 + 7, mainRow, bw, bh);
    auxBox.setBounds(s1 + 7, auxRow, bw, bh);

    int x = s2;
    for (int k = 0; k < 5; ++k)
    {
        auto& box = *effectBoxes[size_t(k)];
        // 0 spans both bus rows, 1 sits on the main row, 2 on the aux row and 3 halfway between
        // them. At height 66 the spanning box is 19 + 21 + 6 = 46 tall and runs from 9 to 55,
        // exactly where the aux row ends.
        switch (effectPlacement[size_t(k)])
        {
        case 0: box.setBounds(x + 13, mainRow, bw, bh + o + 6); break;
        case 1: box.setBounds(x + 13, mainRow, bw, bh); break;
        case 2: box.setBounds(x + 13, auxRow, bw, bh); break;
        default: box.setBounds(x + 13, middleRow, bw, bh); break;
        }
        x += effectColumns[k];
    }
    const int m = x + 5 + gap2;
    panBox.setBounds(m + 15, b - bh + 5, c - 22, 2 * bh);
    const int w2 = take(c);
    reverbBox.setBounds(m + w2 + 4, b - 2 * bh + 11, c + 2, bh);
    // These two are limited by the remaining width but do not reduce it, since the Out box is the
    // last to be placed.
    const int w3 = juce::jmin(R, c);
    const int w4 = juce::jmin(R - w3, l);
    outBox.setBounds(m + w2 + w3 + w4 + 5, b - bh + 5, c - 16, 2 * bh);
}

void PPESignalComponent::setMonitorPoint(uint32_t point)
{
    forEachBox(
        [point](ModuleComponent& box)
        {
            // Passing noMonitorPoint clears every highlight, and the first test also keeps Pan and
            // Out, which carry that same value, from lighting up.
            const bool now = point < noMonitorPoint && point == box.point;
            if (now != box.monitored)
            {
                box.monitored = now;
                box.repaint();
            }
        });
}

void PPESignalComponent::setSelectedModule(metapatch_module_coords_t module)
{
    forEachBox(
        [module](ModuleComponent& box)
        {
            const bool now = box.coords.section == module.section && box.coords.slot == module.slot;
            if (now != box.selected)
            {
                box.selected = now;
                box.repaint();
            }
        });
}

// Bytes 0 to 2 of section 0 slot 2 feed the oscillator wires 0 to 2 into Main, and those of slot 3
// feed wires 11 to 13 into Aux. A byte of 127 gives 1.0 and 64 about 0.5. The result tells whether
// a repaint is needed.
bool PPESignalComponent::readMixLevels(const metapatch_t& patch)
{
    bool changed = false;
    for (uint8_t i = 0; i < 3; ++i)
        for (const auto& [block, wire] : {std::pair<uint8_t, int>{2, 0}, std::pair<uint8_t, int>{3, 11}})
        {
            const float level = float(slotByte(patch, 0, block, i)) / 127.0f;
            auto& stored = wireLevels[size_t(wire + i)];
            changed = changed || stored != level;
            stored = level;
        }
    return changed;
}

void PPESignalComponent::refreshFromPatch(const metapatch_t& patch, const uint8_t* mask)
{
    const auto& oscillators = metapatch_sections[1];
    for (uint8_t i = 0; i < 3; ++i)
        if (wholeArea(mask, 1, i))
        {
            auto& box = *oscillatorBoxes[i];
            const uint8_t kind = slotByte(patch, 1, i, 0);
            // The range test keeps the lookup to kinds 1 to 53; an empty slot, or a kind outside
            // that range, shows as a dimmed "OSC1" to "OSC3".
            const auto* module = kind >= 1 && kind <= 53 ? metapatch_module_of_kind(1, kind) : nullptr;
            box.active = module != nullptr;
            box.text = module != nullptr ? juce::String::fromUTF8(module->short_name) : "OSC" + juce::String(i + 1);
            box.setTexts(module != nullptr ? juce::String::fromUTF8(module->name) : box.text,
                         module != nullptr ? juce::String::fromUTF8(module->description) : juce::String());
            box.repaint();
        }
    (void)oscillators;

    bool placementChanged = false;
    for (uint8_t k = 0; k < 5; ++k)
    {
        const uint8_t kind = slotByte(patch, 2, k, 0);
        // Looked up even when the kind has not changed, because a change of parameter 1 alone
        // still needs the module to tell what that value means.
        const auto* module = kind >= 1 && kind <= 35 ? metapatch_module_of_kind(2, kind) : nullptr;
        if (wholeArea(mask, 2, k))
        {
            auto& box = *effectBoxes[k];
            box.active = module != nullptr;
            box.text = module != nullptr ? juce::String::fromUTF8(module->short_name) : "SFX" + juce::String(k + 1);
            box.setTexts(module != nullptr ? juce::String::fromUTF8(module->name) : box.text,
                         module != nullptr ? juce::String::fromUTF8(module->description) : juce::String());
            box.repaint();
        }
        if (!areaTouches(mask, 2, k, 1))
            continue;
        // An empty slot, or a module without a parameter 1, stays between the two rows, attached
        // to neither bus.
        uint8_t placement = 3;
        if (module != nullptr)
        {
            const auto* param = module->param_count > 1 ? &module->params[1] : nullptr;
            const auto* type = param != nullptr ? param->type : nullptr;
            const uint8_t value = slotByte(patch, 2, k, 1);
            // A "bus" value of 0 gives placement 1 (main) and 1 gives 2 (aux). "bus_with_both"
            // uses its value directly, so 0 is both, 1 main and 2 aux. With another parameter type
            // the box spans both buses.
            if (type == nullptr)
                placement = 3;
            else if (std::strcmp(type->id, "bus") == 0)
                placement = uint8_t(juce::jmin(2, value + 1));
            else if (std::strcmp(type->id, "bus_with_both") == 0)
                placement = uint8_t(juce::jmin(2, int(value)));
            else
                placement = 0;
        }
        placementChanged = placementChanged || placement != effectPlacement[k];
        effectPlacement[k] = placement;
    }
    // Called directly because the view's own size is unchanged, so JUCE would not call it.
    if (placementChanged)
        resized();

    const bool mixTouched = mask[metapatch_change_areas[0][2]] != ' ' || mask[metapatch_change_areas[0][3]] != ' ';
    // The levels are left unread while live ones are shown; endFeedback reads them again. Only the
    // strip between oscillators and buses is repainted, since these levels colour no other wires.
    if (!levelsFromFeedback && mixTouched && readMixLevels(patch))
        background.repaint(oscillatorRegion.getIntersection(background.getLocalBounds()));
}

// The array must hold one value for each entry of wireLevels. Values that are not finite count as
// silence.
void PPESignalComponent::updateFeedbackLevels(const float* activity)
{
    bool stored = false;
    for (size_t i = 0; i < wireLevels.size(); ++i)
    {
        const float level = std::isfinite(activity[i]) ? juce::jlimit(0.0f, 1.0f, activity[i]) : 0.0f;
        // Levels are compared in whole tenths with the stored one, and a step below two tenths
        // costs no repaint. From a stored 0.25, a level of 0.35 is ignored and 0.45 is taken. A
        // slow drift still gets through, as the stored level stays put until then.
        if (std::abs(int(10.0f * level) - int(10.0f * wireLevels[i])) >= 2)
        {
            wireLevels[i] = level;
            stored = true;
        }
    }
    if (stored)
    {
        levelsFromFeedback = true;
        background.repaint();
    }
}

void PPESignalComponent::endFeedback(const metapatch_t& patch)
{
    // Cleared first because readMixLevels writes only the six oscillator wires; the others would
    // keep their last live level.
    wireLevels.fill(0.0f);
    levelsFromFeedback = false;
    readMixLevels(patch);
    background.repaint();
}

// ---------------------------------------------------------------------------

void PPESignalComponent::BackgroundComponent::updateOscillatorRegion()
{
    const auto& first = *view->oscillatorBoxes[0];
    const auto& last = *view->oscillatorBoxes[2];
    const int x = first.getRight();
    view->oscillatorRegion = {x, first.getY(), view->mainBox.getX() - x, last.getBottom() - first.getY()};
}

void PPESignalComponent::BackgroundComponent::resized()
{
    updateOscillatorRegion();
}

void PPESignalComponent::BackgroundComponent::parentSizeChanged()
{
    // JUCE calls this after the view's own resized has placed the boxes. The call from the
    // background's resized comes earlier, while they still have their old places.
    updateOscillatorRegion();
}

void PPESignalComponent::BackgroundComponent::paint(juce::Graphics& g)
{
    auto& v = *view;
    const auto accent = findColour(PPEColourId::accentColourId);
    const auto accentText = findColour(PPEColourId::accentTextColourId);
    const auto dim = accent.interpolatedWith(accentText, 0.25f);
    // A silent wire keeps a quarter of the text colour so that it stays visible, and a level of 1
    // reaches the full colour.
    auto wire = [&](int i) { g.setColour(dim.interpolatedWith(accentText, v.wireLevels[size_t(i)])); };
    auto across = [&](int x1, int x2, int y)
    {
        if (x2 > x1)
            g.fillRect(x1, y, x2 - x1, 1);
    };
    auto down = [&](int x, int y1, int y2)
    {
        if (y2 > y1)
            g.fillRect(x, y1, 1, y2 - y1);
    };
    auto dot = [&](int x, int y) { g.fillEllipse(float(x - 2), float(y - 2), 5.0f, 5.0f); };
    auto right = [](const juce::Component& c) { return c.getX() + c.getWidth() - 1; };

    g.fillAll(accent);

    // Aux comes first, so the Main wires lie on top where the two sets cross.
    for (const auto& [target, firstWire] : {std::pair<ModuleComponent*, int>{&v.auxBox, 11}, {&v.mainBox, 0}})
        for (int i = 0; i < 3; ++i)
        {
            const auto& osc = *v.oscillatorBoxes[size_t(i)];
            wire(firstWire + i);
            g.drawLine(float(right(osc)), float(centreY(osc)), float(target->getX() + 1), float(centreY(*target)),
                       1.0f);
        }

    // Right edges of the effect boxes, indexed from 1 to match k in the bus loop below.
    int e[6];
    for (int k = 1; k <= 5; ++k)
        e[k] = v.effectBoxes[size_t(k - 1)]->getX() + v.effectBoxes[size_t(k - 1)]->getWidth();
    const int P = v.panBox.getX();
    const auto& reverb = v.reverbBox;

    // Draws one bus from its mix box past the five effects to Pan, with a branch to the reverb.
    // For Main, wire 3 reaches the first effect, 4 to 7 follow one per effect, 7 goes on to the
    // branch point, 9 leads to Pan and 10 to the reverb. Aux does the same from 14, with 20 and
    // 21.
    auto bus = [&](const ModuleComponent& start, int firstWire, int branchWire, int toPanWire, int branchX, int branchY)
    {
        const int y = centreY(start);
        wire(firstWire);
        across(start.getX() + start.getWidth() - 1, e[1] + 1, y);
        for (int k = 2; k <= 5; ++k)
        {
            wire(firstWire - 1 + k);
            across(e[k - 1] - 1, e[k] + 1, y);
        }
        wire(firstWire + 4);
        across(e[5] - 1, branchX, y);
        wire(toPanWire);
        across(branchX, P + 1, y);
        wire(branchWire);
        // The branch may lead up or down, and down draws nothing unless its first y is the
        // smaller.
        down(branchX, juce::jmin(branchY, y), juce::jmax(branchY, y));
        across(branchX, reverb.getX() + 1, branchY);
        // The branch has changed the colour, so the Pan wire's level is set again for the dot.
        wire(toPanWire);
        dot(branchX, y);
    };
    // The branches stand 4 pixels either side of the middle between the last effect and Pan, and
    // enter the reverb a fifth of its height below and above its centre, so the two buses stay
    // apart.
    bus(v.auxBox, 14, 21, 20, (e[5] + P) / 2 + 4, centreY(reverb) + reverb.getHeight() / 5);
    bus(v.mainBox, 3, 10, 9, (e[5] + P) / 2 - 4, centreY(reverb) - reverb.getHeight() / 5);

    const auto& out = v.outBox;
    // The reverb wire drops along this column, 10 pixels before Out, and meets the two Pan wires
    // at a quarter and three quarters of Out's height. From there wires 25 and 26 carry on into
    // Out.
    const int j = out.getX() - 10;
    const int h = out.getHeight();
    const int yu = out.getY() + h / 2 - h / 4, yl = out.getY() + h / 2 + h / 4;
    wire(22);
    across(right(reverb), j, centreY(reverb));
    down(j, centreY(reverb), yl);
    if (right(v.panBox) < j)
    {
        wire(23);
        across(right(v.panBox), j, yu);
        wire(24);
        across(right(v.panBox), j, yl);
    }
    wire(25);
    across(j, out.getX() + 1, yu);
    dot(j, yu);
    wire(26);
    across(j, out.getX() + 1, yl);
    dot(j, yl);
}
