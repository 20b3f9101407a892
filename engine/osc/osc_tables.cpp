/*
 * Fills the sine table in a constexpr function, so its contents are a compile-time constant, and
 * makes the build fail if a peak or the zero padding is wrong.
 */
#include "engine/osc/osc_tables.h"

#include "common/const_math.h"

namespace {

namespace cm = synth_const_math;

constexpr synth_table_t<float, 1284> make_sine()
{
    synth_table_t<float, 1284> t{};
    for (int i = 0; i <= 1280; ++i)
        t.v[i] = float(cm::sin_turns(i, 1024) + 0.0); // + 0.0: +0 rather than -0 at half a period
    return t;
}

} // namespace

constexpr synth_table_t<float, 1284> sine_table_1024 = make_sine();

static_assert(sine_table_1024.v[256] == 1.0f && sine_table_1024.v[1280] == 1.0f && sine_table_1024.v[1281] == 0.0f &&
              sine_table_1024.v[1283] == 0.0f);
