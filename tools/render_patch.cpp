// Renders a patch offline, for tests and listening: a patch and timed notes
// in, a 48 kHz stereo 16-bit WAV file out (32-bit float with --float 1). It
// plays as the plug-in does at its default master volume (160 of 255), its
// voices prepared as the plug-in prepares them for playback.
//
//   render_patch [--factory N | --patch FILE] [--notes T:KEY:VEL:LEN,...]
//                [--length MS] [--mode mono|poly|mpe] [--seed N] [--float 1] OUT.wav
//
// Times and lengths are in milliseconds. Without --notes a C major chord is
// held for one second. --seed starts the random sequence from a fixed seed, so two
// renders of one patch can be compared sample by sample; --float keeps the
// engine's samples exactly, unclipped, for comparisons finer than 16 bits.
#include "engine_harness.h"
#include "patch/bank.h"
#include "engine/random.h"
#include "patch/patch_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using note_event = EngineHarness::Note;

std::vector<note_event> parse_notes(const std::string& text)
{
    std::vector<note_event> notes;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ','))
    {
        unsigned t = 0, key = 0, velocity = 0, length = 0;
        if (std::sscanf(item.c_str(), "%u:%u:%u:%u", &t, &key, &velocity, &length) != 4 || key > 127 ||
            velocity < 1 || velocity > 127)
            throw std::runtime_error("bad note '" + item + "' (expected T:KEY:VEL:LEN)");
        notes.push_back({t, key, velocity, length});
    }
    return notes;
}

void put16(std::ofstream& out, uint16_t v) { out.put(char(v & 0xFF)).put(char(v >> 8)); }
void put32(std::ofstream& out, uint32_t v) { put16(out, uint16_t(v & 0xFFFF)); put16(out, uint16_t(v >> 16)); }

void write_wav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right, bool as_float)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const uint32_t frame_bytes = as_float ? 8 : 4;
    const uint32_t frames = uint32_t(left.size()), data = frames * frame_bytes;
    out.write("RIFF", 4);
    put32(out, 36 + data);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, as_float ? 3 : 1); // IEEE float or PCM
    put16(out, 2);
    put32(out, 48000);
    put32(out, 48000 * frame_bytes);
    put16(out, uint16_t(frame_bytes));
    put16(out, uint16_t(frame_bytes * 4));
    out.write("data", 4);
    put32(out, data);
    for (uint32_t i = 0; i < frames; ++i)
        for (float x : {left[i], right[i]})
        {
            if (as_float)
            {
                uint32_t bits;
                std::memcpy(&bits, &x, sizeof bits);
                put32(out, bits);
                continue;
            }
            const float c = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
            put16(out, uint16_t(int16_t(c * 32767.0f)));
        }
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        std::map<std::string, std::string> options;
        std::string output;
        for (int i = 1; i < argc; ++i)
        {
            const std::string a = argv[i];
            if (a.rfind("--", 0) == 0 && i + 1 < argc)
                options[a] = argv[++i];
            else
                output = a;
        }
        if (output.empty())
        {
            std::cerr << "usage: render_patch [--factory N | --patch FILE] [--notes T:KEY:VEL:LEN,...] "
                         "[--length MS] [--mode mono|poly|mpe] [--seed N] [--float 1] OUT.wav\n";
            return 2;
        }
        if (options.count("--seed"))
            synth_random_seed(std::stoull(options["--seed"]));
        const std::string mode = options.count("--mode") ? options["--mode"] : "poly";
        EngineHarness h(mode == "mono" ? synth_poly_mode_mono : mode == "mpe" ? synth_poly_mode_mpe : synth_poly_mode_poly);
        if (options.count("--patch"))
        {
            std::ifstream in(options["--patch"], std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (const char* error = metapatch_read_patch_file(bytes.data(), bytes.size(), &h.patch))
                throw std::runtime_error(error);
        }
        else
        {
            std::unique_ptr<metapatch_t[]> bank(new metapatch_t[metapatch_bank_size]);
            metapatch_bank_load_factory(bank.get());
            const size_t slot = options.count("--factory") ? std::stoul(options["--factory"]) : 0;
            if (slot >= metapatch_bank_size)
                throw std::runtime_error("factory slot must be 0..199");
            h.patch = bank[slot];
        }
        const std::vector<note_event> notes =
            parse_notes(options.count("--notes") ? options["--notes"] : "0:60:100:1000,0:64:100:1000,0:67:100:1000");
        uint32_t length = 0;
        for (const note_event& n : notes)
            length = std::max(length, n.time + n.length + 1500);
        if (options.count("--length"))
            length = uint32_t(std::stoul(options["--length"]));

        h.volume = synth_default_master_volume / 255.0f;
        h.prepare_for_playing();
        const auto [left, right] = h.play(notes, length);
        write_wav(output, left, right, options.count("--float") && options["--float"] != "0");
        std::cout << "rendered " << h.patch.name << " (" << length << " ms) to " << output << "\n";
    }
    catch (const std::exception& e)
    {
        std::cerr << "render_patch: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
