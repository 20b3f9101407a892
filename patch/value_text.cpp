/*
 * Turns stored parameter bytes into readable text and describes modulators used as value sources.
 * A formatter maps one byte to a quantity such as a percentage, time or frequency, picks a format
 * by its magnitude and prints it. The general entry points sit above them: one finds the byte and
 * its type from the coordinates in a patch, the other selects a formatter, a plain number or a
 * choice name by the type's kind. The functions keep no state, and their lengths follow snprintf,
 * so a result may exceed the buffer when the text was cut.
 */
#include "patch/value_text.h"

#include "common/value_scales.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>

// Stops the build when the declared signature and the pointer type drift apart, since formatters
// are called through that pointer.
static_assert(std::is_same_v<metapatch_formatter_sig*, metapatch_formatter_fn>);

namespace {

// snprintf that tolerates a null buffer and never reports a negative length.
[[gnu::format(printf, 3, 4)]] int print(char* out, size_t size, const char* format, ...)
{
    // With size 0 nothing is written but the needed length is still returned, so a null buffer can
    // be used to measure a text.
    if (out == nullptr)
        size = 0;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, size, format, args);
    va_end(args);
    if (n < 0)
    {
        if (size > 0)
            out[0] = '\0';
        return 0;
    }
    return n;
}

// The scaling convention makes 127 exactly the top of a range, so a scaled
// byte takes the exact end value there (and so does any byte above it).
double scaled(uint8_t v, double step, double offset, double end)
{
    // Steps are the range divided by 128. For 0..100 the step is 0.78125, so 64 gives 50, while
    // 127 would reach only 99.2 without the special case.
    return v >= 127 ? end : v * step + offset;
}

double unipolar(uint8_t v)
{
    // Byte 64 gives 0.5 and 126 gives 0.984; the last step up to 1.0 is twice as wide as the
    // others.
    return v >= 127 ? 1.0 : v / 128.0;
}

double bipolar(uint8_t v)
{
    // Byte 0 gives -1, 64 gives exactly 0 and 127 gives 1, so the centre has a byte of its own.
    return v >= 127 ? 1.0 : v / 64.0 - 1.0;
}

// Bytes that index a table stop at 127.
uint8_t table_index(uint8_t v)
{
    return v > 127 ? 127 : v;
}

// Linear interpolation in a short list at c, the last entry repeated past
// its end.
template <size_t N> double interpolate(const double (&points)[N], double c)
{
    // Written as a negation so that a NaN also ends here and never reaches the integer conversion
    // below.
    if (!(c > 0.0))
        return points[0];
    // Returning at the last point keeps the read of entry i + 1 inside the list.
    if (c >= double(N - 1))
        return points[N - 1];
    const size_t i = size_t(c);
    // Between points 1.5 and 2.0, at c = 1.25, this gives 1.5 + 0.5 x 0.25 = 1.625.
    return points[i] + (points[i + 1] - points[i]) * (c - double(i));
}

int print_percent(char* out, size_t size, double x)
{
    return print(out, size, "%.0f%%", x);
}

// Envelope segment time at a position 0..256 of the engine's rate table.
int print_envelope_time(char* out, size_t size, double c)
{
    // The clamp bounds the table index, yet at c = 256 the interpolation still reads entry 257, so
    // the rate table needs at least 258 entries.
    c = c < 0.0 ? 0.0 : (c > 256.0 ? 256.0 : c);
    const int i = int(c);
    const double rate = envelope_rate[i] + (double(envelope_rate[i + 1]) - envelope_rate[i]) * (c - i);
    // The time is inverse to the rate: 0.01 per block takes 100 blocks, which prints as 100 ms.
    const double t = 0.001 / rate; // one block per millisecond
    if (t >= 1.0)
        return print(out, size, "%.3f s", t);
    // The shortest segments are a block or two: show them as instant.
    return print(out, size, "%.0f ms", t <= 0.002 ? 0.0 : 1000.0 * t);
}

