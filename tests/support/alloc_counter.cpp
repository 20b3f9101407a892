/*
 * Both operator new forms go through allocate(), which raises a per-thread total while counting is
 * on; a Scope switches that on and off.
 */
#include "alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local size_t allocations = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc(0) may return null without being out of memory, so zero becomes one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace alloc_counter {

Scope::Scope() : start_(allocations) { counting = true; }
Scope::~Scope() { counting = false; }
// The total is never reset: started at 5, now 8, gives 3.
size_t Scope::count() const { return allocations - start_; }

} // namespace alloc_counter
