// The plug-in's window and the root of every GUI component: menu bar,
// toolbar, status bar with the controller meters and the load display, the
// scopes and the signal view, the bank list, the patch views, and in the
// standalone program an on-screen keyboard. Every edit reaches the patch
// through submitEdit (one undo step, applied at once) and the views follow
// from change masks on timers, never from inside the code that changed it.
#pragma once

#include "gui/PPELookAndFeel.h"
#include "gui/controls/PPEBlurredOverlay.h"
#include "gui/controls/PPEEditor.h"
#include "gui/controls/PPEParamComponent.h"
#include "gui/controls/PPESmallDisplays.h"
#include "gui/controls/PPEStatusBarComponent.h"
#include "gui/controls/PPEToolbarButton.h"
#include "gui/controls/PPEToolbarKnob.h"
#include "gui/editor/PPEAlertWindow.h"
#include "gui/editor/PPEFeedbackClock.h"
#include "gui/editor/PPETunings.h"
#include "gui/views/PPEAdvancedViewComponent.h"
#include "gui/views/PPEBankComponent.h"
#include "gui/views/PPEScopeComponent.h"
#include "gui/views/PPESignalComponent.h"
#include "gui/views/PPESimpleViewComponent.h"
#include "gui/views/PPEViewInterfaces.h"
#include "processor/PelkoProcessor.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>

// Names of the engine's monitor points 0..10 (11 is none).
extern const char* const ppeMonitorPointNames[11];

// The text of a MIDI assignment byte: "CC n", "Aftertouch" (128) or "None" (above 128).
juce::String controllerAssignmentName(uint8_t assignment);

// What only the editor offers to its own parts.
class PPEShared
{
public:
    virtual juce::PropertiesFile* getSettings() = 0;
    virtual juce::ApplicationCommandManager& getCommandManager() = 0;
    virtual juce::MenuBarModel* getMenuBarModel() = 0;
    virtual void applyColourScheme() = 0;
    virtual void setAccent(int accent) = 0;

protected:
    ~PPEShared() = default;
};