// The engine's LFO phase increment at a 16-bit position into a rate table,
// interpolated with the same integer arithmetic as the LFO core.
double lfo_increment(const uint32_t* table, double position)
{
    // The high 8 bits select the table entry and the low 8 bits are the fraction. Position 516 is
    // entry 2 with fraction 4. The entry after the selected one is read too, so a table needs 257
    // entries.
    const int32_t c = int32_t(position);
    const int32_t i = (c >> 8) & 0xFF, f = c & 0xFF;
    const int64_t low = table[i];
    const int64_t half_step = (int64_t(table[i + 1]) - low) >> 1;
    // Halving the difference first and shifting by 7 afterwards divides by 256 in total. With
    // neighbours 100 and 200 and fraction 128, the half step is 50 and the result is 150. Rounding
    // differs slightly from a single division, so changing the order can change the displayed
    // rate.
    return double(low + ((half_step * f) >> 7));
}

int print_lfo_rate(char* out, size_t size, double position)
{
    const double x = lfo_increment(lfo_rate_increment, position);
    // A full cycle is 2^32 phase units and the increment is added 1000 times a second, once per
    // block. The kHz branch below therefore needs no factor of 1000.
    const double hz = x * 1000.0 / 4294967296.0;
    if (hz < 1000.0)
        return print(out, size, "%.2f Hz", hz);
    return print(out, size, "%.2f kHz", x / 4294967296.0);
}

// Four formats by magnitude, shared by the delay-like times.
int print_short_time(char* out, size_t size, double seconds, double ms)
{
    // The seconds select the format and the milliseconds are only printed, so both arguments must
    // describe the same time. Decimals shrink as the time grows.
    if (seconds < 0.01)
        return print(out, size, "%.2f ms", ms);
    if (seconds < 0.1)
        return print(out, size, "%.1f ms", ms);
    if (seconds < 1.0)
        return print(out, size, "%.0f ms", ms);
    return print(out, size, "%.3f s", seconds);
}

// The dynamics times: a four-point curve over c = 3u.
int print_dynamics_time(char* out, size_t size, uint8_t v, const double (&points)[4], bool zero_at_start)
{
    // The four points lie at c = 0, 1, 2 and 3, about 43 byte steps apart, with byte 127 exactly
    // on the last one.
    const double c = 3.0 * unipolar(v);
    // With zero_at_start, byte 0 prints 0.00 ms in place of the first point; the first point still
    // shapes the curve from byte 1 upwards.
    const double t = zero_at_start && c == 0.0 ? 0.0 : interpolate(points, c);
    if (t >= 1.0)
        return print(out, size, "%.1f s", t);
    const double ms = 1000.0 * t;
    if (ms >= 100.0)
        return print(out, size, "%.0f ms", ms);
    if (ms >= 10.0)
        return print(out, size, "%.1f ms", ms);
    return print(out, size, "%.2f ms", ms);
}

// Two neighbouring names and the blend between them, "Saw/Sqr. 75/25".
int print_blend(char* out, size_t size, const char* a, const char* b, double position)
{
    // Only the fraction of the position counts, and it is the share of the second name. Position
    // 2.25 gives 75/25, and 0.03125 gives 97/03, padded to two digits.
    const double d = 100.0 * (position - std::floor(position));
    return print(out, size, "%s/%s %02.0f/%02.0f", a, b, 100.0 - d, d);
}

const char* const wavetable_names[20] = {
    "01. Male",     "02. Female",       "03. Choir",   "04. Space voice", "05. Tampura",
    "06. Shamus",   "07. Swept string", "08. Bowed",   "09. Cello",       "10. Vibes",
    "11. Slap",     "12. Piano",        "13. Organ!",  "14. Waves!",      "15. Digital",
    "16. Drone 1",  "17. Drone 2",      "18. Metallic", "19. Fantasy",    "20. Bell",
};

const char* const va_waveform_names[5] = {"Sine", "Tri.", "Saw", "Sqr.", "Pulse"};

// The elementary automaton rules worth playing, in menu order.
constexpr uint8_t automaton_rules[] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  18,  19,  22,  23,
    24,  25,  26,  27,  28,  29,  30,  32,  33,  34,  35,  36,  37,  38,  40,  41,  42,  43,  44,  45,
    46,  50,  51,  54,  56,  57,  58,  60,  62,  72,  73,  74,  76,  77,  78,  90,  94,  102, 104, 105,
    106, 108, 110, 122, 126, 128, 130, 132, 134, 136, 138, 140, 142, 146, 150, 152, 154, 156, 158, 160,
    162, 164, 168, 170, 172, 178, 184, 188, 190, 200, 204, 220, 222, 232,
};
// The rule formatter relies on this length: its factor 0.7265625 is 93 / 128 and its top index is
// 93. Adding or removing a rule means changing both.
static_assert(sizeof(automaton_rules) == 94);

} // namespace

