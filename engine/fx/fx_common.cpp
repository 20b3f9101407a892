/*
 * Builds at compile time the table that turns a MIDI note into a resonator coefficient, and holds
 * the pitch and amplitude tables of the formants. The formant lookup blends neighbouring cells of
 * those tables, first by age and then by vowel, and sends the blended pitch through the
 * coefficient table. The tuned pitch adds two offsets to a source from the context, bends the sum
 * through the key tuning if there is one, and limits the result last. Nothing here keeps state
 * between calls.
 */
#include "engine/fx/fx_common.h"

#include "common/const_math.h"

namespace {

namespace cm = synth_const_math;

// The coefficient levels off at 6 kHz, where the filter would stop tracking
// its cutoff; from note 115 on every entry holds that ceiling.
constexpr double formant_max_hz = 6000.0;
constexpr uint16_t formant_ceiling = 25078;

constexpr synth_dsp_formant_coefficients_t make_coefficients()
{
    synth_dsp_formant_coefficients_t t{};
    for (int n = 0; n < 256; ++n)
    {
        const double hz = 440.0 * cm::exp2((n - 69) / 12.0);
        // Below the ceiling the sine's angle stays under pi / 8. Note 69 (440 Hz) gives 65,536 x
        // 0.028794, rounded to 1,887.
        t.v[n] = hz >= formant_max_hz ? formant_ceiling
                                      : uint16_t(32768.0 * 2.0 * cm::sin_quarter(cm::pi * hz / 48000.0) + 0.5);
    }
    // The guard lets an interpolation at note 255 read entry n + 1.
    t.v[256] = t.v[255];
    return t;
}

// Bilinear step between two table entries, `fraction` in 1/65536.
inline int32_t blend(int32_t a, int32_t b, int32_t fraction)
{
    // The shift rounds down, also for falling steps. A 16-bit difference times a fraction below
    // 65,536 still fits 32 bits.
    return a + (((b - a) * fraction) >> 16);
}

// Entry [age][vowel][formant] with the age blended in.
inline int32_t by_age(const int16_t* table, int age, int vowel, int formant, int32_t fraction)
{
    // Reads row age + 1 as well, so age must be 0..3.
    return blend(table[age * 25 + vowel * 5 + formant], table[(age + 1) * 25 + vowel * 5 + formant], fraction);
}

} // namespace

// The extern declaration in the header gives this constexpr table external linkage; without it the
// table would be local to this file.
constexpr synth_dsp_formant_coefficients_t synth_dsp_formant_coefficient = make_coefficients();
// Note 114 is about 5,920 Hz and note 115 about 6,272 Hz, so the ceiling must begin between them.
static_assert(synth_dsp_formant_coefficient.v[114] < formant_ceiling && synth_dsp_formant_coefficient.v[115] == formant_ceiling);

// Rows by age (0 the oldest voice), within an age by vowel A, E, I, O, U.
const int16_t synth_dsp_formant_pitch[125] = {
    9519,  10738, 12448, 12636, 12892, 8620, 11720, 12591, 12932, 13158, 7579, 11891, 12768, 13122, 13323,
    8620,  10013, 12591, 12768, 13010, 8324, 9519,  12591, 12831, 13048, //
    9696,  10821, 12810, 13010, 13263, 8620, 11827, 12768, 13228, 13477, 7908, 12038, 12932, 13263, 13452,
    8620,  10156, 12768, 12932, 13085, 8324, 9519,  12852, 13010, 13296, //
    9730,  10902, 12892, 13085, 13330, 8832, 11953, 12852, 13085, 13296, 7749, 12014, 13010, 13330, 13483,
    8781,  10211, 12852, 13085, 13296, 8448, 9627,  12892, 13085, 13363, //
    10156, 10960, 12932, 13427, 14195, 8620, 11692, 12852, 13296, 14195, 8324, 11827, 12852, 13550, 14195,
    8881,  10156, 12956, 13427, 14195, 8160, 9860,  12708, 13427, 14195, //
    10156, 10960, 13010, 13667, 14195, 8324, 12187, 12932, 13489, 14195, 7749, 12337, 13048, 13667, 14195,
    8881,  10156, 12956, 13609, 14195, 8160, 9860,  12852, 13609, 14195,
};

