#include "engine/osc/macro_analog.h"

#include "engine/osc/osc_tables.h"

#include <bit>

namespace {

// A choice byte read raw: exactly 1 selects the sawtooth.
bool sawtooth_chosen(const synth_dsp_osc_ctx_t* ctx, int index)
{
    return ctx->params[index] == 1;
}

// A crossfade of two 16-bit samples by a 16-bit weight w of the second:
// (b w + a (w ^ 0xFFFF)) >> 16.
inline int32_t crossfade16(int32_t a, int32_t b, uint32_t w)
{
    return int32_t((int64_t(b) * w + int64_t(a) * (w ^ 0xFFFFu)) >> 16);
}

} // namespace

// ---------------------------------------------------------------------------

float synth_dsp_osc_vemla_sync::ratio_of(float x)
{
    const float d = x > -126.0f ? x : -126.0f;
    float r = d - float(int32_t(d));
    if (x < 0.0f)
        r += 1.0f;
    const float bits = (r * -1.4901291f + (d + 121.274055f) + 27.728024f / (4.8425255f - r)) * 8388608.0f;
    return std::bit_cast<float>(int32_t(bits));
}

void synth_dsp_osc_vemla_sync::process(synth_dsp_osc_ctx_t* ctx)
{
    const float s = vemla_control(ctx, byte_sync, sync_s);
    const float b = vemla_control(ctx, byte_balance, balance_s);
    const int32_t c = vemla_q15(vemla_control(ctx, byte_pwm, pwm_s));
    const bool saw = sawtooth_chosen(ctx, byte_waveform);
    mode_t& m = modes[saw ? 1 : 0];
    m.ratio = ratio_of(s * 5.3333335f);
    m.width = saw ? vemla_saw_width(c) : vemla_pulse_threshold(c);

    const float target = synth_osc_target_increment(ctx);
    synth_osc_ramp_t ramp = synth_osc_ramp_t::across_block(m.previous_increment, target);
    for (int k = 0; k < synth_block_size; ++k)
    {
        const float j = ramp.next();
        // The slave's edges are corrected over two samples only, which
        // holds the folded energy down while a cycle spans several samples;
        // a slave near half the sample rate folds as loud as the harmonics.
        // Its frequency stops at a fifth of the sample rate instead.
        float slave_cycles = m.ratio * j;
        if (!(slave_cycles < slave_ceiling))
            slave_cycles = slave_ceiling;
        uint8_t y = 0, unused = 0;
        int32_t master, slave;
        if (saw)
        {
            master = synth_dsp_vemla_saw_sync_step(m.master, 0, y, vemla_increment_of(j), m.width);
            slave = synth_dsp_vemla_saw_sync_step(m.slave, y, unused, vemla_increment_of(slave_cycles), m.width);
        }
        else
        {
            // A pulse's short part narrower than two samples leaves its two
            // edges' corrections overlapping, and folds: it keeps two.
            const uint32_t mi = vemla_increment_of(j), si = vemla_increment_of(slave_cycles);
            const auto held_width = [&](uint32_t inc) {
                const uint32_t least = inc < 0x40000000u ? 2u * inc : 0x80000000u;
                return m.width > least ? m.width : least;
            };
            master = synth_dsp_vemla_square_sync_step(m.master, 0, y, mi, held_width(mi));
            slave = synth_dsp_vemla_square_sync_step(m.slave, y, unused, si, held_width(si));
        }
        const float mv = vemla_to_float(master), sv = vemla_to_float(slave);
        ctx->output[k] = ((sv - mv) * b + mv) * 0.75f;
    }
    m.previous_increment = target;
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_sub::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t c = vemla_q15(vemla_control(ctx, byte_pwm, pwm_s));
    const int32_t d = vemla_q15(vemla_control(ctx, byte_sub, sub_s));
    const bool saw = sawtooth_chosen(ctx, byte_waveform);
    mode_t& m = modes[saw ? 1 : 0];
    // Two octaves down, loudest at 0, fading out at the middle; then one
    // octave down, growing to 127.
    if (d < 0x4000)
    {
        m.shift = 2;
        m.amount = uint32_t(2 * d) ^ 0x7FFEu;
    }
    else
    {
        m.shift = 1;
        m.amount = uint32_t(2 * d) & 0x7FFEu;
    }
    const uint32_t width = saw ? vemla_saw_width(c) : vemla_pulse_threshold(c);

    vemla_increment_ramp_t ramp = vemla_block_ramp(ctx, m.previous_increment);
    for (int k = 0; k < synth_block_size; ++k)
    {
        const uint32_t inc = ramp.next();
        uint8_t unused = 0;
        const int32_t main = saw ? synth_dsp_vemla_saw_step(m.main, inc, width)
                                 : synth_dsp_vemla_square_sync_step(m.main, 0, unused, inc, width);
        const int32_t sub = synth_dsp_vemla_square_sync_step(m.sub, 0, unused, inc >> m.shift, 0x80000000u);
        vemla_put(ctx, k, crossfade16(main, sub, m.amount));
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_sawsqr::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t c = vemla_q15(vemla_control(ctx, byte_timbre, timbre_s));
    const float w = vemla_control(ctx, byte_waveform, waveform_s);
    const uint32_t saw_width = vemla_saw_width(c), threshold = vemla_pulse_threshold(c);

    vemla_increment_ramp_t ramp = vemla_block_ramp(ctx, previous_increment);
    synth_osc_ramp_t blend = synth_osc_ramp_t::across_block(previous_waveform, w);
    previous_waveform = w;
    vemla_step_t saw_now = saw, square_now = square; // in registers through the loop
    for (int k = 0; k < synth_block_size; ++k)
    {
        const uint32_t inc = ramp.next();
        const float h = blend.next();
        const uint32_t weight = h > 0.0f ? (h < 1.0f ? uint32_t(h * 65535.0f) : 0xFFFFu) : 0u;
        uint8_t unused = 0;
        const int32_t s = synth_dsp_vemla_saw_step(saw_now, inc, saw_width);
        const int32_t q = synth_dsp_vemla_square_sync_step(square_now, 0, unused, inc, vemla_held_threshold(threshold, inc));
        vemla_put(ctx, k, crossfade16(s, (q * square_share) >> 16, weight));
    }
    saw = saw_now;
    square = square_now;
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_csaw::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t notch_q = vemla_q15(vemla_control(ctx, byte_notch_width, notch_s));
    const int32_t depth = vemla_q15(vemla_control(ctx, byte_discontinuity_depth, depth_s));
    notch = uint32_t(notch_q) * 0xC000u;
    reset_level = (depth >> 2) - 2048;
    offset = (32767 - depth) >> 4;

    vemla_increment_ramp_t ramp = vemla_block_ramp(ctx, previous_increment);
    for (int k = 0; k < synth_block_size; ++k)
    {
        const uint32_t inc = ramp.next();
        if (inc < vemla_min_increment)
        {
            ctx->output[k] = 0.0f;
            continue;
        }
        // The notch lasts at least eight samples, so its two steps never
        // share one. Near 6 kHz eight samples are a whole cycle, and the
        // ramp would vanish (and past it the product would wrap round to a
        // narrow notch): it keeps a quarter of the cycle instead.
        const uint64_t least = uint64_t(inc) * 8u;
        if (least > notch)
            notch = least < 0xC0000000u ? uint32_t(least) : 0xC0000000u;
        const uint32_t hi = inc >> 16;
        int32_t w[4];
        vemla_detail::open_samples(pending, w);
        phase += inc;
        const bool wrapped = phase < inc;
        if (high == 0 && phase >= notch)
        {
            vemla_detail::step(w, vemla_detail::edge_time(phase - notch, hi), int32_t(phase >> 18) - latched);
            high = 1;
        }
        if (wrapped)
        {
            vemla_detail::step(w, vemla_detail::edge_time(phase, hi), reset_level - 0x3FFF);
            latched = reset_level;
            high = 0;
            if (phase >= notch)
            {
                vemla_detail::step(w, vemla_detail::edge_time(phase - notch, hi), int32_t(phase >> 18) - reset_level);
                high = 1;
            }
        }
        // Corrections can carry the scaled level past 16 bits; it is held
        // there rather than wrapped to the other extreme.
        vemla_detail::close_samples(pending, w, phase < notch ? latched : int32_t(phase >> 18));
        vemla_put(ctx, k, vemla_clamp16(((13 * (2 * w[0] + offset)) >> 3) - 26624));
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_morph::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t o = vemla_q15(vemla_control(ctx, byte_waveform, waveform_s));
    const int32_t u = vemla_q15(vemla_control(ctx, byte_tone, tone_s));
    const int32_t p = vemla_pitch(ctx);

    // Triangle into sawtooth, square into sawtooth, then a narrowing pulse.
    bool triangle = false;
    uint32_t threshold = 0x80000000u, balance = 0;
    int32_t centre = 0; // the pulse's mean, taken off the wave
    if (o <= 10922)
    {
        triangle = true;
        balance = uint32_t(6 * o);
    }
    else if (o <= 21845)
    {
        balance = uint32_t(1 - 6 * o) & 0xFFFFu;
    }
    else
    {
        const int32_t w = int16_t(uint16_t(3 * o));
        threshold = 0x80020000u - (uint32_t(w < 32002 ? w : 32002) << 16);
        // Low (-32768) below the threshold, high (32766) from there: a
        // narrow pulse sits near one rail, where the full drive of a high
        // tone would flatten it on the flat end of the tanh into silence,
        // and its start and stop would step the voice's DC blockers.
        centre = int32_t((uint64_t(0u - threshold) * 65534u) >> 32) - 32768;
    }
    // Tone 0 leaves the low-pass wide open; 127 brings it down to the note.
    const int32_t x = vemla_control_lookup(vemla_cutoff_table, p + 16384 - (u >> 1));
    // Saturation fades out above note 80, where it would only add aliasing.
    const int32_t drive = p < 10241 ? 2 * u : 2 * u - 16 * p + 163840;
    const uint32_t saturated = uint32_t(drive > 0 ? drive : 0) & 0xFFFFu;

    for (int k = 0; k < synth_block_size; ++k)
    {
        int32_t pk = int16_t(uint16_t(vemla_int_ramp(previous_pitch, p, k)));
        const uint32_t inc = vemla_pitch_to_increment(pk < 16383 ? pk : 16383);
        int32_t va;
        if (triangle)
        {
            osc_a.phase += inc >> 1;
            va = vemla_half_triangle(osc_a.phase);
            osc_a.phase += inc >> 1;
            va += vemla_half_triangle(osc_a.phase);
        }
        else
        {
            uint8_t unused = 0;
            va = synth_dsp_vemla_square_sync_step(osc_a, 0, unused, inc, threshold);
        }
        const int32_t vb = vemla_simple_saw_step(osc_b.phase, osc_b.pending, inc);
        const int32_t mix = crossfade16(va, vb, balance) - centre;
        filter = vemla_clamp16(int32_t(((int64_t(mix) - filter) * x) >> 15) + filter);
        vemla_put(ctx, k, crossfade16(mix, vemla_shaper_lookup(vemla_tanh_table, filter), saturated));
    }
    previous_pitch = p;
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_fold::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t f = vemla_q15(vemla_control(ctx, byte_fold, fold_s));
    const uint32_t w = uint32_t(2 * vemla_q15(vemla_control(ctx, byte_waveform, waveform_s)));
    const int32_t p = vemla_pitch(ctx);
    // Less drive at high pitches, where folding would alias: the triangle
    // stops folding above note 116, the sine keeps a little.
    const int32_t e = p <= 10240 ? 32767 : (p <= 14921 ? 104447 - 7 * p : 0);
    const int32_t fs = p <= 11776 ? 32767 : 103423 - 6 * p;
    const int32_t new_sine_gain = (f * fs) >> 15, new_triangle_gain = (f * e) >> 15;

    vemla_increment_ramp_t ramp = vemla_block_ramp(ctx, previous_increment);
    auto gain = [](int32_t v) { return int32_t((int64_t(v) * 61440 + 0x8000000) >> 16); };
    for (int k = 0; k < synth_block_size; ++k)
    {
        const uint32_t half = ramp.next() >> 1;
        const int32_t gs = gain(vemla_int_ramp(sine_gain, new_sine_gain, k));
        const int32_t gt = gain(vemla_int_ramp(triangle_gain, new_triangle_gain, k));
        int32_t s = 0, t = 0;
        for (int h = 0; h < 2; ++h)
        {
            sine_phase += half;
            triangle_phase += half;
            s += vemla_shaper_lookup_product(vemla_fold_table, vemla_phase_lookup(vemla_sine_table, sine_phase) * gs) >> 1;
            t += vemla_shaper_lookup_product(vemla_sine_fold_table, vemla_triangle(triangle_phase) * gt) >> 1;
        }
        vemla_put(ctx, k, crossfade16(s, t, w));
    }
    sine_gain = new_sine_gain;
    triangle_gain = new_triangle_gain;
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_x3::process(synth_dsp_osc_ctx_t* ctx)
{
    const float o2 = vemla_offset_control(ctx, byte_pitch2, offset2_s);
    const float o3 = vemla_offset_control(ctx, byte_pitch3, offset3_s);
    const float n = vemla_clamped_note(ctx);
    const uint8_t choice = ctx->params[byte_waveform];
    const waveform_t wave = choice >= sawtooth && choice <= ring ? waveform_t(choice) : square;
    bank_t& bank = banks[wave];
    auto note_clamped = [](float m) { return m < 1.0f ? 1.0f : (m > 127.0f ? 127.0f : m); };

    if (wave == ring)
    {
        const uint32_t inc1 = vemla_increment_of(synth_osc_increment(n));
        const uint32_t inc2 = vemla_increment_of(synth_osc_increment(note_clamped(n + o2)));
        const uint32_t inc3 = vemla_increment_of(synth_osc_increment(note_clamped(n + o3)));
        for (int k = 0; k < synth_block_size; ++k)
        {
            const int32_t c1 = vemla_phase_lookup(vemla_sine_table, (bank.osc[0].phase += inc1) + 0x40000000u);
            const int32_t s2 = vemla_phase_lookup(vemla_sine_table, bank.osc[1].phase += inc2);
            const int32_t s3 = vemla_phase_lookup(vemla_sine_table, bank.osc[2].phase += inc3);
            const int32_t v = s3 * ((s2 * c1) >> 16);
            vemla_put(ctx, k, vemla_shaper_lookup(vemla_soft_curve_table, v >> 16));
        }
        return;
    }

    synth_osc_ramp_t note = synth_osc_ramp_t::across_block(bank.previous_note, n);
    for (int k = 0; k < synth_block_size; ++k)
    {
        const float m = note.next();
        const float notes[3] = {m, note_clamped(m + o2), note_clamped(m + o3)};
        int32_t sum = 0;
        for (int i = 0; i < 3; ++i)
        {
            vemla_step_t& s = bank.osc[i];
            const uint32_t inc = vemla_increment_of(synth_osc_increment(notes[i]));
            int32_t v = 0;
            switch (wave)
            {
            case sawtooth: v = vemla_simple_saw_step(s.phase, s.pending, inc); break;
            case triangle:
                s.phase += inc >> 1;
                v = vemla_half_triangle(s.phase);
                s.phase += inc >> 1;
                v += vemla_half_triangle(s.phase);
                break;
            case sine: v = vemla_phase_lookup(vemla_sine_table, s.phase += inc); break;
            default:
            {
                uint8_t unused = 0;
                v = synth_dsp_vemla_square_sync_step(s, 0, unused, inc, 0x80000000u);
                break;
            }
            }
            sum += (v * 21) >> 6; // each at 21/64 of its level
        }
        vemla_put(ctx, k, sum);
    }
    bank.previous_note = n;
}