// All formatters share one signature; most read the value alone.
#define FORMATTER(name)                                                                                           \
    int name(char* out, size_t size, uint8_t v, [[maybe_unused]] metapatch_param_coords_t coords,                 \
             [[maybe_unused]] const metapatch_t* patch)

// ---- percentages ----------------------------------------------------------

FORMATTER(metapatch_format_default)
{
    return print_percent(out, size, scaled(v, 0.78125, 0.0, 100.0));
}
FORMATTER(metapatch_format_volume) { return metapatch_format_default(out, size, v, coords, patch); }
FORMATTER(metapatch_format_fx_dry_wet) { return metapatch_format_default(out, size, v, coords, patch); }
FORMATTER(metapatch_format_macro) { return metapatch_format_default(out, size, v, coords, patch); }
FORMATTER(metapatch_format_arpeggiator_swing) { return metapatch_format_default(out, size, v, coords, patch); }
FORMATTER(metapatch_format_compressor_makeup_gain) { return metapatch_format_default(out, size, v, coords, patch); }

FORMATTER(metapatch_format_25percent)
{
    return print_percent(out, size, scaled(v, 0.1953125, 0.0, 25.0));
}

FORMATTER(metapatch_format_bidirectional)
{
    // The centre byte 64 is exactly 0%, and 63 gives -1.56, printed as -2%.
    return print_percent(out, size, scaled(v, 1.5625, -100.0, 100.0));
}
FORMATTER(metapatch_format_keyfollow) { return metapatch_format_bidirectional(out, size, v, coords, patch); }
FORMATTER(metapatch_format_mapping_amount) { return metapatch_format_bidirectional(out, size, v, coords, patch); }
FORMATTER(metapatch_format_envelope_shape) { return metapatch_format_bidirectional(out, size, v, coords, patch); }
FORMATTER(metapatch_format_curve_amount) { return metapatch_format_bidirectional(out, size, v, coords, patch); }
FORMATTER(metapatch_format_booster_amount) { return metapatch_format_bidirectional(out, size, v, coords, patch); }

FORMATTER(metapatch_format_gain)
{
    // Unity is at a quarter of the range: byte 32 prints 100%.
    return print_percent(out, size, scaled(v, 3.125, 0.0, 400.0));
}

FORMATTER(metapatch_format_arpeggiator_gate)
{
    return print_percent(out, size, scaled(v, 1.5625, 0.0, 200.0));
}

FORMATTER(metapatch_format_pan)
{
    // The step is an exact binary fraction, so byte 64 gives exactly 0 and the comparisons below
    // need no tolerance. Bytes 63 and 65 print as L 2% and R 2%.
    const double x = scaled(v, 1.5625, -100.0, 100.0);
    if (x > 0.0)
        return print(out, size, "R %.0f%%", x);
    if (x < 0.0)
        return print(out, size, "L %.0f%%", -x);
    return print(out, size, "%s", "Center");
}

FORMATTER(metapatch_format_bouncing_ball_initial_height)
{
    if (v == 0)
        return print(out, size, "%s", "Current"); // drop from where the ball is now
    return print_percent(out, size, scaled(v, 0.78125, 0.0, 100.0));
}

FORMATTER(metapatch_format_bus_balance)
{
    const double b = bipolar(v);
    // Each bus stays at full level on its own half of the range and at the centre. Byte 64 prints
    // 100 / 100, 96 prints Main 50 / 100 Aux, and 32 prints Main 100 / 50 Aux.
    const double main = 100.0 - 100.0 * std::fmin(1.0, std::fmax(0.0, b));
    const double aux = 100.0 * std::fmin(1.0, std::fmax(0.0, b + 1.0));
    return print(out, size, "Main %.0f / %.0f Aux", main, aux);
}

// ---- counts and plain numbers -----------------------------------------------

FORMATTER(metapatch_format_counter_steps)
{
    return print(out, size, "%d", v < 2 ? 2 : int(v)); // fewer than two steps never counts
}

