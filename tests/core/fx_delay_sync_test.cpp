#include "engine/fx/delay_sync.h"
#include "engine/fx/pingpong.h"

#include "fx_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace {

using fx_signal::block;
constexpr uint8_t kind_delay_sync = 31, kind_pingpong = 32, kind_pingpong_sync = 33;

// 120 beats per minute: 48 ticks per second, so sample n has tick n / 1000.
void clock_120(FxRig& fx)
{
    fx.ctx.tick = uint32_t(fx.samples / 1000);
}

// A clock far beyond any tempo: 1,000 ticks every block.
void clock_racing(FxRig& fx)
{
    fx.ctx.tick = uint32_t(fx.samples / block * 1000);
}

const synth_dsp_sync_timer_t& timer_of(FxRig& fx)
{
    return fx.params[0] == kind_delay_sync ? fx.as<synth_dsp_fx_delay_sync>()->timer
                                           : fx.as<synth_dsp_fx_pingpong_delay_sync>()->timer;
}

} // namespace

TEST(SyncedDelays, MeasureTheDivisionFromTheClock)
{
    struct Case
    {
        int division;
        size_t blocks;
        float seconds;
    };
    // "1/4" at 120 BPM is 500 ms; "4/1" is 8 s, held at the ring's 1 s;
    // "1/32T" (2 ticks) 41.7 ms, counted as 41 or 42 blocks.
    for (uint8_t kind : {kind_delay_sync, kind_pingpong_sync})
        for (const Case& c : {Case {6, 1200, 0.5f}, Case {0, 17000, 1.0f}, Case {13, 200, 0.0415f}})
        {
            FxRig fx(kind, FxBytes::zero, {{4, c.division}});
            EXPECT_EQ(timer_of(fx).seconds, 0.5f); // until the first measurement
            fx.before_block = clock_120;
            fx.main_of(fx_signal::constant(block * c.blocks, 0.0f));
            EXPECT_NEAR(timer_of(fx).seconds, c.seconds, 6e-4) << int(kind) << " " << c.division;
        }
}

TEST(SyncedDelays, StoppedRacingOrUnlistedClocksStayWithinTheRing)
{
    for (uint8_t kind : {kind_delay_sync, kind_pingpong_sync})
    {
        // A stopped clock keeps the time; the count grows without effect.
        FxRig stopped(kind, FxBytes::zero, {{4, 6}});
        stopped.main_of(fx_signal::constant(block * 3000, 0.0f));
        EXPECT_EQ(timer_of(stopped).seconds, 0.5f);
        EXPECT_EQ(timer_of(stopped).blocks, 3000u);
        // A racing clock measures one block: the line's one-block floor.
        FxRig racing(kind, FxBytes::zero, {{2, 127}, {3, 127}, {4, 6}, {5, 127}, {6, 0}});
        racing.before_block = clock_racing;
        const std::vector<float> out = racing.main_of(fx_signal::noise(block * 2000, 1.0f, 3));
        EXPECT_NEAR(timer_of(racing).seconds, 0.001f, 1e-7);
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v));
        // A division byte beyond the list measures nothing.
        FxRig odd(kind, FxBytes::zero, {{4, 14}});
        odd.before_block = clock_120;
        odd.main_of(fx_signal::constant(block * 1200, 0.0f));
        EXPECT_EQ(timer_of(odd).seconds, 0.5f);
    }
    // The tick counter may wrap.
    synth_dsp_sync_timer_t t;
    t.last_tick = 0xFFFFFFF0u;
    t.blocks = 250;
    synth_dsp_sync_timer_measure(&t, 6, 8);
    EXPECT_EQ(t.seconds, 0.25f);
}

TEST(SyncedDelays, EchoesAfterTheMeasuredTime)
{
    FxRig fx(kind_delay_sync, FxBytes::zero, {{2, 127}, {3, 127}, {4, 6}, {5, 0}, {6, 0}});
    fx.before_block = clock_120;
    fx.main_of(fx_signal::constant(block * 4000, 0.0f)); // measured and glided to 0.5 s
    const std::vector<float> out = fx.main_of(fx_signal::impulse(block * 600, 10));
    size_t at = 0;
    for (size_t i = 11; i < out.size() && at == 0; ++i)
        if (std::fabs(out[i]) > 0.4f)
            at = i;
    EXPECT_NEAR(double(at), 10.0 + 24000.0, 1.0);
}

