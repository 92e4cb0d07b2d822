/*
 * Checks the five coefficient vector types against each other's shared behaviour. A typed test
 * runs random push, set, resize and swap_remove sequences against a std::vector model and checks
 * out-of-range access. Further tests cover fmt, parsing of comma lists and (coefficient, string)
 * tuples, and conversion between SignVec and ComplexSignVec. After every step, the packed SignVec
 * bits and ComplexSignVec codes must keep every bit past their length clear.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/container/coeffs/traits.hpp"

using namespace tolvane;

namespace {

// Random elements of each kind; the default element of a fresh place is checked separately.
Unity random_elem(std::mt19937_64&, Unity) { return {}; }
Sign random_elem(std::mt19937_64& rng, Sign) { return Sign{(rng() & 1) != 0}; }
ComplexSign random_elem(std::mt19937_64& rng, ComplexSign) { return ComplexSign{std::uint8_t(rng() & 3)}; }
// Integers from -500 to 499 are exact in a double, so the == checks against the model are exact.
double random_elem(std::mt19937_64& rng, double) { return static_cast<double>(rng() % 1000) - 500.0; }
// When rng() % 100 is 0, the negation yields -0.0. That is equal to 0.0 under ==, so the model
// still matches.
Complex random_elem(std::mt19937_64& rng, Complex) {
  return {static_cast<double>(rng() % 100), -static_cast<double>(rng() % 100)};
}

// These are the values expected in places created by zeros() and by growing with resize().
Unity default_elem(Unity) { return {}; }
Sign default_elem(Sign) { return Sign{false}; }
ComplexSign default_elem(ComplexSign) { return ComplexSign{0}; }
double default_elem(double) { return 0.0; }
Complex default_elem(Complex) { return {}; }

// The packed vectors keep every bit past their length clear.
void expect_clean_tail(const UnityVec&) {}
void expect_clean_tail(const RealVec&) {}
void expect_clean_tail(const ComplexVec&) {}
// The word count must be ceil(n_bit / 64); for n_bit = 65, that is 2 words. When n_bit is a
// multiple of 64 there is no tail, and a shift by 64 is not allowed, so that case is skipped.
template <class Bits>
void expect_clean_bits(const Bits& b) {
  ASSERT_EQ(b.words().size(), (b.n_bit() + 63) / 64);
  if (b.n_bit() % 64) {
    EXPECT_EQ(b.words().back() >> (b.n_bit() % 64), 0u);
  }
}
void expect_clean_tail(const SignVec& v) { expect_clean_bits(v.bits()); }
void expect_clean_tail(const ComplexSignVec& v) { expect_clean_bits(v.codes()); }

template <class V>
class CoeffVecModel : public ::testing::Test {};
using VecTypes = ::testing::Types<UnityVec, SignVec, ComplexSignVec, RealVec, ComplexVec>;
TYPED_TEST_SUITE(CoeffVecModel, VecTypes);

}  // namespace

// Random operation sequences against a std::vector holding the same elements.
TYPED_TEST(CoeffVecModel, MatchesPlainVector) {
  using V = TypeParam;
  using T = typename V::value_type;
  // Each vector type must satisfy the CoeffVec concept before its behaviour is tested.
  static_assert(CoeffVec<V>);
  std::mt19937_64 rng(7);
  for (int round = 0; round < 20; ++round) {
    // Starting lengths up to 69 put some vectors past the first 64-bit word.
    const std::size_t n0 = rng() % 70;
    V v = V::zeros(n0);
    std::vector<T> model(n0, default_elem(T{}));
    for (int step = 0; step < 400; ++step) {
      // Cases 3 and 4 both fall to default, so swap_remove is drawn twice as often as each other
      // operation.
      switch (rng() % 5) {
        case 0: {
          const T x = random_elem(rng, T{});
          v.push(x);
          model.push_back(x);
          break;
        }
        case 1:
          if (!model.empty()) {
            const std::size_t i = rng() % model.size();
            const T x = random_elem(rng, T{});
            v.set(i, x);
            model[i] = x;
          }
          break;
        case 2: {
          // New lengths up to 139 make resize both grow and shrink across word boundaries.
          const std::size_t n = rng() % 140;
          v.resize(n);
          model.resize(n, default_elem(T{}));
          break;
        }
        default:
          if (!model.empty()) {
            const std::size_t i = rng() % model.size();
            v.swap_remove(i);
            // This mirrors swap_remove: the last element moves into place i, and then the end is
            // dropped. When i is last, it copies onto itself before the pop.
            model[i] = model.back();
            model.pop_back();
          }
      }
      ASSERT_EQ(v.len(), model.size());
      // Checking after every step catches a bad tail left by the operation just done.
      expect_clean_tail(v);
    }
    for (std::size_t i = 0; i < model.size(); ++i) ASSERT_TRUE(v.get(i) == model[i]) << i;
  }
}

TYPED_TEST(CoeffVecModel, IndexPastTheEndAborts) {
  using V = TypeParam;
  using T = typename V::value_type;
  // With 65 elements, index 65 falls in the second word, which catches a check done only per word.
  V v = V::zeros(65);
  EXPECT_THROW(v.get(65), Abort);
  EXPECT_THROW(v.set(65, default_elem(T{})), Abort);
  EXPECT_THROW(v.swap_remove(65), Abort);
  // After shrinking to zero, even index 0 aborts, and the failed calls leave the length at 0.
  v.resize(0);
  EXPECT_THROW(v.get(0), Abort);
  EXPECT_THROW(v.swap_remove(0), Abort);
  EXPECT_EQ(v.len(), 0u);
}

TEST(CoeffVecText, Fmt) {
  // A UnityVec prints a 1 for each place, though a lone Unity prints as "".
  EXPECT_EQ(UnityVec::zeros(3).fmt(), "[1, 1, 1]");
  EXPECT_EQ(UnityVec::zeros(1).fmt(), "[1]");
  EXPECT_EQ(UnityVec().fmt(), "[]");
  SignVec s = SignVec::zeros(2);
  s.set(0, Sign{true});
  EXPECT_EQ(s.fmt(), "[-1, +1]");
  EXPECT_EQ(SignVec().fmt(), "[]");
  ComplexSignVec c;
  for (int k : {0, 1, 2, 3, 7}) c.push(ComplexSign{static_cast<std::uint8_t>(k)});
  // The stored byte 7 prints as -i, i.e. 7 mod 4 = 3.
  EXPECT_EQ(c.fmt(), "[+1, +i, -1, -i, -i]");
  EXPECT_EQ(ComplexSignVec().fmt(), "[]");
}

TEST(CoeffVecText, ParseReal) {
  const struct {
    const char* text;
    std::vector<double> want;
    // The failing piece is the untrimmed text between commas; a trailing comma or ",," yields an
    // empty piece.
    std::optional<std::string> bad;  // the failing piece
  } cases[] = {
      {"1, 2.5, -3", {1.0, 2.5, -3.0}, {}},
      {"7", {7.0}, {}},
      {" 1e3 ,\t-inf ", {1e3, -INFINITY}, {}},
      {"1, 2.5, -3,", {}, ""},
      {"1, x", {}, " x"},
      {"1,,2", {}, ""},
      {"", {}, ""},
      {"   ", {}, "   "},
      {"[1, 2]", {}, "[1"},
      // Coefficient column of (coefficient, string) tuples.
      {"(0.5, X0), (1, Y1 Z2)", {0.5, 1.0}, {}},
      {"  ((0.5, X0)", {0.5}, {}},
      {"(0.5, X0), 0.7", {0.5}, {}},
      {"(-2)", {}, "-2)"},
      {"(5)", {}, "5)"},
      {"(0.5, X0), (", {}, ""},
      {"(0.5, X0), ((1, Y1)", {}, ""},
  };
  // Valid input must give the exact values; failing input must name the piece that failed.
  for (const auto& c : cases) {
    const auto got = RealVec::parse(c.text);
    ASSERT_EQ(got.ok(), !c.bad) << "\"" << c.text << "\"";
    if (got.ok()) {
      EXPECT_EQ(got->values(), c.want) << c.text;
    } else {
      EXPECT_EQ(got.error(), Unrepresentable(*c.bad, coeff_kind::kText, coeff_kind::kReal)) << c.text;
    }
  }
  // The message keeps the leading blank of the piece " x".
  EXPECT_EQ(RealVec::parse("1, x").error().fmt(),
            "Value  x of type \"string_view\" is not representable as type \"double\"");
}

TEST(CoeffVecText, ParseComplexAndPhases) {
  const auto z = ComplexVec::parse("(1+2i, X0), (i, Z1)");
  ASSERT_TRUE(z.ok());
  EXPECT_EQ(z->values(), (std::vector<Complex>{{1.0, 2.0}, {0.0, 1.0}}));
  const auto z2 = ComplexVec::parse("1, -i, 2.5-0.5j");
  ASSERT_TRUE(z2.ok());
  EXPECT_EQ(z2->values(), (std::vector<Complex>{{1.0, 0.0}, {0.0, -1.0}, {2.5, -0.5}}));
  // A complex coefficient in its own parentheses keeps the closing one.
  EXPECT_EQ(ComplexVec::parse("((1+2i), X0)").error(),
            Unrepresentable("1+2i)", coeff_kind::kText, coeff_kind::kComplex));

  // Sign pieces may have leading zeros, just as Sign::parse allows.
  const auto s = SignVec::parse("+1, -1, 01, -001");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->fmt(), "[+1, -1, +1, -1]");
  EXPECT_EQ(SignVec::parse("[+1, -1]").error(), Unrepresentable("[+1", coeff_kind::kText, coeff_kind::kSign));
  // In tuple form, the error names only the coefficient field, "2".
  EXPECT_EQ(SignVec::parse("(-1, X0), (2, Y0)").error(),
            Unrepresentable("2", coeff_kind::kText, coeff_kind::kSign));

  const auto p = ComplexSignVec::parse("i, -1");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->fmt(), "[+i, -1]");
  EXPECT_EQ(ComplexSignVec::parse("2").error().fmt(),
            "Value 2 of type \"string_view\" is not representable as type \"ComplexSign\"");
}

TEST(CoeffVecConvert, SignsAndPhases) {
  // An empty SignVec converts to an empty ComplexSignVec.
  EXPECT_EQ(SignVec().to_complex_sign_vec(), ComplexSignVec());
  ComplexSignVec p;
  p.push(ComplexSign{0});
  p.push(ComplexSign{2});
  EXPECT_EQ(p.to_sign_vec()->fmt(), "[+1, -1]");

  // Round trip across word boundaries, then one imaginary phase deep in the vector.
  std::mt19937_64 rng(3);
  SignVec s;
  // 150 signs span three 64-bit words, so the round trip crosses two word boundaries.
  for (int i = 0; i < 150; ++i) s.push(Sign{(rng() & 1) != 0});
  ComplexSignVec phases = s.to_complex_sign_vec();
  // A negative sign maps to phase code 2, and a positive one to 0.
  for (std::size_t i = 0; i < s.len(); ++i) EXPECT_EQ(phases.get(i).k, s.get(i).neg ? 2 : 0);
  EXPECT_EQ(phases.to_sign_vec().value(), s);
  // The error names the -i at index 97, the earlier of the two imaginary phases set here.
  phases.set(97, ComplexSign{3});
  phases.set(120, ComplexSign{1});
  EXPECT_EQ(phases.to_sign_vec().error(), Unrepresentable("-i", coeff_kind::kComplexSign, coeff_kind::kSign));
  EXPECT_EQ(phases.to_sign_vec().error().fmt(),
            "Value -i of type \"ComplexSign\" is not representable as type \"Sign\"");
}