FORMATTER(metapatch_format_arpeggiator_offset)
{
    const double x = scaled(v, 0.125, -8.0, 8.0);
    // Magnitudes below 1 all print as 0, even where rounding would give 1: byte 71 is 0.875 and
    // prints 0.
    if (std::fabs(x) >= 1.0)
        return print(out, size, "%.0f", x);
    return print(out, size, "%s", "0"); // never "-0"
}

FORMATTER(metapatch_format_fm_operator_scale)
{
    return print(out, size, "%.0f", scaled(v, 0.7734375, 1.0, 100.0));
}

FORMATTER(metapatch_format_tonewheel_organ_drawbar)
{
    return print(out, size, "%.1f", scaled(v, 0.0625, 0.0, 8.0));
}

FORMATTER(metapatch_format_cellular_automaton_cell)
{
    return print(out, size, "%.0f", scaled(v, 0.2421875, 0.0, 31.0));
}

FORMATTER(metapatch_format_cellular_automaton_rule)
{
    // The product is truncated to an index. Byte 64 gives 46.5, so index 46, which is rule 58.
    const unsigned i = v >= 127 ? 93u : unsigned(v * 0.7265625);
    return print(out, size, "%u", unsigned(automaton_rules[i]));
}

FORMATTER(metapatch_format_cellular_automaton_initial_state)
{
    // The first 32 bytes name the single starting cell; byte 32 is seed 0 and byte 127 is seed 95.
    if (v > 31)
        return print(out, size, "Random (seed %u)", unsigned(v - 32));
    return print(out, size, "Cell %u only", unsigned(v));
}

FORMATTER(metapatch_format_euclidean_sequencer_steps)
{
    // The conversion truncates: byte 32 is 17.5 and prints 17.
    return print(out, size, "%u", unsigned(scaled(v, 0.484375, 2.0, 64.0)));
}

FORMATTER(metapatch_format_euclidean_sequencer_proportion)
{
    // A count of the slot's steps, so it follows the steps byte (byte 2).
    uint8_t n = 0;
    // Without a patch, or with coordinates outside it, the steps byte counts as 0, which means two
    // steps.
    if (patch != nullptr && metapatch_slot_in_range(coords.section, coords.slot))
        n = metapatch_slot_bytes(patch->body, coords.section, coords.slot)[2];
    const double steps = scaled(n, 0.484375, 2.0, 64.0);
    // The step count keeps its fraction until after the multiplication. Steps byte 33 is 17.98,
    // and proportion 121 then prints 17; truncating the steps to 17 first would give 16.
    return print(out, size, "%u", unsigned(steps * unipolar(v)));
}

FORMATTER(metapatch_format_hexadecimal_sequencer_digit)
{
    // Eight neighbouring bytes share a digit: 0 to 7 print 0x0 and 120 to 127 print 0xF.
    return print(out, size, "0x%X", unsigned(v >> 3));
}

FORMATTER(metapatch_format_bitcrusher_depth)
{
    // The range runs downwards, from 16 bits at byte 0 to 1 bit at 127. Values below 2 use the
    // singular.
    const double bits = scaled(v, -0.1171875, 16.0, 1.0);
    return print(out, size, "%.2f bit%s", bits, bits >= 2.0 ? "s" : "");
}

FORMATTER(metapatch_format_bitcrusher_reduction)
{
    return print(out, size, "%.2fx", scaled(v, 0.3671875, 1.0, 48.0));
}

// ---- pitch ----------------------------------------------------------------

FORMATTER(metapatch_format_pitch_semitone)
{
    // Byte 64 is no transposition, and the limit keeps bytes above 127 at 63 st.
    return print(out, size, "%d st", int(table_index(v)) - 64);
}

FORMATTER(metapatch_format_pitch_fine)
{
    return print(out, size, "%.0f cents", scaled(v, 1.5625, -100.0, 100.0));
}

FORMATTER(metapatch_format_pitch_octave)
{
    return print(out, size, "%.1f st", scaled(v, 0.1875, -12.0, 12.0));
}

