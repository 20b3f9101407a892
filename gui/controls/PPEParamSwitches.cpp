/*
 * Turns presses, drags, timer ticks and typed digits into one small integer, hands it to sendValue
 * and paints it. PPEParamToggle holds the press, hover and flip logic that the switch box and the
 * checkbox draw in their own ways. The spinner decides in mouseDown between arrow repeat, drag and
 * typing; the first two go through step(), which opens an undo group that mouseUp or the
 * destructor closes. setValue works the other way and shows a value without sending it. The
 * spinner's paint() also sets arrowArea, which its hit test and entry field rely on.
 */
#include "gui/controls/PPEParamSwitches.h"

#include "gui/PPEColourScheme.h"
#include "gui/PPEFonts.h"
#include "gui/controls/PPEMenus.h"
#include "gui/controls/PPEText.h"

#include <algorithm>
#include <climits>

namespace {

// The resting outline of the small widgets: the value colour faded towards the background.
juce::Colour outlineColour(const juce::Component& c, bool pressed, bool hovered)
{
    const auto bg = c.findColour(PPEColourId::backgroundColourId);
    // Pressed wins over hovered, so a held widget keeps the accent outline even with the pointer
    // on it.
    return pressed   ? c.findColour(PPEColourId::accentColourId)
           : hovered ? c.findColour(PPEColourId::valueLightColourId)
                     : c.findColour(PPEColourId::valueColourId).interpolatedWith(bg, 0.67f);
}

juce::PopupMenu resetMenu()
{
    juce::PopupMenu menu;
    // The id must match the one PPEParamToggle::handleMenuResult tests; other ids, such as JUCE's
    // 0 for a dismissed menu, do nothing there.
    menu.addItem(1, "Reset");
    return menu;
}

} // namespace

// ---- PPEParamSwitchbox -----------------------------------------------------

PPEParamSwitchbox::PPEParamSwitchbox(PPEEditor& e, metapatch_param_coords_t c, const metapatch_param_t& p)
    : PPEParamToggle(e, c, p)
{
    // Painting goes into a cached image, so a change of text, value or colour shows up only after
    // repaint().
    setBufferedToImage(true);
    updateFont();
}

void PPEParamSwitchbox::updateFont()
{
    // Tall boxes scale the font, others stay at 11: a height of 60 gives 22, a height of 36 gives
    // 11.
    fontHeight = getHeight() >= 37 ? float(getHeight()) * 0.36666667f : 11.0f;
    font = PPEFonts::bold(fontHeight, -0.03f);
    const auto* type = param->type;
    // Without two named choices the texts and widths keep their old values, at first empty and
    // zero, and paint() then draws a box 8 pixels wide.
    if (type != nullptr && type->choices != nullptr && type->choice_count >= 2)
    {
        onText = ppeText(type->choices[1].short_name);
        offText = ppeText(type->choices[0].short_name);
        // The widths are stored in the reverse of the choice numbers: slot 0 belongs to choice 1,
        // slot 1 to choice 0. paint() picks them the same way, so change both together.
        textWidths[0] = float(PPEFonts::textWidth(font, onText));
        textWidths[1] = float(PPEFonts::textWidth(font, offText));
    }
}

void PPEParamSwitchbox::lookAndFeelChanged()
{
    updateFont();
    repaint();
}

// Sends a status when the pointer crosses the edge of the value row, not on each move. forced
// sends it again without a crossing, for when the value or the visit is new.
void PPEParamSwitchbox::updateHoverStatus(juce::Point<int> pos, bool forced)
{
    // The row is 16 pixels high and centred inside a 2 pixel margin: at a height of 40, top is (36
    // - 16) / 2 + 2 = 12 and the row covers y 12 to 27.
    const int top = (std::max(getHeight() - 4, 0) - 16) / 2 + 2;
    const bool over = pos.y >= top && pos.y < top + 16 && pos.x >= 2 && pos.x < getWidth() - 2;
    if (over == overValueRow && !forced)
        return;
    overValueRow = over;
    const auto* type = param->type;
    // The choice is looked up only when the type lists it; otherwise the status goes out with
    // empty strings and known set to false.
    const bool known = type != nullptr && type->choices != nullptr && value < type->choice_count;
    showRowStatus(over, known, known ? ppeText(type->choices[value].name) : juce::String(),
                  known ? ppeText(type->choices[value].description) : juce::String());
}

void PPEParamSwitchbox::mouseMove(const juce::MouseEvent& e)
{
    updateHoverStatus(e.getPosition(), false);
}

