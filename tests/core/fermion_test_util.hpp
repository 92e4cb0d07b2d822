#pragma once

// What the fermion operator tests share: coefficients of either kind,
// operators written as (coefficient, text) pairs, bit-exact comparison of
// terms, and the occupation-basis matrix of a normal-ordered list.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/fermion/operator/general/cmpnt_list.hpp"
#include "core/fermion/operator/normal/cmpnt_major/lincomb.hpp"
#include "core/fermion/operator/normal/springs.hpp"
#include "fermion_oracle.hpp"

namespace tolvane::fermion_test {

using namespace tolvane::fermion;
namespace fo = tolvane::fermion_oracle;

// The coefficient kinds every operation is instantiated for, as typed tests
// run them.
using CoeffKinds = ::testing::Types<RealVec, ComplexVec>;

template <class CV>
using Value = typename CV::value_type;

// Fermion springs from the first "*" part of a text, and from every part.
inline Result<FermionSprings, BadParse> parse_fermion_springs(std::string_view text) {
  return parse_springs<FermionSprings>(text, FermionSpringsReader{});
}
inline Result<SpringsParts<FermionSprings>, BadParse> parse_fermion_springs_parts(std::string_view text) {
  return parse_springs_parts<FermionSprings>(text, FermionSpringsReader{});
}

// A coefficient of the vector's kind: the imaginary part is dropped for reals.
template <class CV>
Value<CV> coeff(double re, double im = 0.0) {
  if constexpr (std::is_same_v<CV, ComplexVec>)
    return Complex{re, im};
  else
    return re;
}

template <class CV>
fo::C as_c(Value<CV> x) {
  if constexpr (std::is_same_v<CV, ComplexVec>)
    return {x.re, x.im};
  else
    return {x, 0.0};
}

// An operator given as (coefficient, text) pairs, the texts in normal order.
template <class CV>
struct Op {
  NormalCmpntList cmpnts;
  CV coeffs;

  Op(Modes modes, std::vector<std::pair<Value<CV>, std::string>> terms) : cmpnts(modes) {
    for (const auto& [c, text] : terms) {
      IndexSet cre, ann;
      if (!text.empty()) {
        const auto springs = parse_fermion_springs(text);
        for (const auto& [m, is_cre] : springs->cmpnt_pairs(0)) (is_cre ? cre : ann).insert(m);
      }
      const NormalCmpntList one = NormalCmpntList::from_valid_sets(modes, cre, ann);
      cmpnts.resize(cmpnts.len() + 1);
      cmpnts.cmpnt_copy(cmpnts.len() - 1, one, 0);
      coeffs.push(c);
    }
  }
  Op(std::uint64_t n_mode, std::vector<std::pair<Value<CV>, std::string>> terms)
      : Op(Modes::count(n_mode), std::move(terms)) {}
  NormalLincomb<const CV> view() const { return {cmpnts, coeffs}; }
};

template <class CV>
std::vector<std::pair<Value<CV>, std::string>> terms_of(const NormalCmpntList& l, const CV& c) {
  std::vector<std::pair<Value<CV>, std::string>> out;
  for (std::size_t i = 0; i < l.len(); ++i) out.emplace_back(c.get(i), l.cmpnt_to_string(i));
  return out;
}

// Every part compared bit for bit, so signed zeros and NaN count.
template <class CV>
bool same_bits(Value<CV> a, Value<CV> b) {
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  if constexpr (std::is_same_v<CV, ComplexVec>)
    return bits(a.re) == bits(b.re) && bits(a.im) == bits(b.im);
  else
    return bits(a) == bits(b);
}

template <class CV>
void expect_terms(const NormalCmpntList& l, const CV& c,
                  const std::vector<std::pair<Value<CV>, std::string>>& want) {
  const auto got = terms_of(l, c);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].second, want[i].second) << i;
    EXPECT_TRUE(same_bits<CV>(got[i].first, want[i].first))
        << i << " " << got[i].second << ": " << coeff_text(got[i].first) << " for "
        << coeff_text(want[i].first);
  }
}

// The matrix of the operator on the occupation basis (up to 6 modes).
template <class CV>
fo::Dense dense(const NormalCmpntList& l, const CV& c, std::size_t n_term) {
  const std::size_t n = static_cast<std::size_t>(l.n_mode());
  fo::Dense m = fo::Dense::zeros(std::size_t{1} << n);
  for (std::size_t i = 0; i < n_term; ++i) {
    const WordSpan cre = l.cre_row(i), ann = l.ann_row(i);
    fo::add_cmpnt(m, cre.empty() ? 0 : cre[0], ann.empty() ? 0 : ann[0], as_c<CV>(c.get(i)));
  }
  return m;
}
template <class CV>
fo::Dense dense(const OwnedNormalLincomb<CV>& op) {
  return dense(op.cmpnts, op.coeffs, op.cmpnts.len());
}

// A result of the add-term step: no component twice, no exact zero, map in step.
template <class CV>
void expect_clean(const OwnedNormalLincomb<CV>& op) {
  ASSERT_EQ(op.coeffs.len(), op.cmpnts.len());
  EXPECT_EQ(op.map.count(), op.cmpnts.len());
  OwnedNormalLincomb<CV> copy = op;
  const CmpntSet<NormalCmpntList> set(copy.cmpnts, copy.map);
  for (std::size_t i = 0; i < op.cmpnts.len(); ++i) {
    EXPECT_FALSE(is_zero(op.coeffs.get(i)));
    EXPECT_EQ(set.lookup(op.cmpnts.cmpnt_words(i)), std::optional<std::size_t>(i));
  }
}

// Component i of a general list as its operators, left to right.
inline LadderProduct product_of(const GeneralCmpntList& l, std::size_t i) {
  LadderProduct out;
  for (std::uint64_t k = 0; k < l.cmpnt_len(i); ++k) out.push_back(l.op(i, k));
  return out;
}

}  // namespace tolvane::fermion_test
