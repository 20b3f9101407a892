#include "engine/osc/macro_voice.h"

#include "common/const_math.h"
#include "engine/fx/fx_common.h"
#include "engine/osc/osc_basic.h"
#include "engine/random.h"

#include <cmath>

namespace {

namespace cm = synth_const_math;

constexpr int vowl_peaks[16] = {0, 5, 6, 7, 8, 10, 12, 15, 17, 21, 25, 30, 36, 44, 53, 63};
constexpr int vowl_halves[16] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 8, 9, 11, 13, 16};

struct levels_t
{
    int8_t v[16][16]{};
};

constexpr levels_t make_sine_levels()
{
    levels_t t;
    for (int s = 0; s < 16; ++s)
        for (int a = 0; a < 16; ++a)
            t.v[s][a] = int8_t(cm::round(vowl_peaks[a] * cm::sin_turns(s, 16)));
    return t;
}

constexpr levels_t make_square_levels()
{
    levels_t t;
    for (int s = 0; s < 16; ++s)
        for (int a = 0; a < 16; ++a)
            t.v[s][a] = int8_t(s < 8 ? vowl_halves[a] : -vowl_halves[a]);
    return t;
}

constexpr levels_t k_sine_levels = make_sine_levels();
constexpr levels_t k_square_levels = make_square_levels();

// A consonant row on a trigger: the consonant byte's row, or a random one
// when it is 0.
int random_row()
{
    return int(((synth_random() >> 16) + 1) & 7);
}

// Linear interpolation in sine_table_1024 at the fractional part of x >= 0.
inline float sine_turns(float x)
{
    return synth_dsp_osc_sine_at(x - float(int(x)));
}

// sin(pi x) / (pi x), by its series near 0, where the table's error would
// be divided up.
inline float sinc_turns(float x)
{
    x = x < 0.0f ? -x : x;
    const float t = 3.14159265f * x;
    if (x < 0.05f)
    {
        const float t2 = t * t;
        return 1.0f - t2 * (1.0f / 6.0f) + t2 * t2 * (1.0f / 120.0f);
    }
    return sine_turns(0.5f * x) / t;
}

// The mean over one carrier period of the voice-synthesis wave
//   y + w(c) (sin 2pi(v + r0 c) + sin 2pi(v + r1 c) - 2y),  y = sin 2pi v,
//   w(c) = (1 + cos pi c) / 4,  c = 0..1 the carrier's phase,
// for formants r0 and r1 times the carrier: the window averages 1/4, and
//   integral of w(c) sin 2pi(v + r c) dc
//     = (sin 2pi(v + r/2) sinc(r) - 2r / (2r + 1) cos 2pi(v + r/2) sinc(1/2 - r)) / 4,
// which stays finite where a formant lies on the carrier (r = 0) or half of
// it (r = 1/2).
float vosm_period_mean(float v, float r0, float r1)
{
    float sum = 0.5f * sine_turns(v);
    for (float r : {r0, r1})
    {
        const float centre = v + 0.5f * r;
        sum += 0.25f * (sine_turns(centre) * sinc_turns(r) -
                        2.0f * r / (2.0f * r + 1.0f) * sine_turns(centre + 0.25f) * sinc_turns(0.5f - r));
    }
    return sum;
}

} // namespace

#define VEMLA_ROW16(T, s)                                                                                              \
    {T.v[s][0], T.v[s][1], T.v[s][2],  T.v[s][3],  T.v[s][4],  T.v[s][5],  T.v[s][6],  T.v[s][7],                      \
     T.v[s][8], T.v[s][9], T.v[s][10], T.v[s][11], T.v[s][12], T.v[s][13], T.v[s][14], T.v[s][15]}
#define VEMLA_TABLE16(T)                                                                                               \
    {VEMLA_ROW16(T, 0),  VEMLA_ROW16(T, 1),  VEMLA_ROW16(T, 2),  VEMLA_ROW16(T, 3), VEMLA_ROW16(T, 4),  VEMLA_ROW16(T, 5), \
     VEMLA_ROW16(T, 6),  VEMLA_ROW16(T, 7),  VEMLA_ROW16(T, 8),  VEMLA_ROW16(T, 9), VEMLA_ROW16(T, 10), VEMLA_ROW16(T, 11), \
     VEMLA_ROW16(T, 12), VEMLA_ROW16(T, 13), VEMLA_ROW16(T, 14), VEMLA_ROW16(T, 15)}
