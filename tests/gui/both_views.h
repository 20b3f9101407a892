// Both views of a patch at the view size of the default window (1250 wide,
// 560 high under the bank list, toolbar, status bar and the signal strip),
// refreshed from the whole patch.
#pragma once

#include "gui/views/PPEAdvancedViewComponent.h"
#include "gui/views/PPESimpleViewComponent.h"
#include "recording_editor.h"

#include <cstring>

// The editor holds the patch before the views are made.
struct EditorWithPatch
{
    RecordingEditor editor;
    explicit EditorWithPatch(const metapatch_t& patch) { editor.patch = patch; }
};

struct BothViews : EditorWithPatch
{
    static constexpr int viewWidth = 1250 - 194, viewHeight = 560;

    PPEAdvancedViewComponent advanced {editor};
    PPESimpleViewComponent simple {editor};

    explicit BothViews(const metapatch_t& patch) : EditorWithPatch(patch)
    {
        char mask[64];
        std::memset(mask, '!', sizeof mask);
        advanced.setSize(viewWidth, viewHeight);
        advanced.refreshFromPatch(mask);
        simple.setSize(viewWidth, viewHeight);
        simple.refreshFromPatch(mask);
    }
};