void PPEParamSwitchbox::mouseEnter(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    PPEParamToggle::mouseEnter(e);
    // Forced, because overValueRow may still hold the answer from the last visit and the status
    // would then not be sent.
    updateHoverStatus(e.getPosition(), true);
}

void PPEParamSwitchbox::mouseUp(const juce::MouseEvent& e)
{
    // JUCE still reports the released button in the modifiers of a mouse up, so this tests which
    // button was let go.
    if (!e.mods.isLeftButtonDown())
        return;
    PPEParamToggle::mouseUp(e);
    // The base handler may just have flipped the value, so the row's text is sent again although
    // the pointer has not moved.
    updateHoverStatus(e.getPosition(), true);
}

void PPEParamSwitchbox::paint(juce::Graphics& g)
{
    const auto bg = findColour(PPEColourId::backgroundColourId);
    g.fillAll(bg);
    const bool active = pressed && hovered;
    const int choice = shownChoice();
    const juce::String& shown = choice == 1 ? onText : offText;
    const float x = textWidths[choice == 1 ? 0 : 1];
    // The box follows the shown text, so it can change width while a press previews the other
    // choice. With a width of 64 and a text of 30, W is 60, the box is 38 wide at x 13, and the
    // text area below is 36 wide at x 14.
    const int boxW = int(x + 8.0f), boxH = int(fontHeight + 5.0f);
    const int W = std::max(getWidth() - 4, 0), H = std::max(getHeight() - 4, 0);
    const juce::Rectangle<float> box(float((W - boxW) / 2 + 2), float((H - boxH) / 2 + 2), float(boxW), float(boxH));
    if (active)
    {
        g.setColour(findColour(PPEColourId::accentColourId));
        g.fillRoundedRectangle(box, 2.0f);
    }
    g.setColour(outlineColour(*this, pressed, hovered));
    g.drawRoundedRectangle(box, 2.0f, 2.0f);
    g.setColour(findColour(active ? PPEColourId::accentTextColourId : PPEColourId::textColourId));
    g.setFont(font);
    const int textW = int(x + 6.0f);
    g.drawFittedText(shown, (W - textW) / 2 + 2, (H - 16) / 2 + 2, textW, 16, juce::Justification::centred, 1);
}

// ---- PPEParamSpinner -------------------------------------------------------

PPEParamSpinner::PPEParamSpinner(PPEEditor& e, metapatch_param_coords_t c, const metapatch_param_t& p)
    : PPEParamComponent(e, c, p)
{
    // Without a type the default range of 0 to 10 stays. A maximum below the minimum is raised to
    // it, since jlimit needs ordered limits.
    if (p.type != nullptr)
    {
        minValue = p.type->min;
        maxValue = std::max<int>(p.type->max, minValue);
    }
    updateText();
}

PPEParamSpinner::~PPEParamSpinner()
{
    // The widget can be deleted in the middle of a press, so the timer is stopped and an open undo
    // group is closed here, as mouseUp will not come.
    stopTimer();
    if (groupingActive)
        editor.setEditGrouping(false);
    // The callback captures this and removing a focused field makes it lose focus, so it is
    // cleared before the removal.
    textEditor.onFocusLost = nullptr;
    removeChildComponent(&textEditor);
}

void PPEParamSpinner::updateText()
{
    text = juce::String(value);
    repaint();
}

// Shows a value that comes from outside. Nothing is sent and no undo group is opened, unlike in
// step().
void PPEParamSpinner::setValue(uint8_t v, uint8_t)
{
    if (int(v) != value)
    {
        value = v;
        updateText();
    }
}

void PPEParamSpinner::step(int next)
{
    next = juce::jlimit(minValue, maxValue, next);
    // At an end of the range nothing is sent, so a press that changes nothing opens no undo group.
    if (next == value)
        return;
    value = next;
    sendValue(uint8_t(value));
    updateText();
    if (!groupingActive)
    {
        // The flag records that a setEditGrouping(false) is owed; mouseUp or the destructor pays
        // it.
        groupingActive = true;
        editor.setEditGrouping(true);
    }
}

void PPEParamSpinner::mouseEnter(const juce::MouseEvent& e)
{
    PPEParamComponent::mouseEnter(e);
    repaint();
}

void PPEParamSpinner::mouseExit(const juce::MouseEvent& e)
{
    PPEParamComponent::mouseExit(e);
    repaint();
}

