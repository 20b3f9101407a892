#include "engine/osc/osc_tables.h"

#include "engine/const_math.h"

#include <cstddef>

namespace {

template <size_t N>
struct table_t
{
    float v[N];
};

namespace cm = synth_const_math;

constexpr table_t<132> make_coarse()
{
    table_t<132> t{};
    for (int n = 0; n <= 128; ++n)
        t.v[n] = float(440.0 * cm::exp2((n - 69) / 12.0) / 48000.0);
    return t;
}

constexpr table_t<256> make_fine()
{
    table_t<256> t{};
    for (int i = 0; i < 256; ++i)
        t.v[i] = float(cm::exp2(i / 3060.0));
    return t;
}

constexpr table_t<1284> make_sine()
{
    table_t<1284> t{};
    for (int i = 0; i <= 1280; ++i)
        t.v[i] = float(cm::sin_turns(i, 1024) + 0.0); // + 0.0: +0 rather than -0 at half a period
    return t;
}

constexpr auto coarse = make_coarse();
constexpr auto fine = make_fine();
constexpr auto sine = make_sine();

} // namespace

// Spelled out element by element, so that the tables are plain arrays and
// still constant-initialised.
#define OSC_T4(S, i) S.v[i], S.v[(i) + 1], S.v[(i) + 2], S.v[(i) + 3]
#define OSC_T16(S, i) OSC_T4(S, i), OSC_T4(S, (i) + 4), OSC_T4(S, (i) + 8), OSC_T4(S, (i) + 12)
#define OSC_T64(S, i) OSC_T16(S, i), OSC_T16(S, (i) + 16), OSC_T16(S, (i) + 32), OSC_T16(S, (i) + 48)
#define OSC_T256(S, i) OSC_T64(S, i), OSC_T64(S, (i) + 64), OSC_T64(S, (i) + 128), OSC_T64(S, (i) + 192)

constinit const float pitch_increment_coarse[132] = {OSC_T64(coarse, 0), OSC_T64(coarse, 64), OSC_T4(coarse, 128)};
constinit const float pitch_increment_fine[256] = {OSC_T256(fine, 0)};
constinit const float sine_table_1024[1284] = {OSC_T256(sine, 0), OSC_T256(sine, 256), OSC_T256(sine, 512),
                                               OSC_T256(sine, 768), OSC_T256(sine, 1024), OSC_T4(sine, 1280)};

static_assert(sizeof(pitch_increment_coarse) == 132 * sizeof(float) && sizeof(sine_table_1024) == 1284 * sizeof(float));
static_assert(coarse.v[69] == float(440.0 / 48000.0));
static_assert(fine.v[0] == 1.0f);
static_assert(sine.v[256] == 1.0f && sine.v[1280] == 1.0f && sine.v[1281] == 0.0f && sine.v[1283] == 0.0f);
