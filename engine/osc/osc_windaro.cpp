#include "engine/osc/osc_windaro.h"

#include "engine/dsp_common.h"
#include "engine/fx/soft_clip.h"
#include "engine/osc/osc_basic.h"
#include "engine/osc/osc_wind_models.h"
#include "engine/random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float two_pi = 6.28318531f;
constexpr float pi = 3.14159265f;
constexpr float breath_lag = float(synth_smoothing_sample_25ms_exact);
constexpr float output_lag = synth_smoothing_sample_100ms;
constexpr float length_lag = 0.9305503f;
constexpr float bore_mod_lag = 0.18325958f;
constexpr float crossfade_step = 0.00083333f; // 1,200 samples
constexpr float min_increment = 1.0f / 2048.0f;
// How fast the breath the bore is blown with may fall, per block: 60 dB in
// 150 ms, a sixth of the pace of the voice's gain ramp.
constexpr float release_fall = 0.95499259f;

constexpr float growl_ratio[7] = {0.5f, 0.5625f, 0.625f, 0.6666667f, 0.75f, 0.8333333f, 1.0f};
constexpr float growl_octave[5] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

// The integer nearest to x, halves away from zero.
int nearest(float x)
{
    return int(x < 0.0f ? x - 0.5f : x + 0.5f);
}

float clamp01(float x)
{
    return synth_clamp(x, 0.0f, 1.0f);
}

// tan(w) for 0 <= w < pi/2 by a short polynomial, reflected above pi/4.
float tan_poly(float w)
{
    const auto p = [](float l) { return l * (1.0f + l * l * (0.31755f + 0.2033f * l * l)); };
    return w < 0.25f * pi ? p(w) : 1.0f / p(0.5f * pi - w);
}

void tune(synth_dsp_osc_windaro::one_pole_t& f, float g)
{
    f.g = g;
    f.inverse = 1.0f / (1.0f + g);
}

float run_one_pole(synth_dsp_osc_windaro::one_pole_t& f, float in)
{
    const float out = (f.g * in + f.s) * f.inverse;
    f.s += 2.0f * f.g * (in - out);
    return out;
}

float cubic_clip(float u)
{
    if (u < -1.0f)
        return -1.0f;
    if (u > 1.0f)
        return 1.0f;
    return 1.5f * u - 0.5f * u * u * u;
}

// The two loss-filter cutoffs (a, b) of a bore note at a loss position, as
// fractions of the sample rate.
struct loss_cutoffs_t
{
    float a, b;
};

loss_cutoffs_t loss_cutoffs(float bore_note, float loss_position, float s, float breath, float h10)
{
    const auto held = [](float v) { return synth_clamp(clamp01(v), 0.00041666668f, 0.33333334f); };
    const float x = bore_note / 127.0f + loss_position;
    return {held(x * (s + 0.10208333f) + s + 0.020833334f * breath - 0.0033333339f),
            held(x * (s + 0.10208333f) + 0.022916667f * h10 + s + 0.047916666f * breath - 0.012395834f)};
}

// Phase lag, in radians, of the one-pole of tan(pi cutoff) at w radians per
// sample: g (1 + 1/z) / ((1 + g) + (g - 1) / z).
float one_pole_lag(float g, float w)
{
    return 0.5f * w + std::atan2((1.0f - g) * std::sin(w), (1.0f + g) + (g - 1.0f) * std::cos(w));
}

// The same of the all-pass stage, its output averaged with its input.
float allpass_half_lag(float k, float w)
{
    return 0.5f * (w - 2.0f * std::atan2(k * std::sin(w), 1.0f + k * std::cos(w)));
}

// The same of a stage of that lag that lets 1 % of its input past it.
float leak_lag(float lag)
{
    return -std::atan2(-0.99f * std::sin(lag), 0.01f + 0.99f * std::cos(lag));
}

// How far, in samples, the bore's loss filters of the given topology delay
// a tone of w radians per sample.
float loss_delay(int topology, loss_cutoffs_t c, float w)
{
    const float gb = tan_poly(pi * c.b);
    float lag;
    switch (topology)
    {
    case 2: lag = leak_lag(one_pole_lag(gb, w)); break;
    case 3: lag = leak_lag(one_pole_lag(gb, w)) + one_pole_lag(tan_poly(pi * c.a), w); break;
    case 4: lag = leak_lag(allpass_half_lag((gb - 1.0f) / (gb + 1.0f), w)) + one_pole_lag(tan_poly(pi * c.a), w); break;
    default: lag = leak_lag(allpass_half_lag((gb - 1.0f) / (gb + 1.0f), w)); break;
    }
    return lag / w;
}

