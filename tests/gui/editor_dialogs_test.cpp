// The editor's dialogs as a user meets them: opened through the editor's own
// paths, in a window on the (virtual) screen, so JUCE's window system code,
// modal state and keyboard focus all take part.
//  - The tuning import's chooser opens as a window of its own above the
//    editor's backdrop, usable (showing, enabled, modal), in the standalone
//    program and in a host, and a file picked in it fills the slot.
//  - Every dialog with a text field gives the field the keys when it shows
//    and whenever its window gets the focus back, and draws the field framed,
//    the focused one with a frame that stands out in every scheme.
#include "editor_test_support.h"
#include "gui/PPELookAndFeel.h"
#include "gui/editor/PPEStandaloneAudioSettings.h"
#include "gui/editor/PPETunings.h"
#include "widget_test_support.h"

#include <functional>

namespace {

bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32(timeoutMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        dispatchMessages(10);
    }
    return true;
}

juce::Component* topModal()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? modal.getModalComponent(0) : nullptr;
}

// The action of a menu item found by its text, in the menu or its submenus.
std::function<void()> itemAction(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == text)
            return it.getItem().action;
    return {};
}

// A field as the screen shows it: its picture over the dialog's background.
juce::Image onBackground(juce::Component& c, juce::Colour background)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(background);
    g.drawImageAt(c.createComponentSnapshot(c.getLocalBounds()), 0, 0);
    return image;
}

// The editor as each program shows it: in the standalone program's window,
// or straight on the screen as a host's window holds it.
struct ShownEditor
{
    ProgramKind kind;
    juce::LookAndFeel* testDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    std::unique_ptr<PelkoProcessor> processor = std::make_unique<PelkoProcessor>();
    std::unique_ptr<PelkoProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;

    explicit ShownEditor(bool standalone) : kind(standalone)
    {
        if (auto* settings = processor->settingsStore.getUserSettings())
        {
            prepareEditorTestSettings(*settings);
            settings->setValue("DidFirstRun", true);
        }
        editor = std::make_unique<PelkoProcessorEditor>(*processor);
        if (standalone)
        {
            window = std::make_unique<juce::DocumentWindow>("Pelko V", juce::Colours::black,
                                                            juce::DocumentWindow::allButtons, true);
            window->setContentNonOwned(editor.get(), true);
            window->setVisible(true);
        }
        else
        {
            editor->addToDesktop(0);
            editor->setVisible(true);
        }
        dispatchMessages(50);
    }
    ~ShownEditor()
    {
        // Whatever a failed check left open goes first, as the editor's own end would.
        for (int i = 0; i < 5 && topModal() != nullptr; ++i)
        {
            topModal()->exitModalState(0);
            dispatchMessages(20);
        }
        if (window != nullptr)
            window->clearContentComponent();
        editor.reset();
        window.reset();
        processor.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(testDefault);
    }

    juce::PopupMenu tuningsMenu()
    {
        return ppeTuningsMenu(processor->state, ppeSelectedTuningIndex(processor->state), *editor);
    }
};

// ---------------------------------------------------------------------------
// The tuning import's chooser

struct TuningChooser : testing::TestWithParam<bool>
{
};