TEST(PingPong, EchoesAlternateBetweenTheBuses)
{
    // Main only (balance 0), time 0 (48 samples), feedback 64 (0.25 a pass).
    FxRig fx(kind_pingpong, FxBytes::zero, {{1, 127}, {2, 127}, {3, 0}, {4, 0}, {5, 64}, {6, 0}});
    fx.buses(fx_signal::constant(block * 2000, 0.0f), fx_signal::constant(block * 2000, 0.0f));
    const auto out = fx.buses(fx_signal::impulse(block * 10, 10), fx_signal::constant(block * 10, 0.0f));
    EXPECT_NEAR(out.first[58], 1.0f, 1e-3);
    EXPECT_NEAR(out.second[58], 0.0f, 1e-6);
    EXPECT_NEAR(out.second[106], 0.25f, 1e-3);
    EXPECT_NEAR(out.first[106], 0.0f, 1e-6);
    EXPECT_NEAR(out.first[154], 0.0625f, 1e-3);
    // Aux only (balance 127): the first echo on Aux.
    FxRig aux(kind_pingpong, FxBytes::zero, {{1, 127}, {2, 127}, {3, 127}, {4, 0}, {5, 127}, {6, 0}});
    aux.buses(fx_signal::constant(block * 2000, 0.0f), fx_signal::constant(block * 2000, 0.0f));
    const auto a = aux.buses(fx_signal::impulse(block * 10, 10), fx_signal::impulse(block * 10, 10));
    EXPECT_NEAR(a.second[58], 1.0f, 1e-3);
    EXPECT_NEAR(a.first[58], 0.0f, 1e-6);
    EXPECT_NEAR(a.first[106], 1.0f, 1e-3); // feedback 127: no loss without damping
    EXPECT_NEAR(a.second[154], 1.0f, 1e-3);
}

TEST(PingPong, DampingAndTimeLimits)
{
    // Damping 127 acts as 0.985: a strong low-pass on every repeat.
    FxRig fx(kind_pingpong, FxBytes::zero, {{1, 127}, {2, 127}, {3, 64}, {4, 0}, {5, 127}, {6, 127}});
    fx.buses(fx_signal::constant(block * 2000, 0.0f), fx_signal::constant(block * 2000, 0.0f));
    const auto out = fx.buses(fx_signal::impulse(block * 10, 10), fx_signal::constant(block * 10, 0.0f));
    EXPECT_NEAR(out.first[58], 0.015f, 1e-3);
    EXPECT_NEAR(out.first[59], 0.015f * 0.985f, 1e-3);
    // Time 127: one second.
    FxRig slow(kind_pingpong, FxBytes::zero, {{1, 127}, {2, 127}, {3, 64}, {4, 127}, {5, 0}, {6, 0}});
    slow.buses(fx_signal::constant(block * 2000, 0.0f), fx_signal::constant(block * 2000, 0.0f));
    EXPECT_EQ(slow.as<synth_dsp_fx_pingpong_delay>()->pingpong.core.delay, 48000.0f);
    // NaN or out-of-range times land on the limits.
    synth_dsp_pingpong_core_t core {};
    std::vector<float> mem(synth_dsp_pingpong_bytes / sizeof(float), 1.0f);
    synth_dsp_pingpong_attach(&core, mem.data());
    float l[block] = {}, r[block] = {};
    synth_dsp_pingpong_process(&core, l, r, std::numeric_limits<float>::quiet_NaN(), 2.0f, -1.0f);
    EXPECT_FLOAT_EQ(core.delay, 48.000004f);
    for (float v : mem)
        ASSERT_EQ(v, 0.0f);
}

TEST(DelayLoops, AnInfiniteInputAtTheShortestDelayComesBackBounded)
{
    // At the shortest delay a block's last sample reads its first write, with
    // weight zero. The delay line takes a sample that is no number as 0, the
    // ping-pong core bounds its writes once a block: an infinite
    // first sample must still reach that read bounded, or zero times
    // infinity leaves the loop NaN for good. Both lines of the ping-pong
    // core and the delay line; infinities of both signs at a block's start.
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<float> ring(synth_dsp_pingpong_bytes / sizeof(float));
    synth_dsp_delay_line_t line {};
    synth_dsp_pingpong_core_t core {};
    synth_dsp_delay_line_attach(&line, ring.data());
    float l[block], r[block], peak = 0.0f;
    for (int b = 0; b < 300; ++b)
    {
        std::fill(std::begin(l), std::end(l), 0.25f);
        if (b % 10 == 3)
            l[0] = b % 20 == 3 ? inf : -inf;
        synth_dsp_delay_line_process(&line, l, l, 0.0f, 1.0f, 0.0f);
        for (int i = 0; i < synth_block_size; ++i)
        {
            ASSERT_TRUE(std::isfinite(l[i])) << "delay line, block " << b << " sample " << i;
            peak = std::max(peak, std::fabs(l[i]));
        }
    }
    EXPECT_LE(peak, 2.25f); // the repeats' ceiling, the fresh input's 0.25 on top
    EXPECT_GT(peak, 1.0f);
    synth_dsp_pingpong_attach(&core, ring.data());
    peak = 0.0f;
    for (int b = 0; b < 300; ++b)
    {
        std::fill(std::begin(l), std::end(l), 0.25f);
        std::fill(std::begin(r), std::end(r), -0.25f);
        if (b % 10 == 3)
            (b % 20 == 3 ? l : r)[0] = b % 30 == 3 ? -inf : inf;
        synth_dsp_pingpong_process(&core, l, r, 0.0f, 1.0f, 0.0f);
        for (int i = 0; i < synth_block_size; ++i)
        {
            ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << "ping-pong, block " << b << " sample " << i;
            peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
        }
    }
    EXPECT_LE(peak, 2.0f);
    EXPECT_GT(peak, 1.0f);
}

