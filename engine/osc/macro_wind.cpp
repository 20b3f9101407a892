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
// less its filters' lag: by the jet's share of the loop (58 .. 72 of 256),
// the pressure byte (0, 32, 64, 96, 127: less breath noise as it rises) and
// the key (48, 54, .. 96). The jet's delay sets where round the loop the note
// settles, by about 3 cents a step of its share, and the noise softens the
// jet's curve and with it how far the jet pulls. Measured (the mean over four
// noise seeds).
constexpr int flute_pull_keys = 9, flute_pull_noises = 5, flute_pull_shares = 15;
constexpr int flute_first_share = 58, flute_first_key = 48;
constexpr int16_t flute_pull[flute_pull_shares][flute_pull_noises][flute_pull_keys] = {
    {{-227, -218, -226, -230, -235, -230, -210, -212, -204}, {-211, -210, -212, -216, -218, -215, -200, -204, -197}, {-201, -201, -199, -202, -203, -201, -195, -197, -191},
     {-195, -194, -193, -193, -191, -192, -190, -194, -188}, {-192, -192, -192, -190, -183, -188, -189, -192, -186}}, // share 58
    {{-203, -190, -197, -198, -188, -177, -191, -180, -169}, {-191, -178, -184, -181, -175, -173, -178, -174, -168}, {-176, -172, -172, -173, -166, -166, -167, -169, -165},
     {-165, -163, -163, -163, -161, -160, -160, -165, -162}, {-164, -163, -160, -161, -159, -158, -158, -162, -159}}, // share 59
    {{-202, -192, -197, -197, -188, -177, -191, -182, -169}, {-190, -178, -184, -182, -174, -172, -179, -173, -168}, {-175, -172, -172, -173, -166, -165, -167, -171, -165},
     {-164, -163, -163, -163, -161, -160, -160, -165, -161}, {-164, -163, -161, -161, -159, -159, -158, -162, -159}}, // share 60
    {{-132, -125, -141, -131, -134, -114, -119, -115, -121}, {-121, -116, -126, -123, -120, -110, -112, -110, -112}, {-112, -108, -112, -110, -109, -103, -107, -107, -108},
     {-105, -103, -102, -101, -101, -101, -102, -104, -103}, {-101, -102, -94, -100, -96, -99, -100, -104, -101}}, // share 61
    {{-132, -122, -140, -131, -133, -113, -119, -114, -119}, {-121, -115, -126, -123, -120, -108, -112, -110, -111}, {-112, -106, -112, -109, -109, -103, -106, -107, -108},
     {-105, -102, -102, -102, -101, -102, -102, -105, -103}, {-101, -102, -94, -100, -96, -99, -100, -104, -101}}, // share 62
    {{-60, -57, -57, -64, -56, -54, -53, -49, -51}, {-54, -52, -55, -56, -49, -48, -49, -50, -40}, {-48, -46, -45, -46, -42, -42, -45, -50, -40},
     {-43, -40, -38, -40, -39, -40, -42, -50, -37}, {-41, -37, -36, -38, -39, -38, -42, -49, -37}}, // share 63
    {{-60, -58, -59, -65, -55, -52, -52, -51, -49}, {-56, -52, -55, -56, -49, -47, -49, -51, -42}, {-48, -46, -45, -46, -42, -43, -44, -51, -39},
     {-44, -40, -38, -40, -40, -40, -42, -49, -37}, {-41, -37, -36, -38, -39, -38, -42, -49, -37}}, // share 64
    {{0, 3, 5, 4, 4, 9, 11, 18, 19}, {2, 8, 13, 8, 14, 14, 13, 16, 19}, {10, 15, 16, 14, 17, 20, 17, 18, 20},
     {17, 19, 21, 21, 22, 20, 21, 19, 20}, {17, 23, 24, 22, 24, 22, 24, 18, 19}}, // share 65
    {{0, 3, 3, 3, 6, 11, 13, 18, 18}, {3, 9, 12, 8, 15, 16, 13, 17, 20}, {9, 13, 17, 15, 16, 19, 16, 18, 19},
     {18, 19, 22, 21, 23, 20, 21, 18, 19}, {17, 23, 24, 22, 24, 22, 24, 18, 19}}, // share 66
    {{65, 67, 70, 70, 76, 74, 79, 83, 83}, {69, 70, 72, 72, 75, 73, 76, 72, 77}, {71, 74, 75, 75, 77, 75, 76, 71, 76},
     {75, 76, 78, 78, 79, 78, 78, 69, 73}, {75, 80, 78, 80, 79, 78, 79, 68, 73}}, // share 67
    {{66, 70, 70, 71, 76, 76, 77, 82, 81}, {67, 70, 73, 73, 76, 76, 75, 76, 79}, {71, 72, 74, 75, 76, 76, 76, 71, 75},
     {75, 77, 78, 78, 78, 78, 78, 68, 74}, {75, 80, 79, 80, 79, 79, 79, 68, 73}}, // share 68
    {{130, 130, 132, 139, 130, 140, 136, 147, 151}, {125, 128, 129, 134, 130, 132, 132, 139, 149}, {126, 127, 128, 131, 130, 132, 130, 138, 148},
     {128, 128, 130, 132, 131, 131, 130, 137, 147}, {129, 129, 133, 133, 132, 130, 130, 137, 148}}, // share 69
    {{130, 131, 132, 136, 129, 137, 137, 150, 151}, {127, 128, 131, 133, 129, 133, 131, 140, 148}, {126, 127, 130, 132, 130, 131, 133, 137, 148},
     {128, 128, 131, 131, 130, 131, 130, 136, 148}, {129, 130, 133, 133, 132, 131, 130, 137, 148}}, // share 70
    {{195, 189, 203, 201, 204, 199, 211, 222, 213}, {190, 185, 193, 189, 192, 190, 199, 205, 204}, {183, 179, 185, 181, 185, 183, 188, 192, 197},
     {179, 177, 181, 180, 181, 181, 182, 185, 196}, {183, 178, 177, 180, 180, 180, 181, 182, 195}}, // share 71
    {{194, 189, 204, 201, 204, 200, 209, 222, 211}, {191, 185, 192, 191, 192, 191, 198, 210, 206}, {183, 179, 184, 182, 184, 184, 189, 193, 197},
     {179, 178, 180, 179, 181, 180, 183, 185, 196}, {183, 178, 177, 180, 179, 180, 181, 182, 195}}, // share 72
};

