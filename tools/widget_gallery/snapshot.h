// The whole editor window, opened headless on a patch and painted into an
// image: what the user sees right after the window opens, with nothing
// playing. Used by the gallery program's snapshot mode and the screenshot tests.
#pragma once

#include "patch/metapatch.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace gallery {

struct EditorSnapshotOptions
{
    // Theme 0..3 (the accent follows the patch's colour, as in the editor).
    int theme = 0;
    // The plug-in window's size by default; held to the editor's size limits.
    int width = 1250, height = 720;
    // The advanced editor view instead of the matrix view.
    bool advancedView = false;
    // Middle C held for a second of engine time, its real-time feedback
    // shown as the editor's ticks show it (meters, scope traces, modulated
    // knobs, signal levels).
    bool notePlaying = false;
    // The bank slot the patch came from, marked in the bank list; -1 leaves
    // the processor's default (the first slot).
    int bankSlot = -1;
};

// Needs JUCE's GUI set up. The user's settings are neither read nor written,
// so the picture is the same on every machine.
juce::Image renderEditorSnapshot(const metapatch_t& patch, const EditorSnapshotOptions& options);

// Reads a patch file through the patch file reader; an error text (nullptr
// when the patch was read).
const char* readPatchFile(const juce::File& file, metapatch_t& patch);

// The snapshots kept as references: every theme, both views, plug-in size,
// and every theme's advanced view while a note plays; named
// "editor_t<theme>_<matrix|advanced>[_playing]".
std::vector<EditorSnapshotOptions> editorSnapshots();
juce::String editorSnapshotName(const EditorSnapshotOptions& options);

} // namespace gallery
