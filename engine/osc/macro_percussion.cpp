/*
 * Computes blocks of samples for percussion: some oscillators feed pulses, square waves and noise
 * into resonant filters, others add sine partials with decaying amplitudes. A process call reads
 * controls and pitch once, handles a strike where the sound has one, then runs the sample loop.
 * Pulse delays and fixed decays are set before the first strike uses them. Pulses, filter
 * memories, phases and amplitudes carry over between calls, so blocks must be processed in order.
 */
#include "engine/osc/macro_percussion.h"

#include "engine/random.h"

const int16_t vemla_drum_offsets[6] = {0, 0, 1041, 1747, 1846, 3072};
const int16_t vemla_bell_offsets[11] = {-1284, -1283, -184, -183, 385, 1175, 1536, 2233, 2434, 2934, 3110};
// Factors per block, out of 65536: the first row for the slowest decay, the second for the
// fastest. The process method blends between them.
const uint16_t vemla_bell_decay[2][11] = {
    {65533, 65533, 65533, 65532, 65531, 65531, 65530, 65529, 65527, 65523, 65519},
    {65308, 65283, 65186, 65123, 64839, 64889, 64632, 64409, 64038, 63302, 62575}};

namespace {

inline int32_t clamp16(int64_t x)
{
    return x < -32767 ? -32767 : (x > 32767 ? 32767 : int32_t(x));
}

inline int32_t sine(uint32_t phase)
{
    return vemla_phase_lookup(vemla_sine_table, phase);
}

// The cutoff word of a pitch in 1/128 semitone (a semitone per entry).
inline int32_t cutoff_at(int32_t pitch)
{
    return vemla_control_lookup(vemla_cutoff_table, pitch);
}

// How fast the additive kinds decay: 0 at damping words above 31999 (no
// decay), up to 126 at full damping.
inline int32_t decay_amount(int32_t d)
{
    // Squaring keeps the decay gentle near the undamped end: a word of 16384 gives 63 * 63 >> 7 =
    // 31, not half of 126.
    const int32_t x = (32767 - d) >> 8;
    return (x * x) >> 7;
}

} // namespace

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_snar::process(synth_dsp_osc_ctx_t* ctx)
{
    // One-time setup; the decays of the last two pulses are missing here because they depend on
    // the pitch and are set per block.
    if (!ready)
    {
        static constexpr int32_t predelays[5] = {0, 48, 48, 0, 0};
        static constexpr int32_t decays[3] = {1536, 3072, 1200};
        for (int i = 0; i < 5; ++i)
            pulses[i].predelay = predelays[i];
        for (int i = 0; i < 3; ++i)
            pulses[i].decay = decays[i];
        ready = true;
    }
    const int32_t tone = vemla_q15(vemla_control(ctx, byte_tone, tone_s));
    const int32_t snappy = vemla_q15(vemla_control(ctx, byte_snappy, snappy_s));
    const int32_t p = vemla_pitch(ctx);

    // Higher notes and more snap shorten the body and the noise.
    int32_t c = (snappy >= 16384 ? snappy - 16384 : 0) - (p - 1536);
    c = c < 16383 ? c : 16383;
    // Clears the low bits of the position and moves it up to phase scale. The subtractions below
    // wrap as unsigned values, which lands the lookups in the upper part of the table.
    const uint32_t base = (uint32_t(c + 49152) & 524256u) << 12;
    const int32_t q1 = vemla_phase_lookup(vemla_decay_table, base - 493879296u);
    const int32_t q2 = vemla_phase_lookup(vemla_decay_table, base - 821559296u);
    // A c of 0 gives 4095 and -1 gives 4094: even one unit matters to a decay this slow.
    pulses[3].decay = pulses[4].decay = 4092 + ((c + 49152) >> 14);
    const int32_t f1 = cutoff_at(p), f2 = cutoff_at(p + 12 * 128), f3 = cutoff_at(p + 48 * 128);

    const float s = vemla_strike(ctx, ctx->params[byte_trigger]);
    if (s > 0.0f)
    {
        static constexpr float amplitudes[5] = {491520.0f, -32768.0f, 13107.0f, 29184.0f, 512.0f};
        for (int i = 0; i < 5; ++i)
            pulses[i].strike(amplitudes[i], s);
    }
    for (int k = 0; k < synth_block_size; ++k)
    {
        // Asked before step, so the answer belongs to the sample about to be made. While a delayed
        // pulse is waiting, a constant push stands in for it.
        const bool held2 = pulses[1].pending(), held3 = pulses[2].pending();
        const int64_t g1 = pulses[0].step(), g2 = pulses[1].step() + (held2 ? 2621 : 0);
        const int64_t g3 = pulses[2].step() + (held3 ? 13107 : 0), g4 = pulses[3].step(), g5 = pulses[4].step();
        const int64_t in1 = g1 + g2, in2 = g3;
        const int64_t n = int32_t(synth_random()) >> 16;
        // Snappy crossfades the two noise envelopes: at 0 the fifth pulse shapes the noise alone,
        // at 32767 the fourth does.
        const int64_t in3 = (n * (((g5 * (32767 - snappy)) >> 15) + ((g4 * snappy) >> 15))) >> 15;
        body[0].run(in1, f1, q1);
        body[1].run(in2, f2, q2);
        noise.run(in3, f3, 33089);
        // Tone shifts weight from the lower body to the upper one: both get 22000 at 0, and 5617
        // against 38383 at full. A sixteenth of the input is added directly, so the attack is
        // heard beside the ringing.
        const int64_t out = noise.bp + (((22000 - tone / 2) * (body[0].bp + in1 / 16)) >> 15) +
                            (((22000 + tone / 2) * (body[1].bp + in2 / 16)) >> 15);
        vemla_put(ctx, k, clamp16(out));
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_cymb::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t f = vemla_control_lookup(vemla_cutoff_table, vemla_q15(vemla_control(ctx, byte_filter, filter_s)));
    const int32_t tone = vemla_q15(vemla_control(ctx, byte_tone, tone_s));
    const int32_t p = vemla_pitch(ctx);
    // Six squares at inharmonic ratios, 40 semitones above half the note.
    const uint32_t d = vemla_pitch_to_increment((p / 2 < 11263 ? p / 2 : 11263) + 5120);
    static constexpr uint32_t ratios[5] = {24273, 18417, 12561, 22452, 31858}; // of 16384
    uint32_t incs[6] = {d};
    // The shifts by 10 and 4 together divide by 16384, so a ratio of 24273 runs at about 1.48
    // times d.
    for (int i = 0; i < 5; ++i)
        incs[i + 1] = uint32_t((uint64_t(d >> 10) * ratios[i]) >> 4);
    // The noise value is redrawn on each wrap of its own clock and held in between, so its colour
    // follows the note.
    const uint32_t noise_step = 24u * d;
    for (int k = 0; k < synth_block_size; ++k)
    {
        noise_clock += noise_step;
        if (noise_clock < noise_step)
            noise_state = noise_state * 1664525u + 1013904223u;
        int32_t bits = 0;
        // Each top bit is a square wave of 0 or 1. The count of 0 to 6 maps to -16383 to 16383,
        // with three high squares giving 0.
        for (int i = 0; i < 6; ++i)
            bits += int32_t((phases[i] += incs[i]) >> 31);
        metal.run(bits * 5461 - 16383, f, 14751);
        const int32_t u = metal.bp;
        const int32_t w = clamp16(hiss.run(int32_t(noise_state >> 17) - 16384, f, 33089));
        // Tone fades from the filtered squares at 0 to the filtered noise at 32767.
        vemla_put(ctx, k, u + int32_t((int64_t(w - u) * tone) >> 15));
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_kick::process(synth_dsp_osc_ctx_t* ctx)
{
    if (!ready)
    {
        static constexpr int32_t predelays[3] = {0, 48, 192};
        static constexpr int32_t decays[3] = {3340, 3072, 4093};
        for (int i = 0; i < 3; ++i)
        {
            pulses[i].predelay = predelays[i];
            pulses[i].decay = decays[i];
        }
        ready = true;
    }
    const int32_t decay = vemla_q15(vemla_control(ctx, byte_decay, decay_s));
    const int32_t tone = vemla_q15(vemla_control(ctx, byte_tone, tone_s));
    const int32_t p = vemla_pitch(ctx);

    const float s = vemla_strike(ctx, ctx->params[byte_trigger]);
    if (s > 0.0f)
    {
        pulses[0].strike(275251.2f, s);
        pulses[1].strike(-13763.4f, s);
        pulses[2].strike(18000.0f, s); // only its countdown is used: the punch
        // Zero until the first strike, which keeps the amplitude-dependent bend in the loop
        // switched off.
        modulation = 34;
    }
    // The resonance: longer ringing for higher decay values.
    const uint64_t j = 65535u - 2u * uint32_t(decay);
    // The cube of the inverted decay sets the distance from the table's end. Decay 0 lands near
    // the middle, 16384 already at about 93 percent and 32767 at 255/256, so the control is finest
    // for long sounds. The squares need the 64-bit j.
    const uint32_t position = 0u - uint32_t((((j * j) >> 16) * j >> 1) & 2147352576u) - 16777216u;
    const int32_t q = vemla_phase_lookup(vemla_decay_table, position);
    const int64_t t2 = (int64_t(tone) * tone) >> 15;
    // The smoothing coefficient follows the fourth power of tone: 128 at 0, 3200 at 16384 and
    // 49274 at 32767. The added 128 keeps the output moving at tone 0.
    const int64_t a = 3 * ((t2 * t2) >> 16) + 128;
    const int32_t f_punch = cutoff_at(p + punch), f_note = cutoff_at(p);
    for (int k = 0; k < synth_block_size; ++k)
    {
        const bool punching = pulses[2].pending(), pushing = pulses[1].pending();
        const int64_t g1 = pulses[0].step(), g2 = pulses[1].step();
        // The result is dropped, but the call must stay: it runs down the delay that ends the
        // punch.
        pulses[2].step();
        int32_t f = punching ? f_punch : f_note, qq = q;
        if (modulation != 0)
        {
            // Pitch and damping rise with the amplitude.
            const int32_t e = resonator.lp > 4096 ? resonator.lp : 2048;
            // Low or negative lp uses 2048, which adds nothing here and 8 to the cutoff. An lp of
            // 16384 adds 1792 to the damping word and 68 to the cutoff.
            qq = q + ((e - 2048) >> 3);
            f = f + ((modulation * (e >> 4)) >> 9);
        }
        const int64_t input = (pushing ? 16384 : 0) + g1 + g2;
        resonator.run(input, f, qq);
        // A one-pole low-pass over the resonance and a sixteenth of the raw input.
        out = clamp16(out + ((((input >> 4) + resonator.bp - out) * a) >> 15));
        vemla_put(ctx, k, out);
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_drum::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t d = 32767 - vemla_q15(vemla_control(ctx, byte_damping, damping_s));
    const int32_t beta = vemla_q15(vemla_control(ctx, byte_brightness, brightness_s));
    const int32_t p = vemla_pitch(ctx);

    const float s = vemla_strike(ctx, ctx->params[byte_trigger]);
    if (s > 0.0f)
    {
        static constexpr float levels[partials] = {16986.0f, 2654.0f, 3981.0f, 5308.0f, 3981.0f, 2985.0f};
        // Just the targets are set; the loop ramps the amplitudes to them, so striking a drum that
        // still rings does not jump.
        for (int i = 0; i < partials; ++i)
            targets[i] = int32_t(levels[i] * s);
        // A drum that has rung out starts its partials together.
        if (amplitudes[0] <= 1023)
            for (uint32_t& ph : phases)
                ph = 0x40000000u;
        fresh = true;
    }
    else if (fresh)
    {
        // Holds the struck levels for one more block before decay begins.
        fresh = false;
    }
    else if (d <= 31999)
    {
        // Higher partials die sooner: at the strongest damping the factors are 65091 for the
        // first, 64728 for the middle four and 62363 for the last, out of 65536. Damping words
        // above 31999 skip this and hold the levels.
        const int32_t f = decay_amount(d);
        targets[0] = int32_t((int64_t(targets[0]) * (65533 - ((450 * f) >> 7))) >> 16);
        for (int i = 1; i <= 4; ++i)
            targets[i] = int32_t((int64_t(targets[i]) * (65531 - ((816 * f) >> 7))) >> 16);
        targets[5] = int32_t((int64_t(targets[5]) * (65516 - ((3204 * f) >> 7))) >> 16);
    }
    for (int i = 0; i < partials; ++i)
    {
        const int32_t pi = p + vemla_drum_offsets[i];
        increments[i] = vemla_pitch_to_increment(pi < 16383 ? pi : 16383);
    }
    // Filtered noise, brighter with the brightness (a table entry per two
    // semitones here).
    int32_t x = p + beta / 4 - 1536;
    // Keeps the index at 127 or less, so the next entry can be read for interpolation. Pitch 7680
    // with brightness 16384 gives 10240, exactly entry 40.
    x = x < 0 ? 0 : (x > 32767 ? 32767 : x);
    const int32_t lo = vemla_cutoff_table[x >> 8], hi = vemla_cutoff_table[(x >> 8) + 1];
    const int64_t l = lo + ((int64_t((x & 0xFF) << 8) * (hi - lo)) >> 16);
    // Above half brightness, noise moves from the second partial to the fourth: mix rises from 0
    // to 12887 while z falls from 12288.
    const int64_t mix = beta < 16384 ? 0 : ((int64_t(beta) - 16384) * 12888) >> 14;
    const int64_t z = 12288 - mix;
    const int64_t gain = beta < 12888 ? beta + 4096 : 16384;
    for (int k = 0; k < synth_block_size; ++k)
    {
        int32_t n = int32_t(synth_random()) >> 16;
        n = n < -16384 ? -16384 : (n > 16384 ? 16384 : n);
        // Three one-pole stages in a row, each fed by the stage just updated, give a steeper
        // roll-off than one.
        w1 += int32_t(((int64_t(n) - w1) * l) >> 15);
        w2 += int32_t((l * (int64_t(w1) - w2)) >> 15);
        w3 += int32_t((l * (int64_t(w2) - w3)) >> 15);
        int64_t v[partials], sum = 0;
        for (int i = 0; i < partials; ++i)
        {
            phases[i] += increments[i];
            // A straight ramp that reaches the target at k = 47, the 48th sample. From 0 to 16986,
            // k = 23 gives 8493.
            const int64_t a = amplitudes[i] + (int64_t(targets[i] - amplitudes[i]) * (k + 1)) / 48;
            v[i] = (sine(phases[i]) * a) >> 16;
            sum += v[i];
        }
        // The noise multiplies partials instead of being added, so it fades with them. The first
        // partial is added once more at full level to keep the fundamental strong.
        const int64_t out = ((gain * sum) >> 14) + v[0] + ((mix * ((w3 * v[3]) >> 9)) >> 14) + ((((w3 * v[1]) >> 8) * z) >> 14);
        vemla_put(ctx, k, clamp16(out));
    }
    // Makes the end of this ramp the start of the next.
    for (int i = 0; i < partials; ++i)
        amplitudes[i] = targets[i];
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_bell::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t d = 32767 - vemla_q15(vemla_control(ctx, byte_damping, damping_s));
    const int32_t detune = vemla_q15(vemla_control(ctx, byte_inharmonicity, inharmonicity_s)) >> 7;
    const int32_t p = vemla_pitch(ctx);
    auto refresh_partial = [&](int i) {
        // Odd partials detuned up, even ones down.
        const int32_t pi = int16_t(uint16_t(p + vemla_bell_offsets[i] + (i % 2 ? detune : -detune)));
        increments[i] = vemla_pitch_to_increment(pi < 16383 ? pi : 16383);
    };

    const float s = vemla_strike(ctx, ctx->params[byte_trigger]);
    if (s > 0.0f)
    {
        static constexpr float levels[partials] = {8192.0f,  5488.0f,  8192.0f,  14745.0f, 21872.0f, 13680.0f,
                                                   11960.0f, 10895.0f, 10895.0f, 6144.0f,  10895.0f};
        for (int i = 0; i < partials; ++i)
        {
            amplitudes[i] = int32_t(levels[i] * s);
            // A quarter turn starts the sines at their peak, for a hard attack. Refreshing every
            // partial here gives a new note its pitch at once.
            phases[i] = 0x40000000u;
            refresh_partial(i);
        }
        fresh = true;
    }
    else
    {
        // Three partials follow the pitch per block, in turn.
        const int32_t end = refresh + 3 < partials ? refresh + 3 : partials;
        for (int i = refresh; i < end; ++i)
            refresh_partial(i);
        // The start runs 0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, so partial 0 is updated once in eleven
        // blocks and those from 2 up three times.
        refresh = (refresh + 3) % partials;
        if (fresh)
            fresh = false;
        else if (d <= 31999)
        {
            const int64_t c = decay_amount(d);
            for (int i = 0; i < partials; ++i)
            {
                const int64_t d0 = vemla_bell_decay[0][i], d1 = vemla_bell_decay[1][i];
                // Amount 126 moves 126/128 of the way to the fast row: the last partial gets 65519
                // - 2898 = 62621 of 65536 per block.
                amplitudes[i] = int32_t(((d0 - ((c * (d0 - d1)) >> 7)) * amplitudes[i]) >> 16);
            }
        }
    }
    for (int k = 0; k < synth_block_size; ++k)
    {
        int64_t sum = 0;
        // The levels add up to 122958; after the shift they peak near 30739 at strike strength 1,
        // inside the clamp.
        for (int i = 0; i < partials; ++i)
            sum += (int64_t(sine(phases[i] += increments[i])) * amplitudes[i]) >> 17;
        vemla_put(ctx, k, clamp16(sum));
    }
}