// The same, in cents, between the measured points.
inline float flute_jet_pull(int32_t p, int32_t share, int32_t noise_step)
{
    constexpr float last_key = flute_pull_keys - 1, last_noise = flute_pull_noises - 1;
    const float at[3] = {std::clamp((float(p) / 128.0f - float(flute_first_key)) / 6.0f, 0.0f, last_key),
                         std::clamp(float(noise_step) * last_noise / 255.0f, 0.0f, last_noise),
                         std::clamp(float(share - flute_first_share), 0.0f, float(flute_pull_shares - 1))};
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

constexpr float softest_breath = 0.5f;

} // namespace

constexpr synth_table_t<int16_t, 257> vemla_jet_table = make_jet();
constexpr synth_table_t<int16_t, 257> vemla_bow_table = make_bow();

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_flut::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t pressure = vemla_q15(vemla_control(ctx, byte_pressure, pressure_s));
    const int32_t geometry = vemla_q15(vemla_control(ctx, byte_geometry, geometry_s));
    const int32_t p = vemla_pitch(ctx);
    // The bore's loss filter is that of the note an octave down (its corner
    // some four times the note): opener, it lets the loop's mode near the
    // twelfth take over from the note over the middle keys.
    const int64_t k = vemla_loss_table[std::max((p >> 7) - 12, 0)];
    // The bore and, a share of it set by the geometry, the jet: together two
    // periods, less what the bore's loss filter and DC blocker delay the
    // note by (the blocker leads, most in the low notes), and stretched by
    // as far as the jet pulls the note sharp (or shrunk where it pulls flat).
    // Shares outside 54..74 leave the first register for modes of the loop
    // that are no harmonic of the note: the geometry spans only those.
    // The geometry spans the shares 58..72: outside them the loop leaves
    // its first register at some keys for modes that are no harmonic of the
    // note.
    const int32_t share = 58 + ((geometry * 15) >> 15);
    const int32_t noise_step = pressure >> 7; // 0..255
    if (p != tuned_pitch)
    {
        const uint32_t period = vemla_pitch_to_delay(p);
        const float w = two_pi * 65536.0f / float(period);
        // The DC blocker's corner stays a fixed share under the note (19 Hz
        // at key 72): at a fixed corner it would take the low notes'
        // fundamental away, and the loop's next modes would win; nearer the
        // note it leads the fundamental more than the twelfth, which then
        // sounds as a mode of its own a few cents away.
        blocker_pole = 4096 - std::clamp(int32_t(std::lround(10.0f * 48000.0f * 65536.0f / (523.25f * float(period)))), 1, 41);
        const float lag = one_pole_delay(float(4096 - k) / 4096.0f, w) + dc_blocker_delay(float(blocker_pole) / 4096.0f, w);
        tuned_base = 2.0f * float(period) / 65536.0f - lag;
        tuned_pitch = p;
        tuned_share = -1;
        trim.follow(float(period) / 65536.0f);
    }
    if (share != tuned_share || noise_step != tuned_noise)
    {
        trim.wake();
        tuned_loop = fixed_samples(tuned_base * std::exp2(flute_jet_pull(p, share, noise_step) / 1200.0f));
        tuned_share = share;
        tuned_noise = noise_step;
    }
    // What the table leaves (the low keys, the breath noise's own pull) the
    // trim learns by ear.
    uint32_t e = uint32_t(double(tuned_loop) * (1.0 + double(trim.share())));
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
    // Under half the level the jet no longer holds the note: the flute is
    // blown at half and played quieter instead.
    const float level = vemla_held_level(ctx);
    const float blown = level > 0.0f ? std::max(level, softest_breath) : 0.0f;
    const float quieter = blown > 0.0f ? level / blown : 0.0f;
    const int64_t breath = 2 * int64_t(17039.0f * breath_curve(blown));
    const int64_t noise = 2100 - (pressure >> 4);
    const uint32_t ew = e >> 16, ef = e & 0xFFFF, fw = f >> 16, ff = f & 0xFFFF;
    const int64_t settle = breath == 0 ? 511 : 0;
    const bool listening = trim.listening() && breath > 0 && tuned_share == share;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const uint32_t w = uint32_t(write) + uint32_t(i);
        const int64_t x = line_read(bore, w, ew, ef) >> 16;
        int64_t j = (line_read(jet, w, fw, ff) >> 7) & ~int64_t(0x1FF);
        j = j < 0 ? 0 : j;
        const int64_t nz = (noise * (int32_t(synth_random()) >> 16)) >> 12;
        const int64_t m = (loss * (4096 - k) - k * 512 * x) >> 12;
        blocker = int32_t(m + ((int64_t(blocker) * blocker_pole) >> 12) - loss);
        const int64_t q = blocker >> 1;
        // The lines hold 8 bits; a loud breath saturates them instead of
        // wrapping round to the other sign. Without breath they round towards
        // zero: rounded down, the last bits would cycle on for ever.
        const int64_t into_jet = breath + ((nz * breath) >> 15) - q;
        const int64_t into_bore = q + vemla_jet_table[j >> 8 < 255 ? j >> 8 : 255];
        jet[w & 1023] = to8((into_jet + (into_jet < 0 ? settle : 0)) >> 9);
        bore[w & 4095] = to8((into_bore + (into_bore < 0 ? settle : 0)) >> 9);
        ctx->output[i] = vemla_to_float(clamp16(64 * x)) * quieter;
        if (listening)
            trim.hear(float(64 * x), 100.0f); // -50 dBFS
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
    // The breath noise (less as the pressure rises) is heard at its full
    // depth, but the reed is blown with a quarter of it: at full depth it
    // swings the breath by up to 85 %, which pulls the note off its key by
    // up to 8 cents from one note to the next, wavers it by tens of cents,
    // and lets the bore's twelfth take over at some keys.
    const int64_t noise = 28000 - (pressure >> 1);
    const int64_t blown_noise = noise >> 2;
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
        const int64_t b = breath + ((breath * ((blown_noise * r) >> 15)) >> 15);
        const int64_t heard_noise = (breath * (((noise - blown_noise) * r) >> 15)) >> 15;
        const int64_t d = (((previous + x) * -3891) >> 12) - b;
        int64_t s = (d * -1229) >> 12;
        if (s < -55704)
            s = -55705;
        const int64_t reed = s < 9829 ? s + 22938 : 32767;
        const int32_t v = clamp16(b + ((reed * d) >> 15));
        bore[write & 2047] = int16_t(v);
        write = (write + 1) & 2047;
        out = int32_t((k * (v + heard_noise) + int64_t(out) * (4096 - k)) >> 12);
        ctx->output[i] = float(out) * gain;
        previous = int32_t(x);
    }
}

