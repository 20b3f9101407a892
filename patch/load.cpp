/*
 * Adds up a cost for each slot of a patch and scales the sum to a percentage.
 * metapatch_estimate_load walks the sections, resolves the kind of each slot and takes either the
 * kind's flat cost or the result of its cost function, which reads the settings straight from the
 * slot bytes. The byte indexes in those functions therefore have to follow the parameter order of
 * their kinds. No state is kept between calls.
 */
#include "patch/load.h"

namespace {

// Costs that sum to 94 come out as 100 percent.
constexpr float load_scale = 1.0638298f;
constexpr uint8_t replicant_kind = 53;

// A figure by voice count: 2 and 3 count as themselves, anything else as 1.
float by_voices(const float (&figures)[3], uint8_t voices)
{
    return figures[voices == 3 ? 2 : voices == 2 ? 1 : 0];
}

// A figure by oversampling: 1 (2x) and 2 (4x), anything else as 1x.
float by_oversampling(const float (&figures)[3], uint8_t oversampling)
{
    return figures[oversampling == 1 || oversampling == 2 ? oversampling : 0];
}

// Rows are quality, columns voice count; a quality of 5 or more falls back to row 0. In the
// oscillator table below, quality 3 with 2 voices gives 35.
float modal_cost(const float (&table)[5][3], uint8_t quality, uint8_t voices)
{
    return by_voices(table[quality < 5 ? quality : 0], voices);
}

// 127 is mapped to exactly 1, which the division alone would miss at 0.992; 64 gives 0.5.
float unipolar(uint8_t v)
{
    return v >= 127 ? 1.0f : float(v) / 128.0f;
}

// A cost function takes precedence, and the flat cost is then ignored.
float slot_cost(const uint8_t* bytes, const metapatch_module_t* kind)
{
    return kind->cost_function != nullptr ? kind->cost_function(bytes, kind) : kind->cost;
}

} // namespace

// Here a nonzero first byte makes the block free of cost, the reverse of the mapping below, which
// costs nothing while its source is 0.
float metapatch_cost_general_reverb(const uint8_t* s, const metapatch_module_t*) { return s[0] != 0 ? 0.0f : 13.0f; }
float metapatch_cost_mappings_mapping(const uint8_t* s, const metapatch_module_t*) { return s[0] != 0 ? 0.4167f : 0.0f; }

float metapatch_cost_osc_vemla_x3(const uint8_t* s, const metapatch_module_t*)
{
    const uint8_t waveform = s[6];
    if (waveform >= 1 && waveform <= 3)
        return 6.5f;
    return waveform == 4 ? 4.0f : 8.34f;
}

float metapatch_cost_osc_modal_resonator(const uint8_t* s, const metapatch_module_t*)
{
    static const float table[5][3] = {{12, 18, 23}, {15, 24, 32}, {18, 29, 41}, {21, 35, 49}, {27, 47, 67}};
    return modal_cost(table, s[9], s[8]);
}

float metapatch_cost_fx_modal_resonator(const uint8_t* s, const metapatch_module_t*)
{
    static const float table[5][3] = {{14, 19, 24}, {16, 24, 32}, {19, 30, 41}, {22, 36, 50}, {28, 48, 68}};
    return modal_cost(table, s[12], s[8]);
}

// A zero in byte 4 picks the cheaper row: with 2 voices, 28 instead of 29.
float metapatch_cost_osc_string_resonator(const uint8_t* s, const metapatch_module_t*)
{
    static const float plain[3] = {18, 29, 40}, no_structure[3] = {17, 28, 39};
    return by_voices(s[4] == 0 ? no_structure : plain, s[8]);
}

float metapatch_cost_fx_string_resonator(const uint8_t* s, const metapatch_module_t*)
{
    static const float plain[3] = {19, 30, 41}, no_structure[3] = {18, 29, 39};
    return by_voices(s[4] == 0 ? no_structure : plain, s[8]);
}

// Flat up to byte 25 (13) and byte 51 (15), then a quadratic: byte 64 gives about 18.6 and byte
// 127 about 48.2.
float metapatch_cost_fx_granular_processor(const uint8_t* s, const metapatch_module_t*)
{
    const float x = unipolar(s[6]);
    if (x <= 0.2f)
        return 13.0f;
    if (x <= 0.4f)
        return 15.0f;
    return (50.6993f * x - 16.7902f) * x + 14.2867f;
}

// The effects below differ in which byte holds the oversampling. Here byte 11 set to 1 costs 34.5,
// 2 costs 52, and 0 or 3 costs 10.8.
float metapatch_cost_fx_fm_operator(const uint8_t* s, const metapatch_module_t*) { return by_oversampling({10.8f, 34.5f, 52.0f}, s[11]); }
float metapatch_cost_fx_crossfolder(const uint8_t* s, const metapatch_module_t*) { return by_oversampling({5.8f, 29.6667f, 36.5f}, s[6]); }
float metapatch_cost_fx_ringmod(const uint8_t* s, const metapatch_module_t*) { return by_oversampling({7.2f, 32.5f, 42.0f}, s[7]); }
float metapatch_cost_fx_xormod(const uint8_t* s, const metapatch_module_t*) { return by_oversampling({6.2f, 30.5f, 38.0f}, s[6]); }
float metapatch_cost_fx_cmpmod(const uint8_t* s, const metapatch_module_t*) { return by_oversampling({6.2f, 32.0f, 38.0f}, s[6]); }
float metapatch_cost_fx_crossfader_drive(const uint8_t* s, const metapatch_module_t*) { return by_oversampling({5.6f, 29.3333f, 36.5f}, s[6]); }
float metapatch_cost_fx_saturating_amplifier(const uint8_t* s, const metapatch_module_t*) { return by_oversampling({3.2f, 18.0f, 20.5f}, s[4]); }
float metapatch_cost_fx_drive(const uint8_t* s, const metapatch_module_t*) { return by_oversampling({2.0f, 16.0f, 17.0f}, s[4]); }
float metapatch_cost_fx_compressor(const uint8_t* s, const metapatch_module_t*) { return s[10] != 0 ? 8.2f : 6.0f; }
// The noise gate's cost follows its `inverted` byte.
float metapatch_cost_fx_noise_gate(const uint8_t* s, const metapatch_module_t*) { return s[10] != 0 ? 7.6f : 5.4f; }
float metapatch_cost_osc_melodica(const uint8_t* s, const metapatch_module_t*) { return s[6] != 0 ? 17.34f : 5.67f; }

float metapatch_estimate_load(const metapatch_t* patch)
{
    if (patch == nullptr)
        return 100.0f;
    float total = 0.0f;
    for (uint8_t s = 0; s < metapatch_section_count; ++s)
    {
        // Starts afresh in each section, so a cost is not carried from one section into the next.
        float previous = 0.0f;
        for (uint8_t slot = 0; slot < metapatch_section_slot_counts[s]; ++slot)
        {
            const metapatch_module_t* kind = metapatch_module_of_slot(patch->body, s, slot);
            float cost = 0.0f;
            if (kind != nullptr)
            {
                // A replicant after the first oscillator plays, and costs, what the slot before it does.
                const bool replicates = s == metapatch_section_osc && slot > 0 && kind->type == replicant_kind;
                cost = replicates ? previous : slot_cost(metapatch_slot_bytes(patch->body, s, slot), kind);
            }
            total += cost;
            // Stored for empty and replicating slots too: a replicant after an empty slot costs 0,
            // and a chain passes the cost on, so 8 followed by two replicants adds 24.
            previous = cost;
        }
    }
    // Not capped, so a heavy patch can exceed 100.
    return total * load_scale;
}
