/*
 * Runs two tuned resonant effects on a bus: a feedback comb on a 16-bit ring, and a set of
 * parallel band-pass filters that are summed and soft-clipped. Tables built at compile time turn
 * pitch into a delay period, a control value into signed feedback, and a byte into Q. Each block
 * first glides its controls and derives coefficients, then runs the samples through state kept
 * from the block before, and ends in the dry/wet mix.
 */
#include "engine/fx/comb_bank.h"

#include "common/const_math.h"
#include "engine/cores/core_tables.h"
#include "engine/osc/osc_tables.h"
#include "engine/tables.h"

#include <cstring>

namespace {

namespace cm = synth_const_math;

// Periods in samples times 2^27, in steps of 1/8 semitone from pitch 116 to 128. The 97th entry
// closes the octave, so interpolation from entry 95 still has a right-hand neighbour.
constexpr synth_table_t<uint32_t, 97> make_periods()
{
    synth_table_t<uint32_t, 97> t{};
    for (int k = 0; k < 97; ++k)
    {
        const double hz = 440.0 * cm::exp2((116.0 + k / 8.0 - 69.0) / 12.0);
        t.v[k] = uint32_t(cm::floor(48000.0 / hz * 134217728.0));
    }
    return t;
}

// Dividing by tanh(2) puts entry 0 at -32766, so in Q15 the loop gain stays below 1 in magnitude
// and echoes die away. Entry 256 repeats 255 as the neighbour for interpolating in the last step.
constexpr synth_table_t<int16_t, 257> make_feedback()
{
    synth_table_t<int16_t, 257> t{};
    const double tanh2 = 1.0 - 2.0 / (cm::exp(4.0) + 1.0);
    for (int i = 0; i < 256; ++i)
    {
        const double y = 2.0 * (i - 128) / 128.0;
        const double tanh_y = 1.0 - 2.0 / (cm::exp(2.0 * y) + 1.0);
        // Rounded: the rows the sweep is known by (-32766, 0, 32728) are the
        // nearest integers, which truncation would miss at the top.
        t.v[i] = int16_t(cm::round(32766.0 * tanh_y / tanh2));
    }
    t.v[256] = t.v[255];
    return t;
}

// Entry i is 10^(i / 64), from 1 to 10,000; the extra last entry gives index 256 a neighbour too.
constexpr synth_table_t<float, 258> make_resonance()
{
    synth_table_t<float, 258> t{};
    for (int i = 0; i <= 256; ++i)
        t.v[i] = float(cm::exp2(i / 64.0 * cm::log2_10));
    t.v[257] = t.v[256];
    return t;
}

// Pitch 116 in 1/128 semitone: the period table covers the octave above it.
constexpr int32_t table_base = 116 * 128;
constexpr int32_t octave = 12 * 128;
// 8,192 samples in 16.16.
constexpr uint32_t longest_period = 1u << 29;

inline int32_t clamp_q15(int32_t v)
{
    return v < -32767 ? -32767 : (v > 32767 ? 32767 : v);
}

// Frequency (cycles per sample) of a pitch on the MIDI note scale, 0..127.
inline float pitch_frequency(float p)
{
    // The whole semitone picks the coarse entry and the rest, cut to 1/256 semitone, the fine
    // factor: 60.5 takes coarse 60 and fine 128.
    const int whole = int(p);
    return pitch_increment_coarse[whole] * pitch_increment_fine[int((p - float(whole)) * 256.0f) & 255];
}

} // namespace

constexpr synth_table_t<uint32_t, 97> synth_dsp_comb_period = make_periods();
constexpr synth_table_t<int16_t, 257> synth_dsp_comb_feedback = make_feedback();
constexpr synth_table_t<float, 258> synth_dsp_filter_bank_resonance = make_resonance();
static_assert(synth_dsp_comb_feedback.v[0] == -32766 && synth_dsp_comb_feedback.v[128] == 0 &&
              synth_dsp_comb_feedback.v[255] == 32728);

