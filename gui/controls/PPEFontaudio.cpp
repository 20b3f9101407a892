/*
 * Builds a connector outline once and hands it out through a reference-counted helper shared by
 * the process. The pointer and the count change together under one spin lock, so whoever holds the
 * lock sees a helper exactly when the count is above zero. Drawing scales a copy of the stored
 * path, leaving the shared one unchanged.
 */
#include "gui/controls/PPEFontaudio.h"

#include <cmath>

namespace fontaudio {
namespace {
juce::SpinLock lock;
IconHelper* shared = nullptr;
int references = 0;
} // namespace

IconHelper* IconHelper::acquire()
{
    const juce::SpinLock::ScopedLockType sl(lock);
    if (shared == nullptr)
        shared = new IconHelper();
    ++references;
    return shared;
}

void IconHelper::release(IconHelper* helper)
{
    // The last reference is detached under the lock but deleted after it, so other threads do not
    // spin while the destructor runs. A null or unknown pointer leaves the count as it was.
    IconHelper* last = nullptr;
    {
        const juce::SpinLock::ScopedLockType sl(lock);
        if (helper == nullptr || helper != shared || references <= 0)
            return;
        if (--references == 0)
        {
            last = shared;
            shared = nullptr;
        }
    }
    delete last;
}

int IconHelper::referenceCount()
{
    const juce::SpinLock::ScopedLockType sl(lock);
    return references;
}

IconHelper::IconHelper()
{
    // A five-pin round connector seen from the front: a ring, five pins on
    // the upper arc and the key at the bottom.
    midiPlug.setUsingNonZeroWinding(false);
    // With the even-odd rule the second ellipse cuts the first into a ring, and the shapes inside
    // both count as a third layer and are filled again.
    midiPlug.addEllipse(0.0f, 0.0f, 1.0f, 1.0f);
    midiPlug.addEllipse(0.09f, 0.09f, 0.82f, 0.82f);
    const float pinRadius = 0.065f, arcRadius = 0.27f;
    for (int i = 0; i < 5; ++i)
    {
        const float angle = juce::MathConstants<float>::pi * (1.0f + 0.25f * float(i)); // 9 to 3 o'clock over the top
        const float x = 0.5f + arcRadius * std::cos(angle), y = 0.52f + arcRadius * std::sin(angle);
        midiPlug.addEllipse(x - pinRadius, y - pinRadius, 2 * pinRadius, 2 * pinRadius);
    }
    midiPlug.addRectangle(0.42f, 0.74f, 0.16f, 0.1f);
}

bool IconHelper::hasGlyph(const juce::String& glyph) const
{
    return glyph == MidiPlug;
}

juce::Path IconHelper::getGlyphPath(const juce::String& glyph) const
{
    return hasGlyph(glyph) ? midiPlug : juce::Path();
}

void IconHelper::drawGlyph(juce::Graphics& g, const juce::String& glyph, juce::Rectangle<float> area,
                           juce::Colour colour) const
{
    auto path = getGlyphPath(glyph);
    if (path.isEmpty() || area.isEmpty())
        return;
    // An area 40 wide and 24 high gives side 24, placed 8 from the left edge.
    const float side = std::min(area.getWidth(), area.getHeight());
    path.applyTransform(juce::AffineTransform::scale(side).translated(area.getCentreX() - side / 2,
                                                                      area.getCentreY() - side / 2));
    g.setColour(colour);
    g.fillPath(path);
}

} // namespace fontaudio
