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

} // namespace
