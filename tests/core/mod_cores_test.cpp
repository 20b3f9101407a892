/*
 * Tests the modulation building blocks one block at a time: the LFO core, the envelope core, and
 * the helpers through which modulators read parameters and reach sources, triggers, gates and
 * curves. Each core call advances the state by one block and returns that block's value, so the
 * tests either set the phase directly or count calls. LFO phase is a 32-bit fraction of a cycle
 * that wraps by unsigned overflow. An envelope walks a table of points and then runs to its final
 * level. Many expected values are exact, so the order of integer and float operations in the cores
 * matters.
 */
#include "engine/mod/envelope_core.h"
#include "engine/cores/lfo_core.h"
#include "engine/mod/mod_common.h"
#include "engine/tables.h"
#include "module_buffers.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

using signal_measure::pi;

// The LFO's value at an exact phase: the core steps by `increment` from
// `phase - increment`.
float lfo_at(lfo_core_t* lfo, uint32_t phase, uint32_t increment = 0)
{
    // The core steps before it computes, so the phase is set one increment early. Unsigned wrap
    // makes this work at phase 0 too: with an increment of 1000 it starts at 2^32 - 1000 and the
    // step lands on 0.
    lfo->phase = phase - increment;
    // A given increment replaces the rate lookup; a null pointer would make the core derive it
    // from lfo.rate.
    return lfo_core(lfo, false, nullptr, &increment);
}

lfo_core_t make_lfo(uint32_t shape, float variation)
{
    lfo_core_t lfo;
    lfo_core_init(&lfo);
    lfo.shape = shape;
    lfo.variation = variation;
    return lfo;
}

uint32_t phase_of(double cycles)
{
    // A quarter cycle gives 0x40000000. Going through 64 bits keeps 1.0 defined: it becomes 2^32,
    // which then narrows to phase 0. Negative cycles are not supported.
    return uint32_t(uint64_t(cycles * 4294967296.0));
}

} // namespace

// ---------------------------------------------------------------------------
// lfo_core

TEST(LfoCore, StartState)
{
    lfo_core_t lfo;
    // Filling the struct with junk first exposes any field that the init fails to set.
    std::memset(&lfo, 0xA5, sizeof lfo);
    lfo_core_init(&lfo);
    EXPECT_EQ(lfo.rate, 0.5f);
    EXPECT_EQ(lfo.shape, 0u);
    EXPECT_EQ(lfo.variation, 0.5f);
    EXPECT_EQ(lfo.reset_phase, 0.0f);
    EXPECT_EQ(lfo.phase, 0u);
    EXPECT_EQ(lfo.increment, 0u);
    EXPECT_EQ(lfo.tri_breakpoint, 0u);
    EXPECT_EQ(lfo.tri_falling_slope, 0u);
    EXPECT_EQ(lfo.tri_rising_slope, 0u);
    EXPECT_EQ(lfo.tri_key, 0x7FFF);
    EXPECT_EQ(lfo.noise_previous, 0.0f);
    // The first noise target is checked by range alone, while the other fields have fixed start
    // values.
    EXPECT_GE(lfo.noise_next, -1.0f);
    EXPECT_LT(lfo.noise_next, 1.0f);
    EXPECT_EQ(lfo.noise_last_phase, 0xFFFFFFFFu);
}

