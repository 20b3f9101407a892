// Dynamics effects: the noise gate, the compressor and the dynamics booster.
// Levels are measured with a fast logarithm and turned back into gains with a
// fast power of two; their small errors are part of the sound. The compressor
// and the booster share one gain computer.
#pragma once

#include "engine/fx/fx_common.h"

#include <cmath>
#include <cstring>

// Level in dB of a >= 0.001 (a quadratic in the mantissa plus the exponent).
inline float synth_dsp_fast_level_db(float a)
{
    uint32_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const float e = float(int32_t((bits >> 23) & 0xFF));
    uint32_t mantissa_bits = (bits & 0x7FFFFFu) | 0x3F800000u; // the mantissa as a number in [1, 2)
    float m;
    std::memcpy(&m, &mantissa_bits, sizeof m);
    return (e - 128.0f - 0.6748776f + (2.0246658f - 0.34484842f * m) * m) * 6.0206f;
}

// 2^p from the bits of an f32: saturates at the largest finite value and
// holds p (NaN too) at -126 and above. Branch-free (every choice by
// synth_select, every conversion of a value in range), so that a whole-block
// loop of it vectorises.
inline float synth_dsp_fast_pow2(float p)
{
    const float c = synth_select(p > -126.0f, p, -126.0f);
    // trunc(c): below 2^23 through an integer, above it c is whole already.
    const bool small = std::fabs(c) < 8388608.0f;
    const float whole = synth_select(small, float(int32_t(synth_select(small, c, 0.0f))), c);
    const float z = c - whole + synth_select(p < 0.0f, 1.0f, 0.0f);
    const float v = (c + 121.274055f + 27.728024f / (4.8425255f - z) - 1.4901291f * z) * 8388608.0f;
    // Exponents past the f32 range would not fit the bit pattern: hold them
    // at the largest finite value. NaN counts as the lowest exponent. The
    // top lies below 2^31, so the signed conversion is exact.
    constexpr float top = 2139095039.0f; // 0x7F7FFFFF
    const bool inside = (v > 0.0f) & (v < top);
    const int32_t converted = int32_t(synth_select(inside, v, 0.0f));
    const int32_t outside = v > 0.0f ? 0x7F7FFFFF : 0;
    const int32_t mask = -int32_t(inside);
    const int32_t bits = (converted & mask) | (outside & ~mask);
    float out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// The gain of g dB: 0 at -60 dB and below.
inline float synth_dsp_fast_db_gain(float g)
{
    // log2(10) / 20: dB to a power of two.
    return synth_select(g <= -60.0f, 0.0f, synth_dsp_fast_pow2(g * 0.1660964f));
}

// The 1,920-sample lookahead ring of the gate and the compressor (40 ms).
constexpr uint64_t synth_dsp_lookahead_ring_size = 1920;
struct synth_dsp_lookahead_ring_t
{
    float* ring;
    uint64_t size;
    uint64_t write;
};

// Takes and clears the ring's 7,680 bytes of work memory.
void synth_dsp_lookahead_attach(synth_dsp_lookahead_ring_t* r, void* memory);
// Writes `in` into the ring and reads each sample `samples` behind the
// write point (linear interpolation) into `out`.
void synth_dsp_lookahead_process(synth_dsp_lookahead_ring_t* r, const float* in, float* out, float samples);

// The gain computer's state: the lookahead ring and the smoothed reduction.
struct synth_dsp_compressor_state_t
{
    synth_dsp_lookahead_ring_t lookahead;
    float reduction; // dB
};

// Lookahead lengths of the compressor choices "None", "1ms", "10ms"; any
// other byte is no lookahead.
float synth_dsp_compressor_lookahead(uint8_t choice);

// One block: `detector` is measured, `in` (delayed through the ring into
// `delayed` when there is lookahead) is attenuated into `out` (which may be
// `in`), and every output sample passes the soft clipper. threshold, ratio,
// knee and makeup are 0..1; attack and release per-sample coefficients.
void synth_dsp_compressor_core(synth_dsp_compressor_state_t* state, const float* in, const float* detector,
                               float* delayed, float* out, float threshold, float ratio, float knee, float makeup,
                               float attack, float release, uint8_t lookahead);

// Tables read at unipolar x 3 (x 4 for the ratio), each with a guard entry.
extern const float synth_dsp_gate_attack_table[5];
extern const float synth_dsp_gate_hold_table[5]; // seconds
extern const float synth_dsp_gate_release_table[5];
extern const float synth_dsp_compressor_attack_table[5];
extern const float synth_dsp_compressor_release_table[5];
extern const float synth_dsp_compressor_ratio_table[6]; // 64 is infinite

// Linear interpolation in a table between floor(x) and floor(x) + 1.
float synth_dsp_dynamics_table(const float* table, float x);

class synth_dsp_fx_noise_gate final : public synth_dsp_fx
{
public:
    struct param
    {
        static constexpr int dry_wet = 2;
        static constexpr int sidechain = 3;
        static constexpr int threshold = 4;
        static constexpr int attack = 5;
        static constexpr int hold = 6;
        static constexpr int release = 7;
        static constexpr int hysteresis = 8;
        static constexpr int attenuation = 9;
        static constexpr int inverted = 10;
        static constexpr int lookahead = 11;
    };
    synth_dsp_lookahead_ring_t lookahead {};
    float envelope = 0.0f;
    float gate = 0.0f;
    int32_t hold_counter = 0;
    uint8_t open = 0;
    float dry_wet = 0.0f, threshold = 0.0f, hysteresis = 0.0f, attenuation = 0.0f;

    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet)
};

class synth_dsp_fx_compressor final : public synth_dsp_fx
{
public:
    struct param
    {
        static constexpr int dry_wet = 2;
        static constexpr int sidechain = 3;
        static constexpr int threshold = 4;
        static constexpr int ratio = 5;
        static constexpr int attack = 6;
        static constexpr int release = 7;
        static constexpr int knee_width = 8;
        static constexpr int makeup_gain = 9;
        static constexpr int lookahead = 10;
    };
    synth_dsp_compressor_state_t core {};
    float dry_wet = 0.0f, makeup = 0.0f, threshold = 0.0f, ratio = 0.0f;

    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(param::dry_wet, dry_wet)
};

class synth_dsp_fx_booster final : public synth_dsp_fx
{
public:
    struct param
    {
        static constexpr int sensitivity = 2;
        static constexpr int boost = 3;
    };
    synth_dsp_compressor_state_t core {}; // never looks ahead: no ring
    float attack = 0.0f, release = 0.0f;
    float peak = 0.0f, mean = 0.0f;
    float boost = 0.0f, sensitivity = 0.0f;

    SYNTH_DSP_FX_NO_WORK_MEMORY
    void process(synth_dsp_fx_ctx_t* ctx) override;
};

SYNTH_DSP_FITS(synth_dsp_fx_noise_gate, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_compressor, synth_fx_slot_memory);
SYNTH_DSP_FITS(synth_dsp_fx_booster, synth_fx_slot_memory);
