/*
 * Stacks module panels along one axis in a viewport, below an optional title and a row of buttons,
 * one for each panel. Panels and buttons share an index, which selection and outside callers rely
 * on. resized places the title, buttons and viewport and then calls layoutModules, which also runs
 * alone when a panel changes size or visibility. A drag enters at the contents, directly or
 * through the moduleMouse methods, scrolls the column along its own axis and then goes on to the
 * column, which may forward it to its parent. One gesture can thus move both this column and the
 * view around it.
 */
#include "gui/views/PPEModuleColumnComponent.h"

#include "gui/PPEColourScheme.h"
#include "gui/PPEFonts.h"
#include "gui/controls/PPEText.h"

#include <algorithm>
#include <cmath>

PPEModuleColumnComponent::PPEModuleColumnComponent(PPEEditor& e, const char* t, bool h, bool forward)
    : editor(e), title(juce::String::fromUTF8(t != nullptr ? t : "")), horizontal(h), forwardMouseToParent(forward)
{
    viewport.horizontal = h;
    // The Viewport base constructor made its bars before ColumnViewport's override could take
    // effect, so they are made again here to get ColumnScrollBar.
    viewport.recreateScrollbars();
    viewport.setViewedComponent(&contents, false);
    viewport.setScrollBarsShown(!h, h, !h, h);
    setOpaque(true);
    addAndMakeVisible(viewport);
}

PPEModuleColumnComponent::~PPEModuleColumnComponent()
{
    // The panels must stop reporting here before the column's members go away, since a late
    // callback would run layoutModules on a column being destroyed.
    for (auto* m : modules)
        m->removeComponentListener(this);
    viewport.setViewedComponent(nullptr, false);
}

// Panel and button are appended together and never one without the other, so that index i means
// the same module in both lists. The panel joins modules before it is made visible, because that
// step can already trigger a layout through the listener.
void PPEModuleColumnComponent::addModule(PPEModuleComponent* module)
{
    module->setContainer(this);
    module->addComponentListener(this);
    modules.add(module);
    contents.addAndMakeVisible(module);

    auto* button = new PPETextButton(editor);
    button->setOpaque(true);
    const auto c = module->getCoords();
    // The coordinates are captured by value, so the click does not depend on the panel pointer. It
    // asks the editor to select the module and changes nothing in this column directly.
    button->onClick = [this, c] { editor.selectModule(ppeModuleWord(c)); };
    const unsigned id = metapatch_module_ids[c.section][c.slot];
    // An id beyond the table gives no choice. Numbered sections still get their label then, while
    // a button of another section keeps its default text.
    const auto* choice = id < metapatch_type_module_list.choice_count ? &metapatch_type_module_list.choices[id] : nullptr;
    // Modulators and mappings are labelled by position, counted from 1: slot 0 reads "1".
    if (c.section == metapatch_section_mod || c.section == metapatch_section_mappings)
        button->text = juce::String(c.slot + 1);
    else if (choice != nullptr)
        button->text = ppeText(choice->short_name);
    if (choice != nullptr)
        button->statusTitle = ppeText(choice->name);
    buttons.add(button);
    addAndMakeVisible(button);
    // A further button narrows all the others, so the whole row is laid out again.
    resized();
}

void PPEModuleColumnComponent::setSelectedModule(metapatch_module_coords_t m)
{
    for (int i = 0; i < modules.size(); ++i)
    {
        auto* module = modules[i];
        const auto c = module->getCoords();
        // Slots repeat between sections, so both parts must match. Coordinates from another column
        // match nothing here and simply clear this column's selection.
        const bool match = c.section == m.section && c.slot == m.slot;
        module->setSelected(match);
        if (buttons[i]->selected != match)
        {
            buttons[i]->selected = match;
            buttons[i]->repaint();
        }
        if (!match)
            continue;
        // Move the view as little as possible to show the whole panel.
        const auto b = module->getBounds();
        const auto v = viewport.getViewArea();
        if (v.contains(b))
            continue;
        // Gives the new view position for one axis; c is the panel's position clamped to where it
        // would fit in the current view. For a view at 100 of size 300 and a panel at 350 of size
        // 120, hi is 280 and the result is 350 + 100 - 280 = 170, so the view ends at 470 with the
        // panel. A panel before the view, or one at least as large as it, is aligned at its start,
        // and one that already fits leaves the axis alone.
        const auto axis = [](int vPos, int vSize, int mPos, int mSize) {
            const int hi = vSize - mSize < 1 ? vPos : vPos + vSize - mSize;
            const int c = mPos < vPos ? vPos : mPos > hi ? hi : mPos;
            return mPos + vPos - c;
        };
        viewport.setViewPosition(axis(v.getX(), v.getWidth(), b.getX(), b.getWidth()),
                                 axis(v.getY(), v.getHeight(), b.getY(), b.getHeight()));
    }
}

void PPEModuleColumnComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int t = title.isNotEmpty() ? std::min(h, 24) : 0;
    int W = w, H = std::max(h - t, 0);
    // One pixel stays uncovered, at the bottom of a horizontal column or the right of a vertical
    // one. The accent colour from paint shows there as a dividing line.
    if (horizontal)
        H = std::max(H - 1, 0);
    else
        W = std::max(W - 1, 0);
    const int r = std::min(H, 20);
    const int n = buttons.size();
    if (n > 0)
    {
        const float each = float(W) / float(n);
        float sum = 0.0f, rest = float(W);
        for (auto* b : buttons)
        {
            const float width = std::min(rest, each);
            // Rounding the running sum rather than each width makes neighbours share an edge, with
            // no gaps or overlaps. For W = 263 and three buttons the edges fall at 0, 88, 175 and
            // 263, giving widths of 88, 87 and 88.
            const int x0 = juce::roundToInt(sum), x1 = juce::roundToInt(sum + width);
            b->setBounds(x0, t, x1 - x0, r);
            sum += width;
            rest -= width;
        }
    }
    viewport.setBounds(0, t + r, W, H - r);
    layoutModules();
}

void PPEModuleColumnComponent::layoutModules()
{
    // The setBounds calls below notify this column as the panels' listener, and the flag keeps
    // those callbacks from starting a nested layout.
    inLayout = true;
    const int bar = viewport.getScrollBarThickness();
    // Only the bar along the scrolling axis takes room from the panels, and it takes it across
    // that axis: a vertical bar makes them narrower, a horizontal one lower.
    const int innerW = std::max(0, viewport.getWidth() - (viewport.isVerticalScrollBarShown() && !horizontal ? bar : 0));
    const int innerH = std::max(0, viewport.getHeight() - (viewport.isHorizontalScrollBarShown() && horizontal ? bar : 0));
    int sum = 0;
    for (auto* m : modules)
    {
        // A hidden panel takes no room, so the next visible one moves up into its place.
        if (!m->isVisible())
            continue;
        if (horizontal)
        {
            m->setBounds(sum, 0, m->getWidth(), innerH);
            sum += m->getWidth();
        }
        else
        {
            // A panel keeps its own height and takes on the column's inner width; in a horizontal
            // column it is the reverse. The running sum becomes the length of the contents, which
            // decides how far they scroll.
            m->setBounds(0, sum, innerW, m->getHeight());
            sum += m->getHeight();
        }
    }
    if (horizontal)
        contents.setSize(sum, innerH);
    else
        contents.setSize(innerW, sum);
    inLayout = false;
}

void PPEModuleColumnComponent::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    // Pure moves are ignored because a panel's position comes from the layout; only a new size
    // shifts the panels after it.
    if (wasResized && !inLayout)
        layoutModules();
}

void PPEModuleColumnComponent::componentVisibilityChanged(juce::Component&)
{
    if (!inLayout)
        layoutModules();
}

void PPEModuleColumnComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::accentColourId));
    if (title.isEmpty())
        return;
    g.setColour(findColour(PPEColourId::accentTextColourId));
    g.setFont(PPEFonts::bold(16.0f, -0.04f));
    g.drawText(title, 3, 3, std::max(0, getWidth() - 6), std::max(0, std::min(getHeight(), 24) - 6),
               juce::Justification::centredLeft, true);
}

void PPEModuleColumnComponent::mouseDown(const juce::MouseEvent& e)
{
    // Without the forwarding flag a drag ends here. Otherwise the event is converted to the
    // parent's coordinates before its handler is called.
    if (auto* parent = getParentComponent(); parent != nullptr && forwardMouseToParent && isEnabled())
        parent->mouseDown(e.getEventRelativeTo(parent));
}

void PPEModuleColumnComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent(); parent != nullptr && forwardMouseToParent && isEnabled())
        parent->mouseDrag(e.getEventRelativeTo(parent));
}

void PPEModuleColumnComponent::mouseUp(const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent(); parent != nullptr && forwardMouseToParent && isEnabled())
        parent->mouseUp(e.getEventRelativeTo(parent));
}

void PPEModuleColumnComponent::dragAutoScroll(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // autoScroll expects viewport coordinates. It scrolls when the pointer is within 5 pixels of
    // an edge, by at most 10 pixels at a time.
    const auto p = e.getEventRelativeTo(&viewport).getPosition();
    viewport.autoScroll(p.x, p.y, 5, 10);
}

void PPEModuleColumnComponent::moduleMouseDown(const juce::MouseEvent& e)
{
    // Panels hand their mouse events in here, so a drag that starts on a panel scrolls just like
    // one on the bare contents.
    if (isEnabled())
        contents.mouseDown(e.getEventRelativeTo(&contents));
}

