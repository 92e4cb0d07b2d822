#include "core/fermion/operator/general/order_size.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/fermion/operator/normal/products.hpp"

namespace tolvane::fermion {

Result<OrderingSize, SizeOverflow> ordering_size(const GeneralCmpntList& list, std::size_t i) {
  const std::size_t n = static_cast<std::size_t>(list.cmpnt_len(i));
  std::vector<LadderOp> ops(n);
  std::vector<std::pair<std::uint64_t, std::size_t>> keys(n);  // (mode, position)
  for (std::size_t k = 0; k < n; ++k) {
    ops[k] = list.op(i, k);
    keys[k] = {ops[k].mode, k};
  }
  std::sort(keys.begin(), keys.end());
  // change[t]: how the count of 1 - n modes moves at operator t. A mode
  // whose run starts with an annihilator turns 1 - n at each creator and
  // leaves it at the annihilator after; the first equal neighbours end the
  // product.
  std::vector<int> change(n, 0);
  std::size_t zero_at = n;
  for (std::size_t s = 0; s < n;) {
    const std::uint64_t mode = keys[s].first;
    const bool from_ann = !ops[keys[s].second].is_creation;
    std::size_t e = s + 1;
    for (; e < n && keys[e].first == mode; ++e) {
      const std::size_t t = keys[e].second;
      if (ops[t].is_creation == ops[keys[e - 1].second].is_creation) {
        zero_at = std::min(zero_at, t);
        continue;
      }
      if (from_ann) change[t] += ops[t].is_creation ? 1 : -1;
    }
    s = e;
  }
  std::uint64_t k = 0, peak = 0;
  for (std::size_t t = 0; t < zero_at; ++t) {
    k = static_cast<std::uint64_t>(static_cast<std::int64_t>(k) + change[t]);
    peak = std::max(peak, k);
  }
  if (peak >= 64) return err(uncountable_expansion(peak));
  return OrderingSize{std::uint64_t{1} << peak, zero_at < n ? 0 : std::uint64_t{1} << k};
}

}  // namespace tolvane::fermion
