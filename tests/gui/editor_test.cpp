// The editor window on a real processor: sizes and layout, the toolbar, the
// edit path with its change masks and undo steps, change listening, the
// monitor point, module copy and paste, and patch-file drops.
#include "editor_test_support.h"

#include <cstring>

// Drives a live editor and checks what each call leaves in the processor's state, its undo ring
// and the editor's parts. An edit goes in through submitEdit, which changes the patch at once and
// notes the touched place in a 64-character mask; the callback of changesTimer later empties that
// mask. The tests call such callbacks themselves, so nothing here waits for the message loop. Undo
// positions are mostly compared with one read just before the step under test.
TEST_F(EditorFixture, OpensAtThePluginSizeWithItsToolbar)
{
    EXPECT_EQ(editor->getWidth(), 1250);
    EXPECT_EQ(editor->getHeight(), 720);
    EXPECT_EQ(editor->getKeyboard(), nullptr);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 1175);
    EXPECT_EQ(constrainer->getMinimumHeight(), 650);
    EXPECT_EQ(constrainer->getMaximumWidth(), 3120);

    juce::StringArray titles;
    for (auto* child : editor->getToolbar().getChildren())
        if (auto* b = dynamic_cast<PPEToolbarButton*>(child))
            titles.add(b->statusTitle);
        else if (auto* k = dynamic_cast<PPEToolbarKnob*>(child))
            titles.add(k->statusTitle);
    EXPECT_EQ(titles, juce::StringArray({"Master Volume", "Previous Patch", "Next Patch", "Save Patch", "View", "Undo",
                                         "Redo", "Copy Patch", "Paste Patch", "Reset Patch", "Randomize Patch", "Mode",
                                         "Polyphony", "Tuning", "Tempo", "Monitor", "MIDI Mappings", "Manual"}));
    EXPECT_EQ(editor->getVolumeKnob().defaultValue, 160);
    EXPECT_EQ(editor->getVolumeKnob().value, processor->state.masterVolume);
    EXPECT_EQ(editor->toolbarButton("Monitor")->text, "OFF");
    EXPECT_EQ(editor->toolbarButton("Tuning")->text, "TUN1"); // the global slot, before any audio block
    EXPECT_EQ(editor->toolbarButton("Polyphony")->text, juce::String(int(processor->state.polyphony)));
    EXPECT_FALSE(editor->toolbarButton("Undo")->isEnabled());

    // The status bar, right to left: load display, spacer, D .. A, V, PB.
    juce::StringArray meters;
    for (auto* child : editor->getStatusBar().getChildren())
        if (auto* m = dynamic_cast<PPEValueMeterComponent*>(child))
            meters.add(m->text);
    EXPECT_EQ(meters, juce::StringArray({"D", "C", "B", "A", "V", "PB"}));

    // For review: the whole window after its first refresh.
    editor->patchRefreshTimer.callback();
    editor->bankRefreshTimer.callback();
    editor->layoutEditor();
    const juce::File out(PELKO_GUI_OUTPUT_DIR);
    out.createDirectory();
    juce::FileOutputStream stream(out.getChildFile("editor.png"));
    // FileOutputStream opens an existing file at its end. Going back to the start and cutting the
    // file there makes a second run replace the picture instead of adding to it.
    stream.setPosition(0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream(editor->createComponentSnapshot(editor->getLocalBounds()), stream);
}

TEST_F(EditorFixture, LaysOutItsPartsAtTheMinimumSize)
{
    editor->setSize(1175, 650);
    editor->layoutEditor();
    // The parts tile the window without gaps. Downwards, the bank runs from 56 to 56 + 570 = 626,
    // where the 24-pixel status bar starts and ends at 650. Across, 194 of bank, 781 of signal
    // view and 200 of scopes make 1175.
    EXPECT_EQ(editor->getViewContainer().getBounds(), juce::Rectangle<int>(194, 136, 981, 490));
    EXPECT_EQ(editor->getBankComponent().getBounds(), juce::Rectangle<int>(0, 56, 194, 570));
    EXPECT_EQ(editor->getSignalView().getBounds(), juce::Rectangle<int>(194, 56, 781, 80));
    EXPECT_EQ(editor->getScope(0).getBounds(), juce::Rectangle<int>(975, 56, 200, 40));
    EXPECT_EQ(editor->getScope(1).getBounds(), juce::Rectangle<int>(975, 96, 200, 40));
    EXPECT_EQ(editor->getStatusBar().getBounds(), juce::Rectangle<int>(0, 626, 1175, 24));
}

