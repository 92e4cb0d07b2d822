/*
 * Out-of-line Pauli row product and phase for long rows. Each entry point sends rows shorter than
 * kWideRow words straight through the inlined two-word folded loop. Longer rows go through a
 * kernel picked on the first long call and then kept: the four-word AVX2 loop on x86-64 processors
 * that report AVX2, otherwise the two-word loop. The phase-only entry uses the kernels with kWrite
 * false, so its null target rows are never touched.
 */
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"

namespace tolvane::qubit::word_kernels {

namespace {

using RowsKernel = std::uint8_t (*)(std::uint64_t*, std::uint64_t*, const std::uint64_t*, const std::uint64_t*,
                                    const std::uint64_t*, const std::uint64_t*, std::size_t) noexcept;

template <bool kWrite>
std::uint8_t rows_portable(std::uint64_t* tx, std::uint64_t* tz, const std::uint64_t* x1, const std::uint64_t* z1,
                           const std::uint64_t* x2, const std::uint64_t* z2, std::size_t n) noexcept {
  return pauli_rows_folded<2, kWrite>(tx, tz, x1, z1, x2, z2, n);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same loop on 256-bit vectors, for processors with AVX2; chosen once at
// run time, so the build itself keeps its baseline instruction set.
template <bool kWrite>
[[gnu::target("avx2")]] std::uint8_t rows_avx2(std::uint64_t* tx, std::uint64_t* tz, const std::uint64_t* x1,
                                               const std::uint64_t* z1, const std::uint64_t* x2,
                                               const std::uint64_t* z2, std::size_t n) noexcept {
  return pauli_rows_folded<4, kWrite>(tx, tz, x1, z1, x2, z2, n);
}

template <bool kWrite>
RowsKernel choose() noexcept {
  // Fills the processor feature data that __builtin_cpu_supports reads on the next line.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &rows_avx2<kWrite> : &rows_portable<kWrite>;
}
#else
template <bool kWrite>
RowsKernel choose() noexcept {
  return &rows_portable<kWrite>;
}
#endif

}  // namespace

std::uint8_t pauli_rows_wide(std::uint64_t* tx, std::uint64_t* tz, const std::uint64_t* x1, const std::uint64_t* z1,
                             const std::uint64_t* x2, const std::uint64_t* z2, std::size_t n) noexcept {
  if (n < kWideRow) return pauli_rows_folded<2, true>(tx, tz, x1, z1, x2, z2, n);
  // A function-local static: choose runs once, on the first call with n of at least kWideRow, and
  // later calls reuse the pointer. C++ makes that first initialisation thread-safe.
  static const RowsKernel kernel = choose<true>();
  return kernel(tx, tz, x1, z1, x2, z2, n);
}

std::uint8_t pauli_phase_rows_wide(const std::uint64_t* x1, const std::uint64_t* z1, const std::uint64_t* x2,
                                   const std::uint64_t* z2, std::size_t n) noexcept {
  if (n < kWideRow) return pauli_rows_folded<2, false>(nullptr, nullptr, x1, z1, x2, z2, n);
  static const RowsKernel kernel = choose<false>();
  return kernel(nullptr, nullptr, x1, z1, x2, z2, n);
}

}  // namespace tolvane::qubit::word_kernels
