// A headless engine for the tests, the offline renderer and the benchmarks:
// set up without the plug-in, fed timed MIDI bytes, stepped one engine block
// (one millisecond) at a time.
#pragma once

#include "engine/block_step.h"
#include "engine/engine.h"
#include "engine/midi.h"
#include "engine/voice.h"
#include "patch/bank.h"

#include <cmath>
#include <cstring>
#include <new>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define PELKO_HARNESS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define PELKO_HARNESS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define PELKO_HARNESS_POISON(p, n) ((void)(p), (void)(n))
#define PELKO_HARNESS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// An engine is tens of megabytes. The tests make thousands of harnesses, and
// a fresh allocation of that size is fresh pages from the kernel: faulting
// them in cost more than most renders. Each thread keeps the memory of its
// last engine for its next one (poisoned in between under ASan); every engine
// is still value-initialised, as a new one would be.
class EngineMemory
{
public:
    static synth_engine_t* make()
    {
        void* p = spare().block;
        spare().block = nullptr;
        if (p == nullptr)
            p = ::operator new(sizeof(synth_engine_t), std::align_val_t(alignof(synth_engine_t)));
        PELKO_HARNESS_UNPOISON(p, sizeof(synth_engine_t));
        return new (p) synth_engine_t();
    }

    struct Release
    {
        void operator()(synth_engine_t* e) const
        {
            e->~synth_engine_t();
            if (spare().block != nullptr)
                free_block(spare().block);
            PELKO_HARNESS_POISON(e, sizeof(synth_engine_t));
            spare().block = e;
        }
    };

private:
    static void free_block(void* p)
    {
        PELKO_HARNESS_UNPOISON(p, sizeof(synth_engine_t));
        ::operator delete(p, std::align_val_t(alignof(synth_engine_t)));
    }

    struct Spare
    {
        void* block = nullptr;
        ~Spare()
        {
            if (block != nullptr)
                free_block(block);
        }
    };

    static Spare& spare()
    {
        thread_local Spare s;
        return s;
    }
};

class EngineHarness
{
public:
    explicit EngineHarness(synth_poly_mode_t mode = synth_poly_mode_poly, uint64_t polyphony = 16)
        : engine(EngineMemory::make())
    {
        synth_engine_init(engine.get(), &mapping);
        engine->poly_mode = mode;
        engine->last_poly_mode = mode; // notes sent before the first block survive it
        engine->polyphony = engine->slot_count = polyphony;
        engine->voice_active[0] = 0; // every slot starts idle, so allocation tests see plain slot order
        engine->onProgramChange = [this](uint64_t p) { programs.push_back(p); };
        engine->onTuningBulkDump = [this](uint64_t p, const char* name, const uint8_t* data) {
            dumps.push_back({p, name, std::vector<uint8_t>(data, data + 384)});
        };
        engine->onTuningNoteChange = [this](uint64_t p, const uint8_t* data, uint64_t n) {
            note_changes.push_back({p, "", std::vector<uint8_t>(data, data + n)});
        };
        // As the processor does: a reported mode is the mode the engine runs in.
        engine->onPolyModeReport = [this](synth_poly_mode_t m) {
            modes.push_back(m);
            if (m < synth_poly_mode_none)
                engine->poly_mode = m;
        };
    }

    // Readies the engine as the processor's prepareToPlay does: the voices
    // built from `patch` at `volume`, their silent start blocks spent, so a
    // note sounds whole from the block after its note-on.
    void prepare()
    {
        engine->tuning = &tuning;
        engine->volume = volume;
        synth_engine_prepare(engine.get(), patch.body);
    }

    // The processor's silence and fade-in after it is prepared, before
    // which nothing a player plays is heard.
    static constexpr uint32_t start_silence_ms = 500;

    // Where a player starts: prepared, then past the start silence.
    void prepare_for_playing()
    {
        prepare();
        render(start_silence_ms);
    }

    void send(std::initializer_list<uint8_t> bytes) { send(std::vector<uint8_t>(bytes)); }
    void send(const std::vector<uint8_t>& bytes) { synth_midi_input(engine.get(), bytes.data(), bytes.size(), now); }

    // Advances the engine clock by whole blocks without rendering.
    void run_ms(uint32_t ms) { now += ms; }

    // Renders one engine block into left/right (48 samples each), the way
    // the audio callback drives the engine.
    void render_block(float* left, float* right)
    {
        synth_engine_t& e = *engine;
        e.tuning = &tuning;
        e.volume = volume;
        e.clock_word = uint32_t(tempo_bpm) & 0xFFFF;
        if (patch_reset)
            e.patch_reset = 1;
        synth_block_context_t c {};
        c.current_body = patch.body;
        c.input_left = input_left;
        c.input_right = input_right;
        c.block_time = double(now);
        synth_engine_block(&e, c, left, right);
        ++now;
    }

    // Renders ms blocks and returns the left and right signals.
    std::pair<std::vector<float>, std::vector<float>> render(uint32_t ms)
    {
        return play({}, ms);
    }

    struct Note
    {
        uint32_t time, key, velocity, length; // milliseconds from now
    };

    // Renders ms blocks while playing `notes`: each note-on and note-off
    // arrives just before the block of its millisecond, as the processor
    // hands a host block's events to the engine.
    std::pair<std::vector<float>, std::vector<float>> play(const std::vector<Note>& notes, uint32_t ms)
    {
        std::vector<float> l(size_t(ms) * synth_block_size), r(l.size());
        for (uint32_t i = 0; i < ms; ++i)
        {
            for (const Note& n : notes)
            {
                if (n.time == i)
                    send({0x90, uint8_t(n.key), uint8_t(n.velocity)});
                if (n.time + n.length == i)
                    send({0x80, uint8_t(n.key), 0});
            }
            render_block(l.data() + size_t(i) * synth_block_size, r.data() + size_t(i) * synth_block_size);
        }
        return {l, r};
    }

    const synth_voice_note_t& note(int slot) const { return engine->notes[slot]; }
    uint8_t slot_key(int slot) const { return engine->slot_key[slot]; }
    std::vector<uint8_t> stack(int slot) const
    {
        const synth_voice_note_t& n = engine->notes[slot];
        return std::vector<uint8_t>(n.keys, n.keys + n.key_count);
    }

    static metapatch_t empty_patch()
    {
        metapatch_t p;
        metapatch_init_empty(&p);
        return p;
    }

    struct Dump
    {
        uint64_t program;
        std::string name;
        std::vector<uint8_t> data;
    };

    MidiMappingSettings mapping;
    metapatch_t patch = empty_patch();
    KeyTuningTable tuning = tuning_identity_table();
    float volume = 1.0f;
    uint8_t patch_reset = 0;
    double tempo_bpm = 120.0;
    const float* input_left = nullptr;
    const float* input_right = nullptr;
    std::unique_ptr<synth_engine_t, EngineMemory::Release> engine;
    uint32_t now = 0;
    std::vector<uint64_t> programs;
    std::vector<Dump> dumps, note_changes;
    std::vector<synth_poly_mode_t> modes;
};
