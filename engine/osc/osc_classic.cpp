#include "engine/osc/osc_classic.h"

#include "common/const_math.h"
#include "engine/dsp_common.h"
#include "engine/fx/soft_clip.h"
#include "engine/osc/osc_basic.h"
#include "engine/osc/osc_tables.h"
#include "engine/tables.h"

namespace {

constexpr float meow_increment_lag = 0.9305503f;
constexpr float meow_control_lag = synth_smoothing_sample_50ms;
constexpr float max_carrier_increment = 0.5f;

} // namespace

void synth_dsp_osc_meow::process(synth_dsp_osc_ctx_t* ctx)
{
    const float inc = synth_osc_target_increment(ctx);
    const float r = 3.0f + synth_unipolar(synth_osc_param(ctx, synth_osc_meow_byte::index));
    const float f = synth_unipolar(synth_osc_param(ctx, synth_osc_meow_byte::feedback));
    const float x = synth_unipolar(synth_osc_param(ctx, synth_osc_meow_byte::crossfade));
    for (int j = 0; j < synth_block_size; ++j)
    {
        increment = (increment - inc) * meow_increment_lag + inc;
        ratio = (ratio - r) * meow_control_lag + r;
        depth = (depth - f) * meow_control_lag + f;
        mix = (mix - x) * meow_control_lag + x;
        const float m = synth_dsp_osc_bl_saw_step(base_phase, base_pending, increment);
        // The carrier runs at 1 + R times the base, R swung by up to +-F by
        // the base sawtooth.
        float c = (ratio * (depth * (2.0f * m - 1.0f) + 1.0f) + 1.0f) * increment;
        // High notes would push the carrier past half the sample rate, where
        // the sawtooth step no longer wraps and grows without bound.
        if (c > max_carrier_increment)
            c = max_carrier_increment;
        const float k = synth_dsp_osc_bl_saw_step(carrier_phase, carrier_pending, c);
        ctx->output[j] = 0.5f * (mix * (2.0f * k - 1.0f) + (1.0f - mix) * (2.0f * m - 1.0f));
    }
}

// ---------------------------------------------------------------------------
// Drawbar organ

namespace {

constexpr float lowest_wheels[12] = {0.000681089761f, 0.000721544726f, 0.000764840166f, 0.000810185156f,
                                     0.000858333311f, 0.000909090915f, 0.000963541679f, 0.00102083338f,
                                     0.00108108111f,  0.00114583329f,  0.00121376815f,  0.00128571433f};

// Every wheel is twice the one an octave below, up to the top (90): the top
// seven continue the doubling too, so that each wheel is higher than the one
// before it.
constexpr synth_table_t<float, synth_osc_organ_wheels> make_wheels()
{
    synth_table_t<float, synth_osc_organ_wheels> t{};
    for (int w = 0; w < 12; ++w)
        t.v[w] = lowest_wheels[w];
    for (int w = 12; w <= 90; ++w)
        t.v[w] = 2.0f * t.v[w - 12];
    t.v[91] = 0.0f;
    return t;
}

// Registrations as the nine drawbar digits, 16' first.
constexpr const char* registration_text[synth_osc_organ_registrations] = {
    "888000000", "888000004", "888000008", "888000808", "808080808", "808000008", "808800008", "808808008",
    "808808000", "838000000", "838600000", "888800000", "888800008", "088800808", "088000888", "880000888",
    "800008888", "000000888", "800000008", "800000000", "880000000", "800800000", "808880000", "888110000",
    "888630000", "688600000", "082600000", "004800000", "004370000", "005320000", "004432000", "005403000",
    "008008000", "008808008", "008800006", "608807006", "868600006", "888400080", "888040000", "008740000",
    "008030000", "008080840", "088800880", "888888888", "848848448", "888877666", "888804664", "768878667",
    "008875400", "004675300", "004685300", "005644320", "006644322", "006554322", "004544222", "004544220",
    "004545440", "006845433", "006876540", "006888654", "008408004", "608088000", "635800000", "856000008",
    "850000058", "858855557", "884455678", "885324588", "435434334", "336866330", "427866244", "327645222",
    "005642200", "004423220", "007373430", "003800460"};

constexpr synth_osc_organ_registration_table_t make_registrations()
{
    synth_osc_organ_registration_table_t t{};
    for (int r = 0; r < synth_osc_organ_registrations; ++r)
        for (int j = 0; j < synth_osc_organ_drawbars; ++j)
            t.v[r][j] = uint8_t(registration_text[r][j] - '0');
    return t;
}

constexpr synth_table_t<float, 10> make_loudness()
{
    synth_table_t<float, 10> t{};
    for (int p = 1; p <= 8; ++p)
        t.v[p] = float(synth_const_math::pow(10.0, -3.0 * (8 - p) / 20.0));
    t.v[9] = 1.0f;
    return t;
}

constexpr int drawbar_offset[synth_osc_organ_drawbars] = {-12, 7, 0, 12, 19, 24, 28, 31, 36};
constexpr int click_drawbar = 7; // 1 1/3'
constexpr float silent_registration = 1e-5f;

constexpr float wheel_lag = 0.97161883f;
// A wheel falling silent (a note-off, a stolen voice's note out of range)
// fades over 2 ms rather than the 0.7 ms its rise takes: faster, it clicks.
constexpr float wheel_release_lag = 0.98963f;
constexpr float drive_lag = synth_smoothing_sample_100ms;
constexpr float click_decay = 0.75850946f;
constexpr float percussion_decay = synth_smoothing_block_50ms;
constexpr float four_over_pi = 1.2732395f;
constexpr float third_harmonic = 0.42441317f; // 4 / (3 pi)
constexpr float fifth_harmonic = 0.2546479f;  // 4 / (5 pi)

} // namespace

