// What a voice leaves behind: the DC it passes at any setting of any
// oscillator kind, the tail after the note of every oscillator kind and of
// every effect kind over a plain oscillator, and the fade of the kinds that
// shape their own amplitude. The kinds come from the registries, so a kind
// added later is covered from its first line there.
#include "engine/fx/fx_registry.h"
#include "engine/osc/osc_registry.h"
#include "engine/dsp_common.h"
#include "engine/random.h"
#include "engine_harness.h"
#include "fx_rig.h"
#include "patch/catalogue.h"
#include "patch_fixtures.h"
#include "registered_kinds.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using test_patches::set;

using test_kinds::effect_kinds;
using test_kinds::kind_t;
using test_kinds::oscillator_kinds;

std::string kind_name(const ::testing::TestParamInfo<kind_t>& info)
{
    return info.param.name;
}

// Under the sanitizers the renders run many times slower: they take fewer
// keys and settings there, the plain build takes them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool thorough = false;
#else
constexpr bool thorough = true;
#endif

constexpr double silence = 1e-4; // -80 dBFS
constexpr uint32_t tail_limit_ms = 7000;

// The default patch with `kind` in oscillator slot 0 at its default bytes
// and the reverb bypassed: the velocity envelope has no release, and
// expression drives the oscillator's level.
metapatch_t oscillator_patch(uint8_t kind)
{
    metapatch_t p = EngineHarness::empty_patch();
    set(&p, metapatch_section_osc, 0, 0, kind);
    set(&p, metapatch_section_general, metapatch_block_reverb, 0, 1);
    return p;
}

bool any_voice_active(const EngineHarness& h)
{
    for (int j = 0; j < synth_voice_count; ++j)
        if (h.engine->voice_active[j])
            return true;
    return false;
}

double peak_level(const std::vector<float>& y)
{
    double p = 0.0;
    for (float x : y)
        p = std::max(p, double(std::fabs(x)));
    return p;
}

// Both channels of ms blocks, one after the other.
std::vector<float> render_both(EngineHarness& h, uint32_t ms)
{
    std::vector<float> y;
    y.reserve(size_t(ms) * 2 * synth_block_size);
    float l[synth_block_size], r[synth_block_size];
    for (uint32_t i = 0; i < ms; ++i)
    {
        h.render_block(l, r);
        y.insert(y.end(), l, l + synth_block_size);
        y.insert(y.end(), r, r + synth_block_size);
    }
    return y;
}

struct tail_t
{
    int silent_ms;    // after the note-off until the output stays below -80 dBFS; -1 if it never does
    bool idle;        // every voice idle at the end
    double held_peak; // while the note was held
};

// A note of `key` held 1 s and released, the engine rendered 10 s in all.
tail_t tail_after_note(const metapatch_t& patch, uint8_t key)
{
    EngineHarness h;
    h.patch = patch;
    h.render(40); // the start mute
    h.send({0x90, key, 100});
    const std::vector<float> held = render_both(h, 1000);
    h.send({0x80, key, 0});
    constexpr uint32_t after_ms = 9000;
    const std::vector<float> after = render_both(h, after_ms);
    tail_t t {};
    t.held_peak = peak_level(held);
    t.silent_ms = 0;
    for (size_t i = after.size(); i-- > 0;)
        if (std::fabs(after[i]) >= silence)
        {
            const int ms = int(i / (2 * synth_block_size)) + 1;
            t.silent_ms = ms >= int(after_ms) ? -1 : ms;
            break;
        }
    t.idle = !any_voice_active(h);
    return t;
}

void expect_falls_silent(const tail_t& t, const std::string& what)
{
    EXPECT_GE(t.silent_ms, 0) << what << ": still sounding 9 s after the note";
    EXPECT_LE(t.silent_ms, int(tail_limit_ms)) << what;
    EXPECT_TRUE(t.idle) << what << ": a voice is still active 9 s after the note";
}

class OscillatorTail : public ::testing::TestWithParam<kind_t>
{
};

TEST_P(OscillatorTail, FallsSilentAndItsVoiceGoesIdle)
{
    const kind_t k = GetParam();
    const metapatch_t patch = oscillator_patch(k.number);
    // The integer resonators of the struck kinds can settle off zero at some
    // keys and not at others.
    const std::vector<uint8_t> keys = thorough ? std::vector<uint8_t> {24, 48, 72, 96} : std::vector<uint8_t> {48};
    for (uint8_t key : keys)
        expect_falls_silent(tail_after_note(patch, key), std::string(k.name) + " key " + std::to_string(key));
}

INSTANTIATE_TEST_SUITE_P(Registered, OscillatorTail, ::testing::ValuesIn(oscillator_kinds()), kind_name);

class EffectTail : public ::testing::TestWithParam<kind_t>
{
};

