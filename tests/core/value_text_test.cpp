/*
 * Checks the texts that patch bytes turn into, at three levels: single formatters called through
 * the catalogue, the general value and coordinate functions, and the two-line description of a
 * modulation source. Small helpers look a type up by id, run its formatter into a local buffer and
 * expose a modulation slot's bytes for writing. One hand-written table of ids and functions serves
 * both the catalogue check and the buffer check. Tests that need a patch build their own from
 * zeros and set just the bytes under test, so they share no changing state and can run in any
 * order.
 */
#include "patch/value_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace {

// An unknown id is reported with its name but does not stop the test: the default type stands in,
// so callers can use the reference without a null check.
const metapatch_type_t& type(const char* id)
{
    const metapatch_type_t* t = metapatch_find_type(id);
    EXPECT_NE(t, nullptr) << id;
    return t ? *t : metapatch_types[metapatch_type_index_default];
}

// With the default arguments a formatter gets no patch and zero coordinates, which is enough for
// texts that depend on the byte alone. Those that read neighbouring bytes need both passed in.
std::string format(const char* id, uint8_t v, const metapatch_t* patch = nullptr, metapatch_param_coords_t at = {})
{
    char text[128];
    const metapatch_formatter_fn f = type(id).formatter;
    // Types without a formatter give a marker text, so a row naming one fails on the comparison
    // instead of calling a null pointer.
    if (f == nullptr)
        return "<no formatter>";
    f(text, sizeof(text), v, at, patch);
    return text;
}

// The pointer leads into the patch's own body, so writing through it edits the patch. Byte 0 of a
// slot holds its kind and the parameters follow.
uint8_t* mod_slot(metapatch_t& p, uint8_t slot)
{
    return metapatch_slot_bytes(p.body, metapatch_section_mod, slot);
}

// Pairs an id with the function expected for it, named directly in the code, so the catalogue is
// compared with something other than itself.
struct formatter_entry_t
{
    const char* id;
    metapatch_formatter_fn fn;
};

// Builds the string and the function name from one token, so the two cannot drift apart within an
// entry.
#define ENTRY(id) {#id, metapatch_format_##id}
const formatter_entry_t formatters[] = {
    ENTRY(default), ENTRY(macro), ENTRY(volume), {"25percent", metapatch_format_25percent}, ENTRY(bidirectional),
    ENTRY(pan), ENTRY(pitch_semitone), ENTRY(pitch_fine), ENTRY(pitch_octave), ENTRY(filter_cutoff),
    ENTRY(counter_steps), ENTRY(envelope_time), ENTRY(delay_time), ENTRY(chorus_time), ENTRY(chorus_rate),
    ENTRY(pitch_shifter_time), ENTRY(glide_time), ENTRY(gain), ENTRY(keyfollow), ENTRY(lfo_rate),
    ENTRY(slow_lfo_period), ENTRY(mapping_amount), ENTRY(envelope_shape), ENTRY(lfo_fade), ENTRY(curve_amount),
    ENTRY(vemla_wtbl_wavetable), ENTRY(arpeggiator_offset), ENTRY(arpeggiator_swing), ENTRY(arpeggiator_gate),
    ENTRY(va_waveform), ENTRY(fm_operator_scale), ENTRY(booster_amount), ENTRY(compressor_threshold),
    ENTRY(compressor_ratio), ENTRY(compressor_knee_width), ENTRY(compressor_makeup_gain),
    ENTRY(compressor_attack_time), ENTRY(compressor_release_time), ENTRY(noise_gate_hysteresis),
    ENTRY(noise_gate_attack_time), ENTRY(noise_gate_hold_time), ENTRY(noise_gate_release_time),
    ENTRY(tonewheel_organ_drawbar), ENTRY(fx_dry_wet), ENTRY(logistic_map_r), ENTRY(tent_map_mu),
    ENTRY(chaotic_map_equation), ENTRY(cellular_automaton_rule), ENTRY(cellular_automaton_initial_state),
    ENTRY(cellular_automaton_cell), ENTRY(euclidean_sequencer_steps), ENTRY(euclidean_sequencer_proportion),
    ENTRY(hexadecimal_sequencer_digit), ENTRY(bouncing_ball_initial_height), ENTRY(bitcrusher_depth),
    ENTRY(bitcrusher_reduction), ENTRY(bus_balance),
};
#undef ENTRY

} // namespace

