// The patch views in the gallery, each at the size the plug-in window of
// 1250 x 720 gives it, fed by real patches: the factory bank's start-up patch
// and the empty patch. Everything time-dependent (feedback, traces) is fed
// fixed values, so the pictures are the same on every run.
#include "gallery.h"

#include "gui/PPELookAndFeel.h"
#include "gui/views/PPEAdvancedViewComponent.h"
#include "gui/views/PPEBankComponent.h"
#include "gui/views/PPEScopeComponent.h"
#include "gui/views/PPESignalComponent.h"
#include "patch/bank.h"
#include "recording_editor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace gallery {
namespace {

// The plug-in window's layout at 1250 x 720: menu bar 24, toolbar 32 and
// status bar 24 high; the bank list 194 wide on the left; right of it a top
// strip 80 high (the signal view, and the two scopes 200 x 40 at its right
// end) above the view area.
constexpr int windowWidth = 1250, windowHeight = 720;
constexpr int bankWidth = 194, bankHeight = windowHeight - 24 - 32 - 24;
constexpr int stripHeight = 80, scopeWidth = 200, scopeHeight = 40;
constexpr int viewWidth = windowWidth - bankWidth, viewHeight = bankHeight - stripHeight;
constexpr int signalWidth = viewWidth - scopeWidth;

std::vector<metapatch_t> galleryPatches() { return {startupPatch(), emptyPatch()}; }

// A sheet painted in the scheme's background, owning what it shows; the
// look and feel outlives every component on it.
struct ViewSheetComponent : juce::Component
{
    ViewSheetComponent(PPEColourScheme scheme, int w, int h) : lookAndFeel(makeLookAndFeel(scheme))
    {
        setLookAndFeel(lookAndFeel.get());
        setSize(w, h);
    }
    ~ViewSheetComponent() override
    {
        components.clear();
        setLookAndFeel(nullptr);
    }
    void paint(juce::Graphics& g) override { g.fillAll(findColour(PPEColourId::backgroundColourId)); }

    RecordingEditor& editorFor(const metapatch_t& patch)
    {
        editors.push_back(std::make_unique<RecordingEditor>());
        editors.back()->patch = patch;
        return *editors.back();
    }
    template <typename T, typename... Args> T& place(juce::Rectangle<int> bounds, Args&&... args)
    {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        addAndMakeVisible(c);
        c.setBounds(bounds);
        components.push_back(std::move(owned));
        return c;
    }
    juce::Image snapshot(float scale) { return createComponentSnapshot(getLocalBounds(), true, scale); }

    std::unique_ptr<PPELookAndFeel> lookAndFeel;
    std::vector<std::unique_ptr<RecordingEditor>> editors;
    std::vector<std::unique_ptr<juce::Component>> components;
};

void fillMask(char* mask) { std::memset(mask, '!', metapatch_change_mask_size); }

// The bank list's delegate: a bank of 200 patches and a current row.
struct GalleryBank : PPEBankComponentDelegate
{
    std::vector<metapatch_t> patches = std::vector<metapatch_t>(metapatch_bank_size);
    int current = 0;

    PPEPatchSummary bankGetPatchSummary(int index) override
    {
        PPEPatchSummary s{};
        if (index < 0 || index >= int(patches.size()))
            return s;
        uint8_t label[18];
        metapatch_get_name(label, &patches[size_t(index)]);
        std::memcpy(s.name, label, 16);
        s.colour = metapatch_slot_bytes(patches[size_t(index)].body, 0, 0)[1];
        return s;
    }
    void bankSelectPatch(int index) override { current = index; }
    int bankGetCurrentPatchIndex() override { return current; }
    void bankShowPopupMenuForPatch(int, const juce::MouseEvent&) override {}
    int bankMovePatch(int, int to) override { return to; }
    juce::String bankCreatePatchFileForDrag() override { return {}; }
};

} // namespace

metapatch_t startupPatch()
{
    std::vector<metapatch_t> bank(metapatch_bank_size);
    metapatch_bank_load_factory(bank.data());
    return bank[0];
}

metapatch_t emptyPatch()
{
    metapatch_t empty{};
    metapatch_init_empty(&empty);
    return empty;
}

const std::vector<ViewSheet>& viewSheets()
{
    static const std::vector<ViewSheet> sheets{
        {"matrix", renderMatrixSheet},
        {"advanced", renderAdvancedSheet},
        {"signal", renderSignalSheet},
        {"bank", renderBankSheet},
        {"chooser", renderChooserSheet},
        {"menu", renderMenuSheet},
        {"dialog", renderDialogSheet},
    };
    return sheets;
}

juce::String viewSheetName(const ViewSheet& sheet, PPEColourScheme scheme)
{
    return juce::String(sheet.prefix) + "_t" + juce::String(scheme.theme) + "_a" + juce::String(scheme.accent);
}

