#include "engine/module.h"
#include "engine/osc/osc_basic.h"
#include "engine/osc/osc_frame.h"
#include "engine/osc/osc_tables.h"
#include "alloc_counter.h"

#include "macro_rig.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using signal_measure::pi;

// The macro rig with byte 4 (the basic kinds' shape byte) given alone.
struct Rig : MacroRig
{
    explicit Rig(uint8_t kind, float note = 60.0f, uint8_t byte4 = 64) : MacroRig(kind, note, {byte4}) {}
};

std::unique_ptr<Rig> rig(uint8_t kind, float note = 60.0f, uint8_t byte4 = 64)
{
    auto r = std::make_unique<Rig>(kind, note, byte4);
    EXPECT_NE(r->osc, nullptr) << int(kind);
    return r;
}

// The fundamental's frequency: counted zero crossings for a first guess (the
// ringing of a corrected edge that falls near zero can add a crossing or
// two), then the fundamental's phase across the render.
double measured_frequency(const std::vector<float>& y, size_t skip)
{
    const double guess = signal_measure::frequency(y, skip, synth_sample_rate);
    size_t length = 1;
    while (2 * length <= (y.size() - skip) / 2)
        length *= 2;
    if (guess <= 0.0 || length < 2048)
        return guess;
    // A short gap first, which tolerates a guess further off, then the longest.
    const double near = signal_measure::component_frequency(y, guess, skip, length, 256, synth_sample_rate);
    return signal_measure::component_frequency(y, near, skip, length, y.size() - skip - length, synth_sample_rate);
}

using signal_measure::cents;
using signal_measure::rms;
using signal_measure::note_hz;

double high_fraction(const std::vector<float>& y, size_t skip)
{
    size_t high = 0;
    for (size_t i = skip; i < y.size(); ++i)
        high += y[i] > 0.0f;
    return double(high) / double(y.size() - skip);
}

// The target increment a context asks for.
float increment_for(float note, uint8_t semitone, uint8_t fine)
{
    Rig r(synth_osc_kind_sine, note);
    r.params[2] = semitone;
    r.params[3] = fine;
    return synth_osc_target_increment(&r.ctx);
}

struct BasicConfig
{
    uint8_t kind;
    uint8_t byte4;
    const char* name;
};

const BasicConfig basic_configs[] = {
    {synth_osc_kind_sine, 0, "sine"},
    {synth_osc_kind_triangle, 0, "triangle"},
    {synth_osc_kind_square, 64, "square"},
    {synth_osc_kind_square, 20, "square narrow"},
    {synth_osc_kind_sawtooth, 0, "sawtooth"},
    {synth_osc_kind_va, 0, "va sine"},
    {synth_osc_kind_va, 32, "va triangle"},
    {synth_osc_kind_va, 48, "va triangle/saw"},
    {synth_osc_kind_va, 64, "va sawtooth"},
    {synth_osc_kind_va, 96, "va square"},
    {synth_osc_kind_va, 127, "va pulse"},
};

} // namespace

// ---------------------------------------------------------------------------
// Tables

TEST(OscTables, PitchIncrements)
{
    EXPECT_FLOAT_EQ(pitch_increment_coarse[0], 0.00017032915f);
    EXPECT_EQ(pitch_increment_coarse[69], float(440.0 / 48000.0));
    EXPECT_FLOAT_EQ(pitch_increment_coarse[69], 0.009166667f);
    EXPECT_FLOAT_EQ(pitch_increment_coarse[128], 0.2768698f);
    for (int n = 0; n <= 128; ++n)
        EXPECT_EQ(pitch_increment_coarse[n], float(440.0 * std::exp2((n - 69) / 12.0) / 48000.0)) << n;
    for (int n = 129; n < 132; ++n)
        EXPECT_EQ(pitch_increment_coarse[n], 0.0f);
    EXPECT_EQ(std::size(pitch_increment_coarse), 132u);

    EXPECT_EQ(pitch_increment_fine[0], 1.0f);
    EXPECT_EQ(pitch_increment_fine[255], float(std::exp2(1.0 / 12.0)));
    EXPECT_FLOAT_EQ(pitch_increment_fine[255], 1.0594631f);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(pitch_increment_fine[i], float(std::exp2(i / 3060.0))) << i;
    EXPECT_EQ(std::size(pitch_increment_fine), 256u);
}

TEST(OscTables, Sine)
{
    EXPECT_EQ(std::size(sine_table_1024), 1284u);
    for (int i = 0; i <= 1280; ++i)
        EXPECT_NEAR(sine_table_1024[i], float(std::sin(2.0 * pi * i / 1024.0)), 1e-15) << i;
    for (int i = 1281; i < 1284; ++i)
        EXPECT_EQ(sine_table_1024[i], 0.0f);
    // A quarter period on is the cosine; the extra quarter repeats the first.
    for (int i = 0; i <= 1024; ++i)
        EXPECT_NEAR(sine_table_1024[i + 256], float(std::cos(2.0 * pi * i / 1024.0)), 1e-15) << i;
    EXPECT_EQ(sine_table_1024[0], 0.0f);
    EXPECT_EQ(sine_table_1024[256], 1.0f);
    EXPECT_EQ(sine_table_1024[768], -1.0f);
}