TEST(ValueText, CatalogueNamesEachFormatterAndTheDescribeFunction)
{
    // Pins the length of the list, so an entry lost or added by accident fails here. Change the
    // number together with the list.
    ASSERT_EQ(std::size(formatters), 57u);
    for (const formatter_entry_t& e : formatters)
        EXPECT_EQ(type(e.id).formatter, e.fn) << e.id;
    // The list above shows that the named types have their formatters; this sweep covers the
    // converse, that a type has a formatter exactly when it is continuous. The value source is
    // recognised by its address in the table, not by its id.
    for (size_t i = 0; i < metapatch_type_count; ++i)
    {
        const metapatch_type_t& t = metapatch_types[i];
        EXPECT_EQ(t.formatter != nullptr, t.kind == metapatch_type_kind_continuous) << t.id;
        EXPECT_EQ(t.describe != nullptr, &t == &metapatch_type_value_source) << t.id;
    }
    EXPECT_EQ(metapatch_type_value_source.describe, &metapatch_describe_value_source);
}

TEST(ValueText, Examples)
{
    struct row_t
    {
        const char* type;
        uint8_t value;
        const char* text;
    };
    // Rows favour the ends, the centre and the places where the wording changes. Pan 63 is one
    // step of 64 left of centre, 1.6%, shown as "L 2%". Arpeggiator offset 56 is 8 below centre at
    // 8 bytes a step, hence "-1", while 60 is only half a step and shows "0". Hexadecimal digit 80
    // is 80 / 8 = 10, "0xA". Delay time 1 is 1/127 s, "7.87 ms", and the decimals shrink as the
    // number grows: "15.7 ms", "102 ms".
    const row_t rows[] = {
        {"default", 64, "50%"}, {"default", 127, "100%"}, {"volume", 0, "0%"}, {"25percent", 127, "25%"},
        {"bidirectional", 0, "-100%"}, {"mapping_amount", 64, "0%"}, {"gain", 64, "200%"}, {"gain", 127, "400%"},
        {"arpeggiator_gate", 32, "50%"}, {"arpeggiator_gate", 127, "200%"},
        {"pan", 64, "Center"}, {"pan", 0, "L 100%"}, {"pan", 127, "R 100%"}, {"pan", 63, "L 2%"},
        {"counter_steps", 0, "2"}, {"counter_steps", 2, "2"}, {"counter_steps", 5, "5"},
        {"pitch_semitone", 0, "-64 st"}, {"pitch_semitone", 64, "0 st"}, {"pitch_semitone", 127, "63 st"},
        {"pitch_fine", 127, "100 cents"}, {"pitch_fine", 0, "-100 cents"},
        {"pitch_octave", 0, "-12.0 st"}, {"pitch_octave", 64, "0.0 st"}, {"pitch_octave", 127, "12.0 st"},
        {"filter_cutoff", 69, "660.00 Hz"}, {"filter_cutoff", 127, "18.82 kHz"},
        {"envelope_time", 0, "0 ms"}, {"envelope_time", 127, "8.000 s"},
        {"lfo_fade", 64, "Fade-in 0 ms"}, {"lfo_fade", 127, "Fade-in 8.000 s"}, {"lfo_fade", 0, "Fade-out 8.000 s"},
        {"delay_time", 1, "7.87 ms"}, {"delay_time", 2, "15.7 ms"}, {"delay_time", 13, "102 ms"},
        {"delay_time", 127, "1.000 s"}, {"chorus_time", 47, "9.81 ms"}, {"chorus_time", 127, "26.5 ms"},
        {"pitch_shifter_time", 0, "20 ms"}, {"pitch_shifter_time", 127, "1.000 s"},
        {"glide_time", 0, "0 ms"}, {"glide_time", 32, "101 ms"}, {"glide_time", 96, "606 ms"},
        {"glide_time", 127, "5.000 s"},
        {"lfo_rate", 0, "0.07 Hz"}, {"lfo_rate", 127, "149.97 Hz"}, {"chorus_rate", 127, "14.80 Hz"},
        {"slow_lfo_period", 127, "Every day"}, {"slow_lfo_period", 0, "Every second"},
        {"slow_lfo_period", 1, "Every 1.09s"}, {"slow_lfo_period", 64, "Every 5m7s"},
        {"slow_lfo_period", 96, "Every 1h29m"},
        {"vemla_wtbl_wavetable", 0, "01. Male"}, {"vemla_wtbl_wavetable", 127, "20. Bell"},
        {"va_waveform", 0, "Sine"}, {"va_waveform", 32, "Tri."}, {"va_waveform", 127, "Pulse"},
        {"va_waveform", 16, "Sine/Tri. 50/50"}, {"va_waveform", 1, "Sine/Tri. 97/03"},
        {"va_waveform", 126, "Sqr./Pulse 06/94"},
        {"arpeggiator_offset", 64, "0"}, {"arpeggiator_offset", 60, "0"}, {"arpeggiator_offset", 56, "-1"},
        {"arpeggiator_offset", 0, "-8"}, {"arpeggiator_offset", 127, "8"},
        {"fm_operator_scale", 0, "1"}, {"fm_operator_scale", 127, "100"},
        {"compressor_ratio", 127, "inf:1"}, {"compressor_ratio", 0, "1:1"}, {"compressor_ratio", 16, "1.25:1"},
        {"compressor_ratio", 126, "60:1"},
        {"compressor_threshold", 0, "-inf dB"}, {"compressor_threshold", 127, "0 dB"},
        {"compressor_threshold", 1, "-59 dB"}, {"compressor_threshold", 126, "-0.01 dB"},
        {"compressor_knee_width", 127, "18.0 dB"}, {"noise_gate_hysteresis", 127, "24.0 dB"},
        {"compressor_attack_time", 0, "0.00 ms"}, {"compressor_attack_time", 127, "1.0 s"},
        {"compressor_release_time", 0, "1.00 ms"}, {"compressor_release_time", 127, "3.0 s"},
        {"noise_gate_attack_time", 0, "0.10 ms"}, {"noise_gate_attack_time", 127, "150 ms"},
        {"noise_gate_hold_time", 64, "55.0 ms"}, {"noise_gate_release_time", 127, "1.0 s"},
        {"tonewheel_organ_drawbar", 64, "4.0"}, {"tonewheel_organ_drawbar", 127, "8.0"},
        {"logistic_map_r", 0, "2.00000"}, {"logistic_map_r", 16, "2.50000"}, {"logistic_map_r", 127, "3.99990"},
        {"tent_map_mu", 64, "1.414"}, {"tent_map_mu", 127, "1.999"},
        {"chaotic_map_equation", 0, "Duffing (b=0.00)"}, {"chaotic_map_equation", 51, "Gingerbreadman"},
        {"chaotic_map_equation", 76, "Bernoulli"}, {"chaotic_map_equation", 26, "Duff./Ggbr. 98/02"},
        {"chaotic_map_equation", 64, "Ggbr./Bern. 50/50"}, {"chaotic_map_equation", 102, "Henon (a=1.01)"},
        {"chaotic_map_equation", 127, "Henon (a=1.40)"},
        {"cellular_automaton_cell", 127, "31"}, {"cellular_automaton_rule", 0, "0"},
        {"cellular_automaton_rule", 64, "58"}, {"cellular_automaton_rule", 127, "232"},
        {"cellular_automaton_initial_state", 31, "Cell 31 only"},
        {"cellular_automaton_initial_state", 32, "Random (seed 0)"},
        {"euclidean_sequencer_steps", 0, "2"}, {"euclidean_sequencer_steps", 127, "64"},
        {"hexadecimal_sequencer_digit", 80, "0xA"}, {"hexadecimal_sequencer_digit", 127, "0xF"},
        {"bouncing_ball_initial_height", 0, "Current"}, {"bouncing_ball_initial_height", 127, "100%"},
        {"bitcrusher_depth", 0, "16.00 bits"}, {"bitcrusher_depth", 127, "1.00 bit"},
        {"bitcrusher_reduction", 0, "1.00x"}, {"bitcrusher_reduction", 127, "48.00x"},
        {"bus_balance", 64, "Main 100 / 100 Aux"}, {"bus_balance", 0, "Main 100 / 0 Aux"},
        {"bus_balance", 127, "Main 0 / 100 Aux"},
        // Bytes above 127: an end value or a table reader shows the 127 text,
        // a plain formula goes on.
        {"pitch_semitone", 128, "63 st"}, {"envelope_time", 128, "8.000 s"}, {"glide_time", 255, "5.000 s"},
        {"filter_cutoff", 128, "18.82 kHz"}, {"slow_lfo_period", 128, "Every day"}, {"lfo_rate", 200, "149.97 Hz"},
        {"va_waveform", 128, "Pulse"}, {"vemla_wtbl_wavetable", 255, "20. Bell"},
        {"cellular_automaton_rule", 128, "232"}, {"compressor_ratio", 128, "inf:1"},
        {"counter_steps", 128, "128"}, {"cellular_automaton_initial_state", 128, "Random (seed 96)"},
        {"hexadecimal_sequencer_digit", 128, "0x10"},
    };
    // The cast makes the byte print as a number in the failure message; a uint8_t would be
    // streamed as a character.
    for (const row_t& r : rows)
        EXPECT_EQ(format(r.type, r.value), r.text) << r.type << " " << int(r.value);
}

