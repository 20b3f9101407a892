#include "engine/fx/formant_filter.h"

#include <algorithm>

namespace {

// The states saturate; products go through 64 bits, since a coefficient
// (up to 25,078) times a state difference (up to 3 x 32,767) leaves 32 bits.
inline int16_t saturate(int64_t v)
{
    return int16_t(v < -32767 ? -32767 : (v > 32767 ? 32767 : v));
}

// With no input a resonator cannot ring down to zero by itself. Its damping
// moves the band-pass state by about f * state / 2^21 a sample; once that is
// less than a unit, the floors of the two products put back as much as it
// takes, and the states settle in a limit cycle of up to some hundred units,
// which would hold a released voice above the audible threshold for ever.
// So once the input has been silent (zero in 16 bits) for 50 ms, longer than
// the gaps of any signal a unit high, a resonator whose states are inside
// that band is stepped one unit toward zero after each update: its last
// whisper fades within a few milliseconds. While there is input, and above
// the band, the arithmetic is as before, bit for bit.
constexpr uint32_t quiet_after_samples = 2400;
constexpr int32_t quiet_band_max = 256;

inline int32_t quiet_band(int16_t coefficient)
{
    return coefficient > 0 ? std::min<int32_t>(quiet_band_max, (int32_t(1) << 21) / coefficient) : quiet_band_max;
}

inline int16_t toward_zero(int16_t v)
{
    return int16_t(v - (v > 0) + (v < 0));
}

// One block of the resonators from the 16-bit inputs xs into wet; a quiet
// block has no input and leads the states inside the band toward zero.
template <bool quiet>
void resonate(synth_dsp_fx_formant_filter& s, const int16_t* xs, float* wet)
{
    constexpr int formants = synth_dsp_fx_formant_filter::formants;
    int32_t band[formants] = {};
    if constexpr (quiet)
        for (int k = 0; k < formants; ++k)
            band[k] = quiet_band(s.coefficient[k]);
    for (int i = 0; i < synth_block_size; ++i)
    {
        const int64_t x = quiet ? 0 : xs[i];
        int32_t sum = 0;
        for (int k = 0; k < formants; ++k)
        {
            const int64_t f = s.coefficient[k];
            synth_dsp_fx_formant_filter::resonator_t& r = s.resonator[k];
            r.low_pass = saturate(r.low_pass + ((f * r.band_pass) >> 15));
            r.band_pass = saturate(r.band_pass + ((f * (x - r.low_pass - (r.band_pass >> 6))) >> 15));
            if constexpr (quiet)
                if (r.band_pass < band[k] && r.band_pass > -band[k] && r.low_pass < band[k] && r.low_pass > -band[k])
                {
                    r.low_pass = toward_zero(r.low_pass);
                    r.band_pass = toward_zero(r.band_pass);
                }
            sum += (int32_t(s.amplitude[k]) * r.band_pass) >> 15;
        }
        // The sum wraps around in 16 bits before the soft clip.
        wet[i] = synth_dsp_soft_clip(float(int16_t(uint16_t(uint32_t(sum)))) * (1.0f / 32767.0f));
    }
}

} // namespace

void synth_dsp_fx_formant_filter::process(synth_dsp_fx_ctx_t* ctx)
{
    vowel_glide = synth_dsp_glide(vowel_glide, synth_dsp_fx_unipolar(ctx, vowel), synth_dsp_fx_glide_block);
    age_glide = synth_dsp_glide(age_glide, synth_dsp_fx_unipolar(ctx, age), synth_dsp_fx_glide_block);
    int16_t lookup[2 * formants];
    synth_dsp_formant_lookup(lookup, vowel_glide, age_glide);
    for (int k = 0; k < formants; ++k)
    {
        amplitude[k] = lookup[k];
        coefficient[k] = lookup[formants + k];
    }

    float* bus = synth_dsp_fx_bus(ctx);
    float* wet = ctx->scratch_a;
    synth_dsp_fx_send(bus, wet, &send_glide, synth_dsp_fx_unipolar(ctx, send));

    int16_t xs[synth_block_size];
    int last_heard = -1;
    for (int i = 0; i < synth_block_size; ++i)
    {
        xs[i] = synth_dsp_fx_q15_wrapped(wet[i]);
        last_heard = xs[i] != 0 ? i : last_heard;
    }
    const bool quiet = last_heard < 0 && silent_samples >= quiet_after_samples;
    silent_samples = last_heard < 0 ? std::min(silent_samples + synth_block_size, quiet_after_samples)
                                    : uint32_t(synth_block_size - 1 - last_heard);
    if (quiet)
        resonate<true>(*this, xs, wet);
    else
        resonate<false>(*this, xs, wet);

    synth_dsp_fx_dry_wet(bus, wet, &mix_glide, synth_dsp_fx_unipolar(ctx, dry_wet));
}
