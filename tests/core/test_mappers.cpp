#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/mappings/operators.hpp"
#include "dense_oracle.hpp"
#include "fermion_oracle.hpp"
#include "state_test_util.hpp"

using namespace tolvane;
using namespace tolvane::mappings;
using oracle::C;
using oracle::Dense;
using tolvane::state_test::first_words;

namespace {

using Ordering = std::optional<std::vector<std::uint64_t>>;

FermionMapper mapper(MapperKind kind, std::size_t n, const Ordering& ordering = std::nullopt) {
  std::optional<std::span<const std::uint64_t>> q;
  if (ordering) q = std::span<const std::uint64_t>(*ordering);
  auto r = FermionMapper::make(kind, Qubits(Qubits::Count{n}), q);
  EXPECT_TRUE(r.ok()) << r.error().message();
  return std::move(r).value();
}

std::vector<std::string> texts(const CmpntList& l) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < l.len(); ++i) out.push_back(l.cmpnt_to_string(i));
  return out;
}

// The terms of a combination as "string: coefficient" texts, in order.
template <class CV>
std::vector<std::string> terms(const OwnedPauliLincomb<CV>& lc) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lc.cmpnts.len(); ++i)
    out.push_back(lc.cmpnts.cmpnt_to_string(i) + ": " + coeff_text(lc.coeffs.get(i)));
  return out;
}

// All 2^n occupation states of n modes, state s at row s.
FermionStateList all_states(std::size_t n) {
  FermionStateList l(fermion::Modes::count(n));
  l.resize(std::size_t{1} << n);
  for (std::size_t s = 0; s < l.len(); ++s)
    if (n > 0) l.row_mut(s)[0] = s;
  return l;
}

// The occupation-basis matrix of a ladder product. With `fermionic` false
// the modes are hard-core bosons, which commute: no sign is picked up.
Dense ladder_dense(const LadderProduct& ops, std::size_t n, bool fermionic = true) {
  Dense m = Dense::zeros(std::size_t{1} << n);
  if (fermionic) {
    tolvane::fermion_oracle::add_product(m, ops, C(1, 0));
    return m;
  }
  for (std::uint64_t s = 0; s < m.dim; ++s) {
    std::uint64_t state = s;
    bool alive = true;
    for (auto it = ops.rbegin(); it != ops.rend() && alive; ++it) {
      const std::uint64_t bit = std::uint64_t{1} << it->mode;
      alive = ((state & bit) != 0) != it->is_creation;
      state ^= bit;
    }
    if (alive) m.at(state, s) += C(1, 0);
  }
  return m;
}

C as_c(Complex z) { return C(z.re, z.im); }
C as_c(double x) { return C(x, 0); }

template <class CV>
Dense pauli_dense(const OwnedPauliLincomb<CV>& lc, std::size_t n) {
  Dense m = Dense::zeros(std::size_t{1} << n);
  for (std::size_t i = 0; i < lc.cmpnts.len(); ++i) {
    std::vector<std::uint8_t> letters(n);
    for (std::size_t j = 0; j < n; ++j) letters[j] = lc.cmpnts.get_pauli(i, j);
    oracle::add_scaled(m, oracle::pauli_dense(letters), as_c(lc.coeffs.get(i)));
  }
  return m;
}

// True when a(phi[r], phi[c]) == m(r, c) everywhere, i.e. a = U m U^T with U
// the permutation that sends basis state s to phi[s].
bool equal_under(const Dense& a, const Dense& m, const std::vector<std::uint64_t>& phi) {
  for (std::size_t r = 0; r < m.dim; ++r)
    for (std::size_t c = 0; c < m.dim; ++c)
      if (std::abs(a.at(phi[r], phi[c]) - m.at(r, c)) > 1e-12) return false;
  return true;
}

LadderProduct random_product(std::mt19937_64& rng, std::size_t n, std::size_t len) {
  LadderProduct ops(len);
  for (LadderOp& o : ops) {
    o.mode = rng() % n;
    o.is_creation = rng() % 2 == 1;
  }
  return ops;
}