// How sharp each voicing sounds, in 1/10 cent, by the breath (the level 0.25,
// 0.5, 0.75, 1) and the key (32, 36, .. 104), its tone bytes at their
// defaults and its loss filters' delay held to that at full breath: the reed
// closes as the breath falls, and the note goes flat, most in the high keys.
// Measured (the mean over two noise seeds); the pitch trim learns the rest.
// Where a voicing wavers by tens of cents from moment to moment (the Flute
// under key 44 at full breath) the table holds the voicing's own tuning.
constexpr int pull_keys = 19, pull_breaths = 4;
constexpr int16_t breath_pull[synth_osc_windaro_presets][pull_breaths][pull_keys] = {
    {{495, 495, 502, 513, 513, 495, 476, 463, 471, 584, 621, 665, 549, 466, 597, 574, 574, 574, 574},
     {330, 330, 330, 351, 351, 330, 313, 297, 301, 373, 400, 482, 431, 380, 295, 213, 349, 288, 288},
     {165, 165, 169, 179, 179, 175, 163, 142, 139, 160, 184, 270, 238, 208, 170, 126, 141, 127, 127},
     {-6, -6, -6, -13, 16, -4, -4, -9, 3, -2, -26, 2, -2, -3, 4, 6, 5, -4, -4}},
    {{113, 113, 113, 120, 93, 102, 72, 48, 23, -10, -36, -82, -146, -185, -198, -227, -293, -274, -304},
     {144, 144, 144, 121, 11, -8, -27, -24, -18, -21, -20, -34, -69, -100, -109, -109, -111, -122, -172},
     {133, 133, 133, -45, -49, -8, -14, -10, -15, -35, -39, -44, -55, -58, -60, -60, -50, -36, -38},
     {0, 0, 0, 0, 0, -15, -11, -3, -1, -7, 1, 1, -1, 5, 4, -1, -6, -4, -6}},
    {{-851, -642, -731, -750, -763, -791, -836, -915, -1069, -1237, -1373, -1351, -1351, -1351, -1351, -1351, -1351, -1351, -1351},
     {-324, -310, -302, -306, -302, -303, -293, -279, -336, -435, -550, -676, -774, -877, -877, -877, -877, -877, -877},
     {-88, -146, -142, -118, -91, -82, -25, -20, -80, -115, -140, -154, -160, -189, -403, -555, -555, -555, -555},
     {7, 5, 8, 8, 4, 1, 7, 3, 3, -4, 2, -1, 2, -6, -6, -7, -7, -7, -7}},
    {{-139, -139, -139, -139, 65, -127, -219, -312, -405, -539, -714, -800, -800, -983, -983, -983, -983, -983, -983},
     {-523, -342, -187, -123, -121, -142, -157, -201, -243, -328, -441, -408, -408, -550, -550, -550, -703, -703, -703},
     {-281, -247, -168, -74, -50, -71, -71, -93, -107, -145, -168, -169, -256, -368, -285, -359, -309, -309, -309},
     {-8, -11, -7, -7, 2, -4, 4, -2, 6, 1, -4, -9, -5, -6, -7, -9, 72, -45, -45}}
};

// The keys where each voicing speaks steadily, at every breath from half the
// level up; beyond them the trim would chase a wavering note and set it
// hunting.
constexpr float trimmed_range[synth_osc_windaro_presets][2] = {{36.0f, 100.0f}, {44.0f, 104.0f}, {32.0f, 84.0f}, {40.0f, 84.0f}};

float pull_cents(int preset, float note, float level)
{
    const float at_key = synth_clamp((note - 32.0f) / 4.0f, 0.0f, float(pull_keys - 1));
    const float at_breath = synth_clamp(level * 4.0f - 1.0f, 0.0f, float(pull_breaths - 1));
    const int k = std::min(int(at_key), pull_keys - 2), b = std::min(int(at_breath), pull_breaths - 2);
    const float tk = at_key - float(k), tb = at_breath - float(b);
    const int16_t(&t)[pull_breaths][pull_keys] = breath_pull[preset];
    const float low = float(t[b][k]) + tk * float(t[b][k + 1] - t[b][k]);
    const float high = float(t[b + 1][k]) + tk * float(t[b + 1][k + 1] - t[b + 1][k]);
    return 0.1f * (low + tb * (high - low));
}

} // namespace

