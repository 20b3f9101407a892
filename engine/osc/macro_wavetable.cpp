/*
 * Turns smoothed controls into wave numbers and blend weights once per block, then steps a 32-bit
 * phase through the chosen waves for every sample. The constant tables hold wave numbers for the
 * bank, except the chord table, which holds pitch offsets. The four process methods share the two
 * blend helpers and differ in how they pick neighbours: along a row, around a grid cell, between
 * this block's choice and the last, or along a list for four voices. Phases and smoothed controls
 * persist between blocks, so each oscillator needs its own instance and its blocks in order.
 */
#include "engine/osc/macro_wavetable.h"

#include "engine/osc/wavetable_bank.h"

// A row of count n is cut into n stretches, each blending one entry into the next. Where the last
// two entries match, the final stretch holds still; the second row of 8 and the row of 4 end on a
// different wave and keep moving. Entries past n are zero filler that the reader does not reach.
const vemla_wtbl_table_t vemla_wtbl_tables[20] = {
    {16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15}},
    {16, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 31}},
    {16, {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 47}},
    {16, {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 63}},
    {16, {64, 65, 66, 67, 68, 68, 69, 70, 71, 72, 73, 73, 74, 75, 75, 76, 76}},
    {16, {77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 92}},
    {16, {93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 108}},
    {16, {109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 124}},
    {16, {125, 126, 127, 128, 129, 130, 131, 132, 132, 132, 132, 132, 132, 132, 132, 132, 132}},
    {16, {133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 144, 144, 145, 145, 145}},
    {16, {146, 147, 148, 149, 150, 151, 151, 151, 152, 152, 152, 152, 153, 153, 153, 153, 153}},
    {8, {154, 154, 154, 154, 154, 154, 155, 156, 156}},
    {16, {176, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 171}},
    {16, {172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 187}},
    {16, {176, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 202}},
    {16, {203, 205, 204, 205, 212, 206, 207, 208, 208, 209, 210, 210, 211, 211, 212, 212, 212}},
    {8, {213, 213, 213, 214, 215, 216, 217, 218, 219}},
    {16, {220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 235}},
    {16, {236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 251}},
    {4, {252, 253, 254, 255, 254}},
};

// Cells next to each other in either direction get blended, so moving one number changes the sound
// of up to four squares around it.
const uint8_t vemla_wmap_grid[16][16] = {
    {176, 255, 202, 193, 121, 122, 124, 123, 95, 197, 3, 8, 9, 35, 34, 32},
    {177, 30, 201, 185, 186, 83, 80, 54, 195, 196, 42, 41, 36, 37, 38, 33},
    {178, 31, 199, 184, 165, 82, 79, 86, 78, 45, 46, 47, 43, 44, 40, 39},
    {192, 198, 200, 183, 164, 81, 25, 26, 126, 125, 0, 1, 2, 6, 23, 22},
    {191, 179, 227, 228, 166, 84, 85, 14, 127, 128, 129, 130, 131, 132, 7, 209},
    {190, 134, 226, 229, 253, 204, 55, 12, 15, 10, 11, 163, 162, 167, 171, 208},
    {189, 133, 225, 230, 254, 216, 215, 214, 157, 158, 159, 160, 161, 168, 169, 170},
    {174, 234, 233, 231, 218, 217, 206, 205, 213, 56, 244, 242, 116, 115, 114, 243},
    {188, 235, 238, 232, 219, 207, 210, 211, 194, 145, 203, 245, 111, 112, 113, 108},
    {63, 27, 156, 237, 5, 149, 148, 246, 143, 144, 212, 52, 110, 109, 104, 172},
    {187, 28, 17, 236, 120, 150, 147, 50, 142, 141, 62, 60, 59, 102, 103, 57},
    {182, 29, 13, 239, 119, 151, 135, 138, 139, 140, 248, 99, 98, 100, 101, 61},
    {21, 19, 4, 240, 118, 152, 136, 137, 250, 251, 249, 247, 96, 53, 105, 106},
    {175, 24, 16, 241, 117, 153, 154, 155, 146, 51, 94, 93, 49, 97, 58, 107},
    {181, 252, 18, 220, 221, 64, 89, 90, 92, 91, 88, 87, 65, 66, 67, 68},
    {173, 20, 224, 223, 222, 48, 180, 77, 76, 75, 74, 73, 72, 71, 70, 69},
};