FORMATTER(metapatch_format_filter_cutoff)
{
    // 72000 x the per-sample increment at 48 kHz: 1.5 x the note's frequency.
    const double hz = 72000.0 * pitch_increment_coarse[table_index(v)];
    if (hz < 1000.0)
        return print(out, size, "%.2f Hz", hz);
    return print(out, size, "%.2f kHz", hz / 1000.0);
}

// ---- times and rates --------------------------------------------------------

FORMATTER(metapatch_format_envelope_time)
{
    // The factor is 256 / 127, which spreads the bytes over the whole rate table.
    return print_envelope_time(out, size, table_index(v) * 2.015748);
}

FORMATTER(metapatch_format_lfo_fade)
{
    const double b = bipolar(v);
    const double amount = std::fabs(b);
    // The outer test catches just the two ends, bytes 0 and 127, and sends them to the top of the
    // table. In between, the distance from the centre is scaled up to the range of an envelope
    // time byte: 96 gives 0.5, then 64, then position 129.
    const double c = amount >= 0.9921875 ? 256.0 : std::floor(128.0 * amount) * 2.015748;
    char time[32];
    print_envelope_time(time, sizeof(time), c);
    // The centre counts as a fade-in, because 0 is not negative.
    return print(out, size, "%s %s", b >= 0.0 ? "Fade-in" : "Fade-out", time);
}

FORMATTER(metapatch_format_delay_time)
{
    // The two factors are 1 / 127 and 1000 / 127, so the range ends at 1.000 s. Byte 1 is below 10
    // ms and prints 7.87 ms.
    return print_short_time(out, size, v / 127.0, v * 7.874016);
}

FORMATTER(metapatch_format_chorus_time)
{
    // The range is short: byte 127 prints 26.5 ms.
    return print_short_time(out, size, v * 0.00020866141, v * 0.2086614);
}

FORMATTER(metapatch_format_pitch_shifter_time)
{
    // Starts at 20 ms for byte 0 and reaches 1.000 s at 127.
    const double t = v * 0.0077165356 + 0.02;
    if (t >= 1.0)
        return print(out, size, "%.3f s", t);
    return print(out, size, "%.0f ms", 1000.0 * t);
}

FORMATTER(metapatch_format_glide_time)
{
    const double t = glide_blocks[table_index(v)] / 1000.0; // a block is a millisecond
    if (t < 1.0)
        return print(out, size, "%.0f ms", 1000.0 * t);
    return print(out, size, "%.3f s", t);
}

FORMATTER(metapatch_format_lfo_rate)
{
    // The factor is 65535 / 127. Byte 127 gives position 65534, which is entry 255 with fraction
    // 254, so the read of the next entry stops at 256.
    return print_lfo_rate(out, size, table_index(v) * 516.0236);
}

FORMATTER(metapatch_format_chorus_rate)
{
    // The factor is 0.7 times that of the LFO rate, so the chorus uses only the lower 70 percent
    // of the same table.
    return print_lfo_rate(out, size, table_index(v) * 361.21652);
}

FORMATTER(metapatch_format_slow_lfo_period)
{
    // The byte runs backwards through the table: 0 reads its top end and 127 its first entry.
    const double x = lfo_increment(slow_lfo_rate_increment, (127 - table_index(v)) * 516.0236);
    const double hz = x * 1000.0 / 4294967296.0;
    // A zero increment never completes a cycle; leaving here also keeps the division below from
    // dividing by zero.
    if (hz == 0.0)
        return print(out, size, "%s", "(disabled)");
    // Faster rates get this text as well, so the code below sees only periods longer than a
    // second.
    if (hz >= 0.992126)
        return print(out, size, "%s", "Every second");
    const double p = 4294967.5 / x; // seconds per cycle
    const int hours = int(p / 3600.0);
    // Both parts are truncated: 5400 seconds gives 1 hour and 30 minutes. Once hours are shown,
    // the remaining seconds are dropped.
    const int minutes = int(p / 60.0) % 60;
    if (hours == 24)
        return print(out, size, "%s", "Every day");
    if (hours > 0)
        return print(out, size, "Every %dh%dm", hours, minutes);
    // Hours are 0 by now, so this means less than a minute; 90 seconds goes on to print Every
    // 1m30s.
    if (minutes == 0)
        return print(out, size, "Every %.2fs", p);
    return print(out, size, "Every %dm%ds", minutes, int(p) % 60);
}

