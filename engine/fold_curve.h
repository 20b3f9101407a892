// The sine-folding curve shared by the LFO fold wave and the macro
// oscillators' fold table, known at every 32nd point of its upper half (of
// 1024 points, odd about 512), plus its first minimum (-18986 at 605); its
// first maximum is the point at 544.
#pragma once

namespace synth_fold_curve {

inline constexpr int knot_count = 18;
inline constexpr int knot_index[knot_count] = {512, 544, 576, 605, 608, 640, 672, 704, 736,
                                               768, 800, 832, 864, 896, 928, 960, 992, 1023};
inline constexpr int knot_value[knot_count] = {0,     25803, 844,   -18986, -18735, 5292,  23420, 12652, 8177,
                                               20079, 27100, 25697, 26168,  29274,  30981, 31417, 32025, 32746};

} // namespace synth_fold_curve
