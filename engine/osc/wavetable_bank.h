// The single-cycle waves the wavetable oscillators play: 256 waves of 128
// unsigned 8-bit samples (128 = zero), each followed by a copy of its first
// sample so that an interpolating read may look one sample on. Synthesised by
// tools/make_wavetable_bank into resources/wavetable_bank.bin and embedded at
// configure time (see the wavetable_bank_is_current test).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t wavetable_wave_count = 256;
inline constexpr size_t wavetable_wave_samples = 128;
inline constexpr size_t wavetable_wave_stride = wavetable_wave_samples + 1;
inline constexpr size_t wavetable_bank_size = wavetable_wave_count * wavetable_wave_stride; // 33,024

extern const uint8_t wavetable_bank[];

// Wave k (any byte names a wave).
inline const uint8_t* wavetable_wave(uint8_t k)
{
    return wavetable_bank + size_t(k) * wavetable_wave_stride;
}

// Wave k at a 32-bit phase, linearly interpolated, as a signed 16-bit value.
// The 24-bit fraction times a sample step needs more than 32 bits.
inline int32_t wavetable_lookup(const uint8_t* wave, uint32_t phase)
{
    const uint32_t i = phase >> 25;
    const int64_t a = wave[i], b = wave[i + 1];
    const int64_t f = (phase >> 1) & 0xFFFFFF;
    return int32_t(a * 256 + (((b - a) * f) >> 16)) - 32768;
}

// The same without interpolation, holding each of 64 (step 2) or 16 (step 8)
// samples.
inline int32_t wavetable_stepped(const uint8_t* wave, uint32_t phase, uint32_t step)
{
    return int32_t(wave[(phase >> 25) & ~(step - 1)]) * 256 - 32768;
}
