#include "engine/osc/macro_digital.h"

#include "common/const_math.h"
#include "engine/random.h"

#include <algorithm>

namespace {

namespace cm = synth_const_math;

// Harmonics 1..N of equal amplitude peaking at entry 64, in closed form
// (sin((N + 1/2) x) / (2 sin(x / 2)) - 1/2 with x = 2 pi (i - 64) / 256),
// scaled so that the peak, N, is 32767. One wave per constant expression,
// to stay within the compilers' evaluation limits.
constexpr synth_table_t<int16_t, 257> make_buzz_wave(int c)
{
    synth_table_t<int16_t, 257> t;
    const long long n = vemla_buzz_harmonics[c];
    for (int i = 0; i <= 256; ++i)
    {
        const long long k = i - 64;
        double sum = double(n);
        if (k != 0)
            sum = cm::sin_turns((2 * n + 1) * k, 512) / (2.0 * cm::sin_turns(k, 512)) - 0.5;
        t.v[i] = int16_t(cm::round(32767.0 * sum / double(n)));
    }
    return t;
}

using buzz_wave_t = synth_table_t<int16_t, 257>;
constexpr buzz_wave_t k_buzz_0 = make_buzz_wave(0), k_buzz_1 = make_buzz_wave(1), k_buzz_2 = make_buzz_wave(2),
                      k_buzz_3 = make_buzz_wave(3), k_buzz_4 = make_buzz_wave(4), k_buzz_5 = make_buzz_wave(5),
                      k_buzz_6 = make_buzz_wave(6), k_buzz_7 = make_buzz_wave(7), k_buzz_8 = make_buzz_wave(8),
                      k_buzz_9 = make_buzz_wave(9), k_buzz_10 = make_buzz_wave(10), k_buzz_11 = make_buzz_wave(11),
                      k_buzz_12 = make_buzz_wave(12), k_buzz_13 = make_buzz_wave(13), k_buzz_14 = make_buzz_wave(14);

// A choice byte that must name one of `count` entries; anything else is 0.
uint8_t choice(const synth_dsp_osc_ctx_t* ctx, int index, uint8_t count)
{
    const uint8_t b = ctx->params[index];
    return b < count ? b : 0;
}

inline int32_t sine(uint32_t phase)
{
    return vemla_phase_lookup(vemla_sine_table, phase);
}

} // namespace

constexpr synth_table_t<int16_t, 257> vemla_buzz_waves[vemla_buzz_wave_count] = {
    k_buzz_0, k_buzz_1, k_buzz_2,  k_buzz_3,  k_buzz_4,  k_buzz_5,  k_buzz_6,  k_buzz_7,
    k_buzz_8, k_buzz_9, k_buzz_10, k_buzz_11, k_buzz_12, k_buzz_13, k_buzz_14,
};

