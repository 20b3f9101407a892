#include "engine/osc/macro_wind.h"

#include "common/const_math.h"
#include "engine/cores/core_tables.h"
#include "engine/random.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

const uint16_t vemla_loss_table[128] = {
    30,   32,   34,   36,   38,   40,   43,   45,   48,   51,   54,   57,   60,   64,   68,   72,   76,   81,   86,   91,
    96,   102,  108,  114,  121,  129,  136,  144,  153,  162,  172,  182,  193,  204,  216,  229,  243,  258,  273,  289,
    306,  325,  344,  364,  386,  409,  433,  459,  487,  516,  546,  579,  613,  650,  688,  729,  773,  819,  867,  919,
    974,  1032, 1093, 1158, 1227, 1300, 1377, 1459, 1546, 1638, 1735, 1839, 1948, 2064, 2187, 2317, 2454, 2600, 2755, 2867,
    2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867,
    2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867,
    2867, 2867, 2867, 2867, 2867, 2867, 2867, 2867};

namespace {

namespace cm = synth_const_math;

constexpr synth_table_t<int16_t, 257> make_jet()
{
    synth_table_t<int16_t, 257> t;
    for (int i = 0; i <= 256; ++i)
    {
        const double x = i / 128.0;
        const double j = 32767.0 * (x * x * x - x);
        t.v[i] = int16_t(j > 32767.0 ? 32767 : (j < -32767.0 ? -32767 : int(j)));
    }
    return t;
}

// The bow's friction: full grip (the top of the range) while the bow and the
// string nearly move together, falling off as they slip.
constexpr synth_table_t<int16_t, 257> make_bow()
{
    synth_table_t<int16_t, 257> t;
    for (int i = 0; i <= 256; ++i)
    {
        const double b = i / 64.0 + 0.75;
        const double v = 32767.0 / (b * b * b * b);
        t.v[i] = int16_t(v >= 32767.0 ? 32767 : int(cm::round(v)));
    }
    return t;
}

// 16.16 samples.
constexpr uint32_t samples(uint32_t n)
{
    return n << 16;
}

// A value held to a signed 8-bit line sample.
inline int8_t to8(int64_t v)
{
    return int8_t(v < -128 ? -128 : (v > 127 ? 127 : v));
}

inline int32_t clamp16(int64_t x)
{
    return x < -32767 ? -32767 : (x > 32767 ? 32767 : int32_t(x));
}

// 1 - (1 - level)^4 of a level held to 0..1: the breath rises quickly with
// the level.
inline float breath_curve(float level)
{
    const float r = 1.0f - level;
    return 1.0f - r * r * r * r;
}

// A delay line read between the entries `whole` and `whole + 1` behind the
// write position w, `fraction` (0..0xFFFF) of the way to the farther one, in
// 16 bits more than the line's own.
template <typename T, size_t N>
inline int64_t line_read(const T (&line)[N], uint32_t w, uint32_t whole, uint32_t fraction)
{
    static_assert((N & (N - 1)) == 0, "the position wraps by a mask");
    constexpr uint32_t mask = uint32_t(N - 1);
    return (65535 - fraction) * int64_t(line[(w - whole) & mask]) + fraction * int64_t(line[(w - whole - 1) & mask]);
}

constexpr float two_pi = 6.2831853f;

// Phase delay, in samples, of the one-pole low-pass y = (1 - a) x + a y' at
// w radians per sample.
inline float one_pole_delay(float a, float w)
{
    return std::atan2(a * std::sin(w), 1.0f - a * std::cos(w)) / w;
}

// The same of the DC blocker y = x - x' + c y': negative, it leads.
inline float dc_blocker_delay(float c, float w)
{
    return (std::atan2(c * std::sin(w), 1.0f - c * std::cos(w)) - 0.5f * (3.14159265f - w)) / w;
}

// 16.16 samples of a float delay (held to what the lines can take).
inline uint32_t fixed_samples(float d)
{
    return d > 0.0f ? uint32_t(std::min(d, 32767.0f) * 65536.0f) : 0u;
}

// How sharp the flute sounds, in 1/10 cent, with its loop at two periods
// less its filters' lag: by the jet's share of the loop (48 .. 79 of 256),
// the pressure byte (0, 32, 64, 96, 127: less breath noise as it rises) and
// the key (72, 78, .. 96). The jet's delay sets where round the loop the note
// settles, by about 3 cents a step of its share, and the noise softens the
// jet's curve and with it how far the jet pulls: the two move the note
// together, most in the low notes. Measured (the mean over several noise
// seeds) where the flute speaks its key; where the share sends it to another
// register, drawn between the nearest shares where it speaks.
constexpr int flute_pull_keys = 5, flute_pull_noises = 5, flute_pull_shares = 32;
constexpr int16_t flute_pull[flute_pull_shares][flute_pull_noises][flute_pull_keys] = {
    {{-473, -417, -446, -398, -434}, {-434, -392, -375, -391, -449}, {-412, -370, -390, -370, -370}, // share 48
     {-392, -348, -376, -354, -356}, {-390, -340, -324, -347, -353}},
    {{-473, -417, -446, -398, -434}, {-434, -392, -375, -391, -449}, {-412, -370, -390, -370, -370}, // share 49
     {-392, -348, -376, -354, -356}, {-390, -340, -324, -347, -353}},
    {{-468, -417, -446, -398, -434}, {-434, -392, -375, -391, -431}, {-412, -370, -390, -370, -370}, // share 50
     {-392, -348, -376, -354, -356}, {-390, -340, -324, -347, -353}},
    {{-433, -417, -446, -398, -434}, {-413, -392, -375, -391, -414}, {-398, -370, -390, -370, -370}, // share 51
     {-374, -348, -376, -354, -356}, {-374, -340, -324, -347, -353}},
    {{-391, -410, -401, -398, -409}, {-380, -392, -375, -391, -385}, {-366, -370, -366, -370, -370}, // share 52
     {-353, -348, -351, -354, -356}, {-344, -340, -324, -347, -353}},
    {{-369, -357, -359, -377, -363}, {-357, -350, -349, -354, -351}, {-344, -335, -337, -339, -341}, // share 53
     {-333, -328, -328, -330, -333}, {-324, -327, -324, -325, -332}},
    {{-344, -354, -356, -324, -321}, {-335, -333, -329, -316, -318}, {-327, -319, -315, -310, -311}, // share 54
     {-309, -311, -305, -305, -308}, {-306, -306, -299, -304, -305}},
    {{-315, -304, -304, -296, -302}, {-312, -296, -294, -293, -290}, {-303, -291, -286, -282, -284}, // share 55
     {-293, -284, -280, -282, -278}, {-282, -279, -279, -275, -279}},
    {{-285, -275, -284, -286, -276}, {-286, -281, -274, -268, -265}, {-280, -272, -265, -258, -254}, // share 56
     {-273, -264, -258, -250, -247}, {-269, -258, -255, -250, -246}},
    {{-258, -255, -253, -246, -258}, {-268, -252, -246, -235, -238}, {-260, -248, -241, -230, -219}, // share 57
     {-257, -244, -235, -227, -212}, {-255, -240, -234, -227, -208}},
    {{-241, -222, -228, -208, -209}, {-247, -230, -221, -205, -204}, {-242, -228, -216, -204, -196}, // share 58
     {-239, -225, -214, -203, -192}, {-239, -222, -213, -204, -192}},
    {{-194, -198, -197, -179, -177}, {-217, -208, -194, -180, -173}, {-223, -207, -191, -175, -170}, // share 59
     {-221, -206, -188, -174, -169}, {-219, -206, -188, -175, -169}},
    {{-183, -167, -162, -143, -143}, {-200, -185, -169, -146, -144}, {-206, -187, -167, -142, -142}, // share 60
     {-208, -187, -167, -142, -141}, {-209, -187, -167, -142, -142}},
    {{-165, -143, -134, -119, -114}, {-181, -162, -141, -118, -108}, {-189, -167, -141, -118, -112}, // share 61
     {-191, -168, -142, -119, -109}, {-193, -168, -142, -121, -110}},
    {{-139, -126, -102, -95, -79}, {-154, -139, -112, -93, -75}, {-168, -147, -112, -95, -69}, // share 62
     {-175, -149, -112, -96, -65}, {-176, -150, -112, -97, -66}},
    {{-79, -48, -88, -52, -43}, {-122, -107, -88, -60, -42}, {-148, -122, -90, -62, -38}, // share 63
     {-159, -125, -91, -64, -36}, {-156, -126, -91, -66, -36}},
    {{-18, -73, -36, -22, -11}, {-89, -89, -52, -24, -8}, {-124, -94, -60, -25, -6}, // share 64
     {-131, -95, -62, -26, -6}, {-132, -95, -63, -28, -6}},
    {{-16, -5, -11, 8, 24}, {-81, -34, -21, 5, 20}, {-99, -67, -23, 6, 20}, // share 65
     {-106, -72, -25, 5, 20}, {-106, -71, -24, 3, 18}},
    {{-11, -2, 20, 43, 49}, {-48, -23, 11, 35, 48}, {-62, -29, 7, 34, 46}, // share 66
     {-70, -32, 4, 32, 43}, {-72, -33, 3, 29, 40}},
    {{33, 57, 65, 95, 94}, {1, 26, 47, 72, 80}, {-23, 10, 35, 64, 77}, // share 67
     {-36, 1, 29, 54, 71}, {-41, -4, 26, 46, 66}},
    {{81, 103, 89, 108, 120}, {47, 58, 78, 101, 114}, {20, 43, 73, 97, 112}, // share 68
     {4, 36, 69, 93, 110}, {1, 35, 67, 90, 108}},
    {{140, 122, 158, 145, 154}, {105, 96, 127, 132, 146}, {66, 82, 108, 129, 143}, // share 69
     {44, 74, 99, 124, 143}, {37, 70, 95, 122, 140}},
    {{200, 191, 172, 196, 187}, {134, 160, 152, 178, 177}, {99, 125, 141, 160, 174}, // share 70
     {85, 111, 133, 153, 172}, {78, 105, 129, 149, 170}},
    {{210, 200, 212, 221, 226}, {160, 173, 189, 208, 211}, {137, 155, 172, 194, 204}, // share 71
     {124, 146, 165, 183, 199}, {116, 143, 160, 176, 194}},
    {{222, 258, 246, 239, 269}, {195, 229, 227, 233, 248}, {175, 202, 209, 222, 238}, // share 72
     {162, 185, 197, 214, 225}, {156, 174, 191, 208, 215}},
    {{267, 286, 270, 282, 295}, {243, 257, 250, 268, 278}, {220, 232, 240, 250, 263}, // share 73
     {200, 220, 231, 241, 253}, {195, 215, 228, 236, 248}},
    {{314, 311, 318, 340, 315}, {307, 288, 307, 314, 300}, {270, 266, 283, 288, 289}, // share 74
     {242, 252, 264, 274, 282}, {234, 250, 255, 266, 278}},
    {{392, 369, 326, 341, 346}, {307, 339, 316, 330, 330}, {270, 304, 304, 314, 316}, // share 75
     {242, 287, 294, 302, 310}, {234, 282, 290, 297, 306}},
    {{392, 369, 357, 377, 391}, {307, 354, 350, 357, 363}, {270, 330, 336, 342, 346}, // share 76
     {242, 320, 324, 331, 336}, {234, 317, 318, 326, 331}},
    {{392, 369, 388, 377, 440}, {307, 379, 378, 410, 407}, {270, 378, 368, 376, 378}, // share 77
     {242, 350, 357, 358, 366}, {234, 347, 350, 351, 360}},
    {{392, 369, 419, 377, 445}, {307, 404, 397, 425, 423}, {270, 383, 395, 403, 404}, // share 78
     {242, 379, 382, 384, 390}, {234, 368, 380, 378, 384}},
    {{392, 369, 419, 377, 464}, {307, 404, 397, 435, 443}, {270, 414, 395, 422, 429}, // share 79
     {242, 396, 389, 412, 416}, {234, 368, 410, 406, 410}},
};

// The same, in cents, between the measured points.
inline float flute_jet_pull(int32_t p, int32_t share, int32_t noise_step)
{
    constexpr float last_key = flute_pull_keys - 1, last_noise = flute_pull_noises - 1;
    const float at[3] = {std::clamp((float(p) / 128.0f - 72.0f) / 6.0f, 0.0f, last_key),
                         std::clamp(float(noise_step) * last_noise / 255.0f, 0.0f, last_noise),
                         std::clamp(float(share - 48), 0.0f, float(flute_pull_shares - 1))};
    int i[3];
    float t[3];
    const int top[3] = {flute_pull_keys - 2, flute_pull_noises - 2, flute_pull_shares - 2};
    for (int d = 0; d < 3; ++d)
    {
        i[d] = std::min(int(at[d]), top[d]);
        t[d] = at[d] - float(i[d]);
    }
    float sum = 0.0f;
    for (int corner = 0; corner < 8; ++corner)
    {
        const int a = corner & 1, b = (corner >> 1) & 1, c = corner >> 2;
        const float weight = (a ? t[0] : 1.0f - t[0]) * (b ? t[1] : 1.0f - t[1]) * (c ? t[2] : 1.0f - t[2]);
        sum += weight * float(flute_pull[i[2] + c][i[1] + b][i[0] + a]);
    }
    return sum * 0.1f;
}

} // namespace