// The result written out step by step: the expansion, then every string added
// with i^phase / 2^k (the real form: the phase-0 and phase-2 strings with
// +-1 / 2^k) through the add-term step of linear combinations.
template <class CV>
OwnedPauliLincomb<CV> literal_apply(FermionMapper& m, const LadderProduct& ops) {
  EXPECT_TRUE(m.map_ladder_product(ops).ok());
  const PhasedCmpntList& s = m.scratch();
  OwnedPauliLincomb<CV> out{CmpntList(m.qubits())};
  const auto lc = out.view();
  const double scale = 1.0 / static_cast<double>(s.len());
  for (std::size_t r = 0; r < s.len(); ++r) {
    const std::uint8_t p = s.phases.get(r);
    if constexpr (std::is_same_v<CV, ComplexVec>) {
      const double re[4] = {1.0, 0.0, -1.0, -0.0}, im[4] = {0.0, 1.0, -0.0, -1.0};
      lc.add_term(s.cmpnts.cmpnt_words(r), Complex{re[p] * scale, im[p] * scale});
    } else if (p % 2 == 0) {
      lc.add_term(s.cmpnts.cmpnt_words(r), p == 0 ? scale : -scale);
    }
  }
  return out;
}

// Same strings in the same order, coefficients equal to the bit.
template <class CV>
void expect_identical(const OwnedPauliLincomb<CV>& a, const OwnedPauliLincomb<CV>& b) {
  ASSERT_EQ(a.cmpnts, b.cmpnts);
  ASSERT_EQ(a.coeffs.len(), b.coeffs.len());
  if (a.cmpnts.len() != 0) {
    EXPECT_EQ(std::memcmp(a.coeffs.values().data(), b.coeffs.values().data(),
                          a.coeffs.len() * sizeof(typename CV::value_type)),
              0);
  }
  for (std::size_t i = 0; i < a.cmpnts.len(); ++i) {
    const MapLookup found = a.map.lookup(cmpnt_hash(a.cmpnts.cmpnt_words(i)));
    EXPECT_TRUE(found.is_single() && found.index == i) << i;
  }
  EXPECT_EQ(a.map.count(), a.cmpnts.len());
}

}  // namespace