const uint32_t vemla_zpdf_reset_phases[4] = {0, 0x80000000u, 0x40000000u, 0x80000000u};

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_buzz::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t q = vemla_q15(vemla_control(ctx, byte_waveform, waveform_s));
    const float detune = vemla_control(ctx, byte_detune, detune_s);
    const int32_t p = vemla_pitch(ctx);
    const int32_t up = p + int32_t(detune * 128.0f); // up to a semitone above
    const int32_t p2 = up > 128 ? up : 128;
    // Fewer harmonics for high notes and low waveform values, so that the
    // top harmonic stays below the Nyquist frequency (or folds above 20 kHz).
    const int32_t b = p + ((32767 - q) >> 1);
    const int32_t c = (b >> 10) < 14 ? (b >> 10) : 14;
    const int32_t c2 = (c < 13 ? c : 13) + 1;
    const uint32_t fade = uint32_t(b << 6) & 0xFFFFu;
    const uint32_t inc = vemla_pitch_to_increment(p < 16383 ? p : 16383);
    const uint32_t inc2 = vemla_pitch_to_increment(p2 < 16383 ? p2 : 16383);
    auto value = [&](uint32_t x) {
        const int32_t a = vemla_phase_lookup(vemla_buzz_waves[c], x);
        const int32_t z = vemla_phase_lookup(vemla_buzz_waves[c2], x);
        return a + int32_t((int64_t(z - a) * fade) >> 16);
    };
    for (int k = 0; k < synth_block_size; ++k)
    {
        phase += inc;
        detuned_phase += inc2;
        vemla_put(ctx, k, (value(phase) >> 1) + (value(detuned_phase) >> 1));
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_sawcomb::process(synth_dsp_osc_ctx_t* ctx)
{
    const float h = vemla_offset_control(ctx, byte_tuning, tuning_s);
    const int32_t c = vemla_q15(vemla_control(ctx, byte_feedback, feedback_s));
    gain = vemla_control_lookup_coarse(vemla_soft_curve_table, c);
    // The comb's pitch glides towards note + tuning by 1/16 per block, and
    // arrives: the last steps round away from the comb's pitch, so it does
    // not stop up to 15/128 semitone short of the target.
    const float n = vemla_clamped_note(ctx);
    const int32_t glide = int32_t(int16_t(int32_t((h + n) * 128.0f))) - delay_pitch;
    delay_pitch += glide >= 0 ? (glide + 15) >> 4 : glide >> 4;
    const uint32_t d = vemla_pitch_to_delay(delay_pitch);
    const uint32_t whole = d >> 16;
    const int32_t frac = int32_t((d >> 1) & 0x7FFF);

    vemla_increment_ramp_t ramp = vemla_block_ramp(ctx, previous_increment);
    constexpr uint32_t mask = line_length - 1;
    for (int k = 0; k < synth_block_size; ++k)
    {
        const int32_t s = vemla_simple_saw_step(phase, pending, ramp.next());
        int32_t m = line[(write - whole) & mask];
        m += ((line[(write - whole - 1) & mask] - m) * frac) >> 15;
        line[write] = int16_t(vemla_clamp16((s >> 1) + ((m * gain) >> 15)));
        vemla_put(ctx, k, vemla_clamp16((2 * m + s) >> 1));
        write = (write + 1) & mask;
    }
}

// ---------------------------------------------------------------------------

synth_dsp_osc_vemla_sawswarm::synth_dsp_osc_vemla_sawswarm()
{
    for (uint32_t& p : phases)
        p = synth_random();
}

void synth_dsp_osc_vemla_sawswarm::process(synth_dsp_osc_ctx_t* ctx)
{
    static constexpr double spread[saws] = {0.099,       0.07261225,  0.05030612,  0.032081626,
                                            0.017938772, 0.007877549, 0.0018979568};
    const float d = vemla_control(ctx, byte_detune, detune_s);
    const double amount = double(d) * d * d + 0.0015;
    const double base = double(synth_osc_target_increment(ctx)) * 4294967296.0;
    uint32_t incs[saws];
    for (int i = 0; i < saws; ++i)
        incs[i] = uint32_t(base * (1.0 + amount * spread[i]));

    // The high-pass sits 64 semitones below the note at filter 0, at the
    // note a third of the way up, 64 semitones above at 127.
    const int32_t f = int16_t(vemla_q15(vemla_control(ctx, byte_filter, filter_s)));
    const int32_t offset = f < 10922 ? (24 * (f - 10922)) >> 5 : (12 * (f - 10922)) >> 5;
    const int32_t x = vemla_control_lookup(vemla_cutoff_table, vemla_pitch(ctx) + offset);
    for (int k = 0; k < synth_block_size; ++k)
    {
        int32_t sum = 0;
        for (int i = 0; i < saws; ++i)
            sum += vemla_simple_saw_step(phases[i], prepared[i], incs[i]) >> 3;
        lp = vemla_clamp16(lp + int32_t((int64_t(bp) * x) >> 15));
        const int32_t hp = sum - int32_t((int64_t(bp) * 0xFFFE) >> 15) - lp;
        bp = vemla_clamp16(bp + int32_t((int64_t(hp) * x) >> 15));
        // The high-pass can ring past 16 bits on a sharp edge; it is held
        // there rather than wrapped to the other extreme.
        ctx->output[k] = float(vemla_clamp16(hp)) * 5.340739e-05f;
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_fm::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t o = vemla_q15(vemla_control(ctx, byte_modulation_index, index_s));
    // Rounded, so that the centred byte sets the modulator an octave over the
    // note exactly (truncated, it lay 1/128 semitone short, and the partials
    // of a harmonic setting beat against the note).
    const int32_t u = (vemla_q15(vemla_control(ctx, byte_harmonicity_ratio, ratio_s)) + 1) >> 1;
    const int32_t p = vemla_pitch(ctx);
    const int32_t d = p + u - 6656; // the modulator, 52 semitones below to 76 above
    const topology_t topology = topology_t(choice(ctx, byte_topology, topology_count));
    operators_t& op = topologies[topology];

    if (topology == chaotic)
    {
        const uint32_t inc = vemla_pitch_to_increment(p < 16383 ? p : 16383);
        const uint32_t rate = vemla_pitch_to_increment(d < 16383 ? d : 16383) >> 9;
        for (int k = 0; k < synth_block_size; ++k)
        {
            const int32_t i = vemla_int_ramp(op.previous_index, o, k);
            op.carrier += inc;
            const int32_t m = sine(op.modulator);
            op.output = sine(op.carrier + uint32_t(int64_t(m) * i * 2));
            // The output speeds the modulator up or slows it down.
            op.modulator += rate * uint32_t((op.output >> 9) + 129);
            vemla_put(ctx, k, op.output);
        }
    }
    else
    {
        const uint32_t inc = vemla_pitch_to_increment(p);
        // An octave below the ratio's pitch, so the ratio spans 64 semitones either side.
        const uint32_t mod_inc = vemla_pitch_to_increment(d < 128 ? 128 : (d > 16383 ? 16383 : d)) >> 1;
        if (topology == classic)
        {
            for (int k = 0; k < synth_block_size; ++k)
            {
                const int32_t i = vemla_int_ramp(op.previous_index, o, k);
                op.modulator += mod_inc;
                const int32_t m = sine(op.modulator);
                op.carrier += inc;
                op.output = sine(op.carrier + uint32_t(int64_t(4) * i * m));
                vemla_put(ctx, k, op.output);
            }
        }
        else
        {
            // Less feedback for higher notes and ratios.
            const float n = vemla_clamped_note(ctx);
            int32_t amount = 32767 - 4 * int32_t(float(u - 6656) + n);
            amount = amount < 0 ? 0 : (amount > 32767 ? 32767 : amount);
            for (int k = 0; k < synth_block_size; ++k)
            {
                const int32_t i = vemla_int_ramp(op.previous_index, o, k);
                op.carrier += inc;
                op.modulator += mod_inc;
                const int32_t m = sine(op.modulator + (uint32_t(op.output) << 14));
                const int32_t e = (amount * i) >> 14;
                op.output = sine(op.carrier + uint32_t(int64_t(e >> 1) * m * 2));
                vemla_put(ctx, k, op.output);
            }
        }
    }
    op.previous_index = o;
    // Feedback and the chaotic loop lean the wave to one side.
    dc.block(ctx, p);
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_harm::process(synth_dsp_osc_ctx_t* ctx)
{
    const int32_t b = vemla_q15(vemla_control(ctx, byte_bandwidth, bandwidth_s));
    const int32_t q = b < 0x4000 ? b >> 6 : (b >> 6) ^ 0x1FF;
    const int32_t width = (q * q / 1024) * (q * q / 1024) + 4;
    const int32_t second = ((b * b) >> 8) & ~0x7F; // a second, lower band grows with the bandwidth
    const int32_t e = (vemla_q15(vemla_control(ctx, byte_frequency, frequency_s)) * 12) >> 7;
    const uint32_t inc = vemla_block_increment(ctx);

    int32_t g[harmonics];
    int64_t total = 0;
    for (int i = 0; i < harmonics; ++i)
    {
        const int32_t a = 256 * i - e, z = 256 * i - (e >> 1) - 1536;
        g[i] = 0x400000 / (a * a / width + 128) + second / (z * z / width + 128);
        total += g[i];
    }
    const int64_t scale = total > 0 ? 0x7FFFFFFF / total : 0;
    int32_t target[harmonics];
    for (int i = 0; i < harmonics; ++i)
    {
        // No harmonic passes a quarter of the sample rate.
        const uint32_t limit = (0x40000000u / uint32_t(i + 1)) | 0xFFFFu;
        target[i] = inc > limit ? 0 : int32_t((scale * g[i]) >> 16);
    }
    for (int k = 0; k < synth_block_size; ++k)
    {
        phase += inc;
        int32_t sum = 0;
        for (int i = 0; i < harmonics; ++i)
        {
            sum += (amplitudes[i] * sine(uint32_t(i + 1) * phase)) >> 15;
            amplitudes[i] += (target[i] - amplitudes[i]) >> 8;
        }
        vemla_put(ctx, k, vemla_clamp16(sum));
    }
}

// ---------------------------------------------------------------------------

namespace {

// The sine and cosine of a 32-bit phase (2^32 a turn), within about 1e-9:
// the integral below divides them by the resonance's frequency, which a
// table's interpolation error would not survive at low resonances.
inline void phase_sin_cos(uint32_t p, double& s, double& c)
{
    constexpr double radians = 6.283185307179586 / 4294967296.0;
    const uint32_t quadrant = (p + 0x20000000u) >> 30;
    const double x = double(int32_t(p - (quadrant << 30))) * radians; // -pi/4..pi/4
    const double x2 = x * x;
    const double sx = x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0 + x2 / 362880.0))));
    const double cx = 1.0 + x2 * (-0.5 + x2 * (1.0 / 24.0 + x2 * (-1.0 / 720.0 + x2 * (1.0 / 40320.0 - x2 / 3628800.0))));
    const bool odd = (quadrant & 1) != 0;
    const double sign = 1.0 - double(quadrant & 2); // the second half turn flips both
    s = sign * (odd ? cx : sx);
    c = sign * (odd ? -sx : cx);
}

