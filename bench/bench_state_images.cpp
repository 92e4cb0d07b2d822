// Operators applied to combinations of basis states: random two-body
// fermion operators and random Pauli operators on random sparse states, each
// call into a fresh output, as a user's call makes one. The Path cases time
// the output's two look-ups against each other at the sizes that set when
// the dense table is taken.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

#include "bench/random_pauli.hpp"
#include "core/fermion/operator/normal/cmpnt_major/mat_elem.hpp"
#include "core/qubit/pauli/cmpnt_major/mat_elem.hpp"

namespace tolvane {
namespace {

// n distinct random words of n_bit bits with random complex coefficients.
std::vector<std::uint64_t> random_words(std::mt19937_64& rng, std::size_t n_bit, std::size_t n,
                                        ComplexVec& coeffs) {
  std::unordered_set<std::uint64_t> seen;
  std::vector<std::uint64_t> words;
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const std::uint64_t mask = n_bit == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n_bit) - 1;
  while (words.size() < n)
    if (const std::uint64_t w = rng() & mask; seen.insert(w).second) {
      words.push_back(w);
      coeffs.push(Complex{u(rng), u(rng)});
    }
  return words;
}

template <class List>
List state_list(List list, const std::vector<std::uint64_t>& words) {
  list.resize(words.size());
  for (std::size_t i = 0; i < words.size(); ++i)
    if (!list.row(i).empty()) list.row_mut(i)[0] = words[i];
  return list;
}

// 1000 random two-body terms a+_p a+_q a_r a_s on 20 modes applied to
// `n_state` random basis states (of 2^20: the map's path). About one image
// in sixteen survives.
void BM_ApplyToState_Normal_1000Terms_20Modes(benchmark::State& state) {
  using namespace fermion;
  constexpr std::uint64_t kModes = 20;
  const auto n_state = static_cast<std::size_t>(state.range(0));
  std::mt19937_64 rng(11);
  NormalTerms<ComplexVec> op{NormalCmpntList(Modes::count(kModes))};
  op.cmpnts.resize(1000);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (std::size_t i = 0; i < 1000; ++i) {
    for (const bool creation : {true, false}) {
      const std::uint64_t a = rng() % kModes;
      std::uint64_t b = rng() % (kModes - 1);
      if (b >= a) ++b;
      benchmark::DoNotOptimize(op.cmpnts.set_bit(creation, i, a, true).ok());
      benchmark::DoNotOptimize(op.cmpnts.set_bit(creation, i, b, true).ok());
    }
    op.coeffs.push(Complex{u(rng), u(rng)});
  }
  ComplexVec kc;
  const FermionStateList ket =
      state_list(FermionStateList(Modes::count(kModes)), random_words(rng, kModes, n_state, kc));
  std::size_t n_out = 0;
  for (auto _ : state) {
    FermionStateList out(Modes::count(kModes));
    ComplexVec oc;
    CmpntMap om;
    benchmark::DoNotOptimize(apply_to_state<ComplexVec>(op.view(), {ket, kc}, {out, oc, om}).ok());
    n_out = out.len();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 1000 * n_state));
  state.counters["terms"] = static_cast<double>(n_out);
}
BENCHMARK(BM_ApplyToState_Normal_1000Terms_20Modes)->Arg(300)->Arg(2048)->Unit(benchmark::kMillisecond);

// `n_op` random Pauli strings on n_bit qubits applied to `n_state` random
// basis states through the look-up `path`; every image survives.
void apply_pauli(benchmark::State& state, std::size_t n_bit, std::size_t n_state, std::size_t n_op,
                 PathChoice path) {
  using namespace qubit;
  std::mt19937_64 rng(13);
  const Qubits qubits(Qubits::Count{n_bit});
  ComplexVec opc;
  const CmpntList op = bench::random_pauli_list(rng, n_bit, n_op, opc);
  ComplexVec kc;
  const QubitStateList ket = state_list(QubitStateList(qubits), random_words(rng, n_bit, n_state, kc));
  std::size_t n_out = 0;
  for (auto _ : state) {
    QubitStateList out(qubits);
    ComplexVec oc;
    CmpntMap om;
    benchmark::DoNotOptimize(apply_to_state<ComplexVec>({op, opc}, {ket, kc}, {out, oc, om}, path).ok());
    n_out = out.len();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n_op * n_state));
  state.counters["terms"] = static_cast<double>(n_out);
}

// 1000 random strings on 300 random basis states of 20 and of 30 qubits
// (the map's path).
void BM_ApplyToState_Pauli_1000Terms_300States(benchmark::State& state) {
  apply_pauli(state, static_cast<std::size_t>(state.range(0)), 300, 1000, PathChoice::Auto);
}
BENCHMARK(BM_ApplyToState_Pauli_1000Terms_300States)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

// The two look-ups side by side, args (bits, states, strings), at the sizes
// that set when the table is taken: 12 bits with a handful of states, and
// four and sixteen table entries per state on 16 and 20 bits.
template <PathChoice kPath>
void BM_ApplyToState_PauliPath(benchmark::State& state) {
  apply_pauli(state, static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)),
              static_cast<std::size_t>(state.range(2)), kPath);
}
void path_cases(benchmark::internal::Benchmark* b) {
  b->Args({12, 8, 20})->Args({12, 64, 20});
  b->Args({16, 4096, 20})->Args({16, 16384, 20})->Args({16, 65536, 20});
  b->Args({20, 65536, 8})->Args({20, 262144, 8})->Args({20, 1048576, 8});
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_ApplyToState_PauliPath<PathChoice::Plain>)
    ->Name("BM_ApplyToState_PauliPath/plain")
    ->Apply(path_cases);
BENCHMARK(BM_ApplyToState_PauliPath<PathChoice::Fast>)
    ->Name("BM_ApplyToState_PauliPath/fast")
    ->Apply(path_cases);

}  // namespace
}  // namespace tolvane