FORMATTER(metapatch_format_compressor_attack_time)
{
    static constexpr double points[4] = {0.00001, 0.001, 0.01, 1.0};
    return print_dynamics_time(out, size, v, points, true);
}

FORMATTER(metapatch_format_compressor_release_time)
{
    // Byte 64 lies halfway between the second and third points, 0.1 and 1.0, and prints 550 ms.
    static constexpr double points[4] = {0.001, 0.1, 1.0, 3.0};
    return print_dynamics_time(out, size, v, points, false);
}

FORMATTER(metapatch_format_noise_gate_attack_time)
{
    static constexpr double points[4] = {0.0001, 0.05, 0.1, 0.15};
    return print_dynamics_time(out, size, v, points, false);
}

FORMATTER(metapatch_format_noise_gate_hold_time)
{
    static constexpr double points[4] = {0.001, 0.01, 0.1, 1.0};
    return print_dynamics_time(out, size, v, points, false);
}

FORMATTER(metapatch_format_noise_gate_release_time)
{
    static constexpr double points[4] = {0.0001, 0.005, 0.1, 1.0};
    return print_dynamics_time(out, size, v, points, false);
}

// ---- dynamics levels --------------------------------------------------------

FORMATTER(metapatch_format_compressor_ratio)
{
    // The entries are 32 bytes apart: 64 prints 2.00:1 and 96 prints 5.00:1. The position ends at
    // 4, so byte 127 lands exactly on 64 and prints as inf:1.
    static constexpr double ratios[6] = {1.0, 1.5, 2.0, 5.0, 64.0, 64.0};
    const double r = interpolate(ratios, scaled(v, 1.0 / 32.0, 0.0, 4.0));
    if (r >= 64.0)
        return print(out, size, "%s", "inf:1"); // the top ratio is a limiter
    if (r >= 10.0)
        return print(out, size, "%.0f:1", r);
    if (r >= 1.01)
        return print(out, size, "%.2f:1", r);
    return print(out, size, "%s", "1:1");
}

FORMATTER(metapatch_format_compressor_threshold)
{
    const double u = v / 128.0;
    // The square gives finer steps towards 0 dB: byte 64 is 60 x 0.25, printed as -15 dB. Byte 0
    // reaches the full 60 and prints as -inf dB.
    const double d = v >= 127 ? 0.0 : 60.0 * (1.0 - u) * (1.0 - u);
    if (d == 0.0)
        return print(out, size, "%s", "0 dB");
    if (d >= 60.0)
        return print(out, size, "%s", "-inf dB");
    if (d >= 10.0)
        return print(out, size, "-%.0f dB", d);
    return print(out, size, "-%.2f dB", d);
}

FORMATTER(metapatch_format_compressor_knee_width)
{
    const double u = unipolar(v);
    // The square gives finer steps at small widths; byte 64 prints 4.5 dB, a quarter of the top
    // value.
    return print(out, size, "%.1f dB", 18.0 * u * u);
}

FORMATTER(metapatch_format_noise_gate_hysteresis)
{
    const double u = unipolar(v);
    return print(out, size, "%.1f dB", 24.0 * u * u);
}

// ---- shapes and maps ----------------------------------------------------------

FORMATTER(metapatch_format_vemla_wtbl_wavetable)
{
    // The small subtraction moves bytes that fall exactly on a boundary to the lower entry. Byte
    // 64 gives 10, then 9.99, so index 9, the tenth name.
    int i = v >= 127 ? 19 : int(v * 0.15625 - 0.007874016);
    i = i < 0 ? 0 : (i > 19 ? 19 : i);
    return print(out, size, "%s", wavetable_names[i]);
}

FORMATTER(metapatch_format_va_waveform)
{
    const uint8_t x = table_index(v);
    // Tested before the blends, because 127 / 32 would otherwise show a mix of the last two names.
    if (x == 127)
        return print(out, size, "%s", va_waveform_names[4]);
    if (x % 32 == 0)
        return print(out, size, "%s", va_waveform_names[x / 32]);
    const double c = x / 32.0;
    const int i = int(c);
    // The highest byte that gets here is 126, so i is at most 3 and i + 1 stays inside the five
    // names. Byte 72 is 2.25 and prints Saw/Sqr. 75/25.
    return print_blend(out, size, va_waveform_names[i], va_waveform_names[i + 1], c);
}