TEST(LfoCore, ShapesAtPhases)
{
    struct Row
    {
        uint32_t shape;
        float variation;
        double cycles;
        float expected;
        float tolerance;
    };
    // A tolerance of 0 asks for the exact float. As an example of the 7th power rows, the triangle
    // stands at 0.5 after an eighth of a cycle, and 0.5^7 = 1/128, which is 256 on the 32767
    // scale.
    const Row rows[] = {
        // Variation 0: a falling sawtooth from +1 right after phase 0.
        {1, 0.0f, 0.0, 1.0f, 0.0f},
        {1, 0.0f, 0.25, 0.5f, 1e-4f},
        {1, 0.0f, 0.5, 0.0f, 1e-4f},
        {1, 0.0f, 0.75, -0.5f, 1e-4f},
        {1, 0.0f, 0.999, -1.0f, 3e-3f},
        // Variation 1: a rising one.
        {1, 1.0f, 0.0, -1.0f, 0.0f},
        {1, 1.0f, 0.25, -0.5f, 1e-4f},
        {1, 1.0f, 0.5, 0.0f, 1e-4f},
        {1, 1.0f, 0.99, 0.98f, 1e-3f},
        // Variation 0.5: a triangle from -1 through +1 at half cycle.
        {1, 0.5f, 0.0, -1.0f, 0.0f},
        {1, 0.5f, 0.25, 0.0f, 1e-3f},
        {1, 0.5f, 0.5, 1.0f, 1e-4f},
        {1, 0.5f, 0.75, 0.0f, 1e-3f},
        // Square: variation is the pulse width.
        {2, 0.5f, 0.25, 1.0f, 0.0f},
        {2, 0.5f, 0.75, -1.0f, 0.0f},
        {2, 0.25f, 0.2, 1.0f, 0.0f},
        {2, 0.25f, 0.3, -1.0f, 0.0f},
        // Stepped triangle, variation 0: -1 in the outer quarters, +1 in the middle half.
        {3, 0.0f, 0.0, -1.0f, 0.0f},
        {3, 0.0f, 0.24, -1.0f, 0.0f},
        {3, 0.0f, 0.26, 1.0f, 0.0f},
        {3, 0.0f, 0.74, 1.0f, 0.0f},
        {3, 0.0f, 0.76, -1.0f, 0.0f},
        // Sine, variation 0: the 7th power of a triangle in phase with the sine.
        {0, 0.0f, 0.0, 0.0f, 0.0f},
        {0, 0.0f, 0.125, 256.0f / 32767.0f, 0.0f},
        {0, 0.0f, 0.625, -256.0f / 32767.0f, 1e-4f},
        // Variation 1: the folded sine, at the crests the fold curve's end
        // points (entry 0 is -32767, entry 1023 and the guard 32746).
        {0, 1.0f, 0.25, 32746.0f / 32767.0f, 0.0f},
        {0, 1.0f, 0.75, -1.0f, 0.0f},
        // Shapes beyond 4 give 0.
        {5, 0.5f, 0.3, 0.0f, 0.0f},
        {0xFFFFFFFFu, 0.5f, 0.3, 0.0f, 0.0f},
    };
    for (const Row& r : rows)
    {
        // A new LFO for each row, so nothing computed for one shape or variation carries into the
        // next.
        lfo_core_t lfo = make_lfo(r.shape, r.variation);
        EXPECT_NEAR(lfo_at(&lfo, phase_of(r.cycles)), r.expected, r.tolerance)
            << "shape " << r.shape << " variation " << r.variation << " at " << r.cycles;
    }
}

TEST(LfoCore, SineAtHalfVariationFollowsTheSine)
{
    // Each k << 24 is k/256 of a cycle, and the increment stays 0, so the phases are hit exactly.
    lfo_core_t lfo = make_lfo(0, 0.5f);
    for (int k = 0; k < 256; ++k)
        EXPECT_NEAR(lfo_at(&lfo, uint32_t(k) << 24), std::sin(2.0 * pi * k / 256.0), 1e-4) << k;
}

TEST(LfoCore, SawtoothsAreMonotoneOverTheCycle)
{
    for (const float variation : {0.0f, 1.0f})
    {
        lfo_core_t lfo = make_lfo(1, variation);
        // Starts one step after phase 0, because the sawtooth's jump lies there. The 4095 phases
        // checked stay within one cycle, and equal neighbours are allowed.
        float previous = lfo_at(&lfo, 1u << 20);
        for (uint32_t k = 2; k < 4096; ++k)
        {
            const float v = lfo_at(&lfo, k << 20);
            if (variation == 0.0f)
            {
                ASSERT_LE(v, previous) << k;
            }
            else
            {
                ASSERT_GE(v, previous) << k;
            }
            previous = v;
        }
    }
}

