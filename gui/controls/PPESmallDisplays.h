// Small components that share the parameter widgets' look without being
// parameter widgets: a flat text button, a label that passes presses to the
// panel behind it, a level meter with a caption and the patch-load display.
// Each holds the editor only to show and clear hover texts.
#pragma once

#include "gui/controls/PPEEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PPETextButton : public juce::Component
{
public:
    explicit PPETextButton(PPEEditor& editor);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void lookAndFeelChanged() override { repaint(); }
    void paint(juce::Graphics&) override;

    std::function<void()> onClick;
    PPEEditor* statusTarget;
    juce::String statusTitle, statusText, text;
    bool pressed = false, hovered = false, selected = false, dimmed = false;
};

class PPELabelComponent : public juce::Component
{
public:
    explicit PPELabelComponent(PPEEditor& editor);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    // Presses and drags go to the parent, in its coordinates, so a click on a
    // caption acts like a click on the panel behind it.
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    PPEEditor* statusTarget;
    juce::String text, statusTitle, statusText;
    float fontHeight = 12.0f; // 0: three quarters of the label's height
    int justification = juce::Justification::centredTop;
};

class PPEValueMeterComponent : public juce::Component
{
public:
    explicit PPEValueMeterComponent(PPEEditor& editor);

    void setTexts(const juce::String& title, const juce::String& description);
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void lookAndFeelChanged() override { repaint(); }
    void resized() override {}
    void paint(juce::Graphics&) override;

    // The level bar's rectangle for the current level (empty for none).
    juce::Rectangle<int> levelBar() const;

    std::function<void(const juce::MouseEvent&)> onRightClick;
    PPEEditor* statusTarget;
    juce::String text, statusTitle, statusText;
    float level = 0.0f; // 0..1, or -1..1 when bipolar
    bool bipolar = false;
};

class PPECPULoadComponent : public juce::Component
{
public:
    explicit PPECPULoadComponent(PPEEditor& editor);

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void lookAndFeelChanged() override { repaint(); }
    void resized() override {}
    void paint(juce::Graphics&) override;

    // Sets the percentage and its caption ("42%").
    void setLoad(int percent);

    PPEEditor* statusTarget;
    juce::String text = "0%";
    uint16_t loadPercent = 0;
};
