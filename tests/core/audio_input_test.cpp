/*
 * Checks which bytes of a patch body make synth_body_reads_audio_input report that the patch uses
 * the audio input. A single table drives the test: each row alters at most one bus block or one
 * modulator slot of an empty patch and states the expected answer.
 */
#include "engine/mod/mod_kinds.h"
#include "engine/voice/audio_input.h"
#include "patch/bank.h"
#include "patch/metapatch.h"

#include <gtest/gtest.h>

// A patch listens to the input through a bus's input choice or a follower
// modulator's audio source; nothing else counts.
TEST(AudioInput, ListeningByChoiceBytes)
{
    struct Case
    {
        const char* what;
        uint8_t block;     // general block whose input choice is set, or 0 for none
        uint8_t choice;
        uint8_t modKind;   // kind in modulator slot 5, or 0
        uint8_t modSource; // its byte 1
        bool listens;
    };
    // Bus choices 1 to 3 listen, while 0 and 4 lie just outside that range. For the follower kinds
    // and the drum trigger, sources 1 and 2 listen but 3 and 4 name buses. The LFO row shows that
    // byte 1 counts only together with the right kind.
    const Case cases[] = {
        {"empty patch", 0, 0, 0, 0, false},
        {"main bus noise", metapatch_block_mix_main, 0, 0, 0, false},
        {"main bus left", metapatch_block_mix_main, 1, 0, 0, true},
        {"main bus right", metapatch_block_mix_main, 2, 0, 0, true},
        {"aux bus sum", metapatch_block_mix_aux, 3, 0, 0, true},
        {"aux bus beyond the choices", metapatch_block_mix_aux, 4, 0, 0, false},
        {"envelope follower on the left input", 0, 0, synth_mod_kind_envelope_follower, 1, true},
        {"timbre follower on the right input", 0, 0, synth_mod_kind_timbre_follower, 2, true},
        {"drum trigger on the left input", 0, 0, synth_mod_kind_drum_trigger, 1, true},
        {"envelope follower on the Main bus", 0, 0, synth_mod_kind_envelope_follower, 3, false},
        {"drum trigger on the Aux bus", 0, 0, synth_mod_kind_drum_trigger, 4, false},
        {"follower with no source", 0, 0, synth_mod_kind_timbre_follower, 0, false},
        {"an LFO whose byte 1 is 1", 0, 0, synth_mod_kind_lfo, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        metapatch_t p;
        // Starting afresh for every row keeps one row's bytes from deciding the next row's result.
        metapatch_init_empty(&p);
        // Byte 7 of a mix block holds the input choice.
        if (c.block != 0)
            metapatch_slot_bytes(p.body, metapatch_section_general, c.block)[7] = c.choice;
        if (c.modKind != 0)
        {
            uint8_t* slot = metapatch_slot_bytes(p.body, metapatch_section_mod, 5);
            slot[0] = c.modKind;
            slot[1] = c.modSource;
        }
        EXPECT_EQ(synth_body_reads_audio_input(p.body), c.listens);
    }
}
