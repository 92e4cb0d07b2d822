#include "core/fermion/operator/general/terms.hpp"

namespace tolvane::fermion {

Status<TermsError> copy_general_cmpnt(GeneralCmpntList& dst, const GeneralCmpntList& src, std::size_t i) {
  if (src.cmpnt_len(i) > dst.max_string_len())
    return err(TermsError::does_not_fit("Operator string exceeds destination max_string_len."));
  const LadderOps ops = src.get(i);
  // The product fits and its modes lie on the shared register: nothing can
  // refuse it.
  check(dst.push(ops.mode_inds, ops.adj).ok(),
        "a general component on the same register did not fit its copy");
  return {};
}

}  // namespace tolvane::fermion