// The proportion's text is a count of steps, so the formatter has to read the step byte of the
// slot that the coordinates name. The kind byte stays 0 throughout: the count does not depend on
// it.
TEST(ValueText, EuclideanProportionCountsTheSlotsSteps)
{
    metapatch_t p {};
    mod_slot(p, 2)[2] = 127; // 64 steps
    mod_slot(p, 3)[2] = 0;   // 2 steps
    // The coordinates are section, slot and byte. Both name byte 1, the proportion, while the
    // steps it is measured against sit in byte 2 of the same slot. Two slots with different steps
    // show that the right one is read.
    const metapatch_param_coords_t slot2 {metapatch_section_mod, 2, 1}, slot3 {metapatch_section_mod, 3, 1};
    EXPECT_EQ(format("euclidean_sequencer_proportion", 64, &p, slot2), "32");
    EXPECT_EQ(format("euclidean_sequencer_proportion", 127, &p, slot2), "64");
    EXPECT_EQ(format("euclidean_sequencer_proportion", 64, &p, slot3), "1");
    mod_slot(p, 2)[2] = 200; // an undecoded byte counts as the top
    EXPECT_EQ(format("euclidean_sequencer_proportion", 128, &p, slot2), "64");
    // Without a patch or a real slot the count is over the fewest steps.
    EXPECT_EQ(format("euclidean_sequencer_proportion", 127), "2");
    // Slots run from 0 to 15, so 16 is one past the end, and 9 is no section. The patch is present
    // in both calls, so it is the coordinates that bring the count down to 2.
    EXPECT_EQ(format("euclidean_sequencer_proportion", 127, &p, {metapatch_section_mod, 16, 1}), "2");
    EXPECT_EQ(format("euclidean_sequencer_proportion", 127, &p, {9, 0, 1}), "2");
}

