// The user manual command.
#include "gui/controls/PPEDesktopOpener.h"
#include "gui/editor/PPEUserManual.h"
#include "gui/editor/PelkoProcessorEditor.h"

#ifndef PELKO_MANUAL_FILE_NAME
#error "The build names the manual's file (PELKO_MANUAL_FILE_NAME)"
#endif
#ifndef PELKO_MANUAL_URL
#error "The build gives the online manual's address (PELKO_MANUAL_URL)"
#endif

std::function<bool(const juce::String&)> ppeUserManualOpener = ppeOpenWithDesktop;

juce::String ppeUserManualFileName()
{
    return PELKO_MANUAL_FILE_NAME;
}

juce::String ppeOnlineManualAddress()
{
    return PELKO_MANUAL_URL;
}

juce::String ppeUserManualTarget(bool standalone, const juce::File& programFolder)
{
    // A plug-in's binary lies in Contents/<architecture> of its bundle; the
    // bundle keeps its resources in Contents/Resources. Never beside the host.
    const auto contents = programFolder.getParentDirectory();
    const auto local = standalone ? programFolder.getChildFile(ppeUserManualFileName())
                       : contents.getFileName() == "Contents"
                           ? contents.getChildFile("Resources").getChildFile(ppeUserManualFileName())
                           : juce::File();
    return local.existsAsFile() ? local.getFullPathName() : ppeOnlineManualAddress();
}

bool PelkoProcessorEditor::showUserManual()
{
    // A refused local copy is not replaced by the online one: the user has
    // the file and can open it by hand; nothing is shown either way. In a
    // plug-in JUCE names the plug-in's own binary as the executable file.
    const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
    return ppeUserManualOpener && ppeUserManualOpener(ppeUserManualTarget(standalone, folder));
}
