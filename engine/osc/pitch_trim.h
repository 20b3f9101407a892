// A pitch trim for self-oscillating models.
#pragma once

#include <cstdint>

// Hears a self-oscillating model's note through windows of about four
// periods, its first three harmonics each by a Goertzel filter, and learns by
// what share the loop must be lengthened for the note to sit on its key: the
// fundamental, or the second or third harmonic where that one is ten times
// stronger (the pitch a listener follows). For a model whose pitch moves with
// its own motion in ways no formula follows. Once settled (and heard for
// 0.3 s), or after half a second of a note that never steadies, it stops
// listening until woken.
class synth_osc_pitch_trim_t
{
public:
    static constexpr float reach = 0.02f; // the most the loop is trimmed, either way (34 cents)
    static constexpr int harmonics = 3;

    // A new period, in samples: the windows start again, and the trim too
    // after a leap of more than a semitone.
    void aim(float period);
    // Something else that moves the pitch has changed: listen again.
    void wake();
    bool listening() const { return awake; }
    // One sample of the oscillation; a window heard weaker than `floor` (in
    // the sample's units) teaches nothing.
    void hear(float x, float floor)
    {
        for (int h = 0; h < harmonics; ++h)
        {
            const float s = x + twice_cos[h] * s1[h] - s2[h];
            s2[h] = s1[h];
            s1[h] = s;
        }
        if (++count == length)
            learn(floor);
    }
    float share() const { return trim; }

private:
    void learn(float floor);

    float s1[harmonics] = {}, s2[harmonics] = {}; // the filters
    float twice_cos[harmonics] = {};              // 2 cos h w
    float w = 0.0f;                               // the fundamental, radians per sample
    float last_re[harmonics] = {}, last_im[harmonics] = {}; // the last window's phasors
    uint32_t length = 0, count = 0;               // the window, samples
    bool heard = false;                           // a last window to compare with
    float last_sharp = 1.0f, last_level = 0.0f;   // the last window's error and level
    float step = 0.0f;                            // what the last window moved the trim by
    float trim = 0.0f;
    uint32_t settled = 0;                         // windows in a row within half a cent
    uint32_t listened = 0;                        // samples heard since woken
    bool awake = true;
};
