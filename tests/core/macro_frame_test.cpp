#include "engine/fx/fx_common.h"
#include "engine/osc/macro_frame.h"

#include "signal_measure.h"
#include "spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using signal_measure::pi;
constexpr double two32 = 4294967296.0;

using signal_measure::note_hz;

// The exact 32-bit increment of a pitch in 1/128 semitone.
double exact_increment(int32_t p)
{
    return two32 * note_hz(p / 128.0) / 48000.0;
}

template <typename T, size_t N>
void expect_rows(const synth_table_t<T, 257>& table, const vemla_table_row_t (&rows)[N], const char* name)
{
    for (const vemla_table_row_t& r : rows)
        EXPECT_EQ(int(table[r.index]), r.value) << name << " row " << r.index;
}

// Largest jump between neighbours of a table, a smoothness measure.
template <typename T>
int steepest(const synth_table_t<T, 257>& table, int from = 0, int to = 256)
{
    int most = 0;
    for (int i = from; i < to; ++i)
        most = std::max(most, std::abs(int(table[i + 1]) - int(table[i])));
    return most;
}

} // namespace

// ---------------------------------------------------------------------------
// Tables

TEST(MacroTables, IncrementAndDelayTables)
{
    for (int i = 0; i < 96; ++i)
    {
        const double hz = note_hz(116.0 + i / 8.0);
        EXPECT_EQ(vemla_increment_table[i], uint32_t(std::llround(8589934592.0 * hz / 48000.0))) << i;
        EXPECT_EQ(vemla_delay_table[i], uint32_t(std::llround(134217728.0 * 48000.0 / hz))) << i;
    }
    EXPECT_EQ(vemla_increment_table[96], 2 * vemla_increment_table[0]);
    EXPECT_EQ(vemla_delay_table[96], vemla_delay_table[0] / 2);
    for (int i = 0; i < 96; ++i)
    {
        EXPECT_LT(vemla_increment_table[i], vemla_increment_table[i + 1]);
        EXPECT_GT(vemla_delay_table[i], vemla_delay_table[i + 1]);
    }
}

TEST(MacroTables, TablesGivenByRules)
{
    for (int i = 0; i <= 256; ++i)
    {
        EXPECT_NEAR(vemla_sine_table[i], 127.0 - 32639.0 * std::cos(2.0 * pi * i / 256.0), 2.0) << i;
        EXPECT_NEAR(vemla_tanh_table[i], 32766.0 * std::tanh((i - 128) / 16.0), 1.0) << i;
        if (i < 256)
        {
            EXPECT_NEAR(vemla_soft_curve_table[i], 32766.0 * std::tanh(2.0 * (i - 128) / 128.0) / std::tanh(2.0), 1.0)
                << i;
        }
        if (i <= 114)
        {
            EXPECT_NEAR(vemla_cutoff_table[i], 65536.0 * std::sin(pi * note_hz(i) / 48000.0), 2.0) << i;
        }
        else
        {
            EXPECT_EQ(vemla_cutoff_table[i], 25078) << i;
        }
    }
    struct Row { int i; int v; };
    for (Row r : {Row{0, -32512}, {64, 126}, {128, 32766}, {192, 126}, {256, -32512}})
        EXPECT_NEAR(vemla_sine_table[r.i], r.v, 2) << r.i;
    EXPECT_EQ(vemla_soft_curve_table[0], -32766);
    EXPECT_EQ(vemla_soft_curve_table[128], 0);
    EXPECT_EQ(vemla_soft_curve_table[255], 32728);
    EXPECT_EQ(vemla_soft_curve_table[256], vemla_soft_curve_table[255]);
    // The cutoff table is the formant lookup's table itself.
    EXPECT_EQ(&vemla_cutoff_table[0], &synth_dsp_formant_coefficient.v[0]);
}