// ---------------------------------------------------------------------------
// Common frame

TEST(OscFrame, NoteAndIncrement)
{
    // Note 69 with no transposition.
    EXPECT_EQ(increment_for(69.0f, 64, 64), float(440.0 / 48000.0));
    EXPECT_FLOAT_EQ(increment_for(69.0f, 64, 64), 0.009166667f);

    // Fine 127 is exactly one semitone, 126 is 0.96875, 64 nothing.
    for (float note = 1.0f; note < 127.0f; note += 1.0f)
        EXPECT_EQ(increment_for(note, 64, 127), increment_for(note + 1.0f, 64, 64)) << note;
    Rig r(synth_osc_kind_sine, 60.0f);
    r.params[3] = 126;
    EXPECT_EQ(synth_osc_note(&r.ctx), 60.96875f);
    EXPECT_EQ(synth_osc_target_increment(&r.ctx), pitch_increment_coarse[60] * pitch_increment_fine[248]);
    r.params[3] = 64;
    EXPECT_EQ(synth_osc_note(&r.ctx), 60.0f);
    r.params[3] = 0;
    EXPECT_EQ(synth_osc_note(&r.ctx), 59.0f);

    // Semitone byte: 64 is none, each step one semitone.
    EXPECT_EQ(increment_for(60.0f, 76, 64), increment_for(72.0f, 64, 64));
    EXPECT_EQ(increment_for(60.0f, 52, 64), increment_for(48.0f, 64, 64));

    // Notes are limited to 1..127.
    EXPECT_EQ(increment_for(127.0f, 64, 64), pitch_increment_coarse[127]);
    EXPECT_EQ(increment_for(140.0f, 64, 64), pitch_increment_coarse[127]);
    EXPECT_EQ(increment_for(70.0f, 127, 127), pitch_increment_coarse[127]);
    EXPECT_EQ(increment_for(1.0f, 64, 64), pitch_increment_coarse[1]);
    EXPECT_EQ(increment_for(-20.0f, 64, 64), pitch_increment_coarse[1]);
    EXPECT_EQ(increment_for(10.0f, 0, 0), pitch_increment_coarse[1]);
    EXPECT_EQ(synth_osc_increment(std::numeric_limits<float>::quiet_NaN()), pitch_increment_coarse[1]);
    EXPECT_EQ(synth_osc_increment(std::numeric_limits<float>::infinity()), pitch_increment_coarse[127]);
    EXPECT_EQ(synth_osc_increment(-std::numeric_limits<float>::infinity()), pitch_increment_coarse[1]);
    EXPECT_EQ(synth_osc_increment(126.99999f), pitch_increment_coarse[126] * pitch_increment_fine[255]);
}

TEST(OscFrame, PitchSourceByte)
{
    Rig r(synth_osc_kind_sine);
    for (int s = 0; s < synth_pitch_source_count; ++s)
        r.pitch_sources[s] = 30.0f + float(s);
    for (int s = 0; s < synth_pitch_source_count; ++s)
    {
        r.params[1] = uint8_t(s);
        EXPECT_EQ(synth_osc_note(&r.ctx), 30.0f + float(s));
    }
    // 10 and above play source 0, "Fixed".
    for (int s : {10, 11, 127, 128, 200, 255})
    {
        r.params[1] = uint8_t(s);
        EXPECT_EQ(synth_osc_pitch_source(&r.ctx), 0);
        EXPECT_EQ(synth_osc_note(&r.ctx), 30.0f);
    }
}

TEST(OscFrame, ModulatedBytes)
{
    Rig r(synth_osc_kind_sine, 60.0f);
    r.params[2] = 0x80 | 5;
    r.slots.value[5] = 70.5f;
    EXPECT_EQ(synth_osc_note(&r.ctx), 66.5f);
    r.slots.value[5] = 140.2f; // limited to 127
    EXPECT_EQ(synth_osc_param(&r.ctx, 2), 127.0f);
    r.slots.value[5] = -3.0f; // limited to 0
    EXPECT_EQ(synth_osc_param(&r.ctx, 2), 0.0f);

    r.params[2] = 64;
    r.params[3] = 0x80 | 7;
    r.slots.value[7] = 1e30f; // fine at 127: one semitone
    EXPECT_EQ(synth_osc_note(&r.ctx), 61.0f);
    r.slots.value[7] = 96.0f;
    EXPECT_EQ(synth_osc_note(&r.ctx), 60.5f);
}

TEST(OscFrame, ReplicantTakesOnlyItsPitchBytes)
{
    Rig r(synth_osc_kind_square);
    r.pitch_sources[0] = 10.0f;
    r.pitch_sources[1] = 60.0f;
    r.pitch_sources[2] = 90.0f;
    r.params[1] = 1;
    r.params[2] = 64;
    r.params[3] = 64;
    r.params[4] = 20;
    r.own[0] = synth_osc_kind_replicant;
    r.own[1] = 2;
    r.own[2] = 0x80 | 3;
    r.own[3] = 127;
    r.own[4] = 100;
    r.slots.value[3] = 52.0f;

    EXPECT_EQ(synth_osc_note(&r.ctx), 60.0f);
    r.ctx.own_params = r.own;
    EXPECT_EQ(synth_osc_pitch_bytes(&r.ctx), r.own);
    EXPECT_EQ(synth_osc_pitch_source(&r.ctx), 2);
    EXPECT_EQ(synth_osc_param(&r.ctx, 1), 2.0f);
    EXPECT_EQ(synth_osc_param(&r.ctx, 2), 52.0f);
    EXPECT_EQ(synth_osc_param(&r.ctx, 3), 127.0f);
    EXPECT_EQ(synth_osc_param(&r.ctx, 4), 20.0f); // the source's model byte
    EXPECT_EQ(synth_osc_note(&r.ctx), 90.0f - 12.0f + 1.0f);
}

TEST(OscFrame, BlockRamp)
{
    synth_osc_ramp_t ramp = synth_osc_ramp_t::across_block(0.001f, 0.049f);
    EXPECT_FLOAT_EQ(ramp.step, 0.001f);
    EXPECT_FLOAT_EQ(ramp.next(), 0.002f);
    for (int j = 2; j < synth_block_size; ++j)
        ramp.next();
    EXPECT_NEAR(ramp.next(), 0.049f, 1e-6f);

    synth_osc_ramp_t flat = synth_osc_ramp_t::across_block(0.25f, 0.25f);
    for (int j = 0; j < synth_block_size; ++j)
        EXPECT_EQ(flat.next(), 0.25f);
}

TEST(OscFrame, TriggerRule)
{
    Rig r(synth_osc_kind_sine);
    r.trigger_flags[3] = 1;
    r.trigger_flags[25] = 1;
    EXPECT_TRUE(synth_osc_trigger_fired(&r.ctx, 3));
    EXPECT_TRUE(synth_osc_trigger_fired(&r.ctx, 25));
    EXPECT_FALSE(synth_osc_trigger_fired(&r.ctx, 4));
    for (int b = 26; b < 256; ++b)
        EXPECT_FALSE(synth_osc_trigger_fired(&r.ctx, uint8_t(b)));
}

// ---------------------------------------------------------------------------
// Factory

TEST(OscFactory, NoObjectForNoneReplicantAndOutOfRange)
{
    auto slot = std::make_unique<uint8_t[]>(synth_osc_slot_memory);
    auto work = std::make_unique<uint8_t[]>(synth_osc_work_memory);
    std::memset(slot.get(), 0xA5, synth_osc_slot_memory);
    std::memset(work.get(), 0x5A, synth_osc_work_memory);
    std::vector<int> kinds = {0};
    for (int k = 53; k < 256; ++k)
        kinds.push_back(k);
    for (int k : kinds)
        EXPECT_EQ(synth_dsp_osc_create(uint8_t(k), slot.get(), work.get()), nullptr) << k;
    for (size_t i = 0; i < synth_osc_slot_memory; ++i)
        ASSERT_EQ(slot[i], 0xA5) << i;
    for (size_t i = 0; i < synth_osc_work_memory; ++i)
        ASSERT_EQ(work[i], 0x5A) << i;
}

TEST(OscFactory, BuildsTheBasicKindsInTheSlot)
{
    auto slot = std::make_unique<uint8_t[]>(synth_osc_slot_memory + 64);
    auto work = std::make_unique<uint8_t[]>(synth_osc_work_memory);
    void* at = slot.get() + (64 - reinterpret_cast<uintptr_t>(slot.get()) % 64) % 64;
    for (uint8_t kind = synth_osc_kind_sine; kind <= synth_osc_kind_va; ++kind)
    {
        std::memset(at, 0xFF, synth_osc_slot_memory); // a previous object's leftovers
        std::memset(work.get(), 0x5A, synth_osc_work_memory);
        synth_dsp_osc* osc = synth_dsp_osc_create(kind, at, work.get());
        ASSERT_NE(osc, nullptr) << int(kind);
        EXPECT_EQ(static_cast<void*>(osc), at);
        EXPECT_FALSE(osc->shapes_own_amplitude());
        for (size_t i = 0; i < synth_osc_work_memory; ++i)
            ASSERT_EQ(work[i], 0x5A) << i; // no work memory taken
        osc->~synth_dsp_osc();
    }
    EXPECT_NE(dynamic_cast<synth_dsp_osc_sine*>(synth_dsp_osc_create(27, at, work.get())), nullptr);
    EXPECT_NE(dynamic_cast<synth_dsp_osc_triangle*>(synth_dsp_osc_create(28, at, work.get())), nullptr);
    EXPECT_NE(dynamic_cast<synth_dsp_osc_square*>(synth_dsp_osc_create(29, at, work.get())), nullptr);
    EXPECT_NE(dynamic_cast<synth_dsp_osc_sawtooth*>(synth_dsp_osc_create(30, at, work.get())), nullptr);
    EXPECT_NE(dynamic_cast<synth_dsp_osc_va*>(synth_dsp_osc_create(31, at, work.get())), nullptr);
}

TEST(OscFactory, RecreatingRestartsFromTheInitialState)
{
    // Whatever the slot held, a new object renders exactly like a fresh one.
    for (uint8_t kind = synth_osc_kind_sine; kind <= synth_osc_kind_va; ++kind)
    {
        Rig fresh(kind, 57.0f, 90);
        const std::vector<float> expected = fresh.render(20);

        Rig used(kind, 80.0f, 10);
        used.render(37);
        used.osc->~synth_dsp_osc();
        used.osc = synth_dsp_osc_create(kind, used.slot, used.work);
        for (float& p : used.pitch_sources)
            p = 57.0f;
        used.params[4] = 90;
        EXPECT_EQ(used.render(20), expected) << int(kind);
    }
}

TEST(OscFactory, CreateAndProcessAllocateNothing)
{
    std::vector<std::unique_ptr<Rig>> rigs;
    for (uint8_t kind = synth_osc_kind_sine; kind <= synth_osc_kind_va; ++kind)
        rigs.push_back(rig(kind));
    alloc_counter::Scope scope;
    for (auto& r : rigs)
    {
        r->osc = synth_dsp_osc_create(r->params[0], r->slot, r->work);
        for (int b = 0; b < 10; ++b)
            r->osc->process(&r->ctx);
    }
    EXPECT_EQ(scope.count(), 0u);
}

// ---------------------------------------------------------------------------
// Rendered signals

TEST(OscBasic, TunedWithinOneCentOverTheKeyboard)
{
    for (const BasicConfig& c : basic_configs)
        for (int note = 21; note <= 108; ++note)
        {
            auto r = rig(c.kind, float(note), c.byte4);
            const std::vector<float> y = r->render(1500); // 1.5 s
            const double error = cents(measured_frequency(y, 100 * synth_block_size), note_hz(note));
            EXPECT_LT(std::fabs(error), 1.0) << c.name << " note " << note << ": " << error << " cents";
        }
}

TEST(OscBasic, FineAndSemitoneBytesRetune)
{
    for (const BasicConfig& c : basic_configs)
        for (int note : {30, 60, 90})
        {
            auto up = rig(c.kind, float(note), c.byte4);
            up->params[3] = 127;
            auto next = rig(c.kind, float(note + 1), c.byte4);
            const std::vector<float> y = up->render(600);
            EXPECT_EQ(y, next->render(600)) << c.name << " note " << note; // the same increments throughout
            EXPECT_LT(std::fabs(cents(measured_frequency(y, 4800), note_hz(note + 1))), 1.0) << c.name;

            auto half = rig(c.kind, float(note), c.byte4);
            half->params[3] = 96; // half a semitone
            EXPECT_LT(std::fabs(cents(measured_frequency(half->render(1000), 4800), note_hz(note + 0.5))), 1.0) << c.name;

            auto octave = rig(c.kind, float(note), c.byte4);
            octave->params[2] = 52;
            EXPECT_LT(std::fabs(cents(measured_frequency(octave->render(1000), 4800), note_hz(note - 12))), 1.0) << c.name;
        }
}

TEST(OscBasic, ReplicantPlaysSourceModelWithOwnPitch)
{
    for (const BasicConfig& c : basic_configs)
    {
        // The source slot: model byte 4 of this config, pitch source "Fixed".
        auto replicant = rig(c.kind, 0.0f, c.byte4);
        replicant->pitch_sources[0] = 40.0f;
        replicant->pitch_sources[1] = 62.0f;
        replicant->params[1] = 0;
        replicant->params[2] = 100;
        replicant->params[3] = 3;
        replicant->own[0] = synth_osc_kind_replicant;
        replicant->own[1] = 1;
        replicant->own[2] = 0x80 | 9;
        replicant->own[3] = 96;
        replicant->own[4] = uint8_t(127 - c.byte4); // ignored: model bytes are the source's
        replicant->slots.value[9] = 71.0f;
        replicant->ctx.own_params = replicant->own;

        // The same kind built directly with those pitch bytes.
        auto direct = rig(c.kind, 62.0f, c.byte4);
        direct->params[1] = 1;
        direct->params[2] = 71;
        direct->params[3] = 96;

        const std::vector<float> y = replicant->render(800);
        EXPECT_EQ(y, direct->render(800)) << c.name;
        EXPECT_LT(std::fabs(cents(measured_frequency(y, 4800), note_hz(62 + 7 + 0.5))), 1.0) << c.name;
    }
}

TEST(OscBasic, Levels)
{
    for (int note : {33, 45, 57})
    {
        const size_t skip = 100 * synth_block_size;
        EXPECT_NEAR(rms(rig(synth_osc_kind_sine, float(note))->render(2000), skip), std::sqrt(0.5), 1e-3) << note;
        EXPECT_NEAR(rms(rig(synth_osc_kind_triangle, float(note))->render(2000), skip), 1.0 / std::sqrt(3.0), 5e-3) << note;
        EXPECT_NEAR(rms(rig(synth_osc_kind_sawtooth, float(note))->render(2000), skip), 1.0 / std::sqrt(3.0), 5e-3) << note;
        EXPECT_NEAR(rms(rig(synth_osc_kind_square, float(note), 64)->render(2000), skip), 1.0, 5e-3) << note;
        EXPECT_NEAR(rms(rig(synth_osc_kind_va, float(note), 0)->render(2000), skip), std::sqrt(0.5), 1e-3) << note;
        EXPECT_NEAR(rms(rig(synth_osc_kind_va, float(note), 96)->render(2000), skip), 1.0, 5e-3) << note;
    }
    // Peaks stay within -1..1 over the keyboard, but for the overshoot of the
    // square's and sawtooth's corrected edges: some 3 % where a cycle spans
    // many samples, up to the 18 % of a band-limited square's Gibbs peak at
    // the top, where a few harmonics are left. Only a new triangle's first sample dips a little below: it
    // starts at the peak, whose correction lands on the initial -1.
    for (const BasicConfig& c : basic_configs)
        for (int note = 1; note <= 127; note += 7)
        {
            const std::vector<float> y = rig(c.kind, float(note), c.byte4)->render(200);
            const bool edges = c.kind == synth_osc_kind_square || c.kind == synth_osc_kind_sawtooth ||
                               (c.kind == synth_osc_kind_va && c.byte4 >= 48);
            const float limit = edges ? 1.18f : 1.0001f;
            EXPECT_LE(std::fabs(y[0]), 1.01f) << c.name << " note " << note;
            for (size_t i = 1; i < y.size(); ++i)
                ASSERT_LE(std::fabs(y[i]), limit) << c.name << " note " << note << " sample " << i;
        }
}

TEST(OscBasic, EdgesComeOneSampleLate)
{
    // A new object's first sample is its initial pending value 0 mapped to -1.
    EXPECT_EQ(rig(synth_osc_kind_sawtooth)->render(1)[0], -1.0f);
    EXPECT_EQ(rig(synth_osc_kind_square)->render(1)[0], -1.0f);
    EXPECT_NEAR(rig(synth_osc_kind_triangle)->render(1)[0], -1.0f, 0.01f);
    // The sine is not delayed: it starts one increment into its first cycle.
    EXPECT_NEAR(rig(synth_osc_kind_sine)->render(1)[0], std::sin(2.0 * pi * 0.001), 1e-3);
}

TEST(OscBasic, SquarePulseWidth)
{
    // At an increment of about 0.01 the width is kept 0.02 from either end:
    // byte 127 holds the output low for 98 % of each cycle (high from the
    // width to the wrap), byte 0 high for 98 %; neither is ever constant.
    const float note = 70.5f;
    ASSERT_NEAR(synth_osc_increment(note), 0.01f, 3e-4f);
    const size_t skip = 200 * synth_block_size;
    const std::vector<float> narrow = rig(synth_osc_kind_square, note, 127)->render(600);
    EXPECT_NEAR(high_fraction(narrow, skip), 0.02, 0.006);
    const std::vector<float> wide = rig(synth_osc_kind_square, note, 0)->render(600);
    EXPECT_NEAR(high_fraction(wide, skip), 0.98, 0.006);
    EXPECT_NEAR(high_fraction(rig(synth_osc_kind_square, note, 64)->render(600), skip), 0.5, 0.01);
    EXPECT_NEAR(high_fraction(rig(synth_osc_kind_square, note, 32)->render(600), skip), 0.75, 0.01);

    // A new square starts from a width of 0 and widens towards its target.
    auto fresh = rig(synth_osc_kind_square, 40.0f, 64);
    std::vector<float> first;
    for (int b = 0; b < 8; ++b)
        fresh->block(first);
    const std::vector<float> settled = rig(synth_osc_kind_square, 40.0f, 64)->render(300);
    EXPECT_GT(high_fraction(first, 0), 0.75); // narrow low pulses at first
    EXPECT_NEAR(high_fraction(settled, 200 * synth_block_size), 0.5, 0.01);
}

TEST(OscBasic, VirtualAnalogShapes)
{
    // Waveform 0 is the sine oscillator itself, one sample later (in line
    // with the corrected edges of the shapes it blends into).
    std::vector<float> sine = rig(synth_osc_kind_sine, 50.0f)->render(300);
    sine.insert(sine.begin(), 0.0f);
    sine.pop_back();
    EXPECT_EQ(rig(synth_osc_kind_va, 50.0f, 0)->render(300), sine);

    // 96 settles on a square of width 0.5, 127 on a pulse of width 0.01
    // (low for 1 % of the cycle).
    const size_t skip = 100 * synth_block_size;
    EXPECT_NEAR(high_fraction(rig(synth_osc_kind_va, 45.0f, 96)->render(400), skip), 0.5, 0.01);
    EXPECT_NEAR(high_fraction(rig(synth_osc_kind_va, 45.0f, 127)->render(400), skip), 0.99, 0.003);

    // 32 is the triangle, 64 the sawtooth: compare shape by RMS.
    EXPECT_NEAR(rms(rig(synth_osc_kind_va, 45.0f, 32)->render(400), skip), 1.0 / std::sqrt(3.0), 5e-3);
    EXPECT_NEAR(rms(rig(synth_osc_kind_va, 45.0f, 64)->render(400), skip), 1.0 / std::sqrt(3.0), 5e-3);
}

TEST(OscBasic, VirtualAnalogWaveformGlides)
{
    auto va = rig(synth_osc_kind_va, 50.0f, 0);
    auto sine = rig(synth_osc_kind_sine, 50.0f);
    va->render(50);
    sine->render(50);
    va->params[4] = 127;
    std::vector<float> a, b;
    va->block(a);
    sine->block(b);
    // After one block the waveform has moved about 7 % of the way, still
    // within the sine-to-triangle segment.
    double most = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        most = std::max(most, double(std::fabs(a[i] - b[i])));
    EXPECT_GT(most, 0.0);
    EXPECT_LT(most, 0.6);
    // Some 20 lag times later it is the narrow pulse.
    EXPECT_NEAR(high_fraction(va->render(400), 300 * synth_block_size), 0.99, 0.003);
}

TEST(OscBasic, PulseWidthLimitsNeverCross)
{
    // Two increments from either end, but never past the middle.
    EXPECT_EQ(synth_dsp_osc_limit_width(0.0f, 0.01f), 0.02f);
    EXPECT_EQ(synth_dsp_osc_limit_width(1.0f, 0.01f), 0.98f);
    EXPECT_EQ(synth_dsp_osc_limit_width(0.3f, 0.01f), 0.3f);
    EXPECT_EQ(synth_dsp_osc_limit_width(0.3f, -0.01f), 0.3f);
    EXPECT_EQ(synth_dsp_osc_limit_width(0.0f, -0.01f), 0.02f);
    const float top = pitch_increment_coarse[127];
    ASSERT_GT(top, 0.25f);
    for (float width : {0.0f, 0.01f, 0.3f, 0.5f, 0.7f, 1.0f})
    {
        EXPECT_EQ(synth_dsp_osc_limit_width(width, top), 0.5f) << width;
        EXPECT_EQ(synth_dsp_osc_limit_width(width, 0.25f), 0.5f) << width;
        EXPECT_EQ(synth_dsp_osc_limit_width(width, 1e30f), 0.5f) << width;
    }
}

TEST(OscBasic, BlockEdgesMatchTheOneSampleSteps)
{
    // The whole-block sawtooth, pulse and triangle give the bits of the
    // one-sample steps: blocks of ramped increments (none, slow, fast, beyond
    // half a cycle), square and moving widths, from the first sample or only
    // the last three, phases that start on a wrap, random pending values and
    // flags.
    struct Case
    {
        float increment;
        bool square;
        int first;
    };
    const Case cases[] = {{0.0f, true, 0},  {1e-4f, false, 0}, {0.01f, true, 0}, {0.01f, false, 45}, {0.05f, false, 0},
                          {0.3f, true, 45}, {0.3f, false, 0},  {0.7f, false, 0}, {1.0f, true, 0},    {0.02f, true, 45}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const Case& c : cases)
        for (int trial = 0; trial < 400; ++trial)
        {
            float inc[synth_block_size], phase[synth_block_size], width[synth_block_size];
            float p = trial % 5 == 0 ? 1.0f : unit(rng);
            for (int j = 0; j < synth_block_size; ++j)
            {
                inc[j] = c.increment * (1.0f + 0.01f * float(j));
                phase[j] = p;
                p += inc[j];
                if (p >= 1.0f)
                    p -= 1.0f;
                width[j] = synth_dsp_osc_limit_width(unit(rng), inc[j]);
            }
            const auto random_pending = [&] {
                synth_osc_edge_pending_t e;
                for (float& v : e.v)
                    v = unit(rng);
                return e;
            };
            synth_osc_edge_pending_t step_edges = random_pending(), block_edges = step_edges;
            float step_pending = 0.0f, block_pending = 0.0f;
            float step[synth_block_size], block[synth_block_size];
            // The outputs to the bit, and the pending values left.
            const auto same_as_steps = [&](const char* shape) {
                const size_t bytes = sizeof(float) * size_t(synth_block_size - c.first);
                EXPECT_EQ(std::memcmp(step + c.first, block + c.first, bytes), 0)
                    << shape << ", increment " << c.increment << " trial " << trial;
                EXPECT_EQ(step_pending, block_pending) << shape;
                EXPECT_EQ(std::memcmp(step_edges.v, block_edges.v, sizeof step_edges.v), 0) << shape;
            };
            for (int j = c.first; j < synth_block_size; ++j)
            {
                float q = phase[j];
                step[j] = 2.0f * synth_dsp_osc_bl_saw_step(q, step_edges, inc[j]) - 1.0f;
            }
            synth_dsp_osc_bl_saw_block(c.first, phase, inc, block_edges, block);
            same_as_steps("saw");

            uint8_t step_high = uint8_t(trial & 1), block_high = step_high;
            step_edges = block_edges = random_pending();
            for (int j = c.first; j < synth_block_size; ++j)
            {
                float q = phase[j];
                const float w = c.square ? 0.5f : width[j];
                step[j] = 2.0f * synth_dsp_osc_bl_pulse_step(q, step_edges, step_high, w, inc[j]) - 1.0f;
            }
            synth_dsp_osc_bl_pulse_block(c.first, phase, inc, c.square ? nullptr : width, block_edges, block_high,
                                         block);
            same_as_steps("pulse");
            EXPECT_EQ(step_high, block_high);

            uint8_t step_rising = uint8_t(trial & 1), block_rising = step_rising;
            step_pending = block_pending = unit(rng);
            for (int j = c.first; j < synth_block_size; ++j)
            {
                float q = phase[j];
                step[j] = synth_dsp_osc_bl_triangle_step(q, step_pending, step_rising, inc[j]);
            }
            synth_dsp_osc_bl_triangle_block(c.first, phase, inc, block_pending, block_rising, block);
            same_as_steps("triangle");
            EXPECT_EQ(step_rising, block_rising);
        }
}

TEST(OscBasic, EdgeKindsMatchTheOneSampleSteps)
{
    // The triangle, square and sawtooth kinds give the bits of their
    // one-sample steps from a new object's state, on held notes (a steady
    // increment) and on notes that move every block (a ramped one), low and
    // high, with the square's width moving as well.
    struct Case
    {
        uint8_t kind;
        float note;
        float slide; // notes per block
        uint8_t width;
    };
    const Case cases[] = {{synth_osc_kind_triangle, 60.3f, 0.0f, 0},  {synth_osc_kind_triangle, 30.0f, 0.37f, 0},
                          {synth_osc_kind_triangle, 120.0f, 0.1f, 0}, {synth_osc_kind_sawtooth, 60.3f, 0.0f, 0},
                          {synth_osc_kind_sawtooth, 20.0f, 0.53f, 0}, {synth_osc_kind_sawtooth, 126.0f, 0.0f, 0},
                          {synth_osc_kind_square, 60.3f, 0.0f, 64},   {synth_osc_kind_square, 45.0f, 0.29f, 10},
                          {synth_osc_kind_square, 110.0f, 0.0f, 120}};
    for (const Case& c : cases)
    {
        Rig r(c.kind, c.note, c.width);
        float phase = 0.5f, previous = synth_osc_initial_increment, pending = 0.0f;
        synth_osc_edge_pending_t edges;
        float previous_width = 0.5f, smoothed_width = 0.0f;
        uint8_t flag = 1;
        for (int block = 0; block < 400; ++block)
        {
            const float note = c.note + c.slide * float(block % 37);
            r.set_note(note);
            std::vector<float> out;
            r.block(out);
            const float target = synth_osc_increment(note);
            synth_osc_ramp_t increment = synth_osc_ramp_t::across_block(previous, target);
            float width = 0.0f;
            if (c.kind == synth_osc_kind_square)
            {
                const float w = synth_unipolar(float(c.width));
                smoothed_width = (smoothed_width - w) * synth_osc_block_lag + w;
                width = synth_dsp_osc_limit_width(smoothed_width, target);
            }
            synth_osc_ramp_t pulse_width = synth_osc_ramp_t::across_block(previous_width, width);
            float expected[synth_block_size];
            for (int j = 0; j < synth_block_size; ++j)
            {
                const float i = increment.next();
                if (c.kind == synth_osc_kind_triangle)
                    expected[j] = synth_dsp_osc_bl_triangle_step(phase, pending, flag, i);
                else if (c.kind == synth_osc_kind_sawtooth)
                    expected[j] = 2.0f * synth_dsp_osc_bl_saw_step(phase, edges, i) - 1.0f;
                else
                    expected[j] = 2.0f * synth_dsp_osc_bl_pulse_step(phase, edges, flag, pulse_width.next(), i) - 1.0f;
            }
            previous = target;
            previous_width = width;
            ASSERT_EQ(std::memcmp(out.data(), expected, sizeof expected), 0)
                << int(c.kind) << " note " << c.note << " slide " << c.slide << " block " << block;
        }
    }
}

TEST(OscBasic, HighestNotesStayFiniteAndBounded)
{
    // Notes 126..127 bring the increment past 0.25, where two increments are
    // more than half a cycle; the pulse limits must not cross there.
    for (uint8_t kind = synth_osc_kind_sine; kind <= synth_osc_kind_va; ++kind)
        for (float note : {125.5f, 126.0f, 126.5f, 127.0f, 200.0f})
            for (uint8_t fine : {0, 64, 100, 127, 0x80 | 4})
                for (uint8_t byte4 : {0, 64, 96, 127, 0x80 | 5})
                {
                    auto r = rig(kind, note, byte4);
                    r->params[2] = 0x80 | 3;
                    r->params[3] = fine;
                    r->slots.value[3] = 1e30f;
                    r->slots.value[4] = 127.0f;
                    r->slots.value[5] = 1e30f;
                    for (float v : r->render(60))
                        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.5f)
                            << int(kind) << " note " << note << " fine " << int(fine) << " byte4 " << int(byte4) << ": " << v;
                }
}

