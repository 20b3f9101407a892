// The Windaro: a breath-driven wind instrument. A bore of two fractional
// delay lines with loss filters, closed by a reed (or, for flute-like
// voicings, an air-jet) nonlinearity; breath noise, a sub-harmonic "growl"
// and a per-note tuning layer. Its voicing comes from one of four preset
// records. Two complete bore sets let a new note be tuned in one while the
// other still sounds, cross-faded over 25 ms. The level is the breath
// pressure: it applies the level itself.
#pragma once

#include "engine/module.h"
#include "engine/osc/osc_frame.h"
#include "engine/osc/pitch_trim.h"

#include <cstdint>

namespace synth_osc_windaro_byte {
constexpr int loss_filter = 4;
constexpr int noise = 5;
constexpr int growl = 6;
constexpr int am_depth = 7;
constexpr int preset = 8;
}

constexpr int synth_osc_windaro_presets = 4;
constexpr int synth_osc_windaro_ring = 1024;

// One voicing: 48 coefficients (0..1; only some are read) and six per-note
// tables indexed by MIDI note: tuning correction (semitones), reed-bias,
// growl-depth, bore-modulation depth and loss-filter corrections, and the
// output-gain correction (the output is scaled by 1 + T5).
struct synth_osc_windaro_record_t
{
    float h[48];
    float table[6][128];
};

// "Reed One", "Flute", "Duduk", "Caldrimex".
extern const synth_osc_windaro_record_t synth_osc_windaro_records[synth_osc_windaro_presets];

class synth_dsp_osc_windaro final : public synth_dsp_osc
{
public:
    synth_dsp_osc_windaro();
    void attach_memory(void* work_memory) override;
    void process(synth_dsp_osc_ctx_t* ctx) override;
    bool shapes_own_amplitude() override { return true; }

    struct one_pole_t
    {
        float g;
        float inverse; // 1 / (1 + g)
        float s;
    };

    struct bore_set_t
    {
        float* ring_a; // the reed side's output
        uint32_t size_a;
        uint32_t write_a;
        float* ring_b; // the filtered return
        uint32_t size_b;
        uint32_t write_b;
        float read_a;
        float read_b;
        one_pole_t loss_b;   // the first one-pole, and the all-pass coefficient
        one_pole_t loss_a;   // the second one-pole
        float allpass_k;
        float allpass_z;
        float highpass;
        float highpass_c;
        float bore_mod;
        float bore_mod_c;
        float tone_gain;
        float tone_factor;
        float tone_c;
        float tone_state;
        float growl_phase;
        float length;        // bore-length glide, samples
        float increment;
        float growl_increment; // of the played note, before ratio and octave
        float note;
        float target;        // bore-length target, samples
        float loss_retune;   // samples added to line A for the loss byte's filter delay
        float line_a_floor;  // the shortest line A, samples
    };

private:
    float run_set(bore_set_t& b, float breath, float envelope, const struct windaro_block_t& k, float growl_inc);

    const synth_osc_windaro_record_t* record;
    bore_set_t set[2];
    float fade_in;
    float fade_out;
    float fade_step;
    uint8_t active;
    uint8_t crossfading;
    uint8_t switch_pending;
    uint8_t preset_in_force;
    float noise1;
    float noise2;
    float breath;
    float breath_previous;
    float envelope[synth_block_size];
    float gate;
    float gain;
    float held_breath;   // the level the bore is blown with: falls no faster than a release lets it
    float release_gain;  // the level over held_breath, on the output
    float loss;
    float noise;
    float growl;
    float am;
    synth_osc_pitch_trim_t trim;
    float played;        // the note the last trigger played, before bends and tunings move it
    float followed;      // the pitch the trim last followed
    static constexpr int trimmed_count = 7;
    float trimmed[trimmed_count]; // what the trim last heard: note played, loss, noise, growl, AM, breath, preset
};
SYNTH_DSP_FITS(synth_dsp_osc_windaro, synth_osc_slot_memory);
