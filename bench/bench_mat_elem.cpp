// Matrix elements and the orthogonal projection on basis states of one word:
// the cases that set the walk's numbers (connected_pairs.hpp), each path
// forced where the case compares the walk with the pair loop.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <unordered_set>
#include <vector>

#include "core/fermion/operator/normal/cmpnt_major/mat_elem.hpp"
#include "core/qubit/pauli/cmpnt_major/mat_elem.hpp"

namespace tolvane {
namespace {

using Words = std::vector<std::uint64_t>;

ComplexVec random_coeffs(std::mt19937_64& rng, std::size_t n) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  ComplexVec v;
  for (std::size_t i = 0; i < n; ++i) v.push(Complex{u(rng), u(rng)});
  return v;
}

std::uint64_t low_bits(std::mt19937_64& rng, unsigned n_bit) {
  return n_bit == 64 ? rng() : rng() & ((std::uint64_t{1} << n_bit) - 1);
}

// `count` distinct words of n_bit bits: every word in order when that is all
// of them, else a random choice.
Words distinct_words(std::mt19937_64& rng, unsigned n_bit, std::size_t count) {
  Words w;
  if (count == std::size_t{1} << n_bit) {
    for (std::size_t i = 0; i < count; ++i) w.push_back(i);
    return w;
  }
  std::unordered_set<std::uint64_t> seen;
  while (w.size() < count)
    if (const std::uint64_t x = low_bits(rng, n_bit); seen.insert(x).second) w.push_back(x);
  return w;
}

// n_term random strings on n_qubit qubits whose X words flip only the low
// flip_bits qubits.
qubit::CmpntList pauli_op(std::mt19937_64& rng, unsigned n_qubit, std::size_t n_term, unsigned flip_bits) {
  qubit::CmpntList op(qubit::Qubits(qubit::Qubits::Count{n_qubit}));
  for (std::size_t i = 0; i < n_term; ++i) {
    const std::uint64_t x = low_bits(rng, flip_bits), z = low_bits(rng, n_qubit);
    op.push_words(&x, &z);
  }
  return op;
}

qubit::QubitStateList qubit_states(unsigned n_qubit, const Words& words) {
  qubit::QubitStateList l{qubit::Qubits(qubit::Qubits::Count{n_qubit})};
  l.resize(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) l.row_mut(i)[0] = words[i];
  return l;
}

PathChoice path_arg(std::int64_t a) {
  return a == 1 ? PathChoice::Plain : a == 2 ? PathChoice::Fast : PathChoice::Auto;
}

// <psi| op |psi> of an n_term-string operator on n_state states of n_qubit
// qubits (words below 2^word_bits, flip words too), by `path`.
void pauli_mat_elem(benchmark::State& state, unsigned n_qubit, unsigned word_bits, std::size_t n_term,
                    std::size_t n_state, PathChoice path) {
  std::mt19937_64 rng(7);
  const qubit::CmpntList op = pauli_op(rng, n_qubit, n_term, word_bits);
  const ComplexVec oc = random_coeffs(rng, n_term);
  const qubit::QubitStateList st = qubit_states(n_qubit, distinct_words(rng, word_bits, n_state));
  const ComplexVec sc = random_coeffs(rng, n_state);
  for (auto _ : state)
    benchmark::DoNotOptimize(qubit::mat_elem<ComplexVec>({op, oc}, {st, sc}, {st, sc}, path));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n_state));
}

// Every state of the register: the dense ket index, or the identity one; the
// look-ahead past 2^14 kets; marks read through their words' bits on 16 qubits.
void BM_MatElem_Dense(benchmark::State& state) {
  const auto n = static_cast<unsigned>(state.range(0));
  pauli_mat_elem(state, n, n, 200, std::size_t{1} << n, PathChoice::Auto);
}
BENCHMARK(BM_MatElem_Dense)->Arg(12)->Arg(14)->Arg(16)->Unit(benchmark::kMillisecond);

// Random states of 20 qubits: the hashed ket index behind its filter, about
// 1.6 hits a bra, put in order by sorting.
void BM_MatElem_Sparse(benchmark::State& state) {
  pauli_mat_elem(state, 20, 20, 200, static_cast<std::size_t>(state.range(0)), PathChoice::Auto);
}
BENCHMARK(BM_MatElem_Sparse)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

