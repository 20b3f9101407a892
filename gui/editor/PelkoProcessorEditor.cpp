/*
 * Builds and runs the editor window of both the plug-in and the standalone program: toolbar, bank
 * list, scopes, signal view, status bar and one of two patch views, all kept in step with the
 * processor's state. An edit passes through submitEdit, which takes an undo snapshot, changes the
 * patch under the state lock and gathers a change mask; a short timer then hands the mask to
 * refreshForChanges. Changes from the processor come in as broadcasts or through
 * parameterListener. A separate timer copies the engine's levels to the meters, scopes and shown
 * view. Alerts and file choosers disable the editor and draw a backdrop while they are open, then
 * give the keyboard focus back.
 */
#include "gui/editor/PelkoProcessorEditor.h"

#include "gui/PPEColourScheme.h"
#include "gui/controls/PPEFontaudio.h"
#include "gui/controls/PPEIconFont.h"
#include "gui/controls/PPEMenus.h"
#include "gui/editor/PPEAboutBox.h"
#include "gui/editor/PPERendererChoice.h"
#include "gui/editor/PPEStandaloneAudioSettings.h"
#include "patch/catalogue.h"
#include "patch/load.h"
#include "patch/patch_file.h"
#include "engine/voice/audio_input.h"
#include "tunings/tuning_import.h"

#include <cstring>
#include <xmmintrin.h>

// The index is the monitor point itself: 0 to 10 pick a name, and refreshMonitorButton shows "OFF"
// for a point outside that range. Order and count must therefore stay in step with the point
// numbers.
const char* const ppeMonitorPointNames[11] = {"OSC1", "OSC2", "OSC3", "FX1", "FX2", "FX3", "FX4", "FX5",
                                               "Main (Pre-FX)", "Aux (Pre-FX)", "Reverb"};

namespace
{

// One-shot delays: each timer stops itself in its callback. The changes timer is not restarted
// while it runs, so a long drag still refreshes about every 30 ms. The other three start over with
// each new cause, so a burst ends in one refresh after the last of them.
constexpr int changesDelayMs = 30, patchRefreshDelayMs = 50, bankRefreshDelayMs = 200, layoutDelayMs = 100;
// The processor's own hand-over timer's period.
constexpr int frameClockPeriodMs = 20;
// Rows 0 to 199 are valid; the row checks and the limit of the Next button below come from this
// number.
constexpr int bankRows = 200;

const auto& monitorPointNames = ppeMonitorPointNames;
// Indexed by the mode number, both the state's and the one reported by the processor.
const char* const polyModeNames[3] = {"Mono", "Poly", "MPE"};

// Icons of the toolbar (the general icon font, UTF-8).
const char* const caretUp = "\xef\x83\x98";      // U+F0D8
const char* const caretDown = "\xef\x83\x97";    // U+F0D7
const char* const floppy = "\xef\x83\x87";       // U+F0C7
const char* const undoIcon = "\xef\x83\xa2";     // U+F0E2
const char* const repeatIcon = "\xef\x80\x9e";   // U+F01E
const char* const copyIcon = "\xef\x83\x85";     // U+F0C5
const char* const pasteIcon = "\xef\x83\xaa";    // U+F0EA
const char* const fileIcon = "\xef\x85\x9b";     // U+F15B
const char* const randomIcon = "\xef\x81\xb4";   // U+F074
const char* const volumeUp = "\xef\x80\xa8";     // U+F028
const char* const questionIcon = "\xef\x81\x99"; // U+F059

// A mask has one char per change area and no terminator, so it is not a C string. A space means
// nothing changed, '!' the whole area, and a value below 32 is the number of the one parameter
// that changed.
void fillMask(char* mask, char c) { std::memset(mask, c, metapatch_change_mask_size); }

// The cast matters where char is signed: a byte of 0x80 or more would be negative and pass for a
// parameter number. So 5 and ' ' (32) give false, '!' (33) gives true.
bool isWhole(char c) { return uint8_t(c) >= 32 && c != ' '; }

} // namespace

// ---------------------------------------------------------------------------
// Construction

PelkoProcessorEditor::PelkoProcessorEditor(PelkoProcessor& p) : juce::AudioProcessorEditor(p), processor(&p)
{
    standalone = juce::JUCEApplicationBase::isStandaloneApp();
    fillMask(pendingChangeMask, ' ');

    // Both logos are built before the colour scheme is applied, because setting the look-and-feel
    // calls lookAndFeelChanged, which recolours the logos that exist at that moment.
    menuLogo = createAboutWordmark(juce::Colours::black);
    toolbarLogo = createAboutLogo(juce::Colours::black);
    applyColourScheme();

    commandManager.registerAllCommandsForTarget(this);
    commandManager.setFirstCommandTarget(this);
    // With the manager watched, each commandStatusChanged call in this class also refreshes the
    // menu bar's items.
    setApplicationCommandManagerToWatch(&commandManager);
    // The command keys work wherever the focus is inside the editor.
    addKeyListener(commandManager.getKeyMappings());
    // Needed by grabKeyboardFocus on the editor itself, both at the first layout and as the
    // fallback after a dialog.
    setWantsKeyboardFocus(true);
    menuBar.setModel(this);
    addAndMakeVisible(menuBar);
    if (menuLogo != nullptr)
    {
        menuLogo->setSize(200, 16);
        addAndMakeVisible(*menuLogo);
    }

    setResizeLimits(minimumWidth, minimumHeight, maximumSize, maximumSize);
    // Setting the size leads to resized, which only starts layoutTimer. The callback assigned just
    // below runs later, from the message loop.
    setSize(standaloneWidth, standalone ? standaloneHeight : pluginHeight);

    // The first layout on screen also takes the keyboard focus, so the command
    // keys work before anything has been clicked. A window may show the
    // editor a little after building it, so the timer looks again until then.
    layoutTimer.callback = [this, focusTaken = false]() mutable
    {
        layoutTimer.stopTimer();
        layoutEditor();
        // focusTaken lives inside the mutable lambda and so survives from one tick to the next.
        // Later layouts end here and leave the focus wherever the user has put it.
        if (focusTaken)
            return;
        if (isShowing())
        {
            focusTaken = true;
            grabKeyboardFocus();
            // The standalone window hands its focus to its own buttons, so the
            // keys are also heard from there.
            if (auto* top = getTopLevelComponent(); standalone && top != this)
            {
                // Remembered so that the destructor can take the listener off the window again;
                // the key mappings belong to this editor's command manager and go with it.
                keyWindow = top;
                top->addKeyListener(commandManager.getKeyMappings());
                // Whenever the window system hands the window the focus, JUCE
                // gives it to the window itself if the window wants it, even
                // away from the component that holds it inside: the focus-in
                // that answers a click's request comes after the click. The
                // window does nothing with keys of its own, so it passes them on.
                top->setWantsKeyboardFocus(false);
            }
        }
        else if (getParentComponent() != nullptr)
            layoutTimer.startTimer(layoutDelayMs);
    };
    changesTimer.callback = [this]
    {
        changesTimer.stopTimer();
        // The mask is passed in place, so it may be blanked only after the refresh has read it.
        refreshForChanges(pendingChangeMask);
        fillMask(pendingChangeMask, ' ');
        commandManager.commandStatusChanged();
        refreshUndoAndNavigationButtons();
    };
    feedbackTimer.callback = [this] { snapshotTimerDidTick(); };
    frameClock.callback = [this]
    {
        processor->handOverOnFrame();
        if (keyboard != nullptr)
            keyboardNotesTimer().timerCallback();
        tooltipsFollowThePointer();
    };
    frameClock.startTimer(frameClockPeriodMs);
    patchRefreshTimer.callback = [this]
    {
        patchRefreshTimer.stopTimer();
        syncViewWithState();
        char all[metapatch_change_mask_size];
        // Every area counts as whole, so every part refreshes. As more than one area is marked,
        // refreshForChanges selects no module, and loading a patch does not push the user out of
        // the matrix view.
        fillMask(all, '!');
        refreshForChanges(all);
        // Another patch plays: its row comes into view wherever the list was.
        refreshBankSelection(true);
        commandManager.commandStatusChanged();
        refreshToolbarState();
        // The levels on screen belong to the patch played before, so they go back to zero until
        // the next feedback arrives.
        resetFeedbackMeters();
    };
    bankRefreshTimer.callback = [this]
    {
        bankRefreshTimer.stopTimer();
        // Scrolling is asked for here, but it happens only if the current row has not been brought
        // into view since it last changed.
        refreshBankSelection(true);
        commandManager.commandStatusChanged();
        refreshToolbarState();
    };

    addAndMakeVisible(bankComponent);

    // The first scope starts on the module at section 0, slot 0. selectModule later passes each
    // selected module to both scopes.
    scope1.followMode = true;
    scope1.followModule({0, 0});
    scope1.refreshSourceName();
    scope2.source = 1;
    scope2.refreshSourceName();
    addAndMakeVisible(scope1);
    addAndMakeVisible(scope2);
    addAndMakeVisible(signalView);

    buildStatusBar();
    addAndMakeVisible(statusBar);

    // Both views go in hidden; switchView, called near the end of the constructor, makes one of
    // them visible.
    viewContainer.addChildComponent(advancedViewInstance);
    viewContainer.addChildComponent(simpleViewInstance);
    addAndMakeVisible(viewContainer);

    buildToolbar();
    addAndMakeVisible(toolbar);
    if (toolbarLogo != nullptr)
        addAndMakeVisible(*toolbarLogo);

    if (standalone)
    {
        keyboard = std::make_unique<juce::MidiKeyboardComponent>(processor->keyboardState,
                                                                 juce::MidiKeyboardComponent::horizontalKeyboard);
        keyboard->setKeyWidth(32.0f);
        keyboard->setLowestVisibleKey(32);
        // The keyboard's own timer is not used: frameClock calls its callback instead, so played
        // notes are drawn in step with the processor's hand-over, every 20 ms.
        keyboardNotesTimer().stopTimer();
        addAndMakeVisible(*keyboard);
    }

    // Registered only now, when the parts that changeListenerCallback touches have been built. The
    // destructor removes the same six.
    for (auto* b : {&processor->patchChanged, &processor->bankChanged, &processor->voiceModeChanged,
                    &processor->tuningsChanged, &processor->clockChanged, &processor->globalsChanged})
        b->addChangeListener(this);
    // The listener is stored in the processor, which outlives its editor. The weak reference turns
    // a late call into nothing, and the destructor clears the listener as well.
    juce::WeakReference<PelkoProcessorEditor> self(this);
    processor->parameterListener = [self](metapatch_param_coords_t coords)
    {
        if (self != nullptr)
            self->onParameterChanged(coords);
    };

    applyRendererSetting();
    applyFeedbackSpeed();

    // The full refresh started below covers whatever has gathered so far, so the mask and its
    // timer begin empty, and the user's first edit gets an undo step of its own.
    fillMask(pendingChangeMask, ' ');
    changesTimer.stopTimer();
    editGrouping = false;
    patchRefreshTimer.startTimer(patchRefreshDelayMs);
    bankRefreshTimer.startTimer(bankRefreshDelayMs);
    refreshToolbarState();
    commandManager.commandStatusChanged();
    refreshToolbarState();
    commandManager.commandStatusChanged();
    refreshTempoButton();
    // Besides showing the right view, this lays out the editor at once instead of waiting for
    // layoutTimer.
    switchView();
    toolbar.resized();
    // The destructor of an earlier editor leaves the engine at point 11, so the engine has to be
    // told the point again each time an editor opens.
    processor->setEngineMonitorPoint(effectiveMonitorPoint());
    signalView.setMonitorPoint(uint32_t(effectiveMonitorPoint()));
    refreshMonitorButton();
    // At once, not at the first refresh: the standalone window sizes itself
    // for its input banner as soon as the editor is built.
    tellStandaloneInputUse();

    // Without a settings file there is nowhere to note that the first run is over, so in that case
    // nothing is shown, rather than the dialog at every start.
    if (standalone)
        if (auto* settings = getSettings(); settings != nullptr && !settings->getBoolValue("DidFirstRun", false))
        {
            // Without an output device the device panel would only show empty
            // lists: say what is missing and how to go on instead.
            if (ppeStandaloneHasAudioOutput != nullptr && !ppeStandaloneHasAudioOutput())
                showModalAboveOverlay(ppeNoAudioOutputTitle, ppeNoAudioOutputMessage);
            else
                openSettings();
            // Set in both cases: the first-run dialog does not come back, even if it was the one
            // about the absent output device.
            settings->setValue("DidFirstRun", true);
        }
}