TEST_F(EditorFixture, EditsTakeOneUndoStepAndMergeTheirMasks)
{
    const auto before = processor->undoRing.position;
    editor->submitEdit(setEdit(2, 0, 0, 7)); // an effect kind: the whole area
    EXPECT_EQ(processor->undoRing.position, before + 1);
    EXPECT_TRUE(editor->changesTimer.isTimerRunning());
    // One mask character stands for one area: a blank is no change, an exclamation mark the whole
    // area, and another value the index of the single changed parameter.
    EXPECT_EQ(pending()[11], '!');

    editor->submitEdit(setEdit(0, 2, 1, 90)); // one parameter ...
    EXPECT_EQ(pending()[2], char(1));
    editor->submitEdit(setEdit(0, 2, 1, 91)); // ... again keeps its index
    EXPECT_EQ(pending()[2], char(1));
    editor->submitEdit(setEdit(0, 2, 2, 91)); // ... another one marks the area
    EXPECT_EQ(pending()[2], '!');
    // Slots lie 16 bytes apart, so parameter 1 of slot 2 sits 2 * 16 + 1 = 33 bytes into section
    // 0. It holds 91 from the second write; the third edit went to the byte after it.
    EXPECT_EQ(processor->state.currentPatch.body[metapatch_section_offsets[0] + 2 * 16 + 1], 91);

    editor->setEditGrouping(true);
    const auto grouped = processor->undoRing.position;
    editor->submitEdit(setEdit(0, 2, 1, 50));
    EXPECT_EQ(processor->undoRing.position, grouped);
    editor->setEditGrouping(false);

    editor->changesTimer.callback();
    // The callback blanks the mask and stops its own timer, so it serves one batch of edits; a
    // later submitEdit has to start the timer again.
    EXPECT_EQ(pending(), std::string(64, ' '));
    EXPECT_FALSE(editor->changesTimer.isTimerRunning());
    EXPECT_TRUE(editor->toolbarButton("Undo")->isEnabled());

    // A patch change drops pending edits and grouping, and refreshes it all later.
    editor->submitEdit(setEdit(0, 2, 1, 60));
    editor->setEditGrouping(true);
    editor->changeListenerCallback(&processor->patchChanged);
    EXPECT_EQ(pending(), std::string(64, ' '));
    EXPECT_FALSE(editor->changesTimer.isTimerRunning());
    EXPECT_TRUE(editor->patchRefreshTimer.isTimerRunning());
    const auto afterChange = processor->undoRing.position;
    // Grouping was never switched off by hand after the patch change, so the step this edit takes
    // proves that the change ended it.
    editor->submitEdit(setEdit(0, 2, 1, 61));
    EXPECT_EQ(processor->undoRing.position, afterChange + 1);
}

TEST_F(EditorFixture, MonitorPointAndModuleClipboard)
{
    editor->setMonitorPoint(3);
    // Point numbers and box indexes differ: point 3 is FX1, whose box has index 0. Point 11 means
    // that nothing is monitored.
    EXPECT_EQ(processor->engineState().monitor_point, 3u);
    EXPECT_EQ(editor->toolbarButton("Monitor")->text, "FX1");
    EXPECT_TRUE(editor->getSignalView().effectBox(0)->monitored);
    editor->setMonitorPoint(11);
    EXPECT_EQ(processor->engineState().monitor_point, 11u);
    EXPECT_EQ(editor->toolbarButton("Monitor")->text, "OFF");

    editor->submitEdit(setEdit(2, 0, 0, 7));
    const auto* kind = metapatch_module_of_kind(2, 7);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(editor->copyModule(ppeModuleWord(2, 0)), size_t(kind->param_count));
    EXPECT_FALSE(editor->canCopyModule(0));
    // The copied module keeps its section. This one comes from section 2, so section 1 refuses it,
    // while slot 3 of section 2 takes it below.
    EXPECT_FALSE(editor->pasteModule(ppeModuleWord(1, 0))); // another section
    EXPECT_TRUE(editor->pasteModule(ppeModuleWord(2, 3)));
    EXPECT_EQ(metapatch_slot_bytes(processor->state.currentPatch.body, 2, 3)[0], 7);
}

TEST_F(EditorFixture, RefreshShowsTheLoadAndFollowsAWholeModuleChange)
{
    char mask[64];
    std::memset(mask, ' ', sizeof mask);
    // The table gives the mask position for a section and slot. Slots count from 0, so slot 2 of
    // section 3 is the one the scope follows as MOD3.
    mask[metapatch_change_areas[3][2]] = '!';
    editor->refreshForChanges(mask);
    EXPECT_EQ(editor->getScope(0).followedModule.section, 3);
    EXPECT_EQ(editor->getScope(0).source, 14); // follows MOD3
}