// The strings of four modes without an ordering, and the Jordan-Wigner
// strings under the ordering [2, 0, 1].
TEST(FermionMapper, StringTables) {
  struct Case {
    MapperKind kind;
    std::size_t n;
    Ordering ordering;
    std::vector<std::string> c, d;
  };
  const Case cases[] = {
      {MapperKind::JordanWigner,
       4,
       std::nullopt,
       {"X0", "Z0 X1", "Z0 Z1 X2", "Z0 Z1 Z2 X3"},
       {"Y0", "Z0 Y1", "Z0 Z1 Y2", "Z0 Z1 Z2 Y3"}},
      {MapperKind::Parity,
       4,
       std::nullopt,
       {"X0 X1 X2 X3", "Z0 X1 X2 X3", "Z1 X2 X3", "Z2 X3"},
       {"Y0 X1 X2 X3", "Y1 X2 X3", "Y2 X3", "Y3"}},
      {MapperKind::BravyiKitaev,
       4,
       std::nullopt,
       {"X0 X1 X3", "Z0 X1 X3", "Z1 X2 X3", "Z1 Z2 X3"},
       {"Y0 X1 X3", "Y1 X3", "Z1 Y2 X3", "Y3"}},
      {MapperKind::Paraparticular, 4, std::nullopt, {"X0", "X1", "X2", "X3"}, {"Y0", "Y1", "Y2", "Y3"}},
      {MapperKind::JordanWigner,
       3,
       std::vector<std::uint64_t>{2, 0, 1},
       {"X2", "X0 Z2", "Z0 X1 Z2"},
       {"Y2", "Y0 Z2", "Z0 Y1 Z2"}},
      // Only the first n entries of a longer ordering are read.
      {MapperKind::JordanWigner,
       3,
       std::vector<std::uint64_t>{2, 0, 1, 99},
       {"X2", "X0 Z2", "Z0 X1 Z2"},
       {"Y2", "Y0 Z2", "Z0 Y1 Z2"}},
      // Repeated positions: a later letter replaces an earlier one, so the
      // write order shows. Jordan-Wigner and parity: the k run, then the Z at
      // q(j - 1), then the X or Y at q(j).
      {MapperKind::JordanWigner, 2, std::vector<std::uint64_t>{0, 0}, {"X0", "X0"}, {"Y0", "Y0"}},
      {MapperKind::Parity,
       3,
       std::vector<std::uint64_t>{1, 2, 1},
       {"X1 X2", "Z1 X2", "X1 Z2"},
       {"Y1 X2", "X1 Y2", "Y1"}},
      // Bravyi-Kitaev: U, then P (or R), then the X or Y.
      {MapperKind::BravyiKitaev,
       4,
       std::vector<std::uint64_t>{0, 1, 2, 1},
       {"X0 X1", "Z0 X1", "Z1 X2", "X1 Z2"},
       {"Y0 X1", "Y1", "Z1 Y2", "Y1"}},
  };
  for (const Case& c : cases) {
    const FermionMapper m = mapper(c.kind, c.n, c.ordering);
    EXPECT_EQ(texts(m.c()), c.c) << static_cast<int>(c.kind) << " n=" << c.n;
    EXPECT_EQ(texts(m.d()), c.d) << static_cast<int>(c.kind) << " n=" << c.n;
  }
}

TEST(FermionMapper, BravyiKitaevSets) {
  using V = std::vector<std::uint64_t>;
  struct Row {
    std::uint64_t j;
    V u, p, f, r;
  };
  const Row rows[] = {
      {0, {1, 3, 7}, {}, {}, {}},   {1, {3, 7}, {0}, {0}, {}},         {2, {3, 7}, {1}, {}, {1}},
      {3, {7}, {2, 1}, {2, 1}, {}}, {4, {5, 7}, {3}, {}, {3}},         {5, {7}, {4, 3}, {4}, {3}},
      {6, {7}, {5, 3}, {}, {5, 3}}, {7, {}, {6, 5, 3}, {6, 5, 3}, {}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(bk_update_set(row.j, 8), row.u) << row.j;
    EXPECT_EQ(bk_parity_set(row.j), row.p) << row.j;
    EXPECT_EQ(bk_flip_set(row.j), row.f) << row.j;
    EXPECT_EQ(bk_remainder_set(row.j), row.r) << row.j;
  }
  EXPECT_EQ(bk_update_set(0, 6), (V{1, 3}));
  EXPECT_EQ(bk_update_set(4, 6), (V{5}));
  EXPECT_EQ(bk_update_set(3, 6), V{});
  EXPECT_EQ(bk_update_set(5, 6), V{});
  EXPECT_EQ(bk_update_set(0, 1), V{});
}

// Every mapped product, on up to six modes and under random orderings, is
// U M U^T: M its occupation-basis matrix and U the basis map of apply_state.
// The real form is the Hermitian part (A + A^dagger) / 2.
TEST(FermionMapper, MatchesTheOccupationBasis) {
  std::mt19937_64 rng(2024);
  for (const MapperKind kind : {MapperKind::JordanWigner, MapperKind::Parity, MapperKind::BravyiKitaev}) {
    for (std::size_t n = 1; n <= 6; ++n) {
      for (int trial = 0; trial < 3; ++trial) {
        Ordering ordering;
        if (trial > 0) {
          ordering.emplace(n);
          std::iota(ordering->begin(), ordering->end(), 0);
          std::shuffle(ordering->begin(), ordering->end(), rng);
        }
        FermionMapper m = mapper(kind, n, ordering);
        const FermionStateList states = all_states(n);
        std::vector<std::uint64_t> phi;
        for (std::size_t s = 0; s < states.len(); ++s) {
          const auto q = m.apply_state(states, s);
          ASSERT_TRUE(q.ok());
          ASSERT_EQ(q->len(), 1u);
          phi.push_back(first_words(*q)[0]);
        }
        std::vector<std::uint64_t> sorted = phi;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t s = 0; s < sorted.size(); ++s) ASSERT_EQ(sorted[s], s) << "not a permutation";

        for (int k = 0; k < 12; ++k) {
          const LadderProduct ops = random_product(rng, n, static_cast<std::size_t>(k % 8));
          const Dense want = ladder_dense(ops, n);
          const auto a = m.apply_complex(ops);
          ASSERT_TRUE(a.ok());
          const Dense got = pauli_dense(*a, n);
          EXPECT_TRUE(equal_under(got, want, phi)) << static_cast<int>(kind) << " n=" << n << " k=" << k;
          const auto r = m.apply_real(ops);
          ASSERT_TRUE(r.ok());
          Dense herm = want;
          oracle::add_scaled(herm, tolvane::fermion_oracle::adjoint(want), C(1, 0));
          for (C& x : herm.a) x *= 0.5;
          EXPECT_TRUE(equal_under(pauli_dense(*r, n), herm, phi)) << static_cast<int>(kind) << " n=" << n;
        }
      }
    }
  }
}

