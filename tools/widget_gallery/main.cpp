// Writes the widget gallery: per colour scheme (4 themes x 9 accents) one PNG
// of the controls and one of the matrix view into the given folder. Runs
// headless; JUCE needs a display connection, so run it under Xvfb where there
// is no screen (tests/support/with_xvfb.sh).
//
// Usage: widget_gallery [--references] [--scale <factor>] <output folder>
//   --references  only the sheets kept as screenshot-test references
//                 (widget_gallery --references tests/gui/reference renews them)
//   --scale       paint at a display scale (2: a high-density screen)
#include "gallery.h"
#include "gui/PPELookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

int main(int argc, char** argv)
{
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
    {
        std::fprintf(stderr, "usage: widget_gallery [--references] [--scale <factor>] <output folder>\n");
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
            for (const auto& [name, image] : {std::pair {gallery::sheetName(scheme), gallery::renderSheet(scheme, scale)},
                                              std::pair {gallery::matrixSheetName(scheme),
                                                         gallery::renderMatrixSheet(scheme, scale)}})
            {
                const auto file = folder.getChildFile(name + ".png");
                file.deleteFile();
                juce::FileOutputStream out(file);
                juce::PNGImageFormat png;
                if (!out.openedOk() || !png.writeImageToStream(image, out))
                {
                    std::fprintf(stderr, "widget_gallery: cannot write %s\n", file.getFullPathName().toRawUTF8());
                    status = 1;
                }
            }
        }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    return status;
}
