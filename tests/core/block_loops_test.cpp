// The faster forms of per-sample work (the period mean in runs round its
// ring, the level followers and gain ramps as whole-block loops) and the
// output stage's skip over a silent voice give what the plain sample loops
// give, to the bit.
#include "engine/period_dc.h"
#include "engine/voice/voice_block.h"
#include "patch/edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

using namespace synth_voice_stage;

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_bits(const float* a, const float* b, int n = synth_block_size)
{
    return std::memcmp(a, b, sizeof(float) * size_t(n)) == 0;
}

// The period mean one sample at a time, each index wrapped round the ring.
void period_dc_by_sample(synth_period_dc_t& s, float* x, float period)
{
    constexpr uint32_t longest = synth_period_dc_t::capacity - 2;
    if (!(period >= 1.0f))
        period = 1.0f;
    else if (period > float(longest))
        period = float(longest);
    const uint32_t length = uint32_t(period);
    const float fraction = period - float(length);
    double sum = s.sum;
    uint32_t at = s.at;
    for (; s.length < length; ++s.length)
        sum += s.past[(at - s.length - 1) & synth_period_dc_t::mask];
    for (; s.length > length; --s.length)
        sum -= s.past[(at - s.length) & synth_period_dc_t::mask];
    if (!std::isfinite(sum))
    {
        std::memset(s.past, 0, sizeof s.past);
        sum = 0.0;
    }
    const double scale = 1.0 / double(period);
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float oldest = s.past[(at - length) & synth_period_dc_t::mask];
        s.past[at & synth_period_dc_t::mask] = x[i];
        ++at;
        sum += double(x[i]) - double(oldest);
        x[i] -= float((sum + double(fraction) * oldest) * scale);
    }
    s.at = at & synth_period_dc_t::mask;
    s.sum = std::fabs(sum) < 1e-20 ? 0.0 : sum;
}

} // namespace

// Windows shorter than a block (which reach into the block itself), about a
// block, long ones and the longest, out-of-range periods, periods that sweep
// and jump every block, a broken input sample; long enough for the ring to
// wrap several times.
TEST(PeriodDc, RunsRoundTheRingGiveWhatTheSampleLoopGives)
{
    struct Case
    {
        const char* name;
        std::function<float(int)> period; // of the block
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"one sample", [](int) { return 1.0f; }},
        {"3.5", [](int) { return 3.5f; }},
        {"47.99", [](int) { return 47.99f; }},
        {"48", [](int) { return 48.0f; }},
        {"48.5", [](int) { return 48.5f; }},
        {"146.3", [](int) { return 146.3f; }},
        {"longest", [](int) { return 4094.0f; }},
        {"beyond the longest", [](int) { return 9000.0f; }},
        {"below one", [](int) { return 0.3f; }},
        {"not a number", [nan](int) { return nan; }},
        {"sweeping", [](int b) { return 20.0f + 280.0f * (0.5f + 0.5f * std::sin(0.05f * float(b))); }},
        {"jumping", [](int b) { return b % 7 < 3 ? 30.25f : 2000.75f; }},
        {"jittering by a sample", [](int b) { return 145.2f + float(b % 2); }},
    };
    for (const Case& c : cases)
        for (const bool broken : {false, true})
        {
            auto blockwise = std::make_unique<synth_period_dc_t>();
            auto by_sample = std::make_unique<synth_period_dc_t>();
            std::memset(blockwise.get(), 0, sizeof(synth_period_dc_t));
            std::memset(by_sample.get(), 0, sizeof(synth_period_dc_t));
            std::mt19937 rng(7);
            std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
            size_t n = 0;
            for (int b = 0; b < 500; ++b)
            {
                alignas(16) float x[synth_block_size], y[synth_block_size];
                for (float& v : x)
                    v = 0.3f + 0.6f * std::sin(0.031f * float(n++)) + noise(rng);
                if (broken && b == 250)
                    x[17] = std::numeric_limits<float>::infinity();
                std::memcpy(y, x, sizeof x);
                const float period = c.period(b);
                synth_period_dc_block(*blockwise, x, period);
                period_dc_by_sample(*by_sample, y, period);
                ASSERT_TRUE(same_bits(x, y)) << c.name << (broken ? ", broken input" : "") << ", block " << b;
                ASSERT_EQ(blockwise->at, by_sample->at) << c.name << ", block " << b;
                ASSERT_EQ(blockwise->length, by_sample->length) << c.name << ", block " << b;
                ASSERT_EQ(std::memcmp(&blockwise->sum, &by_sample->sum, sizeof(double)), 0)
                    << c.name << ", block " << b;
            }
            EXPECT_EQ(std::memcmp(blockwise->past, by_sample->past, sizeof blockwise->past), 0) << c.name;
        }
}

