// Covers a component with a blurred picture of itself and, optionally, a
// centred message box (the backdrop of modal dialogs, the drop hints). Not a
// component: the owner calls paint from its paintOverChildren. The picture is
// taken at half size and blurred once per show, so repaints while shown are cheap.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PPEBlurredOverlay
{
public:
    explicit PPEBlurredOverlay(juce::Component& target) : target(&target) {}

    // Takes a new picture of the target and shows it with the texts. A target
    // too small for a half-size picture shows nothing.
    void show(const juce::String& title, const juce::String& text);
    void clear();
    void paint(juce::Graphics& g);

    bool isShown() const { return snapshot.isValid(); }
    bool isBlurred() const { return blurred; }
    const juce::Image& getSnapshot() const { return snapshot; }

    struct Geometry
    {
        int pad, border;
        float titleHeight, textHeight;
        juce::Rectangle<int> box, frame;
    };
    // The message box laid out for a target size and the two texts.
    static Geometry layout(int width, int height, const juce::String& title, const juce::String& text);

    // Stack blur of radius 16 in place: rows, then columns, edges repeated.
    static void stackBlur(juce::Image& image);

private:
    juce::Image snapshot;
    juce::Component* target;
    juce::String title, text;
    bool blurred = false;
};
