#include "engine/cores/reverb.h"

#include "engine/cores/core_tables.h"
#include "engine/lanes.h"
#include "engine/module.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t mask = synth_dsp_reverb_ring_size - 1;
constexpr float parameter_glide = 0.9727385f;

// Ring offsets from the write position (an offset k holds what was written
// k samples ago): each delay is the stretch between a head and a tail.
struct allpass_taps_t
{
    int32_t head;
    int32_t tail;
};
constexpr allpass_taps_t diffusers[4] = {{-1, 148}, {150, 363}, {365, 683}, {685, 1211}};
// A read whose offset moves bends the pitch of what passes by its speed:
// the smear's +-8 samples at half a hertz by under a cent, once.
constexpr int32_t smear_write = 99;
constexpr float smear_read = 50.0f, smear_depth = 16.0f;
constexpr allpass_taps_t loop_allpass_a = {1213, 3394};
constexpr allpass_taps_t loop_allpass_b = {3396, 6085};
constexpr int32_t loop_head = 6087;
// The loop takes the whole ring past the diffusers: the longer it is, the
// closer its modes lie (3.2 Hz apart), and a tail rings on the modes nearest
// its note. Its read sways +-5 samples, about 1.8 cents, with a period of
// two trips round the loop, so what one trip raises the next lowers: the
// bend never builds up over the repeats, as a sway slower than the loop
// would (a tail climbing by its cents at every trip).
constexpr float loop_delay = 10200.0f, loop_depth = 10.0f;
constexpr float loop_tail = float(loop_head) + loop_delay;
static_assert(loop_tail + 0.5f * loop_depth + 1.0f < synth_dsp_reverb_ring_size - synth_block_size,
              "the loop's read stays clear of what the first diffuser writes in the block");
// The loop's length against the one the time and damping scales were set
// by: its gain and low-pass are per trip, so a longer trip takes more of
// each, and a tail loses as much in a second as it did.
constexpr float loop_share = (3394.0f - 1213.0f + 6085.0f - 3396.0f + loop_delay) / 11131.0f;
// What circulates (the loop's read times its gain) bends softly from here
// up to twice this: a long time fed loud input would otherwise build up some
// 20 dB over full scale. Fresh input enters the loop untouched.
constexpr float loop_knee = 0.75f;

inline float& at(float* ring, int32_t w, int32_t offset)
{
    return ring[(w + offset) & mask];
}

inline void step(synth_dsp_reverb_lfo_t& lfo)
{
    const float next = lfo.k * lfo.current - lfo.previous;
    lfo.previous = lfo.current;
    lfo.current = next;
}

} // namespace

void synth_dsp_reverb_init(synth_dsp_reverb_t* state, float* ring)
{
    *state = synth_dsp_reverb_t{};
    state->ring = ring;
    state->quiet = true;
    // Amplitude-0.5 cosines: the smear's of 2 seconds, the loop's of two
    // trips round it (0.628 s).
    state->lfo[0] = {0.4999989f, 0.5f, 1.9999956f, 0.4999989f};
    state->lfo[1] = {0.49998887f, 0.5f, 1.9999555f, 0.49998887f};
}