TEST(LfoCore, SquareKeepsTwoIncrementsAtEitherExtreme)
{
    // The pulse width is limited so that neither half gets shorter than two steps, and a
    // block-rate LFO cannot jump over it. Here the narrow pulse is high up to phase 1999999 and
    // low from 2000000, even though variation 0 asks for no width at all.
    const uint32_t inc = 1000000;
    lfo_core_t narrow = make_lfo(2, 0.0f);
    EXPECT_EQ(lfo_at(&narrow, 2 * inc - 1, inc), 1.0f);
    EXPECT_EQ(lfo_at(&narrow, 2 * inc, inc), -1.0f);
    lfo_core_t wide = make_lfo(2, 1.0f);
    EXPECT_EQ(lfo_at(&wide, 0xFFFFFFFFu - 2 * inc - 1, inc), 1.0f);
    EXPECT_EQ(lfo_at(&wide, 0xFFFFFFFFu - 2 * inc, inc), -1.0f);
}

TEST(LfoCore, SteppedTriangleHasNPlusTwoLevels)
{
    struct Row { float variation; size_t levels; };
    for (const Row r : {Row{0.0f, 2}, {0.25f, 5}, {0.5f, 9}, {1.0f, 16}})
    {
        // The 65536 phases are evenly spread over the cycle, and the set keeps one copy of each
        // distinct output, so its size is the number of levels.
        lfo_core_t lfo = make_lfo(3, r.variation);
        std::set<float> levels;
        for (uint32_t k = 0; k < 65536; ++k)
            levels.insert(lfo_at(&lfo, k << 16));
        EXPECT_EQ(levels.size(), r.levels) << r.variation;
        EXPECT_EQ(*levels.begin(), -1.0f);
        // With 9 levels n is 7: floor(65535 / 8) = 8191, and eight such steps cover 65528 of
        // 65535. The 7 missing units are about 2.1e-4 on the -1 to 1 scale, which the tolerance
        // must let through.
        EXPECT_NEAR(*levels.rbegin(), 1.0f, 3e-4f); // q * floor(65535 / (n + 1)) tops out just short
    }
}

TEST(LfoCore, NoiseStepsTwicePerCycle)
{
    const uint32_t inc = 1u << 28; // 16 blocks a cycle, 8 per half
    lfo_core_t stepped = make_lfo(4, 0.5f);
    stepped.phase = 0;
    std::vector<float> out;
    for (int i = 0; i < 64; ++i)
        out.push_back(lfo_core(&stepped, false, nullptr, &inc));
    std::set<float> held;
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_GE(out[i], -1.0f);
        ASSERT_LE(out[i], 1.0f);
        // Blocks 0..6, 7..14, ...: a new value starts when the doubled phase wraps.
        const int half = (i + 1) / 8;
        // A block with i % 8 == 7 is the first of its half and would only be compared with itself.
        if (i % 8 != 7)
        {
            EXPECT_NEAR(out[i], out[(half == 0 ? 0 : half * 8 - 1)], 1e-4) << i;
        }
        held.insert(out[i]);
    }
    // Proves only that the output is not constant; random draws may repeat, so no exact count is
    // asked for.
    EXPECT_GE(held.size(), 2u);

    // Variation 1 glides linearly from the previous value to the next.
    lfo_core_t glide = make_lfo(4, 1.0f);
    glide.phase = 0;
    const uint32_t zero = 0;
    lfo_core(&glide, false, nullptr, &zero); // draws the targets of the first half cycle
    // Read after the draw above, since that call replaces the targets.
    const float from = glide.noise_previous, to = glide.noise_next;
    // 2^29 is an eighth of a cycle and so a quarter of the half cycle, hence the factor 0.25. It
    // lies in the same half, so no new target is drawn.
    EXPECT_FLOAT_EQ(lfo_at(&glide, 1u << 29), from + 0.25f * (to - from));
}