// Every effect at its default bytes, fed by a sawtooth.
TEST_P(EffectTail, FallsSilentAndItsVoiceGoesIdle)
{
    const kind_t k = GetParam();
    metapatch_t patch = oscillator_patch(synth_osc_kind_sawtooth);
    set(&patch, metapatch_section_fx, 0, 0, k.number);
    const tail_t t = tail_after_note(patch, 48);
    EXPECT_GT(t.held_peak, 0.01) << k.name << " passes nothing";
    expect_falls_silent(t, k.name);
}

INSTANTIATE_TEST_SUITE_P(Registered, EffectTail, ::testing::ValuesIn(effect_kinds()), kind_name);

// A sawtooth through the formant filter alone, at settings and keys where
// its 16-bit resonators, once nothing reached them any more, settled in a
// limit cycle that sang on at -70 dBFS and kept the voice from going idle.
TEST(FormantFilterTail, FallsSilentAndItsVoiceGoesIdle)
{
    struct Case
    {
        uint8_t vowel, age, dry_wet, key;
    };
    for (const Case& c : {Case {40, 60, 127, 48}, Case {0, 0, 127, 36}, Case {0, 0, 23, 60}, Case {100, 0, 127, 72},
                          Case {127, 127, 127, 60}})
    {
        metapatch_t patch = oscillator_patch(synth_osc_kind_sawtooth);
        set(&patch, metapatch_section_fx, 0, 0, synth_fx_kind_formant_filter);
        set(&patch, metapatch_section_fx, 0, synth_dsp_fx_formant_filter::dry_wet, c.dry_wet);
        set(&patch, metapatch_section_fx, 0, synth_dsp_fx_formant_filter::vowel, c.vowel);
        set(&patch, metapatch_section_fx, 0, synth_dsp_fx_formant_filter::age, c.age);
        expect_falls_silent(tail_after_note(patch, c.key),
                            "vowel " + std::to_string(c.vowel) + " age " + std::to_string(c.age) + " dry/wet " +
                                std::to_string(c.dry_wet) + " key " + std::to_string(c.key));
    }
}

// ---- What an effect leaves once its input stops -------------------------------

class EffectResidue : public ::testing::TestWithParam<kind_t>
{
};

// Every effect at its default bytes, fed for a second with noise and with
// tones (both buses) at a loud, a quiet and a faint level, then silence: what
// it leaves that a voice passes (its output through the voice's DC blocker)
// falls below -110 dBFS within 10 s. A state that sustains itself with no
// input, such as a limit cycle of integer arithmetic or a rounding that never
// reaches zero, would hold a released voice for ever.
TEST_P(EffectResidue, FallsBelowMinus110DbfsOnceTheInputStops)
{
    const kind_t k = GetParam();
    const std::vector<float> levels = thorough ? std::vector<float> {1.0f, 1e-2f, 1e-3f} : std::vector<float> {1e-2f};
    for (float level : levels)
        for (float hz : {0.0f, 110.0f, 440.0f, 1500.0f}) // 0: noise
        {
            FxRig rig(k.number);
            std::mt19937 rng(k.number);
            std::uniform_real_distribution<float> noise(-level, level);
            const float w = 2.0f * float(M_PI) * hz / 48000.0f;
            const auto input = [&](size_t n) { return hz == 0.0f ? noise(rng) : level * std::sin(w * float(n)); };
            rig.run(48000, input, input);
            synth_dc_blocker_t dc_main {}, dc_aux {};
            double left = 0.0;
            constexpr int seconds = 10;
            for (int b = 0; b < seconds * 1000; ++b)
            {
                rig.block(nullptr, nullptr);
                synth_dc_block_pair(dc_main, dc_aux, rig.main, rig.aux);
                if (b >= (seconds - 1) * 1000)
                    for (int i = 0; i < synth_block_size; ++i)
                        left = std::max({left, double(std::fabs(rig.main[i])), double(std::fabs(rig.aux[i]))});
            }
            EXPECT_LT(signal_measure::db(left), -110.0)
                << k.name << " after " << (hz == 0.0f ? std::string("noise") : std::to_string(int(hz)) + " Hz")
                << " at " << signal_measure::db(level) << " dBFS";
        }
}

INSTANTIATE_TEST_SUITE_P(Registered, EffectResidue, ::testing::ValuesIn(effect_kinds()), kind_name);

// ---- DC ---------------------------------------------------------------------

struct setting_t
{
    std::vector<std::pair<uint8_t, uint8_t>> bytes; // byte, value
    std::string what;
};

