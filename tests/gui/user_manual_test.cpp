// The manual command: which copy it opens, and how the desktop is asked.
#include "editor_test_support.h"
#include "gui/controls/PPEDesktopOpener.h"
#include "gui/editor/PPEUserManual.h"

#include <cstdlib>

namespace
{

// Stands in for the desktop for one test.
struct ManualOpenerSpy
{
    juce::StringArray opened;
    bool accept = true;
    // Member initialisers run before the constructor body, so this keeps the opener that was in
    // place before the spy installs its own.
    std::function<bool(const juce::String&)> saved = ppeUserManualOpener;
    ManualOpenerSpy()
    {
        // The lambda holds a pointer to this spy, so the spy must stay where it was built and be
        // alive for as long as the opener is installed.
        ppeUserManualOpener = [this](const juce::String& target)
        {
            opened.add(target);
            return accept;
        };
    }
    // Also runs when a failed ASSERT leaves the test early. Without it, later tests would call
    // into a destroyed spy.
    ~ManualOpenerSpy() { ppeUserManualOpener = saved; }
};

} // namespace

TEST(UserManual, NamesTheVersionedFileAndASecureAddress)
{
    // The version is written out here, so this text must change together with the file name.
    EXPECT_EQ(ppeUserManualFileName(), "pelkov-v1.2.2-manual.pdf");
    EXPECT_TRUE(ppeOnlineManualAddress().startsWith("https://"));
}

TEST(UserManual, OnlyTheStandaloneProgramOpensAFileBesideIt)
{
    // The holders supply unused paths and create nothing, which leaves the test free to make
    // folders there.
    juce::TemporaryFile withFileHolder, withFolderHolder, emptyHolder, bundleHolder, bareBundleHolder;
    const auto withFile = withFileHolder.getFile(), withFolder = withFolderHolder.getFile(),
               empty = emptyHolder.getFile();
    for (const auto& folder : {withFile, withFolder, empty})
        ASSERT_TRUE(folder.createDirectory());
    const auto manual = withFile.getChildFile(ppeUserManualFileName());
    ASSERT_TRUE(manual.replaceWithText("%PDF-1.4\n"));
    // A folder with the manual's name tells a check for a regular file from a check that the path
    // merely exists.
    ASSERT_TRUE(withFolder.getChildFile(ppeUserManualFileName()).createDirectory());
    // Plug-in bundles: the binary's folder, with and without the manual in
    // Contents/Resources.
    const auto binaryFolder = bundleHolder.getFile().getChildFile("Pelko V.vst3/Contents/x86_64-linux");
    const auto bareBinaryFolder = bareBundleHolder.getFile().getChildFile("Pelko V.vst3/Contents/x86_64-linux");
    ASSERT_TRUE(binaryFolder.createDirectory());
    ASSERT_TRUE(bareBinaryFolder.createDirectory());
    // Resources sits beside the binary's folder, both under Contents.
    const auto bundled = binaryFolder.getSiblingFile("Resources").getChildFile(ppeUserManualFileName());
    ASSERT_TRUE(bundled.create());
    ASSERT_TRUE(bareBinaryFolder.getSiblingFile("Resources").getChildFile(ppeUserManualFileName()).createDirectory());

    // A standalone program looks in its own folder, a plug-in in its bundle's Resources. The last
    // case gives the standalone program a bundle layout and still expects the online address.
    const struct
    {
        const char* what;
        bool standalone;
        juce::File folder;
        juce::String expected;
    } cases[] = {
        {"standalone with the PDF", true, withFile, manual.getFullPathName()},
        {"standalone with a folder of that name", true, withFolder, ppeOnlineManualAddress()},
        {"standalone without the PDF", true, empty, ppeOnlineManualAddress()},
        {"plug-in with the PDF beside the host", false, withFile, ppeOnlineManualAddress()},
        {"plug-in with the PDF in its bundle", false, binaryFolder, bundled.getFullPathName()},
        {"plug-in with a folder of that name in its bundle", false, bareBinaryFolder, ppeOnlineManualAddress()},
        {"standalone program inside a bundle's layout", true, binaryFolder, ppeOnlineManualAddress()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ppeUserManualTarget(c.standalone, c.folder), c.expected) << c.what;

    // Needed because a TemporaryFile cannot delete a folder that has contents.
    for (const auto& folder : {withFile, withFolder, empty, bundleHolder.getFile(), bareBundleHolder.getFile()})
        folder.deleteRecursively();
}

TEST_F(EditorFixture, ManualCommandAndButtonOpenTheOnlineCopyWithoutABundle)
{
    ManualOpenerSpy spy;
    auto& manager = editor->getCommandManager();
    const auto* command = manager.getCommandForID(8222);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->shortName, "Pelko V Manual");

    // The false asks for a synchronous call, so the spy has its entry before the next step.
    EXPECT_TRUE(manager.invokeDirectly(8222, false));
    auto* button = editor->toolbarButton("Manual");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->onClick);
    button->onClick();
    const auto online = ppeOnlineManualAddress();
    // Two equal entries: the command and the button lead to the same address, once each.
    EXPECT_EQ(spy.opened, juce::StringArray(online, online));

    // A refusal is reported to the caller and nothing else happens.
    spy.accept = false;
    EXPECT_FALSE(editor->showUserManual());
    // The refused target was still handed over once, with no second attempt.
    EXPECT_EQ(spy.opened.size(), 3);
}

