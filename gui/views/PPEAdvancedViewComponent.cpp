/*
 * Fills the columns with module panels, keeps them sized to the view, and passes patch refreshes,
 * feedback, selection and mouse drags on. A resize of the view, or a change in a scrolling
 * column's size or visibility, ends in layoutColumns, where inLayout blocks the callbacks that its
 * own resizing sets off. A refresh reaches only the panels whose area the change mask marks, while
 * feedback goes to every panel. Drags arrive from a column by way of the contents, or from the
 * viewport, and end in the view's own handlers, which turn them into a scroll position.
 */
#include "gui/views/PPEAdvancedViewComponent.h"

#include "gui/PPEColourScheme.h"

#include <algorithm>

PPEAdvancedViewComponent::PPEAdvancedViewComponent(PPEEditor& e)
    : editor(e), generalColumn(e, "GENERAL", false, true), oscillatorsColumn(e, "OSCILLATORS", false, true),
      effectsColumn(e, "EFFECTS", false, true), modulatorsColumn(e, "MODULATORS", false, true),
      mappingsColumn(e, "", true, false)
{
    setOpaque(true);
    // The contents let clicks on bare background fall through to the viewport, while the columns
    // on them still get theirs. The contents' own mouse handlers run when a column forwards an
    // event to its parent.
    contents.setInterceptsMouseClicks(false, true);
    viewport.setScrollBarsShown(false, true, false, true);
    viewport.setViewedComponent(&contents, false);

    // The order of slots is the order of the panels down the column. An empty list stands for
    // every slot of the section in ascending order, as the modulators use it.
    struct Fill
    {
        PPEModuleColumnComponent& column;
        uint8_t section;
        std::vector<uint8_t> slots;
    };
    // The general blocks in the order a user works through them.
    const Fill fills[] = {
        {generalColumn, metapatch_section_general, {0, 2, 3, 4, 5, 1, 6, 7}},
        {oscillatorsColumn, metapatch_section_osc, {0, 1, 2}},
        {effectsColumn, metapatch_section_fx, {0, 1, 2, 3, 4}},
        {modulatorsColumn, metapatch_section_mod, {}},
    };
    for (const auto& fill : fills)
    {
        std::vector<uint8_t> slots = fill.slots;
        if (slots.empty())
            for (uint8_t s = 0; s < metapatch_section_slot_counts[fill.section]; ++s)
                slots.push_back(s);
        for (uint8_t slot : slots)
            fill.column.addModule(new PPEModuleComponent(editor, {fill.section, slot}));
        contents.addAndMakeVisible(fill.column);
        columns.add(&fill.column);
        fill.column.addComponentListener(this);
    }
    // The mappings column stays out of columns: it sits below the viewport, takes no share of the
    // column width, and needs a separate step wherever all panels are visited.
    for (uint8_t s = 0; s < metapatch_section_slot_counts[metapatch_section_mappings]; ++s)
        mappingsColumn.addModule(new PPEModuleComponent(editor, {metapatch_section_mappings, s}));
    addAndMakeVisible(mappingsColumn);
    layoutColumns();
    addAndMakeVisible(viewport);
}

PPEAdvancedViewComponent::~PPEAdvancedViewComponent()
{
    // The columns are members that are destroyed after this body, so they must stop reporting to
    // the view first. The viewport likewise lets go of the contents, which it does not own.
    for (auto* c : columns)
        c->removeComponentListener(this);
    viewport.setViewedComponent(nullptr, false);
}

void PPEAdvancedViewComponent::resized()
{
    // The strip has priority: a view 600 high leaves 454 for the columns, and one of 100 gives the
    // strip everything and the viewport a height of 0.
    const int strip = std::min(getHeight(), mappingsStripHeight);
    mappingsColumn.setBounds(0, getHeight() - strip, getWidth(), strip);
    viewport.setBounds(0, 0, getWidth(), getHeight() - strip);
    layoutColumns();
}

void PPEAdvancedViewComponent::layoutColumns()
{
    // Each setBounds below calls back into componentMovedOrResized, which would start this layout
    // again from inside the loop without the flag.
    inLayout = true;
    const int bar = viewport.isHorizontalScrollBarShown() ? viewport.getScrollBarThickness() : 0;
    const int height = std::max(0, viewport.getHeight() - bar);
    const int columnWidth = getColumnWidth();
    for (int i = 0; i < columns.size(); ++i)
        columns[i]->setBounds(columnWidth * i, 0, columnWidth, height);
    // With a viewport 900 wide the four columns take 240 each, so the contents become 960 wide and
    // scroll. At 1058 the columns are 264 wide and the contents still fill all 1058, with the 2
    // left over at the right.
    contents.setSize(std::max(columnWidth * columns.size(), viewport.getWidth()), height);
    inLayout = false;
}

int PPEAdvancedViewComponent::getColumnWidth() const
{
    return columns.isEmpty() ? minColumnWidth : std::max(minColumnWidth, viewport.getWidth() / columns.size());
}

