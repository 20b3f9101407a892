/*
 * Keeps recent values of one source in a ring and draws them as a line with the newest sample at
 * the right edge. Feedback enters through pushFeedback, which stores a value and asks for a
 * repaint; paint then draws the ring through paintTrace, which also decides whether the trace is
 * flat, and the next pushFeedback uses that answer to skip idle samples. The source comes from the
 * click menu or, in follow mode, from followModule, and a change of source empties the ring so
 * that one trace never mixes two sources. Nothing is stored until resized has seen a width.
 */
#include "gui/views/PPEScopeComponent.h"

#include "gui/PPEColourScheme.h"
#include "gui/controls/PPEMenus.h"
#include "gui/views/PPEValueMenus.h"
#include "patch/catalogue.h"

#include <cmath>

PPEScopeComponent::PPEScopeComponent(PPEEditor& e) : editor(e) {}

void PPEScopeComponent::emptyRing()
{
    head = tail = 0;
    flat = false;
}

void PPEScopeComponent::pushFeedback(const float* sources)
{
    // Index 47 would read past the end of the 47 values, so nothing is read until a source is
    // chosen.
    if (laidOutWidth == 0 || source >= noSource)
        return;
    float x = sources[source];
    // The first negative value switches to the two-sided scale, which then stays until a new
    // source resets it.
    if (!bipolar && !(x >= 0.0f))
        bipolar = true;
    if (!std::isfinite(x))
        x = 0.0f; // a broken source draws its zero line, never an undefined pixel
    // flat means that the last paint found every sample within the threshold of the newest, so
    // comparing with the oldest one is enough here.
    if (head != tail && flat && std::abs(x - samples[size_t(tail)]) <= flatThreshold)
        return; // an idle trace costs no repaint
    flat = false;
    // A full ring (one sample per column, at most its capacity) drops its
    // oldest sample, so the newest always shows.
    if (sampleCount() >= juce::jmin(laidOutWidth, ringCapacity - 1))
        tail = (tail + 1) % ringCapacity;
    // At width 300 a ring of 300 samples has just lost its oldest, so this write brings it back to
    // 300. The limit of 2048 keeps one cell free, since head == tail has to mean empty.
    samples[size_t(head)] = x;
    head = (head + 1) % ringCapacity;
    repaint();
}

void PPEScopeComponent::refreshSourceName()
{
    if (source >= noSource)
    {
        // Following, before any modulator was selected: say so, not nothing.
        if (followMode)
        {
            statusTitle = followTitle;
            title = statusTitle + "*";
            statusDescription = "Shows the modulator selected last. Click to choose a source";
        }
        return;
    }
    const auto& choice = metapatch_type_value_source.choices[source];
    statusTitle = juce::String::fromUTF8(choice.name);
    title = statusTitle + (followMode ? "*" : "");
    statusDescription = choice.description != nullptr ? juce::String::fromUTF8(choice.description) : juce::String();
}

// Section 0 slot 1 maps to source 11, and section 3 slots 0 to 15 map to sources 12 to 27. Another
// module gives back the current source, so selecting it leaves the trace running.
uint8_t PPEScopeComponent::sourceFollowing(metapatch_module_coords_t module) const
{
    if (module.section == 0 && module.slot == 1)
        return velocityEnvelopeSource;
    if (module.section == 3 && module.slot < 16)
        return uint8_t(12 + module.slot);
    return source;
}

void PPEScopeComponent::followModule(metapatch_module_coords_t module)
{
    if (module.section == followedModule.section && module.slot == followedModule.slot)
        return;
    // Remembered outside follow mode too, so that picking the follow entry later starts from this
    // module.
    followedModule = module;
    if (followMode)
    {
        const auto wanted = sourceFollowing(module);
        if (wanted != source)
        {
            source = wanted;
            bipolar = false;
            emptyRing();
        }
    }
    refreshSourceName();
}

void PPEScopeComponent::clear()
{
    emptyRing();
    repaint();
}

juce::PopupMenu PPEScopeComponent::buildMenu()
{
    return valueChoiceSubMenu(metapatch_type_value_source, followMode ? 0 : source, editor.getPatch(),
                              followTitle);
}