const int8_t vemla_vowl_sine_levels[16][16] = VEMLA_TABLE16(k_sine_levels);
const int8_t vemla_vowl_square_levels[16][16] = VEMLA_TABLE16(k_square_levels);
#undef VEMLA_ROW16
#undef VEMLA_TABLE16

const uint8_t vemla_vowl_consonants[8][6] = {{6, 54, 121, 9, 9, 0},   {18, 50, 51, 12, 10, 5}, {11, 24, 70, 13, 8, 0},
                                             {15, 69, 74, 14, 12, 7}, {16, 37, 111, 14, 8, 1}, {18, 51, 62, 14, 12, 6},
                                             {6, 26, 81, 5, 5, 5},    {6, 73, 99, 7, 10, 14}};
const uint8_t vemla_vowl_vowels[9][6] = {{27, 40, 89, 15, 13, 1}, {18, 51, 62, 13, 12, 6}, {15, 69, 93, 14, 12, 7},
                                         {10, 84, 110, 13, 10, 8}, {23, 44, 87, 15, 12, 1}, {13, 29, 80, 13, 8, 0},
                                         {6, 46, 81, 12, 3, 0},    {9, 51, 95, 15, 3, 0},   {6, 73, 99, 7, 3, 14}};

// ---------------------------------------------------------------------------

synth_dsp_osc_vemla_vowl::synth_dsp_osc_vemla_vowl()
{
    countdown = longest_consonant;
    speak_consonant(random_row());
}

void synth_dsp_osc_vemla_vowl::speak_consonant(int r)
{
    const uint8_t* c = vemla_vowl_consonants[r];
    for (int j = 0; j < 3; ++j)
    {
        increments[j] = uint32_t(c[j]) * uint32_t(age_scale) * 4096u;
        levels[j] = c[3 + j];
    }
    // The last two rows are noisy: their glottal pulse jitters.
    noise = r >= 6 ? 4095 : 0;
}

