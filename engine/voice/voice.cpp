/*
 * Renders one voice a block at a time and manages the lifetime of its modules and state. A render
 * call fills a block_t and passes it through the stages: macros and mappings, oscillators, effects
 * and output, then control, modulators and the return of the parameter bytes. What the last stages
 * leave in head and render waits there for the next call, so new triggers and source values reach
 * the sound one block later. A rebuild can be split into steps, the reset first and then one
 * module slot per step.
 */
#include "engine/voice.h"

#include "engine/voice/voice_block.h"

using namespace synth_voice_stage;

// Leaves the rest of render as it finds it, so synth_voice_reset zeroes that first. The work
// memory is cleared before the reverb is set up inside it, not after.
void synth_voice_init(synth_voice_t* voice)
{
    synth_voice_render_state_t& st = voice->render;
    envelope_core_init(&st.velocity_envelope, 3, 0.0f, 2);
    std::memset(voice->reverb_work, 0, synth_reverb_work_memory);
    synth_dsp_reverb_init(&st.reverb, reinterpret_cast<float*>(voice->reverb_work));
    st.current_key = st.previous_key = st.penultimate_key = 64;
}

// Ends each module's lifetime in place; its memory stays with the voice. The kind must return to 0
// together with the pointer: slot_module builds only when the kind differs, so a stale kind would
// make it hand back the null object.
void synth_voice_release_modules(synth_voice_t* voice)
{
    for (int i = 0; i < synth_osc_slots; ++i)
    {
        destroy(voice->osc[i]);
        voice->osc_kind[i] = 0;
    }
    for (int i = 0; i < synth_fx_slots; ++i)
    {
        destroy(voice->fx[i]);
        voice->fx_kind[i] = 0;
        voice->fx_rest[i] = synth_fx_rest_fresh;
    }
    for (int i = 0; i < synth_mod_slots; ++i)
    {
        destroy(voice->mod[i]);
        voice->mod_kind[i] = 0;
    }
}

// The memsets must precede synth_voice_init, or they would wipe the envelope, reverb and key
// values it sets.
void synth_voice_reset(synth_voice_t* voice)
{
    synth_voice_release_modules(voice);
    std::memset(&voice->head, 0, sizeof voice->head);
    std::memset(&voice->render, 0, sizeof voice->render);
    synth_voice_init(voice);
}

namespace {

// The kind a slot's module is built as (0 for none, and for a kind number
// beyond the family's): an oscillator replicant takes the kind of the slot it
// copies.
uint8_t rebuilt_kind(const uint8_t* body, uint8_t section, int slot)
{
    if (section != metapatch_section_osc)
    {
        const uint8_t k = metapatch_slot_bytes(body, section, uint8_t(slot))[0];
        return k <= (section == metapatch_section_fx ? synth_fx_kinds : synth_mod_kinds) ? k : 0;
    }
    uint8_t kinds[synth_osc_slots];
    for (int m = 0; m < synth_osc_slots; ++m)
        kinds[m] = metapatch_slot_bytes(body, metapatch_section_osc, uint8_t(m))[0];
    uint8_t k = kinds[slot];
    if (k == synth_osc_kind_replicant)
    {
        // The search needs the kinds of all oscillator slots. A negative result means there is
        // nothing to copy, and the slot then counts as empty.
        const int source = synth_osc_replicant_source(kinds, slot);
        k = source >= 0 ? kinds[source] : 0;
    }
    return k <= synth_osc_kinds ? k : 0;
}

struct RebuildSlot
{
    uint8_t section;
    int slot;
};

// Which module slot a step after the reset builds.
RebuildSlot rebuild_slot(int step)
{
    // Step 0 is the reset, so the slots count from step 1: step synth_osc_slots + 1 gives i =
    // synth_osc_slots, which is effect slot 0.
    const int i = step - 1;
    if (i < synth_osc_slots)
        return {metapatch_section_osc, i};
    if (i < synth_osc_slots + synth_fx_slots)
        return {metapatch_section_fx, i - synth_osc_slots};
    return {metapatch_section_mod, i - synth_osc_slots - synth_fx_slots};
}

// An empty slot is left alone rather than cleared, so this relies on step 0 having destroyed the
// old module.
void build_slot(synth_voice_t* v, const uint8_t* body, RebuildSlot s)
{
    const uint8_t k = rebuilt_kind(body, s.section, s.slot);
    if (k == 0)
        return;
    const int i = s.slot;
    if (s.section == metapatch_section_osc)
        slot_module(v->osc[i], v->osc_kind[i], k, synth_dsp_osc_create, v->osc_memory[i], v->osc_work[i]);
    else if (s.section == metapatch_section_fx)
        slot_module(v->fx[i], v->fx_kind[i], k, synth_dsp_fx_create, v->fx_memory[i], v->fx_work[i]);
    else
        slot_module(v->mod[i], v->mod_kind[i], k, synth_dsp_mod_create, v->mod_memory[i], v->mod_work[i]);
}

} // namespace

// Step 0 must run first. Steps from synth_voice_rebuild_steps on do nothing.
void synth_voice_rebuild_step(synth_voice_t* v, const uint8_t* body, int step)
{
    if (step == 0)
        synth_voice_reset(v);
    else if (step < synth_voice_rebuild_steps)
        build_slot(v, body, rebuild_slot(step));
}