const uint8_t vemla_wlin_waves[64] = {187, 179, 154, 155, 135, 134, 137, 19,  24,  3,   8,   66,  79,  25,  180, 174,
                                      64,  127, 198, 15,  10,  7,   11,  0,   191, 192, 115, 238, 237, 236, 241, 47,
                                      70,  76,  235, 26,  133, 208, 34,  175, 183, 146, 147, 148, 150, 151, 152, 153,
                                      117, 138, 32,  33,  35,  125, 199, 201, 30,  31,  193, 27,  29,  21,  18,  182};

// The 33 entries bound 32 stretches, so the entry after the chosen one exists even at the top of
// the control.
const uint8_t vemla_wtx4_morph_waves[33] = {157, 161, 171, 188, 189, 191, 192, 193, 196, 198, 201,
                                            234, 232, 229, 226, 224, 1,   2,   3,   4,   5,   8,
                                            12,  32,  36,  42,  47,  252, 254, 141, 139, 135, 174};

// 128 is a semitone: {384, 896, 1536} is 3, 7 and 12 semitones up. The last row repeats the one
// before, so reading row + 1 from the sixteenth row stays inside the table and changes nothing.
const int16_t vemla_wtx4_chords[17][3] = {
    {2, 4, 6},       {16, 32, 48},     {256, 896, 1536}, {384, 896, 1280}, {384, 896, 1536}, {384, 896, 1792},
    {384, 896, 2176}, {896, 1536, 2432}, {896, 1539, 2437}, {512, 896, 2176}, {512, 896, 1792}, {512, 896, 1536},
    {512, 896, 1408}, {640, 896, 1536}, {4, 896, 1536},  {4, 1540, 1536},  {4, 1540, 1536}};

