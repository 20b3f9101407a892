// Granular processor: records its bus into a one-second ring and plays up to
// 16 overlapping grains out of it, each a stretch of the recorded past at a
// transposition, forwards or backwards, under an envelope that morphs from a
// hard square through ramps to a triangle. The sum is normalised to the
// number of sounding grains, diffused, soft-clipped, fed back into the
// recording through a high-pass and mixed with the dry bus.
#pragma once

#include "engine/fx/fx_common.h"

#include <cstdint>

// Grain length in samples at 3/64-octave steps, i = 0..128 (512 .. 32,768),
// plus a guard.
extern const synth_table_t<float, 130> synth_dsp_grain_size;

class synth_dsp_fx_granular_processor : public synth_dsp_fx
{
public:
    enum param : int
    {
        bus = 1,
        send = 2,
        dry_wet = 3,
        position = 4,
        size = 5,
        density = 6,
        random = 7, // read raw
        shape = 8,
        diffusion = 9,
        reverse = 10, // read raw
        pitch = 11,   // bipolar, +-12 semitones
        feedback = 12,
    };
    static constexpr int grain_count = 16;
    static constexpr int diffuser_size = 2048;
    static constexpr int ring_length = 47998;
    static constexpr int ring_guard = 8;

    struct grain_t
    {
        int32_t start;     // ring index of the first sample
        int32_t size;      // samples, even
        int64_t phase;     // read offset from start, 16.16; 64 bits, since a reversed
                           // grain starts at size x increment, beyond 32 bits
        int32_t increment; // 16.16 per sample, negative for reversed grains
        int32_t delay;     // sample of the block in which the grain begins
        float peak_gain;
        float env_phase;   // 0..2; 2 or more: finished
        float env_increment;
        float peak_pos;
        uint8_t active;
    };

    synth_dsp_fx_granular_processor();
    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(dry_wet, mix_glide)

    grain_t grains[grain_count] = {};
    int32_t free_list[grain_count] = {};
    float envelope_scratch[synth_block_size] = {};
    int32_t grain_slots = grain_count;
    float active_avg = 0.0f;
    float gain = 1.0f;
    float size_avg = 512.0f;
    float since_spawn = 0.0f;
    float last_output[synth_block_size] = {};
    int32_t diffuser_index = 0;
    float* diffuser = nullptr;
    float* ring = nullptr;
    int32_t length = ring_length;
    int32_t write = 0;
    float diffusion_glide = 0.0f;
    float filter_g = 0.0f, filter_k = 0.0f, filter_d = 0.0f;
    float filter_s1 = 0.0f, filter_s2 = 0.0f;
    // Starts at 1: the feedback fades in over the first seconds after the
    // effect is created, rather than acting on a ring still filling.
    float feedback_fade = 1.0f;
    float send_glide = 0.0f, mix_glide = 0.0f, shape_glide = 0.0f;
};