// The cost is the size of the work memory behind what the step sets up; for step 0 that is the
// reverb memory cleared in synth_voice_init. Slot and kind come from the same helpers as in the
// build, so the two agree.
size_t synth_voice_rebuild_step_cost(const uint8_t* body, int step)
{
    if (step == 0)
        return synth_reverb_work_memory;
    if (step >= synth_voice_rebuild_steps)
        return 0;
    const RebuildSlot s = rebuild_slot(step);
    if (rebuilt_kind(body, s.section, s.slot) == 0)
        return 0;
    return s.section == metapatch_section_osc ? synth_osc_work_memory
           : s.section == metapatch_section_fx ? synth_fx_work_memory
                                               : synth_mod_work_memory;
}

// Returns true when the block is muted and the fade gain was already below 0.0001 before it. The
// stages may rewrite bytes of body during the call; restore_body puts them back before the return.
bool synth_voice_render(synth_voice_t* voice, const synth_voice_note_t* note, const float* inLeft,
                        const float* inRight, float* outLeft, float* outRight, uint8_t* body, float volume,
                        uint8_t patchReset, uint32_t time, const KeyTuningTable* tuning, float* activityState,
                        uint32_t monitorPoint)
{
    block_t b;
    b.voice = voice;
    b.st = &voice->render;
    b.note = note;
    b.body = body;
    b.time = time;
    b.tuning = tuning;
    b.activity_state = activityState;
    // Without follower state from the caller this stays null, and set_activity drops its values.
    b.activity = activityState != nullptr ? voice->head.activity_feedback : nullptr;
    b.monitor_point = monitorPoint;
    // Missing inputs become a block of zeros, so no stage has to test for null.
    b.input_left = inLeft != nullptr ? inLeft : silence_block;
    b.input_right = inRight != nullptr ? inRight : silence_block;
    float* sources = voice->head.sources;
    synth_voice_render_state_t& st = voice->render;

    macro_stage(b);
    mapping_stage(b);
    // Written after the mapping stage, but in time for the oscillators and effects, which get the
    // same array.
    sources[source_constant] = 1.0f;
    sources[source_random] = synth_random_unipolar(synth_random());

    synth_dsp_osc_ctx_t osc {};
    osc.output = b.osc_out;
    osc.scratch_a = b.scratch[0];
    osc.scratch_b = b.scratch[1];
    osc.scratch_c = b.scratch[2];
    osc.scratch_d = b.scratch[3];
    osc.input_left = b.input_left;
    osc.input_right = b.input_right;
    osc.silence = silence_block;
    osc.sources = sources;
    osc.trigger_flags = st.trigger_flags;
    osc.pitch_sources = st.pitch_sources;
    osc.mod_values = &b.slots;
    osc.bend = note->bend;
    oscillator_stage(b, osc);

    synth_dsp_fx_ctx_t fx {};
    fx.main = b.main;
    fx.aux = b.aux;
    // These are the buffers the oscillators used, so nothing left in them carries a meaning across
    // the two stages.
    fx.scratch_a = b.scratch[0];
    fx.scratch_b = b.scratch[1];
    fx.scratch_c = b.scratch[2];
    fx.scratch_d = b.scratch[3];
    fx.silence = silence_block;
    fx.input_left = b.input_left;
    fx.input_right = b.input_right;
    fx.sources = sources;
    fx.trigger_flags = st.trigger_flags;
    fx.gates = voice->head.gates;
    fx.pitch_sources = st.pitch_sources;
    fx.expressions = b.expressions;
    fx.mod_values = &b.slots;
    fx.pitch_reference = 0.375f;
    fx.tick = st.tick;
    effect_stage(b, fx);

    const bool faded = output_stage(b, outLeft, outRight, volume, patchReset != 0);
    finish_head(b);
    control_stage(b);

    synth_dsp_mod_ctx_t mod {};
    mod.silence = silence_block;
    mod.input_left = b.input_left;
    mod.input_right = b.input_right;
    // By now output_stage has scaled both buses in place, so modulators see them after their level
    // gains.
    mod.main = b.main;
    mod.aux = b.aux;
    mod.sources = sources;
    mod.trigger_flags = st.trigger_flags;
    mod.gates = voice->head.gates;
    mod.pitch_sources = st.pitch_sources;
    mod.mod_values = &b.slots;
    source_stage(b, mod);

    // Comes after the last stage that reads parameters, since the rewritten bytes must last until
    // then.
    restore_body(b);
    // Most blocks raise no trigger: look at the flags eight at a time first.
    uint64_t words[(synth_trigger_flag_count + 7) / 8] = {};
    // The word count is rounded up and the words start at zero, so spare bytes cannot look like a
    // flag: 26 flags would take (26 + 7) / 8 = 4 words with 6 bytes unused.
    std::memcpy(words, st.trigger_flags, sizeof st.trigger_flags);
    uint64_t raised = 0;
    for (uint64_t w : words)
        raised |= w;
    if (raised != 0)
        for (int i = 0; i < synth_trigger_flag_count; ++i)
            if (st.trigger_flags[i])
                voice->head.trigger_times[i] = time;
    voice->head.time = time;
    return faded;
}
