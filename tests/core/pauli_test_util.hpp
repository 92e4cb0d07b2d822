#pragma once

// Builders of Pauli lists and the plain reference quicksort shared by the
// Pauli list tests. Lists are built letter by letter through the checked
// setters, never through the springs parser, so that parser faults cannot
// hide in the fixtures.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"

namespace pauli_test {

using tolvane::qubit::CmpntList;
using tolvane::qubit::Qubits;

// Letter codes of one string, code k at position k (0 I, 1 X, 2 Y, 3 Z).
using Codes = std::vector<std::uint8_t>;

inline CmpntList list_of(Qubits qubits, const std::vector<Codes>& strings) {
  CmpntList l(std::move(qubits));
  l.resize(strings.size());
  for (std::size_t i = 0; i < strings.size(); ++i) EXPECT_TRUE(l.cmpnt_set_from_list(i, strings[i]).ok());
  return l;
}

inline CmpntList list_of(std::size_t n, const std::vector<Codes>& strings) {
  return list_of(Qubits(Qubits::Count{n}), strings);
}

// Every string on n qubits, in base-4 order (position 0 the lowest digit).
inline CmpntList all_strings(std::size_t n) {
  std::vector<Codes> s;
  for (std::size_t k = 0; k < (std::size_t{1} << (2 * n)); ++k) {
    Codes c(n);
    for (std::size_t j = 0; j < n; ++j) c[j] = static_cast<std::uint8_t>((k >> (2 * j)) & 3);
    s.push_back(c);
  }
  return list_of(n, s);
}

// `count` strings with a uniformly random letter at every position.
inline CmpntList random_list(std::mt19937_64& rng, std::size_t n, std::size_t count) {
  std::vector<Codes> s(count, Codes(n));
  for (auto& c : s)
    for (auto& l : c) l = static_cast<std::uint8_t>(rng() % 4);
  return list_of(n, s);
}

// Strings from texts like "X0 Z2" ("" is the identity): a letter, then its
// decimal position, items separated by blanks.
inline CmpntList make_list(Qubits qubits, const std::vector<std::string>& texts) {
  CmpntList list(std::move(qubits));
  list.resize(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::size_t k = 0;
    const std::string& t = texts[i];
    while (k < t.size()) {
      if (t[k] == ' ') {
        ++k;
        continue;
      }
      const char letter = t[k++];
      std::size_t pos = 0;
      while (k < t.size() && t[k] >= '0' && t[k] <= '9')
        pos = pos * 10 + static_cast<std::size_t>(t[k++] - '0');
      const std::uint8_t code = letter == 'X' ? 1 : letter == 'Y' ? 2 : letter == 'Z' ? 3 : 0;
      EXPECT_TRUE(list.cmpnt_set_pauli(i, pos, code).ok());
    }
  }
  return list;
}

inline CmpntList make_list(std::size_t n, const std::vector<std::string>& texts) {
  return make_list(Qubits(Qubits::Count{n}), texts);
}

// The text of every string, in order.
inline std::vector<std::string> texts(const CmpntList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.len(); ++i) out.push_back(list.cmpnt_to_string(i));
  return out;
}

// The quicksort as first written: Lomuto partition with the last element as
// pivot, plain recursion into both sides, no shortcuts. Every faster path must
// land each (key, tag) pair where this does.
template <class Key, class Tag>
void reference_quicksort(std::vector<Key>& key, std::vector<Tag>& tag, bool ascending, std::size_t lo,
                         std::size_t hi) {
  if (hi < lo) return;
  std::size_t i = lo;
  for (std::size_t j = lo; j < hi; ++j) {
    if (ascending ? key[j] <= key[hi] : key[hi] <= key[j]) {
      std::swap(key[i], key[j]);
      std::swap(tag[i], tag[j]);
      ++i;
    }
  }
  std::swap(key[i], key[hi]);
  std::swap(tag[i], tag[hi]);
  if (i > 0) reference_quicksort(key, tag, ascending, lo, i - 1);
  reference_quicksort(key, tag, ascending, i + 1, hi);
}

}  // namespace pauli_test
