// Source stage: the velocity envelope, the value sources, the macros and
// the modulators in slot order.
#include "engine/voice/voice_block.h"

namespace synth_voice_stage {

namespace {

constexpr int morph_offset = 11; // the morph byte, between macros 11 and 12

// Works the fourteen macros out from the Matrix bytes and the morph.
void make_macros(block_t& b, float morph)
{
    synth_voice_render_state_t& st = *b.st;
    float* sources = b.voice->head.sources;
    auto r = [](uint8_t x) { return x >= 127 ? 1.0f : x / 128.0f; };
    for (int i = 1; i <= 14; ++i)
    {
        const uint8_t a = b.body[i <= 11 ? macros_base + i - 1 : macros_base + i];
        const uint8_t alt = b.body[macros2_base + i - 1];
        sources[source_macro1 + i - 1] = r(a) + (r(alt) - r(a)) * morph;
    }
    std::memcpy(st.macro_bytes, b.body + macros_base, sizeof st.macro_bytes);
    st.macro_morph = morph;
    st.macros_made = 1;
}

} // namespace

// The macros depend on the patch alone, so a voice need not wait a block for
// them: a fresh voice, or one that sat idle while a macro was turned, has
// them before its mappings read them. Otherwise a model that takes its
// parameters once at the strike or the pluck would start from the wrong ones.
// A morph that a mapping moved keeps its last modulated value until this
// block's mappings move it again.
void macro_stage(block_t& b)
{
    const synth_voice_render_state_t& st = *b.st;
    static_assert(macros2_base + 16 - macros_base == sizeof st.macro_bytes);
    uint8_t bytes[sizeof st.macro_bytes];
    std::memcpy(bytes, b.body + macros_base, sizeof bytes);
    const bool morph_mapped = st.macros_made && st.macro_bytes[morph_offset] >= 0x80;
    if (morph_mapped)
        bytes[morph_offset] = st.macro_bytes[morph_offset]; // its raw byte is not what moves it
    if (!st.macros_made || std::memcmp(bytes, st.macro_bytes, sizeof bytes) != 0)
        make_macros(b, morph_mapped ? st.macro_morph : b.U(macros_base + morph_offset));
}

void source_stage(block_t& b, synth_dsp_mod_ctx_t& ctx)
{
    synth_voice_t& v = *b.voice;
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    float* sources = v.head.sources;

    const uint8_t follow_byte = b.body[velenv_base + 11];
    float w;
    if (follow_byte == 2)
        w = 1.0f;
    else if (follow_byte == 1)
        w = 1.0f / 128.0f;
    else
        w = std::max(0.0f, (127.0f * st.gated_velocity - 1.0f) / 126.0f);
    auto mixed = [&](int min_offset, int max_offset) {
        const float lo = b.U(velenv_base + min_offset), hi = b.U(velenv_base + max_offset);
        return lo + (hi - lo) * w;
    };
    envelope_core_t& env = st.velocity_envelope;
    const float shape = b.P(velenv_base + 10) / 127.0f;
    env.points[0].level = 0.0f;
    env.points[0].time = mixed(4, 0);
    env.points[1].level = mixed(9, 8);
    env.points[1].time = mixed(5, 1);
    env.points[2].level = mixed(6, 2);
    env.points[2].time = mixed(7, 3);
    for (int i = 0; i < 3; ++i)
        env.points[i].shape = shape;
    const float velenv = envelope_core(&env, st.gate != 0, false);
    sources[source_velenv] = velenv;
    if (!n.expression_received)
        sources[source_expression] = velenv;
    for (int i = 0; i < 4; ++i)
        sources[source_ctrl1 + i] = n.ctrl[i];
    sources[source_hold] = n.held ? 1.0f : 0.0f;
    for (int i = 0; i < synth_chord_size; ++i)
        sources[source_poly1 + i] = i < n.chord_count ? n.chord_velocities[i] / 127.0f : 0.0f;

    // Macros, morphing toward the alternate matrix (the morph as modulated
    // in this block).
    const float morph = b.U(macros_base + morph_offset);
    if (!st.macros_made || morph != st.macro_morph ||
        std::memcmp(st.macro_bytes, b.body + macros_base, sizeof st.macro_bytes) != 0)
        make_macros(b, morph);

    // Modulators in slot order; each sees the ones before it.
    ctx.tick = st.tick;
    for (int i = 0; i < synth_mod_slots; ++i)
    {
        const uint8_t* bytes = metapatch_slot_bytes(b.body, metapatch_section_mod, uint8_t(i));
        const uint8_t k = bytes[0];
        float out = 0.0f;
        if (k >= 1 && k <= synth_mod_kinds)
        {
            if (slot_module(v.mod[i], v.mod_kind[i], k, synth_dsp_mod_create, v.mod_memory[i], v.mod_work[i]))
            {
                ctx.params = bytes;
                ctx.module_id = uint8_t(16 + i);
                out = v.mod[i]->process(&ctx);
                if (!std::isfinite(out))
                    out = 0.0f; // a runaway modulator must not poison the voice
            }
        }
        sources[source_mod1 + i] = out;
    }
}

} // namespace synth_voice_stage