TEST(MacroTables, SampledCurvesPassEveryRow)
{
    expect_rows(vemla_fold_table, vemla_fold_rows, "fold");
    expect_rows(vemla_sine_fold_table, vemla_sine_fold_rows, "sine fold");
    expect_rows(vemla_decay_table, vemla_decay_rows, "decay");

    // The folds are nearly odd about 128.
    for (int k = 1; k < 128; ++k)
    {
        EXPECT_NEAR(vemla_fold_table[128 + k], -vemla_fold_table[128 - k], 100) << k;
        EXPECT_NEAR(vemla_sine_fold_table[128 + k], -vemla_sine_fold_table[128 - k], 200) << k;
    }

    // The fold keeps folding: between the rows its extrema are the ones the
    // rows mark (a crest near 136, a trough near 152, a crest near 168).
    EXPECT_EQ(*std::max_element(vemla_fold_table + 129, vemla_fold_table + 144), vemla_fold_table[136]);
    EXPECT_LE(*std::min_element(vemla_fold_table + 144, vemla_fold_table + 168), -18734);
    EXPECT_GE(*std::min_element(vemla_fold_table + 144, vemla_fold_table + 168), -19000);
    EXPECT_LT(steepest(vemla_fold_table), 6000);

    // The sine fold swings through full scale ever faster towards the ends:
    // count its sign changes on each half.
    int changes = 0;
    for (int i = 129; i < 255; ++i)
        changes += (vemla_sine_fold_table[i] + 78 >= 0) != (vemla_sine_fold_table[i + 1] + 78 >= 0);
    EXPECT_EQ(changes, 10);
    EXPECT_LT(steepest(vemla_sine_fold_table, 112, 144), 3000); // slow through the centre

    // The decay falls everywhere and smoothly (its first step is the steep one).
    for (int i = 0; i < 256; ++i)
        EXPECT_GT(vemla_decay_table[i], vemla_decay_table[i + 1]) << i;
    EXPECT_LT(steepest(vemla_decay_table, 8, 256), 1000);
}

// ---------------------------------------------------------------------------
// Conversions

TEST(MacroFrame, PitchToIncrement)
{
    // The reference pitch gives half the table's first increment; each octave
    // below halves it again.
    EXPECT_EQ(vemla_pitch_to_increment(14848), vemla_increment_table[0] / 2);
    EXPECT_EQ(vemla_pitch_to_increment(14848 - 1536), vemla_increment_table[0] / 4);
    EXPECT_EQ(vemla_pitch_to_increment(14848 - 3072), vemla_increment_table[0] / 8);
    for (int32_t p : {16384, 17000, 32767, 100000})
        EXPECT_EQ(vemla_pitch_to_increment(p), vemla_pitch_to_increment(16383)) << p;
    // Within a cent of the exact increment over the keyboard, and rising.
    uint32_t last = 0;
    for (int32_t p = 128; p <= 16383; ++p)
    {
        const uint32_t inc = vemla_pitch_to_increment(p);
        EXPECT_LT(std::fabs(1200.0 * std::log2(inc / exact_increment(p))), 1.0) << p;
        EXPECT_GE(inc, last) << p;
        last = inc;
    }
    // Far below the keyboard nothing misbehaves.
    for (int32_t p : {127, 0, -1, -5000, -40000})
        EXPECT_LE(vemla_pitch_to_increment(p), vemla_pitch_to_increment(128)) << p;
}

TEST(MacroFrame, PitchToDelay)
{
    // The period of the pitch in 16.16 samples, within a cent over the keyboard.
    for (int32_t p = 128; p <= 16383; ++p)
    {
        const double period = 65536.0 * 48000.0 / note_hz(p / 128.0);
        EXPECT_LT(std::fabs(1200.0 * std::log2(vemla_pitch_to_delay(p) / period)), 1.0) << p;
    }
    EXPECT_EQ(vemla_pitch_to_delay(16384), vemla_delay_table[0] >> 12);
    EXPECT_EQ(vemla_pitch_to_delay(30000), vemla_delay_table[0] >> 12);
    // Never beyond 8192 samples, and the full 8192 from far below.
    for (int32_t p = -70000; p <= 70000; p += 7)
        ASSERT_LE(vemla_pitch_to_delay(p), vemla_max_delay) << p;
    EXPECT_EQ(vemla_pitch_to_delay(-3000), vemla_max_delay);
    EXPECT_EQ(vemla_pitch_to_delay(-32768), vemla_max_delay);
}

