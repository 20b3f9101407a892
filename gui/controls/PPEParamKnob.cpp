#include "gui/controls/PPEParamKnob.h"

#include "gui/PPEColourScheme.h"
#include "gui/PPEFonts.h"
#include "gui/controls/PPEMenus.h"
#include "gui/controls/PPESmallDisplays.h"
#include "gui/views/PPEValueMenus.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float pi = juce::MathConstants<float>::pi;
constexpr int hoverDelayMs = 350;
constexpr uint8_t mappingDefaults[metapatch_mapping_size] = {0, 0, 0, 127, 0, 127, 64, 0, 127, 0, 64};

// A point at a math angle (radians from three o'clock, y downwards).
juce::Point<float> polar(juce::Point<float> centre, float radius, float angle)
{
    return centre + juce::Point<float>(radius * std::cos(angle), radius * std::sin(angle));
}

} // namespace

int ppeFreeMappingSlot(const metapatch_t* patch)
{
    for (uint8_t slot = 0; slot < metapatch_section_slot_counts[metapatch_section_mappings]; ++slot)
        if (metapatch_slot_bytes(patch->body, metapatch_section_mappings, slot)[metapatch_mapping_source] == 0)
            return slot;
    return metapatch_section_slot_counts[metapatch_section_mappings];
}

float PPEParamKnob::dragStep(float current, int delta, bool fine, float maximum)
{
    if (fine && delta != 0)
        delta = delta > 0 ? 1 : -1;
    const int magnitude = std::abs(delta);
    float factor = 1.0f;
    if (magnitude >= 17)
        factor = 5.0f;
    else if (magnitude > 2)
        factor = float(magnitude) * 0.26666668f + 0.46666664f;
    return juce::jlimit(0.0f, maximum, current - factor * float(delta));
}

PPEParamKnob::PopupDisplay::PopupDisplay(PPEParamKnob& o) : owner(&o), font(PPEFonts::bold(14.0f, -0.003f))
{
    setAlwaysOnTop(true);
}

void PPEParamKnob::PopupDisplay::getContentSize(int& width, int& height)
{
    // A small knob (the mapping strips' rows of 24 px) gets a bubble no
    // taller than its row, which fits beside it over its own caption.
    const bool small = owner->getHeight() <= 24;
    font = small ? PPEFonts::bold(11.0f, -0.003f) : PPEFonts::bold(14.0f, -0.003f);
    width = PPEFonts::textWidth(font, text) + (small ? 6 : 18);
    height = int(font.getHeight() * 1.6f);
}

void PPEParamKnob::PopupDisplay::paintContent(juce::Graphics& g, int width, int height)
{
    g.setColour(owner->findColour(PPEColourId::textColourId, true));
    g.setFont(font);
    g.drawFittedText(text, 0, 0, width, height, juce::Justification::centred, 1);
}

PPEParamKnob::PPEParamKnob(PPEEditor& e, metapatch_param_coords_t c, const metapatch_param_t& p)
    : PPEParamComponent(e, c, p), bubble(*this)
{
    bubble.setLookAndFeel(&getLookAndFeel());
    hoverTimer.callback = [this] { showBubble(); };
    wheelTimer.callback = [this] { endWheelRun(); };
    const auto* type = p.type;
    if (type != nullptr && type->role == metapatch_role_macro && c.section == metapatch_section_general)
    {
        if (c.slot == metapatch_block_macros2)
        {
            feedbackSource = uint8_t(metapatch_source_macro1 + c.parameter);
            hasSourceFeedback = feedbackSource <= metapatch_source_macro14;
        }
        else if (c.slot == metapatch_block_macros && c.parameter != 11 && c.parameter <= 14)
        {
            // Parameter 11 is the morph control, which is no source of its own.
            feedbackSource = uint8_t(metapatch_source_macro1 + (c.parameter < 11 ? c.parameter : c.parameter - 1));
            hasSourceFeedback = true;
        }
        if (!hasSourceFeedback)
            feedbackSource = 0;
    }
    bipolar = type != nullptr && type->bipolar != 0;
}

