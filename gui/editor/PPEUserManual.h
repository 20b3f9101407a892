// Where the user manual is: a PDF installed beside the standalone program,
// otherwise its online copy. Both names are fixed when the program is built.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

juce::String ppeUserManualFileName();
juce::String ppeOnlineManualAddress();

// What the manual command opens. Only the standalone program looks beside
// itself (a plug-in's folder is the host's); a folder of that name does not
// count as the manual.
juce::String ppeUserManualTarget(bool standalone, const juce::File& programFolder);

// Hands the path or the address to the desktop; tests replace it. True when
// the desktop accepted the request.
extern std::function<bool(const juce::String&)> ppeUserManualOpener;