// What every sample of a block shares.
struct windaro_block_t
{
    float beta;
    float stiffness;
    float opening;
    float depth;      // bore-length modulation depth D
    float am;         // a
    float growl;      // G
    float level;      // lambda
    float q1, q2;
    int topology;
    int mod_source;
    bool jet;
    bool am_inverted;
    float h1, h7;
};

synth_dsp_osc_windaro::synth_dsp_osc_windaro()
{
    std::memset(static_cast<void*>(set), 0, sizeof set);
    record = &synth_osc_windaro_records[0];
    for (bore_set_t& b : set)
    {
        b.tone_gain = 1.0f;
        b.tone_factor = 1.0f;
    }
    fade_in = 1.0f;
    fade_out = 0.0f;
    fade_step = 0.0f;
    active = 0;
    crossfading = 0;
    switch_pending = 0;
    preset_in_force = 255;
    noise1 = noise2 = breath = breath_previous = 0.0f;
    std::memset(envelope, 0, sizeof envelope);
    gate = gain = loss = noise = growl = am = 0.0f;
    held_breath = 0.0f;
    release_gain = 1.0f;
    played = followed = -1.0f;
    std::fill(trimmed, trimmed + trimmed_count, -1.0f);
}

void synth_dsp_osc_windaro::attach_memory(void* work_memory)
{
    float* rings = static_cast<float*>(work_memory);
    std::memset(rings, 0, 4 * synth_osc_windaro_ring * sizeof(float));
    for (int i = 0; i < 2; ++i)
    {
        bore_set_t& b = set[i];
        b.ring_a = rings + (2 * i) * synth_osc_windaro_ring;
        b.ring_b = rings + (2 * i + 1) * synth_osc_windaro_ring;
        b.size_a = b.size_b = synth_osc_windaro_ring;
        b.write_a = b.write_b = 0;
        b.bore_mod_c = bore_mod_lag;
    }
    fade_step = crossfade_step;
    std::memset(envelope, 0, sizeof envelope);
}

float synth_dsp_osc_windaro::run_set(bore_set_t& b, float x, float E, const windaro_block_t& k, float growl_inc)
{
    // Growl: the breath amplitude-modulated by a slow sine.
    b.growl_phase += growl_inc;
    b.growl_phase -= float(int(b.growl_phase));
    const float s = synth_dsp_osc_sine_at(b.growl_phase);
    float y = (k.growl * s + 1.0f) * x;

    // Loss filtering of the bore's return.
    const float ra = b.read_a;
    float d;
    const auto allpass = [&b](float in) {
        const float v = in - b.allpass_z * b.allpass_k;
        const float ap = (b.allpass_z + in + b.allpass_k * v) * 0.5f;
        b.allpass_z = v;
        return ap;
    };
    switch (k.topology)
    {
    case 2: {
        const float lp = run_one_pole(b.loss_b, ra);
        d = 0.01f * (ra - lp) + lp;
        break;
    }
    case 3: {
        const float lp = run_one_pole(b.loss_b, ra);
        d = run_one_pole(b.loss_a, 0.01f * (ra - lp) + lp);
        break;
    }
    case 4: {
        const float ap = allpass(ra);
        d = run_one_pole(b.loss_a, 0.01f * (ra - ap) + ap);
        break;
    }
    default: {
        const float ap = allpass(ra);
        d = 0.01f * (ra - ap) + ap;
        break;
    }
    }
    d *= k.beta - 0.05f * k.level;

    // The reed: the pressure difference opens or closes it.
    const float delta = y - (d - b.read_b);
    const float o = synth_clamp(delta * k.stiffness + k.opening, -1.0f, 1.0f);
    y -= delta * 0.5f * (synth_dsp_soft_clip(2.0f * o + 0.5f) + o);

    float g;
    if (k.jet)
    {
        const float u = cubic_clip(y - 0.5f * k.h7);
        b.highpass += (u - d - b.highpass) * b.highpass_c;
        g = u - d - b.highpass;
    }
    else
    {
        const float u = k.q1 * synth_dsp_soft_clip(k.q2 * y);
        b.highpass += (u - b.highpass) * b.highpass_c;
        g = u - b.highpass - d;
    }

    // Tone: a first-order shelf, gain and its inverse around it.
    g *= b.tone_gain;
    const float e1 = (g - b.tone_state) * b.tone_c;
    const float feed = (e1 + b.tone_state) * b.tone_factor;
    b.tone_state = g + e1;

    float source = 0.0f;
    switch (k.mod_source)
    {
    case 3: source = s * s; break;
    case 2: source = synth_dsp_soft_clip(2.5f * y); break;
    case 1: source = synth_dsp_soft_clip(std::fabs(2.5f * delta)); break;
    default: break;
    }
    b.bore_mod = (b.bore_mod - source) * b.bore_mod_c + source;

    b.length = (b.length - b.target) * length_lag + b.target;
    float stretch = 1.0f + k.depth * b.bore_mod;
    if (!(stretch >= 0.001f))
        stretch = 0.001f;
    const float len = b.length * stretch;
    const float len_b = len * k.h1 > 4.0f ? len * k.h1 : 4.0f;
    const float len_a = std::fmax(len - len * k.h1 + b.loss_retune, b.line_a_floor);

    b.read_b = synth_osc_hermite_read(b.ring_b, b.size_b, b.write_b, len_b);
    b.ring_b[b.write_b] = d;
    b.write_b = (b.write_b + 1) & (b.size_b - 1);
    b.read_a = synth_osc_hermite_read(b.ring_a, b.size_a, b.write_a, len_a);
    // A non-finite value must not circulate for ever.
    b.ring_a[b.write_a] = std::isfinite(feed) ? synth_clamp(feed, -64.0f, 64.0f) : 0.0f;
    b.write_a = (b.write_a + 1) & (b.size_a - 1);

    float m = (delta + 1.0f) * (d - b.read_b);
    if (k.am_inverted)
        m = -m;
    float out = k.am * m + (d - b.read_b);
    return k.jet ? out * (E + 0.1f) : out * 0.5f;
}

