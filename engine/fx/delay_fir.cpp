// The shared delay line and the oversampling FIR filters.
#include "engine/fx/delay_fir.h"

#include "engine/dsp_common.h"

#include <cstring>

// ---- Delay line -------------------------------------------------------------

void synth_dsp_delay_line_attach(synth_dsp_delay_line_t* line, void* memory)
{
    line->buffer = static_cast<float*>(memory);
    // Clearing the ring keeps whatever the work memory held before out of the first second of
    // output.
    std::memset(line->buffer, 0, synth_dsp_delay_line_bytes);
    line->delay = 0.0f;
    line->feedback = 0.0f;
    line->damping_state = 0.0f;
    line->write_pos = 0;
    // Without this the first block would glide the delay up from 0, below the minimum that keeps
    // reads behind the write point.
    line->first = 1;
}

void synth_dsp_delay_line_process(synth_dsp_delay_line_t* line, const float* in, float* out, float time,
                                  float feedback, float damping)
{
    // The time becomes samples before it is clamped: 0.25 s gives 12,000.
    const float target_delay =
        synth_clamp(time * float(synth_dsp_delay_line_length), synth_dsp_delay_line_min_delay, float(synth_dsp_delay_line_length));
    const float fb = synth_clamp(feedback, 0.0f, 1.0f);
    // Squaring gives finer control at low settings: a feedback of 0.5 becomes a loop gain of 0.25.
    const float target_feedback = fb * fb;
    const float a = synth_clamp(damping, 0.0f, synth_dsp_delay_max_damping);
    if (line->first)
    {
        line->first = 0;
        line->delay = target_delay;
        line->feedback = target_feedback;
    }
    float* const ring = line->buffer;
    float delay = line->delay, gain = line->feedback, state = line->damping_state;
    uint64_t w = line->write_pos;
    for (int k = 0; k < synth_block_size; ++k)
    {
        // The old delay and the target both lie in the clamped range, and this weighted mean of
        // them does too, so the read below needs no clamp of its own.
        delay = (delay - target_delay) * synth_dsp_delay_time_glide + target_delay;
        gain = synth_one_pole(gain, target_feedback, synth_smoothing_sample_100ms);
        // The read must come before the write at w. At the full delay of 48,000 samples the read
        // point is w itself, which still holds the oldest sample.
        const float s = synth_dsp_ring_read(ring, synth_dsp_delay_line_length, float(w), delay);
        // Equals a * state + (1 - a) * s, so a = 0 passes the sample unchanged and steady levels
        // keep unit gain. The filtered value is also what is fed back, so each repeat is damped
        // again.
        state = (state - s) * a + s;
        // Only what goes round again is bent, by a check that leaves it
        // alone below the knee: the fresh input enters as it is, however
        // loud (a sample that is no number enters as 0), and at any
        // feedback the repeats stay bounded.
        const float x = in[k];
        // x - x is 0 for finite values only, so infinities enter as 0 as well as NaN.
        ring[w] = synth_loop_bound(gain * state) + (x - x == 0.0f ? x : 0.0f);
        // Written after in[k] has been read, which is what lets `in` and `out` be the same block.
        out[k] = state;
        if (++w == uint64_t(synth_dsp_delay_line_length))
            w = 0;
    }
    line->delay = delay;
    line->feedback = gain;
    line->damping_state = state;
    line->write_pos = w;
}

// ---- Oversampling filters ---------------------------------------------------

const float synth_dsp_fir_h4[24] = {
    -0.000601437176f, -0.00111602747f, -0.00154756987f, -0.00128860807f, 0.000278688618f, 0.00352934282f,
    0.00820315629f,   0.0130897062f,   0.0160019994f,   0.0141907465f,   0.00523103867f,  -0.0117791565f,
    -0.0350673869f,   -0.0595325232f,  -0.0769993365f,  -0.0775790215f,  -0.0519849695f,  0.005703717f,
    0.0955959857f,    0.21066606f,     0.337131053f,    0.45666036f,     0.550008774f,    0.601205409f,
};

// The 4x up-sampler's taps divided by 4. Up-sampling needs the gain of 4 to make up for the
// inserted zeros; decimating does not.
const float synth_dsp_fir_d4[24] = {
    -0.000601437176f / 4, -0.00111602747f / 4, -0.00154756987f / 4, -0.00128860807f / 4, 0.000278688618f / 4,
    0.00352934282f / 4,   0.00820315629f / 4,  0.0130897062f / 4,   0.0160019994f / 4,   0.0141907465f / 4,
    0.00523103867f / 4,   -0.0117791565f / 4,  -0.0350673869f / 4,  -0.0595325232f / 4,  -0.0769993365f / 4,
    -0.0775790215f / 4,   -0.0519849695f / 4,  0.005703717f / 4,    0.0955959857f / 4,   0.21066606f / 4,
    0.337131053f / 4,     0.45666036f / 4,     0.550008774f / 4,    0.601205409f / 4,
};

const float synth_dsp_fir_h2[24] = {
    2.44963849e-06f,  1.47514802e-05f, 3.63472609e-05f, 2.26546344e-05f, -0.000117213334f, -0.000382051716f,
    -0.000444250181f, 0.00028748851f,  0.00188866118f,  0.00288232509f,  0.000622218358f,  -0.00568022812f,
    -0.0113320956f,   -0.00729063479f, 0.0108414209f,   0.0320475735f,   0.0312130135f,    -0.00965757016f,
    -0.073103793f,    -0.100048445f,   -0.0246445592f,  0.167829081f,    0.408652157f,     0.576360703f,
};

