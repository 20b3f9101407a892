#include "engine/block_step.h"

#include "engine/midi.h"
#include "engine/voice.h"
#include "patch/metapatch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int arp_enabled_byte = 80 + 7;
constexpr float audible_threshold = 0.005f;
constexpr uint32_t inaudible_ms = 201;

// The render gain curve: exponential entries E[i] = (1 - 10^(-4i/63)) / (1 - 10^-4).
std::array<float, 65> make_render_curve()
{
    std::array<float, 65> e {};
    for (int i = 0; i <= 63; ++i)
        e[size_t(i)] = float((1.0 - std::pow(10.0, -4.0 * i / 63.0)) / (1.0 - 1e-4));
    e[64] = 1.0f;
    return e;
}
const std::array<float, 65> render_curve = make_render_curve();

float render_gain(float volume)
{
    const float v = std::min(std::fabs(volume), 1.0f);
    const float x = v * 63.0f;
    const int i = int(x);
    const float f = x - float(i);
    const float e = render_curve[size_t(i)] + (render_curve[size_t(i) + 1] - render_curve[size_t(i)]) * f;
    const float gain = 1.25f * (e + v) / 2.0f;
    return volume < 0.0f ? -gain : gain;
}

uint32_t tick_period_for(uint32_t tempo_word)
{
    const uint32_t bpm = tempo_word & 0x3FF;
    if ((tempo_word & 0xFFFF) == 0 || bpm == 0)
        return 0xFFFFFFFFu; // the clock stands still rather than dividing by zero
    return uint32_t(600000000u / (bpm * 24u));
}

void clock_step(synth_engine_t* e, const synth_block_context_t& c, uint32_t stamp, double& ticks, uint8_t& changed)
{
    if (e->clock_word != e->last_tempo)
    {
        e->last_tempo = e->clock_word;
        e->tick_period = tick_period_for(e->clock_word);
    }
    const double elapsed = e->previous_clock_position < 0.0 ? 0.0 : (c.block_time - e->previous_clock_position) * 1000.0;
    e->previous_clock_position = c.block_time;
    if (stamp < e->last_clock_time)
        e->last_clock_time = stamp;
    if (e->clock_restart || elapsed > 1000000.0)
    {
        e->clock_restart = 0;
        e->midi_clock_count = 0.0;
    }
    // Until a timing clock comes, and a second after the last one, the
    // internal clock runs (on in the same counter); from the engine's start
    // too, so an arpeggio played at once steps as it does later.
    if ((e->clock_received == 0 || stamp - e->last_clock_time > 1000) && e->tick_period != 0)
    {
        e->clock_received = 0;
        e->midi_clock_count += elapsed / (double(e->tick_period) * 0.1);
    }
    ticks = c.host_ticks_valid ? std::trunc(c.host_ticks) : e->midi_clock_count;
    changed = uint8_t(c.host_ticks_valid) != e->used_host_ticks;
    e->used_host_ticks = c.host_ticks_valid;
}

// The clock's ticks as the voices read them, wrapped to 32 bits.
uint32_t voice_tick(double ticks)
{
    return uint32_t(std::fmod(std::max(ticks, 0.0), 4294967296.0));
}

void snapshot_note(const synth_engine_t* e, int j, uint32_t tick, uint8_t clock_changed, synth_voice_note_t& n)
{
    n = e->notes[j];
    n.tick = tick;
    n.clock_changed = clock_changed;
    const MidiMappingSettings& m = *e->midi_mapping;
    const float B = m.bendRange, M = m.mpeBendRange;
    const float R = std::clamp(std::max(B, M), 1.0f, 127.0f);
    if (e->poly_mode == synth_poly_mode_mpe && e->slot_channel[j] != 0)
    {
        const synth_midi_channel_t& first = e->channels[0];
        n.bend_semitones = std::clamp(B * first.bend + M * n.bend, -R, R);
        n.bend = std::clamp(n.bend_semitones / R, -1.0f, 1.0f);
        for (int i = 0; i < 4; ++i)
            n.ctrl[i] = std::clamp(n.ctrl[i] + first.ctrl[i], 0.0f, 1.0f);
    }
    else
        n.bend_semitones = std::clamp(B * n.bend, -B, B);
}

int next_idle_voice(const synth_engine_t* e)
{
    if (e->poly_mode == synth_poly_mode_mono)
        return 0;
    const uint64_t n = std::min<uint64_t>(e->slot_count, synth_voice_count);
    for (uint64_t j = 0; j < n; ++j)
        if (e->slot_key[j] == synth_no_key && !e->voice_audible[j] && !e->voice_active[j])
            return int(j);
    return -1;
}

