// Watches one thread for what a real-time thread must never do: every call
// into the heap (malloc, calloc, realloc, free and the aligned allocations,
// and so operator new and delete) and every lock call that may wait
// (pthread mutexes, read-write and spin locks; try-locks are not counted).
// The C library's entry points are replaced in the test program itself, so
// the calls JUCE makes and those of a plug-in loaded into the program are
// seen too. Under AddressSanitizer, which owns the heap functions, its
// allocation hooks count the heap calls instead.
#pragma once

#include <cstddef>

namespace audio_thread_watch {

struct Counts
{
    size_t heap = 0;  // allocations, reallocations and frees
    size_t locks = 0; // lock calls that may wait
};

// Counts this thread's calls while it lives; given a module, only the calls
// made by the code of a loaded module whose path contains that text (the
// nearest caller outside the C and C++ runtime), so that a plug-in's calls
// are told from those of the host around it.
class Scope
{
public:
    explicit Scope(const char* module = nullptr);
    ~Scope();
    Counts counts() const;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Counts start_;
};

} // namespace audio_thread_watch