// The paraparticular encoding keeps every mode on its own qubit with no
// string: its operators act as hard-core bosons, commuting across modes.
TEST(FermionMapper, ParaparticularActsAsHardCoreBosons) {
  std::mt19937_64 rng(7);
  for (std::size_t n = 1; n <= 4; ++n) {
    std::vector<std::uint64_t> q(n);
    std::iota(q.begin(), q.end(), 0);
    std::shuffle(q.begin(), q.end(), rng);
    FermionMapper m = mapper(MapperKind::Paraparticular, n, q);
    const FermionStateList states = all_states(n);
    std::vector<std::uint64_t> phi;
    for (std::size_t s = 0; s < states.len(); ++s)
      phi.push_back(first_words(m.apply_state(states, s).value())[0]);
    for (int k = 0; k < 10; ++k) {
      const LadderProduct ops = random_product(rng, n, static_cast<std::size_t>(k % 5));
      EXPECT_TRUE(
          equal_under(pauli_dense(m.apply_complex(ops).value(), n), ladder_dense(ops, n, false), phi));
    }
  }
}

TEST(FermionMapper, WorkedProducts) {
  struct Case {
    MapperKind kind;
    std::size_t n;
    LadderProduct ops;
    std::vector<std::string> complex_terms, real_terms;
  };
  const Case cases[] = {
      {MapperKind::JordanWigner, 2, {}, {": 1+0i"}, {": 1"}},
      {MapperKind::JordanWigner, 2, {{0, true}}, {"X0: 0.5+0i", "Y0: -0-0.5i"}, {"X0: 0.5"}},
      {MapperKind::JordanWigner, 2, {{0, false}}, {"X0: 0.5+0i", "Y0: 0+0.5i"}, {"X0: 0.5"}},
      {MapperKind::JordanWigner, 2, {{1, false}}, {"Z0 X1: 0.5+0i", "Z0 Y1: 0+0.5i"}, {"Z0 X1: 0.5"}},
      {MapperKind::JordanWigner,
       2,
       {{0, true}, {0, false}},
       {": 0.5+0i", "Z0: -0.5+-0i"},
       {": 0.5", "Z0: -0.5"}},
      {MapperKind::JordanWigner,
       2,
       {{1, false}, {1, true}},
       {": 0.5+0i", "Z1: 0.5+0i"},
       {": 0.5", "Z1: 0.5"}},
      {MapperKind::JordanWigner, 2, {{0, false}, {0, false}}, {}, {}},
      {MapperKind::BravyiKitaev,
       4,
       {{2, true}},
       {"Z1 X2 X3: 0.5+0i", "Z1 Y2 X3: -0-0.5i"},
       {"Z1 X2 X3: 0.5"}},
      {MapperKind::Parity,
       4,
       {{1, false}},
       {"Z0 X1 X2 X3: 0.5+0i", "Y1 X2 X3: 0+0.5i"},
       {"Z0 X1 X2 X3: 0.5"}},
  };
  for (const Case& c : cases) {
    FermionMapper m = mapper(c.kind, c.n);
    const auto a = m.apply_complex(c.ops);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(terms(*a), c.complex_terms);
    EXPECT_EQ(a->map.count(), a->cmpnts.len());
    for (std::size_t i = 0; i < a->cmpnts.len(); ++i) {
      const MapLookup found = a->map.lookup(cmpnt_hash(a->cmpnts.cmpnt_words(i)));
      EXPECT_TRUE(found.is_single() && found.index == i) << i;
    }
    const auto r = m.apply_real(c.ops);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(terms(*r), c.real_terms);
  }
  // The signed zeros of the i^p table are kept, not normalised.
  FermionMapper jw = mapper(MapperKind::JordanWigner, 1);
  const auto a = jw.apply_complex({{0, true}}).value();
  EXPECT_TRUE(std::signbit(a.coeffs.get(1).re));
  EXPECT_FALSE(std::signbit(a.coeffs.get(0).im));
  // Every expansion has 2^k strings with their phases: a+_0 a_0 is
  // I (0), Z0 (2), Z0 (2), I (0).
  ASSERT_TRUE(jw.map_ladder_product({{0, true}, {0, false}}).ok());
  EXPECT_EQ(texts(jw.scratch().cmpnts), (std::vector<std::string>{"", "Z0", "Z0", ""}));
  EXPECT_EQ(jw.scratch().phases.get(1), 2u);
  EXPECT_EQ(jw.scratch().phases.get(3), 0u);
}