// Audibility by the block's energy: a plain signed sum would call a steady
// tone silent. Eight running sums, so the additions need not wait on each
// other.
float block_energy(const float* l, const float* r)
{
    constexpr int lanes = 8;
    static_assert(synth_block_size % lanes == 0);
    float sum[lanes] = {};
    for (int i = 0; i < synth_block_size; i += lanes)
        for (int k = 0; k < lanes; ++k)
            sum[k] += std::fabs(l[i + k]) + std::fabs(r[i + k]);
    float level = 0.0f;
    for (float x : sum)
        level += x;
    return level;
}

// A soft limiter for the standalone program, which has no host to tame peaks.
void limit(synth_engine_t* e, float* left, float* right)
{
    float envelope = e->processor_value;
    for (int i = 0; i < synth_block_size; ++i)
    {
        const float peak = std::max({std::fabs(left[i]), std::fabs(right[i]), std::fabs(right[i] - left[i])});
        envelope += (peak - envelope) * (peak > envelope ? 0.05f : 0.00002f);
        const float g = envelope > 1.0f ? 0.8f / envelope : 0.8f;
        for (float* x : {&left[i], &right[i]})
        {
            const float y = g * *x;
            *x = y * (y * y + 27.0f) / (9.0f * y * y + 27.0f);
        }
    }
    e->processor_value = envelope;
}

// A patch change re-creates every voice's modules, and new modules clear
// their work memory: up to megabytes for sixteen voices, more than a small
// host buffer has time for in one block. So after the fade the rebuild runs
// in steps over several blocks, each block clearing at most this much
// (counted by the bound of each step), while no voice renders. Light
// patches still rebuild in one block.
constexpr size_t rebuild_budget = size_t(1) << 20;

void begin_rebuild(synth_engine_t* e, const uint8_t* body)
{
    std::memcpy(e->playing_body, body, metapatch_body_size);
    e->processor_value = 0.5f;
    e->second_reset = 0;
    e->patch_reset = 0;
    e->rebuilding = 1;
    e->rebuild_voice = 0;
    e->rebuild_step = 0;
}

void finish_rebuild(synth_engine_t* e)
{
    const uint64_t polyphony = e->slot_count;
    e->rebuilding = 0;
    for (uint64_t j = 0; j < polyphony; ++j)
    {
        e->last_audible_time[j] = 0;
        e->muting_voices |= 1u << j;
    }
    std::memset(e->activity_feedback, 0, sizeof e->activity_feedback);
    std::memset(e->mapping_feedback, 0, sizeof e->mapping_feedback);
    std::memset(e->voice_audible, 0, sizeof e->voice_audible);
    // Voices whose keys arrived during the fade play the new patch.
    for (int j = 0; j < synth_voice_count; ++j)
        e->voice_active[j] = j == 0 || (uint64_t(j) < polyphony && e->notes[j].key_count > 0);
}

// Runs rebuild steps until the budget is spent (always at least one); true
// when every voice is rebuilt.
bool continue_rebuild(synth_engine_t* e, size_t budget)
{
    const uint64_t polyphony = e->slot_count;
    size_t spent = 0;
    while (e->rebuild_voice < polyphony)
    {
        const size_t cost = synth_voice_rebuild_step_cost(e->playing_body, e->rebuild_step);
        if (spent > 0 && cost > budget - std::min(spent, budget))
            return false;
        synth_voice_rebuild_step(&e->voices[e->rebuild_voice], e->playing_body, e->rebuild_step);
        spent += cost;
        if (++e->rebuild_step == synth_voice_rebuild_steps)
        {
            e->rebuild_step = 0;
            ++e->rebuild_voice;
        }
    }
    finish_rebuild(e);
    return true;
}

void rebuild(synth_engine_t* e, const uint8_t* body)
{
    begin_rebuild(e, body);
    continue_rebuild(e, SIZE_MAX);
}

static_assert(synth_voice_count <= 32, "one bit a voice");

// Keeps the engine's record of which voices are in their silent start
// blocks, so an idle voice is skipped without a look at its state.
void note_start_mute(synth_engine_t* e, int j)
{
    const uint32_t bit = 1u << j;
    e->muting_voices = synth_voice_start_mute_pending(&e->voices[j]) ? e->muting_voices | bit : e->muting_voices & ~bit;
}

// The monitor point the editor sets from its own thread while blocks run.
uint32_t monitor_point_now(const synth_engine_t* e)
{
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(e->monitor_point)).load(std::memory_order_relaxed);
}

// Renders a voice for one block and drops its output.
void render_silently(synth_engine_t* e, int j, uint32_t tick, uint8_t clock_changed, const float* in_left,
                     const float* in_right, float gain, uint32_t stamp, const KeyTuningTable* tuning)
{
    synth_voice_note_t note;
    snapshot_note(e, j, tick, clock_changed, note);
    float l[synth_block_size], r[synth_block_size];
    synth_voice_render(&e->voices[j], &note, in_left, in_right, l, r, e->playing_body, gain, 0, stamp, tuning,
                       nullptr, monitor_point_now(e));
    note_start_mute(e, j);
}