// Fills the status bar from one table, so that a meter's label, hover texts, polarity and value
// source stand together in a row. The meters array it fills is what snapshotTimerDidTick and
// resetFeedbackMeters walk through.
void PelkoProcessorEditor::buildStatusBar()
{
    loadDisplay.setSize(42, 22);
    loadDisplay.text = "0%";
    statusBarSpacer.setSize(4, 22);
    const struct
    {
        PPEValueMeterComponent& meter;
        const char* text;
        const char* title;
        const char* description;
        bool bipolar;
        uint8_t source;
    } table[] = {
        {bendMeter, "PB", "Pitch-bend", "The pitch-bend of the controller", true, 7},
        {expressionMeter, "V", "Expression/VelEnv", "CC2/11 by default, Velocity Envelope if not available", false, 1},
        {controlAMeter, "A", "Control A", "ModWheel by default", false, 2},
        {controlBMeter, "B", "Control B", "CC75/74 by default", false, 3},
        {controlCMeter, "C", "Control C", "CC76/Aftertouch by default", false, 4},
        {controlDMeter, "D", "Control D", "CC12/84 by default", false, 5},
    };
    for (size_t i = 0; i < std::size(table); ++i)
    {
        auto& row = table[i];
        row.meter.setSize(22, 22);
        row.meter.text = row.text;
        row.meter.setTexts(row.title, row.description);
        row.meter.bipolar = row.bipolar;
        // The source is captured by value because row refers to a table that is gone once this
        // method returns.
        row.meter.onRightClick = [this, source = row.source](const juce::MouseEvent&)
        { onRightClickFromObjectRepresentingValueSource(source); };
        meters[i] = &row.meter;
    }
    // The status bar lays its children out from the right in child order.
    // Without the on-screen keyboard its right end is the window's bottom
    // right corner, where hosts and window managers draw a resize grip: the
    // load figure keeps clear of it.
    statusBarCorner.setSize(resizeCornerSize - 2, 22);
    statusBarCorner.setVisible(!standalone);
    // addChildComponent keeps the visibility set just above, where addAndMakeVisible would show
    // the corner in the standalone program too.
    statusBar.addChildComponent(statusBarCorner);
    // Laid out from the right, this order reads from the left on screen as PB, V, A, B, C, D,
    // spacer, load figure.
    for (auto* c : std::initializer_list<juce::Component*>{&loadDisplay, &statusBarSpacer, &controlDMeter,
                                                           &controlCMeter, &controlBMeter, &controlAMeter,
                                                           &expressionMeter, &bendMeter})
        statusBar.addAndMakeVisible(c);
}

