// The counting global operator new of counting_new.h.
#include "counting_new.h"

#include <cstdlib>
#include <new>

namespace kadenzo::test {

thread_local bool counting_allocations = false;
thread_local int allocations = 0;

}  // namespace kadenzo::test

// Counted only on the thread whose flag is set, so allocations on other threads never change this
// thread's total.
void* operator new(std::size_t size) {
    if (kadenzo::test::counting_allocations) ++kadenzo::test::allocations;
    // A zero-byte request asks malloc for one byte, so operator new still returns a non-null
    // pointer; a null from malloc throws bad_alloc.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