namespace {

// The ping-pong core stepped sample by sample, each read and write in turn
// and each write bounded as it is made, as its structure reads: the core
// runs a block at a time and bounds the block's writes afterwards.
struct PingPongReference
{
    std::vector<float> line_l = std::vector<float>(synth_dsp_delay_line_length),
                       line_r = std::vector<float>(synth_dsp_delay_line_length);
    float delay = 0.0f, gain = 0.0f, dl = 0.0f, dr = 0.0f;
    int w = 0;
    bool first = true;

    void process(float* l, float* r, float time, float feedback, float damping)
    {
        constexpr int length = synth_dsp_delay_line_length;
        const float target_delay = std::clamp(time * float(length), synth_dsp_delay_line_min_delay, float(length));
        if (first)
        {
            first = false;
            delay = target_delay;
            gain = feedback;
        }
        for (int k = 0; k < synth_block_size; ++k)
        {
            delay = synth_dsp_glide(delay, target_delay, synth_dsp_delay_time_glide);
            gain = synth_dsp_glide(gain, feedback * feedback, synth_dsp_fx_glide_sample);
            const float sl = synth_dsp_ring_read(line_l.data(), length, float(w), delay);
            const float sr = synth_dsp_ring_read(line_r.data(), length, float(w), delay);
            dl = (dl - sl) * damping + sl;
            dr = (dr - sr) * damping + sr;
            line_l[size_t(w)] = synth_loop_bound(dr * gain + l[k]);
            line_r[size_t(w)] = synth_loop_bound(dl * gain + r[k]);
            l[k] = dl;
            r[k] = dr;
            w = (w + 1) % length;
        }
    }
};

} // namespace

// At delays from one block to two, where the bound after the block makes the
// block's last sample again, the core plays what the sample-by-sample order
// plays: loud, different inputs on the two sides push both lines over the
// knee, and each side's remade sample feeds the other line.
TEST(PingPong, BlockPathMatchesSampleOrderOverTheKnee)
{
    for (int delay : {48, 49, 56, 64, 71, 80, 88, 95})
        for (float damping : {0.0f, 0.6f})
        {
            SCOPED_TRACE(testing::Message() << "delay " << delay << ", damping " << damping);
            std::vector<float> memory(synth_dsp_pingpong_bytes / sizeof(float));
            synth_dsp_pingpong_core_t core {};
            synth_dsp_pingpong_attach(&core, memory.data());
            PingPongReference reference;
            const float time = float(delay) / float(synth_dsp_delay_line_length);
            int remade = 0;
            for (int b = 0; b < 200; ++b)
            {
                float l[block], r[block], ref_l[block], ref_r[block];
                for (size_t i = 0; i < block; ++i)
                {
                    const size_t n = size_t(b * block + i);
                    l[i] = ref_l[i] = 0.9f * FxRig::noise(n);
                    r[i] = ref_r[i] = -0.7f * FxRig::noise(n + 100000);
                }
                synth_dsp_pingpong_process(&core, l, r, time, 1.0f, damping);
                reference.process(ref_l, ref_r, time, 1.0f, damping);
                for (size_t i = 0; i < block; ++i)
                {
                    ASSERT_EQ(l[i], ref_l[i]) << "left, block " << b << " sample " << i;
                    ASSERT_EQ(r[i], ref_r[i]) << "right, block " << b << " sample " << i;
                }
                bool over = false;
                for (int i = 1; i <= int(block); ++i)
                {
                    const size_t at = size_t((reference.w - i + synth_dsp_delay_line_length) % synth_dsp_delay_line_length);
                    over = over || std::fabs(reference.line_l[at]) > 1.0f || std::fabs(reference.line_r[at]) > 1.0f;
                }
                remade += over;
            }
            EXPECT_TRUE(std::equal(reference.line_l.begin(), reference.line_l.end(), core.line_l));
            EXPECT_TRUE(std::equal(reference.line_r.begin(), reference.line_r.end(), core.line_r));
            EXPECT_GT(remade, 20) << "the lines must run over the knee";
        }
}
