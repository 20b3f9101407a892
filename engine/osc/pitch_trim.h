// A pitch trim for self-oscillating models.
#pragma once

#include <cstdint>

// Hears a self-oscillating model's note through windows of about four
// periods, its first three harmonics each against a reference that turns
// with the pitch aimed at (so a note that bends or has vibrato is heard as
// well as a steady one), and learns by what share the loop must be
// lengthened for the note to sit on its key: the fundamental, or the second
// or third harmonic where that one is ten times stronger (the pitch a
// listener follows). For a model whose pitch moves with its own motion in
// ways no formula follows. Once settled (and heard for 0.3 s), or after half
// a second of a note that never steadies, it stops listening until woken.
class synth_osc_pitch_trim_t
{
public:
    static constexpr float reach = 0.02f; // the most the loop is trimmed, either way (34 cents)
    static constexpr int harmonics = 3;

    // A new period, in samples: the windows start again, and the trim too
    // after a leap of more than a semitone.
    void aim(float period);
    // The period moves (a bend, vibrato): the windows run on against the
    // moving reference. A leap of more than a semitone is a new note, aimed
    // at afresh.
    void follow(float period);
    // Something else that moves the pitch has changed: listen again.
    void wake();
    bool listening() const { return awake; }
    // One sample of the oscillation; a window heard weaker than `floor` (in
    // the sample's units) teaches nothing.
    void hear(float x, float floor)
    {
        // The reference e^-i h phi for h = 1..3, phi turning by w a sample.
        const float r1 = ref_re * turn_re - ref_im * turn_im, i1 = ref_re * turn_im + ref_im * turn_re;
        ref_re = r1;
        ref_im = i1;
        const float r2 = r1 * r1 - i1 * i1, i2 = 2.0f * r1 * i1;
        const float r3 = r2 * r1 - i2 * i1, i3 = r2 * i1 + i2 * r1;
        sum_re[0] += x * r1;
        sum_im[0] += x * i1;
        sum_re[1] += x * r2;
        sum_im[1] += x * i2;
        sum_re[2] += x * r3;
        sum_im[2] += x * i3;
        travelled += w;
        if (++count == length)
            learn(floor);
    }
    float share() const { return trim; }

private:
    void learn(float floor);
    void restart();

    float sum_re[harmonics] = {}, sum_im[harmonics] = {}; // the window's demodulated harmonics
    float ref_re = 1.0f, ref_im = 0.0f;     // the reference at the fundamental
    float turn_re = 1.0f, turn_im = 0.0f;   // e^-i w
    double phase = 0.0;                     // the reference's phase, radians, kept exact
    float w = 0.0f;                         // the fundamental aimed at, radians per sample
    float travelled = 0.0f;                 // the reference's turn over this window, radians
    float last_travelled = 0.0f;            // and over the last
    float last_re[harmonics] = {}, last_im[harmonics] = {}; // the last window's phasors
    uint32_t length = 0, count = 0;         // the window, samples
    bool heard = false;                     // a last window to compare with
    float last_sharp = 1.0f, last_level = 0.0f; // the last window's error and level
    float step = 0.0f;                      // what the last window moved the trim by
    float trim = 0.0f;
    uint32_t settled = 0;                   // windows in a row within half a cent
    uint32_t listened = 0;                  // samples heard since woken
    bool awake = true;
};
