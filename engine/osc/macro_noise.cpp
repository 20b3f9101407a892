/*
 * Computes blocks of samples for oscillators driven by random numbers, along with the lookup
 * tables they read. A process call first works once per block, turning pitch and controls into
 * integer coefficients, then runs a sample loop that passes its results to vemla_put; the plain
 * noise oscillator just fills the output. Filter memories, clocks and envelopes live in the
 * members, so the blocks of a voice must be processed in order. The arithmetic is fixed point, and
 * the clocks are 32-bit phases whose wrap marks the end of a period.
 */
#include "engine/osc/macro_noise.h"

#include "common/const_math.h"
#include "engine/random.h"

#include <cstddef>

namespace {

namespace cm = synth_const_math;

constexpr synth_table_t<uint16_t, 129> make_coefficients()
{
    synth_table_t<uint16_t, 129> t;
    for (int i = 0; i <= 128; ++i)
    {
        const double hz = 440.0 * cm::exp2((i - 69) / 12.0);
        // The quarter turn added to the angle makes the sine a cosine. Notes 127 and 128 lie above
        // 12000 Hz, where the cosine is negative, and are held at 0. At the bottom, note 0 rounds
        // to 65536, which would wrap to 0 in 16 bits, so it is held at 65535.
        const double c = cm::round(65536.0 * cm::sin(2.0 * cm::pi * hz / 48000.0 + cm::pi / 2.0));
        t.v[i] = uint16_t(c < 0.0 ? 0.0 : (c > 65535.0 ? 65535.0 : c));
    }
    return t;
}

constexpr synth_table_t<uint16_t, 129> make_gains()
{
    synth_table_t<uint16_t, 129> t;
    for (int i = 0; i <= 128; ++i)
    {
        // Eight notes double the gain: note 69 gives 128 and note 77 reaches the limit of 256.
        // From note 13 down the value stays at 1, so flooring cannot produce a gain of 0.
        const double g = cm::floor(128.0 * cm::exp2((i - 69) / 8.0));
        t.v[i] = uint16_t(g < 1.0 ? 1.0 : (g > 256.0 ? 256.0 : g));
    }
    return t;
}

// Four octaves of 64 steps: entry 0 is 2048, entry 64 is 4096 and entry 256 is 32768, which still
// fits 16 bits.
constexpr synth_table_t<uint16_t, 257> make_clou_rates()
{
    synth_table_t<uint16_t, 257> t;
    for (int i = 0; i <= 256; ++i)
        t.v[i] = uint16_t(cm::round(2048.0 * cm::exp2(i / 64.0)));
    return t;
}

constexpr synth_table_t<uint16_t, 520> make_clou_envelope()
{
    synth_table_t<uint16_t, 520> t;
    // The hump peaks at entry 128. The 264 entries after it stay zero, for grains that pass their
    // end in the middle of a block.
    for (int i = 0; i < 256; ++i)
    {
        const double s = cm::sin_turns(i, 512);
        t.v[i] = uint16_t(cm::round(32767.0 * s * s));
    }
    return t;
}

} // namespace

constexpr vemla_table_row_t vemla_nois_gain_rows[8] = {{0, 32767},   {8, 24979},   {32, 20922},  {64, 17815},
                                                       {128, 13202}, {192, 8852}, {240, 4612}, {256, 2038}};

constexpr synth_table_t<uint16_t, 129> vemla_resonator_coefficients = make_coefficients();
constexpr synth_table_t<uint16_t, 129> vemla_resonator_gains = make_gains();
constexpr synth_table_t<uint16_t, 257> vemla_nois_gain_table = vemla_fit_rows<uint16_t>(vemla_nois_gain_rows);
constexpr synth_table_t<uint16_t, 257> vemla_clou_rates = make_clou_rates();
constexpr synth_table_t<uint16_t, 520> vemla_clou_envelope = make_clou_envelope();
// Neighbouring symbols are a quarter turn apart: 0 is (+, +), 1 is (-, +), 2 is (-, -) and 3 is
// (+, -). Two carriers of 23100 in quadrature peak near 32668, so their sum needs no clamp.
const int16_t vemla_qpsk_symbols[2][4] = {{23100, -23100, -23100, 23100}, {23100, 23100, -23100, -23100}};