// ---------------------------------------------------------------------------

namespace {

// The fastest clean bow, as a level, is bow_hold position^2 / slope: the
// force a stick needs grows with the speed and falls with the square of the
// distance from the bridge (position in 1/256 of the string), and a steeper
// slip curve (less friction) needs more. Measured: at the default friction
// and position (slope 108, position 38) the motion holds to a level of 0.65
// at every key. Nearer the middle of the string the bow never goes faster
// than 0.75, where the motion would otherwise leap to the twelfth.
constexpr float bow_hold = 0.65f * 108.0f / (38.0f * 38.0f);
constexpr float fastest_bow = 0.75f;
constexpr float slowest_bow = 0.1f;
constexpr float fade_rate = 0.0103638f; // 1 - exp(-1 / 96): 2 ms
constexpr float block_fade = 0.3934693f; // 1 - exp(-48 / 96): the same a block at a time

} // namespace

void synth_dsp_osc_vemla_bowd::process(synth_dsp_osc_ctx_t* ctx)
{
    const int64_t slope = 172 - (vemla_q15(vemla_control(ctx, byte_friction, friction_s)) >> 8);
    const uint32_t position = uint32_t(vemla_q15(vemla_control(ctx, byte_position, position_s)) >> 9) + 6;
    const float level = vemla_held_level(ctx);
    // The bow's force is fixed, so a fast bow slips more than once a period:
    // the string's motion falls into its second or third mode, an octave or a
    // twelfth up (the faster, the nearer the bridge and the less the grip).
    // Above the speed this force holds, the bow moves at that speed and the
    // note is made louder instead; a slow bow, whose motion would drown in
    // the lines' rounding, is likewise drawn at the slowest clean speed and
    // the note made quieter.
    // The loudness fades over 2 ms at the fastest (a note-off with no
    // release, a steal), the bow drawing on until it has: a bow lifted or
    // slowed at once stops the string within a millisecond, which clicks.
    const float fastest = std::min(fastest_bow, bow_hold * float(position * position) / float(slope));
    const bool fading = level == 0.0f && loudness_s > 1e-5f;
    const float drawn = level > 0.0f || fading ? std::clamp(level, std::min(slowest_bow, fastest), fastest) : 0.0f;
    // Louder by at most 12 dB (the bow held far under the level at the
    // bridge), and the gain held to 1.6, which the defaults' loudest note
    // (1 / 0.65) stays under.
    const float loudness = drawn > 0.0f ? std::min(level * std::min(level / drawn, 4.0f), 1.6f) : 0.0f;
    const int64_t speed = int64_t(5242.0f * drawn);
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
        trim.follow(samples_per_period);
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
    // While the pitch moves (a bend, vibrato) the trim hears the note against
    // the moving pitch.
    const bool listening = trim.listening();
    const uint32_t gw = g >> 16, gf = g & 0xFFFF, nw = n >> 16, nf = n & 0xFFFF;
    const int64_t pole = reflect_pole, zero = 32030 - reflect_pole;
    // A rise is taken at once; a fall glides, the bow's speed a block at a
    // time (the string follows it over a period or more anyway).
    const bool fading_out = loudness < loudness_s;
    if (!fading_out)
        loudness_s = loudness;
    speed_s = float(speed) < speed_s ? speed_s + (float(speed) - speed_s) * block_fade : float(speed);
    const int64_t bow = int64_t(speed_s);
    for (int i = 0; i < synth_block_size; ++i)
    {
        const int64_t br = line_read(bridge, write, gw, gf) >> 16;
        const int64_t nk = line_read(neck, write, nw, nf) >> 16;
        reflection = int32_t((reflection * pole + br * zero) >> 15);
        if (fading_out)
            loudness_s += (loudness - loudness_s) * fade_rate;
        const int64_t delta = bow + nk + reflection;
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
        ctx->output[i] = float(sounded) * vemla_output_scale * loudness_s;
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
