#include "engine/osc/osc_exciters.h"

#include "common/const_math.h"
#include "engine/cores/core_tables.h"
#include "common/monotone_cubic.h"
#include "engine/osc/exciter_banks.h"
#include "engine/random.h"

#include <atomic>

namespace {

namespace cm = synth_const_math;

constexpr double exciter_low_hz = 32.0;
constexpr double exciter_high_hz = 16038.0;

constexpr double exciter_hz(int i)
{
    return exciter_low_hz * cm::exp(cm::log(exciter_high_hz / exciter_low_hz) * double(i) / 256.0);
}

constexpr double tan_of(double x)
{
    return cm::sin_quarter(x) / cm::cos_quarter(x);
}

constexpr synth_dsp_exciter_table_t make_cutoff()
{
    synth_dsp_exciter_table_t t{};
    for (int i = 0; i <= 256; ++i)
        t.v[i] = float(tan_of(cm::pi * exciter_hz(i) / 48000.0));
    return t;
}

constexpr synth_dsp_exciter_table_t make_normaliser()
{
    synth_dsp_exciter_table_t t{};
    for (int i = 0; i <= 256; ++i)
    {
        const double g = tan_of(cm::pi * exciter_hz(i) / 48000.0);
        t.v[i] = float(1.0 / ((1.0 + g) * (1.0 + g)));
    }
    return t;
}

// The impulse gain is 20160 / f up to the middle and a little more towards
// the top, where the low-pass takes more of the impulse's energy. Only a few
// rows are known; the ratio to 20160 / f is a smooth monotone fit through them.
constexpr int gain_rows = 7;
constexpr double gain_row_index[gain_rows] = {0, 64, 128, 192, 224, 255, 256};
// Given rows of the gain; the row at 64 is 20160 / f exactly.
constexpr double gain_row_value[gain_rows] = {630.0, 0.0, 28.15, 5.989, 2.825, 1.4925, 1.4674};

constexpr synth_dsp_exciter_table_t make_gain()
{
    double ratio[gain_rows]{};
    for (int k = 0; k < gain_rows; ++k)
        ratio[k] = k == 1 ? 1.0 : gain_row_value[k] * exciter_hz(int(gain_row_index[k])) / 20160.0;
    const cm::monotone_cubic_t<gain_rows> fit(gain_row_index, ratio);
    synth_dsp_exciter_table_t t{};
    for (int i = 0; i <= 256; ++i)
        t.v[i] = float(fit(double(i)) * 20160.0 / exciter_hz(i));
    return t;
}

// The built-in banks (the wind bank with its guard bytes, which repeat its
// start) and the banks in use, swapped as a whole so that a reader never
// pairs one bank's data with another's size.
const synth_sample_bank_t builtin_strike{synth_strike_bank, synth_strike_bank_size};
const synth_sample_bank_t builtin_wind{synth_wind_bank, synth_wind_bank_size + synth_wind_bank_guard};
std::atomic<const synth_sample_bank_t*> strike_in_use{&builtin_strike};
std::atomic<const synth_sample_bank_t*> wind_in_use{&builtin_wind};
constexpr float level_glide = 0.9942582f;

// A playback rate 2^((p - 128) / 12) from a rate position p.
float playback_rate(float p)
{
    return synth_dsp_semitone_ratio(p);
}

} // namespace

constexpr synth_dsp_exciter_table_t synth_dsp_exciter_cutoff = make_cutoff();
constexpr synth_dsp_exciter_table_t synth_dsp_exciter_normaliser = make_normaliser();
constexpr synth_dsp_exciter_table_t synth_dsp_exciter_gain = make_gain();

void synth_dsp_install_sample_banks(const synth_sample_bank_t* strike, const synth_sample_bank_t* wind)
{
    strike_in_use.store(strike, std::memory_order_release);
    wind_in_use.store(wind, std::memory_order_release);
}

void synth_dsp_install_builtin_sample_banks()
{
    synth_dsp_install_sample_banks(&builtin_strike, &builtin_wind);
}

synth_sample_bank_t synth_dsp_strike_bank()
{
    const synth_sample_bank_t* b = strike_in_use.load(std::memory_order_acquire);
    return b && b->data ? *b : synth_sample_bank_t{nullptr, 0};
}