TEST(LfoCore, ResetJumpsBeforeTheStepAndRaisesTheCycleFlag)
{
    lfo_core_t lfo = make_lfo(0, 0.5f);
    lfo.phase = 12345;
    lfo.reset_phase = 0.5f;
    const uint32_t inc = 1000;
    uint8_t flag = 0;
    lfo_core(&lfo, true, &flag, &inc);
    // The old phase 12345 is dropped: 0.5 cycle is 0x80000000, and the normal step is still added
    // on top.
    EXPECT_EQ(lfo.phase, 0x80000000u + inc);
    EXPECT_EQ(flag, 1);

    // No reset and no wrap: the flag is left alone, never cleared.
    flag = 0;
    lfo_core(&lfo, false, &flag, &inc);
    EXPECT_EQ(flag, 0);
    // A flag raised by someone else survives the call, so clearing it is up to the caller.
    flag = 1;
    lfo_core(&lfo, false, &flag, &inc);
    EXPECT_EQ(flag, 1);

    // A wrap raises it.
    flag = 0;
    lfo.phase = 0xFFFFFFFFu - 10;
    lfo_core(&lfo, false, &flag, &inc);
    EXPECT_EQ(flag, 1);
    // The phase was 2^32 - 11, so adding 1000 wraps to 989.
    EXPECT_EQ(lfo.phase, inc - 11);
    lfo_core(&lfo, false, nullptr, &inc); // no flag given
}

TEST(LfoCore, RateLookupUpToTheTop)
{
    struct Row { float rate; int index; int fraction; };
    // The rate splits into a table index and an 8-bit fraction: 0.5 * 65535 cuts to 32767, which
    // is 127 * 256 + 255. At rate 1 the index is 255, so the table needs an entry 256 to
    // interpolate towards.
    for (const Row r : {Row{0.0f, 0, 0}, {0.5f, 127, 255}, {0.75f, 191, 255}, {1.0f, 255, 255}})
    {
        lfo_core_t lfo = make_lfo(0, 0.5f);
        lfo.rate = r.rate;
        lfo_core(&lfo, false, nullptr, nullptr);
        const int64_t low = lfo_rate_increment[r.index], high = lfo_rate_increment[r.index + 1];
        // The difference is halved before the multiplication and shifted by 7 after it, which can
        // differ from one shift by 8: a difference of 3 with fraction 255 adds 1 here, not 2. The
        // test must repeat the same order to match exactly.
        EXPECT_EQ(int64_t(lfo.increment), low + ((((high - low) >> 1) * r.fraction) >> 7)) << r.rate;
        EXPECT_GE(int64_t(lfo.increment), low);
        EXPECT_LE(int64_t(lfo.increment), high);
        // The phase was 0 before the call, so one step leaves exactly the increment.
        EXPECT_EQ(lfo.phase, lfo.increment);
    }
}

// ---------------------------------------------------------------------------
// envelope_core

namespace {

// Attack, decay, sustain/release, as the ADSR kinds lay it out.
struct Adsr
{
    // After init its points member refers to the table inside this same struct, so build an Adsr
    // in place; a copy would still refer to the first one's table.
    envelope_core_t env;

    Adsr(float attack, float decay, float sustain, float release)
    {
        // Three points, final level 0, sustain at point 2. A point holds a level, the time of the
        // segment that leaves it, and that segment's shape, so the release time sits in the
        // sustain point.
        envelope_core_init(&env, 3, 0.0f, 2);
        env.points[0] = {0.0f, attack, 0.5f};
        env.points[1] = {1.0f, decay, 0.5f};
        env.points[2] = {sustain, release, 0.5f};
    }

    float operator()(bool gate, bool trigger = false) { return envelope_core(&env, gate, trigger); }
};

} // namespace