void PPEParamSpinner::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    if (e.mods.isPopupMenu())
    {
        openContextMenu(e, buildMenu(), [this](int id) { handleMenuResult(id); });
        return;
    }
    if (!e.mods.isLeftButtonDown())
        return;
    dragDirection = repeatStep = repeatTicks = 0;
    groupingActive = false;
    // The area comes from the last paint. Before the first one it is empty, no arrow can be hit,
    // and the press counts as a drag or a double click.
    auto zone = arrowArea.toNearestInt();
    // The arrows take the right 10 pixels of the box: for a box from x 10 to 50 that is 40 to 50.
    zone = zone.removeFromRight(std::min(10, zone.getWidth()));
    const auto pos = e.getPosition();
    if (!zone.isEmpty() && zone.contains(pos))
    {
        // The upper half steps up, the lower half down. The arrows are tested before the click
        // count, so two quick clicks there are two steps and do not open the field.
        repeatStep = pos.y < zone.getY() + zone.getHeight() / 2 ? 1 : -1;
        step(value + repeatStep);
        startTimer(400);
        // Taken after the first step, so a drag that follows an arrow press goes on from the new
        // value.
        dragStartValue = value;
        pressed = true;
        repaint();
    }
    else if (e.getNumberOfClicks() == 2)
    {
        showTextEditor();
        // With pressed off, mouseDrag ignores the rest of this press while the field is open.
        pressed = false;
    }
    else
    {
        dragStartValue = value;
        pressed = true;
        repaint();
    }
}

// Repeats the held arrow at a rising speed. Ticks 0, 4 and 19 only change the interval and do not
// step. After the first 400 ms come steps at 650, 900 and 1150 ms, then from tick 5 to 18 fourteen
// steps 100 ms apart, then one each 75 ms until the button is released or a drag changes the
// value.
void PPEParamSpinner::timerCallback()
{
    const int t = repeatTicks++;
    if (t == 0 || t == 4 || t == 19)
    {
        startTimer(t == 0 ? 250 : t == 4 ? 100 : 75);
        return;
    }
    step(value + repeatStep);
    // Keeps the drag base level with the repeat, so a later drag does not jump back to where the
    // press began.
    dragStartValue = value;
}

void PPEParamSpinner::mouseDrag(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() || !isEnabled() || !pressed)
        return;
    const bool wasHovered = hovered;
    hovered = isOver(e.getPosition());
    const int range = maxValue - minValue;
    // Ranges under 10 need 10 pixels for one step; wider ones run from end to end in 127 pixels.
    const float s = range < 10 ? 0.1f : float(range) * 0.007874016f;
    const float x = s * float(juce::roundToInt(e.position.y - e.mouseDownPosition.y));
    // Measured from the start of the press, not from the last event, so fractions do not get lost.
    // In a range of 0 to 100 with a start of 50, 20 pixels up give x of about -15.7 and the value
    // 65.
    const int next = juce::jlimit(minValue, maxValue, int(float(dragStartValue) - x));
    if (next != value)
    {
        // A drag that moves the value takes over from the arrow repeat; otherwise both would
        // change it.
        stopTimer();
        step(next);
    }
    dragDirection = x > 0.0f ? -1 : x < 0.0f ? 1 : 0;
    if (hovered != wasHovered)
        repaint();
}

void PPEParamSpinner::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    dragDirection = 0;
    stopTimer();
    // Also when disabled meanwhile: the press's undo step must close.
    if (groupingActive)
        editor.setEditGrouping(false);
    pressed = groupingActive = false;
    repaint();
}

juce::PopupMenu PPEParamSpinner::buildMenu()
{
    juce::PopupMenu menu;
    // These ids differ from those of the toggles, where 1 is the reset; handleMenuResult below
    // must agree with them.
    menu.addItem(1, "Edit value...");
    menu.addItem(2, "Reset");
    return menu;
}

void PPEParamSpinner::handleMenuResult(int id)
{
    if (id == 1)
        showTextEditor();
    else if (id == 2)
        sendReset();
}

void PPEParamSpinner::showTextEditor()
{
    // The editing flag keeps a second request from setting up the field again and losing what was
    // typed.
    if (param->type == nullptr || editing)
        return;
    textEditor.setBounds(arrowArea.toNearestInt().expanded(2));
    textEditor.setFont(PPEFonts::bold(11.0f, 0.0f));
    textEditor.setText(juce::String::formatted("%d", value), false);
    textEditor.applyFontToAllText(PPEFonts::bold(11.0f, 0.0f));
    textEditor.setSelectAllWhenFocused(true);
    // Lets Return and Escape pass through the field to keyPressed() of the spinner, which applies
    // or drops the text.
    textEditor.setEscapeAndReturnKeysConsumed(false);
    textEditor.onFocusLost = [this] { closeTextEditor(); };
    editing = true;
    addAndMakeVisible(textEditor);
    textEditor.selectAll();
    // Comes last because a component must be showing before it can take the keyboard focus.
    textEditor.grabKeyboardFocus();
}

