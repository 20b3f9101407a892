// The list of the bank's 200 patches: colour swatch and number, name, and an
// "EDIT" badge on the current patch. A click loads a patch (a right click also
// opens the row menu), a drag within the list moves it to another slot and a
// drag out of the window hands the system a patch file. It reaches the editor
// only through its delegate.
#pragma once

#include "gui/views/PPEViewInterfaces.h"

class PPEBankComponent : public juce::Component, public juce::ListBoxModel, public juce::DragAndDropContainer
{
public:
    static constexpr int rowCount = 200;

    explicit PPEBankComponent(PPEBankComponentDelegate& delegate);
    ~PPEBankComponent() override;

    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    // Return loads the row that Up and Down highlighted.
    void returnKeyPressed(int lastRowSelected) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;
    bool shouldDropFilesWhenDraggedExternally(const juce::DragAndDropTarget::SourceDetails& details,
                                              juce::StringArray& files, bool& canMoveFiles) override;

    class BankListBox : public juce::ListBox, public juce::DragAndDropTarget
    {
    public:
        explicit BankListBox(PPEBankComponent& owner);
        bool isInterestedInDragSource(const SourceDetails& details) override;
        void itemDragEnter(const SourceDetails& details) override;
        void itemDragMove(const SourceDetails& details) override;
        void itemDragExit(const SourceDetails& details) override;
        void itemDropped(const SourceDetails& details) override;
        // Keys with Ctrl, Alt or Cmd are the editor's commands (Ctrl+Up and
        // Ctrl+Down step through the patches): they pass to the editor.
        bool keyPressed(const juce::KeyPress& key) override;

        // The row before which a dragged patch would go, 0..200; -1 outside.
        int insertionIndexAt(juce::Point<int> position);

    private:
        void showInsertRow(int index);
        PPEBankComponent& owner;
    };

    BankListBox& getListBox() { return listBox; }
    int getInsertRow() const { return insertRow; }

private:
    PPEBankComponentDelegate& delegate;
    BankListBox listBox;
    int insertRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PPEBankComponent)
};