TEST(EnvelopeCore, InitLaysOutItsOwnTable)
{
    envelope_core_t env;
    std::memset(&env, 0xA5, sizeof env);
    envelope_core_init(&env, 3, 0.25f, 2);
    // Init points the envelope at its built-in table; the tests then fill in the points through
    // this pointer.
    EXPECT_EQ(env.points, env.point_table);
    EXPECT_EQ(env.count, 3u);
    EXPECT_EQ(env.final_level, 0.25f);
    EXPECT_EQ(env.sustain_index, 2u);
    EXPECT_EQ(env.loop_start, 0u);
    EXPECT_EQ(env.loop_end, 0u);
    EXPECT_EQ(env.from, nullptr);
    EXPECT_EQ(env.to, nullptr);
    EXPECT_EQ(env.point_table[7].level, 0.0f);
    EXPECT_EQ(env.hard_reset, 0);
    EXPECT_EQ(env.finished, 0);
}

TEST(EnvelopeCore, SustainAtThePointCountOfAFullTableIsNone)
{
    // Eight points fill the table: a sustain index of 8 names no point, and
    // the envelope runs as one without sustain (never reading past the table).
    envelope_core_t env, plain;
    envelope_core_init(&env, envelope_core_max_points, 0.1f, envelope_core_max_points);
    // A sustain index of 0 means no sustain, so this is the reference that the other envelope must
    // match block for block.
    envelope_core_init(&plain, envelope_core_max_points, 0.1f, 0);
    EXPECT_EQ(env.sustain_index, 0u);
    for (int i = 0; i < envelope_core_max_points; ++i)
        env.points[i] = plain.points[i] = {float(i + 1) / 8.0f, 0.1f, 0.5f};
    for (int b = 0; b < 400; ++b)
    {
        // The gate closes at block 300, so the comparison covers both the open gate and what
        // follows its closing.
        const bool gate = b < 300;
        ASSERT_EQ(envelope_core(&env, gate, false), envelope_core(&plain, gate, false)) << b;
    }
}

TEST(EnvelopeCore, BeforeItsFirstStartItIsAtTheFinalLevel)
{
    envelope_core_t env;
    envelope_core_init(&env, 1, 0.7f, 0);
    // The start level 0 differs from the final level 0.7, so the result shows which of them an
    // unstarted envelope reports.
    env.points[0] = {0.0f, 0.5f, 0.5f};
    EXPECT_EQ(envelope_core(&env, false, false), 0.7f);
    EXPECT_EQ(env.finished, 1);
    EXPECT_EQ(envelope_core(&env, false, false), 0.7f);
}

TEST(EnvelopeCore, ZeroTimesJumpToSustainAndReleaseOverTwoBlocks)
{
    Adsr adsr(0.0f, 0.0f, 0.6f, 0.0f);
    // Attack and decay of time 0 are skipped inside the first call, which lands on the sustain
    // level at once.
    EXPECT_EQ(adsr(true), 0.6f);
    EXPECT_EQ(adsr(true), 0.6f);
    // The last segment is not skipped at time 0 but takes two blocks: position 0 gives 0.6,
    // position 0.5 gives 0.3, and the next call reaches 0 and sets finished.
    EXPECT_EQ(adsr(false), 0.6f);
    EXPECT_FLOAT_EQ(adsr(false), 0.3f);
    EXPECT_EQ(adsr.env.finished, 0);
    EXPECT_EQ(adsr(false), 0.0f);
    EXPECT_EQ(adsr.env.finished, 1);
    EXPECT_EQ(adsr(false), 0.0f);
}