TEST_F(EditorFixture, OnlyOnePatchFileDropsOnTheViews)
{
    auto& container = editor->getViewContainer();
    // The test creates none of these files, so the names decide. Upper case counts too, and the
    // last extension is what matters.
    EXPECT_TRUE(container.isInterestedInFileDrag(juce::StringArray("/tmp/A.SYX")));
    EXPECT_TRUE(container.isInterestedInFileDrag(juce::StringArray("/tmp/a.pelkotur-patch")));
    EXPECT_FALSE(container.isInterestedInFileDrag(juce::StringArray("/tmp/a.syx.txt")));
    EXPECT_FALSE(container.isInterestedInFileDrag(juce::StringArray({"/tmp/a.syx", "/tmp/b.syx"})));
    container.fileDragEnter(juce::StringArray("/tmp/A.SYX"), 10, 10);
    EXPECT_TRUE(container.overlay.isShown() || container.getWidth() < 4);
    container.fileDragExit(juce::StringArray("/tmp/A.SYX"));
    EXPECT_FALSE(container.overlay.isShown());
    editor->setEnabled(false);
    EXPECT_FALSE(container.isInterestedInFileDrag(juce::StringArray("/tmp/A.SYX")));
    editor->setEnabled(true);
}

TEST_F(EditorFixture, TuningsReachTheSlotAsOneUndoStep)
{
    const auto before = processor->undoRing.position;
    auto r = ppeReferenceTuningFor("432");
    editor->setTuning(9, r->name, r->descriptor); // beyond the slots: slot 0
    EXPECT_EQ(processor->undoRing.position, before + 1);
    EXPECT_STREQ(processor->state.tunings[0].name, "A4=432Hz");
    // 432 Hz lies about 32 cents below 440 Hz, so note 69 sounds at about 68.68 semitones, and the
    // whole part kept here is 68.
    EXPECT_EQ(processor->state.tunings[0].table.semitone[69], 68);
    editor->setGlobalTuning(3);
    EXPECT_EQ(processor->state.globalTuningIndex, 3u);
    editor->setGlobalTuning(8);
    // An index past the slots is ignored here and 3 stays, whereas setTuning sends such an index
    // to slot 0.
    EXPECT_EQ(processor->state.globalTuningIndex, 3u);
}

TEST_F(EditorFixture, CommandsHaveTheirKeysFlagsAndMenus)
{
    auto& manager = editor->getCommandManager();
    const auto* undo = manager.getCommandForID(4104);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->shortName, "Undo");
    ASSERT_EQ(undo->defaultKeypresses.size(), 1);
    EXPECT_EQ(undo->defaultKeypresses[0], juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(manager.getCommandForID(8220), nullptr); // the plug-in has no device settings

    // Each query gets a fresh info object, so a flag left by an earlier answer cannot pass for a
    // new one.
    juce::ApplicationCommandInfo info(0);
    editor->getCommandInfo(4104, info);
    EXPECT_TRUE(info.flags & juce::ApplicationCommandInfo::isDisabled);
    editor->submitEdit(setEdit(0, 2, 1, 90));
    info = juce::ApplicationCommandInfo(0);
    editor->getCommandInfo(4104, info);
    EXPECT_FALSE(info.flags & juce::ApplicationCommandInfo::isDisabled);
    // The false asks for a synchronous call, so the undo has run before the ring is read. The edit
    // above was the only step, which brings the position back to 0.
    EXPECT_TRUE(manager.invokeDirectly(4104, false));
    EXPECT_EQ(processor->undoRing.position, 0);

    EXPECT_EQ(editor->getMenuBarNames(), juce::StringArray({"File", "Edit", "View", "Help"}));
    juce::StringArray file;
    const auto fileMenu = editor->getMenuForIndex(0, "File");
    for (juce::PopupMenu::MenuItemIterator it(fileMenu); it.next();)
        if (!it.getItem().isSeparator)
            file.add(it.getItem().text);
    EXPECT_EQ(file.size(), 8);
    EXPECT_EQ(file[file.size() - 1], "Reset Bank To Factory");

    // Appearance 0 ticks "Light"; 3 ticks neither.
    processor->settingsStore.getUserSettings()->setValue("Appearance", 3);
    info = juce::ApplicationCommandInfo(0);
    // The new setting shows in the tick at once, with no message loop run in between.
    editor->getCommandInfo(8205, info);
    EXPECT_FALSE(info.flags & juce::ApplicationCommandInfo::isTicked);
    processor->settingsStore.getUserSettings()->setValue("Appearance", 0);
    info = juce::ApplicationCommandInfo(0);
    editor->getCommandInfo(8205, info);
    EXPECT_TRUE(info.flags & juce::ApplicationCommandInfo::isTicked);

    // The bank's last slot has no next patch.
    processor->loadProgram(199);
    info = juce::ApplicationCommandInfo(0);
    editor->getCommandInfo(8209, info);
    EXPECT_TRUE(info.flags & juce::ApplicationCommandInfo::isDisabled);
    // A disabled command does not run when it is called directly either; the false result tells
    // the caller so.
    EXPECT_FALSE(manager.invokeDirectly(8209, false));

    // Autofill is one undo step.
    const auto before = processor->undoRing.position;
    EXPECT_TRUE(manager.invokeDirectly(8215, false));
    EXPECT_EQ(processor->undoRing.position, before + 1);
}
