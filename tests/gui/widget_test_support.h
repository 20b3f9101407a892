// Driving widgets headless: synthetic mouse events on a component (positions
// in its local coordinates) and a menu presenter that captures the menus the
// widgets would show, so a test can walk them and answer with an id.
#pragma once

#include "gui/PPEColourScheme.h"
#include "gui/controls/PPEMenus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

namespace widget_test {

inline const juce::ModifierKeys left {juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys right {juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys leftShift {juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier};
inline const juce::ModifierKeys none {};

inline juce::MouseEvent event(juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods,
                              juce::Point<float> down, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now,
                            clicks, false);
}

// A press, a series of drag positions and a release, all with the same buttons.
struct Mouse
{
    juce::Component& c;
    juce::Point<float> down {};
    juce::ModifierKeys mods = left;
    int clicks = 1;

    void enter(juce::Point<float> p = {}) { c.mouseEnter(event(c, p, none, p)); }
    void exit(juce::Point<float> p = {}) { c.mouseExit(event(c, p, none, p)); }
    void move(juce::Point<float> p) { c.mouseMove(event(c, p, none, p)); }
    void press(juce::Point<float> p, juce::ModifierKeys m = left, int clickCount = 1)
    {
        down = p;
        mods = m;
        clicks = clickCount;
        c.mouseDown(event(c, p, m, p, clickCount));
    }
    void drag(juce::Point<float> p) { c.mouseDrag(event(c, p, mods, down, clicks)); }
    void dragBy(float dy) { drag(down + juce::Point<float>(0.0f, dy)); }
    void release(juce::Point<float> p) { c.mouseUp(event(c, p, mods, down, clicks)); }
    void releaseAtPress() { release(down); }
    void click(juce::Point<float> p, juce::ModifierKeys m = left, int clickCount = 1)
    {
        press(p, m, clickCount);
        release(p);
    }
};

struct ItemInfo
{
    int id;
    juce::String text;
    bool ticked;
    bool hasSubMenu;
    bool separator;
};

// The items of one level of a menu, in order.
inline std::vector<ItemInfo> items(const juce::PopupMenu& menu)
{
    std::vector<ItemInfo> out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& i = it.getItem();
        out.push_back({i.itemID, i.text, i.isTicked, i.subMenu != nullptr, i.isSeparator});
    }
    return out;
}

inline std::vector<std::string> texts(const juce::PopupMenu& menu)
{
    std::vector<std::string> out;
    for (const auto& i : items(menu))
        if (!i.separator)
            out.push_back(i.text.toStdString());
    return out;
}

// The submenu of the item with a text (null when none).
inline const juce::PopupMenu* subMenu(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}

// Captures every menu a widget shows while it lives; answer() delivers a
// result to the last one.
struct MenuCapture
{
    struct Shown
    {
        juce::PopupMenu menu;
        juce::PopupMenu::Options options;
        PPEMenuResult result;
    };
    std::vector<Shown> shown;

    MenuCapture()
    {
        ppeSetMenuPresenter([this](const juce::PopupMenu& m, const juce::PopupMenu::Options& o, PPEMenuResult r) {
            shown.push_back({m, o, std::move(r)});
        });
    }
    ~MenuCapture() { ppeSetMenuPresenter({}); }
    MenuCapture(const MenuCapture&) = delete;
    MenuCapture& operator=(const MenuCapture&) = delete;

    const juce::PopupMenu& last() const { return shown.back().menu; }
    void answer(int id)
    {
        auto r = shown.back().result;
        r(id);
    }
};

// The best contrast any pixel of a region of a picture has against a colour:
// text drawn there in a readable colour has some pixels that reach it.
inline double bestContrast(const juce::Image& image, juce::Rectangle<int> r, juce::Colour against)
{
    double best = 1.0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            best = std::max(best, ppeContrastRatio(image.getPixelAt(x, y), against));
    return best;
}

// Writes a picture into the build's screenshot folder for review.
inline void writeReviewPng(const juce::Image& image, const juce::String& name)
{
    const juce::File out(PELKO_GUI_OUTPUT_DIR);
    out.createDirectory();
    const auto file = out.getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat().writeImageToStream(image, stream);
}

} // namespace widget_test
