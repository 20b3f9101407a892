// Reverb and output stage: reverb sends, the voice reverb, pan, volume, the
// start fade, and the CC outputs reported to the host.
#include "engine/voice/voice_block.h"

namespace synth_voice_stage {

// Returns the faded flag.
bool output_stage(block_t& b, float* left, float* right, float volume, bool patch_reset)
{
    synth_voice_render_state_t& st = *b.st;
    float* R = b.reverb;
    std::memset(R, 0, sizeof b.reverb);
    // Silent buses send silence to the reverb whatever the gains: only the
    // gain ramps move.
    const bool silent_buses = all_zero(b.main) && all_zero(b.aux);
    if (silent_buses)
    {
        ramp_state(st.send_main_gain, b.U(mix_main_base + 5) * 0.5f, slow_powers);
        ramp_state(st.send_aux_gain, b.U(mix_aux_base + 5) * 0.5f, slow_powers);
        ramp_state(st.reverb_input_gain, b.U(reverb_base + 1), slow_powers);
    }
    else
    {
        mix_into(R, b.main, st.send_main_gain, b.U(mix_main_base + 5) * 0.5f, slow_powers);
        mix_into(R, b.aux, st.send_aux_gain, b.U(mix_aux_base + 5) * 0.5f, slow_powers);
        scale_block(R, st.reverb_input_gain, b.U(reverb_base + 1), slow_powers);
    }

    const bool bypass = b.body[reverb_base] != 0;
    if (!bypass)
    {
        synth_dsp_reverb_process(&st.reverb, R, R, b.U(reverb_base + 3), b.U(reverb_base + 4), b.U(reverb_base + 5));
        if (b.monitor_point == synth_monitor_reverb)
            std::memcpy(b.monitor, R, sizeof b.monitor);
    }
    if (b.activity_state != nullptr)
    {
        set_activity(b, 10, b.activity[8] * b.U(mix_main_base + 5));
        set_activity(b, 21, b.activity[19] * b.U(mix_aux_base + 5));
        set_activity(b, 22, follow(b, 22, R));
    }

    // Silent buses and reverb, with nothing left in the DC blockers, come
    // out as silence whatever the gains: a voice that sounds nothing (the
    // idle voice, a tail that has died away) moves its gain ramps and skips
    // the loops over its zeros.
    const bool quiet = silent_buses && b.monitor_point >= synth_monitor_off && st.dc_left.x1 == 0.0f &&
                       st.dc_left.y1 == 0.0f && st.dc_right.x1 == 0.0f && st.dc_right.y1 == 0.0f &&
                       (bypass || all_zero(R));
    auto scale = [quiet](float* x, float& gain, float t, const ramp_powers_t& c) {
        if (quiet)
            ramp_state(gain, t, c);
        else
            scale_block(x, gain, t, c);
    };
    scale(b.main, st.level_main_gain, b.U(mix_main_base + 4), slow_powers);
    scale(b.aux, st.level_aux_gain, b.U(mix_aux_base + 4), slow_powers);
    if (b.activity_state != nullptr)
    {
        set_activity(b, 9, follow(b, 9, b.main));
        set_activity(b, 20, follow(b, 20, b.aux));
    }

    // The pans in locals: a store to `left` could otherwise change them for
    // all the compiler knows, and the loop would not vectorise.
    const float pan_main = ramp(st.pan_main, b.U(mix_main_base + 6), pan_coefficient);
    const float pan_aux = ramp(st.pan_aux, b.U(mix_aux_base + 6), pan_coefficient);
    if (quiet)
    {
        std::memset(left, 0, sizeof(float) * synth_block_size);
        std::memset(right, 0, sizeof(float) * synth_block_size);
    }
    else
        for (int i = 0; i < synth_block_size; ++i)
        {
            left[i] = b.main[i] * (1.0f - pan_main) + b.aux[i] * (1.0f - pan_aux);
            right[i] = b.main[i] * pan_main + b.aux[i] * pan_aux;
        }
    if (b.activity_state != nullptr)
    {
        set_activity(b, 23, follow(b, 23, left));
        set_activity(b, 24, follow(b, 24, right));
    }

    if (!bypass && quiet)
    {
        const float wet = b.U(reverb_base + 2);
        ramp_state(st.dry_wet_left, wet, slow_powers);
        ramp_state(st.dry_wet_right, wet, slow_powers);
    }
    else if (!bypass)
    {
        const float wet = b.U(reverb_base + 2);
        float gl[synth_block_size], gr[synth_block_size];
        ramp_gains(st.dry_wet_left, wet, slow_powers, gl);
        ramp_gains(st.dry_wet_right, wet, slow_powers, gr);
        for (int i = 0; i < synth_block_size; ++i)
        {
            left[i] += (R[i] - left[i]) * gl[i];
            right[i] += (R[i] - right[i]) * gr[i];
        }
    }

    if (b.monitor_point < synth_monitor_off)
    {
        std::memcpy(left, b.monitor, sizeof b.monitor);
        std::memcpy(right, b.monitor, sizeof b.monitor);
    }

    // Nor does the voice pass on a DC that the effects, the input or the
    // reverb leave: it would hold a released voice above the audible
    // threshold for ever.
    if (quiet)
        st.dc_left = st.dc_right = {0.0f, 0.0f};
    else
        synth_dc_block_pair(st.dc_left, st.dc_right, left, right);

    // The gains of a block ramped toward t and applied to both sides.
    auto apply = [&](float& gain, float t, const ramp_powers_t& c) {
        if (quiet)
        {
            ramp_state(gain, t, c);
            return;
        }
        float g[synth_block_size];
        ramp_gains(gain, t, c, g);
        for (int i = 0; i < synth_block_size; ++i)
        {
            left[i] *= g[i];
            right[i] *= g[i];
        }
    };
    const float t = synth_clamp(std::pow(b.U(byte_volume) * volume, 2.0f), 0.0f, 1.0f);
    apply(st.volume_gain, t, slow_powers);
    if (b.activity_state != nullptr)
    {
        set_activity(b, 25, follow(b, 25, left));
        set_activity(b, 26, follow(b, 26, right));
    }

    // Program-change fade, and the mute of a voice's first blocks.
    bool muted = patch_reset;
    if (patch_reset)
        st.fade_counter = 0;
    else if (st.fade_counter < fade_blocks)
    {
        ++st.fade_counter;
        muted = true;
    }
    const bool faded = muted && st.fade_gain < 0.0001f;
    apply(st.fade_gain, muted ? 0.0f : t, fast_powers);
    return faded;
}

void finish_head(block_t& b)
{
    synth_voice_feedback_t& head = b.voice->head;
    for (int k = 0; k < 4; ++k)
    {
        const float v = b.cc_mapped[k] ? synth_output_modulation(&b.slots, matrix_module_id, uint8_t(k)) : 0.0f;
        head.cc_out[k] = b.cc_mapped[k] ? synth_clamp(v, 0.0f, 1.0f) : 0.0f;
    }
}

} // namespace synth_voice_stage