TEST(EnvelopeCore, SegmentsLastTheirRateTableTime)
{
    // Attack 0 skips straight to the decay from level 1; decay time 0.25 lasts
    // 60.75 blocks, so block 61 is the first at the sustain level.
    Adsr adsr(0.0f, 0.25f, 0.5f, 0.5f);
    std::vector<float> out;
    for (int i = 0; i < 70; ++i)
        out.push_back(adsr(true));
    EXPECT_EQ(out[0], 1.0f);
    // Block i lies i / 60.75 of the way from 1 to 0.5. Block 30 gives about 0.753, and block 60 is
    // still just above the sustain level at about 0.506.
    EXPECT_NEAR(out[30], 1.0f - 0.5f * 30.0f / 60.75f, 1e-5);
    EXPECT_GT(out[60], 0.5f);
    EXPECT_EQ(out[61], 0.5f);
    EXPECT_EQ(out[69], 0.5f);

    // The sustain level is read live.
    adsr.env.points[2].level = 0.4f;
    EXPECT_EQ(adsr(true), 0.4f);

    // Release from there to the final level over 1 / envelope_rate[128] blocks.
    EXPECT_EQ(adsr(false), 0.4f);
    // Starts at 1 for the gate-off call just made, which returned position 0. The call that
    // returns 0 ends the loop uncounted.
    int blocks = 1;
    while (adsr(false) > 0.0f)
        ++blocks;
    EXPECT_EQ(blocks, int(std::ceil(1.0 / envelope_rate[128])));
    EXPECT_EQ(adsr.env.finished, 1);
}

TEST(EnvelopeCore, ClosingTheGateInTheAttackReleasesFromTheCurrentLevel)
{
    Adsr adsr(0.5f, 0.5f, 0.8f, 0.5f);
    EXPECT_EQ(adsr(true), 0.0f); // a segment's first block is exactly its start level
    float level = 0.0f;
    for (int i = 0; i < 100; ++i)
        level = adsr(true);
    // The first call stood at position 0, so these 100 calls moved 100 steps. Time 0.5 uses entry
    // 128 of the rate table, and the attack rises linearly from 0 to 1.
    EXPECT_NEAR(level, 100.0f * envelope_rate[128], 1e-5);
    EXPECT_EQ(adsr(false), level);
    EXPECT_LT(adsr(false), level);
}

TEST(EnvelopeCore, RetriggerStartsFromTheCurrentLevelUnlessHardReset)
{
    for (const bool hard : {false, true})
    {
        Adsr adsr(0.5f, 0.5f, 0.8f, 0.5f);
        // A start level other than 0 makes a hard reset distinguishable from an envelope that
        // merely fell silent.
        adsr.env.points[0].level = 0.1f;
        adsr.env.hard_reset = hard ? 1 : 0;
        float level = 0.0f;
        for (int i = 0; i < 200; ++i)
            level = adsr(true);
        // The level must be well above 0.1, or both kinds of retrigger would look alike.
        ASSERT_GT(level, 0.3f);
        EXPECT_EQ(adsr(true, true), hard ? 0.1f : level) << hard;
        EXPECT_GT(adsr(true), hard ? 0.1f : level) << hard;
    }
}

TEST(EnvelopeCore, ShapesBendTheSegment)
{
    // One point ramping 0 -> 1 on each trigger, as the LFO fade does.
    struct Row { float shape; float expected_at_half; };
    const float half = 0.5f;
    // At half way the shapes give 0.5 for the straight line, 0.1 for shape 0 since 0.5^log2(10) =
    // 1/10, and about 0.881 for shape 1. Shape 0.25 lies midway between shape 0 and the line, at
    // 0.3.
    const Row rows[] = {
        {0.5f, half},
        {0.0f, std::pow(half, float(std::log2(10.0)))},
        {1.0f, float((1.0 - std::exp(-2.0)) / (1.0 - std::exp(-4.0)))},
        {0.25f, 0.5f * (std::pow(half, float(std::log2(10.0))) + half)},
    };
    for (const Row& r : rows)
    {
        envelope_core_t env;
        envelope_core_init(&env, 1, 1.0f, 0);
        env.points[0] = {0.0f, 0.0f, r.shape}; // 2 blocks: positions 0 and 0.5
        // Before its first start the envelope stands at the final level 1, and without a hard
        // reset the trigger would ramp from there instead of from 0.
        env.hard_reset = 1;
        EXPECT_EQ(envelope_core(&env, false, true), 0.0f);
        EXPECT_NEAR(envelope_core(&env, false, false), r.expected_at_half, 1e-6) << r.shape;
        EXPECT_EQ(envelope_core(&env, false, false), 1.0f);
        EXPECT_EQ(env.finished, 1);
    }
}

