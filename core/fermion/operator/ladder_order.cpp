#include "core/fermion/operator/ladder_order.hpp"

#include <algorithm>

#include "core/fermion/operator/general/lincomb.hpp"
#include "core/utils/abort.hpp"

namespace tolvane::fermion {

namespace {

void write_ops(NormalCmpntList& out, std::size_t i, std::span<const LadderOp> ops) {
  out.cmpnt_clear(i);
  for (const LadderOp& op : ops)
    check(out.set_bit(op.is_creation, i, static_cast<std::size_t>(op.mode), true).ok(),
          "a checked mode lies on the register");
}

}  // namespace

LadderOrderer::Direct LadderOrderer::read_direct(std::span<const LadderOp> ops) {
  // Grouped by mode, and within a mode in product order, a contraction shows
  // as an annihilator before a creator.
  keys_.clear();
  for (std::size_t k = 0; k < ops.size(); ++k) keys_.emplace_back(ops[k].mode, k);
  std::sort(keys_.begin(), keys_.end());
  Direct d;
  for (std::size_t k = 0; k < keys_.size();) {
    std::size_t end = k;
    bool ann_seen = false;
    std::size_t n_cre = 0, n_ann = 0;
    for (; end < keys_.size() && keys_[end].first == keys_[k].first; ++end) {
      const bool cre = ops[keys_[end].second].is_creation;
      if (cre && ann_seen) return d;
      ann_seen |= !cre;
      (cre ? n_cre : n_ann) += 1;
    }
    d.zero |= n_cre > 1 || n_ann > 1;
    k = end;
  }
  d.applies = true;
  if (d.zero) return d;
  // Every operator now has its own place in the canonical order (creators
  // ascending, then annihilators ascending); the sign is the parity of the
  // permutation that takes the product there: (length - cycles) mod 2.
  const std::size_t n = ops.size();
  keys_.clear();
  for (std::size_t k = 0; k < n; ++k) keys_.emplace_back(ops[k].mode, ops[k].is_creation ? k : n + k);
  std::sort(keys_.begin(), keys_.end(), [n](const auto& a, const auto& b) {
    const bool a_ann = a.second >= n, b_ann = b.second >= n;
    return a_ann != b_ann ? b_ann : a.first < b.first;
  });
  perm_.resize(n);
  for (std::size_t k = 0; k < n; ++k) perm_[k] = keys_[k].second % n;
  d.negative = perm_negative();
  return d;
}

bool LadderOrderer::perm_negative() {
  const std::size_t n = perm_.size();
  seen_.assign(n, false);
  std::size_t cycles = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (seen_[k]) continue;
    ++cycles;
    for (std::size_t j = k; !seen_[j]; j = perm_[j]) seen_[j] = true;
  }
  return ((n - cycles) & 1) != 0;
}

// Gathering each mode's operators in product order costs the sign of that
// stable permutation; a mode's run must then alternate (a repeat vanishes)
// and collapses without a sign: a+ a a+ = a+, a a+ a = a, (a+ a)^k = a+ a,
// while a run from an annihilator to a creator is 1 - n, two components.
// Deciding this directly keeps a text of k contracted pairs from expanding
// into the 2^k terms of its full ordering only to be refused.
std::optional<bool> LadderOrderer::collapse_runs(std::span<const LadderOp> ops) {
  const std::size_t n = ops.size();
  keys_.clear();
  for (std::size_t k = 0; k < n; ++k) keys_.emplace_back(ops[k].mode, k);
  std::sort(keys_.begin(), keys_.end());
  collapsed_.clear();
  for (std::size_t k = 0; k < n;) {
    std::size_t end = k + 1;
    for (; end < n && keys_[end].first == keys_[k].first; ++end)
      if (ops[keys_[end].second].is_creation == ops[keys_[end - 1].second].is_creation) return std::nullopt;
    const LadderOp& first = ops[keys_[k].second];
    const LadderOp& last = ops[keys_[end - 1].second];
    if (!first.is_creation && last.is_creation) return std::nullopt;
    collapsed_.push_back(first);
    if (first.is_creation && !last.is_creation) collapsed_.push_back(last);
    k = end;
  }
  perm_.resize(n);
  for (std::size_t k = 0; k < n; ++k) perm_[k] = keys_[k].second;
  return perm_negative();
}

Result<OwnedNormalLincomb<RealVec>, LadderOpsError> LadderOrderer::normal_order(
    const Modes& modes, std::span<const LadderOp> ops) {
  TOLVANE_TRY(check_ladder_modes(ops, modes.len()));
  const Direct d = read_direct(ops);
  if (d.applies) {
    OwnedNormalLincomb<RealVec> out{NormalCmpntList(modes)};
    if (!d.zero) {
      out.cmpnts.resize(1);
      write_ops(out.cmpnts, 0, ops);
      out.coeffs.push(d.negative ? -1.0 : 1.0);
      out.map.insert(cmpnt_hash(out.cmpnts.cmpnt_words(0)), 0);
    }
    return out;
  }
  OwnedGeneralLincomb<RealVec> general{GeneralCmpntList(modes)};
  std::vector<std::uint64_t> mode_inds;
  std::vector<bool> adj;
  mode_inds.reserve(ops.size());
  adj.reserve(ops.size());
  for (const LadderOp& op : ops) {
    mode_inds.push_back(op.mode);
    adj.push_back(op.is_creation);
  }
  check(push(general.view(), mode_inds, adj, 1.0).ok(), "a checked product always fits a general list");
  TOLVANE_TRY_ASSIGN(OwnedNormalLincomb<RealVec> ordered,
                     to_normal_order<RealVec>(GeneralLincomb<const RealVec>(general.cmpnts, general.coeffs)));
  return ordered;
}

Result<bool, ModeOutOfBounds> LadderOrderer::set_if_single_positive(const Modes& modes,
                                                                    std::span<const LadderOp> ops,
                                                                    NormalCmpntList& out, std::size_t i) {
  TOLVANE_TRY(check_ladder_modes(ops, modes.len()));
  const Direct d = read_direct(ops);
  if (d.applies) {
    if (d.zero || d.negative) return false;
    write_ops(out, i, ops);
    return true;
  }
  const std::optional<bool> gathered_negative = collapse_runs(ops);
  if (!gathered_negative) return false;
  const Direct c = read_direct(collapsed_);
  check(c.applies && !c.zero, "a collapsed product has no contraction and no repeat");
  if (c.negative != *gathered_negative) return false;
  write_ops(out, i, collapsed_);
  return true;
}

void read_spring(const FermionSprings& springs, std::size_t i, LadderProduct& out) {
  const auto s = springs.get(i);
  out.clear();
  out.reserve(s.size());
  for (std::size_t k = 0; k < s.size(); ++k) out.push_back({s.mode(k), s.code(k) != 0});
}

Result<OwnedNormalLincomb<RealVec>, LadderOpsError> normal_order_ladder_product(
    const Modes& modes, std::span<const LadderOp> ops) {
  return LadderOrderer().normal_order(modes, ops);
}

}  // namespace tolvane::fermion