namespace {

// The upper limit keeps both entry pitch >> 7 and the one after it inside a table of 129 entries.
inline int32_t clamp_pitch(int32_t p)
{
    return p < 0 ? 0 : (p > 16383 ? 16383 : p);
}

inline int32_t sine(uint32_t phase)
{
    return vemla_phase_lookup(vemla_sine_table, phase);
}

// A block of signed random values of 15 bits, drawn at once.
struct noise15_block
{
    uint32_t drawn[synth_block_size];
    noise15_block() { synth_random_fill(drawn, synth_block_size); }
    // The arithmetic shift keeps the sign and gives -16384 to 16383, half of the 16-bit range.
    int32_t operator[](int k) const { return int32_t(drawn[k]) >> 17; }
};

} // namespace

int32_t vemla_resonator_lookup(const uint16_t* table, int32_t pitch)
{
    return vemla_control_lookup(table, clamp_pitch(pitch));
}

int32_t vemla_resonator_lookup_coarse(const uint16_t* table, int32_t pitch)
{
    pitch = clamp_pitch(pitch);
    // Pitch 1000 splits into entry 7 and a fraction of 104/128. The difference must be signed,
    // because the coefficient table falls with pitch while the gain table rises.
    const int32_t i = pitch >> 7, a = table[i], b = table[i + 1];
    return a + (((b - a) * (pitch & 0x7F)) >> 7);
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_noise::process(synth_dsp_osc_ctx_t* ctx)
{
    uint32_t r[synth_block_size];
    synth_random_fill(r, synth_block_size);
    for (int k = 0; k < synth_block_size; ++k)
        ctx->output[k] = synth_random_bipolar(r[k]);
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_nois::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t c = vemla_control_lookup(vemla_cutoff_table, vemla_pitch(ctx));
    const int32_t r = vemla_q15(vemla_control(ctx, byte_resonance, resonance_s));
    const int32_t d = vemla_control_lookup(vemla_decay_table, r);
    // When this gain is below the cutoff word, the level becomes their ratio: 20922 against 30000
    // gives 22851 of 32767. A cutoff of 0 does not reach the division, as the gain is positive.
    const int32_t g = vemla_control_lookup(vemla_nois_gain_table, r);
    // Narrow, low bands are quiet: make up for the coefficient.
    const int32_t w = g < c ? int32_t(int64_t(g) * 32767 / c) : 32767;
    const int32_t m = vemla_q15(vemla_control(ctx, byte_mode, mode_s));
    int32_t g_lp, g_bp, g_hp;
    // The mode fades low-pass into band-pass over its lower half and band-pass into high-pass over
    // its upper half. At 8192 the first two both weigh 8192; at 16384 the band-pass stands alone.
    if (m < 0x4000)
    {
        g_lp = 0x4000 - m;
        g_bp = m;
        g_hp = 0;
    }
    else
    {
        g_lp = 0;
        g_bp = 0x7FFF - m;
        g_hp = m - 0x4000;
    }
    const noise15_block noise;
    for (int k = 0; k < synth_block_size; ++k)
    {
        const int32_t n = noise[k];
        // The order matters: the low-pass takes the previous band-pass, the high-pass takes the
        // new low-pass, and the band-pass then integrates that high-pass. The limit on bp also
        // keeps this 32-bit sum from overflowing.
        lp = vemla_clamp16(lp + int32_t((int64_t(c) * bp) >> 15));
        const int64_t hp = int64_t(n) - lp - ((int64_t(d) * bp) >> 15);
        // The band-pass is left unclamped, as the filter needs; its range is
        // held far beyond what the damping lets it reach, so it cannot wrap.
        const int64_t next_bp = bp + ((hp * c) >> 15);
        bp = int32_t(next_bp < -0x3FFFFFFF ? -0x3FFFFFFF : (next_bp > 0x3FFFFFFF ? 0x3FFFFFFF : next_bp));
        const int64_t mix = ((hp * g_hp) >> 14) + ((int64_t(lp) * g_lp) >> 14) + ((int64_t(bp) * g_bp) >> 14);
        // Both factors are at most 32767 in size, so the product fits 32 bits and goes to the
        // shaper at full precision.
        const int32_t v = int32_t(w) * vemla_clamp16(int32_t(mix < -32767 ? -32767 : (mix > 32767 ? 32767 : mix)));
        vemla_put(ctx, k, vemla_shaper_lookup_product(vemla_soft_curve_table, v));
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_twnq::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t r = vemla_q15(vemla_control(ctx, byte_resonance, resonance_s));
    const int32_t s = vemla_q15(vemla_control(ctx, byte_peak_distance, distance_s));
    const int32_t p = vemla_pitch(ctx);
    // The distance is centred: 16384 puts both resonators on the note, 0 puts the second 8192
    // units (64 semitones) below it.
    const int32_t pitch[2] = {clamp_pitch(p), clamp_pitch(p + (s >> 1) - 8192)};
    const int64_t h = (r >> 7) + 65240; // pole radius
    // The radius is h / 65536, from about 0.9955 to 0.9994, so it stays below one and the ringing
    // dies away. Its square is scaled to 32768 here: h of 65240 gives 32472.
    const int64_t feedback = (h * h) >> 17;
    int64_t coefficient[2], gain[2];
    for (int j = 0; j < 2; ++j)
    {
        // Scaled to 65536 but later shifted by 15, which supplies the factor 2 in the recursion 2
        // R cos(w) y1 - R^2 y2.
        coefficient[j] = (h * vemla_resonator_lookup(vemla_resonator_coefficients, pitch[j])) >> 16;
        gain[j] = vemla_resonator_lookup(vemla_resonator_gains, pitch[j]);
    }
    // Makes up for the weaker ringing at low resonance: the sum is nearly doubled at 0 and left as
    // it is at 32767.
    const int64_t boost = 8191 - (r >> 2);
    const noise15_block noise;
    for (int k = 0; k < synth_block_size; ++k)
    {
        const int64_t n = noise[k];
        int32_t v = 0;
        for (int j = 0; j < 2; ++j)
        {
            // The division rounds toward zero, so small products of either sign vanish; a shift
            // would turn the negative ones into -1 and add an offset. The result is clamped before
            // it is stored, which bounds the feedback.
            const int64_t y = (gain[j] * n) / 65536 + ((coefficient[j] * y1[j]) >> 15) - ((feedback * y2[j]) >> 15);
            y2[j] = y1[j];
            y1[j] = int32_t(y < -32767 ? -32767 : (y > 32767 ? 32767 : y));
            v += y1[j];
        }
        v = vemla_clamp16(v + int32_t((boost * v) >> 13));
        vemla_put(ctx, k, vemla_shaper_lookup(vemla_soft_curve_table, v));
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_clkn::process(synth_dsp_osc_ctx_t* ctx)
{
    // Controls move only by steps larger than a wobble, so a sequence holds.
    const int32_t v = int32_t(vemla_control(ctx, byte_cycle_length, length_s) * 12123.79f + 16383.5f);
    // Any accepted change alters the cycle increment and thus the point of repetition, so smaller
    // differences keep the old length. A control of 0 gives 16383 and 1 gives 28507.
    if (v - length > 16 || length - v > 16)
        length = v;
    const int32_t q = vemla_q15(vemla_control(ctx, byte_quantization, quantization_s));
    if (q - quantization > 64 || quantization - q > 64)
        quantization = q;
    // The running sequence is not cut off: the new seed is loaded when the current cycle ends.
    if (vemla_triggered(ctx, ctx->params[byte_trigger]))
        seed = synth_random();

    // Three octaves above the note, at most half the sample rate.
    uint32_t clock_increment = vemla_block_increment(ctx);
    // Stopping once bit 31 is set keeps the shift from losing the top bit.
    for (int i = 0; i < 3 && clock_increment < 0x80000000u; ++i)
        clock_increment <<= 1;
    const int32_t cycle_pitch = length - 16384;
    cycle_increment = 2 * vemla_pitch_to_increment(cycle_pitch < 16383 ? cycle_pitch : 16383);
    // The step falls from 32768 at low settings to 2048 at the highest. A setting of 3072 gives
    // 65536 / 4 = 16384.
    const uint32_t step = 65536u / (quantization < 1024 ? 2u : uint32_t(quantization >> 10) + 1u);

    for (int k = 0; k < synth_block_size; ++k)
    {
        clock += clock_increment;
        if (clock < clock_increment)
        {
            state = state * 1664525u + 1013904223u;
            // The cycle advances per clock tick, not per sample, so its length in ticks does not
            // depend on the note.
            cycle += cycle_increment;
            if (cycle < cycle_increment) // the cycle is over: the sequence repeats
            {
                state = seed;
                // Restarting from a fixed phase, not the remainder, gives repeats the same number
                // of ticks while the length holds.
                cycle = cycle_increment;
            }
            // Rounds the low 16 bits down to a multiple of step, then adds half a step to centre
            // the level. With step 16384, 40000 becomes 32768 + 8192 = 40960, which reads as
            // -24576 when signed.
            value = int16_t(uint16_t((step >> 1) + state - ((state & 0xFFFFu) % step)));
            // Dropping the remainder keeps the held values equally long in samples at a steady
            // pitch.
            clock = clock_increment;
        }
        vemla_put(ctx, k, value);
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_clou::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t d = vemla_q15(vemla_control(ctx, byte_density, density_s));
    const uint32_t r = uint32_t(vemla_q15(vemla_control(ctx, byte_randomization, randomization_s)));
    const uint32_t f = vemla_block_increment(ctx);
    for (grain_t& g : grain)
    {
        // A grain is left alone until its envelope passes entry 256. A zero increment marks an
        // idle one, which may start at once.
        if (g.envelope <= 0x1000000u && g.envelope_increment != 0)
            continue;
        g.envelope_increment = 0;
        if ((synth_random() & 0xC000u) != 0) // one chance in four per block
            continue;
        // The envelope needs 2^24 to finish: 1024 samples at density 0, about 65 at the highest.
        g.envelope_increment = uint32_t(vemla_clou_rates[d >> 7]) << 3;
        g.envelope = 0;
        // With randomization 0 the grain plays the note itself; otherwise up to 511 steps of f /
        // 256 are added, just short of three times the frequency.
        g.increment = f + (f >> 8) * ((r * synth_random()) >> 23);
    }
    for (int k = 0; k < synth_block_size; ++k)
    {
        int32_t sum = 0;
        for (grain_t& g : grain)
        {
            g.phase += g.increment;
            g.envelope += g.envelope_increment;
            // A finished grain runs on through the silent end of its envelope.
            const uint32_t e = g.envelope >> 16;
            // The shift leaves each grain at most 8191, so four at their peaks still fit 16 bits.
            sum += (sine(g.phase) * int32_t(vemla_clou_envelope[e < 520 ? e : 519])) >> 17;
        }
        vemla_put(ctx, k, vemla_clamp16(sum));
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_prtc::process(synth_dsp_osc_ctx_t* ctx)
{
    // Compared with 23 random bits per sample, this gives a chance from 1 in 8192 to about 1 in
    // 248.
    threshold = vemla_q15(vemla_control(ctx, byte_density, density_s)) + 1024;
    amount = vemla_q15(vemla_control(ctx, byte_randomization, randomization_s));
    const int32_t p = vemla_pitch(ctx);
    uint32_t drawn[synth_block_size];
    synth_random_fill(drawn, synth_block_size);
    for (int k = 0; k < synth_block_size; ++k)
    {
        const uint32_t x = drawn[k];
        if (int32_t(x & 0x7FFFFF) < threshold)
        {
            // A new particle: resonators an octave, a seventh and a ninth or
            // so above the note, scattered by the randomization.
            envelope = 0xFFFF;
            const int32_t o = (int32_t(x & 0xFFF) - 2048) * amount;
            const int32_t r[3] = {clamp_pitch(p + 1536 + ((3 * o) >> 17)), clamp_pitch(p + 2432 + (o >> 15)),
                                  clamp_pitch(p + 1936 + ((amount * (int32_t((x >> 15) & 0x1FFF) - 4096)) >> 16))};
            for (int j = 0; j < 3; ++j)
            {
                const int32_t c = j == 0 ? vemla_resonator_lookup_coarse(vemla_resonator_coefficients, r[j])
                                         : vemla_resonator_lookup(vemla_resonator_coefficients, r[j]);
                // Applies the pole radius, 32636 / 32768; the 32506 in the loop below is close to
                // its square. Both must change together.
                coefficient[j] = uint16_t((int64_t(c) * 32636) >> 15);
                gain[j] = uint16_t(j == 0 ? vemla_resonator_lookup_coarse(vemla_resonator_gains, r[j])
                                          : vemla_resonator_lookup(vemla_resonator_gains, r[j]));
            }
        }
        // Read before the decay, so a new particle sounds at full envelope. The decay halves it in
        // about 58 samples.
        const int32_t e = envelope;
        envelope = uint16_t((uint32_t(e) * 64763u) >> 16);
        // The extreme product, -32768 * 65535, still fits a signed 32-bit value.
        const int32_t h = (int32_t(int16_t(uint16_t(x & 0xFFFF))) * e) >> 16;
        int32_t sum = 0;
        for (int j = 0; j < 3; ++j)
        {
            const int64_t y = ((int64_t(y1[j]) * coefficient[j]) >> 15) + (int64_t(gain[j]) * h) / 65536 -
                              ((int64_t(y2[j]) * 32506) >> 15);
            y2[j] = y1[j];
            y1[j] = int32_t(y < -32767 ? -32767 : (y > 32767 ? 32767 : y));
            sum += y1[j];
        }
        vemla_put(ctx, k, vemla_clamp16(sum));
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_qpsk::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t b = vemla_q15(vemla_control(ctx, byte_baud_rate, baud_s));
    const int32_t w = vemla_q15(vemla_control(ctx, byte_modulation, modulation_s));
    const int32_t p = vemla_pitch(ctx);
    const uint32_t carrier_increment = vemla_pitch_to_increment(p < 16383 ? p : 16383);
    // Symbols from 44 to 12 semitones below the note.
    const int32_t s = p - 1536 + ((b - 32767) >> 3);
    const uint32_t symbol_increment = vemla_pitch_to_increment(s < 16383 ? s : 16383);
    if (vemla_triggered(ctx, ctx->params[byte_trigger]))
    {
        // A new frame: its preamble's zeros from the first symbol on, not
        // the last frame's bits shifted out over the first three.
        counter = 0;
        data = 0;
    }
    if (ctx->onset)
        symbol = 0; // a note starts its frame with a whole symbol
    for (int k = 0; k < synth_block_size; ++k)
    {
        symbol += symbol_increment;
        if (symbol < symbol_increment)
        {
            ++counter;
            // A byte carries four symbols, lowest bits first, so it is shifted between loads.
            // Loads and section limits fall on multiples of 4.
            if (counter % 4 != 0)
            {
                data >>= 2;
            }
            else if (counter >= frame_symbols)
            {
                counter = 0;
                data = 0;
            }
            else if (counter < 32) // preamble: zeros, then two sync patterns
            {
                data = 0;
            }
            else if (counter < 48)
            {
                // Sends symbols 1, 2, 1, 2, which are opposite points; 0xCC below sends 0, 3, 0,
                // 3.
                data = 0x99;
            }
            else if (counter < 64)
            {
                data = 0xCC;
            }
            else
            {
                // A loaded byte closes a quarter of the gap to the control. Once settled, the byte
                // is near w >> 7: with w and source at 16384 it is 65536 >> 9 = 128.
                const int32_t old = source;
                source = (w + 3 * source) >> 2;
                data = uint32_t((w + 3 * old) >> 9) & 0xFF;
            }
        }
        carrier += carrier_increment;
        const uint32_t symbol_bits = data & 3;
        vemla_put(ctx, k, ((vemla_qpsk_symbols[0][symbol_bits] * sine(carrier + 0x40000000u)) >> 15) +
                              ((vemla_qpsk_symbols[1][symbol_bits] * sine(carrier)) >> 15));
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_toy::process(synth_dsp_osc_ctx_t* ctx)
{
    // Counted in quarter samples: 512, or 128 samples, at the lowest clock setting, down to 1 at
    // the highest.
    const int32_t hold = 512 - (vemla_q15(vemla_control(ctx, byte_clock_rate, clock_s)) >> 6);
    const uint32_t bend = uint32_t(vemla_q15(vemla_control(ctx, byte_bit_crushing, bits_s)) >> 8) & 0xFF;
    const uint32_t quarter = (vemla_block_increment(ctx) & ~3u) >> 2;
    static constexpr int32_t weights[4] = {10530, 14751, 16384, 14751};
    for (int k = 0; k < synth_block_size; ++k)
    {
        int32_t sum = 0;
        for (int q = 0; q < 4; ++q)
        {
            phase += quarter;
            // A new value every `hold` quarter steps (every step at hold 1).
            if (counter >= hold)
            {
                counter = 1;
                // With bend 0 this is the top byte of the phase. With bend 6, byte 0x35 becomes
                // 0x39 after the exclusive or, loses no bits to the mask and ends as 0x3C.
                held = int32_t(((((phase >> 24) ^ (2 * bend)) & ~bend) + (bend >> 1)) & 0xFF);
            }
            else
            {
                ++counter;
            }
            sum += held * weights[q];
        }
        // The weights add up to 56416, so a held 128 gives 28208 and the subtraction centres the
        // output on zero.
        vemla_put(ctx, k, (sum >> 8) - 28208);
    }
}