void PPEParamSpinner::closeTextEditor()
{
    // Can run twice for one edit, as losing the focus calls it too; the second removal finds no
    // such child and does nothing.
    removeChildComponent(&textEditor);
    editing = false;
}

int PPEParamSpinner::parseTypedNumber(const juce::String& typed)
{
    auto p = typed.getCharPointer();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    // The limit is applied after each digit, so the product stays far inside a long long however
    // many digits are typed. "-12ab" gives -12, and a row of twenty nines gives INT_MAX.
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        n = std::min<long long>(n * 10 + (*p - '0'), INT_MAX);
    return int(negative ? -n : n);
}

bool PPEParamSpinner::keyPressed(const juce::KeyPress& key)
{
    // Unless the field is open the key is left for other components.
    if (!editing)
        return false;
    if (key == juce::KeyPress::returnKey && param->type != nullptr)
    {
        const int n = parseTypedNumber(textEditor.getText());
        // A number outside the range is dropped, not clamped: with 0 to 100, typing 150 closes the
        // field and keeps the old value.
        if (n >= param->type->min && n <= param->type->max)
        {
            const int next = juce::jlimit(minValue, maxValue, n);
            if (next != value)
            {
                // Sent directly and not through step(), which would open an undo group that no
                // mouse release is there to close.
                value = next;
                sendValue(uint8_t(value));
                updateText();
            }
        }
    }
    // Return and the other keys the field passes on end here; those others close it without
    // applying.
    closeTextEditor();
    return true;
}

void PPEParamSpinner::paint(juce::Graphics& g)
{
    const auto bg = findColour(PPEColourId::backgroundColourId);
    g.fillAll(bg);
    const int W = std::max(getWidth() - 6, 0);
    const int y = (std::max(getHeight() - 4, 0) - 16) / 2 + 2;
    // At 60 by 40 this is x 10 to 50, y 12 to 28. mouseDown and showTextEditor read it, so a
    // change here moves the click zone and the entry field as well.
    arrowArea = juce::Rectangle<float>(10.0f, float(y), float(std::max(W - 14, 0)), 16.0f);
    if (pressed)
    {
        g.setColour(findColour(PPEColourId::accentColourId));
        g.fillRoundedRectangle(arrowArea, 2.0f);
    }
    g.setColour(outlineColour(*this, pressed, hovered));
    g.drawRoundedRectangle(arrowArea, 2.0f, 2.0f);
    g.setColour(findColour(pressed ? PPEColourId::accentTextColourId : PPEColourId::textColourId));
    g.setFont(PPEFonts::bold(11.0f, -0.03f));
    // The text ends where the arrow column starts: for a width of 60 it runs from x 14 to 40.
    g.drawText(text, 14, y, std::max(W - 28, 0), 16, juce::Justification::centredLeft, true);
    if (!pressed && !hovered)
        return;
    const auto fallback = findColour(pressed ? PPEColourId::accentLightColourId : PPEColourId::valueLightColourId);
    const auto lit = findColour(PPEColourId::accentTextColourId);
    const float P = float(W - 14), top = float(y);
    juce::Path up, down;
    up.addTriangle(P + 1.0f, top + 6.0f, P + 7.0f, top + 6.0f, P + 4.0f, top + 2.0f);
    down.addTriangle(P + 1.0f, top + 10.0f, P + 7.0f, top + 10.0f, P + 4.0f, top + 14.0f);
    g.setColour(dragDirection >= 1 ? lit : fallback);
    g.fillPath(up);
    g.setColour(dragDirection < 0 ? lit : fallback);
    g.fillPath(down);
}

PPEParamSpinner::FocusAwareTextEditor::~FocusAwareTextEditor()
{
    // The desktop keeps a plain pointer to its listeners, so it must be taken back before the
    // field is gone.
    listen(false);
}

