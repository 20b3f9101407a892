// Writes the widget gallery: one PNG per colour scheme (4 themes x 9 accents)
// into the given folder. Runs headless; JUCE needs a display connection, so
// run it under Xvfb where there is no screen (tests/support/with_xvfb.sh).
//
// Usage: widget_gallery [--references] <output folder>
//   --references  only the sheets kept as screenshot-test references
//                 (widget_gallery --references tests/gui/reference renews them)
#include "gallery.h"
#include "gui/PPELookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

int main(int argc, char** argv)
{
    const bool referencesOnly = argc == 3 && juce::String(argv[1]) == "--references";
    if (argc != 2 && !referencesOnly)
    {
        std::fprintf(stderr, "usage: widget_gallery [--references] <output folder>\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceSetup;
    auto defaultLookAndFeel = makeLookAndFeel({0, 0});
    juce::LookAndFeel::setDefaultLookAndFeel(defaultLookAndFeel.get());

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[argc - 1]);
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
    for (const auto& scheme : schemes)
        {
            const auto image = gallery::renderSheet(scheme);
            const auto file = folder.getChildFile(gallery::sheetName(scheme) + ".png");
            file.deleteFile();
            juce::FileOutputStream out(file);
            juce::PNGImageFormat png;
            if (!out.openedOk() || !png.writeImageToStream(image, out))
            {
                std::fprintf(stderr, "widget_gallery: cannot write %s\n", file.getFullPathName().toRawUTF8());
                status = 1;
            }
        }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    return status;
}