uint32_t synth_dsp_comb_period_of(float pitch)
{
    // Pitch in 1/128 semitone; the glide keeps it within 0..127 semitones.
    const float held = synth_clamp(pitch, 0.0f, 127.0f);
    const int32_t t = int32_t(128.0f * held);
    // Octaves below the table's octave, each doubling the period.
    const int32_t below = t >= table_base ? 0 : 1 + (table_base - t - 1) / octave;
    // v falls in 0..1535, so (v >> 4) + 1 is at most 96. Pitch 69 gives t = 8832, below = 4 and v
    // = 128: entry 8, about 6.818 samples, which four doublings bring to 109.09, or 48000 / 440.
    const int32_t v = t + octave * below - table_base;
    // Signed 64-bit, because periods shrink as pitch rises and hi - lo is negative. The shift by
    // 11 - below turns the 2^27 scale into 16.16 and applies the octaves in one go; below is at
    // most 10, so it stays positive.
    const int64_t lo = synth_dsp_comb_period[v >> 4], hi = synth_dsp_comb_period[(v >> 4) + 1];
    const int64_t scaled = (lo + (((v & 15) * (hi - lo)) >> 4)) >> (11 - below);
    return scaled > int64_t(longest_period) ? longest_period : uint32_t(scaled);
}

// ---- Comb filter -------------------------------------------------------------

void synth_dsp_fx_comb_filter::attach_memory(void* work_memory)
{
    ring = static_cast<int16_t*>(work_memory);
    std::memset(ring, 0, sizeof(int16_t) * ring_size);
}

void synth_dsp_fx_comb_filter::process(synth_dsp_fx_ctx_t* ctx)
{
    const float pitch = synth_dsp_tuned_pitch(ctx->params[pitch_source], ctx->params[semitone], ctx->params[fine], ctx);
    pitch_glide = synth_dsp_glide(pitch_glide, pitch, synth_dsp_fx_glide_pitch);

    // The byte sweeps the coefficient from strongly negative through 0 (64)
    // to strongly positive; the sigmoid flattens the middle.
    const float p = synth_dsp_fx_param(ctx, feedback);
    // The formula would stop near 62.5 at byte 127, so the top byte is set to 63 directly.
    const float d = p < 127.0f ? 63.0f * p / 128.0f : 63.0f;
    const float e = synth_lerp(curve_sigmoid, d);
    feedback_glide = synth_dsp_glide(feedback_glide, e, synth_dsp_fx_glide_block);
    // g is 0..32767, so g >> 7 is at most 255 and its neighbour 256 exists. The low seven bits
    // interpolate: g = 16384 hits entry 128 exactly and gives a coefficient of 0.
    const int32_t g = int32_t(synth_clamp(feedback_glide, 0.0f, 1.0f) * 32767.0f);
    const int32_t v0 = synth_dsp_comb_feedback[g >> 7], v1 = synth_dsp_comb_feedback[(g >> 7) + 1];
    feedback_coefficient = int16_t(v0 + (((g & 127) * 2 * (v1 - v0)) >> 8));

    float* bus = synth_dsp_fx_bus(ctx);
    float* wet = ctx->scratch_a;
    synth_dsp_fx_send(bus, wet, &send_glide, synth_dsp_fx_unipolar(ctx, send));

    const uint32_t target = synth_dsp_comb_period_of(pitch_glide);
    // A period of 0 means no block has run yet, so the first one starts at its target instead of
    // sweeping up from 0.
    const uint32_t from = period != 0 ? period : target;
    period = target;
    const int32_t coefficient = feedback_coefficient;
    // Masking wraps the ring position only if ring_size is a power of two.
    constexpr uint32_t mask = ring_size - 1;
    auto step = [&](int i, uint32_t p) {
        const uint32_t whole = p >> 16;
        // Only 15 bits of the fraction are kept: the difference of two ring samples reaches 65534,
        // and its product with 32767 still just fits in 32 signed bits.
        const int32_t fraction = int32_t((p >> 1) & 0x7FFF);
        int32_t echo = ring[(write - whole) & mask];
        echo += ((int32_t(ring[(write - whole - 1) & mask]) - echo) * fraction) >> 15;
        const int32_t x = synth_dsp_fx_q15_wrapped(wet[i]);
        // The input enters the loop at half level, and the output below is the echo plus that same
        // half. The echo is read before this write; the shortest period is over three samples, so
        // it comes from samples already stored.
        ring[write] = int16_t(clamp_q15(((echo * coefficient) >> 15) + (x >> 1)));
        wet[i] = float(clamp_q15((2 * echo + x) >> 1)) * (1.0f / 32767.0f);
        write = (write + 1) & mask;
    };
    if (from == target)
        for (int i = 0; i < synth_block_size; ++i)
            step(i, target);
    else
    {
        // A pitch that moves block by block moves the period sample by
        // sample, reaching this block's at its last sample: stepping it once
        // a block would be heard as a buzz at the block rate.
        const int64_t change = int64_t(target) - int64_t(from);
        // The last step gives exactly the target, which is what the next block starts from. The
        // change is negative when the pitch rises, hence the signed arithmetic.
        for (int i = 0; i < synth_block_size; ++i)
            step(i, uint32_t(int64_t(from) + change * (i + 1) / synth_block_size));
    }

    synth_dsp_fx_dry_wet(bus, wet, &mix_glide, synth_dsp_fx_unipolar(ctx, dry_wet));
}