// A follower's sum in sample order, and a gain ramp's end, as the sample
// loops give them: over silence of either sign, a block silent but for its
// first or last sample, tiny, ordinary and broken samples; ramps that hold,
// that end within a hair of their target (and snap to it) and that move.
TEST(VoiceBlockLoops, FollowersAndRampEndsGiveWhatTheSampleLoopsGive)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<std::pair<std::string, std::vector<float>>> blocks;
    auto add = [&](const std::string& name, const std::function<float(int)>& f) {
        std::vector<float> x(synth_block_size);
        for (int i = 0; i < synth_block_size; ++i)
            x[size_t(i)] = f(i);
        blocks.emplace_back(name, x);
    };
    add("zeros", [](int) { return 0.0f; });
    add("negative zeros", [](int) { return -0.0f; });
    add("first sample only", [](int i) { return i == 0 ? 0.25f : 0.0f; });
    add("last sample only", [](int i) { return i == synth_block_size - 1 ? -0.25f : 0.0f; });
    add("a denormal in the middle", [](int i) { return i == 20 ? 1e-40f : 0.0f; });
    add("noise", [&](int) { return noise(rng); });
    add("a broken sample", [](int i) { return i == 9 ? std::numeric_limits<float>::quiet_NaN() : 0.1f; });
    for (const auto& [name, x] : blocks)
    {
        float sum = 0.0f;
        for (int i = 0; i < synth_block_size - 1; ++i)
            sum += slow_powers.p[synth_block_size - 2 - i] * std::fabs(x[size_t(i)]);
        sum += std::fabs(x[synth_block_size - 1]);
        float state[1] = {0.37f}, expected_state = 0.37f;
        expected_state = slow_powers.p[synth_block_size - 1] * expected_state + (1.0f - slow_coefficient) * sum;
        block_t b {};
        b.activity_state = state;
        const float shown = follow(b, 0, x.data());
        EXPECT_TRUE(same_bits(state[0], expected_state)) << name << ": " << state[0] << " against " << expected_state;
        EXPECT_TRUE(same_bits(shown, display_of(expected_state))) << name;
        bool zero = true;
        for (float v : x)
            zero = zero && v == 0.0f;
        EXPECT_EQ(all_zero(x.data()), zero) << name;
    }

    const std::pair<float, float> ramps[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 1.0f},     {1.0f, 0.0f},
                                             {0.3f, 0.3f + 2e-9f},     {0.7f, 0.2f},       {1e-12f, 0.0f},
                                             {0.25f, 0.2500001f}};
    for (const ramp_powers_t* powers : {&fast_powers, &slow_powers})
        for (const auto& [from, to] : ramps)
        {
            float by_gains = from, by_state = from, g[synth_block_size];
            ramp_gains(by_gains, to, *powers, g);
            ramp_state(by_state, to, *powers);
            EXPECT_TRUE(same_bits(by_gains, by_state)) << from << " -> " << to;
        }
}

