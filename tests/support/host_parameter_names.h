// The names a host sees for the parameters, in host-index order.
#pragma once

// Position is the index, so inserting a name shifts those after it; from 0 to 15, entry i pairs
// with i + 16 (Timbre 0, Timbre Alt 16), and Tuning is 32.
inline const char* const host_parameter_names[] = {
    "Timbre",       "Color",        "Chaos",        "Position",     "Geometry",     "Material", "Decay",
    "Pitch (semitones)", "Resonate", "Drive",       "Body",         "Space",        "Morph",    "Source 2",
    "FX 1",         "FX 2",         "Timbre Alt",   "Color Alt",    "Chaos Alt",    "Position Alt",
    "Geometry Alt", "Material Alt", "Decay Alt",    "Pitch (fine)", "Resonate Alt", "Drive Alt", "Body Alt",
    "Space Alt",    "Volume",       "Source 2 Alt", "FX 1 Alt",     "FX 2 Alt",     "Tuning"};