// ---- Filter bank ---------------------------------------------------------------

void synth_dsp_fx_filter_bank::process(synth_dsp_fx_ctx_t* ctx)
{
    const uint8_t source = ctx->params[pitch_source];
    float g[filters], c[filters], h[filters];
    for (int k = 0; k < filters; ++k)
    {
        // Adding k relies on the semitone, fine, resonance and level parameters each having
        // consecutive numbers for the filters.
        const float p = synth_dsp_tuned_pitch(source, ctx->params[semitone_1 + k], ctx->params[fine_1 + k], ctx);
        frequency_glide[k] = synth_dsp_glide(frequency_glide[k], pitch_frequency(p), synth_dsp_fx_glide_pitch);

        // Q from 10 (byte 0) through 100 (32) and 1,000 (64) to 100,000 (127).
        const float r = synth_dsp_fx_param(ctx, resonance_1 + k);
        const float q = 10.0f * synth_lerp(synth_dsp_filter_bank_resonance, r < 127.0f ? 2.0f * r : 256.0f);
        c[k] = 1.0f / q;
        gain_glide[k] = synth_dsp_glide(gain_glide[k], synth_dsp_fx_unipolar(ctx, level_1 + k), synth_dsp_fx_glide_block);

        const float f = frequency_glide[k], f2 = f * f;
        // An odd polynomial close to tan(pi f), the warped coefficient of a trapezoidal
        // state-variable filter. It and h are worked out once a block and stay fixed for its
        // samples.
        g[k] = f * (3.1415927f + f2 * (10.108047f + 55.787395f * f2));
        h[k] = 1.0f / ((c[k] + g[k]) * g[k] + 1.0f);
    }

    float* bus = synth_dsp_fx_bus(ctx);
    float* wet = ctx->scratch_a;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float x = bus[i] * 0.125f;
        float sum = 0.0f;
        for (int k = 0; k < filters; ++k)
        {
            // Solves the filter's feedback within the sample, using h, rather than with a
            // one-sample delay. s1 and s2 are the two integrator states, and both must be updated
            // from this same bp.
            const float v = (x - (s1[k] * (c[k] + g[k]) + s2[k])) * h[k] * g[k];
            const float bp = s1[k] + v;
            s1[k] = bp + v;
            s2[k] += 2.0f * g[k] * bp;
            sum += bp * gain_glide[k];
        }
        // The band-pass outputs aren't divided by Q, so a filter's peak gain is Q itself, up to
        // 100,000; the clip bounds the sum despite the 0.125 input scale.
        wet[i] = synth_dsp_soft_clip(sum);
    }

    synth_dsp_fx_dry_wet(bus, wet, &mix_glide, synth_dsp_fx_unipolar(ctx, dry_wet));
}