PPEParamKnob::~PPEParamKnob()
{
    stopTimer();
    hoverTimer.stopTimer();
    wheelTimer.stopTimer();
    if (gestureActive)
        editor.endHostGesture(coords);
    // A knob removed in the middle of a drag must not leave the editor grouping
    // every later edit into the drag's undo step.
    if (groupingOn)
        editor.setEditGrouping(false);
    hideBubble();
    bubble.setLookAndFeel(nullptr);
}

void PPEParamKnob::setMatrixStyle(bool on)
{
    matrixStyle = on;
    repaint();
}

void PPEParamKnob::setValue(uint8_t v, uint8_t)
{
    if (dragging)
        return;
    value = std::min<uint8_t>(v, 127);
    repaint();
}

void PPEParamKnob::timerCallback()
{
    stopTimer();
    repaint();
    if (bubbleShown)
        bubble.repaint();
}

void PPEParamKnob::scheduleRepaint()
{
    if (!isTimerRunning())
        startTimer(repaintDelayMs);
}

void PPEParamKnob::showBubble()
{
    hoverTimer.stopTimer();
    // The bubble lives in the knob's parent so it can reach beyond the knob;
    // without a parent there is nowhere to show it.
    auto* parent = getParentComponent();
    if (!hovered || parent == nullptr)
        return;
    bubbleShown = true;
    bubble.setLookAndFeel(&getLookAndFeel());
    parent->addChildComponent(bubble);
    bubble.setVisible(true);
    updateBubbleText();
}

void PPEParamKnob::showOwnCaption()
{
    if (hiddenCaption != nullptr)
        hiddenCaption->setVisible(true);
    hiddenCaption = nullptr;
}

void PPEParamKnob::hideBubble()
{
    showOwnCaption();
    if (auto* parent = bubble.getParentComponent())
        parent->removeChildComponent(&bubble);
    bubble.setVisible(false);
    bubbleShown = false;
}

void PPEParamKnob::updateBubbleText()
{
    const auto* type = param->type;
    if (type == nullptr || type->formatter == nullptr)
        return;
    char buffer[256] = {};
    if (type->formatter(buffer, sizeof buffer, value, coords, editor.getPatch()) <= 0)
        return;
    buffer[sizeof buffer - 1] = 0;
    bubble.text = juce::String::fromUTF8(buffer);
    placeBubble();
}

