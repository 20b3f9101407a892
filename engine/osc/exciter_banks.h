// The constant signed 8-bit sample banks read in place by the strike and wind
// oscillators. Their contents are synthesised by tools/make_exciter_banks
// into resources/strike_bank.bin and resources/wind_bank.bin and embedded at
// configure time (see the exciter_banks_are_current test).
#pragma once

#include <cstddef>
#include <cstdint>

// Nine percussive sounds: sound k (0..8) occupies bytes
// [synth_strike_bank_starts[k], synth_strike_bank_starts[k + 1]). Bytes from
// the last entry up to synth_strike_bank_size are zero padding.
inline constexpr uint32_t synth_strike_bank_starts[10] = {
    0, 8193, 9730, 14851, 30724, 40965, 46598, 50951, 55560, 62729};

extern const int8_t synth_strike_bank[];
extern const size_t synth_strike_bank_size; // 62,736

// Air noise that loops seamlessly: the last byte flows into the first. A wind
// read position can run a little past the end, so the array holds
// synth_wind_bank_guard more bytes after synth_wind_bank_size, repeating the
// bank's first bytes: synth_wind_bank[synth_wind_bank_size + i] ==
// synth_wind_bank[i] for i < synth_wind_bank_guard. Reads beyond those are
// undefined.
inline constexpr size_t synth_wind_bank_guard = 32;

extern const int8_t synth_wind_bank[];
extern const size_t synth_wind_bank_size; // 41,024, guard bytes not included