namespace {

// Wave a blended toward wave b by a 16-bit weight.
inline int32_t blend(int32_t a, int32_t b, uint32_t weight)
{
    // The product needs 64 bits, as a difference of 16-bit samples times a 16-bit weight can pass
    // 32. Weight 0 gives exactly a; the top weight, 65535, stops just short of b.
    return a + int32_t((int64_t(b - a) * weight) >> 16);
}

inline int32_t blended_lookup(const uint8_t* a, const uint8_t* b, uint32_t phase, uint32_t weight)
{
    // Both waves are read at the same phase, so they stay aligned while they blend.
    return blend(wavetable_lookup(a, phase), wavetable_lookup(b, phase), weight);
}

} // namespace

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_wtbl::process(synth_dsp_osc_ctx_t* ctx)
{
    position = uint32_t(2 * vemla_q15(vemla_control(ctx, byte_sweep, sweep_s)));
    // The table follows the control only when it moves by more than a
    // wobble, read without smoothing.
    const float value = synth_osc_param(ctx, byte_wavetable);
    // The factor maps 128 to 32767, so 127 alone would give only 32511; the top of the control is
    // sent to full scale by hand.
    const int32_t w = value >= 127.0f ? 32767 : int32_t(255.99219f * value);
    // The distance is taken from the last accepted value, not from the last block's, so a slow
    // drift still adds up and switches in the end. The threshold of 64 is a quarter of one control
    // step.
    if (w - accepted > hysteresis || accepted - w > hysteresis)
    {
        accepted = w;
        record = uint32_t(w * tables) >> 15;
    }
    const vemla_wtbl_table_t& table = vemla_wtbl_tables[record < tables ? record : tables - 1];
    // 16.16 position in the row: half way (32768) along 16 stretches gives 8.0, so entry 8 at
    // weight 0.
    const uint32_t t = position * table.count;
    // Held to the last stretch so that at + 1 is at most count, the row's last entry.
    const uint32_t at = t >> 16 < table.count ? t >> 16 : table.count - 1u;
    const uint8_t* a = wavetable_wave(table.waves[at]);
    const uint8_t* b = wavetable_wave(table.waves[at + 1]);
    const uint32_t weight = t & 0xFFFE;
    // Two reads half a step apart are averaged into each sample, which softens aliasing.
    const uint32_t half = vemla_block_increment(ctx) >> 1;
    for (int k = 0; k < synth_block_size; ++k)
    {
        phase += half;
        const int32_t first = blended_lookup(a, b, phase, weight);
        phase += half;
        vemla_put(ctx, k, (first >> 1) + (blended_lookup(a, b, phase, weight) >> 1));
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_wmap::process(synth_dsp_osc_ctx_t* ctx)
{
    const uint32_t x = uint32_t(vemla_q15(vemla_control(ctx, byte_xpos, x_s)));
    const uint32_t y = uint32_t(vemla_q15(vemla_control(ctx, byte_ypos, y_s)));
    // For controls up to 32767 the cell stops at 14, which keeps cx + 1 and cy + 1 inside the
    // grid.
    const uint32_t cx = (x * 15) >> 15, cy = (y * 15) >> 15; // 0..14
    // The fraction within the cell, scaled to 16 bits with its low five dropped: x = 16384 lies at
    // 7.5, so cx is 7 and fx is 32768.
    const uint32_t fx = (x * 30) & 0xFFE0, fy = (y * 30) & 0xFFE0;
    const uint8_t* a0 = wavetable_wave(vemla_wmap_grid[cx][cy]);
    const uint8_t* a1 = wavetable_wave(vemla_wmap_grid[cx][cy + 1]);
    const uint8_t* b0 = wavetable_wave(vemla_wmap_grid[cx + 1][cy]);
    const uint8_t* b1 = wavetable_wave(vemla_wmap_grid[cx + 1][cy + 1]);
    const uint32_t inc = vemla_block_increment(ctx) & ~1u;
    for (int k = 0; k < synth_block_size; ++k)
    {
        phase += inc;
        const int64_t a = blended_lookup(a0, a1, phase, fy), b = blended_lookup(b0, b1, phase, fy);
        // The two weights add up to 65535, and the shift by 17 instead of 16 does the halving. The
        // sum is kept in 64 bits until then.
        vemla_put(ctx, k, int32_t((b * fx + a * (fx ^ 0xFFFFu)) >> 17)); // half amplitude
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_wlin::process(synth_dsp_osc_ctx_t* ctx)
{
    // The position glides toward twice the control, a quarter of the way
    // each block; the wave moves from last block's choice to this one's.
    const int32_t v = 3 * position + 2 * vemla_q15(vemla_control(ctx, byte_wavetable, wavetable_s));
    // From rest with the control at 16384, v is 32768, then 57344: the position goes to 8192, then
    // 14336, and the list index to 8, then 14.
    position = v >> 2;
    const uint8_t* c = wavetable_wave(vemla_wlin_waves[(v >> 12) & 63]);
    // Since v >> 3 was stored, a further 9 bits give the same index that v >> 12 gave last block.
    // While the index holds still, b and c are one wave and their weights have no effect.
    const uint8_t* b = wavetable_wave(vemla_wlin_waves[(previous_selection >> 9) & 63]);
    previous_selection = v >> 3;
    // Each list entry spans 1024 of the position; its low ten bits become a 16-bit weight.
    const uint32_t by_position = uint32_t(position << 6) & 0xFFFF;

    const int32_t l = vemla_q15(vemla_control(ctx, byte_lerp, lerp_s));
    const int stage = l / 8192;
    // How far the control is through its quarter: l = 12288 is stage 1 with w = 32768, an equal
    // mix of that stage's two methods.
    const uint32_t w = uint32_t(8 * l) & 0xFFF8;

    enum method_t { stepped64, interpolated, stepped16 };
    struct pair_t
    {
        method_t method;
        bool over_block; // blended across the block, else by position
    };
    // Each stage ends on the method the next one starts with, so crossing a quarter makes no jump.
    // Keep that chain when changing an entry.
    static constexpr pair_t stages[4][2] = {{{stepped64, true}, {interpolated, true}},
                                            {{interpolated, true}, {interpolated, false}},
                                            {{interpolated, false}, {stepped64, false}},
                                            {{stepped64, false}, {stepped16, false}}};
    auto value = [&](const pair_t& m, uint32_t at, uint32_t over_block) {
        const uint32_t weight = m.over_block ? over_block : by_position;
        switch (m.method)
        {
        case stepped64: return blend(wavetable_stepped(b, at, 2), wavetable_stepped(c, at, 2), weight);
        case stepped16: return blend(wavetable_stepped(b, at, 8), wavetable_stepped(c, at, 8), weight);
        default: return blended_lookup(b, c, at, weight);
        }
    };
    const pair_t* methods = stages[stage < 4 ? stage : 3];
    const uint32_t half = vemla_block_increment(ctx) >> 1;
    for (int k = 0; k < synth_block_size; ++k)
    {
        int32_t sum = 0;
        for (int h = 0; h < 2; ++h)
        {
            phase += half;
            // A ramp over the block, in half-sample steps. With 48 samples it ends at 64790, just
            // short of c, and the next block starts from that wave as its b. A longer block would
            // push the weight past 65535 and overshoot.
            const uint32_t d = 1364u * uint32_t(k) + (h ? 682u : 0u);
            sum += blend(value(methods[0], phase, d), value(methods[1], phase, d), w);
        }
        vemla_put(ctx, k, sum >> 1);
    }
}

// ---------------------------------------------------------------------------

void synth_dsp_osc_vemla_wtx4::process(synth_dsp_osc_ctx_t* ctx)
{
    const uint32_t m = uint32_t(vemla_q15(vemla_control(ctx, byte_morph, morph_s)));
    const uint8_t* a = wavetable_wave(vemla_wtx4_morph_waves[m >> 10]);
    const uint8_t* b = wavetable_wave(vemla_wtx4_morph_waves[(m >> 10) + 1]);
    // The low ten bits of m as a 16-bit weight: m = 16896 picks entry 16 at half weight, midway
    // between waves 1 and 2.
    const uint32_t weight = (m << 6) & 0xFFFF;

    // Chord rows, crossfaded briefly in the middle of each step.
    const int32_t c = vemla_q15(vemla_control(ctx, byte_chord, chord_s));
    const int32_t row = c >> 11, g = c & 0x7FF;
    // Each step of 2048 holds its row up to 959, fades over the next 128 and then holds the
    // following row. At g = 1024 the masked term is 32768, half way; the row's own bits vanish in
    // the mask.
    const int32_t e = g <= 959 ? 0 : (g > 1087 ? 0xFFFF : (c * 512 - 0x8000) & 0xFFFF);
    const int32_t p = vemla_pitch(ctx);
    uint32_t incs[voices];
    incs[0] = vemla_pitch_to_increment(p < 16383 ? p : 16383);
    for (int j = 1; j < voices; ++j)
    {
        const int32_t from = vemla_wtx4_chords[row][j - 1], to = vemla_wtx4_chords[row + 1][j - 1];
        // The fade moves the interval itself, so the voice glides in pitch. Half way from 16 to
        // 256 it sits at 136, a little over a semitone above voice 1.
        const int32_t pj = p + from + ((e * (to - from)) >> 16);
        // Voices that would pass the top of the pitch range stop there, so chords on very high
        // notes close up.
        incs[j] = vemla_pitch_to_increment(pj < 128 ? 128 : (pj > 16383 ? 16383 : pj));
    }
    for (int k = 0; k < synth_block_size; ++k)
    {
        int32_t sum = 0;
        for (int j = 0; j < voices; ++j)
            sum += blended_lookup(a, b, phases[j] += incs[j], weight);
        // Dividing by the four voices keeps the chord within the range of a single one.
        vemla_put(ctx, k, sum >> 2);
    }
}