synth_sample_bank_t synth_dsp_wind_bank()
{
    const synth_sample_bank_t* b = wind_in_use.load(std::memory_order_acquire);
    return b && b->data ? *b : synth_sample_bank_t{nullptr, 0};
}

void synth_dsp_exciter_lowpass_t::tune(int index)
{
    index = index < 0 ? 0 : (index > 256 ? 256 : index);
    g = synth_dsp_exciter_cutoff[index];
    two = 2.0f;
    n = synth_dsp_exciter_normaliser[index];
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_bow::process(synth_dsp_osc_ctx_t* ctx)
{
    const float timbre = synth_param_value(ctx->params[synth_osc_bow_byte::timbre], ctx->mod_values);
    const float pressure = synth_unipolar(synth_param_value(ctx->params[synth_osc_bow_byte::pressure], ctx->mod_values));
    const float e = pressure * pressure * pressure * pressure;
    const float flip = 0.125f * e + 0.0001f;
    if (ctx->onset)
        telegraph = 0.5f;
    filter.tune(timbre >= 127.0f ? 256 : int(2.0f * timbre));
    for (int j = 0; j < synth_block_size; ++j)
    {
        const float r = float(double(synth_random()) * (1.0 / 2147483648.0)); // 0..2
        if (r - 1.0f < flip)
            telegraph = -telegraph;
        const float x = (r - 1.5f - telegraph) * e + telegraph;
        ctx->output[j] = filter.step(x);
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_wind::process(synth_dsp_osc_ctx_t* ctx)
{
    // The bytes count to 128 at their top (unipolar x 128), so that colour
    // and flow reach byte 8,192 and the jump position 32,767 exactly.
    const auto byte_scale = [ctx](int index) {
        return 128.0f * synth_unipolar(synth_param_value(ctx->params[index], ctx->mod_values));
    };
    const float timbre = byte_scale(synth_osc_wind_byte::timbre);
    const float color = byte_scale(synth_osc_wind_byte::color);
    const float flow = byte_scale(synth_osc_wind_byte::flow);
    const float L = ctx->level;

    const uint32_t increment = uint32_t(playback_rate(0.5625f * timbre + 68.0f) * 131072.0f);
    const uint32_t base = uint32_t(64.0f * color);
    const uint32_t jump = uint32_t(int(255.99219f * flow)) << 17;
    const synth_sample_bank_t bank = synth_dsp_wind_bank();

    constexpr int stage_head[4] = {0, 126, 306, 575};
    constexpr int stage_tail[4] = {125, 305, 574, 1018};
    constexpr float diffusion = 0.625f;

    for (int j = 0; j < synth_block_size; ++j)
    {
        float x = 0.0f;
        if (bank.size >= 2)
        {
            // The read stays inside the bank: a position past its end wraps
            // to its start, as the bank loops seamlessly.
            size_t at = size_t(base) + (phase >> 17);
            if (at + 1 >= bank.size)
                at %= bank.size - 1;
            const float frac = float(phase & 0x1FFFF) * (1.0f / 131072.0f);
            const float a = float(bank.data[at]);
            const float b = float(bank.data[at + 1]);
            x = (a + (b - a) * frac) * (1.0f / 127.0f);
        }
        phase += increment;
        if (synth_random() <= 42949671u)
            phase = jump;

        level = (level - L) * level_glide + L;
        x *= level;

        for (int s = 0; s < 4; ++s)
        {
            const float d = ring[(position + uint32_t(stage_tail[s])) & (ring_size - 1)];
            const float v = x + diffusion * d;
            ring[(position + uint32_t(stage_head[s])) & (ring_size - 1)] = v;
            x = d - diffusion * v;
        }
        position = (position - 1) & (ring_size - 1);
        ctx->output[j] = x;
    }
}

// ---------------------------------------------------------------------------

namespace {

// Sample k of the strike bank at integer position j with fraction f; 0 once
// j has passed the sample's last point (or the sample lies outside the bank).
float strike_sample_at(const synth_sample_bank_t& bank, int k, uint32_t j, float f, bool& playing)
{
    const size_t start = synth_strike_bank_starts[k];
    size_t end = synth_strike_bank_starts[k + 1];
    if (end > bank.size)
        end = bank.size;
    if (bank.data == nullptr || start >= end || size_t(j) + 1 >= end - start)
        return 0.0f;
    playing = true;
    const float a = float(bank.data[start + j]);
    const float b = float(bank.data[start + j + 1]);
    return a + (b - a) * f;
}

} // namespace

void synth_dsp_osc_strike::process(synth_dsp_osc_ctx_t* ctx)
{
    const float T = synth_unipolar(synth_param_value(ctx->params[synth_osc_strike_byte::timbre], ctx->mod_values));
    const float m = synth_unipolar(synth_param_value(ctx->params[synth_osc_strike_byte::mallet], ctx->mod_values));
    const float L = ctx->level;
    const bool trig = ctx->onset || synth_osc_trigger_fired(ctx, ctx->params[synth_osc_strike_byte::trigger]);
    float* out = ctx->output;

    if (m <= 0.33f)
    {
        // Samples: blend two neighbouring recordings, soft (8) to hard (0).
        const float q = 8.0f - 24.0f * m;
        int k = int(q);
        float blend = q - float(k);
        if (k >= 8)
        {
            k = 7;
            blend = 1.0f;
        }
        const uint32_t increment = uint32_t(playback_rate(70.0f * T + 93.0f) * 65536.0f);
        if (trig)
            phase = 0;
        const float target = 3.0f * L;
        if (trig)
            level = target;
        const synth_sample_bank_t bank = synth_dsp_strike_bank();
        for (int j = 0; j < synth_block_size; ++j)
        {
            const uint32_t at = phase >> 16;
            const float f = float(phase & 0xFFFF) * (1.0f / 65536.0f);
            bool playing = false;
            const float a = strike_sample_at(bank, k, at, f, playing);
            const float b = strike_sample_at(bank, k + 1, at, f, playing);
            if (playing)
                phase += increment;
            level = (level - target) * level_glide + target;
            out[j] = (a + (b - a) * blend) * (1.0f / 128.0f) * level;
        }
        return;
    }

    const int index = int(256.0f * T);
    const float A = synth_dsp_exciter_gain[index];
    filter.tune(index);
    const float target = 2.5f * L;
    if (trig)
        level = target;

    if (m < 0.66f)
    {
        // A double strike: a small click at once, the full hit when the
        // countdown ends (63 samples later at the lightest mallet).
        float click = 0.0f;
        if (trig)
        {
            const float d = 3.0f * m - 0.99f;
            click_countdown = 64u + uint32_t(4096.0f * d * d);
            // The click keeps the sign of the draw 0.15 - 0.4u and its
            // power (u uniform: RMS 0.1258), not its size: a size drawn
            // anew at each strike made the same note a different loudness
            // each time, from silence to 0.25.
            click = (synth_random_unipolar(synth_random()) < 0.375f ? 0.1258f : -0.1258f) * A;
        }
        for (int j = 0; j < synth_block_size; ++j)
        {
            float x = j == 0 ? click : 0.0f;
            if (click_countdown > 0 && --click_countdown == 0)
                x = A;
            level = (level - target) * level_glide + target;
            out[j] = filter.step(x * level);
        }
        return;
    }

    // Particles: a run of impulses at random spacing around the interval,
    // shrinking by the envelope.
    if (trig)
    {
        const float u = synth_random_bipolar(synth_random());
        interval = 1.0f - 0.6f * u * u;
        particle_countdown = 0;
        envelope = 1.0f;
    }
    const float decay = 1.0f - 0.5f * (2.98f - 3.0f * m) * (2.98f - 3.0f * m);
    for (int j = 0; j < synth_block_size; ++j)
    {
        float x = 0.0f;
        if (L > 0.0f)
        {
            if (particle_countdown > 0)
                --particle_countdown;
            else
            {
                const float u = synth_random_bipolar(synth_random());
                const float o = 1.05f + 0.5f * u * u;
                if (synth_random_unipolar(synth_random()) < 0.7f)
                {
                    if (synth_random_unipolar(synth_random()) < 0.3f)
                    {
                        interval /= o;
                        if (interval < 0.02f)
                            interval = 0.02f;
                    }
                }
                else
                {
                    interval *= o;
                    if (interval > envelope + 0.25f)
                        interval = envelope + 0.25f;
                }
                particle_countdown = uint32_t(7200.0f * interval);
                const float shaped = 1.0f - (1.0f - envelope) * (1.0f - envelope);
                x = shaped * interval * A;
                envelope *= decay;
            }
        }
        level = (level - target) * level_glide + target;
        out[j] = filter.step(x * level);
    }
}