// Sets the face of each button, adds the controls in the table's order, then connects the clicks.
// Where a command exists, the button invokes it through the command manager, so that button, menu
// and key run the same code.
void PelkoProcessorEditor::buildToolbar()
{
    toolbar.leftToRight = true;
    toolbar.largeText = true;
    auto icon = [](PPEToolbarButton& b, const char* glyph)
    {
        b.contentKind = PPEToolbarButton::iconContent;
        b.iconGlyph = glyph;
    };
    auto captioned = [](PPEToolbarButton& b, const char* caption)
    {
        b.contentKind = PPEToolbarButton::textContent;
        b.caption = caption;
    };
    icon(previousButton, caretUp);
    icon(nextButton, caretDown);
    icon(saveButton, floppy);
    captioned(viewButton, "VIEW");
    icon(undoButton, undoIcon);
    icon(redoButton, repeatIcon);
    icon(copyButton, copyIcon);
    icon(pasteButton, pasteIcon);
    icon(resetButton, fileIcon);
    icon(randomizeButton, randomIcon);
    captioned(modeButton, "MODE");
    captioned(polyphonyButton, "POLYPHONY");
    captioned(tuningButton, "TUNING");
    captioned(tempoButton, "TEMPO");
    captioned(monitorButton, "MONITOR");
    mappingsButton.contentKind = PPEToolbarButton::fontaudioContent;
    mappingsButton.fontaudioGlyph = fontaudio::MidiPlug;
    icon(settingsButton, volumeUp);
    icon(manualButton, questionIcon);

    // control is what goes into the toolbar; button is null for the volume knob, which takes its
    // texts separately below. onPress makes a button act when the mouse goes down instead of on
    // release, as for the tuning button, which opens a menu.
    const struct
    {
        juce::Component* control;
        PPEToolbarButton* button;
        const char* title;
        const char* description;
        int width;
        bool onPress;
    } table[] = {
        {&volumeKnob, nullptr, "Master Volume", "Adjust the output volume", 32, false},
        {&previousButton, &previousButton, "Previous Patch", "Select the previous patch in the bank", 32, false},
        {&nextButton, &nextButton, "Next Patch", "Select the next patch in the bank", 32, false},
        {&saveButton, &saveButton, "Save Patch", "Save the currently edited patch back into the bank", 96, false},
        {&viewButton, &viewButton, "View", "Switch between matrix and editor views", 64, false},
        {&undoButton, &undoButton, "Undo", "Undo the last change", 32, false},
        {&redoButton, &redoButton, "Redo", "Redo the last undo", 32, false},
        {&copyButton, &copyButton, "Copy Patch", "Copy the currently edited patch into the clipboard", 32, false},
        {&pasteButton, &pasteButton, "Paste Patch",
         "Paste the contents of the clipboard into the currently edited patch", 32, false},
        {&resetButton, &resetButton, "Reset Patch", "Reset the patch to its initial state", 32, false},
        {&randomizeButton, &randomizeButton, "Randomize Patch", "Reset the patch to a random state", 32, false},
        {&modeButton, &modeButton, "Mode", "Switch between mono, poly, and MPE MIDI input modes", 48, false},
        {&polyphonyButton, &polyphonyButton, "Polyphony", "Adjust the maximum number of voices", 64, true},
        {&tuningButton, &tuningButton, "Tuning", "Setup the available tunings", 64, true},
        {&tempoButton, &tempoButton, "Tempo", "Adjust the internal tempo", 64, true},
        {&monitorButton, &monitorButton, "Monitor", "Monitor parts of the audio signal", 64, true},
        {&mappingsButton, &mappingsButton, "MIDI Mappings", "Adjust the MIDI mappings", 32, true},
        {&settingsButton, &settingsButton, "Audio/MIDI Settings", "Setup audio and MIDI devices", 32, false},
        {&manualButton, &manualButton, "Manual", "Show the user manual", 32, false},
    };
    for (const auto& row : table)
    {
        if (row.button == &settingsButton && !standalone)
            continue; // the plug-in has no device settings of its own
        row.control->setSize(row.width, 32);
        if (row.button != nullptr)
        {
            row.button->setTexts(row.title, row.description);
            row.button->clickOnMouseDown = row.onPress;
        }
        toolbar.addAndMakeVisible(row.control);
    }
    volumeKnob.statusTitle = "Master Volume";
    volumeKnob.statusDescription = "Adjust the output volume";
    volumeKnob.defaultValue = 160;
    volumeKnob.setValueQuietly(processor->state.masterVolume);

    tuningButton.onClick = [this] { onTuningsButtonClicked(); };
    // The false asks for the command to run at once, inside the click, instead of being posted to
    // the message queue. The same holds for the command buttons below.
    undoButton.onClick = [this] { commandManager.invokeDirectly(undoCommand, false); };
    redoButton.onClick = [this] { commandManager.invokeDirectly(redoCommand, false); };
    previousButton.onClick = [this] { commandManager.invokeDirectly(previousPatchCommand, false); };
    nextButton.onClick = [this] { commandManager.invokeDirectly(nextPatchCommand, false); };
    resetButton.onClick = [this] { commandManager.invokeDirectly(resetPatchCommand, false); };
    manualButton.onClick = [this] { commandManager.invokeDirectly(manualCommand, false); };
    viewButton.onClick = [this]
    {
        {
            // The inner block gives the lock back before switchView, which lays out and refreshes
            // a whole view. The audio thread cannot take its copy of the patch while the lock is
            // held, so it is held for this one assignment only.
            const juce::SpinLock::ScopedLockType lock(processor->stateLock);
            processor->state.inAdvancedView = processor->state.inAdvancedView ? 0 : 1;
        }
        switchView();
    };
    settingsButton.onClick = [this]
    {
        // The hover look and the status text are reset by hand before the panel opens, without
        // waiting for the pointer to leave the button.
        settingsButton.isHovered = false;
        clearStatus();
        settingsButton.repaint();
        openSettings();
    };
    wireToolbarActions();
}

// Takes the constructor's links apart, starting with the processor's ways into the editor, so that
// nothing calls back into a half-closed one. Dialogs, OpenGL, timers and key listeners follow, and
// the look-and-feel comes near the end because components refer to it until then.
PelkoProcessorEditor::~PelkoProcessorEditor()
{
    processor->parameterListener = nullptr;
    for (auto* b : {&processor->patchChanged, &processor->bankChanged, &processor->voiceModeChanged,
                    &processor->tuningsChanged, &processor->clockChanged, &processor->globalsChanged})
        b->removeChangeListener(this);
    // 11 lies past the last monitor point, 10, so the engine stops monitoring the point chosen in
    // this editor once no button is left to show or change it.
    processor->setEngineMonitorPoint(11);
    if (standalone && ppeStandaloneInputUse)
        ppeStandaloneInputUse(PPEInputUse::editorClosed);
    closeOwnDialogs();
    if (openGLContext != nullptr)
    {
        // Detached here, while the components it draws still exist, and not left to the
        // destruction of the members.
        openGLContext->detach();
        openGLContext.reset();
    }
    for (auto* t : {&layoutTimer, &changesTimer, &patchRefreshTimer, &bankRefreshTimer})
        t->stopTimer();
    feedbackTimer.stopTimer();
    frameClock.stopTimer();
    // Comes after frameClock has stopped: from here on no handOverOnFrame call arrives, and the
    // processor has to know that it can no longer count on them.
    processor->stopHandOverOnFrames();
    tooltipWindow.reset();
    setApplicationCommandManagerToWatch(nullptr);
    removeKeyListener(commandManager.getKeyMappings());
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener(commandManager.getKeyMappings());
    menuBar.setModel(nullptr);
    // The default is shared by the whole process. Another editor may have put its own
    // look-and-feel there since, and that one must stay.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    // The components must let go of the look-and-feel before the member that owns it is destroyed.
    setLookAndFeel(nullptr);
    PPEIconFont::deleteInstance();
}

// ---------------------------------------------------------------------------
// Window-level overrides

void PelkoProcessorEditor::lookAndFeelChanged()
{
    // replaceColour has to be given the colour the logo shows now, so logoColour is updated after
    // each swap. If it fell out of step, the next swap would find nothing to replace.
    const auto colour = findColour(PPEColourId::accentLightColourId);
    for (auto* logo : {menuLogo.get(), toolbarLogo.get()})
        if (logo != nullptr)
            logo->replaceColour(logoColour, colour);
    logoColour = colour;
}

// Painting after the children lets the dialog backdrop cover the whole editor, whichever view is
// shown.
void PelkoProcessorEditor::paintOverChildren(juce::Graphics& g)
{
    overlay.paint(g);
}

void PelkoProcessorEditor::resized()
{
    // Starting a running timer resets its countdown, so while a window edge is being dragged the
    // layout waits until 100 ms after the last size change.
    layoutTimer.startTimer(layoutDelayMs);
}

// ---------------------------------------------------------------------------
// Layout and refresh

void PelkoProcessorEditor::layoutEditor()
{
    // Cuts strips off the bounds from the outside inwards; whatever is left goes to the patch
    // views. Each cut is limited to what remains, so a tiny window gives thin parts and not
    // negative sizes. At 1000 x 700 with menu and keyboard, the toolbar lies at y 24, the bank
    // list runs from y 56 to 628, the signal view is 606 x 80, and the views get 806 x 492.
    const int W = getWidth(), H = getHeight();
    auto r = getLocalBounds();
    if (menuBar.isVisible())
    {
        const auto strip = r.removeFromTop(juce::jmin(H, 24));
        menuBar.setBounds(strip);
        if (menuLogo != nullptr)
        {
            // In a wide window this takes the right 200 x 24 of the strip, narrows it to 200 x 18
            // about its centre, and with a margin of 4 leaves 192 x 10 for the logo.
            const auto box = strip.withLeft(strip.getRight() - juce::jmin(W, 200))
                                 .withSizeKeepingCentre(juce::jmin(W, 200), 18)
                                 .reduced(4);
            menuLogo->setTransformToFit(box.toFloat(), juce::RectanglePlacement::xRight
                                                           | juce::RectanglePlacement::yMid);
        }
    }
    if (keyboard != nullptr)
        keyboard->setBounds(r.removeFromBottom(juce::jmin(r.getHeight(), 48)));
    statusBar.setBounds(r.removeFromBottom(juce::jmin(r.getHeight(), 24)));
    const auto strip = r.removeFromTop(juce::jmin(r.getHeight(), 32));
    toolbar.setBounds(strip);
    if (toolbarLogo != nullptr)
    {
        const int w = juce::jmin(W, 94);
        // Keeps a margin of 4 on every side of a box 94 wide at the right end: with W at 1000 the
        // logo gets x 910 to 996, and a height of 24 in the 32-pixel strip. jmax stops the size
        // from going below zero in a tiny window.
        const juce::Rectangle<int> box(W - w + 4, strip.getY() + 4, juce::jmax(w - 8, 0),
                                       juce::jmax(strip.getHeight() - 8, 0));
        toolbarLogo->setTransformToFit(box.toFloat(), juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid);
    }
    bankComponent.setBounds(r.removeFromLeft(juce::jmin(W, 194)));
    auto top = r.removeFromTop(juce::jmin(r.getHeight(), 80));
    auto scopes = top.removeFromRight(juce::jmin(top.getWidth(), 200));
    // The first scope takes up to 40 of the row's 80 pixels and the second gets the rest. If the
    // window leaves the row less than 40 high, the second has no height at all.
    scope1.setBounds(scopes.removeFromTop(juce::jmin(r.getHeight() + top.getHeight(), 40)));
    scope2.setBounds(scopes);
    signalView.setBounds(top);
    viewContainer.setBounds(r);
}

