/*
 * Checks both mixer buses and then each modulator slot of the patch body, returning true at the
 * first that reads the audio input and false when none does.
 */
#include "engine/voice/audio_input.h"

#include "engine/mod/follower_mods.h"
#include "engine/voice/voice_block.h"

using namespace synth_voice_stage;

bool synth_body_reads_audio_input(const uint8_t* body)
{
    for (const int base : {mix_main_base, mix_aux_base})
        if (mix_input_reads_audio(body[base + mix_input_source]))
            return true;
    for (int i = 0; i < synth_mod_slots; ++i)
    {
        const uint8_t* bytes = metapatch_slot_bytes(body, metapatch_section_mod, uint8_t(i));
        if (synth_mod_reads_audio_input(bytes[0], bytes))
            return true;
    }
    return false;
}
