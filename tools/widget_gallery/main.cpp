// Writes the widget gallery: per colour scheme (4 themes x 9 accents) one PNG
// of the controls and one of each patch view into the given folder; or, in
// snapshot mode, one PNG of the whole editor window on a patch. Runs
// headless; JUCE needs a display connection, so run it under Xvfb where there
// is no screen (tests/support/with_xvfb.sh).
//
// Usage: widget_gallery [--references] [--scale <factor>] <output folder>
//   --references  only the sheets kept as screenshot-test references
//                 (widget_gallery --references tests/gui/reference renews them,
//                 the editor snapshots included)
//   --scale       paint at a display scale (2: a high-density screen)
//
// Usage: widget_gallery --snapshot <patch file|startup|empty|factory:N> <out.png>
//                       [--theme <0..3>] [--size <W>x<H>] [--view matrix|advanced]
//   The editor opened on the patch (a patch file, the factory bank's start-up
//   patch, the empty patch or slot N of the factory bank) in the plug-in
//   window's size (1250x720 unless --size says otherwise), the accent
//   following the patch's colour.
#include "gallery.h"
#include "gui/PPELookAndFeel.h"
#include "ignore_x_errors.h"
#include "patch/bank.h"
#include "snapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <vector>

namespace {

bool writePng(const juce::Image& image, const juce::File& file)
{
    // A new file renamed over the old one: a failed write leaves the old picture.
    juce::TemporaryFile temporary(file);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, out))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (temporary.overwriteTargetFileWithTemporary())
        return true;
    std::fprintf(stderr, "widget_gallery: cannot write %s\n", file.getFullPathName().toRawUTF8());
    return false;
}

juce::File argumentFile(const char* path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(juce::CharPointer_UTF8(path)));
}

int usage()
{
    std::fprintf(stderr, "usage: widget_gallery [--references] [--scale <factor>] <output folder>\n"
                         "       widget_gallery --snapshot <patch file|startup|empty|factory:N> <out.png>"
                         " [--theme <0..3>] [--size <W>x<H>] [--view matrix|advanced]\n");
    return 2;
}

// The patch named on the command line; false (and a message) when it cannot be
// read. A factory slot also names the bank slot the editor shows it came from.
bool snapshotPatch(const char* name, metapatch_t& patch, int& bankSlot)
{
    const auto text = juce::String(juce::CharPointer_UTF8(name));
    if (text == "startup" || text == "empty")
    {
        patch = text == "startup" ? gallery::startupPatch() : gallery::emptyPatch();
        return true;
    }
    if (text.startsWith("factory:"))
    {
        const juce::String number = text.fromFirstOccurrenceOf(":", false, false);
        const int slot = number.getIntValue();
        if (number.isEmpty() || !number.containsOnly("0123456789") || slot >= int(metapatch_bank_size))
        {
            std::fprintf(stderr, "widget_gallery: %s: no such factory slot\n", name);
            return false;
        }
        std::vector<metapatch_t> bank(metapatch_bank_size);
        metapatch_bank_load_factory(bank.data());
        patch = bank[size_t(slot)];
        bankSlot = slot;
        return true;
    }
    if (const char* error = gallery::readPatchFile(argumentFile(name), patch))
    {
        std::fprintf(stderr, "widget_gallery: %s: %s\n", name, error);
        return false;
    }
    return true;
}

int snapshotMode(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    gallery::EditorSnapshotOptions options;
    for (int arg = 4; arg < argc; ++arg)
    {
        const juce::String option(argv[arg]);
        if (arg + 1 >= argc)
            return usage();
        const juce::String value(argv[++arg]);
        if (option == "--theme" && value.containsOnly("0123456789") && value.getIntValue() < ppeThemeCount)
            options.theme = value.getIntValue();
        else if (option == "--size" && value.matchesWildcard("*x*", true)
                 && value.upToFirstOccurrenceOf("x", false, true).containsOnly("0123456789")
                 && value.fromFirstOccurrenceOf("x", false, true).containsOnly("0123456789"))
        {
            options.width = value.upToFirstOccurrenceOf("x", false, true).getIntValue();
            options.height = value.fromFirstOccurrenceOf("x", false, true).getIntValue();
        }
        else if (option == "--view" && (value == "matrix" || value == "advanced"))
            options.advancedView = value == "advanced";
        else
            return usage();
    }
    juce::ScopedJuceInitialiser_GUI juceSetup;
    juce::Desktop::getInstance(); // loads Xlib
    ignoreXErrors();
    metapatch_t patch{};
    if (!snapshotPatch(argv[2], patch, options.bankSlot))
        return 1;
    return writePng(gallery::renderEditorSnapshot(patch, options), argumentFile(argv[3])) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && juce::String(argv[1]) == "--snapshot")
        return snapshotMode(argc, argv);

    bool referencesOnly = false;
    float scale = 1.0f;
    int arg = 1;
    for (; arg < argc - 1; ++arg)
    {
        const juce::String option(argv[arg]);
        if (option == "--references")
            referencesOnly = true;
        else if (option == "--scale" && arg + 2 < argc)
            scale = juce::jlimit(0.25f, 4.0f, juce::String(argv[++arg]).getFloatValue());
        else
            break;
    }
    if (arg != argc - 1)
        return usage();
    juce::ScopedJuceInitialiser_GUI juceSetup;
    juce::Desktop::getInstance(); // loads Xlib
    ignoreXErrors();
    auto defaultLookAndFeel = makeLookAndFeel({0, 0});
    juce::LookAndFeel::setDefaultLookAndFeel(defaultLookAndFeel.get());

    const juce::File folder = argumentFile(argv[argc - 1]);
    if (!folder.createDirectory())
    {
        std::fprintf(stderr, "widget_gallery: cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }
    std::vector<PPEColourScheme> schemes = gallery::referenceSchemes();
    if (!referencesOnly)
    {
        schemes.clear();
        for (uint32_t theme = 0; theme < uint32_t(ppeThemeCount); ++theme)
            for (uint32_t accent = 0; accent < uint32_t(ppeAccentCount); ++accent)
                schemes.push_back({theme, accent});
    }
    int status = 0;
    const auto write = [&](const juce::String& name, const juce::Image& image) {
        if (!writePng(image, folder.getChildFile(name + ".png")))
            status = 1;
    };
    for (const auto& scheme : schemes)
    {
        write(gallery::sheetName(scheme), gallery::renderSheet(scheme, scale));
        for (const auto& sheet : gallery::viewSheets())
            write(gallery::viewSheetName(sheet, scheme), sheet.render(scheme, scale));
    }
    // The whole editor on the start-up patch, in each theme and both views.
    if (scale == 1.0f)
    {
        const auto startup = gallery::startupPatch();
        for (const auto& options : gallery::editorSnapshots())
            write(gallery::editorSnapshotName(options), gallery::renderEditorSnapshot(startup, options));
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    return status;
}