TEST_P(TuningChooser, OpensAboveTheBackdropUsableAndFillsTheSlot)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop file chooser is installed: the chooser is another program there";
    const bool standalone = GetParam();
    ShownEditor shown(standalone);
    auto& editor = *shown.editor;

    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto scale = folder.getFile().getChildFile("Seven equal.scl");
    ASSERT_TRUE(scale.replaceWithText("! Seven equal.scl\nSeven equal\n 7\n171.42857\n342.85714\n514.28571\n"
                                      "685.71429\n857.14286\n1028.57143\n2/1\n"));

    // TUNING > TUN1 > "Import SCL/KBM/both/SYX...", as the menu runs it.
    auto open = itemAction(shown.tuningsMenu(), "Import SCL/KBM/both/SYX...");
    ASSERT_TRUE(open != nullptr);
    open();
    ASSERT_TRUE(pumpUntil([] { return dynamic_cast<juce::FileChooserDialogBox*>(topModal()) != nullptr; }))
        << "no chooser became modal";
    auto* chooser = dynamic_cast<juce::FileChooserDialogBox*>(topModal());
    ASSERT_TRUE(pumpUntil([&] { return chooser->isShowing(); })) << "the chooser never showed";

    // Usable: a window of its own, so the disabled editor and the backdrop it
    // paints over its children cannot cover it or take its input.
    EXPECT_TRUE(chooser->isEnabled());
    EXPECT_TRUE(chooser->isOnDesktop());
    EXPECT_FALSE(editor.isParentOf(chooser));
    EXPECT_FALSE(chooser->isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE(editor.isEnabled()) << "the editor waits while the chooser is open";
    EXPECT_EQ(chooser->isAlwaysOnTop(), !standalone) << "in a host it stays above the plug-in's window";

    // Picking the scale and pressing the chooser's button fills TUN1.
    auto* browser = dynamic_cast<juce::FileBrowserComponent*>(
        [&]() -> juce::Component*
        {
            std::function<juce::Component*(juce::Component&)> find = [&](juce::Component& c) -> juce::Component*
            {
                if (dynamic_cast<juce::FileBrowserComponent*>(&c) != nullptr)
                    return &c;
                for (auto* child : c.getChildren())
                    if (auto* found = find(*child))
                        return found;
                return nullptr;
            };
            return find(*chooser);
        }());
    ASSERT_NE(browser, nullptr);
    browser->setRoot(folder.getFile());
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            browser->setFileName(scale.getFileName());
            return browser->getNumSelectedFiles() == 1 && browser->getSelectedFile(0) == scale;
        }))
        << "the scale never showed in the chooser's list";
    juce::TextButton* openButton = nullptr;
    std::function<void(juce::Component&)> findButton = [&](juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* b = dynamic_cast<juce::TextButton*>(child); b != nullptr && b->getButtonText() == "Open")
                openButton = b;
            findButton(*child);
        }
    };
    findButton(*chooser);
    ASSERT_NE(openButton, nullptr);
    openButton->triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return shown.processor->state.tunings[0].name[0] != 0; }))
        << "the picked scale did not reach TUN1";
    EXPECT_STREQ(std::string(shown.processor->state.tunings[0].name, 11).c_str(), "Seven equal");
    EXPECT_TRUE(pumpUntil([&] { return editor.isEnabled() && topModal() == nullptr; }))
        << "the editor is usable again after the chooser";
}

TEST_P(TuningChooser, ClosesWithTheEditor)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop file chooser is installed: the chooser is another program there";
    ShownEditor shown(GetParam());
    itemAction(shown.tuningsMenu(), "Import SCL/KBM/both/SYX...")();
    ASSERT_TRUE(pumpUntil([] { return dynamic_cast<juce::FileChooserDialogBox*>(topModal()) != nullptr; }));
    shown.editor->closeOwnDialogs();
    EXPECT_TRUE(pumpUntil([] { return topModal() == nullptr; })) << "the chooser outlived its editor's end";
    // Its completion has run (JUCE deletes the chooser's window only then).
    EXPECT_TRUE(pumpUntil([&] { return shown.editor->isEnabled(); }));
}

INSTANTIATE_TEST_SUITE_P(StandaloneAndPlugin, TuningChooser, testing::Bool(),
                         [](const auto& info) { return info.param ? "standalone" : "plugin"; });

// ---------------------------------------------------------------------------
// Dialogs with a text field

struct FieldDialog
{
    const char* name;
    std::function<void(ShownEditor&)> open;
    const char* field;
    const char* typed;
    // What the dialog's OK stored, read back from the state.
    std::function<juce::String(const ProcessorState&)> stored;
};

const std::vector<FieldDialog>& fieldDialogs()
{
    static const std::vector<FieldDialog> dialogs {
        {"Rename", [](ShownEditor& s)
         { s.editor->getCommandManager().invokeDirectly(PelkoProcessorEditor::renamePatchCommand, false); },
         "name", "Keys", [](const ProcessorState& st) { return juce::String(st.currentPatch.name); }},
        {"Tempo", [](ShownEditor& s)
         {
             // The tempo menu's first item, as the menu answers it.
             const auto menu = s.editor->buildTempoMenu();
             juce::PopupMenu::MenuItemIterator it(menu);
             ASSERT_TRUE(it.next());
             ASSERT_TRUE(it.getItem().text.startsWith("Set Internal Tempo"));
             s.editor->onTempoMenuResult(it.getItem().itemID);
         },
         "bpm", "96", [](const ProcessorState& st) { return juce::String(int(st.internalClockTempo)); }},
        {"12edo with reference tone", [](ShownEditor& s)
         { itemAction(s.tuningsMenu(), "12edo with reference tone (A4)...")(); },
         "hz", "432", [](const ProcessorState& st) { return juce::String(st.tunings[0].name, 8) + "/"; }},
    };
    return dialogs;
}