void PelkoProcessorEditor::setButtonEnabled(PPEToolbarButton& button, bool enabled)
{
    // This runs after every edit, so an unchanged state returns before anything is touched.
    if (button.isEnabled() == enabled)
        return;
    // The status bar shows the text of the hovered button. When that button goes off under the
    // pointer, its text is taken away first.
    if (!enabled && button.isHovered)
        clearStatus();
    button.setButtonEnabled(enabled);
}

void PelkoProcessorEditor::refreshUndoAndNavigationButtons()
{
    // position is how many steps can be undone, and count - position how many can be redone. With
    // count 3, position 3 offers undo only, position 2 both, and position 0 redo only.
    const auto& ring = processor->undoRing;
    const auto bankIndex = processor->state.bankIndex;
    setButtonEnabled(undoButton, ring.position > 0);
    setButtonEnabled(redoButton, ring.position < ring.count);
    setButtonEnabled(previousButton, bankIndex > 0);
    // The last row, 199, has no next patch. The limit is cast because bankIndex is unsigned.
    setButtonEnabled(nextButton, bankIndex < uint64_t(bankRows - 1));
}

void PelkoProcessorEditor::refreshToolbarState()
{
    refreshUndoAndNavigationButtons();
    refreshTuningButton();
    // Loaded once, so that the text and the toggle below agree even if the audio side changes it
    // meanwhile. A value of 3 or more is no reported mode, and then the state's choice is shown.
    // With Poly chosen and 2 reported, the button reads "MPE" and is lit to show the difference;
    // with 3 reported, it reads "Poly" and is not lit.
    const auto reported = processor->reportedPolyMode.load();
    const auto mode = processor->state.polyMode;
    modeButton.text = polyModeNames[reported < 3 ? reported : juce::jmin<uint8_t>(mode, 2)];
    modeButton.isToggled = reported < 3 && reported != mode;
    modeButton.repaint();
    refreshTempoButton();
    refreshMonitorButton();
    polyphonyButton.text = juce::String::formatted("%d", int(processor->state.polyphony));
    polyphonyButton.repaint();
}

void PelkoProcessorEditor::refreshTuningButton()
{
    // From the state, not from what the audio thread last played: the
    // button follows a choice at once, with or without audio running.
    // The message thread alone writes the state, so it reads it unlocked.
    tuningButton.text = ppeTuningButtonText(processor->state);
    tuningButton.repaint();
}

void PelkoProcessorEditor::refreshTempoButton()
{
    // The host's tempo while the host's clock rules (the only time the
    // internal tempo is out of play, so the only time the button is dimmed);
    // otherwise the internal tempo as the state holds it, so the button reads
    // right before any audio block and with no audio device at all.
    const auto source = processor->clockSource.load();
    // Source 3 is the host's clock. With forceInternalClock set, the button shows the internal
    // tempo undimmed even then, while source 2 reads "EXT" in either case.
    const bool hostRules = source == 3 && !processor->state.forceInternalClock;
    if (source == 2)
        tempoButton.text = "EXT";
    else
        tempoButton.text = juce::String::formatted(
            "%d BPM", hostRules ? processor->currentTempo.load() : int(processor->state.internalClockTempo));
    tempoButton.isDimmed = hostRules;
    tempoButton.repaint();
}

int PelkoProcessorEditor::effectiveMonitorPoint() const
{
    // A point from 0 to 10 in activeMonitorPoint overrides the toolbar's choice, and any other
    // value lets that choice through. With the toolbar at 8, an active point of 3 gives 3, while
    // -1 or 11 gives 8.
    return activeMonitorPoint >= 0 && activeMonitorPoint <= 10 ? activeMonitorPoint : toolbarMonitorPoint;
}

void PelkoProcessorEditor::refreshMonitorButton()
{
    const int point = effectiveMonitorPoint();
    const bool on = point >= 0 && point <= 10;
    monitorButton.text = on ? monitorPointNames[point] : "OFF";
    monitorButton.isToggled = on;
    monitorButton.repaint();
}

PPEEditorView* PelkoProcessorEditor::shownView()
{
    // Without a matrix view the editor view is always the one shown.
    return processor->state.inAdvancedView || simpleView == nullptr ? advancedView : simpleView;
}

juce::Component* PelkoProcessorEditor::shownViewComponent()
{
    // Has to decide as shownView does, so that the component made visible is the one that receives
    // the refreshes.
    return processor->state.inAdvancedView || simpleViewComponent == nullptr ? advancedViewComponent
                                                                              : simpleViewComponent;
}

// Brings the screen in line with state.inAdvancedView, which the caller has already set. Calling
// it again without a change does no more than refresh and lay out once more.
void PelkoProcessorEditor::switchView()
{
    const bool advanced = processor->state.inAdvancedView != 0;
    viewButton.text = advanced ? "EDITOR" : "MATRIX";
    viewButton.isToggled = !advanced;
    viewButton.repaint();
    if (simpleViewComponent != nullptr)
        simpleViewComponent->setVisible(!advanced);
    if (advancedViewComponent != nullptr)
        advancedViewComponent->setVisible(advanced || simpleViewComponent == nullptr);
    // refreshForChanges serves only the shown view, so the one coming up may have missed any
    // number of edits. It is therefore refreshed in whole, after its old levels have been dropped.
    if (auto* view = shownView())
    {
        view->flushFeedback();
        char all[metapatch_change_mask_size];
        fillMask(all, '!');
        view->refreshFromPatch(all);
    }
    layoutEditor();
    commandManager.commandStatusChanged();
}

void PelkoProcessorEditor::refreshBankSelection(bool scroll)
{
    auto& list = bankComponent.getListBox();
    list.updateContent();
    const int row = bankGetCurrentPatchIndex();
    // The highlight follows the current patch when that changes. A refresh
    // coming after a patch the list itself loaded (a click, Return) leaves
    // the highlight where the arrow keys may have moved it since: it runs
    // late, and would undo the keys.
    if (row != bankRowFollowed)
    {
        // The row to scroll to is noted apart from the highlight, because the two may happen in
        // different calls. A refresh with scroll false can move the highlight first; the note then
        // waits for a later call with scroll true.
        bankRowFollowed = row;
        bankRowToScrollTo = row;
        list.selectRow(row, true, true);
    }
    // Also when the row was selected already: selecting it again scrolls nothing.
    if (scroll && bankRowToScrollTo == row && row >= 0 && row < bankRows)
    {
        // Cleared once used: if the user then scrolls away, later refreshes of the same patch
        // leave the list where it is.
        bankRowToScrollTo = -1;
        list.scrollToEnsureRowIsOnscreen(row);
    }
    bankComponent.repaint();
}