// A separate design, not the 2x up-sampler's taps halved: the middle tap is 0.406 here, against
// 0.576 / 2 = 0.288.
const float synth_dsp_fir_d2[24] = {
    0.001678667846f,  -0.0003880598524f, -0.002315011574f, -0.0004174436035f, 0.003499619896f, 0.002326804446f,
    -0.004504879937f, -0.005381159019f,  0.004231474362f,  0.009780191816f,   -0.001924801385f, -0.01468205824f,
    -0.003739257343f, 0.01911616325f,    0.01354708802f,   -0.02099944837f,   -0.02867408469f,  0.0176619105f,
    0.05074744299f,   -0.003656222951f,  -0.08655802906f,  -0.03899270296f,   0.1843318492f,    0.4058371186f,
};

namespace {

// Tap t (0..47) of a symmetric filter given by its first half.
constexpr float tap(const float* half, int t)
{
    // The mirror maps tap 24 to half[23] and tap 47 to half[0].
    return t < 24 ? half[t] : half[47 - t];
}

// The taps of phase p of an N-times up-sampler, ready for a dot product
// with the inputs x[n], x[n-1], ...: poly[p][k] = H[N k + p].
template <int N>
struct Polyphase
{
    float taps[N][synth_dsp_fir_taps / N];
    explicit Polyphase(const float* half) : taps {}
    {
        // With N = 4, phase 1 takes taps 1, 5, 9 and so on up to 45, the last read from half[2]
        // through the mirror.
        for (int p = 0; p < N; ++p)
            for (int k = 0; k < synth_dsp_fir_taps / N; ++k)
                taps[p][k] = tap(half, N * k + p);
    }
};

// Filled once during static initialisation and constant from then on, so every up-sampler state
// shares them.
const Polyphase<2> poly2(synth_dsp_fir_h2);
const Polyphase<4> poly4(synth_dsp_fir_h4);

// Zero insertion and the FIR in polyphase form: only the non-zero products.
template <int N, int History>
void upsample(float* history, const Polyphase<N>& poly, const float* in, float* out)
{
    static_assert(History == synth_dsp_fir_taps / N, "one past input per tap of a phase");
    // The old inputs and the new block lie in one run, so the first outputs can reach back into
    // the previous block without a wrap test.
    float x[History + synth_block_size];
    std::memcpy(x, history, sizeof(float) * History);
    std::memcpy(x + History, in, sizeof(float) * synth_block_size);
    for (int n = 0; n < synth_block_size; ++n)
    {
        const float* newest = x + History + n; // newest[-k] = x[n - k]
        float acc[N] = {};
        for (int k = 0; k < History; ++k)
        {
            const float v = newest[-k];
            for (int p = 0; p < N; ++p)
                acc[p] += poly.taps[p][k] * v;
        }
        for (int p = 0; p < N; ++p)
            out[N * n + p] = acc[p];
    }
    // Keeps the last `History` inputs for the next block, newest last: in[24..47] at 2x,
    // in[36..47] at 4x.
    std::memcpy(history, x + synth_block_size, sizeof(float) * History);
}

// Every N high-rate samples give one output: the 48 newest samples against
// the taps, symmetric taps paired.
template <int N>
void decimate(synth_dsp_decimator_t* d, const float* half, const float* in, float* out)
{
    uint32_t steps = d->steps;
    for (int m = 0; m < synth_block_size; ++m)
    {
        int slot = 0;
        for (int q = 0; q < N; ++q)
        {
            // Slots run downwards, so older samples lie at rising addresses: steps 0 writes slot
            // 47, steps 47 writes slot 0, then it wraps.
            slot = synth_dsp_fir_taps - 1 - int(steps);
            // The second copy keeps the 48-sample window contiguous. With the newest sample in
            // slot 10 the window is 10..57, and 48..57 repeat slots 0..9, the oldest ten.
            d->history[slot] = d->history[slot + synth_dsp_fir_taps] = in[N * m + q];
            steps = steps + 1 == uint32_t(synth_dsp_fir_taps) ? 0 : steps + 1;
        }
        const float* h = d->history + slot; // h[0] is the newest sample
        float acc = 0.0f;
        // Samples i and 47 - i share a tap, so adding them first takes 24 multiplications instead
        // of 48.
        for (int i = 0; i < synth_dsp_fir_taps / 2; ++i)
            acc += half[i] * (h[i] + h[synth_dsp_fir_taps - 1 - i]);
        out[m] = acc;
    }
    // A block writes 96 or 192 samples, both whole turns of 48, so `steps` ends each block at the
    // value it started with.
    d->steps = steps;
}

} // namespace

void synth_dsp_resample_fir_2x(synth_dsp_upsampler_2x_t* state, const float* in, float* out)
{
    upsample<2, 24>(state->history, poly2, in, out);
}

void synth_dsp_resample_fir_4x(synth_dsp_upsampler_4x_t* state, const float* in, float* out)
{
    upsample<4, 12>(state->history, poly4, in, out);
}

// Each output is taken after the second sample of its pair, so going up and back down delays the
// signal by (47 - 1) / 2 = 23 whole output samples.
void synth_dsp_decimate_fir_2x(synth_dsp_decimator_t* state, const float* in, float* out)
{
    decimate<2>(state, synth_dsp_fir_d2, in, out);
}

// Here the output follows the last of four samples, so the round trip takes (47 - 3) / 4 = 11
// output samples.
void synth_dsp_decimate_fir_4x(synth_dsp_decimator_t* state, const float* in, float* out)
{
    decimate<4>(state, synth_dsp_fir_d4, in, out);
}