namespace {

// The block runs stage by stage rather than sample by sample. Every delay is
// longer than a block, so a stage reads only what earlier blocks wrote, and
// each stage's head lies just past the previous stage's tail: a stage's
// writes land where the stage before it read two samples earlier. Running
// the stages in signal order over the whole block therefore reads and
// writes exactly what the sample-by-sample order does, in contiguous runs
// the compiler can vectorise. (The reverb tests compare renders with the
// sample-by-sample order.)
//
// Block buffers hold samples in ring order: index r belongs to sample
// synth_block_size - 1 - r, whose ring position is w0 - 47 + r.
constexpr int n = synth_block_size;

// The start of the block's run at `offset`, or null when the run wraps
// around the end of the ring.
inline float* run_of(float* ring, int32_t w0, int32_t offset)
{
    const int32_t first = (w0 - (n - 1) + offset) & mask;
    return first + n - 1 <= mask ? ring + first : nullptr;
}

// One all-pass stage over the block: t the delayed value, a = x + k t into
// the head, x = t - k a (or, with `inverted`, a = x - k t and x = t + k a).
template <bool inverted> void allpass_stage(float* ring, int32_t w0, allpass_taps_t d, float k, float* x)
{
    auto step = [k](float& xr, float t) {
        const float a = inverted ? xr - k * t : xr + k * t;
        xr = inverted ? t + k * a : t - k * a;
        return a;
    };
    const float* tail = run_of(ring, w0, d.tail);
    float* head = run_of(ring, w0, d.head);
    if (tail != nullptr && head != nullptr)
    {
        for (int r = 0; r < n; ++r)
            head[r] = step(x[r], tail[r]);
        return;
    }
    for (int r = n - 1; r >= 0; --r)
    {
        const int32_t w = w0 - (n - 1) + r;
        const float t = at(ring, w, d.tail);
        at(ring, w, d.head) = step(x[r], t);
    }
}

// Linear interpolation between offsets `offset` and the next one for the
// ring-order samples [r0, r1), over which `offset` stays the same: `use`
// gets each sample's index and value.
template <typename Use> void modulated_run(const float* ring, int32_t w0, int r0, int r1, float offset, Use use)
{
    const int32_t whole = int32_t(offset); // offsets stay positive
    const float frac = offset - float(whole);
    const int32_t first = (w0 - (n - 1) + r0 + whole) & mask;
    if (first + (r1 - r0) <= mask)
    {
        const float* a = ring + first - r0;
        for (int r = r0; r < r1; ++r)
            use(r, a[r] + (a[r + 1] - a[r]) * frac);
        return;
    }
    for (int r = r0; r < r1; ++r)
    {
        const int32_t w = w0 - (n - 1) + r;
        const float a = ring[(w + whole) & mask], b = ring[(w + whole + 1) & mask];
        use(r, a + (b - a) * frac);
    }
}

using lanes_t = synth_dsp_lanes_t;

// The four diffusers over the block. When none of their runs wraps, they go
// together four samples at a time, the signal staying in registers from one
// to the next. A diffuser's head overwrites what the one before it read as
// its tail two samples earlier; taking the groups of four oldest first keeps
// every such read ahead of its write.
void diffuse(float* ring, int32_t w0, float k, float* x)
{
    const float* tails[4];
    float* heads[4];
    bool whole = true;
    for (int d = 0; d < 4; ++d)
    {
        tails[d] = run_of(ring, w0, diffusers[d].tail);
        heads[d] = run_of(ring, w0, diffusers[d].head);
        whole = whole && tails[d] != nullptr && heads[d] != nullptr;
    }
    if (!whole)
    {
        for (const allpass_taps_t& d : diffusers)
            allpass_stage<false>(ring, w0, d, k, x);
        return;
    }
    for (int r = n - 4; r >= 0; r -= 4)
    {
        lanes_t v, t;
        std::memcpy(&v, x + r, sizeof v);
        for (int d = 0; d < 4; ++d)
        {
            std::memcpy(&t, tails[d] + r, sizeof t);
            const lanes_t a = v + k * t;
            std::memcpy(heads[d] + r, &a, sizeof a);
            v = t - k * a;
        }
        std::memcpy(x + r, &v, sizeof v);
    }
}

// Asks for the cache lines of the block's run at ring offsets [low, high]
// (high past the run's last sample by what a modulated read may add).
inline void prefetch_runs(const float* ring, int32_t w0, int32_t low, int32_t high)
{
    constexpr int32_t line = 64 / sizeof(float);
    for (int32_t offset = low; offset < high + line; offset += line)
        __builtin_prefetch(ring + ((w0 - (n - 1) + std::min(offset, high)) & mask));
}

// The loop's one-pole low-pass, y = c y' + k u with c = 1 - k, four samples
// at a time: each group of four is summed up within itself first, so from
// group to group only the carry of the newest output remains serial. Ring
// order runs backwards in time, so within a group lane 3 is the oldest
// sample and lane 0 the newest; the groups go oldest first.
struct loop_low_pass_t
{
    float k, c, c2;
    lanes_t carry_gain;
    lanes_t carry;

    loop_low_pass_t(float k_, float state)
        : k(k_), c(1.0f - k_), c2(c * c), carry_gain {c2 * c2, c2 * c, c2, c}, carry {state, state, state, state}
    {
    }

