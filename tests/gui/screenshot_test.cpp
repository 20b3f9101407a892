// The gallery sheets against the committed reference pictures. A change in
// look fails here; the new picture and a difference picture are written to
// the build folder (gui_screenshots) for review. After an intended change,
// renew the references with: widget_gallery --references tests/gui/reference
#include "gallery.h"
#include "snapshot.h"

#include "gui/editor/PPEFileCommands.h"

#include <gtest/gtest.h>
#include <cstring>
#include <juce_gui_basics/juce_gui_basics.h>

namespace {

juce::File outputFolder()
{
    juce::File folder(PELKO_GUI_OUTPUT_DIR);
    folder.createDirectory();
    return folder;
}

void writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// A pixel differs when a channel is off by more than this: rounding in
// anti-aliased edges stays well below it.
constexpr int channelTolerance = 24;
// A picture differs from its reference when more pixels than this differ:
// a vanished 16-pixel icon or one changed letter of an 11-pixel text changes
// far more (see the test below), while the drawing is the same to the bit
// from run to run.
constexpr int allowedDifferingPixels = 8;

// The pixels of two pictures of the same size that differ; marks them red
// in the difference picture when one is given.
int countDifferingPixels(const juce::Image& actual, const juce::Image& reference, juce::Image* diff = nullptr)
{
    int differing = 0;
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt(x, y), r = reference.getPixelAt(x, y);
            const int d = std::max({std::abs(a.getRed() - r.getRed()), std::abs(a.getGreen() - r.getGreen()),
                                    std::abs(a.getBlue() - r.getBlue()), std::abs(a.getAlpha() - r.getAlpha())});
            if (d > channelTolerance)
                ++differing;
            if (diff != nullptr)
                diff->setPixelAt(x, y, d > channelTolerance ? juce::Colours::red : r.withMultipliedAlpha(0.25f));
        }
    return differing;
}

// Compares a picture with its committed reference; on a difference writes
// the picture and a difference picture for review.
void expectMatchesReference(const juce::String& name, const juce::Image& actual)
{
    SCOPED_TRACE(name.toStdString());
    const juce::File referenceFile = juce::File(PELKO_GUI_REFERENCE_DIR).getChildFile(name + ".png");
    const auto reference = juce::ImageFileFormat::loadFrom(referenceFile);
    ASSERT_TRUE(reference.isValid()) << "no reference " << referenceFile.getFullPathName();

    const auto actualFile = outputFolder().getChildFile(name + ".png");
    if (reference.getBounds() != actual.getBounds())
    {
        writePng(actual, actualFile);
        ADD_FAILURE() << "size " << actual.getWidth() << "x" << actual.getHeight() << ", reference "
                      << reference.getWidth() << "x" << reference.getHeight() << "; see " << actualFile.getFullPathName();
        return;
    }
    juce::Image diff(juce::Image::RGB, actual.getWidth(), actual.getHeight(), true);
    const int differing = countDifferingPixels(actual, reference, &diff);
    if (differing > allowedDifferingPixels)
    {
        writePng(actual, actualFile);
        const auto diffFile = outputFolder().getChildFile(name + "_diff.png");
        writePng(diff, diffFile);
        ADD_FAILURE() << differing << " pixels differ (at most " << allowedDifferingPixels << " allowed); see "
                      << actualFile.getFullPathName() << " and " << diffFile.getFullPathName();
    }
}