// The contract is that of snprintf: the return value is the length of the whole text without its
// terminator, whatever the buffer size, and a text that does not fit is cut and still terminated.
TEST(ValueText, EveryFormatterStaysInsideItsBuffer)
{
    const metapatch_t p {};
    const metapatch_param_coords_t at {metapatch_section_mod, 0, 1};
    for (const formatter_entry_t& e : formatters)
        for (int v : {0, 64, 127, 128, 255})
        {
            SCOPED_TRACE(std::string(e.id) + " " + std::to_string(v));
            char full[128];
            const int n = e.fn(full, sizeof(full), uint8_t(v), at, &p);
            // These two stop the test on failure because the checks below take n and the full text
            // as their reference. They also show that the text fitted, so n is at most 127.
            ASSERT_GT(n, 0);
            ASSERT_EQ(size_t(n), std::strlen(full));
            // A null buffer of size 0 is a pure length query.
            EXPECT_EQ(e.fn(nullptr, 0, uint8_t(v), at, &p), n);
            // In turn: nothing may be written, room for the terminator alone, a cut for texts of
            // four characters or more, one byte too few, and an exact fit.
            for (size_t size : {size_t(0), size_t(1), size_t(4), size_t(n), size_t(n) + 1})
            {
                // The largest size tried is n + 1, at most 128, so at least 8 marked bytes always
                // lie beyond it to catch an overrun.
                char buffer[136];
                std::memset(buffer, '#', sizeof(buffer));
                EXPECT_EQ(e.fn(buffer, size, uint8_t(v), at, &p), n);
                for (size_t i = size; i < sizeof(buffer); ++i)
                    ASSERT_EQ(buffer[i], '#') << "size " << size;
                if (size > 0)
                {
                    // For "8.000 s", 7 characters long, a size of 4 keeps 3: "8.0" with the
                    // terminator at index 3. At size n + 1 the whole text is kept.
                    const size_t kept = std::min(size - 1, size_t(n));
                    EXPECT_EQ(buffer[kept], '\0') << "size " << size;
                    EXPECT_EQ(std::string(buffer, kept), std::string(full, kept));
                }
            }
        }
}

