#pragma once

// Normal-ordered operators acting on occupation-number states: one
// component on one basis state, an operator on a state combination, and
// matrix elements between two state combinations. The basis state with
// occupied modes m1 < ... < mk is a+_{m1} ... a+_{mk} |vacuum>, and every
// sign is that of bringing a+_C a_A a+_{m1} ... a+_{mk} |vacuum> to that
// order. The work is done on one 64-bit word per row, so registers of at
// most 64 modes (no modes: the missing word reads as 0).

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/container/cmpnt_words.hpp"
#include "core/container/connected_pairs.hpp"
#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/state_images.hpp"
#include "core/fermion/errors.hpp"
#include "core/fermion/mode.hpp"
#include "core/fermion/operator/lincomb.hpp"
#include "core/fermion/operator/normal/cmpnt.hpp"
#include "core/fermion/operator/normal/cmpnt_major/lincomb.hpp"
#include "core/fermion/state/cmpnt_list.hpp"
#include "core/fermion/state/lincomb.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/path_choice.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

// The image of one basis state under one component.
struct StateImage {
  std::uint64_t state = 0;
  bool negative = false;
  friend bool operator==(const StateImage&, const StateImage&) = default;
};

// a+_C a_A applied to the state s (creation word C, annihilation word A,
// occupation word s): nothing when a mode of A is empty in s, or a mode of C
// is occupied once A is emptied; otherwise C | (s & ~A) with the sign of the
// occupied modes each operator passes: for every g in A those of s below g,
// for every e in C those of s & ~A below e.
constexpr std::optional<StateImage> apply_normal_cmpnt_to_state_word(std::uint64_t cre, std::uint64_t ann,
                                                                     std::uint64_t s) noexcept {
  if ((ann & ~s) != 0) return std::nullopt;
  const std::uint64_t t = s & ~ann;
  if ((t & cre) != 0) return std::nullopt;
  unsigned passed = 0;
  for (std::uint64_t g = ann; g != 0; g &= g - 1)
    passed += static_cast<unsigned>(std::popcount(s & ((std::uint64_t{1} << std::countr_zero(g)) - 1)));
  for (std::uint64_t e = cre; e != 0; e &= e - 1)
    passed += static_cast<unsigned>(std::popcount(t & ((std::uint64_t{1} << std::countr_zero(e)) - 1)));
  return StateImage{cre | t, (passed & 1) != 0};
}

namespace state_op_detail {

// The operator's terms as flat words, read once.
template <FermionCoeffVec CV>
struct FlatOp {
  std::vector<std::uint64_t> cre, ann;
  std::vector<typename CV::value_type> coeffs;

  explicit FlatOp(NormalLincomb<const CV> op) {
    const std::size_t n = op.n_term();
    cre.resize(n);
    ann.resize(n);
    coeffs.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      cre[i] = first_word(op.list().cre_row(i));
      ann[i] = first_word(op.list().ann_row(i));
      coeffs[i] = op.coeffs().get(i);
    }
  }
  std::size_t len() const noexcept { return coeffs.size(); }
};

// The operator's terms in runs by the modes they flip, C ^ A (FlipRuns): a
// component takes ket state k to bra state b only when C ^ A = b ^ k (A \ C
// leaves k, C \ A enters it, A & C is emptied and refilled), so the
// candidates of a pair are one run, found with one look-up. Within a run the
// terms keep operator order, so every sum is formed as the plain loop over
// all terms forms it.
template <FermionCoeffVec CV>
class FlipIndexedOp {
 public:
  using T = typename CV::value_type;
  using value_type = T;

  explicit FlipIndexedOp(NormalLincomb<const CV> op) {
    const FlatOp<CV> flat(op);
    std::vector<std::pair<std::uint64_t, std::size_t>> order(flat.len());
    for (std::size_t i = 0; i < flat.len(); ++i) order[i] = {flat.cre[i] ^ flat.ann[i], i};
    std::sort(order.begin(), order.end());
    std::vector<std::uint64_t> flips(order.size());
    cre_.resize(order.size());
    ann_.resize(order.size());
    coeffs_.resize(order.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
      const std::size_t i = order[r].second;
      flips[r] = order[r].first;
      cre_[r] = flat.cre[i];
      ann_[r] = flat.ann[i];
      coeffs_[r] = flat.coeffs[i];
    }
    runs_ = FlipRuns(flips);
  }