void PPEParamKnob::placeBubble()
{
    auto* parent = bubble.getParentComponent();
    if (parent == nullptr)
        return;
    showOwnCaption();
    // The bubble covers no caption of the panel (the knob's own included) and
    // stays inside it. Where no such spot reaches the knob (the tightly packed
    // mapping strips), it stands in for the knob's own caption, which hides
    // while the bubble shows: the bubble names the value of the knob under
    // the pointer, and the status bar its name.
    const auto area = parent->getLocalBounds();
    juce::Array<juce::Rectangle<int>> captions;
    PPELabelComponent* own = nullptr;
    for (auto* child : parent->getChildren())
    {
        // Among small knobs, nor another knob's dial.
        if (getHeight() <= 24 && child != this && child->isVisible() && dynamic_cast<PPEParamKnob*>(child) != nullptr)
            captions.add(child->getBounds().reduced(2));
        if (auto* label = dynamic_cast<PPELabelComponent*>(child); label != nullptr && label->isVisible())
        {
            captions.add(label->getBounds());
            const bool named = label->statusTitle == ppeText(param->name) && label->text == ppeText(param->short_name);
            if (named && (own == nullptr || label->getBounds().getCentre().getDistanceFrom(getBounds().getCentre())
                                               < own->getBounds().getCentre().getDistanceFrom(getBounds().getCentre())))
                own = label;
        }
    }
    bool ownIsFree = false;
    // The caption area a spot covers; -1 outside the panel.
    const auto covered = [&](juce::Rectangle<int> r)
    {
        if (!area.contains(r))
            return -1;
        int sum = 0;
        for (const auto& caption : captions)
            if (!(ownIsFree && own != nullptr && caption == own->getBounds()))
                sum += caption.getIntersection(r).getWidth() * caption.getIntersection(r).getHeight();
        return sum;
    };
    // Beside the knob with the pointer at it; where that covers a caption
    // (the tightly packed mapping strips), the nearest clear spot slid along
    // a side that still touches the knob, without a pointer; where none is
    // clear, over the dial or the spot that covers the least.
    const auto target = getBounds();
    constexpr int arrowLength = 10, slideStep = 4, slideMax = 64;
    // A small knob's box has room around its dial: its bubble may touch it.
    const int gap = getHeight() <= 24 ? 0 : 2;
    const int sides[] = {juce::BubbleComponent::right, juce::BubbleComponent::left, juce::BubbleComponent::above,
                         juce::BubbleComponent::below};
    const bool across[] = {false, false, true, true}; // slides along x above and below
    int w = 0, h = 0;
    bubble.getContentSize(w, h);
    if (area.getWidth() < w + 4 || area.getHeight() < h + 4)
    {
        // A panel not laid out yet (or too small to hold it): beside the knob.
        bubble.setAllowedPlacement(juce::BubbleComponent::right);
        bubble.setPosition(target, gap, arrowLength);
        return;
    }
    auto best = juce::Rectangle<int>(w + 4, h + 4).withCentre(target.getCentre()).constrainedWithin(area);
    int bestCover = covered(best), bestSide = juce::BubbleComponent::below;
    for (const bool freeOwn : {false, true})
    {
        if (freeOwn && own == nullptr)
            break;
        ownIsFree = freeOwn;
        for (int slide = 0; slide <= slideMax; slide += slideStep)
            for (size_t i = 0; i < std::size(sides); ++i)
            {
                bubble.setAllowedPlacement(sides[i]);
                bubble.setPosition(target, gap, slide == 0 ? arrowLength : 0);
                for (const int sign : {1, -1})
                {
                    const auto moved = bubble.getBounds().translated(across[i] ? sign * slide : 0,
                                                                     across[i] ? 0 : sign * slide);
                    if (!moved.expanded(arrowLength).intersects(target))
                        continue; // too far to read as this knob's
                    const int cover = covered(moved);
                    if (cover == 0)
                    {
                        if (freeOwn && own->getBounds().intersects(moved))
                        {
                            hiddenCaption = own;
                            own->setVisible(false);
                        }
                        bubble.setBounds(moved);
                        return;
                    }
                    if (!freeOwn && cover > 0 && (bestCover < 0 || cover < bestCover))
                    {
                        best = moved;
                        bestCover = cover;
                        bestSide = sides[i];
                    }
                }
            }
    }
    // Placed with no pointer, so the body alone is drawn.
    bubble.setAllowedPlacement(bestSide);
    bubble.setPosition(target, gap, 0);
    bubble.setBounds(best);
}

void PPEParamKnob::mouseEnter(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    PPEParamComponent::mouseEnter(e);
    if (!hoverTimer.isTimerRunning())
        hoverTimer.startTimer(hoverDelayMs);
}

void PPEParamKnob::mouseExit(const juce::MouseEvent&)
{
    endWheelRun();
    if (!isEnabled())
        return;
    hovered = false;
    editor.clearStatus();
    hoverTimer.stopTimer();
    hideBubble();
}

void PPEParamKnob::mouseDown(const juce::MouseEvent& e)
{
    endWheelRun();
    if (!isEnabled())
        return;
    if (e.mods.isPopupMenu())
    {
        openContextMenu(e, buildMenu(), [this](int id) { handleMenuResult(id); });
        return;
    }
    lastDragOffset = 0.0f;
    if (!e.mods.isLeftButtonDown())
        return;
    dragging = true;
    if (!bubbleShown)
    {
        hovered = true;
        showBubble();
    }
}

void PPEParamKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging || !isEnabled())
        return;
    const float offset = float(juce::roundToInt(e.position.y - e.mouseDownPosition.y));
    const int delta = int(offset - lastDragOffset);
    lastDragOffset = offset;
    const float next = dragStep(float(value), delta, e.mods.isShiftDown(), 127.0f);
    if (next == float(value))
        return;
    value = uint8_t(next);
    sendChangedValue();
}

void PPEParamKnob::sendChangedValue()
{
    if (bubbleShown)
        updateBubbleText();
    scheduleRepaint();
    const bool first = !gestureActive;
    if (first)
    {
        editor.beginHostGesture(coords);
        gestureActive = true;
    }
    sendValue(value);
    editor.notifyHostValue(coords);
    if (first)
    {
        editor.setEditGrouping(true);
        groupingOn = true;
    }
}

void PPEParamKnob::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float dy = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (!std::isfinite(dy) || dy == 0.0f || std::abs(wheel.deltaX) > std::abs(dy))
    {
        juce::Component::mouseWheelMove(e, wheel);
        return;
    }
    // In a view that scrolls (the editor view's columns and mappings) the
    // wheel scrolls it, as everywhere else; Ctrl (Cmd) with the wheel turns
    // the knob under the pointer. Where nothing scrolls (the matrix view) the
    // wheel turns the knob.
    if (!(e.mods.isCommandDown() || e.mods.isCtrlDown()) && findParentComponentOfClass<juce::Viewport>() != nullptr)
    {
        endWheelRun();
        juce::Component::mouseWheelMove(e, wheel);
        return;
    }
    if (!isEnabled() || dragging)
        return;
    // Smooth-scrolling devices report fractions of a notch: they add up.
    wheelTravel += dy / wheelNotch;
    const int notches = int(wheelTravel);
    if (notches == 0)
        return;
    wheelTravel -= float(notches);
    wheelTimer.startTimer(wheelPauseMs);
    const int step = e.mods.isShiftDown() ? 1 : wheelStep;
    const auto next = uint8_t(juce::jlimit(0, 127, int(value) + notches * step));
    if (next == value)
        return;
    value = next;
    sendChangedValue();
}

void PPEParamKnob::endWheelRun()
{
    wheelTimer.stopTimer();
    wheelTravel = 0.0f;
    if (dragging)
        return; // the press owns the gesture now
    if (gestureActive)
    {
        editor.endHostGesture(coords);
        gestureActive = false;
    }
    if (groupingOn)
    {
        editor.setEditGrouping(false);
        groupingOn = false;
    }
}

void PPEParamKnob::mouseUp(const juce::MouseEvent& e)
{
    bool changed = false;
    if (gestureActive)
    {
        editor.endHostGesture(coords);
        gestureActive = false;
        changed = true;
    }
    if (!e.mods.isLeftButtonDown() || !isEnabled())
    {
        // A knob disabled in the middle of a drag still closes its undo step.
        if (groupingOn)
        {
            editor.setEditGrouping(false);
            groupingOn = false;
        }
        dragging = false;
        return;
    }
    dragging = false;
    if (e.getNumberOfClicks() == 2)
    {
        sendReset();
        value = uint8_t(juce::jlimit(0, 127, int(param->default_value)));
        updateBubbleText();
        scheduleRepaint();
        if (changed || groupingOn)
            editor.setEditGrouping(false);
    }
    else
        editor.setEditGrouping(false);
    groupingOn = false;
}

bool PPEParamKnob::continuousInPatch(const metapatch_param_t** resolved) const
{
    const auto* p = resolveInPatch();
    if (resolved != nullptr)
        *resolved = p;
    return p != nullptr && p->type != nullptr && p->type->kind == metapatch_type_kind_continuous
           && p->type->continuous != 0;
}