TEST(MacroFrame, ControlsAndOutputScale)
{
    EXPECT_EQ(vemla_q15(0.0f), 0);
    EXPECT_EQ(vemla_q15(0.5f), 16383);
    EXPECT_EQ(vemla_q15(1.0f), 32767);
    EXPECT_EQ(vemla_q15(-3.0f), 0);
    EXPECT_EQ(vemla_q15(7.0f), 32767);
    EXPECT_EQ(vemla_q15(std::nanf("")), 0);
    EXPECT_FLOAT_EQ(vemla_output_scale, float(32769.0 / 1073741824.0));
    EXPECT_NEAR(vemla_to_float(32767), 1.0f, 1e-4f);
    EXPECT_NEAR(vemla_to_float(-32767), -1.0f, 1e-4f);

    float s = 0.0f;
    vemla_smooth(s, 1.0f);
    EXPECT_NEAR(s, 1.0f - 0.8709245f, 1e-6f);
    for (int b = 0; b < 50; ++b)
        vemla_smooth(s, 1.0f);
    EXPECT_NEAR(s, 1.0f, 1e-3f); // -60 dB in about 50 blocks

    EXPECT_EQ(vemla_increment_of(0.5f), 0x80000000u);
    EXPECT_EQ(vemla_increment_of(0.25f), 0x40000000u);
    EXPECT_EQ(vemla_pulse_threshold(0), 0x80000000u);
    EXPECT_EQ(vemla_pulse_threshold(32767), 0x03000000u);
    EXPECT_EQ(vemla_saw_width(0), 1024u << 16);
    EXPECT_EQ(vemla_saw_width(20000), 20000u << 16);
}

TEST(MacroFrame, IncrementRampReachesTheTarget)
{
    vemla_increment_ramp_t r(0.001f, 0.049f);
    EXPECT_EQ(r.next(), vemla_increment_of(0.002f));
    for (int j = 1; j < synth_block_size - 1; ++j)
        r.next();
    EXPECT_NEAR(double(r.next()), 0.049 * two32, 0.049 * two32 * 1e-5);
}

TEST(MacroFrame, TriangleAndLookups)
{
    EXPECT_EQ(vemla_triangle(0), -32768);
    EXPECT_EQ(vemla_triangle(0x7FFFFFFFu), 32766);
    EXPECT_EQ(vemla_triangle(0x80000000u), 32767);
    EXPECT_EQ(vemla_triangle(0xFFFFFFFFu), -32767);
    EXPECT_EQ(vemla_half_triangle(0), -16384);
    EXPECT_EQ(vemla_half_triangle(0x7FFFFFFFu), 16383);
    EXPECT_EQ(vemla_half_triangle(0x40000000u), 0);
    for (uint32_t x = 0; x < 0xFFFF0000u; x += 0x00F00F01u)
        EXPECT_NEAR(vemla_half_triangle(x), vemla_triangle(x) / 2, 1) << x;

    // Phase lookup: exact at the entries, linear between, and no overflow on
    // neighbours a full scale apart.
    int16_t steep[257];
    for (int i = 0; i <= 256; ++i)
        steep[i] = int16_t(i % 2 ? 32767 : -32767);
    EXPECT_EQ(vemla_phase_lookup(steep, 0), -32767);
    EXPECT_EQ(vemla_phase_lookup(steep, 1u << 24), 32767);
    EXPECT_EQ(vemla_phase_lookup(steep, 1u << 23), 0);
    EXPECT_NEAR(vemla_phase_lookup(steep, 0xFFFFFF00u), -32767, 2); // almost at the guard
    EXPECT_NEAR(vemla_phase_lookup(vemla_sine_table, 0x40000000u), 126, 2);

    EXPECT_EQ(vemla_control_lookup(vemla_cutoff_table, 69 * 128), vemla_cutoff_table[69]);
    EXPECT_EQ(vemla_control_lookup(vemla_cutoff_table, 69 * 128 + 64),
              (vemla_cutoff_table[69] + vemla_cutoff_table[70]) / 2);
    EXPECT_EQ(vemla_control_lookup(vemla_cutoff_table, 40000), vemla_cutoff_table[255] );
    EXPECT_EQ(vemla_control_lookup_coarse(vemla_cutoff_table, 69 * 128), vemla_cutoff_table[69]);

    EXPECT_EQ(vemla_shaper_lookup(vemla_soft_curve_table, 0), 0);
    EXPECT_EQ(vemla_shaper_lookup(vemla_soft_curve_table, -32768), -32766);
    EXPECT_EQ(vemla_shaper_lookup(vemla_soft_curve_table, 32767), vemla_soft_curve_table[255]);
    EXPECT_EQ(vemla_shaper_lookup_product(vemla_soft_curve_table, 0), 0);
    EXPECT_EQ(vemla_shaper_lookup_product(vemla_soft_curve_table, 32767 * 32767),
              vemla_shaper_lookup(vemla_soft_curve_table, (32767 * 32767) >> 15));
}

