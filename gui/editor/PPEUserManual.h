// Where the user manual is: a PDF installed with the program (beside the
// standalone program, inside the plug-in's bundle), otherwise its online
// copy. Both names are fixed when the program is built.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

juce::String ppeUserManualFileName();
juce::String ppeOnlineManualAddress();

// What the manual command opens: the standalone program's copy beside it, the
// plug-in's copy in its bundle's Contents/Resources (programFolder is the
// folder of the plug-in's binary, Contents/<architecture>), else the online
// copy. A folder of that name does not count as the manual.
juce::String ppeUserManualTarget(bool standalone, const juce::File& programFolder);

// Hands the path or the address to the desktop; tests replace it. True when
// the desktop accepted the request.
extern std::function<bool(const juce::String&)> ppeUserManualOpener;