// Updates what depends on the areas marked in the mask. It gets the gathered mask from
// changesTimer, a mask of '!' after a patch change, and a mask with a single entry from
// onParameterChanged. The patch has already changed by then; the mask only tells where to look.
void PelkoProcessorEditor::refreshForChanges(const char* mask)
{
    const auto& patch = processor->state.currentPatch;
    const auto* general = metapatch_slot_bytes(patch.body, 0, 0);
    // Byte 1 of the general slot is the patch's colour. It decides the editor's accent and shows
    // in the bank list, so an edit of another parameter in this area skips both.
    if (mask[0] == '!' || mask[0] == 1)
    {
        setAccent(int(ppeAccentForPatchColour(general[1])));
        refreshBankSelection(false);
    }
    if (mask[0] == '!' || mask[0] == 6)
        refreshTuningButton();

    int wholeAreas = 0, wholeArea = -1;
    for (int a = 0; a < int(metapatch_change_mask_size); ++a)
        if (mask[a] == '!')
            ++wholeAreas, wholeArea = a;
    // Exactly one whole area means that one module was changed throughout, and the editor moves to
    // it. An area also becomes whole when two different parameters in it change within one timer
    // tick, as in a paste, so the pasted module is selected. This can switch from the matrix to
    // the editor view.
    if (wholeAreas == 1)
        selectModule(ppeModuleWord(metapatch_module_coords_of_area[size_t(wholeArea)]));

    // Sources 12 to 27 are slots 0 to 15 of section 3, so source 14 looks up slot 2. When that
    // module changes as a whole, the curve drawn so far belongs to the old one and is cleared.
    for (auto* scope : {&scope1, &scope2})
        if (scope->source >= 12 && scope->source <= 27
            && mask[metapatch_change_areas[3][scope->source - 12]] == '!')
        {
            scope->bipolar = false;
            scope->clear();
        }

    signalView.refreshFromPatch(patch, reinterpret_cast<const uint8_t*>(mask));

    tellStandaloneInputUse();

    if (auto* view = shownView())
        view->refreshFromPatch(mask);

    // Clamped before the cast, because converting a float outside the range of uint16_t is
    // undefined in C++.
    const auto load = uint16_t(juce::jlimit(0.0f, 65535.0f, metapatch_estimate_load(&patch)));
    if (load != loadDisplay.loadPercent)
    {
        loadDisplay.loadPercent = load;
        loadDisplay.text = juce::String(load) + "%";
        loadDisplay.repaint();
    }

    // Tells the host about changed values among the parameters it can automate, so that its own
    // display and recording follow edits made here.
    for (int i = 0; i < hostParameterCount; ++i)
    {
        const auto& c = hostParameterCoords[i];
        const char m = mask[metapatch_change_areas[c.section][c.slot]];
        // A parameter with number 4 is reported when its area is marked 4 or '!', and left out
        // when the area is marked 5 or blank.
        if (!(isWhole(m) || m == char(c.parameter)))
            continue;
        auto* parameter = processor->hostParameters[i];
        if (parameter == nullptr || processor->hostParamNotifying[i])
            continue;
        // A host expects each value change between a begin and an end. During a drag,
        // beginHostGesture has already opened the pair, and opening a second one inside it would
        // break the pairing.
        const bool gestureOpen = processor->hostParamGestureActive[i] != 0;
        if (!gestureOpen)
            parameter->beginChangeGesture();
        // The value goes back just as it was read; what counts is the notice that reaches the
        // host.
        parameter->setValueNotifyingHost(parameter->getValue());
        if (!gestureOpen)
            parameter->endChangeGesture();
    }
}

void PelkoProcessorEditor::onParameterChanged(metapatch_param_coords_t coords)
{
    // The coordinates index the area table below, so those outside the patch are dropped first.
    if (!metapatch_slot_in_range(coords.section, coords.slot))
        return;
    char mask[metapatch_change_mask_size];
    fillMask(mask, ' ');
    // Keeping the lower five bits leaves 0 to 31, so a parameter number can never be read as ' '
    // (32) or '!' (33).
    mask[metapatch_change_areas[coords.section][coords.slot]] = char(coords.parameter & 31);
    refreshForChanges(mask);
}

// ---------------------------------------------------------------------------
// Change listening

void PelkoProcessorEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &processor->patchChanged)
    {
        // Gathered edits are dropped because the refresh started here covers every area. Ending
        // the edit group gives the next edit an undo step of its own, even if the patch changed in
        // the middle of a drag.
        fillMask(pendingChangeMask, ' ');
        changesTimer.stopTimer();
        editGrouping = false;
        patchRefreshTimer.stopTimer();
        patchRefreshTimer.startTimer(patchRefreshDelayMs);
    }
    else if (source == &processor->bankChanged)
    {
        bankRefreshTimer.stopTimer();
        bankRefreshTimer.startTimer(bankRefreshDelayMs);
    }
    else if (source == &processor->voiceModeChanged || source == &processor->tuningsChanged)
    {
        // One refresh serves both broadcasts, since refreshToolbarState sets the mode and the
        // tuning button alike.
        refreshToolbarState();
        commandManager.commandStatusChanged();
    }
    else if (source == &processor->clockChanged)
        refreshTempoButton();
    else if (source == &processor->globalsChanged)
    {
        volumeKnob.setValueQuietly(processor->state.masterVolume);
        commandManager.commandStatusChanged();
        refreshUndoAndNavigationButtons();
    }
}

// ---------------------------------------------------------------------------
// Feedback

void PelkoProcessorEditor::snapshotTimerDidTick()
{
    // Levels that die away can reach the denormal range, where arithmetic is slow. The control
    // register belongs to the thread, which in a plug-in is the host's too, so the old mode has to
    // be restored at the end; a return added in between would skip that.
    const auto savedMode = _mm_getcsr();
    _mm_setcsr(savedMode | 0x8040); // flush to zero, denormals are zero
    processor->takeFeedback();
    // The meters and views work from the editor's own copy. activity_feedback is a pointer, so
    // only the address is copied, not the levels behind it.
    std::memcpy(&feedbackSnapshot, &processor->feedbackSnapshot, sizeof feedbackSnapshot);

    // Entry i feeds meters[i], so this order must match the source column of the table in
    // buildStatusBar: pitch-bend, expression, then controls A to D.
    const uint8_t sources[6] = {7, 1, 2, 3, 4, 5};
    for (size_t i = 0; i < meters.size(); ++i)
    {
        const float v = feedbackSnapshot.sources[sources[i]];
        // NaN is tested separately because it compares unequal to everything: once stored as a
        // level, it would make this meter look changed at every tick.
        if (std::isnan(v) || v == meters[i]->level)
            continue;
        // Drawn only when the bar moves by a pixel.
        const auto before = meters[i]->levelBar();
        // Stored even when nothing is drawn, so a slow creep still adds up until the bar reaches
        // the next pixel.
        meters[i]->level = v;
        if (meters[i]->levelBar() != before)
            meters[i]->repaint();
    }
    scope1.pushFeedback(feedbackSnapshot.sources);
    scope2.pushFeedback(feedbackSnapshot.sources);
    // Noted so that resetFeedbackMeters knows that the signal view has to be brought back from
    // live levels.
    signalView.levelsFromFeedback = true;
    if (feedbackSnapshot.activity_feedback != nullptr)
        signalView.updateFeedbackLevels(feedbackSnapshot.activity_feedback);
    if (auto* view = shownView())
        view->updateFeedback(&feedbackSnapshot);
    _mm_setcsr(savedMode);
}

void PelkoProcessorEditor::tooltipsFollowThePointer()
{
    // The component under the pointer, as the window's own pointer events
    // left it: no question to the window system.
    bool over = false;
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (auto* c = source.getComponentUnderMouse(); c != nullptr && (c == this || isParentOf(c)))
            over = true;
    // A tooltip window polls the pointer with a timer of its own, so it exists only while the
    // pointer is over this editor. Tips appear after 600 ms.
    if (over && tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow>(this, 600);
    else if (!over && tooltipWindow != nullptr)
        tooltipWindow.reset();
}

// Starts, restarts or stops the feedback timer from the stored setting: 0 runs it every 30 ms, 1
// every 100 ms, and 2 or more switches it off. Going from 0 to 2 stops the timer and then clears
// the meters; if it was off and stays off, the early return skips the clearing. Without a settings
// file the speed is 0.
void PelkoProcessorEditor::applyFeedbackSpeed()
{
    auto* settings = getSettings();
    auto speed = [settings] { return settings != nullptr ? settings->getIntValue("FeedbackSpeed", 0) : 0; };
    if (feedbackTimer.isTimerRunning())
        feedbackTimer.stopTimer();
    else if (speed() >= 2)
        return;
    const int mode = speed();
    if (mode < 2)
        feedbackTimer.startTimer(mode == 0 ? 30 : 100);
    else
        resetFeedbackMeters();
}

void PelkoProcessorEditor::setFeedbackSpeed(int mode)
{
    // The new mode reaches applyFeedbackSpeed only through the settings, so it has to be stored
    // before that call.
    if (auto* settings = getSettings())
        settings->setValue("FeedbackSpeed", mode);
    commandManager.commandStatusChanged();
    applyFeedbackSpeed();
}

// Used when feedback is switched off and after another patch has come in. Meters already at zero
// are not repainted.
void PelkoProcessorEditor::resetFeedbackMeters()
{
    for (auto* m : meters)
        if (m->level != 0.0f)
        {
            m->level = 0.0f;
            m->repaint();
        }
    scope1.clear();
    scope2.clear();
    if (signalView.levelsFromFeedback)
        signalView.endFeedback(processor->state.currentPatch);
    if (auto* view = shownView())
        view->flushFeedback();
}

// ---------------------------------------------------------------------------
// The edit path

juce::PropertiesFile* PelkoProcessorEditor::getSettings()
{
    return processor->settingsStore.getUserSettings();
}

void PelkoProcessorEditor::applyColourScheme()
{
    auto* settings = getSettings();
    const int appearance = settings != nullptr ? settings->getIntValue("Appearance", 0) : 0;
    // Settings 1 to 4 are themes 0 to 3, so 3 gives theme 2. Both 0 and a value out of range fall
    // back to theme 0.
    const int theme = appearance >= 1 && appearance <= 4 ? appearance - 1 : 0;
    const PPEColourScheme scheme{uint32_t(theme), uint32_t(accent)};
    // The first call creates the look-and-feel and installs it, also as the default for windows
    // outside the editor. Later calls change the same object, so references to it stay valid; as
    // the pointer does not change, the components have to be told explicitly.
    if (lookAndFeel == nullptr)
    {
        lookAndFeel = makeLookAndFeel(scheme);
        setLookAndFeel(lookAndFeel.get());
        juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());
    }
    else
    {
        lookAndFeel->setColourScheme(scheme);
        sendLookAndFeelChange();
    }
    simpleViewInstance.applyColourScheme(scheme);
}

