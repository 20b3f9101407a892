// A headless engine for tests: set up without the plug-in, fed timed MIDI
// bytes, stepped one engine block (one millisecond) at a time.
#pragma once

#include "engine/engine.h"
#include "engine/midi.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Owns a synth engine, set up with its own mapping, and turns the engine's callbacks into vectors
// that a test can inspect after sending MIDI. The send calls stamp their bytes with the counter
// that run_ms moves, so the engine learns of the new time at the next send. The callbacks capture
// this harness by address, so it must stay where it was built.
class EngineHarness
{
public:
    explicit EngineHarness(synth_poly_mode_t mode = synth_poly_mode_poly, uint64_t polyphony = 16)
        : engine(new synth_engine_t())
    {
        synth_engine_init(engine.get(), &mapping);
        engine->poly_mode = mode;
        engine->polyphony = engine->slot_count = polyphony;
        engine->onProgramChange = [this](uint64_t p) { programs.push_back(p); };
        engine->onTuningBulkDump = [this](uint64_t p, const char* name, const uint8_t* data) {
            // Copies the bytes, so the record does not depend on the buffer after the callback
            // returns.
            dumps.push_back({p, name, std::vector<uint8_t>(data, data + 384)});
        };
        engine->onTuningNoteChange = [this](uint64_t p, const uint8_t* data, uint64_t n) {
            // A note change carries no name, so that field stays empty; n counts bytes.
            note_changes.push_back({p, "", std::vector<uint8_t>(data, data + n)});
        };
        engine->onPolyModeReport = [this](synth_poly_mode_t m) { modes.push_back(m); };
    }

    void send(std::initializer_list<uint8_t> bytes) { send(std::vector<uint8_t>(bytes)); }
    void send(const std::vector<uint8_t>& bytes) { synth_midi_input(engine.get(), bytes.data(), bytes.size(), now); }

    // Advances the engine clock by whole blocks.
    void run_ms(uint32_t ms) { now += ms; }

    const synth_voice_note_t& note(int slot) const { return engine->notes[slot]; }
    uint8_t slot_key(int slot) const { return engine->slot_key[slot]; }
    std::vector<uint8_t> stack(int slot) const
    {
        const synth_voice_note_t& n = engine->notes[slot];
        return std::vector<uint8_t>(n.keys, n.keys + n.key_count);
    }

    struct Dump
    {
        uint64_t program;
        std::string name;
        std::vector<uint8_t> data;
    };

    // Declared before the engine and so destroyed after it: the engine was given this object's
    // address at init.
    MidiMappingSettings mapping;
    std::unique_ptr<synth_engine_t> engine;
    uint32_t now = 0;
    std::vector<uint64_t> programs;
    std::vector<Dump> dumps, note_changes;
    std::vector<synth_poly_mode_t> modes;
};