TEST(ValueText, AnyValueType)
{
    metapatch_t p {};
    char text[32];
    const metapatch_param_coords_t at {};
    metapatch_value_text(text, sizeof(text), &type("lfo_shape"), 2, at, &p);
    EXPECT_STREQ(text, "Square");
    metapatch_value_text(text, sizeof(text), &type("lfo_shape"), 128, at, &p); // unknown stored code
    EXPECT_STREQ(text, "Unknown");
    metapatch_value_text(text, sizeof(text), &type("arpeggiator_repeats"), 3, at, &p);
    EXPECT_STREQ(text, "3");
    metapatch_value_text(text, sizeof(text), &type("pan"), 64, at, &p);
    EXPECT_STREQ(text, "Center");
    // Without a type the result is 0 and the buffer is emptied, so the "Center" left from the
    // previous call does not linger.
    EXPECT_EQ(metapatch_value_text(text, sizeof(text), nullptr, 3, at, &p), 0);
    EXPECT_STREQ(text, "");
    // The previous call left the text empty, so a mark is needed to see that size 0 writes
    // nothing, not even a terminator. The 6 returned is the length of "Square".
    text[0] = '#';
    EXPECT_EQ(metapatch_value_text(text, 0, &type("lfo_shape"), 2, at, &p), 6);
    EXPECT_EQ(text[0], '#');

    // By coordinates: general block 0 byte 2 is the semitone, mod slot 0 byte 0 its kind.
    metapatch_slot_bytes(p.body, metapatch_section_general, 0)[2] = 76;
    mod_slot(p, 0)[0] = 3;
    // Here the value comes from the patch and the type from the section, the slot and its kind.
    // Byte 76 lies 12 above the centre of 64, hence "12 st".
    metapatch_param_value_text(text, sizeof(text), &p, {metapatch_section_general, 0, 2});
    EXPECT_STREQ(text, "12 st");
    metapatch_param_value_text(text, sizeof(text), &p, {metapatch_section_mod, 0, 0});
    EXPECT_STREQ(text, "Slow LFO");
    mod_slot(p, 0)[0] = 47; // an unusable slot has no parameters
    EXPECT_EQ(metapatch_param_value_text(text, sizeof(text), &p, {metapatch_section_mod, 0, 0}), 0);
    EXPECT_STREQ(text, "");
    // A section that does not exist and a missing patch both give length 0.
    EXPECT_EQ(metapatch_param_value_text(text, sizeof(text), &p, {7, 0, 0}), 0);
    EXPECT_EQ(metapatch_param_value_text(text, sizeof(text), nullptr, {0, 0, 0}), 0);
}

// Sources 12 to 27 stand for modulation slots 0 to 15, so 11 and 28 are the nearest neighbours on
// either side. For sources outside that range the description must be left exactly as it was.
TEST(ValueSourceDescription, OnlyModulatorSourcesAreDescribed)
{
    metapatch_t p {};
    // Slot 0 is in use, so the descriptions stay untouched because of the source and not because
    // the patch is empty.
    mod_slot(p, 0)[0] = 1;
    for (int source : {0, 1, 11, 28, 45, 46, 47, 128, 255})
    {
        metapatch_value_description_t d, before;
        // A fill pattern that is neither zero nor a plausible result makes any write visible in
        // the byte comparison below.
        std::memset(&d, 0x5A, sizeof(d));
        before = d;
        metapatch_describe_value_source(&d, uint8_t(source), &metapatch_type_value_source, &p);
        EXPECT_EQ(std::memcmp(&d, &before, sizeof(d)), 0) << source;
    }
}

// A modulator source whose slot holds no module hides the description but leaves the name, detail
// and default flag to the caller. Kind 0 is an empty slot; 47 and up are kinds that cannot be
// used.
TEST(ValueSourceDescription, EmptyOrUnusableSlotOnlyClearsVisible)
{
    for (uint8_t kind : {0, 47, 128, 255})
    {
        metapatch_t p {};
        mod_slot(p, 4)[0] = kind;
        metapatch_value_description_t d, before;
        std::memset(&d, 0x5A, sizeof(d));
        before = d;
        // The expected result is the filled copy with this one field changed, so comparing whole
        // structures also catches writes to the others.
        before.visible = 0;
        metapatch_describe_value_source(&d, 16, &metapatch_type_value_source, &p); // MOD5
        EXPECT_EQ(std::memcmp(&d, &before, sizeof(d)), 0) << int(kind);
    }
}

