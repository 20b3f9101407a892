// The bank list: row drawing, clicks, reordering by drag and drop, and the
// patch file handed out when a row leaves the window.
#include "gui/PPEColourScheme.h"
#include "gui/views/PPEBankComponent.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Records what the list asks of its owner. The tests drive the list directly and then read these
// logs; an empty log means the list asked for nothing.
struct FakeBank : PPEBankComponentDelegate
{
    int current = 0;
    juce::Array<int> selected;
    juce::Array<int> menus;
    juce::Array<std::pair<int, int>> moves;
    juce::String dragFile;
    uint8_t colours[200] = {};

    // Index 0 to 199 gives a name counted from one, so index 4 reads "Patch 5"; an index outside
    // that range gives a zeroed summary with an empty name.
    PPEPatchSummary bankGetPatchSummary(int index) override
    {
        PPEPatchSummary s{};
        if (index >= 0 && index < 200)
        {
            std::snprintf(s.name, sizeof s.name, "Patch %d", index + 1);
            s.colour = colours[index];
        }
        return s;
    }
    // Selecting also moves `current`. The tests that click or press Return twice on one row depend
    // on this: the second time, the list must find that row already current.
    void bankSelectPatch(int index) override
    {
        selected.add(index);
        current = index;
    }
    int bankGetCurrentPatchIndex() override { return current; }
    void bankShowPopupMenuForPatch(int index, const juce::MouseEvent&) override { menus.add(index); }
    // Only logs the move and answers with the requested position; the names and colours stay where
    // they were.
    int bankMovePatch(int from, int to) override
    {
        moves.add({from, to});
        return to;
    }
    juce::String bankCreatePatchFileForDrag() override { return dragFile; }
};

// A single click without a drag: press and event share the point (10, 10), the click count is 1
// and the last argument says the mouse did not move.
juce::MouseEvent clickEvent(juce::Component& c, juce::ModifierKeys mods)
{
    const juce::Point<float> p(10, 10);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}

// Paints one row into an image that starts fully transparent, so a pixel with alpha 0 afterwards
// is one the row left unpainted.
juce::Image paintRow(PPEBankComponent& bank, int row, bool selected, int w = 180, int h = 22)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    bank.paintListBoxItem(row, g, w, h, selected);
    return image;
}

// The list is ten rows of 22 pixels high, so a y of n * 22 is the top edge of row n while the list
// is scrolled to the top.
struct BankList : testing::Test
{
    FakeBank fake;
    PPEBankComponent bank{fake};
    BankList() { bank.setSize(181, 22 * 10); }

    // Hands the list a finished drop without running a drag: the description carries the source
    // row's number and the position is relative to the list box.
    void drop(int from, int y, int x = 10)
    {
        juce::DragAndDropTarget::SourceDetails details(juce::var(from), &bank.getListBox(), {x, y});
        bank.getListBox().itemDropped(details);
    }
};

} // namespace