void synth_dsp_osc_windaro::process(synth_dsp_osc_ctx_t* ctx)
{
    namespace byte = synth_osc_windaro_byte;
    const auto glide = [](float& s, float x) { s = (s - x) * synth_osc_block_lag + x; };
    glide(loss, synth_unipolar(synth_osc_param(ctx, byte::loss_filter)));
    glide(noise, synth_unipolar(synth_osc_param(ctx, byte::noise)));
    glide(growl, synth_unipolar(synth_osc_param(ctx, byte::growl)));
    glide(am, synth_unipolar(synth_osc_param(ctx, byte::am_depth)));

    const uint8_t preset = ctx->params[byte::preset];
    if (preset != preset_in_force)
    {
        record = &synth_osc_windaro_records[preset < synth_osc_windaro_presets ? preset : 0];
        for (bore_set_t& b : set)
        {
            std::memset(b.ring_a, 0, b.size_a * sizeof(float));
            std::memset(b.ring_b, 0, b.size_b * sizeof(float));
            b.write_a = b.write_b = 0;
        }
        std::memset(envelope, 0, sizeof envelope);
        preset_in_force = preset;
    }
    const float* h = record->h;
    const auto T = [this](int t, int note) { return record->table[t][note]; };

    float note = synth_osc_note(ctx);
    note = synth_clamp(note, 1.0f, 127.0f);
    const float n = synth_clamp(note, 32.0f, 104.0f);
    const int H = nearest(n);
    const float I = synth_clamp(n - 12.0f + 24.0f * h[24] + T(0, int(n)) + 12.0f * float(nearest(2.0f * h[23] - 1.0f)),
                          32.0f, 116.0f);
    const float inc_I = synth_osc_increment(I);
    // When the level falls fast (a note-off with no release, a stolen voice's
    // softer note), the reed would stop at once as the breath crosses the
    // least it speaks at, 12 dB or more in a millisecond at the high keys,
    // where the bore rings shortest. The bore is blown with a breath that
    // falls no faster than release_fall, and the output fades by the level
    // over that breath instead: the note fades as the level does, and by the
    // time the reed stops it is 60 dB down.
    const float played_level = clamp01(ctx->level);
    held_breath = std::fmax(played_level, held_breath * release_fall);
    if (held_breath < 1e-6f)
        held_breath = 0.0f;
    const float lambda = held_breath;
    const float release_from = release_gain;
    release_gain = lambda > 0.0f ? played_level / lambda : 1.0f;
    const float release_step = (release_gain - release_from) * (1.0f / synth_block_size);
    const int voicing = preset < synth_osc_windaro_presets ? preset : 0;
    const float P = (1.0f / (inc_I > min_increment ? inc_I : min_increment) - 1.0f) *
                    std::exp2(pull_cents(voicing, n, lambda) * (1.0f / 1200.0f));
    const float B = inc_I < min_increment ? 0.0f : lambda;

    windaro_block_t k;
    const float beta0 = synth_dsp_soft_clip(two_pi * h[0] - pi);
    k.beta = synth_clamp(beta0 + (beta0 > 0.0f ? 1.0f : (beta0 < 0.0f ? -1.0f : 0.0f)) * 0.25f * T(1, H), -1.0f, 1.0f);
    k.stiffness = 0.5f * h[40] * B + h[25];
    k.opening = 0.75f * h[19] + 0.16f;
    const float Lpos = clamp01((loss - 0.5f) * h[40] + 0.25f * T(4, H));
    const float Lpos_tuned = clamp01(0.25f * T(4, H)); // the loss byte centred, as T0 was voiced
    k.depth = clamp01(h[5] - 0.25f * lambda * lambda * (2.0f * clamp01(T(3, H) + h[39]) - 1.0f));
    k.am = clamp01(2.0f * am - 1.0f + h[11]);
    const float gd = clamp01(growl + h[2] + T(2, H));
    k.growl = gd * gd * gd * gd;
    const float Z = clamp01(noise + h[16]);
    const float c = synth_clamp(2.0f * h[22] - 1.0f, -0.999f, 0.999f);
    const float tone_gain = std::sqrt((1.0f - c) / (1.0f + c));
    const float tone_factor = std::sqrt((1.0f + c) / (1.0f - c));
    k.q1 = 1.759f - 0.558f * h[7];
    k.q2 = 0.641f + 0.558f * h[7];
    const float hp_c = two_pi * synth_clamp(h[14] * h[14] * 0.0020833334f + 0.00010416667f, 2.0833333e-5f, 0.14791666f);
    const float c1 = two_pi * synth_clamp(h[17] * h[17] * 0.125f + 0.010416667f, 2.0833333e-5f, 0.14791666f);
    const float c2 = two_pi * synth_clamp(h[18] * h[18] * 0.072916664f + 0.00041666668f, 2.0833333e-5f, 0.14791666f);
    k.level = lambda;
    k.topology = nearest(4.0f * h[8] + 1.0f);
    const float s_breath = (h[9] + lambda) * 0.025f;
    const float s_full_breath = (h[9] + 1.0f) * 0.025f;
    k.mod_source = nearest(3.0f * h[6]);
    k.jet = h[15] >= 0.5f;
    k.am_inverted = h[12] < 0.5f;
    k.h1 = h[1];
    k.h7 = h[7];
    // The tuning table holds the notes in tune at full breath with the tone
    // bytes centred; elsewhere the reed and the bore's filters pull the
    // pitch by a few cents (up to 13 at loss 127), and a pitch trim hears the
    // note and stretches the bore to match. It listens again whenever the
    // note played, the breath or a tone byte moves; while the note bends or
    // has vibrato it hears it against the moving pitch.
    if (played < 0.0f || synth_osc_trigger_fired(ctx, 1))
        played = n;
    if (n != followed)
    {
        trim.follow(1.0f / synth_osc_increment(n));
        followed = n;
    }
    const float heard_at[trimmed_count] = {played, loss, noise, growl, am, lambda, float(preset)};
    if (!std::equal(heard_at, heard_at + trimmed_count, trimmed))
    {
        trim.wake();
        std::copy(heard_at, heard_at + trimmed_count, trimmed);
    }
    const float trimmed_P = P * (1.0f + trim.share()); // the bore glides to the trimmed length
    // Only over the keys where the voicing speaks steadily (beyond them the
    // harmonics waver apart and the trim would chase the wrong one), by the
    // note played: a tuning or a bend that takes it a little past the edge
    // keeps its trim.
    const bool speaks = played >= trimmed_range[voicing][0] && played <= trimmed_range[voicing][1];
    const bool listening = trim.listening() && lambda > 0.0f && speaks;
    for (bore_set_t& b : set)
    {
        b.tone_c = c;
        b.tone_gain = tone_gain;
        b.tone_factor = tone_factor;
        b.highpass_c = hp_c;
    }

    // A new note is tuned into the idle set and faded in; one that arrives
    // while a fade runs waits for it to end.
    if (synth_osc_trigger_fired(ctx, 1) || switch_pending)
    {
        if (crossfading)
            switch_pending = 1;
        else
        {
            switch_pending = 0;
            active ^= 1;
            bore_set_t& b = set[active];
            b.note = I;
            b.increment = inc_I;
            b.growl_increment = synth_osc_increment(n);
            b.target = trimmed_P;
            fade_in = 0.0f;
            fade_out = 1.0f;
            crossfading = 1;
        }
    }
    if (!crossfading)
        set[active].target = trimmed_P; // bends glide through the bore

    const float ratio = growl_ratio[nearest(6.0f * clamp01(h[3]))] * growl_octave[nearest(4.0f * clamp01(h[4]))];
    float growl_inc[2];
    for (int i = 0; i < 2; ++i)
    {
        bore_set_t& b = set[i];
        const loss_cutoffs_t c = loss_cutoffs(b.note, Lpos, s_breath, B, h[10]);
        const float gb = tan_poly(pi * c.b);
        tune(b.loss_b, gb);
        b.allpass_k = (gb - 1.0f) / (gb + 1.0f);
        tune(b.loss_a, tan_poly(pi * c.a));
        // The tuning table holds the notes in tune at full breath with the
        // loss byte centred; with the byte moved, or less breath (which
        // closes the filters), the loss filters delay the note by more or
        // less, and the line before them gives or takes back the difference
        // at the note's own frequency (every path round the bore passes both).
        b.loss_retune = 0.0f;
        if ((Lpos != Lpos_tuned || B != 1.0f) && b.growl_increment > 0.0f) // a set never tuned has no note
        {
            const float w = two_pi * b.growl_increment;
            b.loss_retune = loss_delay(k.topology, loss_cutoffs(b.note, Lpos_tuned, s_full_breath, 1.0f, h[10]), w) -
                            loss_delay(k.topology, c, w);
        }
        // Line A is at least 4 samples, and what the retune adds comes on
        // top even there.
        b.line_a_floor = 4.0f + std::fmax(b.loss_retune, 0.0f);
        growl_inc[i] = b.growl_increment * ratio;
    }

    // The breath: a glide on the level with an attack boost, and filtered
    // noise that the breath itself reduces.
    const float target_gain = T(5, H);
    const float target_gate = ctx->level > 0.0f ? 1.0f : 0.0f;
    for (int j = 0; j < synth_block_size; ++j)
    {
        breath = (breath - lambda) * breath_lag + lambda;
        float E = (breath > breath_previous ? (breath - breath_previous) * 0.998f : 0.0f) +
                  std::fmin(std::sqrt(1.4f * breath), 1.0f);
        if (E < 0.0001f)
            E = 0.0f;
        breath_previous = breath;
        envelope[j] = E;
        const float u = (1.0f - std::sqrt(breath) * h[41]) * synth_random_bipolar(synth_random());
        noise1 += (u - noise1) * c1;
        noise2 += (noise1 - noise2) * c2;
        const float x = std::sqrt(1.4f * E) * Z * (noise1 - noise2) + E * (1.0f - 0.1f * Z);

        const float out0 = run_set(set[0], x, E, k, growl_inc[0]);
        const float out1 = run_set(set[1], x, E, k, growl_inc[1]);
        const float now = active == 0 ? out0 : out1, other = active == 0 ? out1 : out0;

        if (crossfading)
        {
            fade_out -= fade_step;
            fade_in += fade_step;
            if (fade_out <= 0.00001f || fade_in >= 1.0f)
            {
                fade_out = 0.0f;
                fade_in = 1.0f;
                crossfading = 0;
            }
        }
        gate = (gate - target_gate) * output_lag + target_gate;
        gain = (gain - target_gain) * output_lag + target_gain;
        ctx->output[j] = (1.0f + gain) * gate * (release_from + release_step * float(j + 1)) * (fade_in * now + fade_out * other);
    }
    if (listening)
        for (int j = 0; j < synth_block_size; ++j)
            trim.hear(ctx->output[j], 0.003f); // 1 % of a note's usual level
}
