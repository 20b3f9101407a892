// The alert window every editor dialog uses: it owns the extra components put
// into it, and a click outside it closes it as a cancel would.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PPEAlertWindow : public juce::AlertWindow
{
public:
    using juce::AlertWindow::AlertWindow;
    ~PPEAlertWindow() override;

    // Placed by the alert window's own layout; the window deletes it.
    void addOwnedCustomComponent(juce::Component* component);
    // A plain child that the caller positions; the window deletes it.
    void addOwnedComponent(juce::Component* component);

    void inputAttemptWhenModal() override;
    // Keys the dialog's buttons do not take go on to the field given to
    // focusWhenShown while it lacks the focus (see there).
    bool keyPressed(const juce::KeyPress& key) override;

    // Makes the field the dialog's first stop for the keyboard and gives it
    // the focus once the dialog shows. The window system may map the window
    // or hand it the focus a while after it was asked to, so the field asks
    // again until it holds the focus, for a few seconds at most, and stops
    // as soon as the focus went to another part of the dialog. Keys typed
    // straight after the shortcut that opened the dialog can come before its
    // window holds the focus; they reach the dialog, which hands them to the
    // field, so none is lost.
    void focusWhenShown(juce::TextEditor* field);

private:
    juce::OwnedArray<juce::Component> owned;
    std::unique_ptr<juce::Timer> focusKeeper;
    juce::Component::SafePointer<juce::TextEditor> keyField;
    bool keysForwarded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PPEAlertWindow)
};

// A dialog asking for one number: a field of digits (at most `maxDigits`),
// OK (1, Return) and Cancel (0, Escape), the editor's look; the field takes
// the keyboard focus once the dialog shows.
std::unique_ptr<PPEAlertWindow> ppeCreateNumberDialog(juce::Component* editor, const juce::String& title,
                                                      const juce::String& field, const juce::String& label,
                                                      const juce::String& value, int maxDigits);