// A voice whose buses, reverb and DC blockers are silent skips the output
// stage's loops. Held against a twin that cannot skip them (its monitor
// point is set to a silent monitor block, which it copies to its outputs
// before its DC blockers, as the sum of its silent buses would be), through
// sound with DC, the long silence in which the blockers settle, its volume,
// levels, pans and reverb mix moving, and sound again, both give the same
// samples, the same level followers and the same gains.
TEST(VoiceOutput, AQuietVoiceSkippingItsLoopsPlaysOnAsOneThatRunsThem)
{
#if defined(__SSE__)
    struct Flush
    {
        unsigned saved = _mm_getcsr();
        Flush() { _mm_setcsr(saved | 0x8040); }
        ~Flush() { _mm_setcsr(saved); }
    } flush;
#endif
    struct Twin
    {
        std::unique_ptr<synth_voice_t> voice = std::make_unique<synth_voice_t>();
        std::vector<uint8_t> reverb_work = std::vector<uint8_t>(synth_reverb_work_memory + 64);
        metapatch_t patch {};
        float activity_state[28] = {};
        float activity[27] = {};
        block_t b {};
        float left[synth_block_size], right[synth_block_size];

        Twin(bool bypass, uint32_t monitor_point)
        {
            std::memset(voice.get(), 0, sizeof(synth_voice_t));
            voice->reverb_work = reverb_work.data() + (64 - reinterpret_cast<uintptr_t>(reverb_work.data()) % 64) % 64;
            synth_voice_init(voice.get());
            metapatch_init_defaults(&patch);
            patch.body[reverb_base] = bypass ? 1 : 0;
            patch.body[mix_main_base + 5] = 0; // no sends: the reverb hears nothing
            patch.body[mix_aux_base + 5] = 0;
            patch.body[mix_aux_base + 4] = 90;
            patch.body[reverb_base + 2] = 40;
            b.voice = voice.get();
            b.st = &voice->render;
            b.body = patch.body;
            b.activity_state = activity_state;
            b.activity = activity;
            b.monitor_point = monitor_point;
        }

        void block(const float* main, const float* aux)
        {
            std::memcpy(b.main, main, sizeof b.main);
            std::memcpy(b.aux, aux, sizeof b.aux);
            std::memset(b.monitor, 0, sizeof b.monitor);
            output_stage(b, left, right, 0.8f, false);
        }
    };
    for (const bool bypass : {true, false})
    {
        const std::string where = bypass ? "reverb bypassed" : "reverb on";
        Twin skipping(bypass, synth_monitor_off), running(bypass, synth_monitor_main_pre_fx);
        size_t n = 0;
        auto both = [&](bool sound, int blocks, const char* phase) {
            for (int k = 0; k < blocks; ++k)
            {
                float main[synth_block_size], aux[synth_block_size];
                for (int i = 0; i < synth_block_size; ++i, ++n)
                {
                    main[i] = sound ? 0.4f + 0.5f * std::sin(0.021f * float(n)) : 0.0f;
                    aux[i] = sound ? -0.3f + 0.2f * std::sin(0.007f * float(n)) : 0.0f;
                }
                skipping.block(main, aux);
                running.block(main, aux);
                ASSERT_TRUE(same_bits(skipping.left, running.left)) << where << ", " << phase << " block " << k;
                ASSERT_TRUE(same_bits(skipping.right, running.right)) << where << ", " << phase << " block " << k;
                ASSERT_TRUE(same_bits(skipping.activity_state, running.activity_state, 28))
                    << where << ", " << phase << " block " << k;
            }
        };
        // Sound reaches the outputs of the skipping twin only; the running
        // one copies its monitor. Both then meet in the silence.
        running.b.monitor_point = synth_monitor_off;
        both(true, 200, "sound");
        running.b.monitor_point = synth_monitor_main_pre_fx;
        both(false, 5000, "silence");
        ASSERT_EQ(skipping.voice->render.dc_left.y1, 0.0f) << where << ": the blockers never settled";
        ASSERT_EQ(skipping.voice->render.dc_right.y1, 0.0f) << where;
        for (Twin* t : {&skipping, &running})
        {
            t->patch.body[byte_volume] = 70;
            t->patch.body[mix_main_base + 4] = 30;
            t->patch.body[mix_aux_base + 4] = 127;
            t->patch.body[mix_main_base + 6] = 10;
            t->patch.body[mix_aux_base + 6] = 120;
            t->patch.body[reverb_base + 2] = 127;
        }
        both(false, 300, "silence while the settings move");
        running.b.monitor_point = synth_monitor_off;
        both(true, 200, "sound again");
        const synth_voice_render_state_t &s = skipping.voice->render, &r = running.voice->render;
        for (const auto& [a, c, name] :
             {std::make_tuple(s.volume_gain, r.volume_gain, "volume"), std::make_tuple(s.fade_gain, r.fade_gain, "fade"),
              std::make_tuple(s.level_main_gain, r.level_main_gain, "main level"),
              std::make_tuple(s.level_aux_gain, r.level_aux_gain, "aux level"),
              std::make_tuple(s.dry_wet_left, r.dry_wet_left, "reverb mix"),
              std::make_tuple(s.pan_main, r.pan_main, "main pan")})
            EXPECT_TRUE(same_bits(a, c)) << where << ", " << name;
    }
}
