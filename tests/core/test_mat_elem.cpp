/*
 * Tests for the Pauli-string matrix-element routines on qubit registers: FlipRuns grouping of flip
 * words, PresortedOp basis elements, mat_elem, apply_to_state, and the orthogonal and
 * non-orthogonal subspace projections. Small helpers build component lists, state lists and
 * coefficient vectors from plain vectors, so each case can be written inline. The hand-worked
 * cases check single values, signed zeros, refusals and aborts. The randomized test builds a dense
 * oracle matrix in the same loop that draws the strings, then compares every routine against dense
 * products with exact equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/mat_elem.hpp"
#include "tests/core/dense_oracle.hpp"

namespace tolvane::qubit {
namespace {

using Letters = std::vector<std::uint8_t>;
// Letter codes passed to cmpnt_set_from_list; an empty letter list gives a string with no letters,
// which the identity projection below relies on.
constexpr std::uint8_t X = 1, Y = 2, Z = 3;

// One row per letter list; a failed set is recorded as a test failure, but the list is still
// returned so that the test goes on.
CmpntList ops(std::size_t n, const std::vector<Letters>& strings) {
  CmpntList l(Qubits(Qubits::Count{n}));
  l.resize(strings.size());
  for (std::size_t i = 0; i < strings.size(); ++i) EXPECT_TRUE(l.cmpnt_set_from_list(i, strings[i]).ok());
  return l;
}

// Each word is written into the first word of its row only. With zero qubits the row is empty, so
// the word is skipped and every state is the same empty register. Above 64 qubits the higher words
// stay zero.
QubitStateList states(std::size_t n, const std::vector<std::uint64_t>& words) {
  QubitStateList l{Qubits(Qubits::Count{n})};
  l.resize(words.size());
  for (std::size_t i = 0; i < words.size(); ++i)
    if (!l.row(i).empty()) l.row_mut(i)[0] = words[i];
  return l;
}

ComplexVec cv(std::vector<Complex> v) { return ComplexVec(std::move(v)); }
RealVec rv(std::vector<double> v) { return RealVec(std::move(v)); }

// Terms of one flip word form one run, found by its word; a word that comes
// back after a larger one breaks the order both operator kinds list terms in.
TEST(FlipRuns, RunsOfEqualWords) {
  // Words 0,0,3,8,8,8 form three runs: [0,2) for 0, [2,3) for 3 and [3,6) for 8.
  const FlipRuns runs(std::vector<std::uint64_t>{0, 0, 3, 8, 8, 8});
  const std::vector<std::uint64_t> words = {0, 3, 8};
  const std::vector<std::size_t> begins = {0, 2, 3}, ends = {2, 3, 6};
  ASSERT_EQ(std::vector<std::uint64_t>(runs.words().begin(), runs.words().end()), words);
  for (std::size_t r = 0; r < words.size(); ++r) {
    EXPECT_EQ(runs.begin(r), begins[r]);
    EXPECT_EQ(runs.end(r), ends[r]);
    ASSERT_NE(runs.find(words[r]), nullptr);
    EXPECT_EQ(*runs.find(words[r]), r);
  }
  EXPECT_EQ(runs.find(1), nullptr);
  EXPECT_TRUE(FlipRuns().words().empty());
  EXPECT_EQ(FlipRuns().find(0), nullptr);
  // Both a descending pair and a word that returns after a larger one abort construction.
  for (const std::vector<std::uint64_t>& bad : {std::vector<std::uint64_t>{3, 0}, {1, 2, 1}})
    EXPECT_THROW(FlipRuns{bad}, Abort);
}

TEST(PresortedOp, BasisElements) {
  const QubitStateList basis = states(1, {0, 1});
  // Z with coefficient 2 gives -2 on |1> and nothing off the diagonal.
  const PresortedOp<RealVec> z2({ops(1, {{Z}}), rv({2})});
  EXPECT_EQ(z2.basis_mat_elem(basis, 1, basis, 1), -2.0);
  EXPECT_EQ(z2.basis_mat_elem(basis, 0, basis, 1), 0.0);

  const CmpntList xy = ops(1, {{X}, {Y}});
  // X + Y with unit coefficients: <1|X+Y|0> = 1 + i, because Y|0> = i|1>, and <0|X+Y|1> = 1 - i.
  const PresortedOp<ComplexVec> c({xy, cv({{1, 0}, {1, 0}})});
  EXPECT_EQ(c.basis_mat_elem(basis, 1, basis, 0), (Complex{1, 1}));
  EXPECT_EQ(c.basis_mat_elem(basis, 0, basis, 1), (Complex{1, -1}));
  // In the real instance only the X term shows, so both elements are 1.
  const PresortedOp<RealVec> r({xy, rv({1, 1})});
  EXPECT_EQ(r.basis_mat_elem(basis, 1, basis, 0), 1.0);
  EXPECT_EQ(r.basis_mat_elem(basis, 0, basis, 1), 1.0);

  // Zero qubits: every string connects the one state to itself.
  const QubitStateList empty = states(0, {0});
  // Two empty strings with coefficients 1.5 and 2 both connect the single state to itself: 1.5 + 2
  // = 3.5.
  const PresortedOp<RealVec> none({ops(0, {{}, {}}), rv({1.5, 2})});
  EXPECT_EQ(none.basis_mat_elem(empty, 0, empty, 0), 3.5);

  // Two strings with one coefficient abort. So does a basis element on 65 qubits, where a row
  // spans more than one word.
  EXPECT_THROW(PresortedOp<RealVec>({xy, rv({1})}), Abort);
  const PresortedOp<RealVec> wide({ops(65, {{X}}), rv({1})});
  const QubitStateList w = states(65, {0});
  EXPECT_THROW((void)wide.basis_mat_elem(w, 0, w, 0), Abort);
}

TEST(PauliLincombOnStates, MatElemCases) {
  // The bra coefficient is conjugated: conj(i) * <1|X|0> * 1 = -i.
  const auto e = mat_elem<ComplexVec>({ops(1, {{X}}), cv({{1, 0}})}, {states(1, {1}), cv({{0, 1}})},
                                      {states(1, {0}), cv({{1, 0}})});
  EXPECT_EQ(*e, (Complex{0, -1}));
  // Different register sizes are refused.
  EXPECT_FALSE(mat_elem<ComplexVec>({ops(2, {{X}}), cv({{1, 0}})}, {states(1, {1}), cv({{1, 0}})},
                                    {states(1, {0}), cv({{1, 0}})})
                   .ok());
  // The real sum starts at +0.0.
  const auto zero =
      mat_elem<RealVec>({ops(1, {{X}}), rv({1})}, {states(1, {}), rv({})}, {states(1, {0}), rv({1})});
  EXPECT_FALSE(std::signbit(*zero));
}

TEST(PauliLincombOnStates, ApplyToStateCases) {
  QubitStateList out = states(1, {});
  ComplexVec oc;
  CmpntMap om;
  const QubitStateList st = states(1, {0, 1});
  // X maps |0> + |1> to |1> and |0>, kept in input order.
  ASSERT_TRUE(apply_to_state<RealVec>({ops(1, {{X}}), rv({1})}, {st, rv({1, 1})}, {out, oc, om}).ok());
  EXPECT_EQ(out.cmpnt_to_string(0), "[1]");
  EXPECT_EQ(out.cmpnt_to_string(1), "[0]");
  // The output is not cleared between calls. Z adds |0> - |1> to the |1> + |0> already there, so
  // |1> cancels and drops out, leaving |0> with 2 and one map entry.
  ASSERT_TRUE(apply_to_state<RealVec>({ops(1, {{Z}}), rv({1})}, {st, rv({1, 1})}, {out, oc, om}).ok());
  ASSERT_EQ(out.len(), 1u);
  EXPECT_EQ(out.cmpnt_to_string(0), "[0]");
  EXPECT_EQ(oc.get(0), (Complex{2, 0}));
  EXPECT_EQ(om.count(), 1u);

  // Real coefficients multiply each part of the phase, (1 x -2) x 3 and
  // (0 x -2) x 3: the imaginary part is -0.0, where complex products give +0.
  QubitStateList signed_out = states(1, {});
  ComplexVec sc;
  CmpntMap sm;
  ASSERT_TRUE(
      apply_to_state<RealVec>({ops(1, {{X}}), rv({-2})}, {states(1, {0}), rv({3})}, {signed_out, sc, sm})
          .ok());
  EXPECT_EQ(sc.get(0), (Complex{-6, 0}));
  EXPECT_TRUE(std::signbit(sc.get(0).im));

  // Registers of different sizes: refused, nothing written.
  QubitStateList narrow = states(1, {});
  // The operator has 2 qubits and the input state has 1.
  EXPECT_FALSE(
      apply_to_state<RealVec>({ops(2, {{X, X}}), rv({1})}, {states(1, {0}), rv({1})}, {narrow, oc, om}).ok());
  // Here only the output is assigned two qubits, inside the argument list itself.
  EXPECT_FALSE(apply_to_state<RealVec>({ops(1, {{X}}), rv({1})}, {states(1, {0}), rv({1})},
                                       {out = states(2, {}), oc, om})
                   .ok());

  // Beyond 64 qubits the whole row is acted on.
  QubitStateList wide_out = states(70, {});
  ComplexVec wc;
  CmpntMap wm;
  CmpntList op(Qubits(Qubits::Count{70}));
  op.resize(1);
  // Qubit 66 is bit 2 of the second word. Y|0> = i|1>, so coefficient 2 gives 2i there.
  op.set_pauli(0, 66, Y);
  ASSERT_TRUE(
      apply_to_state<ComplexVec>({op, cv({{2, 0}})}, {states(70, {0}), cv({{1, 0}})}, {wide_out, wc, wm})
          .ok());
  EXPECT_EQ(wide_out.row(0)[1], std::uint64_t{1} << 2);
  EXPECT_EQ(wc.get(0), (Complex{0, 2}));
}

TEST(PauliLincombOnStates, Projections) {
  const QubitStateList basis = states(1, {0, 1});
  // X on basis {|0>, |1>} is [[0,1],[1,0]], stored row by row. X + iY is [[0, 1+1], [1-1, 0]] =
  // [[0,2],[0,0]].
  const auto m = project_into_ortho_subspace<ComplexVec>({ops(1, {{X}}), cv({{1, 0}})}, basis);
  EXPECT_EQ(m->data, (std::vector<Complex>{{0, 0}, {1, 0}, {1, 0}, {0, 0}}));
  const auto n = project_into_ortho_subspace<ComplexVec>({ops(1, {{X}, {Y}}), cv({{1, 0}, {0, 1}})}, basis);
  EXPECT_EQ(n->data, (std::vector<Complex>{{0, 0}, {2, 0}, {0, 0}, {0, 0}}));
  EXPECT_EQ(
      project_into_ortho_subspace<ComplexVec>({ops(1, {{X}}), cv({{1, 0}})}, states(1, {0, 1, 0})).error(),
      ProjectionError(NonOrthogonalSubspace{}));
  EXPECT_EQ(project_into_ortho_subspace<ComplexVec>({ops(1, {{X}}), cv({{1, 0}})}, states(1, {0, 1, 0}))
                .error()
                .message(),
            "The subspace is non-orthogonal (it contains repeated basis vectors)");
  EXPECT_EQ(project_into_ortho_subspace<RealVec>({ops(2, {{X}}), rv({1})}, basis).error(),
            ProjectionError(DifferentQubits{}));

  // Mirroring shows in signed zeros: the mirrored M[0][1] is conj(1+0i) =
  // 1-0i, the computed one 1+0i. A NaN imaginary part (on a diagonal-only
  // string) counts as not zero and turns mirroring off.
  const auto mirrored = project_into_ortho_subspace<ComplexVec>({ops(1, {{X}}), cv({{1, 0}})}, basis);
  EXPECT_TRUE(std::signbit(mirrored->at(0, 1).im));
  const auto computed =
      project_into_ortho_subspace<ComplexVec>({ops(1, {{X}, {Z}}), cv({{1, 0}, {0, std::nan("")}})}, basis);
  EXPECT_FALSE(std::signbit(computed->at(0, 1).im));
  EXPECT_EQ(computed->at(0, 1), (Complex{1, 0}));

  // The identity onto |0> + |1> and |0>.
  QubitStateList s0 = states(1, {0, 1}), s1 = states(1, {0});
  RealVec c0 = rv({1, 1}), c1 = rv({1});
  CmpntMap m0, m1;
  // The non-orthogonal projection takes each vector with its hash-to-row map, so the maps are
  // filled by hand.
  m0.insert(cmpnt_hash(s0.cmpnt_words(0)), 0);
  m0.insert(cmpnt_hash(s0.cmpnt_words(1)), 1);
  m1.insert(cmpnt_hash(s1.cmpnt_words(0)), 0);
  const std::vector<QubitStateLincomb<const RealVec>> vs{{s0, c0, m0}, {s1, c1, m1}};
  const auto hs = project_into_nonortho_subspace<RealVec>({ops(1, {{}}), rv({1})}, vs);
  ASSERT_TRUE(hs.ok());
  // For the identity, S = [[<v0|v0>, <v0|v1>], [<v1|v0>, <v1|v1>]] = [[2,1],[1,1]], and H equals
  // S.
  EXPECT_EQ(hs->second.data, (std::vector<double>{2, 1, 1, 1}));
  EXPECT_EQ(hs->first.data, hs->second.data);
}

// Dense vector of a state combination (repeated states summed).
std::vector<oracle::C> dense_state(std::size_t n, const QubitStateList& s, const ComplexVec& c) {
  std::vector<oracle::C> v(std::size_t{1} << n);
  for (std::size_t i = 0; i < std::min(s.len(), c.len()); ++i)
    v[s.row(i).empty() ? 0 : s.row(i)[0]] += oracle::C(c.get(i).re, c.get(i).im);
  return v;
}

TEST(PauliLincombOnStates, MatchDenseMatrices) {
  std::mt19937_64 rng(17);
  // n = 0 gives a one-dimensional space.
  for (std::size_t n : {0, 1, 2, 4}) {
    const std::size_t dim = std::size_t{1} << n;
    for (int round = 0; round < 8; ++round) {
      // Even rounds draw real coefficients only, so that the real instance can be checked against
      // the same result at the end.
      const bool hermitian = round % 2 == 0;
      auto coeff = [&] {
        // Coefficients are small integers (real -2..2, imaginary 0..2), so every product and sum
        // stays an exact integer and exact equality can be used.
        return Complex{static_cast<double>(static_cast<int>(rng() % 5) - 2),
                       hermitian ? 0.0 : static_cast<double>(rng() % 3)};
      };
      std::vector<Letters> strings;
      ComplexVec oc;
      oracle::Dense m = oracle::Dense::zeros(dim);
      // Between 0 and 7 strings; each one is added to the dense matrix with its coefficient as it
      // is drawn.
      for (std::size_t k = 0, t = rng() % 8; k < t; ++k) {
        strings.push_back(oracle::random_letters(rng, n));
        oc.push(coeff());
        oracle::add_scaled(m, oracle::pauli_dense(strings.back()), oracle::C(oc.get(k).re, oc.get(k).im));
      }
      const CmpntList op = ops(n, strings);
      auto random_state = [&](ComplexVec& c) {
        std::vector<std::uint64_t> w;
        // States may repeat; dense_state sums the repeats.
        for (std::size_t k = 0, t = rng() % 5; k < t; ++k) {
          w.push_back(rng() % dim);
          c.push(coeff());
        }
        return states(n, w);
      };
      ComplexVec bc, kc;
      const QubitStateList bra = random_state(bc), ket = random_state(kc);
      const auto bv = dense_state(n, bra, bc), kv = dense_state(n, ket, kc);

      // mat_elem = bra^dagger M ket.
      oracle::C want(0, 0);
      for (std::size_t r = 0; r < dim; ++r)
        for (std::size_t c = 0; c < dim; ++c) want += std::conj(bv[r]) * m.at(r, c) * kv[c];
      const Complex got = *mat_elem<ComplexVec>({op, oc}, {bra, bc}, {ket, kc});
      EXPECT_EQ(oracle::C(got.re, got.im), want);

      // apply_to_state = M ket.
      QubitStateList out = states(n, {});
      ComplexVec out_c;
      CmpntMap out_m;
      ASSERT_TRUE(apply_to_state<ComplexVec>({op, oc}, {ket, kc}, {out, out_c, out_m}).ok());
      const auto applied = dense_state(n, out, out_c);
      for (std::size_t r = 0; r < dim; ++r) {
        oracle::C w(0, 0);
        for (std::size_t c = 0; c < dim; ++c) w += m.at(r, c) * kv[c];
        EXPECT_EQ(applied[r], w);
      }

      // The orthogonal projection onto distinct basis states.
      std::vector<std::uint64_t> words;
      for (std::uint64_t w = 0; w < dim; ++w)
        if (rng() % 2) words.push_back(w);
      std::shuffle(words.begin(), words.end(), rng);
      const auto p = project_into_ortho_subspace<ComplexVec>({op, oc}, states(n, words));
      ASSERT_TRUE(p.ok());
      for (std::size_t l = 0; l < words.size(); ++l)
        for (std::size_t c = 0; c < words.size(); ++c) {
          const Complex e = p->at(l, c);
          EXPECT_EQ(oracle::C(e.re, e.im), m.at(words[l], words[c]));
        }

      // The non-orthogonal projection onto vectors of distinct states each:
      // H = v_l^dagger M v_c and S = v_l^dagger v_c, mirrored or computed.
      std::vector<QubitStateList> vs;
      std::vector<ComplexVec> vcs(3);
      std::vector<CmpntMap> vms(3);
      std::vector<std::vector<oracle::C>> dense_vs;
      for (std::size_t v = 0; v < 3; ++v) {
        std::vector<std::uint64_t> ws;
        // Each vector holds distinct states, one coefficient each, and its map sends each state's
        // hash to its row.
        for (std::uint64_t w = 0; w < dim; ++w)
          if (rng() % 2) {
            ws.push_back(w);
            vcs[v].push(coeff());
          }
        std::shuffle(ws.begin(), ws.end(), rng);
        vs.push_back(states(n, ws));
        for (std::size_t i = 0; i < ws.size(); ++i) vms[v].insert(cmpnt_hash(vs[v].cmpnt_words(i)), i);
        dense_vs.push_back(dense_state(n, vs[v], vcs[v]));
      }
      std::vector<QubitStateLincomb<const ComplexVec>> vecs;
      for (std::size_t v = 0; v < 3; ++v) vecs.emplace_back(vs[v], vcs[v], vms[v]);
      const auto hs = project_into_nonortho_subspace<ComplexVec>({op, oc}, vecs);
      ASSERT_TRUE(hs.ok());
      for (std::size_t l = 0; l < 3; ++l)
        for (std::size_t c = 0; c < 3; ++c) {
          oracle::C h(0, 0), s(0, 0);
          for (std::size_t r = 0; r < dim; ++r) {
            s += std::conj(dense_vs[l][r]) * dense_vs[c][r];
            for (std::size_t k = 0; k < dim; ++k)
              h += std::conj(dense_vs[l][r]) * m.at(r, k) * dense_vs[c][k];
          }
          const Complex gh = hs->first.at(l, c), gs = hs->second.at(l, c);
          EXPECT_EQ(oracle::C(gh.re, gh.im), h) << l << " " << c;
          EXPECT_EQ(oracle::C(gs.re, gs.im), s) << l << " " << c;
        }

      // The real instance yields the real part.
      if (hermitian) {
        // The real parts of the operator, bra and ket coefficients, with imaginary parts of zero
        // in these rounds.
        RealVec orc, brc, krc;
        for (std::size_t i = 0; i < oc.len(); ++i) orc.push(oc.get(i).re);
        for (std::size_t i = 0; i < bc.len(); ++i) brc.push(bc.get(i).re);
        for (std::size_t i = 0; i < kc.len(); ++i) krc.push(kc.get(i).re);
        EXPECT_EQ(*mat_elem<RealVec>({op, orc}, {bra, brc}, {ket, krc}), want.real());
      }
    }
  }
}

}  // namespace
}  // namespace tolvane::qubit