// ---------------------------------------------------------------------------
// The family's shared conventions

namespace {

// A modulator's context with nothing built in its slot.
struct ModContext : ModuleBuffers
{
    // Points into the buffers of the base class, so tests write to members such as params and
    // gates and the helpers see it through ctx.
    synth_dsp_mod_ctx_t ctx = context<synth_dsp_mod_ctx_t>(16);
};

} // namespace

TEST(ModCommon, ParameterValues)
{
    ModContext m;
    m.params[0] = 100;
    // A set top bit makes the byte a reference to a value slot: 0x85 reads slot 5 and 0x86 slot 6.
    // Slot values are clamped to 0..127, so 140.2 becomes 127 and -3 becomes 0.
    m.params[1] = 0x85;
    m.params[2] = 0x86;
    m.params[3] = 127;
    m.params[4] = 64;
    m.slots.value[5] = 140.2f;
    m.slots.value[6] = -3.0f;
    EXPECT_EQ(synth_mod_param(&m.ctx, 0), 100.0f);
    EXPECT_EQ(synth_mod_param(&m.ctx, 1), 127.0f);
    EXPECT_EQ(synth_mod_param(&m.ctx, 2), 0.0f);
    EXPECT_EQ(synth_mod_unipolar(&m.ctx, 3), 1.0f);
    EXPECT_EQ(synth_mod_bipolar(&m.ctx, 3), 1.0f);
    // 64 must be the exact middle; a plain division by 127 would give about 0.504 and leave a
    // bipolar parameter slightly off zero.
    EXPECT_EQ(synth_mod_unipolar(&m.ctx, 4), 0.5f);
    EXPECT_EQ(synth_mod_bipolar(&m.ctx, 4), 0.0f);
    EXPECT_EQ(synth_mod_bipolar(&m.ctx, 2), -1.0f);
}

TEST(ModCommon, InputsAndOutputs)
{
    ModContext m;
    for (int i = 0; i < synth_value_source_count; ++i)
        m.sources[i] = float(i) + 0.5f;
    EXPECT_EQ(synth_mod_value_input(&m.ctx, 0), 0.5f);
    EXPECT_EQ(synth_mod_value_input(&m.ctx, 46), 46.5f);
    // Indices past the last source read as 0 rather than reaching beyond the array.
    EXPECT_EQ(synth_mod_value_input(&m.ctx, 47), 0.0f);
    EXPECT_EQ(synth_mod_value_input(&m.ctx, 255), 0.0f);

    m.trigger_flags[25] = 1;
    EXPECT_TRUE(synth_mod_trigger_input(&m.ctx, 25));
    EXPECT_FALSE(synth_mod_trigger_input(&m.ctx, 24));
    EXPECT_FALSE(synth_mod_trigger_input(&m.ctx, 26));
    EXPECT_FALSE(synth_mod_trigger_input(&m.ctx, 255));

    // Trigger output k is trigger source 19 + k.
    for (uint8_t k = 0; k <= 8; ++k)
    {
        // A new context for each k, so that exactly the flag raised by this call is seen. Outputs
        // 0, 7 and 8 raise none.
        ModContext t;
        synth_mod_trigger_output(&t.ctx, k);
        for (int f = 0; f < synth_trigger_flag_count; ++f)
            EXPECT_EQ(t.trigger_flags[f], (k >= 1 && k <= 6 && f == 19 + k) ? 1 : 0) << int(k) << " " << f;
    }
    synth_mod_trigger_output(&m.ctx, 1);
    EXPECT_TRUE(synth_mod_trigger_input(&m.ctx, 20));

    m.gates[10] = 1;
    m.gates[11] = 1;
    EXPECT_TRUE(synth_mod_gate_input(&m.ctx, 10));
    EXPECT_FALSE(synth_mod_gate_input(&m.ctx, 9));
    // Gate 11 is set above, yet it is not a selectable input: the range ends at 10.
    EXPECT_FALSE(synth_mod_gate_input(&m.ctx, 11));

    // Gate output k is gate source 6 + k.
    EXPECT_EQ(synth_mod_gate_output(&m.ctx, 0), nullptr);
    EXPECT_EQ(synth_mod_gate_output(&m.ctx, 5), nullptr);
    EXPECT_EQ(synth_mod_gate_output(&m.ctx, 1), &m.gates[7]);
    EXPECT_EQ(synth_mod_gate_output(&m.ctx, 4), &m.gates[10]);
    synth_mod_set_gate_output(&m.ctx, 2, true);
    EXPECT_EQ(m.gates[8], 1);
    EXPECT_TRUE(synth_mod_gate_output_state(&m.ctx, 2));
    EXPECT_TRUE(synth_mod_gate_input(&m.ctx, 8));
    synth_mod_set_gate_output(&m.ctx, 2, false);
    EXPECT_EQ(m.gates[8], 0);
    synth_mod_set_gate_output(&m.ctx, 0, true);
    EXPECT_FALSE(synth_mod_gate_output_state(&m.ctx, 0));

    // Unknown sources give the silence buffer, not null, so a caller can read the result without a
    // check.
    EXPECT_EQ(synth_mod_audio_source(&m.ctx, 0), m.silence);
    EXPECT_EQ(synth_mod_audio_source(&m.ctx, 1), m.input_left);
    EXPECT_EQ(synth_mod_audio_source(&m.ctx, 2), m.input_right);
    EXPECT_EQ(synth_mod_audio_source(&m.ctx, 3), m.main);
    EXPECT_EQ(synth_mod_audio_source(&m.ctx, 4), m.aux);
    EXPECT_EQ(synth_mod_audio_source(&m.ctx, 5), m.silence);
}