void PPEParamSpinner::FocusAwareTextEditor::listen(bool on)
{
    // parentHierarchyChanged also runs when a parent further up changes; the flag keeps that from
    // registering twice.
    if (on == listening)
        return;
    listening = on;
    if (on)
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

void PPEParamSpinner::FocusAwareTextEditor::parentHierarchyChanged()
{
    juce::TextEditor::parentHierarchyChanged();
    // Adding the field to the spinner starts the listening and removing it ends it, with no call
    // needed from the spinner.
    listen(getParentComponent() != nullptr);
}

void PPEParamSpinner::FocusAwareTextEditor::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
    {
        // Presses on the field itself: edit with the left button, ignore the right.
        if (e.mods.isLeftButtonDown())
            juce::TextEditor::mouseDown(e);
        return;
    }
    // A press anywhere else in the program closes the field without applying.
    if (!getScreenBounds().contains(e.getScreenPosition()))
    {
        if (hasKeyboardFocus(false))
            giveAwayKeyboardFocus();
        // Called directly so that the field also closes when it did not hold the focus.
        if (onFocusLost)
            onFocusLost();
    }
}

// ---- PPEParamToggle and PPEParamCheckbox -------------------------------------

void PPEParamToggle::setValue(uint8_t v, uint8_t)
{
    // Any nonzero value becomes 1, because the flip in mouseUp and the preview in shownChoice()
    // compute 1 - value.
    value = v != 0 ? 1 : 0;
    repaint();
}

void PPEParamToggle::mouseEnter(const juce::MouseEvent& e)
{
    PPEParamComponent::mouseEnter(e);
    repaint();
}

void PPEParamToggle::mouseExit(const juce::MouseEvent& e)
{
    PPEParamComponent::mouseExit(e);
    repaint();
}

juce::PopupMenu PPEParamToggle::buildMenu()
{
    return resetMenu();
}

void PPEParamToggle::handleMenuResult(int id)
{
    if (id == 1)
        sendReset();
}

void PPEParamToggle::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // Asked before the left button, since a ctrl-click on macOS is both. The menu does not arm the
    // widget.
    if (e.mods.isPopupMenu())
        openContextMenu(e, buildMenu(), [this](int id) { handleMenuResult(id); });
    else if (e.mods.isLeftButtonDown())
    {
        pressed = true;
        repaint();
    }
}

void PPEParamToggle::mouseDrag(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        trackHoverWhileDragging(e);
}

void PPEParamToggle::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    // Sliding off before the release cancels the click. A widget disabled during the press sends
    // nothing, but the press is still cleared below.
    if (pressed && hovered && isEnabled())
    {
        value = uint8_t(1 - value);
        sendValue(value);
    }
    pressed = false;
    repaint();
}

void PPEParamCheckbox::paint(juce::Graphics& g)
{
    const auto bg = findColour(PPEColourId::backgroundColourId);
    g.fillAll(bg);
    const int W = std::max(getWidth() - 4, 0), H = std::max(getHeight() - 4, 0);
    const int s = std::min(W, H);
    // The box is 8 pixels smaller than the shorter side, so here nothing would be left of it.
    if (s <= 8)
        return;
    const juce::Rectangle<float> box(float((W - (s - 8)) / 2 + 2), float((H - (s - 8)) / 2 + 2), float(s - 8),
                                     float(s - 8));
    const auto valueLight = findColour(PPEColourId::valueLightColourId);
    const bool active = pressed && hovered;
    if (active)
    {
        g.setColour(valueLight.interpolatedWith(bg, 0.87f));
        g.fillRoundedRectangle(box, 2.0f);
    }
    g.setColour(hovered ? valueLight : findColour(PPEColourId::valueColourId).interpolatedWith(bg, 0.67f));
    g.drawRoundedRectangle(box, 2.0f, 2.0f);

    // Off is an empty box; on is a cross in the value colour. Held down over
    // the box it shows what a release would give.
    const bool shownOn = (value != 0) != active;
    if (!shownOn)
        return;
    g.setColour(findColour(PPEColourId::valueColourId));
    // The cross keeps 6 pixels from the box. At 40 by 30, s is 26, the box covers x 11 to 29 and y
    // 6 to 24, and the cross x 17 to 23 and y 12 to 18.
    const float left = float((W - s + 20) / 2 + 2), top = float((H - s + 20) / 2 + 2);
    const float right = float(s + (W - s + 20) / 2 - 18), bottom = float(s + (H - s + 20) / 2 - 18);
    juce::Path cross;
    cross.startNewSubPath(left, top);
    cross.lineTo(right, bottom);
    cross.startNewSubPath(left, bottom);
    cross.lineTo(right, top);
    g.strokePath(cross, juce::PathStrokeType(2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