// ---------------------------------------------------------------------------
// Step generators

namespace {

enum class Gen { pulse, saw, saw_sync, simple_saw };

// Runs a generator at a fixed increment for n samples.
std::vector<float> generate(Gen g, uint32_t increment, uint32_t width, size_t n, vemla_step_t s = {})
{
    std::vector<float> y(n);
    uint8_t sync_out = 0;
    for (size_t i = 0; i < n; ++i)
    {
        int32_t v = 0;
        switch (g)
        {
        case Gen::pulse: v = synth_dsp_vemla_square_sync_step(s, 0, sync_out, increment, width); break;
        case Gen::saw: v = synth_dsp_vemla_saw_step(s, increment, width); break;
        case Gen::saw_sync: v = synth_dsp_vemla_saw_sync_step(s, 0, sync_out, increment, width); break;
        case Gen::simple_saw: v = vemla_simple_saw_step(s.phase, s.pending, increment); break;
        }
        y[i] = vemla_to_float(v);
    }
    return y;
}

uint32_t increment_of_hz(double hz)
{
    return uint32_t(two32 * hz / 48000.0);
}

} // namespace

TEST(MacroSteps, PulseLevelsLatencyAndCorrections)
{
    // A 50 % pulse at a steady increment: -32768 low, 32766 high, corrected
    // values only on the four samples around each edge, two samples late.
    const uint32_t inc = 0x02345678u;
    vemla_step_t s{};
    uint8_t sync_out = 0;
    std::vector<uint32_t> phase;
    std::vector<int32_t> out;
    for (int i = 0; i < 2000; ++i)
    {
        out.push_back(synth_dsp_vemla_square_sync_step(s, 0, sync_out, inc, 0x80000000u));
        phase.push_back(s.phase);
    }
    EXPECT_EQ(out[0], -32768); // the initial pending samples
    EXPECT_EQ(out[1], -32768);
    // out[i] is sample i - 2, which the edges in samples i - 3 to i correct.
    const auto high = [&](size_t i) { return phase[i] >= 0x80000000u; };
    int corrected = 0, edges = 0;
    for (size_t i = 5; i < out.size(); ++i)
    {
        const bool level_high = high(i - 2);
        bool edge_near = false;
        for (size_t e = i - 3; e <= i; ++e)
            edge_near = edge_near || high(e - 1) != high(e);
        edges += high(i - 1) != high(i);
        if (!edge_near)
            ASSERT_EQ(out[i], level_high ? 32766 : -32768) << i;
        else
            corrected += out[i] != (level_high ? 32766 : -32768);
    }
    EXPECT_GT(edges, 30);
    EXPECT_GT(corrected, 3 * edges); // the four samples of most edges carry a correction
}

TEST(MacroSteps, SilenceRule)
{
    // Below 0x10000 every generator outputs 0 and keeps its state; a larger
    // increment then continues from the old phase.
    for (Gen g : {Gen::pulse, Gen::saw, Gen::saw_sync, Gen::simple_saw})
    {
        vemla_step_t s{0x12345678u, {1234, 5, 6}, 1};
        uint8_t sync_out = 99;
        for (uint32_t inc : {0u, 1u, 0xFFFFu})
        {
            int32_t v = 1;
            switch (g)
            {
            case Gen::pulse: v = synth_dsp_vemla_square_sync_step(s, 0, sync_out, inc, 0x80000000u); break;
            case Gen::saw: v = synth_dsp_vemla_saw_step(s, inc, 0x80000000u); break;
            case Gen::saw_sync: v = synth_dsp_vemla_saw_sync_step(s, 0, sync_out, inc, 0x80000000u); break;
            case Gen::simple_saw: v = vemla_simple_saw_step(s.phase, s.pending, inc); break;
            }
            EXPECT_EQ(v, 0);
            EXPECT_EQ(s.phase, 0x12345678u);
            EXPECT_EQ(s.pending[0], 1234);
            EXPECT_EQ(s.pending[1], 5);
            EXPECT_EQ(s.pending[2], 6);
            EXPECT_EQ(s.high, 1);
        }
        vemla_simple_saw_step(s.phase, s.pending, 0x10000u);
        EXPECT_EQ(s.phase, 0x12355678u);
    }
}

