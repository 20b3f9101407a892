// The oscillator rig as the macro kinds' tests drive it: model bytes from
// byte 4 on, and the context's level and onset left as a test sets them (the
// onset for one block), so a test can strike, breathe or retrigger at will.
#pragma once

#include "osc_rig.h"
#include "signal_measure.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

struct MacroRig : OscRig
{
    MacroRig(uint8_t kind, float note = 60.0f, std::initializer_list<uint8_t> model = {})
        : OscRig(kind, note, pitch_bytes_and(model))
    {
        ctx.level = 1.0f;
        ctx.gate = 1;
    }

    // Pitch source "Controller", semitone and fine centred, then the model.
    static std::vector<uint8_t> pitch_bytes_and(std::initializer_list<uint8_t> model)
    {
        std::vector<uint8_t> bytes(3 + model.size());
        bytes[0] = 1;
        bytes[1] = 64;
        bytes[2] = 64;
        std::copy(model.begin(), model.end(), bytes.begin() + 3);
        return bytes;
    }

    void block(std::vector<float>& into)
    {
        osc->process(&ctx);
        ctx.onset = 0;
        into.insert(into.end(), output, output + synth_block_size);
    }

    std::vector<float> render(int blocks)
    {
        std::vector<float> y;
        y.reserve(size_t(blocks) * synth_block_size);
        for (int b = 0; b < blocks; ++b)
            block(y);
        return y;
    }
};

// What the macro kinds' tests measure with: a component's amplitude through a
// window (so that a strong fundamental does not leak into a weak harmonic),
// the frequency of a note, and where a kind has settled after its start.
namespace macro_measure {

inline double amplitude(const std::vector<float>& y, size_t skip, double f)
{
    return signal_measure::windowed_amplitude(y, skip, f);
}

using signal_measure::note_hz;

constexpr size_t settled = 200 * synth_block_size;

} // namespace macro_measure

// `blocks` blocks of a fresh object of `kind` at `note`.
inline std::vector<float> render_osc(uint8_t kind, float note, std::initializer_list<uint8_t> model, int blocks = 600)
{
    MacroRig r(kind, note, model);
    return r.osc ? r.render(blocks) : std::vector<float>();
}