constexpr synth_table_t<int16_t, 257> vemla_jet_table = make_jet();
constexpr synth_table_t<int16_t, 257> vemla_bow_table = make_bow();

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_flut::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t pressure = vemla_q15(vemla_control(ctx, byte_pressure, pressure_s));
    const int32_t geometry = vemla_q15(vemla_control(ctx, byte_geometry, geometry_s));
    const int32_t p = vemla_pitch(ctx);
    const int64_t k = vemla_loss_table[p >> 7];
    // The bore and, a share of it set by the geometry, the jet: together two
    // periods, less what the bore's loss filter and DC blocker delay the
    // note by (the blocker leads, most in the low notes), and stretched by
    // as far as the jet pulls the note sharp (or shrunk where it pulls flat).
    const int32_t share = 48 + (geometry >> 10);
    const int32_t noise_step = pressure >> 7; // 0..255
    if (p != tuned_pitch)
    {
        const uint32_t period = vemla_pitch_to_delay(p);
        const float w = two_pi * 65536.0f / float(period);
        const float lag = one_pole_delay(float(4096 - k) / 4096.0f, w) + dc_blocker_delay(4055.0f / 4096.0f, w);
        tuned_base = 2.0f * float(period) / 65536.0f - lag;
        tuned_pitch = p;
        tuned_share = -1;
    }
    if (share != tuned_share || noise_step != tuned_noise)
    {
        tuned_loop = fixed_samples(tuned_base * std::exp2(flute_jet_pull(p, share, noise_step) / 1200.0f));
        tuned_share = share;
        tuned_noise = noise_step;
    }
    uint32_t e = tuned_loop;
    uint32_t f = (e >> 8) * uint32_t(share);
    e -= f;
    if (e > samples(4095) || f > samples(1023))
    {
        // Too long for the lines: an octave (or more) up.
        while (e > samples(8190) + 1 || f > samples(2046) + 1)
        {
            e >>= 1;
            f >>= 1;
        }
        e >>= 1;
        f >>= 1;
    }
    const int64_t breath = 2 * int64_t(17039.0f * breath_curve(vemla_held_level(ctx)));
    const int64_t noise = 2100 - (pressure >> 4);
    const uint32_t ew = e >> 16, ef = e & 0xFFFF, fw = f >> 16, ff = f & 0xFFFF;
    const int64_t settle = breath == 0 ? 511 : 0;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const uint32_t w = uint32_t(write) + uint32_t(i);
        const int64_t x = line_read(bore, w, ew, ef) >> 16;
        int64_t j = (line_read(jet, w, fw, ff) >> 7) & ~int64_t(0x1FF);
        j = j < 0 ? 0 : j;
        const int64_t nz = (noise * (int32_t(synth_random()) >> 16)) >> 12;
        const int64_t m = (loss * (4096 - k) - k * 512 * x) >> 12;
        blocker = int32_t(m + ((int64_t(blocker) * 4055) >> 12) - loss);
        const int64_t q = blocker >> 1;
        // The lines hold 8 bits; a loud breath saturates them instead of
        // wrapping round to the other sign. Without breath they round towards
        // zero: rounded down, the last bits would cycle on for ever.
        const int64_t into_jet = breath + ((nz * breath) >> 15) - q;
        const int64_t into_bore = q + vemla_jet_table[j >> 8 < 255 ? j >> 8 : 255];
        jet[w & 1023] = to8((into_jet + (into_jet < 0 ? settle : 0)) >> 9);
        bore[w & 4095] = to8((into_bore + (into_bore < 0 ? settle : 0)) >> 9);
        vemla_put(ctx, i, clamp16(64 * x));
        loss = int32_t(m);
    }
    write = uint16_t(write + synth_block_size);
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_blow::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t pressure = vemla_q15(vemla_control(ctx, byte_pressure, pressure_s));
    const int32_t geometry = vemla_q15(vemla_control(ctx, byte_geometry, geometry_s));
    const int32_t p = vemla_pitch(ctx);
    const float level = vemla_held_level(ctx);
    const int64_t breath = int64_t(26214.0f * breath_curve(level));
    const int64_t noise = 28000 - (pressure >> 1);
    // Half a period: the bell's inverting reflection doubles the loop. The
    // reflection averages two neighbouring samples, half a sample more.
    uint32_t delay = (vemla_pitch_to_delay(p) >> 1) - samples(1) / 2;
    while (delay > samples(2047))
        delay >>= 1;
    // The geometry moves the output filter 64 semitones either side of the note.
    int32_t at = (p + (geometry >> 1) - 8192) >> 7;
    at = at < 0 ? 0 : (at > 127 ? 127 : at);
    const int64_t k = vemla_loss_table[at];
    const uint32_t dw = delay >> 16, df = delay & 0xFFFF;
    // Continuous at a quarter of the level.
    const float gain = level < 0.25f ? 7.629627e-6f : 4.0711693e-5f * level - 2.5482955e-6f;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const int64_t r = int32_t(synth_random()) >> 16;
        const int64_t x = line_read(bore, write, dw, df) >> 17;
        const int64_t b = breath + ((breath * ((noise * r) >> 15)) >> 15);
        const int64_t d = (((previous + x) * -3891) >> 12) - b;
        int64_t s = (d * -1229) >> 12;
        if (s < -55704)
            s = -55705;
        const int64_t reed = s < 9829 ? s + 22938 : 32767;
        const int32_t v = clamp16(b + ((reed * d) >> 15));
        bore[write & 2047] = int16_t(v);
        write = (write + 1) & 2047;
        out = int32_t((k * v + int64_t(out) * (4096 - k)) >> 12);
        ctx->output[i] = float(out) * gain;
        previous = int32_t(x);
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_bowd::process(synth_dsp_osc_ctx_t* ctx)
{
    const int64_t slope = 172 - (vemla_q15(vemla_control(ctx, byte_friction, friction_s)) >> 8);
    const uint32_t position = uint32_t(vemla_q15(vemla_control(ctx, byte_position, position_s)) >> 9) + 6;
    const float level = vemla_held_level(ctx);
    const int64_t speed = int64_t(5242.0f * level);
    const int32_t p = vemla_pitch(ctx);
    uint32_t period = vemla_pitch_to_delay(p);
    for (uint32_t e = period - samples(2); position * (e >> 8) > samples(1023) || e - position * (e >> 8) > samples(4095);
         e >>= 1)
        period >>= 1; // too long for the lines: an octave (or more) up
    // The loop is the two lines and the bridge's reflection filter, whose
    // delay comes off the lines. It is taken at the second harmonic, which
    // the bowed wave carries strongest, and above key 84 moves to the first,
    // as the filter leaves little else; the stick and slip at the bow add
    // about 0.12 samples back (measured). That holds in the low and middle
    // notes; in the high ones the stick and slip pull the pitch by up to 10
    // cents either way with friction, position and key, and the trim learns
    // the rest by ear.
    const bool retuned = period != tuned_period;
    if (retuned)
    {
        const float samples_per_period = float(period) / 65536.0f;
        const float harmonic = 1.0f + std::clamp((samples_per_period - 23.0f) / 23.0f, 0.0f, 1.0f);
        // The bridge filter delays the second harmonic less than the first;
        // above key 84 that pulls the string's partials apart (14 cents at key
        // 95), and the bow no longer holds them together: the motion splits
        // into a fundamental and an octave no single loop length tunes both
        // of. Its pole falls with the period there, which keeps them within
        // about 3 cents, where the bow locks them.
        const float pole = 0.55f * std::min(1.0f, samples_per_period / 46.0f);
        reflect_pole = int32_t(std::lround(32768.0f * pole));
        const float reflection_lag = one_pole_delay(float(reflect_pole) / 32768.0f, harmonic * two_pi / samples_per_period);
        tuned_loop = fixed_samples(samples_per_period + 0.12f - reflection_lag);
        tuned_period = period;
        trim.aim(samples_per_period);
    }
    const uint32_t e = uint32_t(double(tuned_loop) * (1.0 + double(trim.share())));
    // At least a sample to the bridge: a shorter read would reach the line's
    // oldest entry, a whole line behind (the bow near the bridge, high keys);
    // and the trim kept inside the lines.
    const uint32_t g = std::clamp(position * (e >> 8), samples(1), samples(1022));
    const uint32_t n = std::min(e - g, samples(4094));
    // The bow's speed sets how strongly the string sounds: a partial under
    // 1 % of it is not yet a note.
    const float floor = speed > 0 ? 0.01f * float(speed) : 1e30f;
    if (slope != trimmed_slope || position != trimmed_position || speed != trimmed_speed)
    {
        trim.wake();
        trimmed_slope = slope;
        trimmed_position = position;
        trimmed_speed = speed;
    }
    // Not while the pitch moves (a bend or vibrato): no window would end.
    // Nor below key 78 or so, where the length found above holds the note
    // within 3 cents wherever the bow draws a steady tone.
    const bool listening = trim.listening() && !retuned && period < samples(64);
    const uint32_t gw = g >> 16, gf = g & 0xFFFF, nw = n >> 16, nf = n & 0xFFFF;
    const int64_t pole = reflect_pole, zero = 32030 - reflect_pole;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const int64_t br = line_read(bridge, write, gw, gf) >> 16;
        const int64_t nk = line_read(neck, write, nw, nf) >> 16;
        reflection = int32_t((reflection * pole + br * zero) >> 15);
        const int64_t delta = speed + nk + reflection;
        int64_t slip = (delta * slope) >> 5;
        slip = slip < 0 ? -slip : slip;
        const int64_t q = (delta * vemla_bow_table[(slip < 0x1FFFF ? slip : 0x1FFFF) >> 9]) >> 15;
        neck[write & 4095] = int16_t(clamp16(q - reflection));
        bridge[write & 1023] = int16_t(clamp16(q - nk));
        write = (write + 1) & 4095;
        const int64_t y = ((int64_t(y1) * 6948) >> 12) + ((int64_t(y2) * -2959) >> 12) + ((br * 6553) >> 15);
        const int32_t sounded = clamp16(y - y2);
        // The trim hears the note as it sounds, through the body, which
        // sets which harmonic a listener follows.
        if (listening)
            trim.hear(float(sounded), floor);
        ctx->output[i] = float(sounded) * vemla_output_scale * level;
        y2 = y1;
        y1 = clamp16(y);
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_pluk::process(synth_dsp_osc_ctx_t* ctx)
{
    const float damping = vemla_control(ctx, byte_damping, damping_s);
    const int32_t position = vemla_q15(vemla_control(ctx, byte_position, position_s));
    const int32_t p = vemla_pitch(ctx);
    const uint32_t inc = vemla_pitch_to_increment(p < 16383 ? p : 16383);
    const uint32_t f = inc & ~1u;
    // Once the level has fallen to 0 (the note is over) the strings are
    // damped as a player's hand damps them: at the damping's top.
    const float held = ctx->gate ? (damping < 1.0f ? damping : 1.0f) : 1.0f;
    const int32_t d = int32_t(32767.0f * (1.0f - held));

    const float strength = vemla_triggered(ctx, ctx->params[byte_trigger]) ? ctx->level : 0.0f;
    if (strength > 0.0f)
    {
        amplitude = strength < 1.0f ? strength : 1.0f;
        string_t& s = string[turn];
        last = turn;
        turn = (turn + 1) % strings;
        // Higher notes use a shorter stretch of the buffer.
        s.shift = 0;
        if (f >= 8388610u)
            for (s.shift = 1; (f >> (s.shift - 1)) > 16777217u; ++s.shift)
            {
            }
        s.length = 1024u >> s.shift;
        s.mask = s.length - 1;
        s.head = 0;
        s.plucked_increment = 2 * f;
        s.countdown = int32_t((uint32_t(((3 * position) >> 1) + 8192) * s.length) >> 16);
        s.pluck_length = s.countdown;
    }
    // Bends follow the last plucked string, up to twice its pluck pitch.
    string[last].pitch_increment = string[last].plucked_increment < f ? string[last].plucked_increment : f;

    const int32_t loss = d < 0x4000 ? int32_t(((16384 - d) * int64_t(4096 - int32_t(inc / 16384) > 256 ? 4096 - int32_t(inc / 16384) : 256)) >> 14) : 0;
    const uint32_t averaging = uint32_t(0x20000 - 31 * (d >> 3));
    // Each pass averages every entry with the next one, which moves the wave
    // half an entry towards the reader: the loop is that much shorter than
    // the buffer and the string would play sharp by 1/(2 K) of its pitch.
    // The pass is slowed by the same share (the expected share where the
    // averaging happens only by chance).
    const uint64_t chance = d < 0x4000 || averaging >= 0xFFFF ? 0x10000 : uint64_t(averaging) + 1;
    for (string_t& s : string)
        if (s.length != 0)
            s.increment = uint32_t(s.pitch_increment -
                                   ((uint64_t(s.pitch_increment) * chance) / (2 * uint64_t(s.length) * 0x10000)));
    for (int k = 0; k < synth_block_size; ++k)
    {
        int32_t sum = 0;
        for (string_t& s : string)
        {
            if (s.length == 0)
                continue; // never plucked
            if (s.countdown > 0)
            {
                // The pluck: a sweep pressed into the string from the pluck
                // point down, the same at every pluck (noise gave the note a
                // level anywhere over several dB).
                --s.countdown;
                const int32_t r = int32_t(32767.0f * synth_dsp_strike_sample(uint64_t(s.pluck_length - 1 - s.countdown),
                                                                            uint64_t(s.pluck_length)));
                const int32_t v = int32_t(float((s.buffer[s.countdown] + 3 * r) >> 2) * amplitude);
                s.buffer[s.countdown] = int16_t(clamp16(v));
                sum += s.buffer[s.countdown];
                continue;
            }
            s.phase += s.increment;
            const uint32_t to = ((s.phase >> (s.shift + 22)) + 2) & s.mask;
            while (s.head != to)
            {
                const int32_t a = s.buffer[s.head], b = s.buffer[(s.head + 1) & s.mask];
                if (d < 0x4000 || averaging >= (synth_random() & 0xFFFF))
                {
                    int32_t v = (a + b) / 2;
                    if (loss != 0)
                        v = int32_t((int64_t(v) * (0x8000 - loss)) / 32768);
                    s.buffer[s.head] = int16_t(v);
                }
                if (s.head == 0)
                    s.buffer[s.length] = s.buffer[0];
                s.head = (s.head + 1) & s.mask;
            }
            const uint32_t q = s.phase >> s.shift;
            const uint32_t i = q >> 22;
            sum += s.buffer[i] + int32_t((int64_t((q >> 6) & 0xFFFF) * (s.buffer[i + 1] - s.buffer[i])) >> 16);
        }
        vemla_put(ctx, k, clamp16(sum));
    }
}