void PelkoProcessorEditor::setAccent(int newAccent)
{
    newAccent = juce::jlimit(0, 8, newAccent);
    // refreshForChanges calls this at every full refresh, and the early return spares recolouring
    // the whole editor when the accent is the same.
    if (newAccent == accent)
        return;
    accent = newAccent;
    applyColourScheme();
}

void PelkoProcessorEditor::setStatus(const juce::String& title, const juce::String& text)
{
    statusBar.setStatus(title, text);
}

void PelkoProcessorEditor::clearStatus()
{
    statusBar.clearStatus();
}

// Returns the live patch and not a copy, so what the caller reads through it changes with later
// edits and patch loads.
const metapatch_t* PelkoProcessorEditor::getPatch()
{
    return &processor->state.currentPatch;
}

int PelkoProcessorEditor::getCurrentPatchIndex()
{
    return int(processor->state.bankIndex);
}

// Makes a module the focus of the whole editor. If the matrix is showing, the editor view is
// brought up first, so that the selected module can be seen; the scopes, the signal view and that
// view are then pointed at it.
void PelkoProcessorEditor::selectModule(PPEModuleWord word)
{
    const auto module = ppeModuleCoords(word);
    focusedModule = module;
    if (!processor->state.inAdvancedView && advancedView != nullptr)
    {
        {
            const juce::SpinLock::ScopedLockType lock(processor->stateLock);
            processor->state.inAdvancedView = 1;
        }
        switchView();
    }
    scope1.followModule(module);
    scope2.followModule(module);
    signalView.setSelectedModule(module);
    if (advancedView != nullptr)
        advancedView->selectModule(word);
    commandManager.commandStatusChanged();
}

// Has to be called before the state is changed, since the snapshot is what a later undo returns
// to.
void PelkoProcessorEditor::pushUndoAndRefreshButtons()
{
    processor->pushUndoSnapshot();
    commandManager.commandStatusChanged();
    refreshUndoAndNavigationButtons();
}

// Every patch edit made through the editor's controls comes this way. The patch changes at once,
// while the display follows when changesTimer fires.
void PelkoProcessorEditor::submitEdit(const metapatch_edit_t& edit)
{
    // While editGrouping is set, further edits join the undo step of the first, so a whole drag or
    // paste is undone in one go.
    if (!editGrouping)
        pushUndoAndRefreshButtons();
    if (!changesTimer.isTimerRunning())
        changesTimer.startTimer(changesDelayMs);
    // The edit is reported into a mask of its own and merged below, so that areas marked by
    // earlier edits are not overwritten before they are shown.
    uint8_t mask[metapatch_change_mask_size];
    std::memset(mask, ' ', sizeof mask);
    {
        // The audio thread copies the patch under this lock; it never waits for it.
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        metapatch_apply_edit(&processor->state.currentPatch, edit, mask);
    }
    for (size_t a = 0; a < sizeof mask; ++a)
    {
        // The merge never loses a change: parameter 3 followed by 3 stays 3, while 3 followed by 5
        // becomes '!', since one char cannot name two parameters. An area that is already '!'
        // stays so.
        const char n = char(mask[a]);
        char& p = pendingChangeMask[a];
        if (n == ' ')
            continue;
        if (isWhole(n))
            p = '!';
        else if (p == ' ')
            p = n;
        else if (p != n)
            p = '!';
    }
}

bool PelkoProcessorEditor::canCopyModule(uint8_t section)
{
    // The section is compared with the count first because it indexes the table after it.
    return section < metapatch_section_count && metapatch_sections[section].movable;
}

// Copies the module's parameter bytes to the editor's clipboard and returns how many. On 0 nothing
// was copied, and what the clipboard held before is still there.
size_t PelkoProcessorEditor::copyModule(PPEModuleWord word)
{
    const auto m = ppeModuleCoords(word);
    if (!canCopyModule(m.section) || !metapatch_slot_in_range(m.section, m.slot))
        return 0;
    const auto* kind = metapatch_module_of_slot(processor->state.currentPatch.body, m.section, m.slot);
    if (kind == nullptr || kind->param_count == 0)
        return 0;
    // The smallest of the three limits wins, so the copy neither reads past the slot into the next
    // module nor writes past the clipboard.
    const auto n = size_t(juce::jmin<uint64_t>(kind->param_count, sizeof moduleClipboard.bytes,
                                               metapatch_section_strides[m.section]));
    std::memcpy(moduleClipboard.bytes, metapatch_slot_bytes(processor->state.currentPatch.body, m.section, m.slot), n);
    moduleClipboard.section = m.section;
    moduleClipboard.length = uint8_t(n);
    moduleClipboard.valid = true;
    return n;
}

bool PelkoProcessorEditor::canPasteModule(PPEModuleWord word)
{
    const auto m = ppeModuleCoords(word);
    // Bytes mean the same only within one section, so a module can be pasted into another slot of
    // its section but not into a different section.
    return canCopyModule(m.section) && moduleClipboard.valid && moduleClipboard.section == m.section;
}

bool PelkoProcessorEditor::pasteModule(PPEModuleWord word)
{
    const auto m = ppeModuleCoords(word);
    if (!canPasteModule(word) || !metapatch_slot_in_range(m.section, m.slot))
        return false;
    // All checks come before the first edit, so a refused paste changes neither the patch nor the
    // undo steps.
    const uint8_t kind = metapatch_kind_number(processor->state.currentPatch.body, m.section, m.slot);
    if (metapatch_sections[m.section].typed && kind >= metapatch_sections[m.section].kind_count)
        return false;
    // One paste is one undo step: the bytes after the first join its step.
    const bool grouping = editGrouping;
    for (uint8_t i = 0; i < moduleClipboard.length; ++i)
    {
        submitEdit(ppeSetEdit({m.section, m.slot, i}, moduleClipboard.bytes[i]));
        editGrouping = true;
    }
    // Restored, not simply cleared: if the caller had a group open already, the paste belongs to
    // it and the group goes on.
    editGrouping = grouping;
    return true;
}

int PelkoProcessorEditor::hostParameterIndex(const metapatch_param_coords_t& param) const
{
    for (int i = 0; i < hostParameterCount; ++i)
    {
        const auto& c = hostParameterCoords[i];
        if (c.section == param.section && c.slot == param.slot && c.parameter == param.parameter)
            return i;
    }
    return -1;
}

// A drag on a host parameter calls this first, then notifyHostValue for its values, then
// endHostGesture. The active flag keeps refreshForChanges from wrapping its own notices in a
// second begin and end. A parameter that the host does not know has index -1 and is passed over in
// all three.
void PelkoProcessorEditor::beginHostGesture(const metapatch_param_coords_t& param)
{
    const int i = hostParameterIndex(param);
    if (i < 0 || processor->hostParameters[i] == nullptr)
        return;
    processor->hostParameters[i]->beginChangeGesture();
    processor->hostParamGestureActive[i] = 1;
}

void PelkoProcessorEditor::notifyHostValue(const metapatch_param_coords_t& param)
{
    const int i = hostParameterIndex(param);
    if (i >= 0 && processor->hostParameters[i] != nullptr)
        processor->hostParameters[i]->setValueNotifyingHost(processor->hostParameters[i]->getValue());
}

void PelkoProcessorEditor::endHostGesture(const metapatch_param_coords_t& param)
{
    const int i = hostParameterIndex(param);
    if (i < 0 || processor->hostParameters[i] == nullptr)
        return;
    processor->hostParameters[i]->endChangeGesture();
    processor->hostParamGestureActive[i] = 0;
}

void PelkoProcessorEditor::setMonitorPoint(int point)
{
    activeMonitorPoint = point;
    // The engine, the signal view and the button all get the effective point, not the one passed
    // in: a point outside 0 to 10 ends the override and brings back the toolbar's choice.
    const int effective = effectiveMonitorPoint();
    processor->setEngineMonitorPoint(effective);
    signalView.setMonitorPoint(uint32_t(juce::jlimit(0, 11, effective)));
    refreshMonitorButton();
}

void PelkoProcessorEditor::setSimpleMatrixAlternate(bool alternate)
{
    const juce::SpinLock::ScopedLockType lock(processor->stateLock);
    processor->state.simpleMatrixIsAlternate = alternate ? 1 : 0;
}

bool PelkoProcessorEditor::isSimpleMatrixAlternate()
{
    return processor->state.simpleMatrixIsAlternate != 0;
}