TEST(ModCommon, Curve)
{
    for (int k = 0; k <= 100; ++k)
    {
        const float x = k / 100.0f;
        // At 0.5 both curve types are the identity.
        EXPECT_NEAR(synth_curve(0, 0.5f, x), x, 1e-6) << x;
        EXPECT_NEAR(synth_curve(1, 0.5f, x), x, 1e-6) << x;
    }
    struct Row { uint8_t type; float a; float x; float expected; float tolerance; };
    // The curve tables have 64 entries over 63 steps, so x = 8/63 falls right on entry 8. Amounts
    // between an end and 0.5 blend the table with the straight line: 0.25 takes half of each, and
    // x = 0.5 reads the table at position 31.5.
    const Row rows[] = {
        {1, 0.0f, 0.25f, 0.484f, 2e-3f},                   // flat middle
        {0, 0.0f, 8.0f / 63.0f, curve_log[8], 1e-6f},
        {0, 1.0f, 8.0f / 63.0f, curve_exp[8], 1e-6f},
        {1, 1.0f, 32.0f / 63.0f, curve_sigmoid[32], 1e-6f},
        {7, 1.0f, 32.0f / 63.0f, curve_exp[32], 1e-6f},    // any type but 1 is log/exp
        {0, 0.25f, 0.5f, 0.5f * (synth_lerp(curve_log, 31.5f) + 0.5f), 1e-6f},
        {0, 0.0f, 1.0f, 1.0f, 0.0f},
        {0, 1.0f, 0.0f, 0.0f, 0.0f},
        {0, 1.0f, 2.0f, 1.0f, 0.0f},                       // clamped
    };
    for (const Row& r : rows)
        EXPECT_NEAR(synth_curve(r.type, r.a, r.x), r.expected, r.tolerance)
            << int(r.type) << " " << r.a << " " << r.x;
    // The signed form bends the magnitude and puts the sign back, so it is symmetric about 0 and
    // clamps at -1 as well.
    EXPECT_FLOAT_EQ(synth_curve_signed(0, 0.0f, -0.25f), -synth_curve(0, 0.0f, 0.25f));
    EXPECT_EQ(synth_curve_signed(0, 0.2f, -3.0f), -1.0f);
    EXPECT_EQ(synth_curve_signed(1, 0.9f, 0.0f), 0.0f);
}
