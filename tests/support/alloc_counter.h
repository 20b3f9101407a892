// Counts heap allocations made by this thread while a scope is open, through
// a replaced global operator new. Used to prove that real-time paths never
// allocate.
#pragma once

#include <cstddef>

namespace alloc_counter {

class Scope
{
public:
    Scope();
    ~Scope();
    size_t count() const;

private:
    size_t start_;
};

} // namespace alloc_counter
