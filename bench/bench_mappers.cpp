#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "core/container/word_iters/lincomb.hpp"
#include "core/mappings/operators.hpp"

namespace tolvane::mappings {
namespace {

constexpr std::size_t kModes = 20;

struct Term {
  LadderProduct ops;
  Complex coeff;
};

// Every Hermitian one- and two-body term on 20 modes, as its ladder products:
// h (a+_p a_q + a+_q a_p) for p <= q and g (a+_p a+_q a_r a_s + h.c.) for
// p < q, r < s, (p, q) <= (r, s); a product equal to its own adjoint once.
std::vector<Term> two_body_hamiltonian() {
  std::mt19937_64 rng(20);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Term> terms;
  const auto add = [&](LadderProduct ops, LadderProduct adj) {
    const Complex c{u(rng), 0.0};
    const bool self_adjoint = ops == adj;
    terms.push_back({std::move(ops), c});
    if (!self_adjoint) terms.push_back({std::move(adj), c});
  };
  for (std::uint64_t p = 0; p < kModes; ++p)
    for (std::uint64_t q = p; q < kModes; ++q) add({{p, true}, {q, false}}, {{q, true}, {p, false}});
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  for (std::uint64_t p = 0; p < kModes; ++p)
    for (std::uint64_t q = p + 1; q < kModes; ++q) pairs.emplace_back(p, q);
  for (std::size_t a = 0; a < pairs.size(); ++a)
    for (std::size_t b = a; b < pairs.size(); ++b) {
      const auto [p, q] = pairs[a];
      const auto [r, s] = pairs[b];
      add({{p, true}, {q, true}, {r, false}, {s, false}}, {{s, true}, {r, true}, {q, false}, {p, false}});
    }
  return terms;
}

// Maps every product of the Hamiltonian and, with `sum`, adds the results,
// each scaled by its coefficient, into one Pauli combination.
void map_hamiltonian(benchmark::State& state, MapperKind kind, bool sum_up) {
  const std::vector<Term> terms = two_body_hamiltonian();
  FermionMapper mapper = FermionMapper::make(kind, Qubits(Qubits::Count{kModes}), std::nullopt).value();
  std::size_t n_pauli = 0;
  for (auto _ : state) {
    n_pauli = 0;
    OwnedPauliLincomb<ComplexVec> total{CmpntList(mapper.qubits())};
    for (const Term& t : terms) {
      const OwnedPauliLincomb<ComplexVec> mapped = mapper.apply_complex(t.ops).value();
      if (sum_up)
        total.view().add_scaled(mapped.view(), t.coeff);
      else
        n_pauli += mapped.cmpnts.len();
    }
    if (sum_up) n_pauli = total.cmpnts.len();
    benchmark::DoNotOptimize(n_pauli);
  }
  state.counters["products"] = static_cast<double>(terms.size());
  state.counters["pauli_terms"] = static_cast<double>(n_pauli);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(terms.size()));
}

BENCHMARK_CAPTURE(map_hamiltonian, JordanWigner, MapperKind::JordanWigner, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(map_hamiltonian, BravyiKitaev, MapperKind::BravyiKitaev, true)
    ->Unit(benchmark::kMillisecond);
// The mapping alone: every product to its own combination, nothing summed.
BENCHMARK_CAPTURE(map_hamiltonian, JordanWignerMapOnly, MapperKind::JordanWigner, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(map_hamiltonian, BravyiKitaevMapOnly, MapperKind::BravyiKitaev, false)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvane::mappings