const KeyTuningTable* tuning_or_identity(const synth_engine_t* e)
{
    static const KeyTuningTable identity = tuning_identity_table();
    return e->tuning != nullptr ? e->tuning : &identity;
}

} // namespace

void synth_engine_prepare(synth_engine_t* e, const uint8_t* body)
{
    synth_engine_apply_voice_settings(e);
    rebuild(e, body);
    static const float silence[synth_block_size] = {};
    const float gain = render_gain(e->volume);
    for (uint64_t j = 0; j < e->slot_count; ++j)
        while (synth_voice_start_mute_pending(&e->voices[j]))
            render_silently(e, int(j), 0, 0, silence, silence, gain, e->block_time, tuning_or_identity(e));
}

void synth_engine_block(synth_engine_t* e, const synth_block_context_t& c, float* outLeft, float* outRight)
{
    const uint32_t stamp = uint32_t(std::max(c.block_time, 0.0));
    static const float silence[synth_block_size] = {};
    const float* in_left = c.input_left != nullptr ? c.input_left : silence;
    const float* in_right = c.input_right != nullptr ? c.input_right : silence;

    synth_engine_apply_voice_settings(e);
    const uint64_t polyphony = e->slot_count;

    double ticks = 0.0;
    uint8_t clock_changed = 0;
    clock_step(e, c, stamp, ticks, clock_changed);
    const uint32_t tick = voice_tick(ticks);

    // A patch change that comes while the rebuild runs starts it again from
    // the new patch: the voices are silent, there is nothing to fade.
    if (e->rebuilding && e->patch_reset && !e->second_reset)
        begin_rebuild(e, c.current_body);
    const bool rebuilding = e->rebuilding != 0;

    const int idle = next_idle_voice(e);
    if (!e->patch_reset && !rebuilding)
        std::memcpy(e->playing_body, c.current_body, metapatch_body_size);
    std::memset(outLeft, 0, sizeof(float) * synth_block_size);
    std::memset(outRight, 0, sizeof(float) * synth_block_size);
    const float gain = render_gain(e->volume);
    const KeyTuningTable* tuning = tuning_or_identity(e);

    bool all_faded = true, rendered = false;
    if (!e->second_reset && !rebuilding)
    {
        for (uint64_t j = 0; j < polyphony; ++j)
        {
            const bool active = e->voice_active[j] != 0;
            if (!active && int(j) != idle)
            {
                // A voice rebuilt while playing spends its silent start
                // blocks now, so a note that takes it later does not wait.
                if (!e->patch_reset && (e->muting_voices & (1u << j)) != 0)
                    render_silently(e, int(j), tick, clock_changed, in_left, in_right, gain, stamp, tuning);
                continue;
            }
            synth_voice_note_t note;
            snapshot_note(e, int(j), tick, clock_changed, note);
            synth_voice_t& v = e->voices[j];
            const bool displayed = j == e->displayed_voice;
            v.head.mapping_feedback = displayed ? e->mapping_feedback : nullptr;
            v.head.activity_feedback = displayed ? e->activity_feedback : nullptr;
            float l[synth_block_size], r[synth_block_size];
            const bool faded = synth_voice_render(&v, &note, in_left, in_right, l, r, e->playing_body, gain,
                                                  e->patch_reset, stamp, tuning,
                                                  displayed ? e->activity_state : nullptr, monitor_point_now(e));
            note_start_mute(e, int(j));
            if (displayed)
                e->feedback_copy = v.head;
            v.head.mapping_feedback = v.head.activity_feedback = nullptr;
            if (!active)
                continue; // the idle voice only keeps its modules and feedback current

            for (int i = 0; i < synth_block_size; ++i)
            {
                outLeft[i] += l[i];
                outRight[i] += r[i];
            }
            const float level = block_energy(l, r);
            if (level >= audible_threshold)
            {
                e->voice_audible[j] = 1;
                e->last_audible_time[j] = stamp;
            }
            else if (stamp - e->last_audible_time[j] >= inaudible_ms)
            {
                e->voice_audible[j] = 0;
                if (e->playing_body[arp_enabled_byte] != 2 && e->notes[j].key_count == 0)
                    e->voice_active[j] = 0;
            }
            all_faded = all_faded && faded;
            rendered = true;
        }
        if (e->limiter_on)
            limit(e, outLeft, outRight);
    }

    if (e->second_reset)
        rebuild(e, c.current_body);
    else if (rebuilding)
        continue_rebuild(e, rebuild_budget);
    else if (e->patch_reset && all_faded)
    {
        // After a block that rendered the fade the steps start in the next
        // one, so no block carries both.
        begin_rebuild(e, c.current_body);
        if (!rendered)
            continue_rebuild(e, rebuild_budget);
    }

    e->block_time = stamp;
    for (uint64_t j = 0; j < polyphony; ++j)
        e->notes[j].retrigger = 0;
    ++e->block_counter;
}