FORMATTER(metapatch_format_logistic_map_r)
{
    // Entries are 16 bytes apart. The repeated value 3.54409 makes a plateau from byte 64 to 80.
    static constexpr double r[9] = {2.0, 2.5, 3.0, 3.44949, 3.54409, 3.54409, 3.56995, 3.82843, 3.9999};
    return print(out, size, "%.5f", interpolate(r, scaled(v, 1.0 / 16.0, 0.0, 8.0)));
}

FORMATTER(metapatch_format_tent_map_mu)
{
    static constexpr double mu[3] = {1.0, 1.41421, 1.999};
    return print(out, size, "%.3f", interpolate(mu, scaled(v, 1.0 / 64.0, 0.0, 2.0)));
}

FORMATTER(metapatch_format_chaotic_map_equation)
{
    // Four equations along the range: pure ones at 0..25, 51, 76 and 102..,
    // blends of neighbours between them.
    static const char* const names[4] = {"Duff.", "Ggbr.", "Bern.", "Henon"};
    const double d = scaled(v, 0.0390625, 0.0, 5.0);
    const double f = d - std::floor(d);
    if (v < 26)
        return print(out, size, "Duffing (b=%.2f)", 0.2 * d);
    // The whole positions are 25.6 bytes apart, so no byte hits them exactly. Byte 51 is 1.99 and
    // 76 is 2.97; they are named by hand, or they would print as blends of nearly 100 percent.
    if (v == 51)
        return print(out, size, "%s", "Gingerbreadman");
    if (v == 76)
        return print(out, size, "%s", "Bernoulli");
    if (v < 102)
    {
        // Byte 64 is position 2.5, so i is 2 and the text is Ggbr./Bern. 50/50.
        const int i = int(d); // 1..3 for these bytes
        return print_blend(out, size, names[i - 1], names[i], d);
    }
    return print(out, size, "Henon (a=%.2f)", 1.4 - 0.4 * f);
}

#undef FORMATTER

// ---- any value type ----------------------------------------------------------

int metapatch_value_text(char* out, size_t size, const metapatch_type_t* type, uint8_t value,
                         metapatch_param_coords_t coords, const metapatch_t* patch)
{
    if (type == nullptr)
        return print(out, size, "%s", "");
    switch (type->kind)
    {
    case metapatch_type_kind_continuous:
        // A continuous type without a formatter of its own is shown as a percentage.
        return (type->formatter ? type->formatter : metapatch_format_default)(out, size, value, coords, patch);
    case metapatch_type_kind_range:
        return print(out, size, "%d", int(value));
    case metapatch_type_kind_choices:
        if (value < type->choice_count && type->choices != nullptr)
            return print(out, size, "%s", type->choices[value].name);
        return print(out, size, "%s", "Unknown"); // a stored code that names no choice
    default:
        return print(out, size, "%s", "");
    }
}

int metapatch_param_value_text(char* out, size_t size, const metapatch_t* patch, metapatch_param_coords_t coords)
{
    // The range test must come before the lookup and the slot access below, which index the
    // section tables without checking.
    const metapatch_param_t* param =
        patch != nullptr && metapatch_slot_in_range(coords.section, coords.slot) ? metapatch_param_of(patch->body, coords)
                                                                                 : nullptr;
    if (param == nullptr)
        return print(out, size, "%s", "");
    const uint8_t value = metapatch_slot_bytes(patch->body, coords.section, coords.slot)[coords.parameter];
    return metapatch_value_text(out, size, param->type, value, coords, patch);
}

// ---- value-source descriptions --------------------------------------------------