// Opens the dialog its own way; the dialog once it is modal and holds the
// field, else null.
juce::AlertWindow* openDialog(ShownEditor& shown, const FieldDialog& c)
{
    c.open(shown);
    pumpUntil([] { return dynamic_cast<juce::AlertWindow*>(topModal()) != nullptr; });
    auto* dialog = dynamic_cast<juce::AlertWindow*>(topModal());
    return dialog != nullptr && dialog->getTextEditor(c.field) != nullptr ? dialog : nullptr;
}

TEST(DialogFields, TakeTheKeysWhenShownAndWhenTheirWindowIsFocusedAgain)
{
    const char* const expected[] = {"Keys", "96", "A4=432Hz/"};
    for (size_t i = 0; i < fieldDialogs().size(); ++i)
    {
        const auto& c = fieldDialogs()[i];
        SCOPED_TRACE(c.name);
        ShownEditor shown(true);
        auto* dialog = openDialog(shown, c);
        ASSERT_NE(dialog, nullptr) << "no dialog with the field";
        auto* field = dialog->getTextEditor(c.field);
        ASSERT_TRUE(pumpUntil([&] { return dialog->isShowing(); }));

        EXPECT_TRUE(pumpUntil([&] { return field->hasKeyboardFocus(false); })) << "no focus when shown";
        dispatchMessages(100); // what the dialog posted while it was built arrives before a user types

        // The window losing the focus and getting it back with nothing
        // focused inside (as a window manager may hand it over after the
        // dialog asked): the field is the dialog's first stop, not a button.
        juce::Component::unfocusAllComponents();
        dialog->grabKeyboardFocus();
        EXPECT_TRUE(field->hasKeyboardFocus(false)) << "the window's focus went to "
            << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                    ? juce::Component::getCurrentlyFocusedComponent()->getName()
                    : juce::String("nothing"));

        // Keys typed on the dialog's window land in the field (its text was
        // selected on focus, so they replace it), and Return applies them.
        auto* peer = dialog->getPeer();
        ASSERT_NE(peer, nullptr);
        field->selectAll();
        for (auto ch : juce::String(c.typed))
            peer->handleKeyPress(juce::KeyPress(int(ch), {}, ch));
        EXPECT_EQ(field->getText(), juce::String(c.typed));
        peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_TRUE(pumpUntil([&] { return c.stored(shown.processor->state) == expected[i]; }))
            << "Return did not apply the dialog: " << c.stored(shown.processor->state);
        EXPECT_TRUE(pumpUntil([&] { return shown.editor->isEnabled(); }));
    }
}

// Keys typed straight after the shortcut, before the dialog's window holds
// the focus (the window system hands it over a while after the dialog asked
// for it) and before the message loop has run once: they come to the
// editor's window, or to the dialog's window with nothing focused in it.
// Every key lands in the field, in order, replacing the old text as keys
// typed after the focus would; neither the focus arriving between the keys
// nor what the dialog posted while it was built undoes any of them.
TEST(DialogFields, TakeTheKeysTypedBeforeTheirWindowHoldsTheFocus)
{
    const char* const expected[] = {"Keys", "96", "A4=432Hz/"};
    for (const bool viaEditorWindow : {true, false})
        for (size_t i = 0; i < fieldDialogs().size(); ++i)
        {
            const auto& c = fieldDialogs()[i];
            SCOPED_TRACE(juce::String(c.name) + (viaEditorWindow ? ", keys on the editor's window"
                                                                 : ", keys on the dialog's window"));
            ShownEditor shown(true);
            auto* dialog = openDialog(shown, c);
            ASSERT_NE(dialog, nullptr) << "no dialog with the field";
            auto* field = dialog->getTextEditor(c.field);
            // Whatever focus the window system has granted by now is taken back.
            juce::Component::unfocusAllComponents();
            auto* peer = viaEditorWindow ? shown.editor->getPeer() : dialog->getPeer();
            ASSERT_NE(peer, nullptr);

            const juce::String typed(c.typed);
            const int early = typed.length() / 2;
            for (int k = 0; k < early; ++k)
                peer->handleKeyPress(juce::KeyPress(int(typed[k]), {}, typed[k]));
            EXPECT_EQ(field->getText(), typed.substring(0, early)) << "early keys lost";

            // The focus arrives; the rest is typed on the dialog's window.
            field->grabKeyboardFocus();
            ASSERT_TRUE(pumpUntil([&] { return field->hasKeyboardFocus(false); }));
            for (int k = early; k < typed.length(); ++k)
                dialog->getPeer()->handleKeyPress(juce::KeyPress(int(typed[k]), {}, typed[k]));
            EXPECT_EQ(field->getText(), typed);
            const bool used = dialog->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
            EXPECT_TRUE(used);
            EXPECT_TRUE(pumpUntil([&] { return c.stored(shown.processor->state) == expected[i]; }))
                << "stored: " << c.stored(shown.processor->state);
        }
}