class PelkoProcessorEditor : public juce::AudioProcessorEditor,
                             public PPEShared,
                             public juce::ApplicationCommandTarget,
                             public juce::MenuBarModel,
                             public PPEEditor,
                             public PPEBankComponentDelegate,
                             public juce::ChangeListener,
                             public juce::FileDragAndDropTarget,
                             public PPETuningActions
{
public:
    explicit PelkoProcessorEditor(PelkoProcessor& processor);
    ~PelkoProcessorEditor() override;

    // juce::Component
    void lookAndFeelChanged() override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    // juce::MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
    void menuItemSelected(int itemId, int topLevelMenuIndex) override;

    // juce::ChangeListener
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // PPEShared
    juce::PropertiesFile* getSettings() override;
    juce::ApplicationCommandManager& getCommandManager() override { return commandManager; }
    juce::MenuBarModel* getMenuBarModel() override { return this; }
    void applyColourScheme() override;
    void setAccent(int accent) override;

    // PPEEditor
    void setStatus(const juce::String& title, const juce::String& text) override;
    void clearStatus() override;
    const metapatch_t* getPatch() override;
    int getCurrentPatchIndex() override;
    void selectModule(PPEModuleWord module) override;
    void submitEdit(const metapatch_edit_t& edit) override;
    void setEditGrouping(bool on) override { editGrouping = on; }
    size_t copyModule(PPEModuleWord module) override;
    bool pasteModule(PPEModuleWord module) override;
    bool canCopyModule(uint8_t section) override;
    bool canPasteModule(PPEModuleWord module) override;
    void beginHostGesture(const metapatch_param_coords_t& param) override;
    void notifyHostValue(const metapatch_param_coords_t& param) override;
    void endHostGesture(const metapatch_param_coords_t& param) override;
    void setMonitorPoint(int point) override;
    bool addMidiMappingMenu(juce::PopupMenu& menu, uint8_t source, bool withHeader,
                            const juce::String& headerFormat) override;
    void setSimpleMatrixAlternate(bool alternate) override;
    bool isSimpleMatrixAlternate() override;

    // PPEBankComponentDelegate
    PPEPatchSummary bankGetPatchSummary(int index) override;
    void bankSelectPatch(int index) override;
    int bankGetCurrentPatchIndex() override;
    void bankShowPopupMenuForPatch(int index, const juce::MouseEvent& event) override;
    int bankMovePatch(int from, int to) override;
    juce::String bankCreatePatchFileForDrag() override;

    // juce::FileDragAndDropTarget: bank files dropped on the window
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray&, int, int) override {}
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // Tunings (PPETuningActions)
    void setTuning(uint64_t slot, const juce::String& name, const TuningDescriptor& descriptor) override;
    void setGlobalTuning(uint64_t slot) override;
    void askReferenceFrequency(uint64_t slot) override;
    void importTuning(uint64_t slot) override;
    void showImportFailure(const juce::String& message) override;
    void onTuningsButtonClicked();

    // Whole-patch operations: the clipboard holds a patch as Base64 text of its
    // serial form; save and reset touch the current patch's bank slot.
    void copyPatchToClipboard();
    bool pastePatchFromClipboard(); // false: the clipboard held no patch, nothing changed
    void savePatchToBank();
    void resetCurrentPatch();
    void randomizePatch();

    // Toolbar actions. Each menu is built by one function and answered by
    // another, so the menus can be shown for real or answered by a test.
    void onModeButtonClicked();
    void onMappingsButtonClicked();
    void onTempoButtonClicked();
    void onMonitorButtonClicked();
    void onPolyphonyButtonClicked();
    void onVolumeKnobChanged(uint8_t value, bool startsGesture);

    // The value-source menu of a controller meter: add a mapping from the
    // source, go to the mappings that use it, and its MIDI assignments. Each
    // assignment item stores one byte of the MIDI mapping settings as one undo step.
    void onRightClickFromObjectRepresentingValueSource(uint8_t source);
    juce::PopupMenu buildValueSourceMenu(uint8_t source);
    void onValueSourceMenuResult(int id, uint8_t source);
    juce::PopupMenu mappingSubmenuForCC(uint8_t& assignment);
    juce::PopupMenu mappingSubmenuForBendRange(uint8_t& range);
    juce::PopupMenu buildMappingsMenu();
    void onMappingsMenuResult(int id);
    juce::PopupMenu buildTempoMenu();
    void onTempoMenuResult(int id);
    juce::PopupMenu buildMonitorMenu();
    void onMonitorMenuResult(int id);
    juce::PopupMenu buildPolyphonyMenu();
    void onPolyphonyMenuResult(int id);
    void addPolyphonyItem(juce::PopupMenu& menu, int voices);
    void showTempoDialog();
    std::unique_ptr<PPEAlertWindow> createTempoDialog();
    // The tempo dialog's OK: false (and the alert) for a tempo below 1.
    bool applyTempoText(const juce::String& text);

    // Layout and refresh
    void layoutEditor();
    void refreshToolbarState();
    void refreshTuningButton();
    void refreshTempoButton();
    void refreshMonitorButton();
    void refreshUndoAndNavigationButtons();
    void switchView();
    // Shows the view and the matrix page the state's flags name (they come
    // back with the rest of the state on undo, redo and loads).
    void syncViewWithState();
    void refreshForChanges(const char* changeMask);
    void onParameterChanged(metapatch_param_coords_t coords);

    // Timers and feedback
    void snapshotTimerDidTick();
    void applyFeedbackSpeed();
    void setFeedbackSpeed(int mode);
    void resetFeedbackMeters();

    // Dialogs, all above the blurred backdrop; the editor is disabled while one is open.
    void showModalAboveOverlay(PPEAlertWindow* window, std::function<void(PPEAlertWindow&, int)>&& callback);
    void showModalAboveOverlay(const juce::String& title, const juce::String& message);
    void showModalAboveOverlay(juce::FileChooser* chooser, int flags,
                               std::function<void(const juce::FileChooser&)>&& callback);
    void showDialogBackdrop();
    // Before a dialog shows: notes where the keyboard focus is. After it
    // closes: gives that component (or the editor) the focus back, and its
    // window the window system's focus.
    void keepFocusForDialog();
    void returnFocusAfterDialog();
    // Closes the open dialogs of this editor with result 0 (at its end).
    void closeOwnDialogs();
    void showToolbarPopupMenu(juce::PopupMenu menu, juce::Component& button);
    void showToolbarPopupMenu(juce::PopupMenu menu, juce::Component& button, std::function<void(int)> onResult);

    // Renderer and standalone settings
    void applyRendererSetting();
    bool drawsWithOpenGL() const { return openGLContext != nullptr; }
    void openSettings();
    // Tells the standalone program whether the current patch listens to the
    // audio input, when that changes.
    void tellStandaloneInputUse();

    // Patch and bank files (PelkoProcessorEditorFiles.cpp). Each command
    // shows its own chooser or dialog and reports its own failures; a file
    // that cannot be read or is no patch or bank leaves the state unchanged.
    void importPatchFromFile(const juce::String& path);
    void importToCurrentPatch();
    void exportCurrentPatch();
    void exportCurrentPatchTo(const juce::File& file);
    void renameCurrentPatch();
    std::unique_ptr<PPEAlertWindow> createRenameDialog();
    bool applyPatchRename(const juce::String& text); // false: too short, nothing changed
    void importBank();
    void exportBank();
    void importBankFromFile(const juce::File& file);
    void exportBankTo(const juce::File& file);
    juce::PopupMenu buildBankRowMenu();
    void onBankRowMenuResult(int id);

    // The view container: holds the patch view and takes dropped patch files.
    class EditorViewContainer : public juce::Component, public juce::FileDragAndDropTarget
    {
    public:
        explicit EditorViewContainer(PelkoProcessorEditor& editor) : overlay(*this), editor(&editor) {}
        void paintOverChildren(juce::Graphics& g) override { overlay.paint(g); }
        void resized() override;
        bool isInterestedInFileDrag(const juce::StringArray& files) override;
        void fileDragEnter(const juce::StringArray& files, int x, int y) override;
        void fileDragMove(const juce::StringArray&, int, int) override {}
        void fileDragExit(const juce::StringArray& files) override;
        void filesDropped(const juce::StringArray& files, int x, int y) override;

        PPEBlurredOverlay overlay;

    private:
        PelkoProcessorEditor* editor;
    };

    // Parts, for the commands, the tests and the gallery.
    PelkoProcessor& getProcessor() { return *processor; }
    PPEToolbarButton* toolbarButton(const juce::String& title);
    PPEStatusBarComponent& getStatusBar() { return statusBar; }
    juce::Component& getLoadDisplay() { return loadDisplay; }
    PPEStatusBarComponent& getToolbar() { return toolbar; }
    PPEBankComponent& getBankComponent() { return bankComponent; }
    PPESignalComponent& getSignalView() { return signalView; }
    PPEScopeComponent& getScope(int i) { return i == 0 ? scope1 : scope2; }
    EditorViewContainer& getViewContainer() { return viewContainer; }
    PPESimpleViewComponent& getSimpleView() { return simpleViewInstance; }
    PPEAdvancedViewComponent& getAdvancedView() { return advancedViewInstance; }
    PPEToolbarKnob& getVolumeKnob() { return volumeKnob; }
    juce::MidiKeyboardComponent* getKeyboard() { return keyboard.get(); }
    juce::TooltipWindow* getTooltipWindow() { return tooltipWindow.get(); }
    const char* getPendingChangeMask() const { return pendingChangeMask; }
    PPEBlurredOverlay& getOverlay() { return overlay; }
    int effectiveMonitorPoint() const;

    PPETimer layoutTimer, changesTimer, patchRefreshTimer, bankRefreshTimer;
    PPEFeedbackClock feedbackTimer{*this};
    // The processor's hand-over and the on-screen keyboard's note display,
    // run on the window's frames rather than on timers of their own.
    PPEFeedbackClock frameClock{*this};

    // Commands: JUCE's standard ids for copy, paste, undo and redo, ours from 8192.
    enum EditorCommandID : juce::CommandID
    {
        copyCommand = 4100,
        pasteCommand = 4101,
        undoCommand = 4104,
        redoCommand = 4105,
        importBankCommand = 8192,
        exportBankCommand,
        resetBankCommand,
        resetBankToFactoryCommand,
        importPatchCommand,
        exportPatchCommand,
        closeWindowCommand,
        softwareRenderingCommand,
        freezeFeedbackCommand,
        showFeedbackCommand,
        slowFeedbackCommand,
        disableFeedbackCommand,
        lightAppearanceCommand = 8205,
        darkAppearanceCommand,
        highContrastLightAppearanceCommand,
        highContrastDarkAppearanceCommand,
        nextPatchCommand = 8209,
        previousPatchCommand,
        renamePatchCommand,
        copyPatchCommand,
        pastePatchCommand,
        savePatchCommand,
        autofillMatrixCommand,
        randomizePatchCommand,
        resetPatchCommand,
        compactifyPatchCommand,
        unmapMatrixCommand,
        audioSettingsCommand,
        aboutCommand,
        manualCommand,
        matrixViewCommand,
        editorViewCommand,
    };
    void setAppearance(int appearance);
    // The patch commands that rebuild the current patch in place: one undo
    // step, then the views follow the change mask.
    void runPatchCommand(void (*command)(metapatch_t*, uint8_t*), bool refreshToolbar);
    void showAboutBox();
    // Opens the manual's PDF or its online copy; true when the desktop took the request.
    bool showUserManual();
    void showInView(bool advanced);

    // Sizes.
    static constexpr int minimumWidth = 1175, minimumHeight = 650, maximumSize = 3120;
    // The side of the square at a window's bottom right corner that a resize
    // grip may cover.
    static constexpr int resizeCornerSize = 16;
    static constexpr int standaloneWidth = 1250, standaloneHeight = 768, pluginHeight = 720;

