/*
 * Builds a temporary processor and editor around one patch, brings them to a settled state by hand
 * and paints the window into an image. Settings and patch state go into the processor before the
 * editor is constructed on it, then the editor's timer callbacks are called directly instead of
 * waiting for a message loop. For a playing picture, audio blocks and feedback ticks alternate on
 * the calling thread. The remaining functions read a patch from disk, list the option sets to
 * render and turn each into a file name.
 */
#include "snapshot.h"

#include "gui/editor/PPEFileCommands.h"
#include "gui/editor/PelkoProcessorEditor.h"
#include "patch/patch_file.h"

#include <memory>

namespace gallery {

const char* readPatchFile(const juce::File& file, metapatch_t& patch)
{
    juce::MemoryBlock data;
    if (ppeReadFileBytes(file, data) != PPEReadStatus::ok)
        return ppeUnreadableFileText;
    // Parsed into a local first, so a failed read leaves the caller's patch as it was.
    metapatch_t read{};
    if (const char* error = metapatch_read_patch_file(static_cast<const uint8_t*>(data.getData()), data.getSize(), &read))
        return error;
    patch = read;
    return nullptr;
}

// The resting pictures come first, matrix before advanced within each theme, then the playing
// ones: four themes give 8 + 4 = 12 entries.
std::vector<EditorSnapshotOptions> editorSnapshots()
{
    std::vector<EditorSnapshotOptions> all;
    for (int theme = 0; theme < ppeThemeCount; ++theme)
        for (bool advanced : {false, true})
        {
            EditorSnapshotOptions options;
            options.theme = theme;
            options.advancedView = advanced;
            all.push_back(options);
        }
    for (int theme = 0; theme < ppeThemeCount; ++theme)
    {
        EditorSnapshotOptions options;
        options.theme = theme;
        options.advancedView = true;
        options.notePlaying = true;
        all.push_back(options);
    }
    return all;
}

// Size and bank slot are not part of the name, so options differing only in those share one. Theme
// 2, advanced and playing, gives "editor_t2_advanced_playing".
juce::String editorSnapshotName(const EditorSnapshotOptions& options)
{
    return "editor_t" + juce::String(options.theme) + (options.advancedView ? "_advanced" : "_matrix")
           + (options.notePlaying ? "_playing" : "");
}

juce::Image renderEditorSnapshot(const metapatch_t& patch, const EditorSnapshotOptions& options)
{
    juce::LookAndFeel* previousDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    auto processor = std::make_unique<PelkoProcessor>();

    // Settings of our own, never saved: software drawing and the theme asked for.
    auto storage = processor->settingsStore.getStorageParameters();
    storage.doNotSave = true;
    processor->settingsStore.setStorageParameters(storage);
    if (auto* settings = processor->settingsStore.getUserSettings())
    {
        settings->clear();
        settings->setValue("UseSoftwareRenderer", true);
        // The setting holds the theme plus one: theme 0 is stored as 1.
        settings->setValue("Appearance", juce::jlimit(0, ppeThemeCount - 1, options.theme) + 1);
    }
    {
        // The block ends the lock before the editor is constructed: a juce::SpinLock is not
        // re-entrant, so taking it again on this thread would hang.
        const juce::SpinLock::ScopedLockType lock(processor->stateLock);
        processor->state.currentPatch = patch;
        processor->state.inAdvancedView = options.advancedView ? 1 : 0;
        if (options.bankSlot >= 0 && options.bankSlot < int(metapatch_bank_size))
            processor->state.bankIndex = uint64_t(options.bankSlot);
    }

    auto editor = std::make_unique<PelkoProcessorEditor>(*processor);
    editor->setSize(juce::jlimit(int(PelkoProcessorEditor::minimumWidth), int(PelkoProcessorEditor::maximumSize), options.width),
                    juce::jlimit(int(PelkoProcessorEditor::minimumHeight), int(PelkoProcessorEditor::maximumSize), options.height));
    // What the timers would do after opening, run at once and in order; then
    // every timer stops, so nothing moves while the picture is taken (no
    // feedback is shown: it would only show the processor's record at rest).
    for (auto* timer : {&editor->patchRefreshTimer, &editor->bankRefreshTimer, &editor->changesTimer, &editor->layoutTimer})
        if (timer->callback)
            timer->callback();
    editor->layoutEditor();
    for (auto* timer : {&editor->layoutTimer, &editor->changesTimer, &editor->patchRefreshTimer, &editor->bankRefreshTimer})
        timer->stopTimer();
    editor->feedbackTimer.stopTimer();

    if (options.notePlaying)
    {
        // The engine on this thread, block by block, with a feedback tick
        // after each: the same record every run.
        constexpr int blockSize = 480, blocks = 100;
        // 100 blocks of 480 samples at 48000 Hz are 10 ms each, one second in total.
        processor->prepareToPlay(48000.0, blockSize);
        // One buffer carries both input and output, so it needs the larger channel count.
        juce::AudioBuffer<float> audio(
            std::max(2, std::max(processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels())),
            blockSize);
        for (int block = 0; block < blocks; ++block)
        {
            juce::MidiBuffer midi;
            // Sent in the first block only, with no note-off, so the key is still down when the
            // picture is taken.
            if (block == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0);
            // Without this, the previous block's output would come back as input.
            audio.clear();
            processor->processBlock(audio, midi);
            if (editor->feedbackTimer.callback)
                editor->feedbackTimer.callback();
        }
        processor->releaseResources();
    }

    auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    // The editor was constructed on a reference to the processor, so it goes first.
    editor.reset();
    processor.reset();
    juce::LookAndFeel::setDefaultLookAndFeel(previousDefault);
    return image;
}

} // namespace gallery