void PPEAdvancedViewComponent::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    if (wasResized && !inLayout)
        layoutColumns();
}

void PPEAdvancedViewComponent::componentVisibilityChanged(juce::Component&)
{
    if (!inLayout)
        layoutColumns();
}

void PPEAdvancedViewComponent::forEachPanel(const std::function<void(PPEModuleComponent&)>& f)
{
    for (auto* column : columns)
        for (int i = 0; i < column->getNumModules(); ++i)
            f(*column->getModule(i));
    // columns holds just the scrolling columns, so the mappings need this second loop.
    for (int i = 0; i < mappingsColumn.getNumModules(); ++i)
        f(*mappingsColumn.getModule(i));
}

void PPEAdvancedViewComponent::updateFeedback(const synth_voice_feedback_t* snapshot)
{
    forEachPanel([snapshot](PPEModuleComponent& p) { p.updateFeedback(snapshot); });
}

void PPEAdvancedViewComponent::flushFeedback()
{
    forEachPanel([](PPEModuleComponent& p) { p.flushFeedback(); });
}

void PPEAdvancedViewComponent::refreshFromPatch(const char* changeMask)
{
    if (changeMask == nullptr)
        return;
    // This copies the list of pointers, so adding the mappings column here leaves the columns
    // member and its layout as they were.
    auto all = columns;
    all.add(&mappingsColumn);
    for (auto* column : all)
    {
        bool relayout = false;
        for (int j = 0; j < column->getNumModules(); ++j)
        {
            auto* panel = column->getModule(j);
            const auto c = panel->getCoords();
            // The mask holds one character per change area, looked up by section and slot. The
            // cast keeps values above 127 from turning negative where char is signed.
            const auto maskChar = uint8_t(changeMask[metapatch_change_areas[c.section][c.slot]]);
            if (maskChar == metapatch_mask_unchanged)
                continue;
            // The call stands left of the || so that it runs for every changed panel. The other
            // way round, the first panel to ask for a relayout would keep the later ones from
            // refreshing.
            relayout = panel->refreshFromPatch(maskChar, column->getButton(j)) || relayout;
        }
        if (relayout)
            column->resized();
    }
}

void PPEAdvancedViewComponent::selectModule(PPEModuleWord module)
{
    // Every column gets the coordinates, including those without the module, because that is how a
    // previous selection elsewhere is cleared.
    const auto c = ppeModuleCoords(module);
    for (auto* column : columns)
        column->setSelectedModule(c);
    mappingsColumn.setSelectedModule(c);
}

void PPEAdvancedViewComponent::mouseDown(const juce::MouseEvent&)
{
    if (isEnabled())
        lastDragX = 0;
}

void PPEAdvancedViewComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // This is the whole distance since the press, and only the step since the last event scrolls.
    // Being a difference of two positions in one event, it comes out the same when the viewport or
    // contents forward the event without converting it.
    const int d = juce::roundToInt(e.position.x - e.mouseDownPosition.x);
    const int previous = lastDragX;
    lastDragX = d;
    const auto view = viewport.getViewArea();
    if (d == 0 || view.getWidth() <= 0 || viewport.getWidth() <= 0)
        return;
    // The position is worked out in view widths. With a view 800 wide at 100, a step of 50 to the
    // left gives 0.125 + 0.0625 = 0.1875, hence position 150: the contents follow the pointer.
    const double x = juce::jlimit(0.0, 1.0, double(view.getX()) / view.getWidth() + double(previous - d) / viewport.getWidth());
    viewport.setViewPosition(int(x * view.getWidth()), 0);
}

void PPEAdvancedViewComponent::mouseUp(const juce::MouseEvent&) {}

void PPEAdvancedViewComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::backgroundColourId));
}

void PPEAdvancedViewComponent::AdvancedViewViewport::mouseDown(const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown(e);
}

void PPEAdvancedViewComponent::AdvancedViewViewport::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDrag(e);
}

void PPEAdvancedViewComponent::AdvancedViewViewport::mouseUp(const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseUp(e);
}

void PPEAdvancedViewComponent::AdvancedViewViewport::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::backgroundColourId));
}

void PPEAdvancedViewComponent::AdvancedViewViewportContents::mouseDown(const juce::MouseEvent& e)
{
    // Columns call this directly as their parent's handler, which joins their drags to those that
    // start on the viewport.
    owner.mouseDown(e);
}

void PPEAdvancedViewComponent::AdvancedViewViewportContents::mouseDrag(const juce::MouseEvent& e)
{
    owner.mouseDrag(e);
}

void PPEAdvancedViewComponent::AdvancedViewViewportContents::mouseUp(const juce::MouseEvent& e)
{
    owner.mouseUp(e);
}

void PPEAdvancedViewComponent::AdvancedViewViewportContents::paint(juce::Graphics& g)
{
    g.fillAll(findColour(PPEColourId::backgroundColourId));
}