// ---------------------------------------------------------------------------
// The bank list

PPEPatchSummary PelkoProcessorEditor::bankGetPatchSummary(int index)
{
    PPEPatchSummary s{};
    // A row outside the bank gives a zeroed summary, whose name is an empty string.
    if (index < 0 || index >= bankRows)
        return s;
    const auto& patch = processor->state.bank[index];
    uint8_t label[18];
    metapatch_get_name(label, &patch);
    // The label buffer is larger than what is kept: 16 bytes go into the name and the byte after
    // them ends it, so a name of full length is still terminated.
    std::memcpy(s.name, label, 16);
    s.name[16] = 0;
    s.colour = metapatch_slot_bytes(patch.body, 0, 0)[1];
    return s;
}

void PelkoProcessorEditor::bankSelectPatch(int index)
{
    if (index >= 0 && index < bankRows)
    {
        bankRowFollowed = index; // the list's highlight is on it already, in view
        bankRowToScrollTo = -1;
        processor->loadProgram(uint64_t(index));
    }
}

int PelkoProcessorEditor::bankGetCurrentPatchIndex()
{
    return int(processor->state.bankIndex);
}

int PelkoProcessorEditor::bankMovePatch(int from, int to)
{
    processor->movePatch(from, to);
    // The moved patch's new row goes back to the caller.
    return to;
}

// ---------------------------------------------------------------------------
// The patch-file drop container

void PelkoProcessorEditor::EditorViewContainer::resized()
{
    for (auto* child : getChildren())
        child->setBounds(getLocalBounds());
}

bool PelkoProcessorEditor::EditorViewContainer::isInterestedInFileDrag(const juce::StringArray& files)
{
    // isEnabled also looks at the parents, so while a dialog has disabled the editor, nothing can
    // be dropped here. Several files at once are refused, as only one patch can take the place of
    // the current one.
    if (files.size() != 1 || !isEnabled())
        return false;
    // Lower-cased, so "BASS.SYX" is accepted as well.
    const auto path = files[0].toLowerCase();
    return path.endsWith(".pelkotur-patch") || path.endsWith(".syx");
}

void PelkoProcessorEditor::EditorViewContainer::fileDragEnter(const juce::StringArray& files, int, int)
{
    if (files.size() == 1 && isEnabled())
        overlay.show("Import patch", "Release the mouse button to import the dragged patch");
}

void PelkoProcessorEditor::EditorViewContainer::fileDragExit(const juce::StringArray&)
{
    overlay.clear();
}

void PelkoProcessorEditor::EditorViewContainer::filesDropped(const juce::StringArray& files, int, int)
{
    // The drop ends the drag, so the hint is taken down here even when the import below is not
    // reached.
    fileDragExit(files);
    if (files.size() == 1 && isEnabled())
        editor->importPatchFromFile(files[0]);
}

// ---------------------------------------------------------------------------
// Dialogs

void PelkoProcessorEditor::showDialogBackdrop()
{
    overlay.show({}, {});
}

namespace
{

// Finishes an alert window. It owns the window, so the answer's callback can still read the text
// fields after the window has closed; the modal manager deletes this object afterwards, and the
// window goes with it. The editor may already be gone by then, hence the SafePointer.
struct ModalCallback : juce::ModalComponentManager::Callback
{
    juce::Component::SafePointer<PelkoProcessorEditor> editor;
    std::unique_ptr<PPEAlertWindow> window;
    std::function<void(PPEAlertWindow&, int)> callback;

    void modalStateFinished(int result) override
    {
        // Enabled before the answer is handled, so that a dialog opened by the answer can disable
        // the editor again and returnFocusAfterDialog then leaves the focus alone.
        if (editor != nullptr)
            editor->setEnabled(true);
        if (callback)
            callback(*window, result);
        // Tested a second time, because the answer's callback may have led to the editor being
        // closed.
        if (editor != nullptr)
        {
            editor->getOverlay().clear();
            editor->repaint();
            editor->returnFocusAfterDialog();
        }
    }
};

} // namespace

// Marks the dialogs an editor opened, so it can close them when it goes.
static const juce::Identifier dialogOwnerProperty("ppeDialogOwner");

static juce::var dialogOwnerId(const PelkoProcessorEditor* editor)
{
    // The editor's address serves as its mark. Several editors in one process share a single modal
    // manager, and without the mark one that closes would take the others' dialogs along.
    return juce::var(juce::int64(juce::pointer_sized_int(editor)));
}

void PelkoProcessorEditor::closeOwnDialogs()
{
    // As a click outside would: result 0, and the callbacks find the editor gone.
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Index 0 is the front dialog, and one that has been closed no longer counts. Going down from
    // the highest index leaves the positions still to be visited unmoved.
    for (int i = modal.getNumModalComponents(); --i >= 0;)
    {
        auto* dialog = modal.getModalComponent(i);
        if (dialog != nullptr && dialog->getProperties()[dialogOwnerProperty] == dialogOwnerId(this))
            dialog->exitModalState(0);
    }
}

// Has to run before setEnabled(false), because JUCE takes the focus away from a component that is
// being disabled. If the focus was outside the editor, or nowhere, null is kept and the editor
// itself gets it later.
void PelkoProcessorEditor::keepFocusForDialog()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    focusBeforeDialog = isParentOf(focused) ? focused : nullptr;
}

void PelkoProcessorEditor::returnFocusAfterDialog()
{
    // (Not while a dialog that the closing one's answer opened is showing.)
    if (!isShowing() || !isEnabled())
        return;
    // The dialog's window held the keyboard focus. When it closes, a window
    // manager need not hand the focus back to this window (none does without
    // one, nor a pointer-focus one while the pointer stays put); JUCE then
    // asks for it on the next click, and the focus-in that answers comes
    // after the click and gives the focus to the window itself, away from
    // the component clicked: the bank list ignored Up/Down after a rename.
    // Taken back now, the window holds it before the user's next click.
    if (auto* top = getTopLevelComponent(); standalone && top != this && top->isOnDesktop())
        top->toFront(true);
    auto* target = focusBeforeDialog.getComponent();
    focusBeforeDialog = nullptr;
    // The component may have been deleted, removed or hidden while the dialog was open or by its
    // answer. The editor then takes the focus, so the command keys go on working.
    if (target == nullptr || !isParentOf(target) || !target->isShowing())
        target = this;
    target->grabKeyboardFocus();
}

// Takes ownership of the window and returns at once; the answer arrives later through the
// callback, with 0 when the dialog was dismissed.
void PelkoProcessorEditor::showModalAboveOverlay(PPEAlertWindow* window,
                                                 std::function<void(PPEAlertWindow&, int)>&& callback)
{
    std::unique_ptr<PPEAlertWindow> owned(window);
    owned->getProperties().set(dialogOwnerProperty, dialogOwnerId(this));
    keepFocusForDialog();
    setEnabled(false);
    showDialogBackdrop();
    if (!standalone)
        owned->setAlwaysOnTop(true);
    auto* modal = new ModalCallback();
    modal->editor = this;
    modal->callback = std::move(callback);
    // The plain pointer is kept because the ownership moves into the callback object on the next
    // line, before the window is shown.
    auto* shown = owned.get();
    modal->window = std::move(owned);
    // The final false tells JUCE not to delete the window when it closes: the callback object owns
    // it, and it would otherwise be deleted twice.
    shown->enterModalState(true, modal, false);
}

void PelkoProcessorEditor::showModalAboveOverlay(const juce::String& title, const juce::String& message)
{
    juce::Component::SafePointer<PelkoProcessorEditor> self(this);
    // Posted, not shown at once. askReferenceFrequency calls this from another dialog's answer,
    // after which ModalCallback still clears the overlay; a message shown directly would lose its
    // backdrop to that. The editor may close before the post arrives, hence the check.
    juce::MessageManager::callAsync(
        [self, title, message]
        {
            if (self == nullptr)
                return;
            auto* window = new PPEAlertWindow(title, message, juce::MessageBoxIconType::NoIcon, self.getComponent());
            window->setLookAndFeel(&self->getLookAndFeel());
            window->setOpaque(false);
            window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
            self->showModalAboveOverlay(window, {});
        });
}