// The raised sine of vemla_sine_table, a - b cos: its integral in closed form.
constexpr double raised_offset = 127.0, raised_depth = 32639.0;

// The integral, over `length` samples, of the raised sine under a falling
// window: from phase (s0, c0) and window h0 to (s1, c1) and h1, the phase
// turning omega (1 / `inverse`) radians a sample and the window falling
// `fall` a sample.
inline double windowed_resonance_integral(double s0, double c0, double h0, double s1, double c1, double h1,
                                          double inverse, double fall, double length)
{
    const double offset = raised_offset * 0.5 * (h0 + h1) * length;
    // Below a thousandth of a radian a sample the closed form's terms grow
    // past what doubles carry; the trapezoid is then exact enough.
    if (inverse > 1e3)
        return offset - raised_depth * 0.5 * (c0 * h0 + c1 * h1) * length;
    const double cosine_part = ((s1 * h1 - s0 * h0) - fall * (c1 - c0) * inverse) * inverse;
    return offset - raised_depth * cosine_part;
}

} // namespace

void synth_dsp_osc_vemla_zpdf::process(synth_dsp_osc_ctx_t* ctx)
{
    const float c = vemla_control(ctx, byte_cutoff, cutoff_s);
    const int32_t v = vemla_q15(vemla_control(ctx, byte_waveform, waveform_s));
    const uint8_t raw_mode = ctx->params[byte_mode];
    const uint8_t mode = raw_mode >= 1 && raw_mode <= 3 ? raw_mode : 0;
    const int32_t p = vemla_pitch(ctx);
    const float n = vemla_clamped_note(ctx);
    const uint32_t inc = vemla_pitch_to_increment(p < 16383 ? p : 16383);
    // The resonance sits from 8 semitones below the note to 56 above.
    const int32_t r = int16_t(int32_t((n - 8.0f + 64.0f * c) * 128.0f));
    const uint32_t target = vemla_pitch_to_increment(r < 128 ? 128 : (r > 16383 ? 16383 : r));
    const uint32_t step = resonance_increment < target ? (target - resonance_increment) / 48u
                                                       : 0u - ((resonance_increment - target) / 48u) - 1u;
    const uint32_t second_restart = (mode == 0 || mode == 2) ? 0x40000000u : 0x80000000u;
    const int32_t x = 4 * (v <= 0x3FFF ? v : 0x7FFF - v);
    const double keep = 1.0 - double(inc >> 8) / 8388608.0; // of the integral, a sample
    const double radians = 6.283185307179586 / 4294967296.0;
    const double fall = double(inc) / 2147483648.0; // of the half-cycle window, a sample

    const auto window_of = [v](uint32_t ph) -> int64_t {
        if (v < 0x4000)
            return int64_t(0xFFFF) - int64_t(ph >> 16);
        return int64_t(((ph >> 15) ^ (ph >= 0x80000000u ? 0xFFFFFFFFu : 0u)) & 0xFFFFu);
    };
    const auto half_window_of = [](uint32_t ph) -> int64_t { return int64_t(0xFFFF) - int64_t((ph >> 15) & 0xFFFF); };
    const auto shaped = [mode](int32_t u, int64_t window) -> int32_t {
        if (mode >= 2)
            return int32_t((int64_t(u) * window) >> 16);
        return int32_t(((int64_t(u) + 0x8000) * window) >> 16) - 0x8000; // the raised resonance, back to signed
    };
    const auto resonator = [](int32_t s, int64_t half_window, uint8_t flip) {
        const int32_t rv = int32_t((int64_t(s) * half_window) >> 16);
        return flip ? -rv : rv;
    };
    // The blend of the shaped resonance and the second path, to the output's scale.
    const double shaped_share = double(x ^ 0xFFFF) / 65536.0 * double(vemla_output_scale);
    const double w_share = double(x) / 65536.0 * double(vemla_output_scale);
    const auto mix = [shaped_share, w_share](double shaped_value, double w) { return shaped_share * shaped_value + w_share * w; };

    // The wave steps where the resonances restart: the shaped resonance from
    // the window's foot to its head (with the falling window), the second
    // resonator from the foot of its half window to its restart value. Both
    // steps are the same at every restart, and each is taken out as a
    // band-limited step (step_kernel.h), so the output runs two samples late.
    const int32_t shaped_step = v < 0x4000 ? shaped(sine(vemla_zpdf_reset_phases[mode]), 0xFFFF) - shaped(0, 0) : 0;
    const int32_t second_step = resonator(sine(second_restart), 0xFFFF, 0);
    const int32_t w_step = mode == 0 ? 0 : (mode == 1 ? second_step / 2 : second_step);
    double restart_sin, restart_cos;
    phase_sin_cos(second_restart, restart_sin, restart_cos);
    // Between restarts the second resonator's phase turns by the resonance
    // increment a sample, and that increment by `step`: both as rotations.
    double turn_sin, turn_cos, ramp_sin, ramp_cos;
    phase_sin_cos(resonance_increment, turn_sin, turn_cos);
    phase_sin_cos(step, ramp_sin, ramp_cos);
    double omega = double(resonance_increment) * radians;
    // The integral's gain follows the resonance up to 12 kHz and holds
    // there: read in 16 bits it would wrap to near 0 and drop the wave by
    // some 20 dB as a swept cutoff passes that point. It moves with the
    // resonance across the block.
    const auto gain_of = [](uint32_t increment) {
        return double(std::min(increment >> 14, 0xFFFFu)) * (1.0 / 65536.0);
    };
    double gain = gain_of(resonance_increment);
    const double gain_step = (gain_of(resonance_increment + 48u * step) - gain) * (1.0 / 48.0);
    const double omega_step = double(int32_t(step)) * radians;
    // A resonance at its target still moves by one unit a sample, a phase
    // error under 1e-4 of a turn over the longest half cycle: it is left out.
    const bool ramping = int32_t(step) > 1 || int32_t(step) < -1;
    if (!ramping)
        phase_sin_cos(resonance_increment + step, turn_sin, turn_cos);
    double inverse = 1.0 / (ramping ? omega : omega + omega_step);

    // The state in locals for the block: the output could otherwise alias it.
    uint32_t ph = phase, res = resonance, res_inc = resonance_increment, sec = second;
    double sec_sin = second_sin, sec_cos = second_cos, integ = integrator;
    uint8_t neg = negative;
    float pend[3] = {pending[0], pending[1], pending[2]};
    double h_prev = double(half_window_of(ph)) * (1.0 / 65536.0);
    for (int k = 0; k < synth_block_size; ++k)
    {
        const double h_before = h_prev;
        ph += inc;
        res_inc += step;
        const bool wrapped = ph < inc;
        const bool restarted = uint32_t(ph << 1) < uint32_t(inc << 1); // crossed 0 or half a cycle
        // How far past the restart this sample lies, in samples: the
        // resonators restart from there, not from the sample's start, or
        // their phase would jitter from cycle to cycle by up to a sample.
        float since = 0.0f;
        const uint32_t second_before = sec;
        const uint8_t negative_before = neg;
        res += res_inc;
        sec += res_inc;
        if (restarted)
        {
            const float t = inc != 0 ? float(ph & 0x7FFFFFFFu) / float(inc) : 0.0f;
            since = t < 1.0f ? t : 1.0f;
            const uint32_t advance = uint32_t(since * float(res_inc));
            if (wrapped)
                res = vemla_zpdf_reset_phases[mode] + advance;
            neg ^= 1;
            sec = second_restart + advance;
        }
        const int32_t u = sine(res);
        const int64_t half_window = half_window_of(ph);
        const double h_now = double(half_window) * (1.0 / 65536.0);
        h_prev = h_now;
        const int32_t rv = resonator(sine(sec), half_window, neg);

        // The integral takes the second resonator's area over the sample in
        // closed form, split at a restart: a sum of samples instead reads the
        // resonance at points that fall differently from cycle to cycle, and
        // at the top of the keyboard that jitter sounds as a loud
        // sub-harmonic. It leaks with a corner a third of the note's
        // frequency (twice the cycles per sample), so that what the half
        // cycles fail to cancel does not pile up against the rails.
        if (ramping)
        {
            omega += omega_step;
            inverse = 1.0 / omega;
            const double turned_sin = turn_sin * ramp_cos + turn_cos * ramp_sin;
            turn_cos = turn_cos * ramp_cos - turn_sin * ramp_sin;
            turn_sin = turned_sin;
        }
        double s_now, c_now, area;
        if (restarted)
        {
            // The restart sets the rotation from the phases themselves.
            double s_end, c_end;
            phase_sin_cos(second_before + uint32_t((1.0f - since) * float(res_inc)), s_end, c_end);
            phase_sin_cos(sec, s_now, c_now);
            const double old_part = windowed_resonance_integral(sec_sin, sec_cos, h_before, s_end, c_end, 0.0,
                                                                inverse, fall, 1.0 - since);
            const double new_part = windowed_resonance_integral(restart_sin, restart_cos, 65535.0 / 65536.0, s_now,
                                                                c_now, h_now, inverse, fall, since);
            area = (negative_before ? -old_part : old_part) + (neg ? -new_part : new_part);
        }
        else
        {
            s_now = sec_sin * turn_cos + sec_cos * turn_sin;
            c_now = sec_cos * turn_cos - sec_sin * turn_sin;
            const double part = windowed_resonance_integral(sec_sin, sec_cos, h_before, s_now, c_now, h_now,
                                                            inverse, fall, 1.0);
            area = neg ? -part : part;
        }
        sec_sin = s_now;
        sec_cos = c_now;
        gain += gain_step;
        integ = std::min(std::max(integ * keep + gain * area, -32767.0), 32767.0);

        const double w = mode == 0 ? integ : (mode == 1 ? 0.5 * (rv + integ) : double(rv));
        const float now = float(mix(shaped(u, window_of(ph)), w));
        if (restarted && inc != 0)
        {
            float line[4] = {pend[0], pend[1], pend[2] + now, 0.0f};
            const double jump = mix(wrapped ? shaped_step : 0, neg ? -w_step : w_step);
            synth_step_kernel::add_step(line, since, float(jump));
            ctx->output[k] = line[0];
            pend[0] = line[1];
            pend[1] = line[2];
            pend[2] = line[3];
        }
        else
        {
            ctx->output[k] = pend[0];
            pend[0] = pend[1];
            pend[1] = pend[2] + now;
            pend[2] = 0.0f;
        }
    }
    phase = ph;
    resonance = res;
    resonance_increment = res_inc;
    second = sec;
    second_sin = sec_sin;
    second_cos = sec_cos;
    integrator = integ;
    negative = neg;
    pending[0] = pend[0];
    pending[1] = pend[1];
    pending[2] = pend[2];
}
