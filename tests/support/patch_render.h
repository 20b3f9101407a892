// Offline renders of whole patches through the engine, and the level
// measurements that gain staging is judged by: peak, DC, loudness and the
// time a patch takes to fall silent after its last note.
#pragma once

#include "engine/random.h"
#include "engine_harness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace patch_render {

using note = EngineHarness::Note;

// The processor's default master volume.
constexpr float default_master_volume = synth_default_master_volume / 255.0f;

// A short played line of single notes over two octaves at varied velocities.
inline std::vector<note> phrase()
{
    return {{0, 60, 100, 380},    {400, 64, 80, 380},  {800, 67, 110, 380}, {1200, 72, 127, 700},
            {2000, 71, 90, 180}, {2200, 67, 100, 180}, {2400, 55, 120, 500}, {3000, 48, 100, 900}};
}

// One note held at full velocity: the level a player sets the patch by.
inline std::vector<note> single_note(uint32_t key = 60)
{
    return {{0, key, 127, 1500}};
}

// Sixteen notes over four octaves, held for two seconds. They arrive one
// millisecond apart, as a keyboard sends a chord over serial MIDI: struck in
// the same sample, every oscillator that restarts its phase at the note-on
// would start in step and add up as no played chord does.
inline std::vector<note> chord(uint32_t velocity = 100)
{
    std::vector<note> notes;
    uint32_t at = 0;
    for (uint32_t key : {36u, 43u, 48u, 52u, 55u, 60u, 64u, 67u, 70u, 72u, 76u, 79u, 82u, 84u, 88u, 91u})
    {
        notes.push_back({at, key, velocity, 2000 - at});
        ++at;
    }
    return notes;
}

inline uint32_t last_release(const std::vector<note>& notes)
{
    uint32_t end = 0;
    for (const note& n : notes)
        end = std::max(end, n.time + n.length);
    return end;
}

struct stereo
{
    std::vector<float> left, right;
    size_t frames() const { return left.size(); }
};

// Renders the notes into total_ms of audio in poly mode, at the default master volume.
inline stereo render(const metapatch_t& patch, const std::vector<note>& notes, uint32_t total_ms,
                     float volume = default_master_volume)
{
    synth_random_seed(1); // noise, grains and random sources repeat from render to render
    EngineHarness h;
    h.patch = patch;
    h.volume = volume;
    // The first block builds the voices' modules and the next ones spend their
    // silent start, as in the processor's muted first quarter second.
    h.render(40);
    auto [left, right] = h.play(notes, total_ms);
    return {std::move(left), std::move(right)};
}

inline double db(double x) { return 20.0 * std::log10(std::max(x, 1e-12)); }

inline size_t sample_at(uint32_t ms) { return size_t(ms) * synth_block_size; }

inline bool finite(const stereo& s)
{
    for (size_t i = 0; i < s.frames(); ++i)
        if (!std::isfinite(s.left[i]) || !std::isfinite(s.right[i]))
            return false;
    return true;
}

// Largest magnitude on either channel in [from, to).
inline double peak(const stereo& s, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, s.frames());
    double p = 0.0;
    for (size_t i = from; i < to; ++i)
        p = std::max({p, double(std::fabs(s.left[i])), double(std::fabs(s.right[i]))});
    return p;
}

// Largest magnitude of either channel's mean over [from, to).
inline double dc(const stereo& s, size_t from, size_t to)
{
    to = std::min(to, s.frames());
    double l = 0.0, r = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        l += s.left[i];
        r += s.right[i];
    }
    const double n = double(std::max<size_t>(to - from, 1));
    return std::max(std::fabs(l / n), std::fabs(r / n));
}

// Loudness as the loudest 300 ms of the mid signal, RMS in dBFS: short
// enough that a plucked note counts by its body, not its whole decay.
inline double loudness_db(const stereo& s, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, s.frames());
    const size_t window = sample_at(300), hop = sample_at(20);
    double best = 0.0;
    for (size_t start = from; start + window <= to; start += hop)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
        {
            const double m = 0.5 * (double(s.left[i]) + double(s.right[i]));
            sum += m * m;
        }
        best = std::max(best, sum / double(window));
    }
    return 10.0 * std::log10(std::max(best, 1e-24));
}

// Milliseconds after `release_ms` until the signal stays below `threshold`
// to the end of the render; -1 when it never does.
inline int silent_after(const stereo& s, uint32_t release_ms, double threshold)
{
    size_t last_loud = 0;
    bool any = false;
    for (size_t i = s.frames(); i-- > sample_at(release_ms);)
        if (std::fabs(s.left[i]) >= threshold || std::fabs(s.right[i]) >= threshold)
        {
            last_loud = i;
            any = true;
            break;
        }
    if (!any)
        return 0;
    if (last_loud + sample_at(50) >= s.frames())
        return -1;
    return int((last_loud - sample_at(release_ms)) / synth_block_size) + 1;
}

} // namespace patch_render
