// Control stage: clock, key gate, arpeggiator, note selection, events,
// pitch and glide, bend, pitch sources and gates, one function each, run in
// that order by control_stage.
#include "engine/voice/voice_block.h"

namespace synth_voice_stage {

// advance_clock walks the table by this count, so a shorter table would be read past its end.
static_assert(sizeof sync_division_ticks / sizeof sync_division_ticks[0] == synth_clock_division_count);

namespace {

float tuned(const KeyTuningTable* tuning, int key)
{
    key = key < 0 ? 0 : (key > 127 ? 127 : key);
    return tuning_key_pitch(*tuning, key);
}

// The arpeggiator's note for pattern position p over c keys.
int arp_index(int mode, int p, int c, const int* S, int list_count)
{
    if (c == 1)
        return S[0]; // a single key plays itself in every mode
    // Every position is kept within the list, whatever the pattern.
    auto S_at = [S, c](int i) { return S[i < 0 ? 0 : (i >= c ? c - 1 : i)]; };
    // S lists key indices from lowest to highest key, and h numbers the pairs of positions for the
    // modes that alternate between two places in it.
    const int h = p / 2;
    switch (mode)
    {
    case 0: return S_at(p);
    case 1: return S_at(c - 1 - p);
    // With four keys, modes 2 and 3 turn round without repeating an end (mode 2 gives 0 1 2 3 2
    // 1), while modes 4 and 5 play the turning key twice (mode 4 gives 0 1 2 3 3 2 1 0).
    case 2: return p < c ? S_at(p) : S_at(2 * c - 2 - p);
    case 3: return p < c ? S_at(c - 1 - p) : S_at(p - c + 1);
    case 4: return p < c ? S_at(p) : S_at(2 * c - 1 - p);
    case 5: return p < c ? S_at(c - 1 - p) : S_at(p - c);
    // Interleaves from the outside in: four keys give 0 3 1 2. Mode 7 is the same sequence
    // backwards, 2 1 3 0, and mode 8 runs in and out again, 0 3 1 2 1 3.
    case 6: return p % 2 ? S_at(c - 1 - h) : S_at(h);
    case 7:
    {
        const int e = c - 1 - p;
        return e % 2 ? S_at(c - 1 - e / 2) : S_at(e / 2);
    }
    case 8:
    {
        if (p < c)
            return p % 2 ? S_at(c - 1 - h) : S_at(h);
        const int y = (2 * c - p - 2) / 2;
        return p % 2 ? S_at(c - 1 - y) : S_at(y);
    }
    case 9: return p % 2 ? S_at(h + 1) : S_at(0);
    // The lowest key alternates with a line that climbs and comes back: four keys give 0 1 0 2 0 3
    // 0 2. Mode 12 mirrors this around the highest key, 0 3 1 3 2 3 1 3.
    case 10: return p % 2 == 0 ? S_at(0) : (h >= c - 1 ? S_at(2 * c - h - 3) : S_at(h + 1));
    case 11: return p % 2 ? S_at(c - 1) : S_at(h);
    case 12: return p % 2 ? S_at(c - 1) : (h < c - 1 ? S_at(h) : S_at(2 * c - h - 4));
    // Returns the position itself instead of a sorted rank, so the keys play in the order the list
    // stores them.
    case 13: return p;
    default: return int(synth_random_index(synth_random(), uint32_t(list_count)));
    }
}

// Number of positions before the pattern wraps. Zero tells the arpeggiator to choose no note on
// this step and keep the previous one.
int pattern_length(int mode, int c)
{
    if (mode >= 15)
        return 0;
    if ((mode == 10 || mode == 12) && c == 2)
        return 0;
    // Has to precede the switch: for one key, 2c - 2 would give 0 and 4c - 8 would give -4, which
    // cannot serve as a modulus.
    if (c == 1)
        return 1;
    switch (mode)
    {
    case 2: case 3: case 8: case 9: case 11: return 2 * c - 2;
    case 4: case 5: return 2 * c;
    case 10: case 12: return 4 * c - 8;
    default: return c;
    }
}

// Takes at most one step per block and leaves the note, velocity and gate in the voice state,
// where select_note picks them up.
void arpeggiator(block_t& b, uint32_t diff, bool step_flag)
{
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    uint8_t rate = b.body[arp_base + 1];
    if (rate > 14)
        rate = 6; // an unreadable rate plays the default quarter notes
    // Rate 14 has no period of its own and waits for a requested step. The period is then 0, so
    // the elapsed-time test below passes at once. Returning here leaves the arpeggiator's gate as
    // it was.
    if (!(rate < 14 || step_flag))
        return;

    const bool latch = b.body[arp_base + 7] == 2;
    const uint8_t* keys = latch ? n.arp_keys : n.keys;
    const uint8_t* velocities = latch ? n.arp_velocities : n.key_velocities;
    const int c = std::min<int>(latch ? n.arp_count : n.key_count, synth_key_stack_size);
    const uint32_t period = rate < 14 ? sync_division_ticks[rate] : 0;
    const float gate_ticks = b.U(arp_base + 2) * 2.0f * float(period);
    const float swing = b.B(arp_base + 3);

    bool step = false;
    // The first key starts the pattern immediately instead of waiting out a period.
    if (c > 0 && !st.arp_running)
    {
        st.arp_repeat = st.arp_step = 0;
        st.arp_last_step = 0;
        st.arp_swing_phase = 0;
        st.arp_running = 1;
        step = true;
    }
    else if (c == 0 && st.arp_running)
        st.arp_running = 0;
    else if (c > 0)
    {
        // Swing lengthens one step and shortens the next by the same share, so pairs keep their
        // total: a period of 24 with swing 0.25 gives 30 and 18 ticks. The floor at zero keeps a
        // negative length out of the unsigned conversion.
        const float factor = st.arp_swing_phase == 0 ? 1.0f + swing : 1.0f - swing;
        step = diff - st.arp_last_step >= uint32_t(std::max(0.0f, std::trunc(float(period) * factor)));
        if (step)
            st.arp_swing_phase ^= 1;
    }

    if (step)
    {
        st.arp_last_step = diff;
        const int mode = std::min<int>(b.body[arp_base + 0], 15);
        const int length = pattern_length(mode, c);
        if (length == 0)
        {
            st.arp_step = st.arp_repeat = 0;
        }
        else
        {
            int repeats = b.body[arp_base + 4];
            repeats = repeats < 1 ? 1 : (repeats > 8 ? 8 : repeats);
            // Tested before the position is used, because releasing keys can shorten the pattern
            // below the stored step.
            if (st.arp_step >= uint64_t(length))
            {
                st.arp_step = 0;
                if (++st.arp_repeat >= uint64_t(repeats))
                    st.arp_repeat = 0;
            }
            const uint8_t offset_byte = b.body[arp_base + 6];
            // Maps the byte to -8..8 steps: 0 gives -8, 57 to 71 give 0, 126 gives 7, and 127 is
            // special-cased to reach 8.
            const int offset = offset_byte < 127 ? int(std::trunc(offset_byte / 8.0f - 8.0f)) : 8;
            // The second modulo brings negative offsets back into range: step 0 with offset -3 and
            // length 4 gives position 1.
            const int p = int(((int64_t(st.arp_step) + offset) % length + length) % length);

            // Keys 64, 60, 67 give S = 1, 0, 2. Sorting indices rather than keys lets the result
            // address the velocities too.
            int S[synth_key_stack_size];
            for (int i = 0; i < c; ++i)
                S[i] = i;
            // Insertion sort: stable, and std::stable_sort may allocate.
            for (int i = 1; i < c; ++i)
                for (int j = i; j > 0 && keys[S[j - 1]] > keys[S[j]]; --j)
                    std::swap(S[j - 1], S[j]);
            const int index = std::clamp(arp_index(mode, p, c, S, c), 0, c - 1);
            const float distance = b.P(arp_base + 5) - 64.0f;
            // Each repeat moves by the whole distance again: a parameter value of 76 is 12
            // semitones, so key 60 plays 60, 72, 84 over three repeats.
            st.arp_note = uint8_t(synth_clamp(float(keys[index]) + std::trunc(distance) * float(st.arp_repeat), 0.0f, 127.0f));
            st.arp_velocity = velocities[index];
            ++st.arp_step;
        }
        // Survives until the next block, where advance_clock passes it back as arp_flag. Rate 14
        // does not set it, so a requested step cannot request another.
        if (rate < 14)
            st.trigger_flags[flag_arp_step] = 1;
    }
    // The comparison includes equality, so the gate is open in the block of the step itself even
    // with a gate length of zero.
    st.arp_gate = st.arp_running && float(diff - st.arp_last_step) <= std::trunc(gate_ticks);
}

// What one block's control steps hand on to the next.
struct control_t
{
    uint32_t diff;   // clock ticks since the clock's reference
    bool arp_flag;   // the arpeggiator was asked for a step last block
    bool expression; // the note's level comes from expression, not velocity
    float level;
    bool G, G_rose; // raw key gate, and its rise in this block
    bool previous_key_gate;
    bool arp_on;
    bool g;    // the gate of the selected note
    uint8_t k; // the selected key
    // A fresh note start: the key gate opened, or a retrigger arrived without expression.
    bool legato;
    float transpose;
    float glided;
};

void advance_clock(block_t& b, control_t& c)
{
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    // Both flags come from the previous block and must be read before the memset clears them.
    c.arp_flag = st.trigger_flags[flag_arp_step] != 0;
    const bool sync_reset = st.trigger_flags[flag_sync_reset] != 0;
    std::memset(st.trigger_flags, 0, sizeof st.trigger_flags);
    const bool restarted = sync_reset || n.clock_changed || !st.clock_started;
    if (restarted)
    {
        st.clock_reference = n.tick;
        std::memset(st.last_firing, 0, sizeof st.last_firing);
        st.clock_started = 1;
    }
    c.diff = n.tick - st.clock_reference;
    // Every division that was due at the last block's tick fired then, and
    // every period is at least one tick: a clock that has not moved since
    // fires nothing.
    if (!restarted && c.diff == st.tick)
        return;
    // A division fires at most once per block, however many periods have passed, and counts its
    // next period from this tick.
    for (int d = 0; d < synth_clock_division_count; ++d)
        if (c.diff - st.last_firing[d] >= sync_division_ticks[d])
        {
            st.last_firing[d] = c.diff;
            st.trigger_flags[flag_division + d] = 1;
        }
    st.tick = c.diff;
}

void key_gate(block_t& b, control_t& c)
{
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    c.expression = n.expression_received != 0;
    c.level = c.expression ? n.expression : n.velocity;
    c.G = n.key_count > 0 && c.level > 0.0f;
    c.G_rose = c.G && !st.raw_gate;
    // Saved before the gate is overwritten; note_events needs both values to detect opening and
    // closing.
    c.previous_key_gate = st.key_gate;
    if (c.expression)
    {
        // With expression, the level must stay above zero for expression_gate_delay blocks in a
        // row before the gate opens; one block at zero starts the count again.
        st.gate_counter = c.G ? (c.G_rose ? 1 : std::min(st.gate_counter + 1, expression_gate_delay)) : 0;
        st.key_gate = c.G && st.gate_counter >= expression_gate_delay;
    }
    else
        st.key_gate = c.G;
    st.raw_gate = c.G;
}

void select_note(block_t& b, control_t& c)
{
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    float* sources = b.voice->head.sources;
    c.arp_on = b.body[arp_base + 7] != 0;
    uint8_t key;
    float velocity;
    if (c.arp_on)
    {
        c.g = st.arp_gate;
        // An arpeggiator note of 0 counts as none chosen yet and falls back to the played key.
        key = st.arp_note != 0 ? st.arp_note : n.key;
        velocity = st.arp_velocity / 127.0f;
    }
    else
    {
        c.g = st.key_gate;
        key = n.key;
        velocity = n.velocity;
    }
    key &= 0x7F;
    sources[source_arp] = st.arp_gate ? st.arp_velocity / 127.0f : 0.0f;
    // With the gate closed the last key is kept, so a releasing note holds its pitch.
    c.k = c.g ? key : st.current_key;
    st.gate = c.g;
    if (c.g)
        st.gated_velocity = velocity;
}

void note_events(block_t& b, control_t& c)
{
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    c.legato = (st.key_gate && !c.previous_key_gate) || (n.retrigger && !c.expression);
    const bool mono = c.legato || (c.g && c.k != st.current_key);
    const uint32_t delay = c.expression ? expression_gate_delay : 0;
    st.trigger_flags[flag_legato] = c.legato;
    st.trigger_flags[flag_mono] = mono;
    // With expression the gate opens some blocks after the note arrived, so a note up to that old
    // still counts as just played.
    st.trigger_flags[flag_note_played] = mono && (b.time - n.note_time) <= delay;
    st.trigger_flags[flag_last_released] = !st.key_gate && c.previous_key_gate;
    st.trigger_flags[flag_note_transition] = c.k != st.current_key && !c.legato && !c.G_rose;
    if (mono)
    {
        // Shifted oldest first so that nothing is lost: with 60 then 64 in the history, key 67
        // leaves 60, 64, 67. The transition flag above must compare against current_key before
        // this update.
        st.penultimate_key = st.previous_key;
        st.previous_key = st.current_key;
        st.current_key = c.k;
    }
}

void pitch_and_glide(block_t& b, control_t& c)
{
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    c.transpose = (b.P(byte_semitone) - 64.0f) + b.B(byte_fine);
    const float X = synth_clamp(tuned(b.tuning, c.k) + c.transpose, 1.0f, 127.0f);
    // A new note jumps straight to its pitch; only a change without a new start glides.
    if (c.legato || c.G_rose || n.retrigger || !st.glide_started)
    {
        st.glide_current = st.glide_smoothed = st.glide_target = X;
        st.glide_blocks = 0;
        st.glide_started = 1;
    }
    const float a = synth_clamp(b.U(byte_glide_time), 0.0f, 1.0f);
    // Planned again only when the time or target changes, starting from wherever the current glide
    // has got to. Ten blocks with an inverse of 0.1 over 12 semitones would move 1.2 per block.
    if (a != st.glide_amount || X != st.glide_target)
    {
        const float index = 127.0f * a;
        st.glide_amount = a;
        st.glide_target = X;
        st.glide_blocks = uint64_t(synth_lerp(glide_blocks, index));
        st.glide_step = st.glide_blocks > 0 ? synth_lerp(glide_inverse, index) * (X - st.glide_current) : 0.0f;
        st.glide_coefficient = synth_lerp(glide_coefficient, index);
    }
    if (st.glide_blocks > 0)
    {
        st.glide_current += st.glide_step;
        --st.glide_blocks;
    }
    else
        st.glide_current = X;
    // Both glide forms advance every block, whichever is selected, so changing the type picks up a
    // value that is already tracking the target.
    st.glide_smoothed = synth_one_pole(st.glide_smoothed, X, st.glide_coefficient);
    c.glided = b.body[byte_glide_type] == 1 ? st.glide_current : st.glide_smoothed;
}

void bend(block_t& b, const control_t& c)
{
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    float* sources = b.voice->head.sources;
    ramp(st.bend, n.bend, bend_coefficient);
    ramp(st.bend_semitones, n.bend_semitones, bend_coefficient);
    sources[source_pitch] = (c.glided + st.bend_semitones) / 127.0f;
    sources[source_bend] = st.bend;
    // Uses the selected key without glide or bend: key 60 gives 0 and key 71 gives 1.
    sources[source_pitch_class] = float(c.k % 12) / 11.0f;
}

// Only entry 1 follows the glide; the key-based entries jump to their tuned pitch and share the
// bend and transposition. It needs the bend already ramped for this block.
void pitch_sources(block_t& b, const control_t& c)
{
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    float* ps = st.pitch_sources;
    const float o = st.bend_semitones + c.transpose;
    auto tuned_offset = [&](int key_) { return synth_clamp(tuned(b.tuning, key_) + o, 1.0f, 127.0f); };
    ps[0] = 64.0f;
    ps[1] = c.glided + st.bend_semitones;
    ps[2] = tuned_offset(st.arp_note);
    // A chord note that is no longer sounding keeps its last pitch here, while its gate closes in
    // gates.
    for (int i = 0; i < synth_chord_size; ++i)
        if (i < n.chord_count && n.chord_velocities[i] != 0)
            ps[3 + i] = tuned_offset(n.chord_keys[i]);
    int lowest = 127, highest = 0;
    for (int i = 0; i < n.key_count; ++i)
    {
        lowest = std::min<int>(lowest, n.keys[i]);
        highest = std::max<int>(highest, n.keys[i]);
    }
    ps[6] = tuned_offset(lowest);
    ps[7] = tuned_offset(highest);
    ps[8] = tuned_offset(st.previous_key);
    ps[9] = tuned_offset(st.penultimate_key);
}

void gates(block_t& b, const control_t& c)
{
    synth_voice_render_state_t& st = *b.st;
    const synth_voice_note_t& n = *b.note;
    synth_voice_feedback_t& head = b.voice->head;
    head.gates[0] = 0;
    // The selected note's gate, which equals the arpeggiator's gate below whenever the arpeggiator
    // is on.
    head.gates[1] = c.g;
    head.gates[2] = st.arp_gate;
    head.gates[3] = n.held != 0;
    for (int i = 0; i < synth_chord_size; ++i)
        head.gates[4 + i] = i < n.chord_count && n.chord_velocities[i] != 0;
    head.gates[11] = 0;
    head.sources[source_expression] = c.g ? (c.arp_on ? st.arp_velocity / 127.0f : c.level) : 0.0f;
}

} // namespace

// The order carries data: key_gate and arpeggiator settle the gates select_note chooses between,
// note_events updates the key history pitch_sources reads, and the glide must finish before bend
// adds to it.
void control_stage(block_t& b)
{
    control_t c {};
    advance_clock(b, c);
    key_gate(b, c);
    arpeggiator(b, c.diff, c.arp_flag);
    select_note(b, c);
    note_events(b, c);
    pitch_and_glide(b, c);
    bend(b, c);
    pitch_sources(b, c);
    gates(b, c);
}

} // namespace synth_voice_stage