void PPEScopeComponent::handleMenuResult(int result)
{
    if (result <= 0)
        return;
    const int value = result - PPEMenuIds::choice;
    if (value >= 1 && value < noSource)
    {
        followMode = false;
        source = uint8_t(value);
        // 0x107 gives value 7, the pitch bend, which starts on the two-sided scale instead of
        // waiting for a negative sample.
        bipolar = source == pitchBendSource;
        emptyRing();
        refreshSourceName();
    }
    else if (value == 0)
    {
        followMode = true;
        // If the remembered module maps to no source of its own, the current one stays, with its
        // samples and scale.
        const auto wanted = sourceFollowing(followedModule);
        if (wanted != source)
        {
            source = wanted;
            bipolar = false;
            emptyRing();
        }
        refreshSourceName();
    }
    repaint();
}

void PPEScopeComponent::mouseDown(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    // The menu's callback may run after this component is gone; the safe pointer is then null and
    // the result is dropped.
    juce::Component::SafePointer<PPEScopeComponent> self(this);
    ppeShowMenu(*this, buildMenu(), ppeMenuOptions(*this),
                [self](int result)
                {
                    if (self != nullptr)
                        self->handleMenuResult(result);
                });
}

void PPEScopeComponent::mouseEnter(const juce::MouseEvent&)
{
    if (isEnabled())
        editor.setStatus(statusTitle, statusDescription);
}

void PPEScopeComponent::mouseExit(const juce::MouseEvent&)
{
    if (isEnabled())
        editor.clearStatus();
}

void PPEScopeComponent::lookAndFeelChanged()
{
    repaint();
}

void PPEScopeComponent::resized()
{
    if (getWidth() != laidOutWidth)
    {
        // The ring holds one sample per column, so a new width starts it afresh. A change of
        // height alone keeps the samples.
        laidOutWidth = getWidth();
        emptyRing();
    }
    // One pixel of the 0 to 1 scale: a height of 50 gives 0.02, which is half a pixel on the
    // two-sided scale.
    flatThreshold = getHeight() > 0 ? 1.0f / float(getHeight()) : 0.001f;
}

void PPEScopeComponent::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto accent = findColour(PPEColourId::accentColourId);
    g.fillAll(accent);
    paintTrace(g);

    // The title over the trace, on a patch of the accent so that the trace
    // never runs through it, in the colour made for text on the accent.
    const auto font = juce::Font(11.0f, juce::Font::bold).withExtraKerningFactor(-0.02f);
    const juce::Rectangle<int> titleArea(2, 2, juce::jmax(0, w - 4), juce::jmin(16, juce::jmax(0, h - 4)));
    g.setColour(findColour(PPEColourId::accentTextColourId));
    // A scope with nothing to show says how to give it something.
    if (source >= noSource && h > 20)
    {
        g.setFont(juce::Font(11.0f));
        g.drawText(clickHint, juce::Rectangle<int>(2, 18, juce::jmax(0, w - 4), h - 20),
                   juce::Justification::centred, true);
    }
    if (title.isEmpty() || titleArea.isEmpty())
        return;
    g.setColour(accent);
    g.fillRect(titleArea.withWidth(juce::jmin(titleArea.getWidth(), int(std::ceil(font.getStringWidthFloat(title))) + 4)));
    g.setColour(findColour(PPEColourId::accentTextColourId));
    g.setFont(font);
    g.drawText(title, titleArea, juce::Justification::centredLeft, true);
}

// On the one-sided scale 0 is the bottom edge and 1 the top; on the two-sided one -1 is the
// bottom, 0 the middle and 1 the top.
void PPEScopeComponent::paintTrace(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int n = sampleCount();
    if (n <= 0)
        return;
    // Far outside values stay a few heights away, so the pixel row is defined.
    auto y = [&](float v)
    { return float(int(juce::jlimit(-2.0f, 3.0f, 1.0f - (bipolar ? v * 0.5f + 0.5f : v)) * float(h))); };
    const float newest = sample(n - 1);
    juce::Path trace;
    trace.startNewSubPath(float(w - 1), y(newest));
    bool allFlat = true;
    for (int i = n - 2; i >= 0; --i)
    {
        const float v = sample(i);
        allFlat = allFlat && std::abs(v - newest) <= flatThreshold;
        // With width 300 and 100 samples, the newest sits at x = 299 and the oldest at x = 200.
        trace.lineTo(float(w - n + i), y(v));
    }
    flat = allFlat;
    if (n < laidOutWidth)
    {
        // Columns without a sample yet are drawn at the zero level, joined to the oldest sample by
        // a vertical step.
        const float zero = float(int(bipolar ? 0.5f * float(h) : float(h)));
        trace.lineTo(float(w - n), zero);
        trace.lineTo(0.0f, zero);
    }
    g.setColour(findColour(PPEColourId::accentTextColourId));
    g.strokePath(trace, juce::PathStrokeType(1.0f));
}