// The same states (words of 16 bits) on 16 qubits, where the ket index is a
// dense table from 7680 states on, and on 20, where it is always hashed.
void BM_MatElem_IndexKind(benchmark::State& state) {
  pauli_mat_elem(state, static_cast<unsigned>(state.range(0)), 16, 200,
                 static_cast<std::size_t>(state.range(1)), PathChoice::Auto);
}
BENCHMARK(BM_MatElem_IndexKind)
    ->ArgsProduct({{16, 20}, {4096, 7680, 16384}})
    ->ArgNames({"qubits", "states"})
    ->Unit(benchmark::kMicrosecond);

// 16 strings on a few random states a side (16 to 1024 pairs), by each path
// (0 Auto, 1 plain, 2 walk): where building the ket index starts to pay.
void BM_MatElem_Paths(benchmark::State& state) {
  pauli_mat_elem(state, 20, 20, 16, static_cast<std::size_t>(state.range(0)), path_arg(state.range(1)));
}
BENCHMARK(BM_MatElem_Paths)->ArgsProduct({{4, 6, 8, 32}, {0, 1, 2}})->ArgNames({"states", "path"});

// 1000 strings on 60 to 250 random states of 20 qubits (16 to 4 flip words a
// ket), by each path: where the walk's look-ups of flip words cost what the
// loop's pairs cost.
void BM_MatElem_FlipsPerKet(benchmark::State& state) {
  pauli_mat_elem(state, 20, 20, 1000, static_cast<std::size_t>(state.range(0)), path_arg(state.range(1)));
}
BENCHMARK(BM_MatElem_FlipsPerKet)
    ->ArgsProduct({{60, 125, 250}, {0, 1, 2}})
    ->ArgNames({"states", "path"})
    ->Unit(benchmark::kMicrosecond);

// 4 to 64 strings on every state of 14 qubits: a bra's hits put in order by
// sorting (below 16 hits, or one per 512 kets) or by marks.
void BM_MatElem_HitsPerBra(benchmark::State& state) {
  pauli_mat_elem(state, 14, 14, static_cast<std::size_t>(state.range(0)), std::size_t{1} << 14,
                 PathChoice::Auto);
}
BENCHMARK(BM_MatElem_HitsPerBra)->Arg(4)->Arg(8)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// The same walk for normal-ordered two-body terms on random states of 20 modes.
void BM_NormalMatElem_Sparse(benchmark::State& state) {
  std::mt19937_64 rng(7);
  constexpr unsigned kModes = 20;
  const auto n_state = static_cast<std::size_t>(state.range(0));
  fermion::NormalCmpntList op(fermion::Modes::count(kModes));
  op.resize(200);
  for (std::size_t i = 0; i < 200; ++i) {
    const CmpntWordsMut w = op.cmpnt_words_mut(i);
    for (const std::span<std::uint64_t> side : {w.first, w.second})
      while (std::popcount(side[0]) != 2) side[0] |= std::uint64_t{1} << (rng() % kModes);
  }
  const ComplexVec oc = random_coeffs(rng, 200);
  fermion::FermionStateList st(fermion::Modes::count(kModes));
  const Words words = distinct_words(rng, kModes, n_state);
  st.resize(n_state);
  for (std::size_t i = 0; i < n_state; ++i) st.row_mut(i)[0] = words[i];
  const ComplexVec sc = random_coeffs(rng, n_state);
  for (auto _ : state) benchmark::DoNotOptimize(fermion::mat_elem<ComplexVec>({op, oc}, {st, sc}, {st, sc}));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n_state));
}
BENCHMARK(BM_NormalMatElem_Sparse)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

// The orthogonal projection of 1000 strings onto 60 to 1000 random states of
// 20 qubits, by each path: it takes the walk where matrix elements do.
void BM_ProjectOrtho(benchmark::State& state) {
  std::mt19937_64 rng(7);
  const auto n_state = static_cast<std::size_t>(state.range(0));
  const qubit::CmpntList op = pauli_op(rng, 20, 1000, 20);
  const ComplexVec oc = random_coeffs(rng, 1000);
  const qubit::QubitStateList st = qubit_states(20, distinct_words(rng, 20, n_state));
  const PathChoice path = path_arg(state.range(1));
  for (auto _ : state)
    benchmark::DoNotOptimize(qubit::project_into_ortho_subspace<ComplexVec>({op, oc}, st, path));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n_state));
}
BENCHMARK(BM_ProjectOrtho)
    ->ArgsProduct({{60, 125, 250, 1000}, {0, 1, 2}})
    ->ArgNames({"states", "path"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvane
