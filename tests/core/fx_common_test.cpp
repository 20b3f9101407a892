/*
 * Tests the helpers that effects share, without running an effect: parameter reads, bus choice,
 * glides, tuned pitch, formant lookup and soft clip. A Context supplies the buffers, parameter
 * bytes, value slots and pitch sources that the helpers reach through its ctx; a test changes
 * those and calls again. Glide state lives with the caller and carries over from block to block.
 * Many cases sit on limits, with NaN and out-of-range input among them.
 */
#include "engine/fx/fx_common.h"

#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using signal_measure::pi;

// Owns everything ctx points to. The pointers lead into this same object, so a copy's ctx would
// still refer to the original.
struct Context
{
    // Each source has its own value, so reading the wrong one shows in the result.
    float pitch_sources[synth_pitch_source_count] = {60.0f, 61.0f, 62.0f, 63.0f, 64.0f,
                                                     65.0f, 66.0f, 67.0f, 68.0f, 69.5f};
    synth_mod_value_slots_t slots{};
    uint8_t params[20] = {};
    float main[synth_block_size] = {};
    float aux[synth_block_size] = {};
    // tuning starts out null, and the pitch tests run that way until one sets a table.
    synth_dsp_fx_ctx_t ctx{};

    Context()
    {
        for (int i = 0; i < synth_value_slot_count; ++i)
            slots.module[i] = synth_value_slot_no_module;
        ctx.pitch_sources = pitch_sources;
        ctx.mod_values = &slots;
        ctx.params = params;
        ctx.main = main;
        ctx.aux = aux;
        // None of the expected pitches contains this offset, so a tuned pitch that added it would
        // fail.
        ctx.pitch_reference = 0.375f;
    }
};

// The filter coefficient of a pitch in 1/128 semitone, computed directly.
double coefficient(int pitch128)
{
    // The frequency is held at 6 kHz before the sine. Pitch 9519 + 1536 is note 86.4, well below
    // that limit; note 115, at about 6,272 Hz, is the first whole note above it.
    const double hz = 440.0 * std::exp2((pitch128 / 128.0 - 69.0) / 12.0);
    return 65536.0 * std::sin(pi * std::min(hz, 6000.0) / 48000.0);
}

} // namespace

TEST(FxCommon, ParametersReadThroughTheValueSlots)
{
    Context c;
    // A byte with the top bit set names a value slot by its low seven bits: 0x85 is slot 5. The
    // slot's value is then held to 0 through 127.
    c.params[4] = 0x85;
    c.slots.value[5] = 140.2f;
    EXPECT_EQ(synth_dsp_fx_param(&c.ctx, 4), 127.0f);
    EXPECT_EQ(synth_dsp_fx_unipolar(&c.ctx, 4), 1.0f);
    c.slots.value[5] = -3.0f;
    EXPECT_EQ(synth_dsp_fx_param(&c.ctx, 4), 0.0f);
    EXPECT_EQ(synth_dsp_fx_bipolar(&c.ctx, 4), -1.0f);
    // 96 / 128 is 0.75, and 2 x 0.75 - 1 is 0.5. The top value 127 still reads as exactly 1, not
    // as 127 / 128.
    c.params[4] = 96;
    EXPECT_EQ(synth_dsp_fx_unipolar(&c.ctx, 4), 0.75f);
    EXPECT_EQ(synth_dsp_fx_bipolar(&c.ctx, 4), 0.5f);
    // Bytes past the last value slot name none: they read 0, never beyond the slots.
    c.slots.value[31] = 50.0f;
    // Slot 31 holds 50, so a byte 255 wrapped to its low five bits would read 50 instead of 0.
    for (uint8_t b : {uint8_t(128 + synth_value_slot_count), uint8_t(255)})
    {
        c.params[4] = b;
        EXPECT_EQ(synth_dsp_fx_param(&c.ctx, 4), 0.0f) << int(b);
    }
    c.params[4] = 128 + 31;
    EXPECT_EQ(synth_dsp_fx_param(&c.ctx, 4), 50.0f);
}

TEST(FxCommon, BusByteZeroIsMainAnythingElseAux)
{
    Context c;
    EXPECT_EQ(synth_dsp_fx_bus(&c.ctx), c.main);
    // The bus byte is taken as it stands: 200 would name a value slot in an ordinary parameter,
    // but here it simply is not 0.
    for (uint8_t b : {1, 2, 127, 200})
    {
        c.params[1] = b;
        EXPECT_EQ(synth_dsp_fx_bus(&c.ctx), c.aux) << int(b);
    }
}

TEST(FxCommon, SendAndDryWetGlidePerSample)
{
    float bus[synth_block_size], wet[synth_block_size], glide = 0.0f;
    for (int i = 0; i < synth_block_size; ++i)
        bus[i] = 2.0f;
    synth_dsp_fx_send(bus, wet, &glide, 1.0f);
    // The glide moves before it is applied, so the first sample already carries one step instead
    // of silence.
    EXPECT_FLOAT_EQ(wet[0], 2.0f * (1.0f - synth_dsp_fx_glide_sample));
    EXPECT_NEAR(glide, 1.0 - std::pow(double(synth_dsp_fx_glide_sample), double(synth_block_size)), 1e-6);
    for (int k = 0; k < 200; ++k)
        synth_dsp_fx_send(bus, wet, &glide, 1.0f);
    EXPECT_NEAR(wet[synth_block_size - 1], 2.0f, 1e-4f);

    // Dry/wet fades from the dry bus to the wet block.
    float mix = 0.0f, target[synth_block_size];
    for (int i = 0; i < synth_block_size; ++i)
        target[i] = -1.0f;
    float dry[synth_block_size];
    // The mix is written over the dry buffer, so the loop below has to restore it before each
    // call; otherwise it would blend an already blended signal.
    std::memcpy(dry, bus, sizeof dry);
    synth_dsp_fx_dry_wet(dry, target, &mix, 1.0f);
    EXPECT_FLOAT_EQ(dry[0], 2.0f + (-1.0f - 2.0f) * (1.0f - synth_dsp_fx_glide_sample));
    for (int k = 0; k < 200; ++k)
    {
        std::memcpy(dry, bus, sizeof dry);
        synth_dsp_fx_dry_wet(dry, target, &mix, 1.0f);
    }
    EXPECT_NEAR(dry[synth_block_size - 1], -1.0f, 1e-4f);
    EXPECT_EQ(synth_dsp_glide(0.5f, 1.0f, 0.25f), 0.875f);
    // Glides arrive: once rounding stalls the step, the target is taken.
    for (float c : {synth_dsp_fx_glide_sample, synth_dsp_fx_glide_block, synth_dsp_fx_glide_pitch})
        for (float target : {1.0f, 7.0f / 48000.0f, 0.3f, 0.0f})
        {
            // The comparison is exact and the loop is bounded, so a glide that stalls just short
            // of its target fails the test instead of hanging it.
            float g = 0.77f;
            for (int k = 0; k < 100000 && g != target; ++k)
                g = synth_dsp_glide(g, target, c);
            EXPECT_EQ(g, target) << c << " " << target;
        }
}

TEST(FxCommon, TunedPitchFollowsTheSource)
{
    Context c;
    // Source 9 with a centred semitone and fine byte: that source's pitch.
    EXPECT_EQ(synth_dsp_tuned_pitch(9, 64, 64, &c.ctx), 69.5f);
    // Choices 10 and above read source 0, "Fixed".
    EXPECT_EQ(synth_dsp_tuned_pitch(10, 64, 64, &c.ctx), 60.0f);
    EXPECT_EQ(synth_dsp_tuned_pitch(255, 64, 64, &c.ctx), 60.0f);
    // Semitones and a fine byte spanning one semitone either way.
    EXPECT_EQ(synth_dsp_tuned_pitch(2, 76, 64, &c.ctx), 74.0f);
    // The fine byte uses the bipolar scale: 0 is -1, 127 is +1, and 96 is +0.5, giving 62.5.
    EXPECT_EQ(synth_dsp_tuned_pitch(2, 64, 0, &c.ctx), 61.0f);
    EXPECT_EQ(synth_dsp_tuned_pitch(2, 64, 127, &c.ctx), 63.0f);
    EXPECT_EQ(synth_dsp_tuned_pitch(2, 64, 96, &c.ctx), 62.5f);
    // Both bytes may be modulated.
    c.slots.value[3] = 70.0f;
    // 0x83 reads slot 3, whose 70 lies 6 above the centre of 64: 62 + 6 = 68.
    EXPECT_EQ(synth_dsp_tuned_pitch(2, 0x83, 64, &c.ctx), 68.0f);
}

TEST(FxCommon, TunedPitchIsHeldToOneThrough127)
{
    Context c;
    c.pitch_sources[4] = 120.0f;
    // 120 + 63 would be 183. The limit applies to the finished sum, not to the source alone.
    EXPECT_EQ(synth_dsp_tuned_pitch(4, 127, 64, &c.ctx), 127.0f);
    EXPECT_EQ(synth_dsp_tuned_pitch(4, 127, 127, &c.ctx), 127.0f);
    c.pitch_sources[4] = 10.0f;
    EXPECT_EQ(synth_dsp_tuned_pitch(4, 0, 64, &c.ctx), 1.0f);
    EXPECT_EQ(synth_dsp_tuned_pitch(4, 0, 0, &c.ctx), 1.0f);
    c.pitch_sources[4] = std::numeric_limits<float>::quiet_NaN();
    // Every ordered comparison with NaN is false, so the limiting has to be arranged for NaN to
    // end on the lower bound.
    EXPECT_EQ(synth_dsp_tuned_pitch(4, 64, 64, &c.ctx), 1.0f);
}

TEST(FxCommon, TunedPitchGoesThroughATuningTable)
{
    Context c;
    KeyTuningTable table = tuning_identity_table();
    // ctx keeps a pointer, so the edits made to the table below take effect without setting it
    // again.
    c.ctx.tuning = &table;
    EXPECT_FLOAT_EQ(synth_dsp_tuned_pitch(9, 64, 64, &c.ctx), 69.5f); // identity

    // Key 60 plays 60.5, key 61 plays 62: 60.25 lies a quarter of the way.
    table.semitone[60] = 60;
    // Fractions count in 1/16384 semitone, so 8192 is the half in 60.5.
    table.fraction[60] = 8192;
    table.semitone[61] = 62;
    c.pitch_sources[0] = 60.25f;
    EXPECT_FLOAT_EQ(synth_dsp_tuned_pitch(0, 64, 64, &c.ctx), 60.5f + 1.5f * 0.25f);

    // Key 127 has no neighbour above: its own pitch.
    table.semitone[127] = 100;
    c.pitch_sources[0] = 127.0f;
    EXPECT_FLOAT_EQ(synth_dsp_tuned_pitch(0, 64, 64, &c.ctx), 100.0f);
}

TEST(FxCommon, FormantCoefficientTableFollowsItsRule)
{
    for (int n = 0; n < 115; ++n)
        EXPECT_EQ(synth_dsp_formant_coefficient[n], uint16_t(std::lround(coefficient(n * 128)))) << n;
    // Limited at 6 kHz from note 115 on, guard included.
    for (int n = 115; n <= 256; ++n)
        EXPECT_EQ(synth_dsp_formant_coefficient[n], 25078) << n;
    // This includes the seam at note 115, where about 24762 is followed by the held 25078.
    for (int n = 1; n <= 256; ++n)
        EXPECT_GE(synth_dsp_formant_coefficient[n], synth_dsp_formant_coefficient[n - 1]) << n;
}

TEST(FxCommon, FormantLookupReadsTheCorners)
{
    // The lookup fills five amplitudes first, then five filter coefficients. Its arguments are
    // vowel, then age.
    int16_t out[10];
    // Oldest voice, vowel A: the first row exactly; the coefficients of its pitches.
    synth_dsp_formant_lookup(out, 0.0f, 0.0f);
    const int16_t amplitudes[5] = {16384, 7318, 5813, 5813, 1638};
    const int pitches[5] = {9519, 10738, 12448, 12636, 12892};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(out[i], amplitudes[i]) << i;
        // The 1536 added to each pitch is 12 semitones of 128 steps. The half percent leaves room
        // for interpolating between the coefficient table's whole notes.
        EXPECT_NEAR(out[5 + i], coefficient(pitches[i] + 1536), 0.005 * coefficient(pitches[i] + 1536)) << i;
    }

    // Youngest voice (age 1 reaches 7/8192 short of the last row), vowel U.
    synth_dsp_formant_lookup(out, 1.0f, 1.0f);
    const int16_t young_u[5] = {16384, 2596, 291, 163, 16};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(out[i], young_u[i], 2) << i;
    EXPECT_NEAR(out[9], 25078, 1); // 14195 + 1536 lies above 6 kHz

    // Vowel 0.5 is I, 0.25 E.
    synth_dsp_formant_lookup(out, 0.5f, 0.0f);
    EXPECT_NEAR(out[1], 518, 1);
    EXPECT_NEAR(out[5], coefficient(7579 + 1536), 0.005 * coefficient(7579 + 1536));
    synth_dsp_formant_lookup(out, 0.25f, 0.0f);
    EXPECT_NEAR(out[1], 4115, 1);
}