void PelkoProcessorEditor::showModalAboveOverlay(juce::FileChooser* chooser, int flags,
                                                 std::function<void(const juce::FileChooser&)>&& callback)
{
    // Shared, because the callback below holds a copy: the chooser must live until the user has
    // answered, long after this method returns, and a std::function can only hold what can be
    // copied.
    std::shared_ptr<juce::FileChooser> owned(chooser);
    keepFocusForDialog();
    setEnabled(false);
    showDialogBackdrop();
    juce::Component::SafePointer<PelkoProcessorEditor> self(this);
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Compared after the launch. A higher count means that a modal window was opened in this
    // process, and being the newest it is found at index 0.
    const int modalBefore = modal.getNumModalComponents();
    owned->launchAsync(flags,
                       [self, owned, cb = std::move(callback)](const juce::FileChooser& fc)
                       {
                           if (self != nullptr)
                           {
                               // Everything is put back before the callback runs, so a message or
                               // dialog that the callback opens gets its own backdrop and disables
                               // the editor anew.
                               self->setEnabled(true);
                               self->getOverlay().clear();
                               self->repaint();
                           }
                           if (cb)
                               cb(fc);
                           if (self != nullptr)
                               self->returnFocusAfterDialog();
                       });
    // JUCE's own chooser (no desktop chooser installed) is a modal window of
    // this process: marked as the editor's, so it closes with the editor, and
    // in a host kept above the plug-in's window as the alerts are. A desktop
    // chooser is another program and needs neither.
    if (modal.getNumModalComponents() > modalBefore)
        if (auto* dialog = modal.getModalComponent(0))
        {
            dialog->getProperties().set(dialogOwnerProperty, dialogOwnerId(this));
            if (!standalone)
                dialog->setAlwaysOnTop(true);
        }
}

void PelkoProcessorEditor::showToolbarPopupMenu(juce::PopupMenu menu, juce::Component& button)
{
    showToolbarPopupMenu(std::move(menu), button, {});
}

void PelkoProcessorEditor::showToolbarPopupMenu(juce::PopupMenu menu, juce::Component& button,
                                                std::function<void(int)> onResult)
{
    juce::Component::SafePointer<PelkoProcessorEditor> self(this);
    // The menu can stay open for long, so both the editor and the button are held by pointers that
    // turn null if they go away meanwhile.
    juce::Component::SafePointer<juce::Component> target(&button);
    ppeShowMenu(button, std::move(menu),
                juce::PopupMenu::Options().withTargetComponent(&button).withParentComponent(nullptr),
                [self, target, onResult = std::move(onResult)](int id)
                {
                    if (self == nullptr)
                        return;
                    // The cast gives null both for a button that is gone and for a component of
                    // another type, and neither has a hover look to reset.
                    if (auto* b = dynamic_cast<PPEToolbarButton*>(target.getComponent()))
                    {
                        b->isHovered = false;
                        b->repaint();
                    }
                    self->clearStatus();
                    if (onResult)
                        onResult(id);
                });
}

// ---------------------------------------------------------------------------
// Tunings

void PelkoProcessorEditor::setTuning(uint64_t slot, const juce::String& name, const TuningDescriptor& descriptor)
{
    // A slot out of range falls back to slot 0 here, whereas setGlobalTuning ignores such a call.
    if (slot >= uint64_t(tuning_slot_count))
        slot = 0;
    // Taken before the tuning is written, so that undo brings the slot's former tuning back.
    pushUndoAndRefreshButtons();
    {
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        ppeApplyTuning(processor->state.tunings[slot], name, descriptor);
    }
    refreshToolbarState();
    commandManager.commandStatusChanged();
}

void PelkoProcessorEditor::setGlobalTuning(uint64_t slot)
{
    // Slots 0 to 7 are accepted. The check stands before the snapshot, so a refused call leaves no
    // empty undo step.
    if (slot > 7)
        return;
    processor->pushUndoSnapshot();
    processor->setGlobalTuning(slot);
    refreshTuningButton();
}

void PelkoProcessorEditor::askReferenceFrequency(uint64_t slot)
{
    juce::Component::SafePointer<PelkoProcessorEditor> self(this);
    showModalAboveOverlay(ppeCreateReferenceFrequencyDialog(this).release(),
                          [self, slot](PPEAlertWindow& window, int result)
                          {
                              // 0 is the result of a dismissed dialog, and also of closeOwnDialogs
                              // when the editor goes while the question is open.
                              if (result == 0 || self == nullptr)
                                  return;
                              // "hz" is the name of the text field in the dialog and must match
                              // the one given there. Text that yields no tuning brings up a
                              // message, and the slot keeps what it had.
                              const auto tuning = ppeReferenceTuningFor(window.getTextEditorContents("hz"));
                              if (!tuning)
                              {
                                  self->showModalAboveOverlay(ppeInvalidFrequencyTitle, ppeInvalidFrequencyMessage);
                                  return;
                              }
                              self->setTuning(slot, tuning->name, tuning->descriptor);
                              self->refreshToolbarState();
                              self->commandManager.commandStatusChanged();
                          });
}

void PelkoProcessorEditor::importTuning(uint64_t slot)
{
    juce::Component::SafePointer<PelkoProcessorEditor> self(this);
    showModalAboveOverlay(ppeCreateTuningFileChooser().release(), ppeTuningFileChooserFlags,
                          [self, slot](const juce::FileChooser& chooser)
                          {
                              if (self != nullptr)
                                  ppeImportTuningFiles(slot, chooser.getResults(), *self);
                          });
}

void PelkoProcessorEditor::showImportFailure(const juce::String& message)
{
    showModalAboveOverlay(tuning_import_failed_title, message);
}

void PelkoProcessorEditor::onTuningsButtonClicked()
{
    showToolbarPopupMenu(ppeTuningsMenu(processor->state, ppeSelectedTuningIndex(processor->state), *this),
                         tuningButton);
}

// ---------------------------------------------------------------------------
// Renderer and standalone settings

void PelkoProcessorEditor::applyRendererSetting()
{
    // Rebuilds the choice of renderer from the settings. The old context is always dropped first,
    // so calling this again after a change works in both directions; with no context, JUCE's own
    // renderer draws.
    auto* settings = getSettings();
    // OpenGL only where the driver draws in hardware: a software rasteriser
    // behind it costs several times JUCE's own renderer, for the same pictures.
    const bool software = (settings != nullptr && settings->getBoolValue("UseSoftwareRenderer", false))
                          || !ppeOpenGLRendersInHardware();
    if (openGLContext != nullptr)
    {
        openGLContext->detach();
        openGLContext.reset();
    }
    if (software)
        return;
    openGLContext = std::make_unique<juce::OpenGLContext>();
    // The context covers the whole window, not just the editor. Called from the constructor, the
    // editor has no parent yet and is its own top-level component.
    auto* top = getTopLevelComponent();
    top->repaint();
    if (openGLContext->getTargetComponent() != top)
        openGLContext->attachTo(*top);
}

// This hook and the other function pointers below start as null. Code in this class tests each
// before calling it, so the editor works without them.
void (*ppeStandaloneAudioSettings)(std::function<void(int)>) = nullptr;
bool (*ppeStandaloneHasAudioOutput)() = nullptr;
const char* const ppeNoAudioOutputTitle = "No audio output device";
const char* const ppeNoAudioOutputMessage =
    "Pelko V found no audio output device, so it plays no sound for now; the editor works as usual.\n\n"
    "Connect a sound card or headphones, then choose it in File > Audio/MIDI Settings... (Ctrl+,).";
void (*ppeStandaloneInputUse)(PPEInputUse) = nullptr;

void PelkoProcessorEditor::tellStandaloneInputUse()
{
    if (!standalone || !ppeStandaloneInputUse)
        return;
    // Runs with every refresh, and therefore calls the hook only when the answer differs from the
    // last one told. PPEInputUse::editorClosed, sent by the destructor, is the one notice that
    // does not come from here.
    const int listens = synth_body_reads_audio_input(processor->state.currentPatch.body) ? 1 : 0;
    if (listens == inputListened)
        return;
    inputListened = listens;
    ppeStandaloneInputUse(listens != 0 ? PPEInputUse::listened : PPEInputUse::unused);
}

void PelkoProcessorEditor::openSettings()
{
    if (!standalone || !ppeStandaloneAudioSettings)
        return;
    keepFocusForDialog();
    showDialogBackdrop();
    juce::Component::SafePointer<PelkoProcessorEditor> self(this);
    // The result is not used: whatever was chosen in the panel, closing it clears the backdrop and
    // gives the focus back. The editor may be gone by then, as with the other dialogs.
    ppeStandaloneAudioSettings(
        [self](int)
        {
            if (self != nullptr)
            {
                self->getOverlay().clear();
                self->repaint();
                self->returnFocusAfterDialog();
            }
        });
}


PPEToolbarButton* PelkoProcessorEditor::toolbarButton(const juce::String& title)
{
    // Only what was added to the toolbar can be found, so in the plug-in the title "Audio/MIDI
    // Settings" gives null and callers have to allow for that.
    for (auto* child : toolbar.getChildren())
        if (auto* b = dynamic_cast<PPEToolbarButton*>(child); b != nullptr && b->statusTitle == title)
            return b;
    return nullptr;
}

// The processor's editor.
juce::AudioProcessorEditor* PelkoProcessor::createEditor()
{
    // The caller takes ownership, as JUCE expects from createEditor, and deletes the editor before
    // the processor.
    return new PelkoProcessorEditor(*this);
}
