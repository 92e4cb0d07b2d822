/*
 * Times three whole-list operations on random Pauli string lists: conjugating every string by a
 * layered Clifford circuit, building the pairwise compatibility matrix, and canonicalize_all with
 * a phase vector. Lists come from fixed seeds, so runs repeat. Each benchmark reports items in its
 * own unit: string-gate applications, pairs tested, or strings reduced.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "core/qubit/pauli/cmpnt_major/canonical.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"

using namespace tolvane;
using namespace tolvane::qubit;

namespace {

// `n` random strings on `n_qubit` qubits.
CmpntList random_list(std::size_t n, std::size_t n_qubit, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  CmpntList l(Qubits::Count{n_qubit});
  l.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n_qubit; ++j) l.set_pauli(i, j, static_cast<std::uint8_t>(rng() % 4));
  return l;
}

// H, S and CX on every qubit in turn, CX to the next qubit round the register.
CliffordGateList layered_gates(std::size_t n_qubit) {
  // 3 * n_qubit gates in three layers: H on every qubit, then a ring of CX from q to q + 1, then
  // S. For 40 qubits that is 120 gates.
  CliffordGateList gates;
  for (std::size_t q = 0; q < n_qubit; ++q) gates.push_back(CliffordGateOp::h(q));
  for (std::size_t q = 0; q < n_qubit; ++q) gates.push_back(CliffordGateOp::cx(q, (q + 1) % n_qubit));
  for (std::size_t q = 0; q < n_qubit; ++q) gates.push_back(CliffordGateOp::s(q));
  return gates;
}

// Items: string-gate applications.
void BM_ConjCliffordList(benchmark::State& state) {
  const std::size_t n_qubit = static_cast<std::size_t>(state.range(0));
  // Built once, outside the loop, with the qubit count as seed; the same list object is passed on
  // every iteration.
  CmpntList list = random_list(10'000, n_qubit, n_qubit);
  const CliffordGateList gates = layered_gates(n_qubit);
  for (auto _ : state) benchmark::DoNotOptimize(list.conj_clifford_list(gates));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.len() * gates.size()));
}

// Items: pairs tested.
void BM_CompatibilityMatrix(benchmark::State& state) {
  const CmpntList list = random_list(static_cast<std::size_t>(state.range(0)), 40, 3);
  for (auto _ : state) benchmark::DoNotOptimize(list.compatibility_matrix());
  const auto n = static_cast<std::int64_t>(list.len());
  // n(n+1)/2 counts each pair once, including every string paired with itself; for 1000 strings
  // that is 500500.
  state.SetItemsProcessed(state.iterations() * n * (n + 1) / 2);
}

// Items: strings reduced.
void BM_CanonicalizeAll(benchmark::State& state) {
  const CmpntList start = random_list(static_cast<std::size_t>(state.range(0)), 60, 5);
  for (auto _ : state) {
    // Each round starts from a fresh copy of start and all-zero phases, built outside the timed
    // part.
    state.PauseTiming();
    CmpntList list = start;
    TwoBitVec phases = TwoBitVec::zeros(list.len());
    state.ResumeTiming();
    benchmark::DoNotOptimize(canonicalize_all(list, phases));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(start.len()));
}

}  // namespace

// Qubit counts 40 and 130, list sizes 1000 and 4000, string counts 200 and 2000.
BENCHMARK(BM_ConjCliffordList)->Arg(40)->Arg(130);
BENCHMARK(BM_CompatibilityMatrix)->Arg(1000)->Arg(4000);
BENCHMARK(BM_CanonicalizeAll)->Arg(200)->Arg(2000);