// Short expansions are summed by direct comparison (on one-word registers
// without the working list), long ones through the map: all give exactly the
// terms of the step-by-step sum, in its order, on one word, its last
// position and wider rows.
TEST(FermionMapper, ApplyIsTheStepByStepSum) {
  std::mt19937_64 rng(99);
  for (const std::size_t n : {3, 64, 70})
    for (const MapperKind kind : {MapperKind::JordanWigner, MapperKind::Parity, MapperKind::BravyiKitaev}) {
      FermionMapper m = mapper(kind, n);
      for (std::size_t len = 0; len <= 8; ++len)
        for (int trial = 0; trial < 6; ++trial) {
          // Few modes, so that strings meet and cancel also on wide registers.
          LadderProduct ops = random_product(rng, 3, len);
          for (LadderOp& o : ops) o.mode = o.mode * (n - 1) / 2;
          expect_identical(m.apply_complex(ops).value(), literal_apply<ComplexVec>(m, ops));
          expect_identical(m.apply_real(ops).value(), literal_apply<RealVec>(m, ops));
        }
    }
}

TEST(FermionMapper, States) {
  struct Case {
    MapperKind kind;
    std::size_t n;
    Ordering ordering;
    std::uint64_t occupied, qubits;
  };
  const Case cases[] = {
      {MapperKind::Parity, 4, std::nullopt, 0b0101, 0b0011},
      {MapperKind::Parity, 3, std::nullopt, 0b101, 0b011},
      {MapperKind::BravyiKitaev, 4, std::nullopt, 0b0001, 0b1011},
      {MapperKind::JordanWigner, 3, std::vector<std::uint64_t>{2, 0, 1}, 0b011, 0b101},
      {MapperKind::JordanWigner, 4, std::nullopt, 0b1010, 0b1010},
      {MapperKind::Paraparticular, 4, std::nullopt, 0b1101, 0b1101},
  };
  for (const Case& c : cases) {
    const FermionMapper m = mapper(c.kind, c.n, c.ordering);
    FermionStateList s = FermionStateList::vacuum(fermion::Modes::count(c.n));
    s.row_mut(0)[0] = c.occupied;
    const auto q = m.apply_state(s, 0);
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(q->qubits(), Qubits(Qubits::Count{c.n}));
    EXPECT_EQ(first_words(*q), (std::vector<std::uint64_t>{c.qubits})) << static_cast<int>(c.kind);
  }
  // A pair register of four modes fits four qubits: only the count is compared.
  const FermionMapper jw = mapper(MapperKind::JordanWigner, 4);
  const FermionStateList pairs(fermion::Modes::spin_major_pairs(2).value());
  FermionStateList p = pairs;
  p.resize(1);
  EXPECT_TRUE(jw.apply_state(p, 0).ok());
}