int PPEParamKnob::freeMappingSlot() const
{
    return ppeFreeMappingSlot(editor.getPatch());
}

juce::PopupMenu PPEParamKnob::buildMenu()
{
    juce::PopupMenu menu;
    const metapatch_param_t* resolved = nullptr;
    const bool continuous = continuousInPatch(&resolved);
    if (resolved == nullptr || resolved->type == nullptr)
        return menu;
    const auto* patch = editor.getPatch();
    menu.addItem(1, "Reset");
    const bool slotFree = freeMappingSlot() < metapatch_max_slots;
    if (hasSourceFeedback && feedbackSource != 0)
    {
        if (slotFree)
            menu.addSubMenu("Add mapping to...", mappingDestinationSubMenu(255, 255, patch));
        auto goTo = mappingsFromSourceSubMenu(feedbackSource, patch);
        if (ppeMenuHasItems(goTo))
            menu.addSubMenu("Go to...", goTo);
    }
    if (continuous)
    {
        if (slotFree)
            menu.addSubMenu("Add mapping from...", mappingSourceSubMenu(patch));
        auto goTo = mappingsToParamSubMenu(coords, patch);
        if (ppeMenuHasItems(goTo))
            menu.addSubMenu("Go to...", goTo);
    }
    return menu;
}

void ppeWriteMapping(PPEEditor& editor, int slot, uint8_t source, uint8_t module, uint8_t position)
{
    uint8_t bytes[metapatch_mapping_size];
    std::copy(std::begin(mappingDefaults), std::end(mappingDefaults), bytes);
    bytes[metapatch_mapping_source] = source;
    bytes[metapatch_mapping_destination_module] = module;
    bytes[metapatch_mapping_destination_param] = position;
    for (uint8_t i = 0; i < metapatch_mapping_size; ++i)
    {
        editor.submitEdit(ppeSetEdit({metapatch_section_mappings, uint8_t(slot), i}, bytes[i]));
        if (i == 0)
            editor.setEditGrouping(true);
    }
    editor.setEditGrouping(false);
}

void PPEParamKnob::handleMenuResult(int id)
{
    if (id <= 0)
        return;
    const metapatch_param_t* resolved = nullptr;
    const bool continuous = continuousInPatch(&resolved);
    if (resolved == nullptr || resolved->type == nullptr)
        return;
    const int low = id & 0xff;
    // The patch may have changed while the menu was open (a program change):
    // the free mapping slot is looked up again now.
    const int slot = freeMappingSlot();
    const bool slotFree = slot < metapatch_max_slots;
    if (id == 1)
        sendReset();
    else if ((id & PPEMenuIds::mappingToParam) != 0)
    {
        if (low < metapatch_max_slots)
            editor.selectModule(ppeModuleWord(metapatch_section_mappings, uint8_t(low)));
    }
    else if ((id & PPEMenuIds::destination) != 0 && hasSourceFeedback)
    {
        if (low <= 128 && slotFree)
            ppeWriteMapping(editor, slot, feedbackSource, uint8_t((id >> 8) & 0xff), uint8_t(low));
    }
    else if ((id & PPEMenuIds::choice) != 0 && continuous)
    {
        if (low == metapatch_source_none || low >= metapatch_source_count || !slotFree)
            return; // a mapping without a source would be no mapping
        const auto* kind = metapatch_module_of_slot(editor.getPatch()->body, coords.section, coords.slot);
        const int position = metapatch_modulatable_position(kind, coords.parameter);
        if (position < 0)
            return;
        ppeWriteMapping(editor, slot, uint8_t(low), metapatch_module_ids[coords.section][coords.slot], uint8_t(position));
        editor.selectModule(ppeModuleWord(metapatch_section_mappings, uint8_t(slot)));
    }
    else if ((id & PPEMenuIds::mappingFromSource) != 0)
    {
        if (low < metapatch_max_slots && hasSourceFeedback)
            editor.selectModule(ppeModuleWord(metapatch_section_mappings, uint8_t(low)));
    }
}