TEST(MacroSteps, SyncOutputAndSlaveRestart)
{
    const uint32_t master_inc = increment_of_hz(441.0);
    const uint32_t slave_inc = increment_of_hz(1234.5);
    vemla_step_t master{}, slave{};
    int wraps = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const uint32_t before = master.phase;
        uint8_t y = 0, unused = 0;
        synth_dsp_vemla_square_sync_step(master, 0, y, master_inc, 0x80000000u);
        if (master.phase >= before)
        {
            ASSERT_EQ(y, 0) << i;
        }
        else
        {
            ++wraps;
            // Larger the earlier within the sample the wrap happened.
            ASSERT_GE(y, 1);
            ASSERT_LE(y, 128);
            const double since = double(master.phase) / double(master_inc); // 0..1
            EXPECT_NEAR(y, 1.0 + 128.0 * since, 1.01) << i;
        }
        synth_dsp_vemla_square_sync_step(slave, y, unused, slave_inc, 0x80000000u);
        if (y != 0)
        {
            ASSERT_EQ(slave.phase, uint32_t(y - 1) * 512u * (slave_inc >> 16)) << i;
            ASSERT_EQ(slave.high, 0);
        }
    }
    EXPECT_NEAR(wraps, 20000 * 441.0 / 48000.0, 2.0);

    // The largest wrap time stays a byte of 1..128 even where the phase
    // divided by increment >> 7 reaches 128.
    vemla_step_t edge{0xFFFFFFC1u, {}, 0}; // lands 65600 past the wrap: 65600 / 512 = 128
    uint8_t y = 0;
    synth_dsp_vemla_square_sync_step(edge, 0, y, 0x10000u + 0x7Fu, 0x80000000u);
    EXPECT_GE(y, 1);
    EXPECT_LE(y, 128);
}

TEST(MacroSteps, GeneratorsAreBandLimited)
{
    // Aliasing of each generator at a high note, against the naive wave's.
    const double hz = note_hz(100.3);
    const uint32_t inc = increment_of_hz(hz);
    // The corrections gain more than 10 dB at this pitch, more further down.
    struct Case { Gen g; uint32_t width; double peak; };
    for (const Case c : {Case{Gen::pulse, 0x80000000u, 1.0}, Case{Gen::pulse, 0x30000000u, 1.0},
                         Case{Gen::saw, 0x60000000u, 0.6}, Case{Gen::saw_sync, 0x04000000u, 0.85},
                         Case{Gen::simple_saw, 0, 0.85}})
    {
        const std::vector<float> y = generate(c.g, inc, c.width, 40000);
        // The naive wave of the same shape.
        std::vector<float> naive(40000);
        uint32_t phase = 0;
        for (float& v : naive)
        {
            phase += inc;
            switch (c.g)
            {
            case Gen::pulse: v = phase >= c.width ? 1.0f : -1.0f; break;
            case Gen::simple_saw: v = float(phase >> 17) / 16384.0f - 1.0f; break;
            default: v = float((phase >> 18) + ((phase - c.width) >> 18)) / 16384.0f - 1.0f; break;
            }
        }
        const double band_limited = spectrum::aliasing(y, hz).worst_db;
        const double plain = spectrum::aliasing(naive, hz).worst_db;
        EXPECT_LT(band_limited, plain - 10.0) << int(c.g) << " " << band_limited << " vs " << plain;
        // Levels: near full scale (the saws' corners are rounded off at this
        // pitch), centred, never beyond but for the corrected edges' overshoot
        // of some 3 %, some 6 % where two edges lie close at this pitch.
        double lo = 1e9, hi = -1e9;
        for (size_t i = 100; i < y.size(); ++i)
        {
            lo = std::min(lo, double(y[i]));
            hi = std::max(hi, double(y[i]));
        }
        EXPECT_GT(hi, c.peak - 0.1);
        EXPECT_LT(lo, -(c.peak - 0.1));
        EXPECT_LE(hi, 1.07);
        EXPECT_GE(lo, -1.07);
    }
}