TEST(FermionMapper, NoModes) {
  FermionMapper m = mapper(MapperKind::BravyiKitaev, 0);
  EXPECT_EQ(m.n_mode(), 0u);
  const auto a = m.apply_complex({}).value();
  EXPECT_EQ(terms(a), (std::vector<std::string>{": 1+0i"}));
  const auto q = m.apply_state(FermionStateList::vacuum(fermion::Modes::count(0)), 0);
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(q->len(), 1u);
  EXPECT_EQ(q->n_qubit(), 0u);
  EXPECT_EQ(m.apply_complex({{0, false}}).error(), MapProductError(ModeOutOfBounds{0, 0}));
}

TEST(FermionMapper, Refusals) {
  const auto q = [](std::vector<std::uint64_t> v) { return v; };
  // Orderings: too few entries, then an entry at or past the count among the first n.
  const std::vector<std::uint64_t> short_q = q({0, 1}), bad_q = q({0, 3, 1, 7}), late_bad = q({2, 1, 0, 9});
  const auto s = FermionMapper::make(MapperKind::Parity, Qubits(Qubits::Count{3}), std::span(short_q));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message(), "mode_ordering has 2 entries but the mapper has 3 modes");
  const auto b = FermionMapper::make(MapperKind::Parity, Qubits(Qubits::Count{3}), std::span(bad_q));
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.error().message(), "mode_ordering entry 1 is 3, not a qubit position below 3");
  EXPECT_TRUE(FermionMapper::make(MapperKind::Parity, Qubits(Qubits::Count{3}), std::span(late_bad)).ok());

  // Products: modes are checked before the length, both before the working
  // list is touched.
  FermionMapper m = mapper(MapperKind::JordanWigner, 3);
  ASSERT_TRUE(m.map_ladder_product({{1, true}}).ok());
  const PhasedCmpntList before = m.scratch();
  LadderProduct long_ops(32, LadderOp{0, true});
  EXPECT_EQ(m.apply_complex(long_ops).error(), MapProductError(ProductTooLong{32}));
  EXPECT_EQ(m.apply_real(long_ops).error(), MapProductError(ProductTooLong{32}));
  long_ops[31].mode = 3;
  const auto e = m.apply_complex(long_ops);
  EXPECT_EQ(e.error(), MapProductError(ModeOutOfBounds{3, 3}));
  EXPECT_EQ(e.error().message(), "mode index out of bounds");
  EXPECT_EQ(m.scratch(), before);

  // States: the mode count first, then the index.
  const FermionStateList three = all_states(3), two = all_states(2);
  const auto c = m.apply_state(two, 99);
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.error(), MapStateError(ModeCountMismatch{2, 3}));
  EXPECT_EQ(c.error().message(), "Fermion mode count must equal qubit count");
  const auto i = m.apply_state(three, 8);
  ASSERT_FALSE(i.ok());
  EXPECT_EQ(i.error(), MapStateError(OutOfBounds{8, 8, IndexKind::Element}));
}