void PPEModuleColumnComponent::moduleMouseDrag(const juce::MouseEvent& e)
{
    if (isEnabled())
        contents.mouseDrag(e.getEventRelativeTo(&contents));
}

void PPEModuleColumnComponent::moduleMouseUp(const juce::MouseEvent& e)
{
    if (isEnabled())
        contents.mouseUp(e.getEventRelativeTo(&contents));
}

// ---- contents: scrolling by dragging -------------------------------------------

void PPEModuleColumnComponent::ColumnViewportContents::mouseDown(const juce::MouseEvent& e)
{
    // The drag handler measures from the press, so both remembered distances must start again at 0
    // or the first step would jump by the length of the last drag.
    lastDragX = lastDragY = 0;
    owner.mouseDown(e.getEventRelativeTo(&owner));
}

void PPEModuleColumnComponent::ColumnViewportContents::mouseDrag(const juce::MouseEvent& e)
{
    const int distanceX = juce::roundToInt(e.position.x - e.mouseDownPosition.x);
    const int distanceY = juce::roundToInt(e.position.y - e.mouseDownPosition.y);
    const int dx = distanceX - lastDragX, dy = distanceY - lastDragY;
    // Both distances are stored even if this event scrolls nothing, so that a later step does not
    // include movement already seen.
    lastDragX = distanceX;
    lastDragY = distanceY;
    auto& vp = owner.viewport;
    const auto view = vp.getViewArea();
    // Only a step that runs mainly along the column's axis scrolls it; an exact diagonal does not.
    if (owner.horizontal && std::abs(dx) > std::abs(dy) && view.getWidth() > 0 && vp.getWidth() > 0)
    {
        const double x = std::max(0.0, double(view.getX()) / view.getWidth() - double(dx) / vp.getWidth()) * view.getWidth();
        vp.setViewPosition(int(x), 0);
    }
    else if (!owner.horizontal && std::abs(dy) > std::abs(dx) && view.getHeight() > 0 && vp.getHeight() > 0)
    {
        // With a view and viewport 400 high, a position of 100 and a step of 50 upwards, this is
        // (0.25 + 0.125) * 400 = 150. Dragging down stops at 0.
        const double y = std::max(0.0, double(view.getY()) / view.getHeight() - double(dy) / vp.getHeight()) * view.getHeight();
        vp.setViewPosition(0, int(y));
    }
    // This runs whether or not the column scrolled, which lets the surrounding view follow the
    // sideways part of the same drag.
    owner.mouseDrag(e.getEventRelativeTo(&owner));
}

void PPEModuleColumnComponent::ColumnViewportContents::mouseUp(const juce::MouseEvent& e)
{
    owner.mouseUp(e.getEventRelativeTo(&owner));
}

void PPEModuleColumnComponent::ColumnViewportContents::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::backgroundColourId));
}

// ---- viewport and scroll bars ---------------------------------------------------

void PPEModuleColumnComponent::ColumnViewport::mouseDown(const juce::MouseEvent& e)
{
    // A press on the viewport beside the contents goes straight to the column, past the contents'
    // scrolling, so from there only the forwarding to the column's parent remains.
    if (auto* parent = getParentComponent())
        parent->mouseDown(e.getEventRelativeTo(parent));
}

void PPEModuleColumnComponent::ColumnViewport::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDrag(e.getEventRelativeTo(parent));
}

void PPEModuleColumnComponent::ColumnViewport::mouseUp(const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseUp(e.getEventRelativeTo(parent));
}

void PPEModuleColumnComponent::ColumnViewport::mouseWheelMove(const juce::MouseEvent& e,
                                                             const juce::MouseWheelDetails& wheel)
{
    if (!isEnabled())
        return;
    if (!horizontal && std::abs(wheel.deltaX) > std::abs(wheel.deltaY))
    {
        // Sideways wheel movements scroll the view the columns stand in.
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove(e.getEventRelativeTo(parent), wheel);
        return;
    }
    juce::Viewport::mouseWheelMove(e, wheel);
}

void PPEModuleColumnComponent::ColumnViewport::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::backgroundColourId));
}

juce::ScrollBar* PPEModuleColumnComponent::ColumnViewport::createScrollBarComponent(bool isVertical)
{
    // Viewport calls this when it builds its bars and takes ownership of the result.
    return new ColumnScrollBar(isVertical);
}

void PPEModuleColumnComponent::ColumnScrollBar::mouseWheelMove(const juce::MouseEvent& e,
                                                              const juce::MouseWheelDetails& wheel)
{
    if (!isEnabled())
        return;
    // A vertical bar has no use for sideways movement, so it passes it to the viewport, which
    // applies the same test and sends it further out.
    if (isVertical() && std::abs(wheel.deltaX) > std::abs(wheel.deltaY))
    {
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove(e.getEventRelativeTo(parent), wheel);
        return;
    }
    juce::ScrollBar::mouseWheelMove(e, wheel);
}