TEST(OscBasic, ExtremeBytesStayFiniteAndBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pitches[] = {0.0f, 126.0f, 127.0f, 1e30f, -1e30f, nan};
    const uint8_t sources[] = {1, 9, 10, 255};
    const uint8_t values[] = {0, 127, 0x80 | 3, 0x80 | 31};
    const float slot_values[] = {1e30f, -1e30f, 126.6f, 3.4e38f};
    for (uint8_t kind = synth_osc_kind_sine; kind <= synth_osc_kind_va; ++kind)
    {
        // One object taken through every combination, so it also meets every
        // jump between them.
        auto r = rig(kind);
        size_t combination = 0;
        for (float p : pitches)
            for (uint8_t s : sources)
                for (uint8_t semitone : values)
                    for (uint8_t fine : values)
                        for (uint8_t byte4 : values)
                        {
                            for (float& v : r->pitch_sources)
                                v = p;
                            r->params[1] = s;
                            r->params[2] = semitone;
                            r->params[3] = fine;
                            r->params[4] = byte4;
                            r->slots.value[3] = slot_values[combination % 4];
                            r->slots.value[31] = slot_values[(combination / 4) % 4];
                            ++combination;
                            for (float v : r->render(3))
                                ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.5f) << int(kind) << ": " << v;
                        }
    }
}

TEST(OscBasic, FastPulseWidthChangesStayBounded)
{
    // A width that jumps every block at low notes moves faster than the
    // phase; the edges it crosses must still give bounded corrections.
    for (uint8_t kind : {synth_osc_kind_square, synth_osc_kind_va})
        for (float note : {1.0f, 5.0f, 12.0f, 24.0f, 40.0f})
        {
            auto r = rig(kind, note, 0x80 | 6);
            uint32_t state = 12345;
            for (int b = 0; b < 3000; ++b)
            {
                state = state * 1664525u + 1013904223u;
                r->slots.value[6] = (state >> 31) ? 127.0f : 0.0f;
                r->osc->process(&r->ctx);
                for (float v : r->output)
                    ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.5f) << int(kind) << " note " << note << ": " << v;
            }
        }
}

TEST(OscBasic, LongModulatedSweepsStayBounded)
{
    // Vibrato over random notes, with the width or waveform byte wandering:
    // phases land anywhere, also within an ulp of a wrap or a corner, where a
    // badly bounded edge correction blows up.
    std::mt19937 rng(77);
    for (uint8_t kind = synth_osc_kind_sine; kind <= synth_osc_kind_va; ++kind)
        for (int run = 0; run < 6; ++run)
        {
            auto r = rig(kind, 24.0f, 0x80 | 7);
            float base = float(rng() % 100);
            float shape = float(rng() % 128);
            float peak = 0.0f;
            for (int b = 0; b < 40000; ++b)
            {
                if (b % 4000 == 0)
                {
                    base = float(rng() % 100) + float(rng() % 1000) / 1000.0f;
                    shape = float(rng() % 128);
                }
                const float vibrato = 1.65f * std::sin(float(2.0 * pi * 5.0 * b / 1000.0));
                for (float& p : r->pitch_sources)
                    p = base + vibrato;
                // The width or waveform drifts, sometimes jumping.
                shape += float(int(rng() % 5) - 2) * 0.25f;
                if (rng() % 500 == 0)
                    shape = float(rng() % 128);
                shape = std::clamp(shape, 0.0f, 127.0f);
                r->slots.value[7] = shape;
                r->osc->process(&r->ctx);
                for (float v : r->output)
                    peak = std::max(peak, std::isfinite(v) ? std::fabs(v) : 1e30f);
            }
            EXPECT_LE(peak, 1.5f) << "kind " << int(kind) << " run " << run;
        }
}

TEST(OscBasic, TriangleCornerStaysBoundedWhenAPhaseLandsBesideAWrap)
{
    // The virtual analog oscillator steps a fresh copy of its phase each
    // sample; rounding can leave that copy an ulp short of the wrap the
    // previous sample already took. The triangle then sees the falling half
    // right after a wrap: a corner whose fraction must stay within 0..0.5.
    for (float increment : {0.0f, 1e-5f, 6.8e-4f, 5e-3f, 0.05f, 0.2f})
        for (float into : {0.0f, 0.25f, 0.5f, 0.999f})
        {
            float phase = std::nextafter(1.0f, 0.0f) - increment * into;
            float pending = 0.0f;
            uint8_t rising = 1; // the previous sample wrapped
            for (int k = 0; k < 3; ++k)
            {
                const float y = synth_dsp_osc_bl_triangle_step(phase, pending, rising, increment);
                EXPECT_TRUE(std::isfinite(y) && std::fabs(y) <= 1.5f)
                    << "increment " << increment << " into " << into << " sample " << k << ": " << y;
            }
        }
}