TEST(MacroSteps, SyncedSlaveIsBandLimited)
{
    // A saw slave synced by a master a fifth below: each reset is a jump of
    // its own size, corrected in the right direction.
    const double hz = note_hz(88.0);
    const uint32_t master_inc = increment_of_hz(hz), slave_inc = increment_of_hz(hz * 2.37);
    for (bool saw : {false, true})
    {
        vemla_step_t master{}, slave{};
        std::vector<float> y(40000), naive(40000);
        uint32_t naive_master = 0, naive_slave = 0;
        for (size_t i = 0; i < y.size(); ++i)
        {
            uint8_t s = 0, unused = 0;
            int32_t v;
            if (saw)
            {
                synth_dsp_vemla_saw_sync_step(master, 0, s, master_inc, 0x04000000u);
                v = synth_dsp_vemla_saw_sync_step(slave, s, unused, slave_inc, 0x04000000u);
            }
            else
            {
                synth_dsp_vemla_square_sync_step(master, 0, s, master_inc, 0x80000000u);
                v = synth_dsp_vemla_square_sync_step(slave, s, unused, slave_inc, 0x80000000u);
            }
            y[i] = vemla_to_float(v);
            naive_master += master_inc;
            naive_slave = naive_master < master_inc ? 0 : naive_slave + slave_inc;
            naive[i] = saw ? float(((naive_slave >> 18) + ((naive_slave - 0x04000000u) >> 18))) / 16384.0f - 1.0f
                           : (naive_slave >= 0x80000000u ? 1.0f : -1.0f);
        }
        const double band_limited = spectrum::aliasing(y, hz).worst_db;
        const double plain = spectrum::aliasing(naive, hz).worst_db;
        EXPECT_LT(band_limited, plain - 10.0) << (saw ? "saw " : "square ") << band_limited << " vs " << plain;
        // Within the edges' overshoot (up to a Gibbs peak), once the first
        // edge has moved on from the new generator's zero samples.
        for (size_t i = 4; i < y.size(); ++i)
            ASSERT_TRUE(y[i] >= -1.18f && y[i] <= 1.18f) << y[i] << " at " << i;
    }
}

TEST(MacroSteps, SyncResetCorrectsTowardsTheJump)
{
    // Where a reset interrupts the slave sawtooth, the sample before it is
    // pulled towards the level after the jump, never pushed away from it
    // (once the reset lies more than a sixth of a sample back: nearer, that
    // sample lies in the kernel's small negative lobe).
    using namespace vemla_detail;
    const uint32_t master_inc = increment_of_hz(523.0), slave_inc = increment_of_hz(523.0 * 2.91);
    for (uint32_t width : {0x04000000u, 0x3FFF0000u, 0x80000000u})
    {
        vemla_step_t master{}, slave{};
        int big_jumps = 0;
        for (int i = 0; i < 48000; ++i)
        {
            uint8_t y = 0, unused = 0;
            synth_dsp_vemla_saw_sync_step(master, 0, y, master_inc, width);
            const int32_t jump =
                y ? two_ramps(0, width) - two_ramps(phase_at_reset(slave.phase, y, slave_inc >> 16), width) : 0;
            const int32_t prepared = slave.pending[1];
            const vemla_step_t before = slave;
            const int32_t v = synth_dsp_vemla_saw_sync_step(slave, y, unused, slave_inc, width);
            // Only clean cases: a large jump and no free-running edge in the sample.
            vemla_step_t free_run = before;
            free_run.phase += slave_inc;
            const bool own_edge = free_run.phase < slave_inc || (before.phase < width) != (free_run.phase < width);
            if (std::abs(jump) < 8000 || own_edge || (y - 1) * 512 > 0xFFFF || y < 22)
                continue;
            ++big_jumps;
            (void)v;
            const int32_t corrected = slave.pending[0]; // the same sample, now with the reset's correction
            if (jump < 0)
                EXPECT_LT(corrected, prepared) << i;
            else
                EXPECT_GT(corrected, prepared) << i;
        }
        EXPECT_GT(big_jumps, 100) << width;
    }
}