constexpr synth_table_t<float, synth_osc_organ_wheels> synth_osc_organ_wheel_increment = make_wheels();
constexpr synth_osc_organ_registration_table_t synth_osc_organ_registration = make_registrations();
constexpr synth_table_t<float, 10> synth_osc_organ_drawbar_loudness = make_loudness();

synth_osc_organ_wheel_set_t synth_osc_organ_wheel_set(int note)
{
    synth_osc_organ_wheel_set_t set{};
    for (int j = 0; j < synth_osc_organ_drawbars; ++j)
    {
        // Fold back into the wheel range an octave at a time.
        int w = note - synth_osc_organ_low_note + drawbar_offset[j];
        while (w < 0)
            w += 12;
        while (w > 90)
            w -= 12;
        int e = 0;
        while (e < set.count && set.wheel[e] != w)
            ++e;
        if (e == set.count)
        {
            set.wheel[e] = uint8_t(w);
            ++set.count;
        }
        set.drawbars[e] = uint16_t(set.drawbars[e] | (1u << j));
    }
    return set;
}

void synth_dsp_osc_tonewheel_organ::process(synth_dsp_osc_ctx_t* ctx)
{
    namespace byte = synth_osc_organ_byte;
    const float note = synth_osc_note(ctx);
    const float L = ctx->level;
    const auto lag = [](float& s, float x) { s = (s - x) * synth_osc_block_lag + x; };
    lag(preset, synth_unipolar(synth_osc_param(ctx, byte::preset)));
    lag(mix, synth_unipolar(synth_osc_param(ctx, byte::mix)));
    lag(gain, synth_unipolar(synth_osc_param(ctx, byte::gain)));
    lag(click_level, synth_unipolar(synth_osc_param(ctx, byte::click_level)));
    const float perc = synth_bipolar(synth_osc_param(ctx, byte::perc_level));
    lag(perc_level, perc < 0.0f ? -perc : perc);
    const int perc_drawbar = perc >= 0.0f ? 3 : 4; // 4' or 2 2/3'

    // The registration between two neighbouring presets, blended with the
    // custom drawbars.
    const float x = 75.0f * preset;
    int row = int(x);
    row = row < 0 ? 0 : (row > 75 ? 75 : row);
    const float f = x - float(row);
    for (int j = 0; j < synth_osc_organ_drawbars; ++j)
    {
        const float a = float(synth_osc_organ_registration.v[row][j]) * 0.125f;
        const float b = float(synth_osc_organ_registration.v[row + 1][j]) * 0.125f;
        const float p = a + (b - a) * f;
        const float d = p + (synth_unipolar(synth_osc_param(ctx, byte::drawbar0 + j)) - p) * mix;
        lag(drawbar[j], d);
    }

    if (ctx->onset)
    {
        last_note = 0;
        percussion = 3.0f * perc_level * perc_level;
    }
    // Notes outside 24..96 (and a NaN pitch) silence every drawbar.
    const bool in_range = note >= float(synth_osc_organ_low_note) && note <= float(synth_osc_organ_high_note);
    int K = synth_osc_organ_low_note;
    float fine = 1.0f;
    if (in_range)
    {
        K = int(note);
        int i = int(256.0f * (note - float(K)));
        fine = pitch_increment_fine[i > 255 ? 255 : i];
    }
    else if (note > float(synth_osc_organ_high_note))
        K = synth_osc_organ_high_note;
    if (K != last_note)
    {
        click = 3.0f * click_level * click_level;
        last_note = uint8_t(K);
    }

    float a[synth_osc_organ_drawbars];
    float sum = 0.0f;
    for (int j = 0; j < synth_osc_organ_drawbars; ++j)
    {
        a[j] = in_range ? synth_lerp(synth_osc_organ_drawbar_loudness, 8.0f * drawbar[j]) : 0.0f;
        sum += a[j];
    }
    click *= click_decay;
    percussion *= percussion_decay;
    // The drawbar lags approach 0 without reaching it: below this the
    // registration counts as empty, and no click or percussion sounds.
    if (in_range && sum > silent_registration)
    {
        a[click_drawbar] += click;
        a[perc_drawbar] += percussion;
    }

    const synth_osc_organ_wheel_set_t set = synth_osc_organ_wheel_set(K);
    float target[synth_osc_organ_drawbars] = {};
    float low_target[2] = {};
    int lows = 0;
    for (int e = 0; e < set.count; ++e)
    {
        float amp = 0.0f;
        for (int j = 0; j < synth_osc_organ_drawbars; ++j)
            if (set.drawbars[e] & (1u << j))
                amp += a[j];
        entry_increment[e] = synth_osc_organ_wheel_increment[set.wheel[e]] * fine;
        target[e] = amp;
        if (set.wheel[e] < 12 && lows < 2)
        {
            low_increment[lows] = entry_increment[e];
            low_target[lows] = amp;
            ++lows;
        }
    }
    // Low wheels sound as rounded squares: their fundamentals and the whole
    // note are scaled by 4 / pi, their odd harmonics added below.
    const float scale = L / 9.0f * (lows > 0 ? four_over_pi : 1.0f);
    for (float& t : target)
        t *= scale;
    const float low3[2] = {low_target[0] * L / 9.0f * third_harmonic, low_target[1] * L / 9.0f * third_harmonic};
    const float low5[2] = {low_target[0] * L / 9.0f * fifth_harmonic, low_target[1] * L / 9.0f * fifth_harmonic};

    // Within a block each wheel glides one way, towards its target.
    float wheel_glide[synth_osc_organ_drawbars];
    for (int e = 0; e < synth_osc_organ_drawbars; ++e)
        wheel_glide[e] = target[e] < amplitude[e] ? wheel_release_lag : wheel_lag;

    const float g = 0.9f - 0.9f * (1.0f - gain) * (1.0f - gain);
    const synth_dsp_drive_gain_t dg = synth_dsp_drive_gain_curve(g);

    for (int n = 0; n < synth_block_size; ++n)
    {
        float out = 0.0f;
        // Entries past this note's count fade out on their last wheel.
        for (int e = 0; e < synth_osc_organ_drawbars; ++e)
        {
            phase[e] += entry_increment[e];
            if (phase[e] > 1.0f)
                phase[e] -= 1.0f;
            amplitude[e] = (amplitude[e] - target[e]) * wheel_glide[e] + target[e];
            out += synth_dsp_osc_sine_at(phase[e]) * amplitude[e];
        }
        for (int s = 0; s < 2; ++s)
        {
            low_phase3[s] += 3.0f * low_increment[s];
            if (low_phase3[s] > 1.0f)
                low_phase3[s] -= 1.0f;
            low_phase5[s] += 5.0f * low_increment[s];
            if (low_phase5[s] > 1.0f)
                low_phase5[s] -= 1.0f;
            low_amplitude3[s] = (low_amplitude3[s] - low3[s]) * wheel_lag + low3[s];
            low_amplitude5[s] = (low_amplitude5[s] - low5[s]) * wheel_lag + low5[s];
            out += synth_dsp_osc_sine_at(low_phase3[s]) * low_amplitude3[s] +
                   synth_dsp_osc_sine_at(low_phase5[s]) * low_amplitude5[s];
        }
        drive = (drive - dg.drive) * drive_lag + dg.drive;
        makeup = (makeup - dg.makeup) * drive_lag + dg.makeup;
        ctx->output[n] = makeup * synth_dsp_soft_clip(drive * out);
    }
}