  // What the pair sums read (FlipRunOp): the runs, the signed coefficients
  // of the components of run r taking ket to bra (bra ^ ket must be its flip
  // word) summed in operator order from zero, and a pair's share (conj(b) k)
  // elem. Unchecked: the pair walk reads it once per connected pair.
  const FlipRuns& runs() const noexcept { return runs_; }
  [[gnu::always_inline]] T run_elem(std::size_t run, std::uint64_t bra, std::uint64_t ket) const {
    T sum{};
    for (std::size_t r = runs_.begin(run); r < runs_.end(run); ++r) {
      const auto image = apply_normal_cmpnt_to_state_word(cre_[r], ann_[r], ket);
      if (image && image->state == bra) sum = sum + with_sign(coeffs_[r], image->negative);
    }
    return sum;
  }
  static T weigh(T p, T elem) noexcept { return p * elem; }

 private:
  std::vector<std::uint64_t> cre_, ann_;
  std::vector<T> coeffs_;
  FlipRuns runs_;
};

}  // namespace state_op_detail

// Adds op |state> into `out`, which is not cleared first: for each operator
// term (outer) and state term (inner), each read up to the shorter of its
// list and coefficients, every image that does not vanish is added with
// (sign op coefficient) state coefficient, equal states summed and exact
// zeros removed. The three registers must be equal, else DifferentSpaces
// with out untouched; more than 64 modes aborts the call, also before
// anything is added. `out` must not share its list with `state`. `path`
// forces the output's look-up: the map (Plain) or a dense table of basis
// states (Fast, on registers of at most 30 modes); the results are the same.
template <FermionCoeffVec CV>
Status<DifferentSpaces> apply_to_state(NormalLincomb<const CV> op, FermionStateLincomb<const CV> state,
                                       FermionStateLincomb<CV> out, PathChoice path = PathChoice::Auto) {
  using T = typename CV::value_type;
  TOLVANE_TRY(same_modes3(out.list(), op.list(), state.list()));
  check_one_word(op.list().modes().len(), "apply_to_state");
  check(&out.list() != &state.list(), "apply_to_state cannot write into the state it reads");
  const state_op_detail::FlatOp<CV> flat(op);
  const std::size_t n_state = state.n_term();
  std::vector<std::uint64_t> words(n_state);
  std::vector<T> coeffs(n_state);
  for (std::size_t j = 0; j < n_state; ++j) {
    words[j] = state.list().first_word(j);
    coeffs[j] = state.coeffs().get(j);
  }
  add_state_images(out, flat.len(), n_state, op.list().modes().len(), path, [&](std::size_t i) {
    return [cre = flat.cre[i], ann = flat.ann[i], c = flat.coeffs[i], ket = words.data(),
            ket_c = coeffs.data()](std::size_t j, std::uint64_t* row) -> std::optional<T> {
      const auto r = apply_normal_cmpnt_to_state_word(cre, ann, ket[j]);
      if (!r) return std::nullopt;
      *row = r->state;
      return with_sign(c, r->negative) * ket_c[j];
    };
  });
  return {};
}

// <bra| op |ket>: for each bra term (outer) and ket term (inner), each read
// up to the shorter of its list and coefficients, the signed operator
// coefficients of the components taking the ket state to the bra state are
// summed in operator order, and conj(bra) ket times that sum is added to the
// total; real sums start at +0.0. The operator's register must equal the
// bra's and the ket's (DifferentSpaces, also for an empty bra); more than 64
// modes aborts the call. Only the pairs some component connects are visited
// when that gives the same bits (connected_pairs.hpp); `path` forces the one
// way or the other.
template <FermionCoeffVec CV>
Result<typename CV::value_type, DifferentSpaces> mat_elem(NormalLincomb<const CV> op,
                                                          FermionStateLincomb<const CV> bra,
                                                          FermionStateLincomb<const CV> ket,
                                                          PathChoice path = PathChoice::Auto) {
  using T = typename CV::value_type;
  TOLVANE_TRY(same_modes(op.list(), bra.list()));
  TOLVANE_TRY(same_modes(op.list(), ket.list()));
  check_one_word(op.list().modes().len(), "mat_elem");
  if (bra.n_term() == 0) return T{};
  const state_op_detail::FlipIndexedOp<CV> indexed(op);
  const std::size_t n_mode = op.list().modes().len();
  PairSide<T> ket_side = pair_side_of(ket, n_mode);
  return pair_sum(indexed, pair_side_of(bra, n_mode), ket_side, path);
}

}  // namespace tolvane::fermion
