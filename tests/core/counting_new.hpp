#pragma once

// Counts allocations so that a test can show a step allocates nothing, and
// fails the one numbered g_fail_at (0: none) as memory that runs out would.
// It replaces the global operator new, so a test program includes it from
// one file only. Kept out of line so the compiler does not pair the inlined
// malloc and free against the new-expressions it sees.

#include <cstddef>
#include <cstdlib>
#include <new>

static std::size_t g_allocations = 0;
static std::size_t g_fail_at = 0;
[[gnu::noinline]] void* operator new(std::size_t n) {
  if (++g_allocations == g_fail_at) throw std::bad_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
