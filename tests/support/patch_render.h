// Offline renders of whole patches through the engine, and the level
// measurements that gain staging is judged by: peak, DC, loudness and the
// time a patch takes to fall silent after its last note.
#pragma once

#include "engine/random.h"
#include "engine_harness.h"
#include "spectrum.h"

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

// Asks a render for the number of voices still active `at_ms` into it.
struct activity_probe
{
    uint32_t at_ms;
    int active = -1;
};

// Renders the notes into total_ms of audio in poly mode, at the default master volume.
inline stereo render(const metapatch_t& patch, const std::vector<note>& notes, uint32_t total_ms,
                     float volume = default_master_volume, activity_probe* probe = nullptr)
{
    synth_random_seed(1); // noise, grains and random sources repeat from render to render
    EngineHarness h;
    h.patch = patch;
    h.volume = volume;
    // The first block builds the voices' modules and the next ones spend their
    // silent start, as in the processor's muted first quarter second.
    h.render(40);
    stereo out;
    out.left.resize(size_t(total_ms) * synth_block_size);
    out.right.resize(out.left.size());
    for (uint32_t ms = 0; ms < total_ms; ++ms)
    {
        for (const note& n : notes)
        {
            if (n.time == ms)
                h.send({0x90, uint8_t(n.key), uint8_t(n.velocity)});
            if (n.time + n.length == ms)
                h.send({0x80, uint8_t(n.key), 0});
        }
        h.render_block(out.left.data() + size_t(ms) * synth_block_size,
                       out.right.data() + size_t(ms) * synth_block_size);
        if (probe != nullptr && probe->at_ms == ms)
        {
            probe->active = 0;
            for (int j = 0; j < synth_voice_count; ++j)
                probe->active += h.engine->voice_active[j];
        }
    }
    return out;
}

// Renders the notes as the plug-in and render_patch play them: the voices
// prepared for playback and the start silence spent, at the default master
// volume, the random sequence seeded so that a render repeats.
inline stereo render_as_played(const metapatch_t& patch, const std::vector<note>& notes, uint32_t total_ms)
{
    synth_random_seed(1);
    EngineHarness h;
    h.patch = patch;
    h.volume = default_master_volume;
    h.prepare_for_playing();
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

// Levels in dB of the mid signal's octave bands (below 125 Hz, 125-250 Hz,
// ... 8-16 kHz, above 16 kHz) over each of the given time spans, span after
// span: how a change of sound shows in brightness, body and envelope alike.
inline std::vector<double> band_levels_db(const stereo& s, const std::vector<std::pair<uint32_t, uint32_t>>& spans_ms,
                                          double floor_db = -100.0)
{
    constexpr size_t frame = 2048, bands = 9;
    std::vector<double> out;
    for (const auto& span : spans_ms)
    {
        std::vector<double> power(bands, 0.0);
        size_t frames = 0;
        const size_t to = std::min(sample_at(span.second), s.frames());
        for (size_t at = sample_at(span.first); at + frame <= to; at += frame / 2, ++frames)
        {
            std::vector<float> mid(frame);
            for (size_t i = 0; i < frame; ++i)
                mid[i] = 0.5f * (s.left[at + i] + s.right[at + i]);
            const std::vector<double> m = spectrum::magnitudes(mid, frame);
            for (size_t bin = 1; bin < m.size(); ++bin)
            {
                const double hz = double(bin) * 48000.0 / double(frame);
                const size_t band = hz < 125.0 ? 0 : std::min(bands - 1, size_t(std::log2(hz / 125.0)) + 1);
                power[band] += m[bin] * m[bin];
            }
        }
        // A full-scale sine reads about 0 dB in its band.
        const double scale = 1.0 / (double(std::max<size_t>(frames, 1)) * 0.25 * 0.36 * double(frame) * double(frame));
        for (double p : power)
            out.push_back(std::max(10.0 * std::log10(std::max(p * scale, 1e-30)), floor_db));
    }
    return out;
}

// The largest difference in dB between two renders' band levels over the
// spans. Bands more than `range_db` below the loudest band of either render
// read as that floor, so that a change far below the sound does not count.
inline double largest_band_change_db(const stereo& a, const stereo& b,
                                     const std::vector<std::pair<uint32_t, uint32_t>>& spans_ms, double range_db = 60.0)
{
    const std::vector<double> la = band_levels_db(a, spans_ms), lb = band_levels_db(b, spans_ms);
    const double top = std::max(*std::max_element(la.begin(), la.end()), *std::max_element(lb.begin(), lb.end()));
    double change = 0.0;
    for (size_t i = 0; i < la.size(); ++i)
        change = std::max(change, std::fabs(std::max(la[i], top - range_db) - std::max(lb[i], top - range_db)));
    return change;
}

} // namespace patch_render
