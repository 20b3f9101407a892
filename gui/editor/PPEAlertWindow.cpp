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

bool PPEAlertWindow::keyPressed(const juce::KeyPress& key)
{
    if (juce::AlertWindow::keyPressed(key))
        return true;
    // Only while the focus is outside the dialog: a key on one of its
    // buttons stays there.
    auto* field = keyField.getComponent();
    if (field == nullptr || !field->isEnabled() || isParentOf(juce::Component::getCurrentlyFocusedComponent()))
        return false;
    // The field would have selected its text on taking the focus, so the
    // first key replaces the text as it would then; the focus coming later
    // must not select what was typed meanwhile.
    if (!keysForwarded)
    {
        keysForwarded = true;
        field->setSelectAllWhenFocused(false);
        field->selectAll();
    }
    field->grabKeyboardFocus();
    return field->keyPressed(key);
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
    window->focusWhenShown(text);
    return window;
}

namespace
{

// Asks for the focus for a field until it holds it (see focusWhenShown).
class FocusKeeper final : public juce::Timer
{
public:
    FocusKeeper(PPEAlertWindow& w, juce::Component& f) : window(&w), field(&f) { startTimer(intervalMs); }

    void timerCallback() override
    {
        auto* w = window.getComponent();
        auto* f = field.getComponent();
        if (w == nullptr || f == nullptr || ++ticks > maxTicks)
        {
            stopTimer();
            return;
        }
        if (!f->isShowing())
            return;
        auto* peer = w->getPeer();
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // Done once the window has the focus and it sits in the dialog (in the
        // field, or wherever the user has moved it since).
        if (peer != nullptr && peer->isFocused() && w->isParentOf(focused))
        {
            stopTimer();
            return;
        }
        f->grabKeyboardFocus();
    }

private:
    static constexpr int intervalMs = 25, maxTicks = 120; // three seconds
    juce::Component::SafePointer<PPEAlertWindow> window;
    juce::Component::SafePointer<juce::Component> field;
    int ticks = 0;
};

} // namespace

void PPEAlertWindow::focusWhenShown(juce::TextEditor* field)
{
    // Ahead of the buttons (which JUCE numbers 1): of equal numbers the upper
    // component comes first, so whatever focuses the dialog as a whole (its
    // window gaining the focus, a Tab from nothing) lands in the field.
    field->setExplicitFocusOrder(1);

    // Filling the field posted a change of its text value, and JUCE's field
    // writes that value back into itself when the message comes: keys typed
    // before then would be wiped. Delivered now, it changes nothing.
    field->getTextValue().getValueSource().sendChangeMessage(true);

    keyField = field;
    focusKeeper = std::make_unique<FocusKeeper>(*this, *field);
}
