#include "gui/views/PPEBankComponent.h"

#include "gui/PPEColourScheme.h"

PPEBankComponent::PPEBankComponent(PPEBankComponentDelegate& d) : delegate(d), listBox(*this)
{
    setOpaque(true);
    addAndMakeVisible(listBox);
    listBox.setMultipleSelectionEnabled(false);
    listBox.updateContent();
}

PPEBankComponent::~PPEBankComponent() = default;

void PPEBankComponent::lookAndFeelChanged()
{
    repaint();
}

void PPEBankComponent::paint(juce::Graphics& g)
{
    g.setColour(findColour(PPEColourId::outlineColourId));
    g.drawLine(float(getWidth()), 0.0f, float(getWidth()), float(getHeight()), 2.0f);
}

void PPEBankComponent::paintOverChildren(juce::Graphics& g)
{
    if (!isEnabled())
        g.fillAll(findColour(PPEColourId::backgroundColourId).withAlpha(juce::uint8(0x80)));
}

void PPEBankComponent::resized()
{
    listBox.setBounds(0, 0, juce::jmax(0, getWidth() - 1), getHeight());
    // A window made smaller or larger keeps the current patch's row in view.
    const int current = delegate.bankGetCurrentPatchIndex();
    if (current >= 0 && current < rowCount)
        listBox.scrollToEnsureRowIsOnscreen(current);
}

int PPEBankComponent::getNumRows()
{
    return rowCount;
}

void PPEBankComponent::paintListBoxItem(int row, juce::Graphics& g, int w, int h, bool rowIsSelected)
{
    const auto summary = delegate.bankGetPatchSummary(row);
    const auto accent = ppeAccentForPatchColour(summary.colour);

    if (rowIsSelected)
        g.fillAll(findColour(PPEColourId::accentLightColourId));
    g.setColour(findColour(rowIsSelected ? PPEColourId::accentLightTextColourId : PPEColourId::textColourId));
    char name[17];
    std::memcpy(name, summary.name, sizeof name);
    name[16] = 0; // whatever the delegate gave, never read past the field
    g.drawText(juce::String::fromUTF8(name), h + 1, -1, w - h + 1, h, juce::Justification::centredLeft, true);

    // The swatch keeps the light theme's colours in every scheme, like the
    // patch colour it stands for.
    const juce::Rectangle<float> swatch(3.0f, 3.0f, float(h - 6), float(h - 6));
    g.setColour(ppeAccentColour(0, accent, ppeAccentLight));
    g.fillRoundedRectangle(swatch, 2.0f);
    g.setColour(ppeAccentColour(0, accent, ppeAccentLightText));
    g.setFont(juce::Font(11.0f, juce::Font::bold).withExtraKerningFactor(-0.02f));
    g.drawText(juce::String(row + 1), swatch, juce::Justification::centred, true);
    g.setColour(ppeAccentColour(0, accent, ppeAccent));
    g.drawRoundedRectangle(swatch, 2.0f, 1.0f);

    if (row == delegate.bankGetCurrentPatchIndex())
    {
        const juce::Rectangle<float> badge(float((w - h) + (h - 24) / 2 - 4), 3.0f, 24.0f, float(h - 6));
        g.setColour(findColour(PPEColourId::accentLightColourId));
        g.fillRoundedRectangle(badge, 2.0f);
        g.setColour(findColour(PPEColourId::accentLightTextColourId));
        g.setFont(juce::Font(11.0f).withExtraKerningFactor(-0.04f));
        g.drawText("EDIT", badge, juce::Justification::centred, true);
        g.setColour(findColour(PPEColourId::accentColourId));
        g.drawRoundedRectangle(badge, 2.0f, 1.0f);
    }

    if (row == insertRow)
    {
        g.setColour(findColour(PPEColourId::outlineColourId));
        g.drawRect(0, 1, w, h - 1, 2);
    }
}

