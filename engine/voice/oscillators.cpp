// Oscillator stage: the oscillator slots and the audio input into the buses.
#include "engine/voice/voice_block.h"

#include "engine/osc/osc_frame.h"
#include "engine/osc/osc_wind_models.h"

#include <array>

namespace synth_voice_stage {

namespace {

// What is mapped onto output 0 of the patch (out[0]) and of each oscillator
// slot (out[1 + m]), or synth_unmapped_value: synth_output_modulation of
// each, in one pass over the value slots instead of one per module. Going
// backwards, the first slot that matches is the one left.
void expression_modulation(const synth_mod_value_slots_t& slots, float* out)
{
    constexpr int none = 1 + synth_osc_slots;
    float found[none + 1];
    for (float& f : found)
        f = synth_unmapped_value;
    for (int i = synth_value_slot_count - 1; i >= 0; --i)
    {
        const int m = slots.module[i];
        int k = m == patch_module_id ? 0 : (m >= 8 && m < 8 + synth_osc_slots ? m - 7 : none);
        if (slots.saved[i] != 0)
            k = none;
        found[k] = slots.value[i];
    }
    for (int k = 0; k < none; ++k)
        out[k] = found[k];
}

// The byte of each oscillator kind's trigger choice, 0 for a kind without one.
const std::array<uint8_t, synth_osc_kinds + 1> trigger_byte = [] {
    std::array<uint8_t, synth_osc_kinds + 1> bytes {};
    for (uint8_t kind = 1; kind <= synth_osc_kinds; ++kind)
    {
        const metapatch_module_t* module = metapatch_module_of_kind(metapatch_section_osc, kind);
        for (uint64_t i = 0; module != nullptr && i < module->param_count; ++i)
            if (std::strcmp(module->params[i].id, "trigger") == 0)
                bytes[kind] = module->params[i].index;
    }
    return bytes;
}();

// How many of the note's periods a kind's wave takes to repeat: the brass
// growls three octaves under its note, when it growls. Without the growl
// its wave repeats at the note, and a window of one period follows the
// DC its breath brings as the note starts and stops; one of eight lags it
// by some 60 ms at key 48 and thumps.
uint8_t periods_of(const synth_dsp_osc_ctx_t& ctx, uint8_t kind)
{
    if (kind == synth_osc_kind_brass)
        return synth_osc_param(&ctx, synth_osc_brass_byte::growl) > 0.0f ? 8 : 1;
    return 1;
}

// The kinds whose wave carries DC, which is taken off over the wave's
// period; the others keep the 2 Hz blocker alone. The mean over a period
// leaves no step under a wave with DC, but while its window still holds the
// silence before a note it takes a part of the first period off, which a
// wave without DC at a low key thumps with (a sine at key 48 read -37 dBFS
// under 20 Hz); and it cuts what lies far under the note, which the noise
// kinds are made of.
const std::array<bool, synth_osc_kinds + 1> by_period = [] {
    std::array<bool, synth_osc_kinds + 1> out {};
    for (uint8_t kind :
         {synth_osc_kind_brass, synth_osc_kind_vemla_pluk, synth_osc_kind_vemla_flut, synth_osc_kind_tonewheel_organ,
          synth_osc_kind_melodica, synth_osc_kind_vemla_bell, synth_osc_kind_vemla_drum, synth_osc_kind_square,
          synth_osc_kind_va, synth_osc_kind_vemla_csaw, synth_osc_kind_vemla_sync, synth_osc_kind_vemla_sawcomb,
          synth_osc_kind_vemla_vowl, synth_osc_kind_vemla_vfof, synth_osc_kind_vemla_zpdf,
          synth_osc_kind_vemla_sawswarm, synth_osc_kind_vemla_sawsqr, synth_osc_kind_windaro})
        out[kind] = true;
    return out;
}();

// The kinds whose wave has no period to take a mean over, whose content
// under 20 Hz goes through a steep high-pass at 25 Hz instead of the 2 Hz
// blocker: the exciters and noises. What they hold there is no part of
// their sound, but it comes and goes with each note (a strike's hit played
// slowly, a wind's first moment, a clocked wave's start) and a woofer
// follows it. The filtered noise and the grain cloud are left out: the
// starts of some of their notes read higher through it.
const std::array<bool, synth_osc_kinds + 1> subsonic = [] {
    std::array<bool, synth_osc_kinds + 1> out {};
    for (uint8_t kind : {synth_osc_kind_wind, synth_osc_kind_strike, synth_osc_kind_noise, synth_osc_kind_vemla_twnq,
                         synth_osc_kind_vemla_clkn})
        out[kind] = true;
    return out;
}();

// The level for a kind that shapes its own amplitude. The voice's gain
// ramp, which keeps every other kind from stepping when its level drops,
// does not reach inside such a kind; so the level itself falls no faster
// than the ramp lets a gain fall, block by block: a note-off with no
// release, or a stolen voice's new note at a lower velocity, fades the kind
// instead of cutting it. Rises and slower falls pass as they come, and a
// strike (the note's onset, or the kind's own trigger) takes the level as
// it is, so it keeps the strength its note was played with.
float own_level(float& s, float level, bool strike)
{
    constexpr float per_block = fast_powers.p[synth_block_size - 1];
    const float fastest = s * per_block;
    s = strike || level >= fastest ? level : fastest;
    if (s - level < 1e-5f)
        s = level;
    return s;
}

bool strikes(const synth_dsp_osc_ctx_t& ctx, uint8_t kind)
{
    const uint8_t byte = kind <= synth_osc_kinds ? trigger_byte[kind] : 0;
    return ctx.onset || (byte != 0 && synth_trigger_fired(ctx.trigger_flags, ctx.params[byte]));
}

} // namespace

void oscillator_stage(block_t& b, synth_dsp_osc_ctx_t& ctx)
{
    synth_voice_t& v = *b.voice;
    synth_voice_render_state_t& st = *b.st;
    float mapped[1 + synth_osc_slots];
    expression_modulation(b.slots, mapped);
    const float patch_expression = mapped[0];
    const bool patch_mapped = patch_expression > synth_unmapped_value;
    const float P = patch_mapped ? patch_expression : 0.0f;
    const float D = patch_mapped ? 0.0f : 1.0f;
    float E[synth_osc_slots];
    for (int m = 0; m < synth_osc_slots; ++m)
    {
        const float e = mapped[1 + m];
        E[m] = e > synth_unmapped_value ? e : D;
    }
    b.expressions[0] = 0.0f;
    b.expressions[1] = P;
    for (int m = 0; m < synth_osc_slots; ++m)
        b.expressions[2 + m] = E[m];

    std::memset(b.main, 0, sizeof b.main);
    std::memset(b.aux, 0, sizeof b.aux);
    std::memset(b.monitor, 0, sizeof b.monitor);

    for (int m = 0; m < synth_osc_slots; ++m)
    {
        set_activity(b, m, 0.0f);
        set_activity(b, 11 + m, 0.0f);
        const uint8_t* bytes = metapatch_slot_bytes(b.body, metapatch_section_osc, uint8_t(m));
        const uint8_t k = bytes[0];
        v.osc_kind_seen[m] = k;
        if (k == 0 || k > synth_osc_kind_replicant)
        {
            destroy(v.osc[m]);
            v.osc_kind[m] = 0;
            continue;
        }
        const uint8_t* params = bytes;
        const uint8_t* own = nullptr;
        uint8_t resolved = k;
        if (k == synth_osc_kind_replicant)
        {
            if (m == 0)
                continue; // nothing to replicate: the slot keeps its object untouched
            const int source = synth_osc_replicant_source(v.osc_kind_seen, m);
            if (source >= 0)
            {
                resolved = v.osc_kind_seen[source];
                params = metapatch_slot_bytes(b.body, metapatch_section_osc, uint8_t(source));
                own = bytes;
            }
        }
        if (!slot_module(v.osc[m], v.osc_kind[m], resolved, synth_dsp_osc_create, v.osc_memory[m], v.osc_work[m]))
            continue;

        const float level = synth_clamp(E[m] + P, 0.0f, 1.0f);
        const bool own_amplitude = v.osc[m]->shapes_own_amplitude();
        const bool onset = level > 0.0f && !st.osc_previous_gate[m];
        st.osc_previous_gate[m] = level > 0.0f;
        ctx.params = params;
        ctx.own_params = own;
        ctx.module_id = uint8_t(8 + m);
        ctx.onset = onset;
        ctx.level = own_amplitude ? own_level(st.osc_own_level[m], level, strikes(ctx, resolved)) : level;
        ctx.gate = ctx.level > 0.0f;
        v.osc[m]->process(&ctx);
        // A kind's DC goes before its level and the effects see it: it would
        // thump at each note's start and end, bias every shaper it reaches
        // and add up across a chord. Where the wave carries DC, it goes
        // within a period of the wave, so no step is left under it for a
        // woofer to follow.
        if (resolved <= synth_osc_kinds && by_period[resolved])
        {
            const float period = float(periods_of(ctx, resolved)) / synth_osc_target_increment(&ctx);
            synth_period_dc_block(st.osc_period_dc[m], b.osc_out, period);
        }
        else if (resolved <= synth_osc_kinds && subsonic[resolved])
            synth_subsonic_block(st.osc_subsonic[m], b.osc_out);
        else
            synth_dc_block(st.osc_dc[m], b.osc_out);

        const float g = own_amplitude ? 1.0f : level;
        if (b.monitor_point == uint32_t(m))
            mix_into(b.monitor, b.osc_out, st.osc_monitor_gain[m], g, fast_powers);
        const float main_target = synth_clamp(std::pow(b.U(mix_main_base + m) * g, 2.0f), 0.0f, 1.0f);
        const float aux_target = synth_clamp(std::pow(b.U(mix_aux_base + m) * g, 2.0f), 0.0f, 1.0f);
        mix_into(b.main, b.osc_out, st.osc_main_gain[m], main_target, fast_powers);
        mix_into(b.aux, b.osc_out, st.osc_aux_gain[m], aux_target, fast_powers);
        if (b.activity_state != nullptr)
        {
            const float d = follow(b, m, b.osc_out);
            set_activity(b, m, main_target * d);
            set_activity(b, 11 + m, aux_target * d);
        }
    }

    // The audio input, or white noise in its place, into each bus.
    bool noise_made = false;
    auto input_into = [&](float* bus, int base, float& gain) {
        const float t = synth_clamp(std::pow(b.U(base + 3), 2.0f), 0.0f, 1.0f);
        if (silent_ramp(gain, t))
            return;
        const uint8_t choice = b.body[base + mix_input_source];
        const float* x;
        if (choice == mix_input_left)
            x = b.input_left;
        else if (choice == mix_input_right)
            x = b.input_right;
        else if (choice == mix_input_sum)
        {
            for (int i = 0; i < synth_block_size; ++i)
                b.scratch[0][i] = (b.input_left[i] + b.input_right[i]) * 0.5f;
            x = b.scratch[0];
        }
        else
        {
            if (!noise_made)
            {
                uint32_t r[synth_block_size];
                synth_random_fill(r, synth_block_size);
                for (int i = 0; i < synth_block_size; ++i)
                    b.osc_out[i] = synth_random_bipolar(r[i]);
            }
            noise_made = true;
            x = b.osc_out;
        }
        mix_into(bus, x, gain, t, fast_powers);
    };
    input_into(b.main, mix_main_base, st.input_main_gain);
    input_into(b.aux, mix_aux_base, st.input_aux_gain);

    if (b.monitor_point == synth_monitor_main_pre_fx)
        std::memcpy(b.monitor, b.main, sizeof b.monitor);
    else if (b.monitor_point == synth_monitor_aux_pre_fx)
        std::memcpy(b.monitor, b.aux, sizeof b.monitor);
    if (b.activity_state != nullptr)
    {
        set_activity(b, 3, follow(b, 3, b.main));
        set_activity(b, 14, follow(b, 14, b.aux));
    }
}

} // namespace synth_voice_stage