// The settings a kind's DC is read at: its defaults; each model byte at its
// lowest and its highest value, each choice at each of its first eight
// values; all model bytes at their lowest and all at their highest; and
// `randoms` random settings. Trigger choices keep their defaults, so that
// the struck kinds sound.
std::vector<setting_t> dc_settings(uint8_t kind, std::mt19937& rng, int randoms)
{
    const metapatch_module_t* module = metapatch_module_of_kind(metapatch_section_osc, kind);
    std::vector<const metapatch_param_t*> continuous, choices;
    bool pitched = false;
    for (uint64_t i = 0; module != nullptr && i < module->param_count; ++i)
        pitched = pitched || module->params[i].type->role == metapatch_role_pitch_source;
    for (uint64_t i = 0; module != nullptr && i < module->param_count; ++i)
    {
        const metapatch_param_t& p = module->params[i];
        if (p.index < (pitched ? 4 : 1) || p.type->role == metapatch_role_trigger_source)
            continue;
        (p.type->kind == metapatch_type_kind_choices ? choices : continuous).push_back(&p);
    }
    auto named = [](const metapatch_param_t* p, int v) { return std::string(p->id) + "=" + std::to_string(v); };
    std::vector<setting_t> out = {{{}, "defaults"}};
    for (const metapatch_param_t* p : continuous)
        for (uint8_t v : {p->type->min, p->type->max})
            out.push_back({{{p->index, v}}, named(p, v)});
    for (const metapatch_param_t* p : choices)
        for (int v = p->type->min; v <= p->type->max && v < p->type->min + 8; ++v)
            out.push_back({{{p->index, uint8_t(v)}}, named(p, v)});
    setting_t lowest {{}, "all lowest"}, highest {{}, "all highest"};
    for (const metapatch_param_t* p : continuous)
    {
        lowest.bytes.push_back({p->index, p->type->min});
        highest.bytes.push_back({p->index, p->type->max});
    }
    out.push_back(lowest);
    out.push_back(highest);
    for (int r = 0; r < randoms; ++r)
    {
        setting_t s {{}, "random"};
        for (const auto& list : {continuous, choices})
            for (const metapatch_param_t* p : list)
            {
                const uint8_t v = uint8_t(p->type->min + rng() % (p->type->max - p->type->min + 1));
                s.bytes.push_back({p->index, v});
                s.what += " " + named(p, v);
            }
        out.push_back(s);
    }
    return out;
}

// The kind's patch with the setting's bytes.
metapatch_t setting_patch(uint8_t kind, const setting_t& s)
{
    metapatch_t p = oscillator_patch(kind);
    for (const auto& [byte, value] : s.bytes)
        set(&p, metapatch_section_osc, 0, byte, value);
    return p;
}

// The mean of y[from, from + 2 s) under a Blackman-Harris window: a
// component 2 Hz or more from 0 leaks nothing measurable in, so what the
// mean shows is DC, not the sub-audio wander of a noise or an alias.
double dc_of(const std::vector<float>& y, size_t from)
{
    constexpr size_t n = 2 * 48000;
    static const std::vector<double> window = [] {
        std::vector<double> w(n);
        for (size_t i = 0; i < n; ++i)
        {
            const double x = 2.0 * M_PI * double(i) / double(n);
            w[i] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        }
        return w;
    }();
    double sum = 0.0, weight = 0.0;
    for (size_t i = 0; i < n && from + i < y.size(); ++i)
    {
        sum += window[i] * double(y[from + i]);
        weight += window[i];
    }
    return sum / weight;
}

class OscillatorDc : public ::testing::TestWithParam<kind_t>
{
};

// A note at full velocity held for 2.4 s at each setting and key; its DC
// is read over its first 2 s and its last 2 s, on both channels.
TEST_P(OscillatorDc, StaysBelowMinus40DbfsAtEverySetting)
{
    const kind_t k = GetParam();
    std::mt19937 rng(k.number);
    std::vector<setting_t> settings = dc_settings(k.number, rng, thorough ? 3 : 0);
    if (!thorough)
        settings = {settings.front(), settings[settings.size() - 2], settings.back()}; // defaults, all lowest, all highest
    // Settings once found to give a full-scale DC and no sound.
    if (k.number == synth_osc_kind_vemla_vosm)
        settings.push_back({{{4, 11}}, "formant2=11"});
    EngineHarness h;
    h.render(40);
    double worst = 0.0;
    std::string worst_what;
    for (const setting_t& s : settings)
    {
        h.patch = setting_patch(k.number, s);
        // The lowest and the highest key, where the DC of most kinds is
        // largest; the defaults also in the middle.
        std::vector<uint8_t> keys = {24, 108};
        if (&s == &settings.front())
            keys.push_back(60);
        for (uint8_t key : keys)
        {
            h.send({0x90, key, 127});
            const auto [l, r] = h.render(2400);
            // From the note's start (its onset too) and once it is steady.
            const size_t late = 400 * synth_block_size;
            for (double d : {dc_of(l, 0), dc_of(r, 0), dc_of(l, late), dc_of(r, late)})
                if (std::fabs(d) > std::fabs(worst))
                {
                    worst = d;
                    worst_what = s.what + ", key " + std::to_string(key);
                }
            // The next note takes another voice; what this one leaves after
            // its note-off has died away long before the next reading.
            h.send({0x80, key, 0});
        }
    }
    EXPECT_LT(std::fabs(worst), 0.01) << k.name << ": " << signal_measure::db(std::fabs(worst)) << " dBFS at "
                                      << worst_what;
}