void PPEParamKnob::updateFeedback(const synth_voice_feedback_t* snapshot)
{
    if (snapshot == nullptr || resolveInPatch() == nullptr)
        return;
    const int offset = int(metapatch_section_offsets[coords.section])
                       + metapatch_section_strides[coords.section] * coords.slot + coords.parameter;
    bool found = false;
    int m = 0;
    for (int i = synth_value_slot_count - 1; i >= 0; --i)
        if (snapshot->modulated_offset[i] == offset)
        {
            m = snapshot->modulated_value[i];
            found = true;
            break;
        }
    bool sourceChanged = false;
    if (hasSourceFeedback)
    {
        const bool inUse = ppeSourceIsMapped(feedbackSource, editor.getPatch());
        sourceChanged = inUse != sourceInUse;
        sourceInUse = inUse;
        if (matrixStyle && sourceInUse && feedbackSource >= metapatch_source_macro1
            && feedbackSource <= metapatch_source_macro14)
        {
            const float v = snapshot->sources[feedbackSource] * 127.0f;
            // A source may run outside 0..1; the pointer stays on the arc.
            m = std::isfinite(v) ? juce::jlimit(0, 127, int(v)) : 0;
            found = true;
        }
    }
    m = std::min(m, 127);
    // Straight to the window, which draws at its next frame: a feedback tick
    // comes at most once a frame, and a timer of the knob's own would wake
    // the program once more for each.
    if (found && m != feedbackValue)
    {
        feedbackValue = uint8_t(m);
        feedbackLive = true;
        repaint();
    }
    else if (feedbackLive != found)
    {
        feedbackLive = found;
        repaint();
    }
    else if (sourceChanged)
        repaint();
}

void PPEParamKnob::refreshMappingUse()
{
    // The veil shows the patch as it is now, not as the last feedback tick
    // saw it: a program, an undo or the randomiser may have added or removed
    // the mappings that use this knob, and no tick may come (feedback off).
    const bool wasVeiled = isVeiled();
    const auto* patch = editor.getPatch();
    // The Morph is in use wherever it moves the sound: where a macro in use
    // stands elsewhere in the alternate Matrix.
    const bool morph = coords.section == metapatch_section_general && coords.slot == metapatch_block_macros
                       && coords.parameter == 11;
    const bool driven = (hasSourceFeedback && ppeSourceIsMapped(feedbackSource, patch)) || ppeParamIsMapped(coords, patch);
    usedByMappings = driven || (morph && ppeMorphMovesTheSound(patch));
    if (!driven)
    {
        // Only a mapping moves a matrix knob or its source: what the last
        // tick showed of one is gone with it.
        sourceInUse = false;
        if (matrixStyle)
            feedbackLive = false;
    }
    if (isVeiled() != wasVeiled)
        repaint();
}

bool PPEParamKnob::isVeiled() const
{
    return matrixStyle && !feedbackLive && !sourceInUse && !usedByMappings && coords.section == metapatch_section_general
           && (coords.slot == metapatch_block_macros || coords.slot == metapatch_block_macros2);
}

void PPEParamKnob::flushFeedback()
{
    if (!feedbackLive)
        return;
    feedbackLive = false;
    sourceInUse = false;
    repaint();
}

