// Showing a widget's pop-up menu. Every widget builds its menu as a plain
// juce::PopupMenu and handles the chosen id in a function of its own; this is
// the one place that shows it. The result reaches the handler only while the
// widget still exists. Tests install a presenter that captures the menu and
// answers it, since showing a real menu needs a screen.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

using PPEMenuResult = std::function<void(int)>;
using PPEMenuPresenter = std::function<void(const juce::PopupMenu&, const juce::PopupMenu::Options&, PPEMenuResult)>;

// Shows the menu asynchronously with the options (the caller sets the target
// component and the look and feel); `onResult` runs with the chosen id (0 when
// dismissed) unless `owner` has been deleted meanwhile.
void ppeShowMenu(juce::Component& owner, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                 PPEMenuResult onResult);

// Options every widget menu starts from: the widget as target, its look and feel.
juce::PopupMenu::Options ppeMenuOptions(juce::Component& owner);

// Replaces how menus are shown (an empty function restores the real menus).
void ppeSetMenuPresenter(PPEMenuPresenter presenter);