INSTANTIATE_TEST_SUITE_P(Registered, OscillatorDc, ::testing::ValuesIn(oscillator_kinds()), kind_name);

// ---- Every setting sounds -----------------------------------------------------

// Settings and keys where a kind is silent on purpose or by a measured fault
// still open, with the measured level: `what` names the setting ("" for
// every setting), keys outside lowest..highest are not read.
struct quiet_setting_t
{
    const char* kind;
    const char* what;
    int lowest, highest;
    const char* why;
};
constexpr quiet_setting_t quiet_settings[] = {
    {"synth_dsp_osc_brass", "", 47, 86, "it is given no breath outside keys 47..86 (-79 to -203 dBFS there)"},
    {"synth_dsp_osc_windaro", "", 36, 96,
     "outside the keys its voicings speak: -89 to -106 dBFS at key 24, -93 at key 108 (presets 2, 3)"},
    {"synth_dsp_osc_tonewheel_organ", "", 24, 96, "its wheels end at key 96 (preset 127: -82.5 dBFS at key 108)"},
    {"synth_dsp_osc_tonewheel_organ", "gain=0", 0, -1, "gain is its volume"},
    {"synth_dsp_osc_tonewheel_organ", "all lowest", 0, -1, "gain is its volume"},
    {"synth_dsp_osc_vemla_vosm", "all lowest", 0, 60,
     "its formants at their lowest lie six octaves and more under the note, where the window leaves the wave next to "
     "its own mean: -78 dBFS at key 72, 12 dB less each octave up"},
};

class OscillatorAudible : public ::testing::TestWithParam<kind_t>
{
};

// No setting of a kind's own bytes silences it: at its defaults, with all
// model bytes at their lowest and all at their highest, and at each choice,
// a note at full velocity at keys 24..108 has a 20 ms stretch in its first
// half second louder than -70 dBFS, some 60 dB under a plain sine's note.
TEST_P(OscillatorAudible, EverySettingMakesASoundAtEveryKey)
{
    const kind_t k = GetParam();
    std::mt19937 rng(k.number);
    const std::vector<setting_t> settings = dc_settings(k.number, rng, 0);
    EngineHarness h;
    h.render(40);
    double quietest = 1.0;
    std::string quietest_what;
    for (const setting_t& s : settings)
    {
        h.patch = setting_patch(k.number, s);
        for (int key = 24; key <= 108; key += thorough ? 12 : 42)
        {
            bool excused = false;
            for (const quiet_setting_t& q : quiet_settings)
                excused = excused || (std::strcmp(k.name, q.kind) == 0 && (*q.what == 0 || s.what == q.what) &&
                                      (key < q.lowest || key > q.highest));
            if (excused)
                continue;
            synth_random_seed(uint32_t(key));
            h.send({0x90, uint8_t(key), 127});
            const auto [l, r] = h.render(500);
            h.send({0x80, uint8_t(key), 0});
            h.render(100);
            double loudest = 0.0;
            for (size_t from = 0; from + 960 <= l.size(); from += 480)
                loudest = std::max({loudest, signal_measure::rms_between(l, from, from + 960),
                                    signal_measure::rms_between(r, from, from + 960)});
            if (loudest < quietest)
            {
                quietest = loudest;
                quietest_what = s.what + ", key " + std::to_string(key);
            }
        }
    }
    EXPECT_GT(signal_measure::db(quietest), -70.0) << k.name << ": " << signal_measure::db(quietest) << " dBFS at "
                                                   << quietest_what;
}

INSTANTIATE_TEST_SUITE_P(Registered, OscillatorAudible, ::testing::ValuesIn(oscillator_kinds()), kind_name);