    lanes_t step(const float* u)
    {
        lanes_t s;
        std::memcpy(&s, u, sizeof s);
        s *= k;
        s += c * __builtin_shufflevector(s, lanes_t {}, 1, 2, 3, 4);
        s += c2 * __builtin_shufflevector(s, lanes_t {}, 2, 3, 4, 5);
        s += carry_gain * carry;
        carry = __builtin_shufflevector(s, s, 0, 0, 0, 0);
        return s;
    }
};

// The rest of the loop from the delay's tail on: the low-pass, the two
// all-passes and the write to the loop delay's head, and the block's output.
// When none of their runs wraps, they go together four samples at a time,
// oldest first, as the diffusers do. Returns the low-pass's state.
float loop_stages(float* ring, int32_t w0, float kap, float klp, float state, const float* u, float* output)
{
    static_assert(n % 4 == 0);
    loop_low_pass_t lp(klp, state);
    const float* a_tail = run_of(ring, w0, loop_allpass_a.tail);
    float* a_head = run_of(ring, w0, loop_allpass_a.head);
    const float* b_tail = run_of(ring, w0, loop_allpass_b.tail);
    float* b_head = run_of(ring, w0, loop_allpass_b.head);
    float* head = run_of(ring, w0, loop_head);
    if (a_tail != nullptr && a_head != nullptr && b_tail != nullptr && b_head != nullptr && head != nullptr)
    {
        for (int r = n - 4; r >= 0; r -= 4)
        {
            lanes_t v = lp.step(u + r), t, a;
            std::memcpy(&t, a_tail + r, sizeof t);
            a = v - kap * t;
            std::memcpy(a_head + r, &a, sizeof a);
            v = t + kap * a;
            std::memcpy(&t, b_tail + r, sizeof t);
            a = v + kap * t;
            std::memcpy(b_head + r, &a, sizeof a);
            v = t - kap * a;
            std::memcpy(head + r, &v, sizeof v);
            const lanes_t out = 2.0f * __builtin_shufflevector(v, v, 3, 2, 1, 0);
            std::memcpy(output + n - 4 - r, &out, sizeof out);
        }
        return lp.carry[0];
    }
    float x[n];
    for (int r = n - 4; r >= 0; r -= 4)
    {
        const lanes_t v = lp.step(u + r);
        std::memcpy(x + r, &v, sizeof v);
    }
    allpass_stage<true>(ring, w0, loop_allpass_a, kap, x);
    allpass_stage<false>(ring, w0, loop_allpass_b, kap, x);
    for (int r = 0; r < n; ++r)
    {
        at(ring, w0 - (n - 1) + r, loop_head) = x[r];
        output[n - 1 - r] = 2.0f * x[r];
    }
    return lp.carry[0];
}

// A block: the first sound ends the look (a sounding block's first sample
// mostly), so a playing reverb pays next to nothing for it.
inline bool silent_block(const float* x, int count)
{
    return std::all_of(x, x + count, [](float v) { return v == 0.0f; });
}

// The whole ring, in one pass without a branch.
inline bool all_zero(const float* x, int count)
{
    bool zero = true;
    for (int i = 0; i < count; ++i)
        zero &= x[i] == 0.0f;
    return zero;
}

// Once silence has gone in and come out for as long as the write position
// takes to pass every line of the ring, the ring is looked at: when the tail
// has died away to zeros there (denormals are flushed, so it does), the
// reverb is quiet again, exactly as at the start. A tail still
// circulating unheard is looked at again after as long once more.
constexpr uint16_t rest_look_blocks = synth_dsp_reverb_ring_size / 48 + 1;

void rest_when_rung_out(synth_dsp_reverb_t* state, bool silent)
{
    if (!silent)
    {
        state->silent_blocks = 0;
        return;
    }
    if (++state->silent_blocks < rest_look_blocks)
        return;
    state->silent_blocks = 0;
    state->quiet = state->loop_low_pass == 0.0f && all_zero(state->ring, synth_dsp_reverb_ring_size);
}

} // namespace

