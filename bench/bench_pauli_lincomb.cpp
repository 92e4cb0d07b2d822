#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>

#include "bench/random_pauli.hpp"
#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"

namespace tolvane::qubit {
namespace {

using bench::random_pauli_list;

// Times lhs rhs into a fresh output per call, as a user's call makes one:
// the output's growth and release are part of the cost. Gives the number of
// terms of the product.
std::size_t time_mul(benchmark::State& state, const CmpntList& lhs, const ComplexVec& lc, const CmpntList& rhs,
                     const ComplexVec& rc) {
  std::size_t n_out = 0;
  for (auto _ : state) {
    CmpntList out(lhs.qubits());
    ComplexVec oc;
    CmpntMap om;
    const auto r = mul_into<ComplexVec>({out, oc, om}, {lhs, lc}, {rhs, rc});
    benchmark::DoNotOptimize(r.ok());
    n_out = out.len();
    benchmark::DoNotOptimize(n_out);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lhs.len() * rhs.len()));
  state.counters["terms"] = static_cast<double>(n_out);
  return n_out;
}

// The product of two random 1000-term combinations on `n_qubit` qubits: a
// million products. On 50 and 130 qubits (one word, and three words per
// row: the general path) almost all are distinct; on 8 qubits they merge
// into at most 65,536 terms.
void mul_1000x1000(benchmark::State& state, std::uint64_t seed, std::size_t n_qubit) {
  std::mt19937_64 rng(seed);
  ComplexVec lc, rc;
  const CmpntList lhs = random_pauli_list(rng, n_qubit, 1000, lc);
  const CmpntList rhs = random_pauli_list(rng, n_qubit, 1000, rc);
  time_mul(state, lhs, lc, rhs, rc);
}

void BM_LincombMul_1000x1000_50q(benchmark::State& state) { mul_1000x1000(state, 1, 50); }
BENCHMARK(BM_LincombMul_1000x1000_50q)->Unit(benchmark::kMillisecond);

void BM_LincombMul_1000x1000_130q(benchmark::State& state) { mul_1000x1000(state, 2, 130); }
BENCHMARK(BM_LincombMul_1000x1000_130q)->Unit(benchmark::kMillisecond);

void BM_LincombMul_1000x1000_8q_merging(benchmark::State& state) { mul_1000x1000(state, 4, 8); }
BENCHMARK(BM_LincombMul_1000x1000_8q_merging)->Unit(benchmark::kMillisecond);

// Every product cancels: the right operand holds each of 500 strings twice
// in a row, with c and then -c, so each sum is added and comes to exactly
// zero at once, and the result is empty.
void BM_LincombMul_1000x1000_50q_cancelling(benchmark::State& state) {
  std::mt19937_64 rng(5);
  ComplexVec lc, half;
  const CmpntList lhs = random_pauli_list(rng, 50, 1000, lc);
  const CmpntList strings = random_pauli_list(rng, 50, 500, half);
  CmpntList rhs(strings.qubits());
  ComplexVec rc;
  rhs.resize(1000);
  for (std::size_t j = 0; j < 500; ++j) {
    for (std::size_t k : {2 * j, 2 * j + 1}) rhs.cmpnt_copy(k, strings, j);
    const Complex c = half.get(j);
    rc.push(c);
    rc.push(Complex{-c.re, -c.im});
  }
  if (time_mul(state, lhs, lc, rhs, rc) != 0) state.SkipWithError("the products did not cancel");
}
BENCHMARK(BM_LincombMul_1000x1000_50q_cancelling)->Unit(benchmark::kMillisecond);

// The sparse matrix of a random 200-term combination on 16 qubits, with the
// index type the module hands to SciPy (int32) and with the general one.
template <class I>
void BM_LincombToSparse_200_16q(benchmark::State& state) {
  std::mt19937_64 rng(3);
  ComplexVec c;
  const CmpntList l = random_pauli_list(rng, 16, 200, c);
  std::size_t nnz = 0;
  for (auto _ : state) {
    auto m = to_sparse<ComplexVec, I>({l, c}, false);
    nnz = m->nnz();
    benchmark::DoNotOptimize(m->values.data());
  }
  state.counters["nnz"] = static_cast<double>(nnz);
}
BENCHMARK(BM_LincombToSparse_200_16q<std::int32_t>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LincombToSparse_200_16q<std::uint64_t>)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvane::qubit