// What of y moves a woofer under 20 Hz: the mean over one period of the key
// (which holds nothing of a steady note, however low) through a
// fourth-order Butterworth low-pass at 20 Hz.
std::vector<double> below_20_hz(const std::vector<float>& y, int key)
{
    const size_t period = size_t(std::lround(48000.0 / signal_measure::note_hz(key)));
    std::vector<double> z(y.size());
    double sum = 0.0;
    for (size_t i = 0; i < y.size(); ++i)
    {
        sum += y[i] - (i >= period ? y[i - period] : 0.0f);
        z[i] = sum / double(period);
    }
    const double k = std::tan(M_PI * 20.0 / 48000.0);
    for (double q : {0.5411961001461969, 1.3065629648763766})
    {
        const double norm = 1.0 / (1.0 + k / q + k * k);
        const double b0 = k * k * norm, a1 = 2.0 * (k * k - 1.0) * norm, a2 = (1.0 - k / q + k * k) * norm;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : z)
        {
            const double out = b0 * (v + 2.0 * x1 + x2) - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return z;
}

// The largest reading under 20 Hz of a note at full velocity at `key` in
// h's patch, in its first 400 ms or the 400 ms after its note-off, above
// what the held note itself has there (a noise's own lowest band is no
// thump). The first 50 ms and a period after each event are left out: the
// note's own first and last period are read by the click tests.
struct thump_t
{
    double level = 0.0;
    bool at_note_off = false;
};

thump_t thump_of(EngineHarness& h, int key)
{
    h.render(200); // what the last note left has settled
    synth_random_seed(uint32_t(key)); // the noisy kinds read alike however many notes came before
    h.send({0x90, uint8_t(key), 127});
    const auto [l, r] = h.render(400);
    h.send({0x80, uint8_t(key), 0});
    const auto [lo, ro] = h.render(400);
    thump_t worst;
    const size_t settle = 50 * 48 + size_t(48000.0 / signal_measure::note_hz(key));
    for (const auto& [on, off] : {std::pair {l, lo}, std::pair {r, ro}})
    {
        std::vector<float> y = on;
        y.insert(y.end(), off.begin(), off.end());
        const std::vector<double> low = below_20_hz(y, key);
        double held = 0.0;
        for (size_t i = 250 * 48; i < on.size(); ++i)
            held = std::max(held, std::fabs(low[i]));
        for (size_t i = 0; i < low.size(); ++i)
            if ((i >= settle && i < on.size()) || i >= on.size() + settle)
                if (std::fabs(low[i]) - 1.41 * held > worst.level)
                    worst = {std::fabs(low[i]) - 1.41 * held, i >= on.size()};
    }
    return worst;
}

// Kinds whose start or end still thumps, each with its measured excess in dB
// and where (the largest of the plain and the sanitizer builds, whose keys
// and arithmetic differ, and whose noises therefore draw differently). The
// allowance is the measured figure and 1 to 1.5 dB, so a kind that thumps
// more fails.
// - The strike at its lowest timbre and mallet plays its softest hit 35
//   semitones down: the hit's body lands at 8-11 Hz, and what is left of it
//   through the 25 Hz high-pass of the kinds with no period is its 20-35 Hz
//   part, the audible bottom of that sound.
// - Noise kinds whose start is their noise's own: vemla_nois, vemla_clkn
//   (a stepped wave whose cycle lies under the note starts off centre, as a
//   sine's first half period does, by more), vemla_clou (at its lowest
//   density four long grains of the note start together, each short of
//   whole cycles) and vemla_qpsk (its carrier starts at whatever phase it
//   has), and vemla_wlin, whose low keys the mean over the period left no
//   better.
// - The brass growling: the growl three octaves down makes its period eight
//   of the note's, and its DC takes eight periods to go.
// - Melodica, sync, square and virtual analog only at keys 33-48, where the
//   limit is what a sine's own start leaves: the mean over the period, whose
//   window holds the silence before the note for its first period, takes a
//   part of that period off.
struct thump_allowance_t
{
    const char* kind;
    double db;
    const char* where;
};
constexpr thump_allowance_t thump_allowances[] = {
    {"synth_dsp_osc_strike", 17.5, "all lowest, key 96 at note-on: -23.8 dBFS"},
    {"synth_dsp_osc_vemla_nois", 3.5, "all lowest, key 60 at note-on: -37.5 dBFS"},
    {"synth_dsp_osc_vemla_clkn", 8.5, "all highest, key 60 at note-on: -32.9 dBFS"},
    {"synth_dsp_osc_vemla_qpsk", 7.0, "all highest, key 48 at note-on: -34.4 dBFS (sanitizer build)"},
    {"synth_dsp_osc_vemla_clou", 8.6, "defaults, key 51 at note-on: -32.9 dBFS"},
    {"synth_dsp_osc_vemla_wlin", 2.1, "all lowest, key 30 at note-on: -31.7 dBFS"},
    {"synth_dsp_osc_brass", 9.2, "all highest, key 66 at note-on: -32.1 dBFS"},
    {"synth_dsp_osc_melodica", 3.2, "all highest, key 42 at note-off: -36.6 dBFS"},
    {"synth_dsp_osc_vemla_sync", 4.1, "all lowest, key 48 at note-on: -37.4 dBFS"},
    {"synth_dsp_osc_square", 1.9, "defaults, key 42 at note-on: -38.2 dBFS"},
    {"synth_dsp_osc_va", 1.8, "all lowest, key 42 at note-on: -38.3 dBFS"},
};

class OscillatorThump : public ::testing::TestWithParam<kind_t>
{
};

// A note's start and its end move no woofer: under 20 Hz, the first 400 ms
// of a note at full velocity and the 400 ms after its note-off stay below
// -40 dBFS, at the kind's defaults over keys 24..108 in steps of 3, and with
// all its model bytes at their lowest and at their highest. A kind whose
// wave carries DC would pass the step of its start and its stop through the
// 2 Hz blockers. Low keys allow what a sine's own start and end leave there
// (a wave that starts at a zero crossing spends its first half period on one
// side), with 6 dB to spare: -30 dBFS at key 24.
TEST_P(OscillatorThump, StaysBelowMinus40DbfsUnder20HzAtNoteOnAndNoteOff)
{
    const kind_t k = GetParam();
    static const std::vector<double> sine_thump = [] {
        std::vector<double> out(128, 0.0);
        EngineHarness h;
        h.patch = oscillator_patch(synth_osc_kind_sine);
        h.render(40);
        for (int key = 24; key <= 108; ++key)
            out[key] = thump_of(h, key).level;
        return out;
    }();
    std::mt19937 rng(k.number);
    // The defaults, all model bytes lowest and all highest, and each choice
    // at each of its first eight values.
    std::vector<setting_t> settings = dc_settings(k.number, rng, 0);
    const metapatch_module_t* module = metapatch_module_of_kind(metapatch_section_osc, k.number);
    const auto not_a_choice = [&](const setting_t& s) {
        for (uint64_t i = 0; module != nullptr && i < module->param_count; ++i)
            if (module->params[i].index == s.bytes[0].first)
                return module->params[i].type->kind != metapatch_type_kind_choices;
        return true;
    };
    settings.erase(std::remove_if(settings.begin() + 1, settings.end() - 2, not_a_choice), settings.end() - 2);
    EngineHarness h;
    h.render(40);
    double worst = -1000.0;
    std::string worst_what;
    for (const setting_t& s : settings)
    {
        h.patch = oscillator_patch(k.number);
        for (const auto& [byte, value] : s.bytes)
            set(&h.patch, metapatch_section_osc, 0, byte, value);
        const int step = &s == &settings.front() ? 3 : (thorough && &s >= &settings[settings.size() - 2] ? 6 : 12);
        for (int key = 24; key <= 108; key += step)
        {
            const thump_t t = thump_of(h, key);
            const double over = signal_measure::db(t.level) - std::max(-40.0, signal_measure::db(2.0 * sine_thump[key]));
            if (over > worst)
            {
                worst = over;
                worst_what = s.what + ", key " + std::to_string(key) + (t.at_note_off ? " at note-off: " : " at note-on: ") +
                             std::to_string(signal_measure::db(t.level)) + " dBFS";
            }
        }
    }
    double allowed = 0.0;
    for (const thump_allowance_t& a : thump_allowances)
        if (k.name == a.kind)
            allowed = a.db;
    EXPECT_LT(worst, allowed) << k.name << ": " << worst << " dB over the limit at " << worst_what;
}

INSTANTIATE_TEST_SUITE_P(Registered, OscillatorThump, ::testing::ValuesIn(oscillator_kinds()), kind_name);

// What the DC blocking costs the sound: a sine a shade above 20 Hz passes
// within 0.1 dB (a full-velocity sine at full level is 0.5 on each side),
// and a constant at the audio input does not pass at all.
TEST(VoiceDc, PassesEverythingAbove20HzAndNoConstant)
{
    EngineHarness h;
    h.patch = oscillator_patch(synth_osc_kind_sine);
    h.render(40);
    h.send({0x90, 16, 127}); // 20.6 Hz
    const auto [l, r] = h.render(3000);
    const double amplitude = signal_measure::windowed_amplitude(l, 1000 * synth_block_size, signal_measure::note_hz(16));
    EXPECT_NEAR(signal_measure::db(amplitude / 0.5), 0.0, 0.1);

    EngineHarness input;
    metapatch_t p = EngineHarness::empty_patch();
    set(&p, metapatch_section_osc, 0, 0, 0);
    set(&p, metapatch_section_general, metapatch_block_mix_main, 3, 127); // audio input level
    set(&p, metapatch_section_general, metapatch_block_mix_main, 7, 1);   // the left input
    set(&p, metapatch_section_general, metapatch_block_reverb, 0, 1);
    input.patch = p;
    const std::vector<float> constant(synth_block_size, 0.5f);
    input.input_left = input.input_right = constant.data();
    input.send({0x90, 60, 100});
    const auto [il, ir] = input.render(3000);
    EXPECT_GT(peak_level(il), 0.1) << "the input's onset passes";
    EXPECT_LT(std::fabs(dc_of(il, 1000 * synth_block_size)), 1e-4);
}

// ---- Kinds that shape their own amplitude ------------------------------------

std::vector<kind_t> own_amplitude_kinds()
{
    alignas(64) static uint8_t slot[synth_osc_slot_memory];
    alignas(64) static uint8_t work[synth_osc_work_memory];
    std::vector<kind_t> kinds;
    for (const kind_t& k : oscillator_kinds())
    {
        synth_dsp_osc* osc = synth_dsp_osc_create(k.number, slot, work);
        if (osc != nullptr && osc->shapes_own_amplitude())
            kinds.push_back(k);
        if (osc != nullptr)
            osc->~synth_dsp_osc();
    }
    return kinds;
}

constexpr size_t before_event_ms = 40; // a window and the longest period (key 24) before the event

// The largest fall, in dB, of the level in the 4 ms up to one millisecond
// against the 4 ms up to the millisecond before, over the 60 ms after the
// event that y holds 40 ms in: the fall of the sound that played before it,
// while that stands between 1/1000 of its level and twice it (a new strike
// above it falls as it pleases). A sound below -60 dBFS before the event (a
// struck kind long decayed) has nothing to cut. A note whose period is
// longer than a millisecond ripples from one window to the next with its
// waveform: each window is set against the one a whole period earlier
// instead, and the fall over that period, less what a fall of twice the
// voice's ramp (4.8 dB a millisecond) takes over its length beyond the
// first millisecond, counts.
double fastest_fall_db(const std::vector<float>& y, size_t period = synth_block_size)
{
    auto level = [&y](size_t from, size_t to) {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += double(y[i]) * y[i];
        return std::sqrt(sum / double(to - from));
    };
    constexpr size_t window = 4 * synth_block_size, event = before_event_ms * synth_block_size;
    const size_t back = std::max<size_t>(period, synth_block_size);
    const double allowed = 4.8 * (double(back) / synth_block_size - 1.0);
    const double start = level(0, event);
    if (start < 1e-3)
        return 0.0;
    double worst = 0.0;
    for (size_t end = event + synth_block_size; end <= event + 60 * synth_block_size; end += synth_block_size)
    {
        if (end < window + back)
            continue;
        const double now = level(end - window, end), previous = level(end - window - back, end - back);
        if (previous > 1e-3 * start && previous < 2.0 * start)
            worst = std::max(worst, signal_measure::db(previous / std::max(now, 1e-12)) - allowed);
    }
    return worst;
}

class OwnAmplitude : public ::testing::TestWithParam<kind_t>
{
};

// The voice's gain ramp takes 25 ms to fall by 60 dB, 2.4 dB a millisecond.
// A kind that shapes its own amplitude from its level may fall faster (its
// sound can follow the square of the level, and a 4 ms window ripples with
// the waveform) but never by 10 dB within a millisecond, which is a click:
// not at a note-off with no release, nor when a stolen voice's new note
// comes at a much lower velocity; at any key a player reaches, soft or hard.
TEST_P(OwnAmplitude, FadesAtNoteOffAndStealWithoutAStep)
{
    const kind_t k = GetParam();
    const int step = thorough ? 3 : 12;
    for (int key = 24; key <= 108; key += step)
        for (uint8_t velocity : {40, 100, 127})
            for (bool steal : {false, true})
            {
                EngineHarness h(synth_poly_mode_poly, steal ? 1 : 16);
                h.patch = oscillator_patch(k.number);
                h.render(40);
                h.send({0x90, uint8_t(key), velocity});
                h.render(400 - before_event_ms);
                auto [l, r] = h.render(before_event_ms);
                if (steal)
                    h.send({0x90, uint8_t(key == 108 ? 106 : key + 2), 10});
                else
                    h.send({0x80, uint8_t(key), 0});
                const auto after = h.render(60);
                l.insert(l.end(), after.first.begin(), after.first.end());
                const size_t period = size_t(std::ceil(48000.0 / signal_measure::note_hz(key)));
                EXPECT_LT(fastest_fall_db(l, period), 10.0) << k.name << " key " << key << " velocity " << int(velocity)
                                                    << (steal ? " at a steal" : " at a note-off");
            }
}

// The kinds whose strings a hand damps once the note is over, at a note-off
// with no release: the level they are given fades out as the voice's gain
// would, and until it has, the strings ring on as the held note's do. The
// hand comes after the fade, not with the note-off.
TEST(OwnAmplitudeStrings, RingOnWhileTheLevelFadesAfterANoteOff)
{
    for (uint8_t kind : {synth_osc_kind_vemla_pluk, synth_osc_kind_string_resonator})
        for (uint8_t key : {48, 72, 90})
        {
            auto play = [&](bool released) {
                synth_random_seed(3);
                EngineHarness h(synth_poly_mode_poly, 16);
                h.patch = oscillator_patch(kind);
                h.render(40);
                h.send({0x90, key, 127});
                h.render(300);
                if (released)
                    h.send({0x80, key, 0});
                return h.render(30).first;
            };
            const std::vector<float> held = play(false), released = play(true);
            const size_t from = 20 * synth_block_size;
            const double fall = signal_measure::db(signal_measure::rms(held, from) / signal_measure::rms(released, from));
            EXPECT_LT(std::fabs(fall), 0.5) << "kind " << int(kind) << ", key " << int(key);
        }
}

// The own-amplitude kinds whose trigger byte names an event: each new note
// strikes them. Not the melodica, whose trigger restarts a reed that speaks
// over tens of milliseconds (a fresh note's first 10 ms lie 40 dB under the
// sounding reed's), so a new note's start is no strike to measure.
std::vector<kind_t> struck_kinds()
{
    std::vector<kind_t> kinds;
    for (const kind_t& k : own_amplitude_kinds())
    {
        if (k.number == synth_osc_kind_melodica)
            continue;
        const metapatch_module_t* m = metapatch_module_of_kind(metapatch_section_osc, k.number);
        for (uint64_t i = 0; m != nullptr && i < m->param_count; ++i)
            if (std::strcmp(m->params[i].id, "trigger") == 0)
            {
                kinds.push_back(k);
                break;
            }
    }
    return kinds;
}

class OwnAmplitudeStrike : public ::testing::TestWithParam<kind_t>
{
};

// Struck kinds whose re-strike, measured over keys 36..96, strays further:
// what still rings of the louder note adds to a soft strike.
struct restrike_allowance_t
{
    const char* kind;
    int highest_key; // keys above it are not read
    double db;
    const char* why;
};
constexpr restrike_allowance_t restrike_allowances[] = {
    {"synth_dsp_osc_string_resonator", 96, 1.5,
     "1.2 to 1.3 dB over at keys 36..42, where the louder note still rings under the soft re-strike"},
    {"synth_dsp_osc_vemla_pluk", 96, 3.5, "a ringing pluck re-struck sounds up to 3.1 dB over (key 36, a stolen voice)"},
    {"synth_dsp_osc_vemla_drum", 96, 2.0, "a stolen drum starts up to 1.7 dB under (keys 36..54)"},
};

// A strike takes the level its note was played with at once, so it keeps
// the strength it was played with: a velocity-40 note struck on a voice that
// still sounds a velocity-127 note (the same key again in Mono, another key
// on the one voice there is) starts within 1 dB of the same note on a fresh
// voice, at keys 36..96.
TEST_P(OwnAmplitudeStrike, ARestrikeStartsAtItsOwnVelocity)
{
    const kind_t k = GetParam();
    double allowed = 1.0;
    int highest = 96;
    for (const restrike_allowance_t& a : restrike_allowances)
        if (std::strcmp(k.name, a.kind) == 0)
        {
            allowed = a.db;
            highest = a.highest_key;
        }
    struct Case
    {
        const char* what;
        synth_poly_mode_t mode;
        uint64_t polyphony;
        int below; // the key held at velocity 127 first lies this far under the struck one
    };
    auto onset_db = [&](const Case& c, int key, bool before) {
        synth_random_seed(3);
        EngineHarness h(c.mode, c.polyphony);
        h.patch = oscillator_patch(k.number);
        h.prepare_for_playing(); // a fresh voice sounds whole from its note-on
        if (before)
        {
            h.send({0x90, uint8_t(key - c.below), 127});
            h.render(2000);
        }
        synth_random_seed(5);
        h.send({0x90, uint8_t(key), 40});
        const std::vector<float> l = h.render(10).first;
        return 20.0 * std::log10(signal_measure::rms(l) + 1e-30);
    };
    for (int key = 36; key <= highest; key += thorough ? 6 : 30)
    {
        const double fresh = onset_db({"fresh", synth_poly_mode_poly, 16, 0}, key, false);
        for (const Case& c : {Case {"the same key again in Mono", synth_poly_mode_mono, 16, 0},
                              Case {"a stolen voice", synth_poly_mode_poly, 1, 5}})
            EXPECT_NEAR(onset_db(c, key, true), fresh, allowed) << k.name << ", " << c.what << ", key " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Registered, OwnAmplitudeStrike, ::testing::ValuesIn(struck_kinds()), kind_name);

INSTANTIATE_TEST_SUITE_P(Registered, OwnAmplitude, ::testing::ValuesIn(own_amplitude_kinds()), kind_name);

} // namespace