void synth_dsp_reverb_process(synth_dsp_reverb_t* state, const float* input, float* output, float time,
                              float diffusion, float damping)
{
    time = synth_clamp(time, 0.0f, 1.0f);
    diffusion = synth_clamp(diffusion, 0.0f, 1.0f);
    damping = synth_clamp(damping, 0.0f, 1.0f);

    state->diffusion = (state->diffusion - 0.625f * diffusion) * parameter_glide + 0.625f * diffusion;
    state->damping = (state->damping - (1.0f - damping)) * parameter_glide + (1.0f - damping);
    state->time = (state->time - 0.95f * time) * parameter_glide + 0.95f * time;
    const float kap = state->diffusion;
    // Per trip: the gain krt^share and the low-pass whose loss in dB at
    // every frequency is `share` times the smoothed one's (a one-pole
    // y += (u - y) k with pole p = 1 - k loses 10 log(1 + 4 p sin^2(w/2) / k^2)).
    const float krt = state->time > 1e-6f ? std::exp2(std::log2(state->time) * loop_share) : 0.0f;
    float klp = state->damping;
    if (klp > 0.0f)
    {
        const float e = loop_share * (1.0f - klp) / (klp * klp);
        klp = e < 1e-6f ? 1.0f - e : 1.0f - ((2.0f * e + 1.0f) - std::sqrt(4.0f * e + 1.0f)) / (2.0f * e);
    }

    float* ring = state->ring;
    const int32_t w0 = state->write & mask;

    // The slow oscillators step where the ring position crosses a multiple
    // of 32: at most twice a block, and between the steps the two modulated
    // reads move with the ring, as contiguous runs. Runs are in ring order:
    // run k covers [edge[k], edge[k + 1]).
    const int first_step = n - (w0 & 31); // ring order: the samples at and after the step lie below
    const int second_step = first_step - 32;
    int edge[4] = {0, 0, first_step, n};
    float y1[3], y2[3];
    synth_dsp_reverb_lfo_t lfo0 = state->lfo[0], lfo1 = state->lfo[1];
    y1[2] = lfo0.current, y2[2] = lfo1.current;
    step(lfo0), step(lfo1);
    y1[1] = lfo0.current, y2[1] = lfo1.current;
    edge[1] = second_step > 0 ? second_step : 0;
    if (second_step > 0)
        step(lfo0), step(lfo1);
    y1[0] = lfo0.current, y2[0] = lfo1.current;
    state->lfo[0] = lfo0;
    state->lfo[1] = lfo1;

    // Silence into a ring of zeros gives zeros: every stage passes them on,
    // the ring and the loop's low-pass stay at zero, and only the slow
    // oscillators, the glides and the write position move on. A voice that
    // has not sounded yet, or whose tail has died away to nothing, skips the
    // work.
    const bool silent = silent_block(input, n);
    if (state->quiet)
    {
        if (silent)
        {
            std::memset(output, 0, sizeof(float) * n);
            state->write = (w0 - n) & mask;
            return;
        }
        state->quiet = false;
        state->silent_blocks = 0;
    }

    float x[n];
    for (int r = 0; r < n; ++r)
        x[r] = input[n - 1 - r];

    diffuse(ring, w0, kap, x);

    // The smear rewrites the first diffuser's line ahead of its tail, from
    // samples that line took in earlier (in this block or before) and that
    // no smear write of this block reaches; the loop's tail lies far from
    // anything this block writes.
    float smear[n], u[n];
    for (int k = 0; k < 3; ++k)
    {
        modulated_run(ring, w0, edge[k], edge[k + 1], smear_read + smear_depth * y1[k],
                      [&](int r, float v) { smear[r] = v; });
        modulated_run(ring, w0, edge[k], edge[k + 1], loop_tail + loop_depth * y2[k],
                      [&](int r, float v) { u[r] = krt * v; });
    }
    // Only what comes round again is bent, so the limit leaves fresh input
    // as it is at any level; the check costs a compare a sample.
    if (__builtin_expect(synth_loop_run_over(u, n, loop_knee), 0))
        for (int r = 0; r < n; ++r)
            u[r] = synth_loop_bound(u[r], loop_knee);
    for (int r = 0; r < n; ++r)
        u[r] += x[r];
    if (float* head = run_of(ring, w0, smear_write))
        std::memcpy(head, smear, sizeof smear);
    else
        for (int r = 0; r < n; ++r)
            at(ring, w0 - (n - 1) + r, smear_write) = smear[r];

    state->loop_low_pass = loop_stages(ring, w0, kap, klp, state->loop_low_pass, u, output);
    const int32_t next = (w0 - n) & mask;
    state->write = next;
    rest_when_rung_out(state, silent && silent_block(output, n));

    // The next block's reads of the far taps find lines written long ago (a
    // loop tap reads what was written 45 to 130 blocks before) and long gone
    // from the nearer caches; asking for them now lets the rest of the
    // engine's block hide the wait.
    prefetch_runs(ring, next, loop_allpass_a.tail, loop_allpass_a.tail + n);
    prefetch_runs(ring, next, loop_allpass_b.tail, loop_allpass_b.tail + n);
    const int32_t loop_read = int32_t(loop_tail + loop_depth * y2[0]);
    prefetch_runs(ring, next, loop_read, loop_read + n + 1);
}
