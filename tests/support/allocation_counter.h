// Counts the program's heap allocations by replacing the global operator new. Include it in
// exactly one source file of a program. Sanitizer runtimes own operator new, so programs that
// count are left out of sanitizer builds.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace heap {

inline std::atomic<long> allocations{0};

// Allocations made by `action`, on any thread, while it runs.
template <typename Action>
long allocationsDuring(Action&& action) {
    const long before = allocations;
    action();
    return allocations - before;
}

}  // namespace heap

void* operator new(std::size_t size) {
    ++heap::allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// The replaced new takes its memory from malloc, so free is the matching release; the compiler
// cannot see that pairing through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