void PPEBankComponent::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // A right click on the current row opens its menu on the patch as edited:
    // loading the row again would drop the edits that "Save" is meant to keep.
    const bool menu = event.mods.isRightButtonDown();
    if (!menu || row != delegate.bankGetCurrentPatchIndex())
        delegate.bankSelectPatch(row);
    if (menu)
        delegate.bankShowPopupMenuForPatch(row, event);
}

void PPEBankComponent::returnKeyPressed(int row)
{
    // Up and Down only move the highlight (a patch is not lost to a stray
    // arrow key); Return plays the highlighted patch. The current row again
    // would drop its edits, as a click on it does not.
    if (isEnabled() && row >= 0 && row < rowCount && row != delegate.bankGetCurrentPatchIndex())
        delegate.bankSelectPatch(row);
}

juce::var PPEBankComponent::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    // A press loads the pressed row, so only the current patch is ever dragged.
    if (rows.size() != 1 || !isEnabled() || !juce::ModifierKeys::getCurrentModifiers().isLeftButtonDown())
        return {};
    const int row = rows[0];
    return row == delegate.bankGetCurrentPatchIndex() ? juce::var(row) : juce::var();
}

bool PPEBankComponent::shouldDropFilesWhenDraggedExternally(const juce::DragAndDropTarget::SourceDetails& details,
                                                            juce::StringArray& files, bool& canMoveFiles)
{
    const auto& description = details.description;
    if (!(description.isInt() || description.isInt64()) || int(description) != delegate.bankGetCurrentPatchIndex())
        return false;
    const auto path = delegate.bankCreatePatchFileForDrag();
    if (path.isEmpty())
        return false;
    files.add(path);
    canMoveFiles = true;
    return true;
}

// ---------------------------------------------------------------------------

PPEBankComponent::BankListBox::BankListBox(PPEBankComponent& o) : juce::ListBox("PPEBankComponent", &o), owner(o) {}

bool PPEBankComponent::BankListBox::isInterestedInDragSource(const SourceDetails& details)
{
    return details.sourceComponent.get() == this;
}

int PPEBankComponent::BankListBox::insertionIndexAt(juce::Point<int> position)
{
    if (position.x < 0 || position.x >= getWidth())
        return -1;
    auto* viewport = getViewport();
    const int rowHeight = juce::jmax(1, getRowHeight());
    const int index = (position.y + viewport->getViewPositionY() + rowHeight / 2 - viewport->getY()) / rowHeight;
    return juce::jlimit(0, rowCount, index);
}

void PPEBankComponent::BankListBox::showInsertRow(int index)
{
    const int old = owner.insertRow;
    if (index == old)
        return;
    owner.insertRow = index;
    repaintRow(old);
    repaintRow(index);
}

bool PPEBankComponent::BankListBox::keyPressed(const juce::KeyPress& key)
{
    // The list would move its highlight on Ctrl+Down as on Down, away from
    // the patch that plays.
    const auto mods = key.getModifiers();
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    return juce::ListBox::keyPressed(key);
}

void PPEBankComponent::BankListBox::itemDragEnter(const SourceDetails& details)
{
    itemDragMove(details);
}

void PPEBankComponent::BankListBox::itemDragMove(const SourceDetails& details)
{
    if (owner.isEnabled())
        showInsertRow(insertionIndexAt(details.localPosition));
}

void PPEBankComponent::BankListBox::itemDragExit(const SourceDetails&)
{
    const int old = owner.insertRow;
    owner.insertRow = -1;
    repaintRow(old);
}

void PPEBankComponent::BankListBox::itemDropped(const SourceDetails& details)
{
    if (!owner.isEnabled())
        return;
    int to = details.localPosition.x < getWidth() ? insertionIndexAt(details.localPosition) : -1;
    const auto& description = details.description;
    const int from = (description.isInt() || description.isInt64()) ? int(description) : -1;
    const int old = owner.insertRow;
    owner.insertRow = -1;
    repaintRow(old);
    if (from < 0 || from >= rowCount)
        return;
    if (from < to)
        --to;
    if (to >= 0 && to != from)
    {
        owner.delegate.bankMovePatch(from, to);
        selectRow(to, true);
    }
}
