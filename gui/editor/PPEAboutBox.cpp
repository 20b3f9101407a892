/*
 * Assembles the About dialog from two recoloured drawings, a text display and a button. Each
 * drawing is parsed from embedded SVG data, has its black replaced by the look and feel's text
 * colour and is wrapped in a component that paints it at a fixed size. The logo and the text take
 * part in the alert window's own layout, whereas the wordmark is an ordinary child placed by hand.
 * That placement has to come last, because it reads the position the layout gave the logo.
 */
#include "gui/editor/PPEAboutBox.h"

#include "gui/PPEColourScheme.h"
#include "gui/controls/BarelyMLDisplay.h"

#include <PelkoImages.h>

namespace
{

const char* const aboutText = "Version 1.2.2\n"
                              "\n"
                              "The acknowledgements and licenses of the third-party code used in this software can be "
                              "found in the user manual.";

std::unique_ptr<juce::Drawable> loadRecoloured(const void* data, int size, juce::Colour colour)
{
    // Null when the data cannot be read as an image; LogoComponent then paints nothing.
    auto drawable = juce::Drawable::createFromImageData(data, size_t(size));
    if (drawable != nullptr)
        drawable->replaceColour(juce::Colours::black, colour);
    return drawable;
}

// Draws its drawing into a fixed area of itself, so the alert window's layout
// moves the component and never rescales the picture.
class LogoComponent : public juce::Component
{
public:
    LogoComponent(std::unique_ptr<juce::Drawable> d, juce::Rectangle<float> area, juce::RectanglePlacement placement)
        : drawable(std::move(d)), drawArea(area), placement(placement)
    {
        // Clicks on the picture fall through to the window behind it.
        setInterceptsMouseClicks(false, false);
    }

    void paint(juce::Graphics& g) override
    {
        if (drawable != nullptr)
            drawable->drawWithin(g, drawArea, placement, 1.0f);
    }

private:
    std::unique_ptr<juce::Drawable> drawable;
    juce::Rectangle<float> drawArea;
    juce::RectanglePlacement placement;
};

} // namespace

std::unique_ptr<juce::Drawable> createAboutLogo(juce::Colour colour)
{
    return loadRecoloured(PelkoImages::about_logo_svg, PelkoImages::about_logo_svgSize, colour);
}

std::unique_ptr<juce::Drawable> createAboutWordmark(juce::Colour colour)
{
    // Full alpha of 255 becomes 191.
    const auto alpha = juce::jmin(255, int(colour.getAlpha() * 0.75f));
    return loadRecoloured(PelkoImages::about_wordmark_svg, PelkoImages::about_wordmark_svgSize,
                          colour.withAlpha(juce::uint8(alpha)));
}

std::unique_ptr<PPEAlertWindow> createAboutBox(juce::Component* editor)
{
    auto window = std::make_unique<PPEAlertWindow>(juce::String(), juce::String(), juce::MessageBoxIconType::NoIcon,
                                                   editor);
    auto& lookAndFeel = editor != nullptr ? editor->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    // The window does not own the look and feel, so the editor that supplies it should outlive the
    // window.
    window->setLookAndFeel(&lookAndFeel);
    window->setOpaque(false);
    const auto textColour = lookAndFeel.findColour(PPEColourId::textColourId);

    auto* logo = new LogoComponent(createAboutLogo(textColour), {0, 0, 71, 24},
                                   juce::RectanglePlacement::stretchToFit);
    // Sized before it is added, because the alert window lays itself out around the component's
    // size on adding it.
    logo->setSize(71, 24);
    window->addOwnedCustomComponent(logo);

    // The drawing fills only the left 200 of the component's 306 pixels, which is why the
    // placement below reckons with 200.
    auto* wordmark = new LogoComponent(createAboutWordmark(textColour), {0, 0, 200, 24},
                                       juce::RectanglePlacement::centred);
    wordmark->setSize(306, 24);
    window->addOwnedComponent(wordmark);

    auto* text = new BarelyMLDisplay();
    text->backgroundColour = lookAndFeel.findColour(PPEColourId::backgroundColourId);
    text->setMarkup(text->getMarkup());
    text->setSize(400, 220);
    window->addOwnedCustomComponent(text);
    text->setMarkdown(aboutText);

    window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));

    // Beside and above the emblem, kept inside the window (with the emblem's
    // margin on the right) wherever the layout put the emblem.
    const auto bounds = window->getLocalBounds();
    // In a window 500 wide with the logo at 50, the wanted 420 is limited to 250, leaving 50 to
    // the right of the drawing. The inner jmax keeps the upper limit from falling below zero in a
    // narrow window, as jlimit needs ordered limits.
    const int x = juce::jlimit(0, juce::jmax(0, bounds.getWidth() - 200 - logo->getX()), logo->getX() + 370);
    const int y = juce::jlimit(0, juce::jmax(0, bounds.getHeight() - 24), logo->getY() - 30);
    wordmark->setTopLeftPosition(x, y);
    return window;
}
