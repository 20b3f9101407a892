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

std::unique_ptr<PPEAlertWindow> ppeCreateNumberDialog(juce::Component* editor, const juce::String& title,
                                                      const juce::String& field, const juce::String& label,
                                                      const juce::String& value, int maxDigits)
{
    auto window = std::make_unique<PPEAlertWindow>(title, juce::String(), juce::MessageBoxIconType::NoIcon, editor);
    window->setLookAndFeel(editor != nullptr ? &editor->getLookAndFeel() : nullptr);
    window->setOpaque(false);
    window->addTextEditor(field, value, label);
    window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    auto* text = window->getTextEditor(field);
    text->setInputRestrictions(maxDigits, "0123456789");
    ppeFocusWhenShown(text);
    return window;
}

void ppeFocusWhenShown(juce::Component* component)
{
    juce::MessageManager::callAsync(
        [focus = juce::Component::SafePointer<juce::Component>(component)]
        {
            if (focus != nullptr && focus->isShowing())
                focus->grabKeyboardFocus();
        });
}
