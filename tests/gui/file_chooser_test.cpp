// JUCE's own file chooser (what Linux shows when no desktop chooser is
// installed), drawn in every scheme: its title, every file and folder name
// of the list and the name in the file-name box stand out from the
// background they are drawn on.
#include "gallery.h"
#include "gui/PPELookAndFeel.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

namespace {

using widget_test::bestContrast;

TEST(FileChooser, NamesTitleAndFileNameReadInEveryScheme)
{
    // The sheet's layout (460 x 400): the title at the top, five rows of 22
    // pixels from y 98 with their names from x 54, the file-name box below
    // the list.
    struct Region
    {
        const char* what;
        juce::Rectangle<int> area;
    };
    std::vector<Region> regions {{"title", {150, 5, 160, 20}}, {"file-name box", {46, 328, 150, 18}}};
    for (int row = 0; row < 5; ++row)
        regions.push_back({"list row", {54, 100 + 22 * row, 150, 18}});

    for (uint32_t theme = 0; theme < uint32_t(ppeThemeCount); ++theme)
        for (uint32_t accent = 0; accent < uint32_t(ppeAccentCount); accent += 4)
        {
            const PPEColourScheme scheme {theme, accent};
            const auto image = gallery::renderChooserSheet(scheme);
            const auto bg = makeLookAndFeel(scheme)->findColour(PPEColourId::backgroundColourId);
            ASSERT_EQ(image.getPixelAt(300, 250), bg) << "the list's empty area";
            for (const auto& r : regions)
                EXPECT_GE(bestContrast(image, r.area, bg), 4.5)
                    << r.what << " " << r.area.toString() << ", theme " << theme << " accent " << accent;
        }
}

// A chooser wide enough for the size and date columns: in a selected row
// and in a plain one they read as well as the name does (JUCE drew them dark
// grey: 2.0-2.7:1 on the highlight, less on the dark themes).
TEST(FileChooser, SizeAndDateReadInSelectedAndPlainRows)
{
    const juce::File folder = gallery::chooserSheetFolder();
    juce::TimeSliceThread thread("chooser test");
    juce::DirectoryContentsList contents(nullptr, thread);
    juce::FileListComponent list(contents);
    const juce::File file = folder.getChildFile("Size and date.pelkotur-patch");
    constexpr int w = 600, h = 22;
    for (uint32_t theme = 0; theme < uint32_t(ppeThemeCount); ++theme)
        for (uint32_t accent = 0; accent < uint32_t(ppeAccentCount); ++accent)
            for (const bool selected : {false, true})
            {
                auto lf = makeLookAndFeel({theme, accent});
                list.setLookAndFeel(lf.get());
                juce::Image image(juce::Image::ARGB, w, h, true);
                {
                    juce::Graphics g(image);
                    g.fillAll(lf->findColour(PPEColourId::backgroundColourId));
                    lf->drawFileBrowserRow(g, w, h, file, file.getFileName(), nullptr, "1 KB", "18 Dec 2026 07:03",
                                           false, selected, 0, list);
                }
                const auto bg = selected ? list.findColour(juce::DirectoryContentsDisplayComponent::highlightColourId)
                                         : lf->findColour(PPEColourId::backgroundColourId);
                const int sizeX = juce::roundToInt(w * 0.7f), dateX = juce::roundToInt(w * 0.8f);
                // As well as the name in the same row, and never below the
                // least contrast of the editor's texts.
                const double name = bestContrast(image, {32, 2, sizeX - 32, h - 4}, bg);
                const double least = std::max(ppeMinimumTextContrast, std::min(name, 4.5)) - 0.01;
                EXPECT_GE(bestContrast(image, {sizeX, 2, dateX - sizeX - 8, h - 4}, bg), least)
                    << "size, theme " << theme << " accent " << accent << (selected ? " selected" : "");
                EXPECT_GE(bestContrast(image, {dateX, 2, w - 8 - dateX, h - 4}, bg), least)
                    << "date, theme " << theme << " accent " << accent << (selected ? " selected" : "");
                list.setLookAndFeel(nullptr);
            }
}

} // namespace