void synth_dsp_osc_vemla_vowl::process(synth_dsp_osc_ctx_t* ctx)
{
    const uint32_t v = uint32_t(vemla_q15(vemla_control(ctx, byte_vowel, vowel_s)));
    row = int32_t(v >> 12);
    blend = int32_t(v & 0xFFF);
    age_scale = (vemla_q15(vemla_control(ctx, byte_age, age_s)) >> 6) + 200;

    if (vemla_triggered(ctx, ctx->params[byte_trigger]))
    {
        const float c = synth_unipolar(synth_osc_param(ctx, byte_consonant));
        const float l = synth_unipolar(synth_osc_param(ctx, byte_consonant_length));
        countdown = int32_t(l * float(longest_consonant));
        speak_consonant(c > 0.0f ? int(c * 7.0f) : random_row());
    }
    if (countdown == 0)
    {
        const uint8_t* a = vemla_vowl_vowels[row];
        const uint8_t* z = vemla_vowl_vowels[row + 1];
        for (int j = 0; j < 3; ++j)
        {
            increments[j] = uint32_t(a[j] * (4096 - blend) + z[j] * blend) * uint32_t(age_scale);
            levels[j] = uint8_t((a[3 + j] * (4096 - blend) + z[3 + j] * blend) >> 12);
        }
        noise = 0;
    }
    else
    {
        --countdown;
    }

    // The formants are staircases of 16 steps a cycle under the glottal
    // ramp, restarted by each glottal pulse. Taken as they fall on the
    // samples, their steps (some 30,000 a second) and the pulse's own step
    // fold back all over the band, and the restart, rounded to a sample,
    // jitters from cycle to cycle. So the wave is worked out at each sample
    // from where the pulse really fell, and every step, at its own time
    // between the samples, is taken out as a band-limited one
    // (step_kernel.h) before the soft curve: the output runs two samples
    // late. The ramp falls smoothly rather than in 256 steps.
    const uint32_t g = vemla_block_increment(ctx);
    const int8_t* sine1 = &vemla_vowl_sine_levels[0][levels[0]];
    const int8_t* sine2 = &vemla_vowl_sine_levels[0][levels[1]];
    const int8_t* square = &vemla_vowl_square_levels[0][levels[2]];
    // The formants' columns of the tables (16 rows of 16 levels) as floats,
    // and the steps into each entry of the sine ones, once a block.
    float columns[3][16], rises[2][16];
    for (int i = 0; i < 16; ++i)
    {
        columns[0][i] = float(sine1[i * 16]);
        columns[1][i] = float(sine2[i * 16]);
        columns[2][i] = float(square[i * 16]);
    }
    for (int i = 0; i < 16; ++i)
    {
        rises[0][i] = columns[0][i] - columns[0][(i - 1) & 15];
        rises[1][i] = columns[1][i] - columns[1][(i - 1) & 15];
    }
    // The sum of small integers is exact in floats: the same as summing the levels.
    const auto staircase = [&columns](uint32_t p0, uint32_t p1, uint32_t p2) {
        return columns[0][p0 >> 28] + columns[1][p1 >> 28] + columns[2][p2 >> 28];
    };
    uint32_t inc2[3];
    float per_phase[3]; // 1/256 samples per unit of phase (the steps' times are in those units)
    for (int j = 0; j < 3; ++j)
    {
        inc2[j] = 2 * increments[j];
        per_phase[j] = inc2[j] != 0 ? 256.0f / float(inc2[j]) : 0.0f;
    }
    constexpr float ramp_scale = 1.0f / 16777216.0f; // the ramp: 256 at the pulse, 0 at the next
    const float fall = float(g) * (ramp_scale / 256.0f); // of the ramp, 1/256 of a sample
    uint32_t ph[3] = {phases[0], phases[1], phases[2]};
    uint32_t gl = glottal;
    // The corrections and the wave, sample by sample; the one at k + 2 is the
    // current one's, those before it are due on the two samples before.
    float out[synth_block_size + 3] = {pending[0], pending[1], pending[2]};
    float* line = out;
    // The jitter of the noisy pulses: a draw for every sample, taken or
    // skipped, so the other draws do not move with the vowel.
    const int32_t noisy = noise;
    uint32_t draws[synth_block_size];
    if (noisy != 0)
        synth_random_fill(draws, synth_block_size);
    else
        synth_random_skip(synth_block_size);
    // The steps of a sine formant's staircase while its phase moves on from
    // `from` by `distance`, ending `end` (1/256 samples) before the current sample,
    // where the ramp stands at `ramp`.
    const auto sine_steps = [&line, fall](const float* rise, uint32_t from, uint32_t distance, float per, float end,
                                          float ramp) {
        for (uint32_t d = 0x10000000u - (from & 0x0FFFFFFFu); d <= distance; d += 0x10000000u)
        {
            const float size = rise[(from + d) >> 28];
            if (size != 0.0f) // the quiet levels repeat entries
            {
                const float later = float(distance - d) * per; // before the stretch's end
                synth_step_kernel::add_step_quad(line, end + later, (ramp + later * fall) * size);
            }
            if (d > 0xEFFFFFFFu)
                break;
        }
    };
    const float square_rise = float(2 * square[0]);
    const auto square_step = [&line, fall, square_rise](uint32_t from, uint32_t to, float per, float end, float ramp) {
        if (((from ^ to) & 0x80000000u) == 0)
            return;
        const float later = float(to & 0x7FFFFFFFu) * per; // before the stretch's end
        const float size = to >= 0x80000000u ? -square_rise : square_rise;
        synth_step_kernel::add_step_quad(line, end + later, (ramp + later * fall) * size);
    };
    for (int k = 0; k < synth_block_size; ++k)
    {
        gl += g;
        const uint32_t before[3] = {ph[0], ph[1], ph[2]};
        for (int j = 0; j < 3; ++j)
            ph[j] += inc2[j];
        line = out + k;
        const float ramp = 256.0f - float(gl) * ramp_scale;
        if (noisy == 0 ? gl < g : int64_t(noisy) * (int32_t(draws[k]) >> 16) + int64_t(gl) < int64_t(g))
        {
            // A glottal pulse (displaced by noise in the noisy consonants)
            // restarts the formants: a quiet pulse where the ramp wrapped, a
            // noisy one at this sample.
            const float since = noisy == 0 && g != 0 ? float(gl) / float(g) : 0.0f;
            const float ramp_before = noisy == 0 ? 0.0f : ramp; // just before the restart
            uint32_t at[3];
            for (int j = 0; j < 3; ++j)
                at[j] = before[j] + uint32_t((1.0f - since) * float(inc2[j]));
            const float since256 = since * 256.0f;
            sine_steps(rises[0], before[0], at[0] - before[0], per_phase[0], since256, ramp_before);
            sine_steps(rises[1], before[1], at[1] - before[1], per_phase[1], since256, ramp_before);
            square_step(before[2], at[2], per_phase[2], since256, ramp_before);
            const float ramp_after = noisy == 0 ? 256.0f : ramp;
            synth_step_kernel::add_step_quad(line, since256, ramp_after * staircase(0, 0, 0) -
                                                         ramp_before * staircase(at[0], at[1], at[2]));
            for (int j = 0; j < 3; ++j)
                ph[j] = uint32_t(since * float(inc2[j]));
            sine_steps(rises[0], 0, ph[0], per_phase[0], 0.0f, ramp);
            sine_steps(rises[1], 0, ph[1], per_phase[1], 0.0f, ramp);
            square_step(0, ph[2], per_phase[2], 0.0f, ramp);
        }
        else
        {
            if (((before[0] ^ ph[0]) >> 28) != 0 || inc2[0] >= 0x10000000u)
                sine_steps(rises[0], before[0], inc2[0], per_phase[0], 0.0f, ramp);
            if (((before[1] ^ ph[1]) >> 28) != 0 || inc2[1] >= 0x10000000u)
                sine_steps(rises[1], before[1], inc2[1], per_phase[1], 0.0f, ramp);
            square_step(before[2], ph[2], per_phase[2], 0.0f, ramp);
            if (gl < g) // the ramp's own step, where noise moved the pulse away
                synth_step_kernel::add_step_quad(line, float(gl) / float(g) * 256.0f, 256.0f * staircase(ph[0], ph[1], ph[2]));
        }
        line[2] += ramp * staircase(ph[0], ph[1], ph[2]);
        // The loudest vowels pass 16 bits here; the curve holds them at its end.
        vemla_put(ctx, k, vemla_shaper_lookup(vemla_soft_curve_table, int32_t(std::lrint(line[0]))));
    }
    pending[0] = out[synth_block_size];
    pending[1] = out[synth_block_size + 1];
    pending[2] = out[synth_block_size + 2];
    glottal = gl;
    phases[0] = ph[0];
    phases[1] = ph[1];
    phases[2] = ph[2];
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_vfof::process(synth_dsp_osc_ctx_t* ctx)
{
    int16_t lookup[10];
    synth_dsp_formant_lookup(lookup, vemla_control(ctx, byte_vowel, vowel_s), vemla_control(ctx, byte_age, age_s));
    for (int i = 0; i < formants; ++i)
        coefficients[i] = lookup[5 + i];
    const uint32_t inc = vemla_block_increment(ctx);
    for (int k = 0; k < synth_block_size; ++k)
    {
        const int32_t x = vemla_simple_saw_step(phase, prepared, inc);
        int32_t sum = 0;
        for (int i = 0; i < formants; ++i)
        {
            const int64_t f = coefficients[i];
            lp[i] = vemla_clamp16(lp[i] + int32_t((bp[i] * f) >> 15));
            bp[i] = vemla_clamp16(bp[i] + int32_t(((int64_t(x) - lp[i] - (bp[i] >> 6)) * f) >> 15));
            sum += bp[i];
        }
        vemla_put(ctx, k, vemla_clamp16(sum));
    }
    // The wave leans to one side at some settings: its DC goes at the source.
    dc.block(ctx, vemla_pitch(ctx));
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_vosm::process(synth_dsp_osc_ctx_t* ctx)
{
    // Quick to rise, slow to fall, per block; applied in the voice's law
    // (the square of the level), ramped across the block.
    const float level = vemla_held_level(ctx);
    level_s = (level_s - level) * (level_s > level ? level_fall : level_rise) + level;
    const float gain = level_s * level_s;
    synth_osc_ramp_t gain_ramp = synth_osc_ramp_t::across_block(previous_gain, gain);
    previous_gain = gain;

    // The formants are notes of their own, independent of the played one.
    synth_osc_ramp_t formant_ramp[2];
    for (int j = 0; j < 2; ++j)
    {
        float note = synth_osc_param(ctx, j == 0 ? byte_formant2 : byte_formant3);
        note = note < 1.0f ? 1.0f : note;
        const float target = synth_osc_increment(note);
        formant_s[j] = (formant_s[j] - target) * formant_lag + target;
        formant_ramp[j] = synth_osc_ramp_t::across_block(previous_formant[j], formant_s[j]);
        previous_formant[j] = formant_s[j];
    }
    const float shape = vemla_control(ctx, byte_carrier_shape, shape_s);
    synth_osc_ramp_t shape_ramp = synth_osc_ramp_t::across_block(previous_shape, shape);
    previous_shape = shape;
    const float target = synth_osc_target_increment(ctx);
    synth_osc_ramp_t ramp = synth_osc_ramp_t::across_block(previous_increment, target);
    previous_increment = target;

    // The wave sits far off centre (by half its offset and more when the
    // formants lie under the note): its period mean, worked out once a block
    // and ramped across it, is taken off, so a note starts and stops with no
    // step for the DC blockers to pass as a thump.
    // A held note keeps its settings: the mean is worked out again only when
    // they move.
    float mean = previous_mean;
    if (!mean_known || shape != mean_of[0] || formant_s[0] != mean_of[1] || formant_s[1] != mean_of[2] ||
        target != mean_of[3])
    {
        mean = target > 0.0f ? vosm_period_mean(0.75f - 0.25f * shape, formant_s[0] / target, formant_s[1] / target)
                             : 0.0f;
        mean_of[0] = shape;
        mean_of[1] = formant_s[0];
        mean_of[2] = formant_s[1];
        mean_of[3] = target;
    }
    const float mean_from = mean_known ? previous_mean : mean, mean_step = (mean - mean_from) * synth_osc_ramp_scale;
    const float gain_from = gain_ramp.value, gain_step = gain_ramp.step;
    previous_mean = mean;
    mean_known = true;
    for (int k = 0; k < synth_block_size; ++k)
    {
        const float inc = ramp.next();
        const float f[2] = {formant_ramp[0].next(), formant_ramp[1].next()};
        carrier += inc;
        if (carrier >= 1.0f)
        {
            // Hard sync at the position within the sample where the carrier wrapped.
            carrier -= 1.0f;
            const float since = carrier / inc;
            for (int j = 0; j < 2; ++j)
                formant_phase[j] = since * f[j];
        }
        else
        {
            for (int j = 0; j < 2; ++j)
            {
                formant_phase[j] += f[j];
                if (formant_phase[j] > 1.0f)
                    formant_phase[j] -= 1.0f;
            }
        }
        const float window = (1.0f + sine_turns(carrier * 0.5f + 0.25f)) * 0.25f;
        const float v = 0.75f - 0.25f * shape_ramp.next();
        const float y = sine_turns(v);
        const float out = window * (sine_turns(v + formant_phase[0]) + sine_turns(v + formant_phase[1]) - 2.0f * y) + y;
        ctx->output[k] = out * gain_ramp.next();
    }
    // Apart from the loop above, whose state it would crowd: (out - mean)
    // times the gain, both ramped.
    for (int k = 0; k < synth_block_size; ++k)
    {
        const float at = float(k + 1);
        ctx->output[k] -= (mean_from + mean_step * at) * (gain_from + gain_step * at);
    }
}