// After a dialog closes, by Cancel or by OK, the focus is back in the bank
// list that held it, and a click on a bank row gives the list the keys:
// Down moves its highlight. The dialog's window held the window system's
// focus, and no window manager need hand it back. Left without it, the click
// asked for it, and the focus-in that answered came after the click and
// handed the focus to the window itself: plain Up/Down were lost until the
// pointer left the window and came back.
TEST(DialogFields, LeaveTheBankListTheArrowKeysOnceClosed)
{
    for (const bool ok : {false, true})
        for (const auto& c : fieldDialogs())
        {
            SCOPED_TRACE(juce::String(c.name) + (ok ? ", closed by OK" : ", closed by Cancel"));
            ShownEditor shown(true);
            auto& list = shown.editor->getBankComponent().getListBox();
            list.grabKeyboardFocus();
            ASSERT_TRUE(pumpUntil([&] { return list.hasKeyboardFocus(true); }));
            auto* dialog = openDialog(shown, c);
            ASSERT_NE(dialog, nullptr) << "no dialog with the field";
            auto* field = dialog->getTextEditor(c.field);
            ASSERT_TRUE(pumpUntil([&] { return field->hasKeyboardFocus(false); }));
            dispatchMessages(100);
            dialog->getPeer()->handleKeyPress(juce::KeyPress(ok ? juce::KeyPress::returnKey
                                                                 : juce::KeyPress::escapeKey));
            ASSERT_TRUE(pumpUntil([&] { return shown.editor->isEnabled() && topModal() == nullptr; }));
            // The window system answers the dialog's closing in its own time
            // (slower under the sanitizers): wait for it, within the usual limit.
            pumpUntil([&] { return list.hasKeyboardFocus(true) && shown.window->getPeer()->isFocused(); });
            EXPECT_TRUE(list.hasKeyboardFocus(true)) << "the focus did not come back to the list";
            EXPECT_TRUE(shown.window->getPeer()->isFocused()) << "the window did not take the focus back";

            // A click on row 3, as the window's peer delivers it.
            const int row = 2;
            auto* peer = shown.window->getPeer();
            ASSERT_NE(peer, nullptr);
            const auto rowArea = list.getRowPosition(row, true);
            const auto at = peer->getComponent().getLocalPoint(&list, rowArea.getCentre()).toFloat();
            using Source = juce::MouseInputSource;
            peer->handleMouseEvent(Source::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                   Source::defaultPressure, Source::defaultOrientation,
                                   juce::Time::currentTimeMillis());
            peer->handleMouseEvent(Source::InputSourceType::mouse, at, juce::ModifierKeys(),
                                   Source::defaultPressure, Source::defaultOrientation,
                                   juce::Time::currentTimeMillis());
            dispatchMessages(200); // the window system's answers to the click
            EXPECT_EQ(list.getSelectedRow(), row);
            EXPECT_TRUE(list.hasKeyboardFocus(true)) << "the focus went to "
                << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                        ? juce::String(typeid(*juce::Component::getCurrentlyFocusedComponent()).name())
                        : juce::String("nothing"));
            peer->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
            EXPECT_EQ(list.getSelectedRow(), row + 1) << "Down did not move the list's highlight";
        }
}

