// A snare drum the bus excites: a feedback network of four fractional delay
// lines with rotation mixers, random modulation of two rotation angles and
// one delay length (the rattle of the wires), a low-pass and a high-pass in
// the loop, and an excitation envelope that opens the low-pass while the
// input is active.
#pragma once

#include "engine/fx/fx_common.h"

#include <cstdint>

constexpr int synth_dsp_snare_line_size = 2400;

struct synth_dsp_snare_line_t
{
    float* buffer; // synth_dsp_snare_line_size floats of work memory
    int size;
    int write;
};

// sqrt(v) for v > 0 from the exponent and a polynomial in the mantissa, as
// the drum's low cutoff is computed.
float synth_dsp_snare_sqrt(float v);

class synth_dsp_fx_snare_drum : public synth_dsp_fx
{
public:
    enum param : int
    {
        bus = 1,
        send = 2,
        dry_wet = 3,
        tuning = 4,
        buzz = 5,
        damping = 6,  // high (below 64) or low (above) frequencies
        distance = 7, // "Position"
    };

    void attach_memory(void* work_memory) override;
    void process(synth_dsp_fx_ctx_t* ctx) override;
    SYNTH_DSP_FX_AT_REST_WITH_MIX(dry_wet, mix_glide)

    synth_dsp_snare_line_t line_a = {}, line_b = {}, line_c = {}, line_d = {};
    float x1 = 0.0f, x2 = 0.0f, x3 = 0.0f, x4 = 0.0f;
    float w = 0.0f;
    float f_low = 0.0f;
    float y = 0.0f;
    float f_high = 0.0f;
    float phase_a = 0.0f, phase_b = 0.0f;
    float t0 = 0.0f, t1 = 0.0f;
    float h = 0.0f;
    float feedback = 0.0f;
    float cut_low = 0.0f, cut_high = 0.0f;
    float envelope = 1.0f;
    float send_glide = 0.0f, mix_glide = 0.0f;
};
