#pragma once

// What the basis-state tests share, for qubit and fermion state lists alike:
// state strings from texts, and a list's rows as texts or first words.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/cmpnt/state_springs.hpp"

namespace tolvane::state_test {

inline StateSprings springs_of(const std::vector<std::string>& texts) {
  StateSprings s;
  for (const std::string& t : texts) EXPECT_TRUE(StateSprings::push_binary_str(s, t).ok()) << t;
  return s;
}

template <class List>
std::vector<std::string> rows_text(const List& l) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < l.len(); ++i) out.push_back(l.cmpnt_to_string(i));
  return out;
}

// The first word of every row (the state's number below 64 positions).
template <class List>
std::vector<std::uint64_t> first_words(const List& l) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < l.len(); ++i) out.push_back(l.row(i).empty() ? 0 : l.row(i)[0]);
  return out;
}

}  // namespace tolvane::state_test
