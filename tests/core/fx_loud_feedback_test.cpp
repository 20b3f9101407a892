// Every effect kind at its most regenerative settings, fed a minute of loud
// input on both buses: whatever feeds back on itself (delays, chorus, phaser,
// reverb, resonant filters, grains) stays bounded near full scale rather than
// building up over the repeats.
#include "fx_rig.h"
#include "patch/catalogue.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using fx_signal::block;
constexpr int seconds = 60;
constexpr double ceiling_db = 12.0;

bool has(const char* id, const char* word)
{
    return std::strstr(id, word) != nullptr;
}

// The settings a player reaches for when they want the longest, loudest
// regeneration: every byte that looks like feedback or resonance at 127,
// fully wet, nothing damped, the longest time. Kinds whose extreme lies
// elsewhere add their bytes in `extra`.
struct extra_bytes
{
    uint8_t kind;
    std::vector<std::pair<int, int>> bytes;
};

const std::vector<extra_bytes> extras = {
    // Sharpest modes, longest ring, every mode.
    {synth_fx_kind_modal_resonator, {{6, 127}, {12, 4}}},
    {synth_fx_kind_string_resonator, {{6, 127}}},
    // The ladder and the state-variable filter resonate most at a mid cutoff.
    {synth_fx_kind_filter_svf, {{4, 64}}},
    {synth_fx_kind_filter_ladder, {{4, 64}}},
    // Fastest rate for the phaser's sweep through the input.
    {synth_fx_kind_phaser, {{4, 0}}},
};

std::vector<std::pair<int, int>> extreme_bytes(uint8_t kind)
{
    std::vector<std::pair<int, int>> bytes;
    const metapatch_module_t* m = metapatch_module_of_kind(metapatch_section_fx, kind);
    for (uint64_t p = 0; p < m->param_count; ++p)
    {
        const metapatch_param_t& q = m->params[p];
        const bool continuous = q.type->continuous != 0;
        if (has(q.id, "feedback") || has(q.id, "resonance") || has(q.id, "selfmod"))
            bytes.push_back({q.index, 127});
        else if (std::strcmp(q.id, "dry_wet") == 0 || std::strcmp(q.id, "send") == 0)
            bytes.push_back({q.index, 127});
        else if (std::strcmp(q.id, "damping") == 0 && continuous)
            bytes.push_back({q.index, 0});
        else if (std::strcmp(q.id, "time") == 0 && continuous)
            bytes.push_back({q.index, 127});
    }
    for (const extra_bytes& e : extras)
        if (e.kind == kind)
            bytes.insert(bytes.end(), e.bytes.begin(), e.bytes.end());
    return bytes;
}

// One second of input, repeated: a held chord of sawtooth waves peaking at
// full scale, whose repeats line up with every delay time that divides a
// second, or full-scale white noise.
enum class input_t
{
    saw_chord,
    noise,
};

std::vector<float> one_second(input_t kind)
{
    const size_t n = 48000;
    if (kind == input_t::noise)
        return fx_signal::noise(n, 1.0f, 99);
    std::vector<float> y(n);
    float top = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        double s = 0.0;
        for (double f : {110.0, 165.0, 220.0, 275.0})
        {
            const double ph = std::fmod(f * double(i) / 48000.0, 1.0);
            s += 2.0 * ph - 1.0;
        }
        y[i] = float(s);
        top = std::max(top, std::fabs(y[i]));
    }
    for (float& v : y)
        v /= top;
    return y;
}

double loudest_db(uint8_t kind, input_t input, const std::vector<std::pair<int, int>>& then = {})
{
    const std::vector<float> in = one_second(input);
    FxRig rig(kind);
    for (const auto& b : extreme_bytes(kind))
        rig.params[b.first] = uint8_t(b.second);
    for (const auto& b : then)
        rig.params[b.first] = uint8_t(b.second);
    rig.rebuild();
    // The tempo-synced kinds measure a clock of 120 beats per minute.
    rig.before_block = [](FxRig& r) { r.ctx.tick = uint32_t(r.samples / 1000); };
    float top = 0.0f;
    size_t at = 0;
    for (int b = 0; b < seconds * 1000; ++b)
    {
        std::memcpy(rig.main, in.data() + at, sizeof rig.main);
        std::memcpy(rig.aux, in.data() + at, sizeof rig.aux);
        at = (at + block) % in.size();
        rig.process();
        for (size_t i = 0; i < block; ++i)
            top = std::max({top, std::fabs(rig.main[i]), std::fabs(rig.aux[i])});
        if (!std::isfinite(top))
            break;
    }
    return 20.0 * std::log10(std::max(double(top), 1e-12));
}