TEST(ValueSourceDescription, UsedSlots)
{
    // The kinds the second line depends on, by number.
    const std::pair<uint8_t, const char*> kinds[] = {{1, "lfo_simple"}, {2, "lfo"},    {13, "xform"},
                                                     {34, "count"},     {44, "lerp"},  {45, "morph"}};
    // The rows below use raw kind numbers. If a kind is renumbered, this fails by name, which is
    // easier to read than a wrong detail text.
    for (const auto& [k, id] : kinds)
        EXPECT_STREQ(metapatch_module_of_kind(metapatch_section_mod, k)->id, id);

    struct row_t
    {
        uint8_t source;
        uint8_t bytes[4]; // kind and bytes 1..3 of the slot
        const char* name;
        const char* detail;
    };
    // The name is the slot's number and module; the detail depends on the kind. Xform in source 27
    // is slot 15, "MOD16", and its byte 1 of 14 points to slot 2, "Using MOD3"; 0 or an unknown
    // source leaves the detail empty. Interpolate shows both ends and writes a missing one as 0,
    // unless both are missing. The four-point form takes its source from byte 3, and Count and
    // Time name the trigger in byte 1.
    const row_t rows[] = {
        {14, {1, 64, 0, 0}, "MOD3 (Simple LFO)", ""},
        {12, {2, 19, 2, 2}, "MOD1 (Advanced LFO)", "Square"}, // the shape, byte 3
        {12, {2, 19, 2, 4}, "MOD1 (Advanced LFO)", "Noise"},
        {12, {2, 19, 2, 5}, "MOD1 (Advanced LFO)", ""},
        {12, {2, 19, 2, 128}, "MOD1 (Advanced LFO)", ""},
        {27, {13, 14, 0, 127}, "MOD16 (Xform)", "Using MOD3"},
        {27, {13, 0, 0, 127}, "MOD16 (Xform)", ""},
        {27, {13, 47, 0, 127}, "MOD16 (Xform)", ""},
        {27, {13, 128, 0, 127}, "MOD16 (Xform)", ""},
        {20, {43, 46, 0, 0}, "MOD9 (Fold)", "Using Random"},
        {13, {34, 3, 16, 1}, "MOD2 (Count)", "On Note played"},
        {13, {35, 25, 64, 0}, "MOD2 (Time)", "On Sync reset"},
        {13, {34, 0, 16, 1}, "MOD2 (Count)", ""},
        {13, {34, 26, 16, 1}, "MOD2 (Count)", ""},
        {15, {44, 12, 0, 0}, "MOD4 (Interpolate)", "MOD1 <> 0"},
        {15, {44, 128, 2, 0}, "MOD4 (Interpolate)", "0 <> Control A"},
        {15, {44, 1, 42, 0}, "MOD4 (Interpolate)", "Expression/VelEnv <> Chord note 1 vel."},
        {15, {44, 0, 0, 7}, "MOD4 (Interpolate)", ""},
        {16, {45, 42, 84, 45}, "MOD5 (Interpolate (4-point))", "Using Constant"},
        {16, {45, 42, 84, 0}, "MOD5 (Interpolate (4-point))", ""},
        {16, {22, 1, 2, 3}, "MOD5 (Spring-damper system)", ""},
    };
    for (const row_t& r : rows)
    {
        SCOPED_TRACE(r.name);
        metapatch_t p {};
        // Source 12 is slot 0, hence the subtraction. Only the first four bytes are set; the rest
        // of the slot stays zero.
        std::memcpy(mod_slot(p, uint8_t(r.source - 12)), r.bytes, sizeof(r.bytes));
        metapatch_value_description_t d;
        std::memset(&d, 0x5A, sizeof(d)); // not cleared: the lines are written whole
        metapatch_describe_value_source(&d, r.source, &metapatch_type_value_source, &p);
        EXPECT_STREQ(d.name, r.name);
        EXPECT_STREQ(d.detail, r.detail);
        // Both flags started as 0x5A, so these values show that the function sets them itself.
        EXPECT_EQ(d.useDefault, 0);
        EXPECT_EQ(d.visible, 1);
    }
}
