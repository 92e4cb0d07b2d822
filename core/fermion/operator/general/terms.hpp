#pragma once

// The term kind of general ladder-operator lists: their rows are as wide as
// max_string_len makes them, so two lists on one register may lay the same
// product out differently, and a copy goes through the operators, not the
// words.

#include <cstddef>

#include "core/container/word_iters/terms.hpp"
#include "core/fermion/operator/general/cmpnt_list.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

// Appends component i of `src` to `dst`, a list on the same register. A
// product longer than dst's max_string_len is refused (DoesNotFit, nothing
// appended): a copy never widens its destination.
Status<TermsError> copy_general_cmpnt(GeneralCmpntList& dst, const GeneralCmpntList& src, std::size_t i);

struct GeneralTermKind {
  using List = GeneralCmpntList;

  static List new_like(const List& l) { return l.new_like(); }
  static bool same_space(const List& a, const List& b) { return a.modes() == b.modes(); }
  static bool same_layout(const List& a, const List& b) { return a.max_string_len() == b.max_string_len(); }
  static Status<TermsError> push_copy(List& dst, const List& src, std::size_t j) {
    return copy_general_cmpnt(dst, src, j);
  }
};

static_assert(TermKind<GeneralTermKind>);

}  // namespace tolvane::fermion
