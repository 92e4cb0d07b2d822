#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>

#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"

namespace tolvane::qubit {
namespace {

CmpntList random_list(std::mt19937_64& rng, std::size_t n_qubit, std::size_t n_term, ComplexVec& coeffs) {
  CmpntList l(Qubits(Qubits::Count{n_qubit}));
  l.resize(n_term);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (std::size_t i = 0; i < n_term; ++i) {
    for (std::size_t j = 0; j < n_qubit; ++j) l.set_pauli(i, j, static_cast<std::uint8_t>(rng() % 4));
    coeffs.push(Complex{u(rng), u(rng)});
  }
  return l;
}

// Times the product of two random 1000-term combinations on `n_qubit` qubits:
// a million products, almost all distinct, each hashed and inserted into the
// output. Gives the number of terms of the product.
std::size_t mul_1000x1000(benchmark::State& state, std::uint64_t seed, std::size_t n_qubit) {
  std::mt19937_64 rng(seed);
  ComplexVec lc, rc;
  const CmpntList lhs = random_list(rng, n_qubit, 1000, lc);
  const CmpntList rhs = random_list(rng, n_qubit, 1000, rc);
  CmpntList out(Qubits(Qubits::Count{n_qubit}));
  ComplexVec oc;
  CmpntMap om;
  for (auto _ : state) {
    const auto r = mul_into<ComplexVec>({out, oc, om}, {lhs, lc}, {rhs, rc});
    benchmark::DoNotOptimize(r.ok());
    benchmark::DoNotOptimize(out.len());
  }
  state.SetItemsProcessed(state.iterations() * 1000 * 1000);
  return out.len();
}

void BM_LincombMul_1000x1000_50q(benchmark::State& state) {
  state.counters["terms"] = static_cast<double>(mul_1000x1000(state, 1, 50));
}
BENCHMARK(BM_LincombMul_1000x1000_50q)->Unit(benchmark::kMillisecond);

// The same product on 130 qubits (three words per row): the general path.
void BM_LincombMul_1000x1000_130q(benchmark::State& state) { mul_1000x1000(state, 2, 130); }
BENCHMARK(BM_LincombMul_1000x1000_130q)->Unit(benchmark::kMillisecond);

// The sparse matrix of a random 200-term combination on 16 qubits.
void BM_LincombToSparse_200_16q(benchmark::State& state) {
  std::mt19937_64 rng(3);
  ComplexVec c;
  const CmpntList l = random_list(rng, 16, 200, c);
  std::size_t nnz = 0;
  for (auto _ : state) {
    auto m = to_sparse<ComplexVec>({l, c}, false);
    nnz = m->nnz();
    benchmark::DoNotOptimize(m->values.data());
  }
  state.counters["nnz"] = static_cast<double>(nnz);
}
BENCHMARK(BM_LincombToSparse_200_16q)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvane::qubit
