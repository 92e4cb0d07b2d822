#pragma once

// What the test-only hooks share: operators and basis states built from plain
// words, one per row, on registers of at most 64 qubits or modes, coefficient
// vectors from Python's values, and the path a hook forces, by name.

#include <complex>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/container/cmpnt_words.hpp"
#include "core/container/coeffs/complex.hpp"
#include "core/fermion/operator/normal/cmpnt.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/path_choice.hpp"

namespace tolvane::testing {

using Words = std::vector<std::uint64_t>;

// "auto", "plain" or "fast".
inline PathChoice path_of(const std::string& name) {
  if (name == "plain") return PathChoice::Plain;
  if (name == "fast") return PathChoice::Fast;
  check(name == "auto", "path must be 'auto', 'plain' or 'fast'");
  return PathChoice::Auto;
}

// A word of a register of n_bit bits: n_bit at most 64, no bit at or past it.
inline void check_word(std::uint64_t n_bit, std::uint64_t w) {
  check(n_bit <= 64, "the hooks take registers of at most 64 bits");
  check(n_bit == 64 || (w >> n_bit) == 0, "a word has bits past the register");
}

// Rows of one word (none on a register of no bits), as a state list holds them.
template <class L>
void fill_rows(L& list, std::uint64_t n_bit, const Words& words) {
  list.resize(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    check_word(n_bit, words[i]);
    if (n_bit != 0) list.row_mut(i)[0] = words[i];
  }
}

// A state list on `reg` holding the words.
template <class L, class Register>
L states_of(Register reg, std::uint64_t n_bit, const Words& words) {
  L list(std::move(reg));
  fill_rows(list, n_bit, words);
  return list;
}

// The Pauli strings of X and Z words.
inline qubit::CmpntList pauli_op(std::uint64_t n_qubit, const Words& x, const Words& z) {
  check(x.size() == z.size(), "X and Z words of different counts");
  qubit::CmpntList op(qubit::Qubits(qubit::Qubits::Count{n_qubit}));
  for (std::size_t i = 0; i < x.size(); ++i) {
    check_word(n_qubit, x[i]);
    check_word(n_qubit, z[i]);
    op.push_words(&x[i], &z[i]);
  }
  return op;
}

// The normal-ordered components of creation and annihilation words.
inline fermion::NormalCmpntList normal_op(std::uint64_t n_mode, const Words& cre, const Words& ann) {
  check(cre.size() == ann.size(), "creation and annihilation words of different counts");
  fermion::NormalCmpntList op(fermion::Modes::count(n_mode));
  op.resize(cre.size());
  for (std::size_t i = 0; i < cre.size(); ++i) {
    check_word(n_mode, cre[i]);
    check_word(n_mode, ann[i]);
    if (n_mode == 0) continue;
    const CmpntWordsMut w = op.cmpnt_words_mut(i);
    w.first[0] = cre[i];
    w.second[0] = ann[i];
  }
  return op;
}

// A coefficient vector of Python's floats or complex numbers.
template <class V, class T>
V vec_of(const std::vector<T>& values) {
  V v;
  for (const T& x : values) {
    if constexpr (std::is_same_v<T, std::complex<double>>) {
      v.push(Complex{x.real(), x.imag()});
    } else {
      v.push(x);
    }
  }
  return v;
}

}  // namespace tolvane::testing