TEST(DialogFields, AreFramedAndTheFocusedFrameStandsOutInEveryScheme)
{
    for (const auto& c : fieldDialogs())
    {
        SCOPED_TRACE(c.name);
        ShownEditor shown(true);
        auto* dialog = openDialog(shown, c);
        ASSERT_NE(dialog, nullptr) << "no dialog with the field";
        auto* field = dialog->getTextEditor(c.field);
        ASSERT_TRUE(pumpUntil([&] { return field->hasKeyboardFocus(false); }));
        for (uint32_t theme = 0; theme < uint32_t(ppeThemeCount); ++theme)
            for (uint32_t accent = 0; accent < uint32_t(ppeAccentCount); ++accent)
            {
                const auto lf = makeLookAndFeel({theme, accent});
                field->setLookAndFeel(lf.get());
                const auto bg = lf->findColour(PPEColourId::backgroundColourId);
                const int midY = field->getHeight() / 2;
                const auto focusedImage = onBackground(*field, bg);
                if (accent % 3 == 0 && c.name == fieldDialogs().front().name)
                    widget_test::writeReviewPng(focusedImage, juce::String("focused_field_t") + juce::String(theme)
                                                                  + "_a" + juce::String(accent));
                // The frame's left edge, clear of the rounded corners.
                const auto focusedEdge = focusedImage.getPixelAt(1, midY);
                EXPECT_GE(ppeContrastRatio(focusedEdge, bg), 3.0)
                    << "focused frame, theme " << theme << " accent " << accent;

                juce::Component::unfocusAllComponents();
                const auto plainImage = onBackground(*field, bg);
                EXPECT_GT(ppeContrastRatio(plainImage.getPixelAt(0, midY), bg), 1.1)
                    << "an unfocused field has no frame, theme " << theme << " accent " << accent;
                EXPECT_NE(plainImage.getPixelAt(1, midY), focusedEdge)
                    << "focus does not show, theme " << theme << " accent " << accent;
                field->grabKeyboardFocus();
                field->setLookAndFeel(nullptr);
            }
        dialog->exitModalState(0);
        dispatchMessages(20);
    }
}

// The standalone program's first start: the device settings open, unless
// there is no output device to choose, when a message says so and how to go
// on (the panel would show nothing but empty lists).
TEST(FirstStart, WithoutAnOutputDeviceSaysSoInsteadOfOpeningEmptySettings)
{
    static int panels = 0;
    static bool hasOutput = false;
    const auto savedSettings = ppeStandaloneAudioSettings;
    const auto savedHasOutput = ppeStandaloneHasAudioOutput;
    ppeStandaloneAudioSettings = [](std::function<void(int)> done)
    {
        ++panels;
        if (done)
            done(0);
    };
    ppeStandaloneHasAudioOutput = [] { return hasOutput; };
    for (const bool output : {false, true})
    {
        SCOPED_TRACE(output ? "with an output device" : "without one");
        hasOutput = output;
        panels = 0;
        const ProgramKind kind(true);
        juce::LookAndFeel* testDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
        auto processor = std::make_unique<PelkoProcessor>();
        auto& settings = *processor->settingsStore.getUserSettings();
        prepareEditorTestSettings(settings);
        settings.setValue("DidFirstRun", false);
        auto editor = std::make_unique<PelkoProcessorEditor>(*processor);
        editor->addToDesktop(0);
        editor->setVisible(true);
        pumpUntil([] { return topModal() != nullptr; }, 500);
        auto* alert = dynamic_cast<juce::AlertWindow*>(topModal());
        if (output)
        {
            EXPECT_EQ(panels, 1);
            EXPECT_EQ(alert, nullptr);
        }
        else
        {
            EXPECT_EQ(panels, 0);
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->getName(), ppeNoAudioOutputTitle);
            EXPECT_TRUE(juce::String(ppeNoAudioOutputMessage).contains("File > Audio/MIDI Settings"));
            EXPECT_FALSE(editor->isEnabled());
            alert->exitModalState(1);
            EXPECT_TRUE(pumpUntil([&] { return editor->isEnabled(); }));
        }
        EXPECT_TRUE(settings.getBoolValue("DidFirstRun"));
        editor.reset();
        processor.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(testDefault);
    }
    ppeStandaloneAudioSettings = savedSettings;
    ppeStandaloneHasAudioOutput = savedHasOutput;
}

} // namespace