void PPEParamKnob::paint(juce::Graphics& g)
{
    const auto bg = findColour(PPEColourId::backgroundColourId);
    g.fillAll(bg);
    const int width = getWidth(), height = getHeight();
    if (width <= 0 || height <= 0)
        return;

    const bool complement = (feedbackLive || sourceInUse) && !matrixStyle;
    auto light = findColour(complement ? PPEColourId::complementLightColourId : PPEColourId::valueLightColourId);
    const auto base = findColour(complement ? PPEColourId::complementColourId : PPEColourId::valueColourId);
    // In the matrix a veil is all that tells an unused macro from one in
    // use: where the accent's light form is pale on the background (yellow or
    // teal on white), the arc and track of a knob in use take on some of the
    // value mark's colour, so they stand out and the veiled ones recede.
    if (matrixStyle)
        light = ppeWithContrast(light, base, bg, ppeMinimumMarkContrast);
    const auto faded = light.interpolatedWith(bg, 0.57f);

    float d = float(value) / 127.0f;
    if (bipolar && d > 0.5f && d < 0.50787401f)
        d = 0.5f;
    const float pointerAngle = 0.7f * pi + 1.6f * pi * d;

    const float s = float(std::max(std::min(width - 6, height - 6), 0));
    const juce::Point<float> centre(float((width - 6) / 2 + 3), float((height - 6) / 2 + 3));
    const float r = std::max(s / 2.0f - 1.0f, 1.0f);
    const float t = std::max(0.045f * s, 1.5f) * 1.25f;
    const juce::PathStrokeType stroke(t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto strokeLine = [&](juce::Point<float> a, juce::Point<float> b) {
        juce::Path line;
        line.startNewSubPath(a);
        line.lineTo(b);
        g.strokePath(line, stroke);
    };

    if (!matrixStyle)
    {
        g.setColour(faded.interpolatedWith(bg, 0.5f));
        for (int i = 0; i < 5; ++i)
        {
            const float a = (0.7f + 0.4f * float(i)) * pi;
            strokeLine(polar(centre, 0.55f * s, a), polar(centre, 0.7f * s - 2.0f, a));
        }
    }

    // The track, as a polyline in JUCE's arc angles (clockwise from twelve o'clock).
    juce::Path track;
    const auto arcPoint = [&](float juceAngle) { return polar(centre, r, juceAngle - 0.5f * pi); };
    track.startNewSubPath(arcPoint(1.2f * pi));
    for (float a = 3.8199115f; a < 8.796459f; a += 0.05f)
        track.lineTo(arcPoint(a));
    track.lineTo(arcPoint(2.8f * pi));
    g.setColour(faded);
    g.strokePath(track, stroke);

    juce::Path arc;
    if (!bipolar)
        arc.addCentredArc(centre.x, centre.y, r, r, 0.0f, 1.2f * pi, 1.2f * pi + 1.6f * pi * d, true);
    else if (d < 0.5f)
        arc.addCentredArc(centre.x, centre.y, r, r, 0.0f, pointerAngle + 0.5f * pi, 2.0f * pi, true);
    else if (d > 0.5f)
        arc.addCentredArc(centre.x, centre.y, r, r, 0.0f, 2.0f * pi, pointerAngle + 0.5f * pi, true);
    if (!arc.isEmpty())
    {
        g.setColour(light);
        g.strokePath(arc, stroke);
    }

    g.setColour(faded.interpolatedWith(bg, 0.65f));
    const float disc = std::max(2.0f * r - 0.2f * s, 0.0f);
    g.fillEllipse(centre.x - r + 0.1f * s, centre.y - r + 0.1f * s, disc, disc);

    const auto pointer = [&](float angle) {
        strokeLine(polar(centre, 0.1f * s, angle), polar(centre, 0.325f * s, angle));
    };
    if (feedbackLive)
    {
        const float fd = float(feedbackValue) / 127.0f;
        const float angle = bipolar && fd > 0.5f && fd < 0.50787401f ? 1.5f * pi
                                                                      : 0.7f * pi + float(feedbackValue) * 0.039579112f;
        g.setColour(base.withMultipliedAlpha(0.35f));
        pointer(angle);
    }
    g.setColour(base);
    pointer(pointerAngle);

    if (isVeiled())
        g.fillAll(bg.withMultipliedAlpha(0.75f));
}