namespace {

constexpr uint8_t first_modulator_source = 12; // mod1; mod16 is 27

enum class detail_style_t : uint8_t { choice, using_source, on_trigger, between_sources };

// One rule of the table below. The byte number serves both as parameter index in the module kind
// and as byte offset in the slot.
struct describe_rule_t
{
    uint8_t kind;   // modulator kind number
    detail_style_t style;
    uint8_t byte;   // parameter read (the first of two for between_sources)
};

// What a modulator reads, for the kinds where that says more than its name.
constexpr describe_rule_t describe_rules[] = {
    {2, detail_style_t::choice, 3},          // lfo: its shape
    {13, detail_style_t::using_source, 1},   // xform
    {14, detail_style_t::using_source, 1},   // curve
    {15, detail_style_t::using_source, 1},   // quantize
    {17, detail_style_t::using_source, 1},   // smooth
    {34, detail_style_t::on_trigger, 1},     // count
    {35, detail_style_t::on_trigger, 1},     // time
    {37, detail_style_t::using_source, 1},   // latch
    {38, detail_style_t::using_source, 1},   // min
    {39, detail_style_t::using_source, 1},   // max
    {41, detail_style_t::using_source, 1},   // clamp
    {42, detail_style_t::using_source, 1},   // wrap
    {43, detail_style_t::using_source, 1},   // fold
    {44, detail_style_t::between_sources, 1}, // lerp
    {45, detail_style_t::using_source, 3},   // morph
};

// Name of a choice other than `none` (index 0), or null.
const char* named_choice(const metapatch_type_t& type, uint8_t index, bool allow_none)
{
    // Stored bytes may lie beyond the choices, so the index is checked before the name is read.
    if (index >= type.choice_count || (index == 0 && !allow_none))
        return nullptr;
    return type.choices[index].name;
}

// Applies the first rule for the modulator's kind. The buffer is left untouched when the kind has
// no rule or the source is unset, so it must be cleared beforehand.
void write_detail(char (&detail)[64], const metapatch_module_t& kind, const uint8_t* slot)
{
    for (const describe_rule_t& rule : describe_rules)
    {
        if (rule.kind != kind.type)
            continue;
        // Checks the highest parameter the rule reads, so that both sources of a pair are covered
        // by one test.
        const uint8_t last = rule.style == detail_style_t::between_sources ? rule.byte + 1 : rule.byte;
        if (last >= kind.param_count)
            return;
        const metapatch_type_t& type = *kind.params[rule.byte].type;
        switch (rule.style)
        {
        case detail_style_t::choice:
            if (const char* name = named_choice(type, slot[rule.byte], true))
                print(detail, sizeof(detail), "%s", name);
            return;
        case detail_style_t::using_source:
            if (const char* name = named_choice(type, slot[rule.byte], false))
                print(detail, sizeof(detail), "Using %s", name);
            return;
        case detail_style_t::on_trigger:
            if (const char* name = named_choice(type, slot[rule.byte], false))
                print(detail, sizeof(detail), "On %s", name);
            return;
        case detail_style_t::between_sources: {
            const char* a = named_choice(type, slot[rule.byte], false);
            const char* b = named_choice(*kind.params[rule.byte + 1].type, slot[rule.byte + 1], false);
            // An unset side is shown as 0, and with both sides unset nothing is written.
            if (a != nullptr || b != nullptr)
                print(detail, sizeof(detail), "%s <> %s", a ? a : "0", b ? b : "0");
            return;
        }
        }
    }
}

} // namespace

void metapatch_describe_value_source(metapatch_value_description_t* description, uint8_t value,
                                     [[maybe_unused]] const metapatch_type_t* type, const metapatch_t* patch)
{
    const uint8_t mod_slots = metapatch_section_slot_counts[metapatch_section_mod];
    // Only sources 12 to 27 are modulators. For other values the description is left exactly as it
    // was passed in.
    if (description == nullptr || patch == nullptr || value < first_modulator_source ||
        value >= first_modulator_source + mod_slots)
        return;
    // Cleared before the kind is known, so a source whose modulator slot is empty ends up hidden.
    description->visible = 0;
    const uint8_t slot = uint8_t(value - first_modulator_source);
    const metapatch_module_t* kind = metapatch_module_of_slot(patch->body, metapatch_section_mod, slot);
    if (kind == nullptr || kind->type == 0)
        return;
    description->useDefault = 0;
    description->visible = 1;
    // Needed because write_detail may write nothing, and text from an earlier use would then
    // remain.
    std::memset(description->detail, 0, sizeof(description->detail));
    print(description->name, sizeof(description->name), "%s (%s)", metapatch_type_value_source.choices[value].name,
          kind->name);
    write_detail(description->detail, *kind, metapatch_slot_bytes(patch->body, metapatch_section_mod, slot));
}
