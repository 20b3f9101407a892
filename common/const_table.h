// The one form of a table that the compiler builds: a constexpr function fills
// a synth_table_t, and the table is exported as that object. It reads like an
// array (t[i], a range, or passed where a pointer to its first entry is
// wanted), and as a literal object it is constant-initialised, so no start-up
// order can ever see it empty and any thread may read it.
#pragma once

#include <cstddef>

template <typename T, size_t N>
struct synth_table_t
{
    T v[N]{};

    constexpr operator const T*() const { return v; }
    static constexpr size_t size() { return N; }
    constexpr const T* begin() const { return v; }
    constexpr const T* end() const { return v + N; }
};