juce::Image renderAdvancedSheet(PPEColourScheme scheme, float scale)
{
    const auto patches = galleryPatches();
    ViewSheetComponent sheet(scheme, viewWidth, 2 * viewHeight);
    for (size_t i = 0; i < patches.size(); ++i)
    {
        auto& editor = sheet.editorFor(patches[i]);
        auto& view = sheet.place<PPEAdvancedViewComponent>({0, int(i) * viewHeight, viewWidth, viewHeight}, editor);
        char all[metapatch_change_mask_size];
        fillMask(all);
        view.refreshFromPatch(all);
        // The editor focuses the first oscillator of a freshly loaded patch
        // only when asked; show one focused panel per view.
        view.selectModule(i == 0 ? ppeModuleWord(metapatch_section_osc, 0) : ppeModuleWord(metapatch_section_general, 0));
        synth_voice_feedback_t feedback{};
        for (auto& o : feedback.modulated_offset)
            o = -1;
        view.updateFeedback(&feedback);
        view.flushFeedback();
    }
    return sheet.snapshot(scale);
}

juce::Image renderSignalSheet(PPEColourScheme scheme, float scale)
{
    const auto patches = galleryPatches();
    // Rows: the start-up patch at rest, the same with activity and a
    // monitored box, and the empty patch.
    constexpr int rows = 3;
    ViewSheetComponent sheet(scheme, viewWidth, rows * stripHeight);
    for (int row = 0; row < rows; ++row)
    {
        const auto& patch = patches[row < 2 ? 0 : 1];
        auto& editor = sheet.editorFor(patch);
        const int y = row * stripHeight;
        auto& signal = sheet.place<PPESignalComponent>({0, y, signalWidth, stripHeight}, editor);
        uint8_t all[metapatch_change_mask_size];
        std::memset(all, '!', sizeof all);
        signal.refreshFromPatch(patch, all);
        signal.endFeedback(patch);
        signal.setSelectedModule({metapatch_section_osc, 0});
        if (row == 1)
        {
            float activity[PPESignalComponent::wireCount];
            for (int i = 0; i < PPESignalComponent::wireCount; ++i)
                activity[i] = float((i * 7) % 11) / 10.0f;
            signal.updateFeedbackLevels(activity);
            signal.setMonitorPoint(3);
        }

        auto& scope1 = sheet.place<PPEScopeComponent>({signalWidth, y, scopeWidth, scopeHeight}, editor);
        auto& scope2 = sheet.place<PPEScopeComponent>({signalWidth, y + scopeHeight, scopeWidth, scopeHeight}, editor);
        scope1.followMode = true;
        scope2.source = 1;
        if (row < 2)
            scope1.followModule({metapatch_section_mod, 0});
        if (row == 1)
            scope2.handleMenuResult(0x100 + PPEScopeComponent::pitchBendSource);
        scope1.refreshSourceName();
        scope2.refreshSourceName();
        // Fixed traces: a full decaying wave in the first scope, a partial
        // ramp (or a bend swinging both ways) in the second.
        float sources[synth_value_source_count]{};
        for (int t = 0; t < (row == 2 ? 0 : scopeWidth); ++t)
        {
            const float phase = float(t) / float(scopeWidth);
            sources[scope1.source < synth_value_source_count ? scope1.source : 0] =
                0.5f + 0.45f * std::sin(phase * 6.0f * juce::MathConstants<float>::twoPi) * (1.0f - phase * 0.6f);
            scope1.pushFeedback(sources);
            if (row == 0 && t >= scopeWidth - 40)
            {
                sources[1] = float(t - (scopeWidth - 40)) / 40.0f;
                scope2.pushFeedback(sources);
            }
            if (row == 1)
            {
                sources[PPEScopeComponent::pitchBendSource] = 0.8f * std::sin(phase * juce::MathConstants<float>::twoPi);
                scope2.pushFeedback(sources);
            }
        }
    }
    return sheet.snapshot(scale);
}

juce::Image renderBankSheet(PPEColourScheme scheme, float scale)
{
    // The factory bank on its start-up patch, the same scrolled to a later
    // current patch, and an empty bank while a dialog disables the window.
    constexpr int lists = 3, gap = 16;
    ViewSheetComponent sheet(scheme, lists * bankWidth + (lists - 1) * gap, bankHeight);
    std::vector<std::unique_ptr<GalleryBank>> banks;
    for (int i = 0; i < lists; ++i)
    {
        auto bank = std::make_unique<GalleryBank>();
        if (i < 2)
            metapatch_bank_load_factory(bank->patches.data());
        else
            for (auto& p : bank->patches)
                metapatch_init_empty(&p);
        bank->current = i == 1 ? 57 : 0;
        auto& list = sheet.place<PPEBankComponent>({i * (bankWidth + gap), 0, bankWidth, bankHeight}, *bank);
        list.getListBox().updateContent();
        list.getListBox().selectRow(bank->current);
        if (i == 2)
            list.setEnabled(false);
        banks.push_back(std::move(bank));
    }
    auto image = sheet.snapshot(scale);
    sheet.components.clear(); // the lists go before their delegates
    return image;
}

} // namespace gallery