// The comparison catches what a user would notice: a toolbar icon gone, or
// one letter of a caption changed.
TEST(Screenshots, AVanishedIconOrAChangedLetterFails)
{
    const auto patch = gallery::startupPatch();
    gallery::EditorSnapshotOptions options;
    const auto editor = gallery::renderEditorSnapshot(patch, options);
    auto withoutIcon = editor.createCopy();
    {
        // The toolbar's save icon (x 137..153, y 32..48), covered by the bar.
        juce::Graphics g(withoutIcon);
        g.setColour(editor.getPixelAt(137, 33));
        g.fillRect(137, 32, 16, 16);
    }
    EXPECT_GT(countDifferingPixels(withoutIcon, editor), allowedDifferingPixels);

    auto caption = [](const juce::String& text) {
        juce::Image image(juce::Image::ARGB, 80, 20, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        g.setColour(juce::Colours::black);
        g.setFont(juce::Font(11.0f, juce::Font::bold));
        g.drawText(text, 2, 2, 76, 16, juce::Justification::centredLeft);
        return image;
    };
    EXPECT_GT(countDifferingPixels(caption("TUNING"), caption("TUNINC")), allowedDifferingPixels);
    EXPECT_GT(countDifferingPixels(caption("Low-pass"), caption("Low-p...")), allowedDifferingPixels);
    EXPECT_EQ(countDifferingPixels(editor, gallery::renderEditorSnapshot(patch, options)), 0);
}

TEST(Screenshots, GallerySheetsMatchTheReferences)
{
    for (const auto& scheme : gallery::referenceSchemes())
        expectMatchesReference(gallery::sheetName(scheme), gallery::renderSheet(scheme));
}

TEST(Screenshots, ViewSheetsMatchTheReferences)
{
    for (const auto& sheet : gallery::viewSheets())
        for (const auto& scheme : gallery::referenceSchemes())
            expectMatchesReference(gallery::viewSheetName(sheet, scheme), sheet.render(scheme, 1.0f));
}

// The whole editor window as it opens on the start-up patch, in every theme
// and both views, at the plug-in's size.
TEST(Screenshots, EditorWindowMatchesTheReferences)
{
    const auto patch = gallery::startupPatch();
    for (const auto& options : gallery::editorSnapshots())
    {
        const auto image = gallery::renderEditorSnapshot(patch, options);
        EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 1250, 720));
        expectMatchesReference(gallery::editorSnapshotName(options), image);
    }
}

// The snapshot mode's patch: a patch file is read through the patch file
// reader; anything else is refused with the reader's text and the patch
// stays as it was.
TEST(Screenshots, SnapshotPatchFilesAreReadAndOthersRefused)
{
    const juce::TemporaryFile good(".pelkotur-patch"), bad(".pelkotur-patch");
    auto startup = gallery::startupPatch();
    const auto bytes = ppePatchFileBytes(startup);
    ASSERT_TRUE(good.getFile().replaceWithData(bytes.getData(), bytes.getSize()));
    ASSERT_TRUE(bad.getFile().replaceWithText("not a patch"));

    auto read = gallery::emptyPatch();
    EXPECT_EQ(gallery::readPatchFile(good.getFile(), read), nullptr);
    EXPECT_EQ(std::memcmp(read.body, startup.body, sizeof read.body), 0);

    const auto before = gallery::emptyPatch();
    struct Case
    {
        juce::File file;
        const char* error;
    };
    for (const auto& c : {Case{bad.getFile(), metapatch_invalid_patch_file_text},
                          Case{bad.getFile().getSiblingFile("missing.pelkotur-patch"), ppeUnreadableFileText},
                          Case{bad.getFile().getParentDirectory(), ppeUnreadableFileText}})
    {
        auto patch = before;
        const char* error = gallery::readPatchFile(c.file, patch);
        ASSERT_NE(error, nullptr) << c.file.getFullPathName();
        EXPECT_STREQ(error, c.error);
        EXPECT_EQ(std::memcmp(&patch, &before, sizeof patch), 0);
    }
}

// Sizes asked of the snapshot are held to the editor's limits.
TEST(Screenshots, SnapshotSizesFollowTheEditorLimits)
{
    const auto patch = gallery::emptyPatch();
    const struct
    {
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {{1250, 768, 1250, 768}, {1000, 500, 1175, 650}, {1400, 900, 1400, 900}};
    for (const auto& c : cases)
    {
        gallery::EditorSnapshotOptions options;
        options.width = c.width;
        options.height = c.height;
        const auto image = gallery::renderEditorSnapshot(patch, options);
        EXPECT_EQ(image.getWidth(), c.expectedWidth);
        EXPECT_EQ(image.getHeight(), c.expectedHeight);
    }
}

} // namespace
