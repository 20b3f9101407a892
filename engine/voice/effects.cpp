// Effect stage: the effect slots over the Main and Aux buses.
#include "engine/voice/voice_block.h"

namespace synth_voice_stage {

namespace {

// Runs effect slot q unless it is at rest: at its identity setting (a mix of
// 0, its glide down to 0) it would hand both buses back unchanged, so it is
// left out and its state stands still. When it moves again it starts as a
// new stage would: a module that ran before it came to rest is built anew
// (clean state, cleared work memory), and its mix glides up from 0 by the
// same per-sample ramp that a newly built stage takes.
void run_effect(synth_voice_t& v, int q, uint8_t kind, synth_dsp_fx_ctx_t& ctx)
{
    uint8_t& rest = v.fx_rest[q];
    if (synth_dsp_fx_at_rest(kind, v.fx[q], &ctx))
    {
        if (rest == synth_fx_rest_running)
            rest = synth_fx_rest_resting;
        return;
    }
    if (rest == synth_fx_rest_resting)
    {
        destroy(v.fx[q]);
        v.fx[q] = synth_dsp_fx_create(kind, v.fx_memory[q], v.fx_work[q]);
    }
    rest = synth_fx_rest_running;
    v.fx[q]->process(&ctx);
}

} // namespace

void effect_stage(block_t& b, synth_dsp_fx_ctx_t& ctx)
{
    synth_voice_t& v = *b.voice;
    float last_main = b.activity != nullptr ? b.activity[3] : 0.0f;
    float last_aux = b.activity != nullptr ? b.activity[14] : 0.0f;
    for (int q = 0; q < synth_fx_slots; ++q)
    {
        set_activity(b, 4 + q, last_main);
        set_activity(b, 15 + q, last_aux);
        const uint8_t* bytes = metapatch_slot_bytes(b.body, metapatch_section_fx, uint8_t(q));
        const uint8_t k = bytes[0];
        if (k == 0 || k > synth_fx_kinds)
            continue; // an empty slot keeps its object for when the kind returns
        if (k != v.fx_kind[q])
            v.fx_rest[q] = synth_fx_rest_fresh;
        if (!slot_module(v.fx[q], v.fx_kind[q], k, synth_dsp_fx_create, v.fx_memory[q], v.fx_work[q]))
            continue;
        ctx.params = bytes;
        ctx.module_id = uint8_t(11 + q);
        run_effect(v, q, k, ctx);
        if (b.activity_state != nullptr)
        {
            last_main = follow(b, 4 + q, b.main);
            last_aux = follow(b, 15 + q, b.aux);
            set_activity(b, 4 + q, last_main);
            set_activity(b, 15 + q, last_aux);
        }
        if (b.monitor_point == uint32_t(synth_monitor_fx1 + q))
        {
            const metapatch_module_t* kind = metapatch_module_of_kind(metapatch_section_fx, k);
            const uint8_t role = kind->param_count > 1 ? kind->params[1].type->role : 0;
            const uint8_t bus = bytes[1];
            for (int i = 0; i < synth_block_size; ++i)
            {
                const float both = (b.main[i] + b.aux[i]) * 0.5f;
                if (role == metapatch_role_param)
                    b.monitor[i] = bus == 0 ? b.main[i] : b.aux[i];
                else if (role == metapatch_role_bus_with_both)
                    b.monitor[i] = bus == 1 ? b.main[i] : (bus == 2 ? b.aux[i] : both);
                else
                    b.monitor[i] = both;
            }
        }
    }
}

} // namespace synth_voice_stage
