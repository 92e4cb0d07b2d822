#pragma once

// How many terms the normal ordering of one ladder-operator product holds,
// known before any term is written. Operators of different modes only
// anticommute, so the ordered product is a sign times a product of one
// factor per mode, read off that mode's operators in product order: two
// equal neighbours vanish, and an alternating run is a+, a or a+ a = n when
// it starts with a creator or ends with an annihilator, and a a+ = 1 - n,
// two terms, when it runs from an annihilator to a creator. With k modes of
// that last kind the product has 2^k terms. Ordering one operator at a time
// holds every prefix's product on the way, so the largest of those counts
// is what the ordering needs room for.

#include <cstddef>
#include <cstdint>

#include "core/fermion/errors.hpp"
#include "core/fermion/operator/general/cmpnt_list.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

struct OrderingSize {
  std::uint64_t peak = 1;   // the most terms any prefix's product holds
  std::uint64_t final = 1;  // the terms of the whole product; 0 when it vanishes
  friend bool operator==(const OrderingSize&, const OrderingSize&) = default;
};

// The sizes of the ordering of product i of the list; a prefix of 2^64 or
// more terms gives SizeOverflow.
Result<OrderingSize, SizeOverflow> ordering_size(const GeneralCmpntList& list, std::size_t i);

}  // namespace tolvane::fermion