private:
    struct ModuleClipboard
    {
        uint8_t bytes[32]{};
        uint8_t section = 0;
        uint8_t length = 0;
        bool valid = false;
    };

    void buildToolbar();
    void wireToolbarActions();
    void buildStatusBar();
    void refreshBankSelection(bool scroll);
    void setButtonEnabled(PPEToolbarButton& button, bool enabled);
    PPEEditorView* shownView();
    juce::Component* shownViewComponent();
    void pushUndoAndRefreshButtons();
    void setMidiAssignment(uint8_t& byte, uint8_t value);
    void addMidiAssignmentItem(juce::PopupMenu& menu, const juce::String& text, bool ticked, uint8_t& byte,
                               uint8_t value);
    int hostParameterIndex(const metapatch_param_coords_t& param) const;

    PelkoProcessor* processor;
    std::unique_ptr<PPELookAndFeel> lookAndFeel;
    std::unique_ptr<juce::Drawable> menuLogo, toolbarLogo;
    juce::Colour logoColour{0xFF000000};
    PPEBlurredOverlay overlay{*this};
    juce::ApplicationCommandManager commandManager;
    int accent = 0;
    EditorViewContainer viewContainer{*this};
    PPEAdvancedViewComponent advancedViewInstance{*this};
    juce::Component* advancedViewComponent = &advancedViewInstance;
    PPEEditorView* advancedView = &advancedViewInstance;
    PPESimpleViewComponent simpleViewInstance{*this};
    juce::Component* simpleViewComponent = &simpleViewInstance;
    PPEEditorView* simpleView = &simpleViewInstance;
    PPEBankComponent bankComponent{*this};
    PPEStatusBarComponent statusBar;
    juce::Component statusBarSpacer;
    juce::Component statusBarCorner; // the room a resize grip takes in a host's window
    PPEStatusBarComponent toolbar;
    PPEToolbarButton saveButton{*this}, undoButton{*this}, redoButton{*this}, copyButton{*this}, pasteButton{*this},
        previousButton{*this}, nextButton{*this}, randomizeButton{*this}, resetButton{*this},
        mappingsButton{*this}, tuningButton{*this}, modeButton{*this}, tempoButton{*this}, monitorButton{*this},
        polyphonyButton{*this}, viewButton{*this}, settingsButton{*this}, manualButton{*this};
    PPEToolbarKnob volumeKnob{*this};
    juce::MenuBarComponent menuBar;
    PPEValueMeterComponent bendMeter{*this}, expressionMeter{*this}, controlAMeter{*this}, controlBMeter{*this},
        controlCMeter{*this}, controlDMeter{*this};
    PPECPULoadComponent loadDisplay{*this};
    PPEScopeComponent scope1{*this}, scope2{*this};
    PPESignalComponent signalView{*this};
    std::unique_ptr<juce::MidiKeyboardComponent> keyboard;
    // JUCE's keyboard looks for changed notes on a 50 ms timer of its own, a
    // private base (reached by the C-style cast); the frame clock runs it.
    juce::Timer& keyboardNotesTimer() { return *(juce::Timer*)keyboard.get(); }
    metapatch_module_coords_t focusedModule{0, 0};
    char pendingChangeMask[metapatch_change_mask_size];
    synth_voice_feedback_t feedbackSnapshot{};
    ModuleClipboard moduleClipboard;
    int toolbarMonitorPoint = 11;
    int activeMonitorPoint = 11;
    bool editGrouping = false;
    std::unique_ptr<juce::OpenGLContext> openGLContext;
    std::array<PPEValueMeterComponent*, 6> meters{};
    bool standalone = false;
    int bankRowFollowed = -1; // the current patch's row when the list's highlight last went to it
    int bankRowToScrollTo = -1; // that row, until a refresh that scrolls has brought it into view
    int inputListened = -1; // whether the current patch listens to the audio input; -1 not known yet
    juce::Component::SafePointer<juce::Component> keyWindow; // also hears the command keys
    juce::Component::SafePointer<juce::Component> focusBeforeDialog; // gets the focus back when the dialog closes
    // Shows the whole value of a drop-down that shows a shorter form of it.
    // Only while the pointer is over the window, where its tips show: JUCE's
    // tooltip window polls the pointer on a timer of its own and keeps the
    // desktop polling it on another.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    void tooltipsFollowThePointer();

    JUCE_DECLARE_WEAK_REFERENCEABLE(PelkoProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PelkoProcessorEditor)
};