TEST_F(BankList, RowsShowSwatchNameAndTheEditBadge)
{
    fake.current = 4;
    fake.colours[4] = 3;
    fake.colours[5] = 12; // names no colour: grey
    const auto& lf = bank.getLookAndFeel();
    (void)lf;

    // Current and selected are separate inputs: row 4 is current in both paintings below, but its
    // background is filled only when it is painted as selected.
    const auto current = paintRow(bank, 4, true);
    EXPECT_EQ(current.getPixelAt(100, 20), bank.findColour(PPEColourId::accentLightColourId));
    EXPECT_EQ(current.getPixelAt(5, 11), ppeAccentColour(0, 3, ppeAccentLight)); // inside the swatch
    EXPECT_NE(current.getPixelAt(3, 11), ppeAccentColour(0, 3, ppeAccentLight));  // its outline
    EXPECT_EQ(current.getPixelAt(160, 4), bank.findColour(PPEColourId::accentLightColourId)); // the badge at 153..177
    EXPECT_NE(current.getPixelAt(153, 11), bank.findColour(PPEColourId::accentLightColourId)); // its outline
    // x = 151 is two pixels left of the badge, so an unselected current row must leave it
    // transparent.
    EXPECT_EQ(paintRow(bank, 4, false).getPixelAt(151, 11).getAlpha(), 0);                  // left of it

    const auto other = paintRow(bank, 5, false);
    EXPECT_EQ(other.getPixelAt(100, 20).getAlpha(), 0); // not filled
    EXPECT_EQ(other.getPixelAt(5, 11), ppeAccentColour(0, 0, ppeAccentLight));
    EXPECT_EQ(other.getPixelAt(155, 11).getAlpha(), 0); // no badge

    // From here a picture of ten rows, with colour numbers 0 to 9, is written for viewing; no
    // pixel of it is checked.
    fake.current = 2;
    for (int i = 0; i < 10; ++i)
        fake.colours[i] = uint8_t(i);
    bank.getListBox().selectRow(2);
    const auto sheet = bank.createComponentSnapshot(bank.getLocalBounds(), true, 2.0f);
    const juce::File out(PELKO_GUI_OUTPUT_DIR);
    out.createDirectory();
    juce::FileOutputStream stream(out.getChildFile("bank_list.png"));
    // A JUCE file stream opens an existing file at its end. Without the rewind and the truncation,
    // a second run would append its picture to the old one.
    stream.setPosition(0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream(sheet, stream);

    PPEPatchSummary beyond = fake.bankGetPatchSummary(200);
    EXPECT_EQ(beyond.name[0], 0);
    EXPECT_EQ(bank.getNumRows(), 200);
}

TEST_F(BankList, ClicksLoadAndRightClicksAlsoOpenTheMenu)
{
    // The fake starts with row 0 current, so rows 7 and 10 both count as a change and both load.
    bank.listBoxItemClicked(7, clickEvent(bank, juce::ModifierKeys::leftButtonModifier));
    bank.listBoxItemClicked(10, clickEvent(bank, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(fake.selected, juce::Array<int>({7, 10}));
    EXPECT_EQ(fake.menus, juce::Array<int>({10}));
    // A right click on the current row keeps its edits: the menu, no reload.
    bank.listBoxItemClicked(10, clickEvent(bank, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(fake.selected, juce::Array<int>({7, 10}));
    EXPECT_EQ(fake.menus, juce::Array<int>({10, 10}));

    juce::Component parent;
    parent.addAndMakeVisible(bank);
    // A component counts as disabled when its parent is, so this reaches the list without touching
    // it. Clicks, drag starts and drops must then all be ignored.
    parent.setEnabled(false);
    bank.listBoxItemClicked(3, clickEvent(bank, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(fake.selected.size(), 2);
    juce::SparseSet<int> rows;
    // The range excludes its end, so it holds row 10 alone; a void description for it means that
    // no drag can start.
    rows.addRange({10, 11});
    EXPECT_TRUE(bank.getDragSourceDescription(rows).isVoid());
    drop(3, 7 * 22);
    EXPECT_TRUE(fake.moves.isEmpty());
}

// Up and Down move the highlight through the list; Return loads the row
// they reached (the current one again keeps its edits).
TEST_F(BankList, ReturnLoadsTheRowTheArrowKeysReached)
{
    auto& list = bank.getListBox();
    list.selectRow(5);
    const juce::KeyPress down(juce::KeyPress::downKey), up(juce::KeyPress::upKey), enter(juce::KeyPress::returnKey);
    fake.current = 5;
    // From row 5, three steps down reach 8 and one step up ends at 7.
    for (const auto& key : {down, down, down, up})
        EXPECT_TRUE(list.keyPressed(key));
    EXPECT_EQ(list.getSelectedRow(), 7);
    EXPECT_TRUE(fake.selected.isEmpty()) << "an arrow key loads nothing by itself";
    EXPECT_TRUE(list.keyPressed(enter));
    EXPECT_EQ(fake.selected, juce::Array<int>({7}));
    // The first Return made row 7 current through the fake, so this one must not add a second
    // load.
    EXPECT_TRUE(list.keyPressed(enter));
    EXPECT_EQ(fake.selected, juce::Array<int>({7})) << "Return on the current row reloads it";
    EXPECT_TRUE(list.keyPressed(up));
    EXPECT_TRUE(list.keyPressed(enter));
    EXPECT_EQ(fake.selected, juce::Array<int>({7, 6}));
}

TEST_F(BankList, DropsMoveThePatchToTheMarkedGap)
{
    // The drop height picks a gap between rows. Moving down, the patch first leaves its old place,
    // so the target is one less than the gap: row 3 to gap 7 ends at 6. Moving up needs no
    // correction: y = 49 lies 5 pixels into row 2 and still means gap 2.
    const struct
    {
        int from, y, x;
        int expectedTo; // -1: no move
    } cases[] = {
        {3, 7 * 22, 10, 6},     // gap above row 7
        {3, 4 * 22, 10, -1},    // gap above row 4: where it is
        {3, 3 * 22, 10, -1},    // gap above itself
        {8, 2 * 22 + 5, 10, 2}, // upwards
        {3, 7 * 22, 500, -1},   // outside the list's width
        {3, 7 * 22, -1, -1},
    };
    for (const auto& c : cases)
    {
        fake.moves.clear();
        drop(c.from, c.y, c.x);
        SCOPED_TRACE(c.y);
        if (c.expectedTo < 0)
            EXPECT_TRUE(fake.moves.isEmpty());
        else
        {
            ASSERT_EQ(fake.moves.size(), 1);
            EXPECT_EQ(fake.moves[0], std::make_pair(c.from, c.expectedTo));
            EXPECT_TRUE(bank.getListBox().isRowSelected(c.expectedTo));
        }
        // The marker must be gone after a refused drop too, not only after a move.
        EXPECT_EQ(bank.getInsertRow(), -1);
    }

    // Past the last row: the last slot.
    bank.getListBox().scrollToEnsureRowIsOnscreen(199);
    fake.moves.clear();
    // Scrolled to the end, a point 2 pixels above the bottom counts as the gap after row 199, that
    // is gap 200; less one for row 3 leaving from above, that gives slot 199.
    drop(3, bank.getHeight() - 2);
    ASSERT_EQ(fake.moves.size(), 1);
    EXPECT_EQ(fake.moves[0].second, 199);

    // The marker follows the pointer and goes on exit.
    juce::DragAndDropTarget::SourceDetails over(juce::var(3), &bank.getListBox(), {10, 5 * 22 + 3});
    // Positions count from the visible top, so the list must be back at row 0 for y = 113 to fall
    // in row 5.
    bank.getListBox().scrollToEnsureRowIsOnscreen(0);
    bank.getListBox().itemDragMove(over);
    EXPECT_EQ(bank.getInsertRow(), 5);
    bank.getListBox().itemDragExit(over);
    EXPECT_EQ(bank.getInsertRow(), -1);
}

TEST_F(BankList, OnlyTheCurrentPatchLeavesAsAFile)
{
    fake.current = 5;
    juce::DragAndDropTarget::SourceDetails details(juce::var(5), &bank.getListBox(), {});
    juce::StringArray files;
    bool canMove = false;
    EXPECT_FALSE(bank.shouldDropFilesWhenDraggedExternally(details, files, canMove)); // no file written
    fake.dragFile = "/tmp/Patch 6.pelkopatch";
    EXPECT_TRUE(bank.shouldDropFilesWhenDraggedExternally(details, files, canMove));
    EXPECT_EQ(files, juce::StringArray(fake.dragFile));
    EXPECT_TRUE(canMove);

    // Emptied after the successful call, so that the refusal below can be seen to add nothing.
    files.clear();
    fake.current = 6;
    // The drag still carries row 5 while row 6 is current, so it is refused although a file name
    // is available.
    EXPECT_FALSE(bank.shouldDropFilesWhenDraggedExternally(details, files, canMove));
    EXPECT_TRUE(files.isEmpty());
}
