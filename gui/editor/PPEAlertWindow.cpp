#include "gui/editor/PPEAlertWindow.h"

PPEAlertWindow::~PPEAlertWindow()
{
    // Last added first, while the alert window part still exists.
    for (int i = owned.size(); --i >= 0;)
    {
        auto* component = owned[i];
        for (int c = getNumCustomComponents(); --c >= 0;)
            if (getCustomComponent(c) == component)
                removeCustomComponent(c);
        removeChildComponent(component);
        owned.remove(i);
    }
}

void PPEAlertWindow::addOwnedCustomComponent(juce::Component* component)
{
    owned.add(component);
    addCustomComponent(component);
}

void PPEAlertWindow::addOwnedComponent(juce::Component* component)
{
    owned.add(component);
    addAndMakeVisible(component);
}

void PPEAlertWindow::inputAttemptWhenModal()
{
    exitModalState(0);
}