const int16_t synth_dsp_formant_amplitude[125] = {
    16384, 7318,  5813, 5813, 1638, 16384, 4115, 5813, 4115, 2062, 16384, 518,  2596, 1301, 652,
    16384, 4617,  1460, 1638, 163,  16384, 1638, 411,  652,  259,  //
    16384, 8211,  7318, 6522, 1301, 16384, 3269, 4115, 3269, 1638, 16384, 2913, 2062, 1638, 518,
    16384, 5181,  4115, 4115, 821,  16384, 1638, 2314, 3269, 821,  //
    16384, 8211,  1159, 1033, 206,  16384, 3269, 2062, 1638, 1638, 16384, 1033, 1033, 259,  259,
    16384, 5181,  821,  1301, 326,  16384, 1638, 1159, 518,  326,  //
    16384, 10337, 1638, 259,  16,   16384, 1033, 518,  291,  16,   16384, 1638, 518,  259,  16,
    16384, 5813,  2596, 652,  29,   16384, 4115, 518,  163,  10,   //
    16384, 8211,  411,  1638, 51,   16384, 1638, 2913, 163,  25,   16384, 4115, 821,  821,  103,
    16384, 4617,  1301, 1301, 51,   16384, 2596, 291,  163,  16,
};

float synth_dsp_tuned_key_pitch(const KeyTuningTable& t, float p)
{
    // Keys are tuned one by one; between two keys the pitch moves linearly.
    // Pitches outside the keyboard (or NaN) read its nearest key.
    const float held = p > 0.0f ? (p < 127.0f ? p : 127.0f) : 0.0f;
    const int h = int(held);
    const float low = float(t.semitone[h]) + float(t.fraction[h]) / float(tuning_fraction_units);
    // Key 127 has no upper neighbour; taking its own pitch twice avoids reading entry 128.
    const float high = h >= 127 ? low : float(t.semitone[h + 1]) + float(t.fraction[h + 1]) / float(tuning_fraction_units);
    return low + (high - low) * (p - float(h));
}

float synth_dsp_tuned_pitch(uint8_t source, uint8_t semitone, uint8_t fine, const synth_dsp_fx_ctx_t* ctx)
{
    const float base = ctx->pitch_sources[source < synth_pitch_source_count ? source : 0];
    // The offsets are added in key steps, before tuning, so a semitone byte of 67 moves three keys
    // up whatever those keys are tuned to.
    float p = base - 64.0f + synth_param_value(semitone, ctx->mod_values) +
              synth_bipolar(synth_param_value(fine, ctx->mod_values));

    if (ctx->tuning != nullptr)
        p = synth_dsp_tuned_key_pitch(*ctx->tuning, p);

    // Written as a negation so that a NaN pitch also ends up at 1.
    if (!(p >= 1.0f))
        return 1.0f;
    return p > 127.0f ? 127.0f : p;
}

void synth_dsp_formant_lookup(int16_t* out, float vowel, float age)
{
    vowel = vowel >= 0.0f ? (vowel <= 1.0f ? vowel : 1.0f) : 0.0f;
    age = age >= 0.0f ? (age <= 1.0f ? age : 1.0f) : 0.0f;
    // Scaling by 32,767 keeps the index below at 3 or less, so index + 1 stays inside the five
    // rows. Vowel 0.5 becomes 16,383: index 1, fraction 65,528, a hair short of the third vowel.
    const int32_t c = int16_t(age * 32767.0f);
    const int32_t d = int16_t(vowel * 32767.0f);
    const int ai = c >> 13, vi = d >> 13;
    const int32_t fa = (8 * c) & 0xFFFF, fv = (8 * d) & 0xFFFF;

    for (int i = 0; i < 5; ++i)
    {
        const int32_t g0 = by_age(synth_dsp_formant_pitch, ai, vi, i, fa);
        const int32_t g1 = by_age(synth_dsp_formant_pitch, ai, vi + 1, i, fa);
        // Adding 1,536 restores the 12 semitones left out of the table. A stored 9,519 becomes
        // 11,055: note 86 and 47/128 of the way to note 87.
        const int32_t g = blend(g0, g1, fv) + 1536;
        const int32_t n = g >> 7;
        const int32_t lo = synth_dsp_formant_coefficient[n], hi = synth_dsp_formant_coefficient[n + 1];
        out[5 + i] = int16_t(lo + ((((g & 127) * 512) * (hi - lo)) >> 16));

        const int32_t a0 = by_age(synth_dsp_formant_amplitude, ai, vi, i, fa);
        const int32_t a1 = by_age(synth_dsp_formant_amplitude, ai, vi + 1, i, fa);
        out[i] = int16_t(blend(a0, a1, fv));
    }
}