// The reverb gives out twice its diffused input and bends only what
// circulates, so loud input comes out over the ceiling with its loop open
// (time 0): full-scale noise at +13 dB, the saw chord at +7 dB. For it the
// bound is on what the loop adds to that (measured: 4.9 and 4.5 dB; with
// nothing bent, 7.4 dB for the noise).
const std::map<uint8_t, std::vector<std::pair<int, int>>> open_loop = {{synth_fx_kind_reverb, {{4, 0}}}};
constexpr double added_max_db = 5.5;

class FxLoudFeedback : public testing::TestWithParam<uint8_t>
{
};

} // namespace

TEST_P(FxLoudFeedback, AMinuteOfLoudInputStaysWithinTwelveDecibelsOverFullScale)
{
    const uint8_t kind = GetParam();
    for (input_t input : {input_t::saw_chord, input_t::noise})
    {
        const double top = loudest_db(kind, input);
        ASSERT_TRUE(std::isfinite(top));
        const char* name = input == input_t::noise ? "noise" : "saw chord";
        const auto open = open_loop.find(kind);
        if (open == open_loop.end())
            EXPECT_LE(top, ceiling_db) << name;
        else
            EXPECT_LE(top - loudest_db(kind, input, open->second), added_max_db) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Registered, FxLoudFeedback, testing::ValuesIn(every_fx_kind()),
                         [](const testing::TestParamInfo<uint8_t>& info) {
                             return std::string(metapatch_module_of_kind(metapatch_section_fx, info.param)->id);
                         });

// What the delay's, the chorus's and the reverb's loops bend is what
// circulates in them, never the fresh input: a loud sine through them with
// no feedback comes out without a third harmonic, and a full-scale one
// through the reverb at its default time too.
TEST(FxFeedbackLimit, LeavesFreshInputAlone)
{
    struct Case
    {
        uint8_t kind;
        std::vector<std::pair<int, int>> bytes;
        float amplitude;
    };
    const std::vector<Case> cases = {
        {synth_fx_kind_delay, {{2, 127}, {3, 127}, {5, 0}}, 1.5f},
        {synth_fx_kind_delay, {{2, 127}, {3, 127}, {5, 0}}, 4.0f},
        {synth_fx_kind_chorus, {{2, 127}, {3, 127}, {5, 0}}, 1.5f},
        {synth_fx_kind_chorus, {{2, 127}, {3, 127}, {5, 0}}, 4.0f},
        {synth_fx_kind_reverb, {{3, 127}, {4, 0}}, 1.5f},
        {synth_fx_kind_reverb, {{3, 127}, {4, 0}}, 4.0f},
        {synth_fx_kind_reverb, {{3, 127}, {4, 0}, {5, 127}}, 4.0f},
        {synth_fx_kind_reverb, {{3, 127}}, 1.0f},
        {synth_fx_kind_reverb, {}, 1.0f},
    };
    for (const Case& c : cases)
    {
        FxRig rig(c.kind, FxBytes::defaults, {});
        for (const auto& b : c.bytes)
            rig.params[b.first] = uint8_t(b.second);
        const float w = 2.0f * float(M_PI) * 441.0f / 48000.0f;
        const std::vector<float> y = rig.run(96000, [&](size_t n) { return c.amplitude * std::sin(w * float(n)); });
        const double first = signal_measure::windowed_amplitude(y, 48000, 441.0);
        const double third = signal_measure::windowed_amplitude(y, 48000, 1323.0);
        EXPECT_GT(first, 0.1 * c.amplitude) << int(c.kind);
        EXPECT_LT(signal_measure::db(third / first), -80.0) << int(c.kind) << " at " << c.amplitude;
    }
}
