/*
 * Turns a tuning request into one pitch per key, in MIDI-note units split into a whole semitone
 * and a fraction. tuning_compute_table picks the formula by kind and checks the frequency and
 * counts first; scale_table relies on those checks for its logarithm, modulus and array bounds.
 * Computed pitches pass through tuning_split_pitch, which clamps them, while a ready key table is
 * copied past it.
 */
#include "tunings/tuning_descriptor.h"

#include <cmath>

namespace {

// 440000 * c is exactly 1 in single precision, so 440 Hz lands on pitch 69 exactly.
constexpr float per_a440_millihertz = 1.0f / 440000.0f;

// Semitones from 440 Hz: 880000 gives 12, 220000 gives -12. Callers rule out 0, whose logarithm is
// minus infinity.
float reference_offset(uint32_t millihertz)
{
    return 12.0f * std::log2(float(millihertz) * per_a440_millihertz);
}

float tone_semitones(const ScaleTone& tone)
{
    if (tone.isRatio)
    {
        // A zero on either side would make the logarithm infinite or NaN, so such a tone counts as
        // a unison.
        if (tone.numerator == 0 || tone.denominator == 0)
            return 0.0f;
        return 12.0f * std::log2(float(tone.numerator) / float(tone.denominator));
    }
    return float(tone.steps) / float(tuning_fraction_units);
}

KeyTuningTable scale_table(const TuningDescriptor& d)
{
    KeyTuningTable table = tuning_identity_table();
    const int n = int(d.toneCount);
    const int reference = d.referenceNote & 0x7F;

    float t[tuning_scale_max_tones];
    for (int i = 0; i < n; ++i)
        t[i] = tone_semitones(d.tones[i]);

    // step[j]: the interval that arrives at degree j from degree j - 1; degree
    // 0 is reached from the last degree by the rest of the period.
    float step[tuning_scale_max_tones];
    // Tones at 2, 7 and 12 semitones give step[1] = 2, step[2] = 5 and step[0] = 12 - 7 = 5.
    for (int j = 1; j < n; ++j)
        step[j] = t[j - 1] - (j >= 2 ? t[j - 2] : 0.0f);
    step[0] = n >= 2 ? t[n - 1] - t[n - 2] : t[0];

    float x[tuning_key_count];
    // The remainder can be negative, hence the added n: reference 57, middle 60 and 7 tones give
    // -3, then degree 4.
    const int start_degree = ((reference - int(d.middleNote)) % n + n) % n;
    x[reference] = 69.0f + reference_offset(d.referenceFrequency);

    int g = start_degree;
    for (int k = reference; k < tuning_key_count - 1; ++k)
    {
        g = (g + 1) % n;
        x[k + 1] = x[k] + step[g];
    }
    g = start_degree;
    for (int k = reference; k > 0; --k)
    {
        // step[g] leads up into degree g, so on the way down it is subtracted before g moves.
        x[k - 1] = x[k] - step[g];
        g = g == 0 ? n - 1 : g - 1;
    }
    for (int k = 0; k < tuning_key_count; ++k)
        tuning_split_pitch(x[k], 0.0f, table.semitone[k], table.fraction[k]);
    return table;
}

} // namespace

void tuning_split_pitch(float pitch, float lo, uint8_t& semitone, int16_t& fraction)
{
    float x = pitch;
    if (!(x <= 127.0f))
        x = x > 127.0f ? 127.0f : lo; // NaN reads as the low end
    if (x < lo)
        x = lo;
    const int whole = int(x);
    semitone = uint8_t(whole);
    fraction = int16_t(int((x - float(whole)) * float(tuning_fraction_units)));
}

KeyTuningTable tuning_compute_table(const TuningDescriptor& d)
{
    KeyTuningTable table = tuning_identity_table();
    const bool reference_ok = d.referenceFrequency > 0;
    switch (d.kind)
    {
    case tuning_kind_edo12_reference:
    {
        if (!reference_ok)
            break;
        const float offset = float(69 - int(d.referenceNote)) + reference_offset(d.referenceFrequency);
        for (int k = 0; k < tuning_key_count; ++k)
            tuning_split_pitch(float(k) + offset, 0.0f, table.semitone[k], table.fraction[k]);
        break;
    }
    case tuning_kind_key_table:
        table = d.table;
        break;
    case tuning_kind_scale:
        if (reference_ok && d.toneCount >= 1 && d.toneCount <= uint32_t(tuning_scale_max_tones))
            table = scale_table(d);
        break;
    case tuning_kind_edo:
    {
        if (!reference_ok || d.divisions == 0)
            break;
        const float step = 12.0f / float(d.divisions);
        // Chosen so that the reference key lands on its frequency: 24 divisions with key 69 at 440
        // Hz give base 34.5, and key 70 gets 69.5.
        const float base = reference_offset(d.referenceFrequency) + 69.0f - float(d.referenceNote) * step;
        for (int k = 0; k < tuning_key_count; ++k)
            tuning_split_pitch(base + float(k) * step, 0.0f, table.semitone[k], table.fraction[k]);
        break;
    }
    default:
        break;
    }
    return table;
}