// The opener hands the target over as one argument, never through a shell:
// a stand-in xdg-open records what it was given.
TEST(DesktopOpener, PassesTheTargetAsOneUninterpretedArgument)
{
    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const auto record = folder.getChildFile("arguments");
    const auto marker = folder.getChildFile("marker");
    const auto opener = folder.getChildFile("xdg-open");
    // The script writes here and then renames, so the waiting loop below cannot find a
    // half-written record.
    const auto partial = record.getFullPathName() + ".partial";
    ASSERT_TRUE(opener.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + partial + "'\nexec /bin/mv '"
                                           + partial + "' '" + record.getFullPathName() + "'\n",
                                       false, false, "\n"));
    // The search along PATH needs an executable file. The script was written with "\n" line ends,
    // since a carriage return after /bin/sh would become part of the interpreter's name.
    ASSERT_TRUE(opener.setExecutePermission(true));

    const juce::String savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", folder.getFullPathName().toRawUTF8(), 1);
    // Through a shell, the semicolon would end the command and touch would create the marker; the
    // space alone would split the argument.
    const juce::String target = "/tmp/a manual; touch '" + marker.getFullPathName() + "' $(id) `id`.pdf";
    const bool started = ppeOpenWithDesktop(target);
    setenv("PATH", savedPath.toRawUTF8(), 1);
    ASSERT_TRUE(started);

    // The script runs in a process of its own, so its record may come later: up to 500 waits of 10
    // ms, about 5 seconds.
    for (int i = 0; i < 500 && !record.existsAsFile(); ++i)
        juce::Thread::sleep(10);
    // The first line is the argument count, the second the target, unchanged.
    EXPECT_EQ(record.loadFileAsString(), "1\n" + target + "\n");
    EXPECT_FALSE(marker.exists());
    folder.deleteRecursively();
}

TEST(DesktopOpener, ReportsAMissingOpener)
{
    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const juce::String savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // The folder is empty, so the search for xdg-open fails.
    setenv("PATH", folder.getFullPathName().toRawUTF8(), 1);
    const bool started = ppeOpenWithDesktop("https://example.com/manual.pdf");
    // Restored before the check, so the rest of the test program gets its PATH back whatever the
    // result.
    setenv("PATH", savedPath.toRawUTF8(), 1);
    EXPECT_FALSE(started);
    folder.deleteRecursively();
}