TEST(FxCommon, FormantLookupBlendsBetweenRows)
{
    int16_t out[10];
    // Half way between ages 0 and 1 (age 0.125 = index 0.5) for vowel A.
    synth_dsp_formant_lookup(out, 0.0f, 0.125f);
    EXPECT_NEAR(out[1], (7318 + 8211) / 2, 2);
    EXPECT_NEAR(out[3], (5813 + 6522) / 2, 2);
    // The pitches are averaged before the conversion to a coefficient: 9607 + 1536 = 11143, or
    // note 87.1.
    const int pitch = (9519 + 9696) / 2 + 1536;
    EXPECT_NEAR(out[5], coefficient(pitch), 0.005 * coefficient(pitch));

    // Every position gives amplitudes inside the table's range and rising
    // coefficients across the five formants.
    for (int a = 0; a <= 20; ++a)
        for (int v = 0; v <= 20; ++v)
        {
            synth_dsp_formant_lookup(out, v / 20.0f, a / 20.0f);
            for (int i = 0; i < 5; ++i)
                ASSERT_TRUE(out[i] >= 10 && out[i] <= 16384) << a << " " << v << " " << i;
            // Starts at 6 because out[5] is the first coefficient. Neighbours may be equal, as
            // when both are at the 6 kHz limit.
            for (int i = 6; i < 10; ++i)
                ASSERT_GE(out[i], out[i - 1]) << a << " " << v << " " << i;
        }
}

TEST(FxCommon, FormantLookupHoldsItsPositions)
{
    int16_t out[10], held[10];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row gives the vowel and age asked for, then the pair that must produce the same output.
    const float cases[][4] = {{-1.0f, -1.0f, 0.0f, 0.0f}, {2.0f, 5.0f, 1.0f, 1.0f}, {nan, nan, 0.0f, 0.0f}};
    for (const auto& k : cases)
    {
        synth_dsp_formant_lookup(out, k[0], k[1]);
        synth_dsp_formant_lookup(held, k[2], k[3]);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(out[i], held[i]) << k[0] << " " << i;
    }
}

TEST(FxCommon, SoftClipIsRationalInsideThreeAndFlatBeyond)
{
    for (float x : {-0.5f, 0.1f, 1.0f, 2.0f, 2.9f})
        EXPECT_FLOAT_EQ(synth_dsp_soft_clip(x), x * (x * x + 27.0f) / (9.0f * x * x + 27.0f)) << x;
    // The two pieces meet here: 3 x 36 / 108 is exactly 1.
    EXPECT_FLOAT_EQ(synth_dsp_soft_clip(3.0f), 1.0f);
    EXPECT_FLOAT_EQ(synth_dsp_soft_clip(-3.0f), -1.0f);
    EXPECT_EQ(synth_dsp_soft_clip(0.0f), 0.0f);
    EXPECT_EQ(synth_dsp_soft_clip(7.0f), 1.0f);
    EXPECT_EQ(synth_dsp_soft_clip(-1e30f), -1.0f);
    EXPECT_EQ(synth_dsp_soft_clip(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ(synth_dsp_soft_clip(std::numeric_limits<float>::quiet_NaN()), -1.0f);
    // Odd and monotone.
    float last = -1.0f;
    // Runs from -4 to 4 in steps of 0.01, so both joins at -3 and 3 are crossed. Equal neighbours
    // are allowed for the flat ends.
    for (int i = -400; i <= 400; ++i)
    {
        const float y = synth_dsp_soft_clip(float(i) * 0.01f);
        EXPECT_GE(y, last) << i;
        EXPECT_FLOAT_EQ(y, -synth_dsp_soft_clip(-float(i) * 0.01f));
        last = y;
    }
}
