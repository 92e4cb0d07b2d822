/*
 * Formats packed vectors as element texts joined by a separator, one text per bit or two-bit code.
 */
#include "core/container/two_bit_vec.hpp"

#include "core/utils/text.hpp"

namespace tolvane {

std::string fmt_sign_elems(const BitVec& v, std::string_view sep) {
  return join_n(v.n_bit(), sep, [&](std::string& out, std::size_t i) { out += v.get(i) ? "-1" : "+1"; });
}

std::string fmt_complex_sign_elems(const TwoBitVec& v, std::string_view sep) {
  // get masks each code to 0 to 3, so it always indexes within kText.
  static constexpr const char* kText[] = {"+1", "+i", "-1", "-i"};
  return join_n(v.size(), sep, [&](std::string& out, std::size_t i) { out += kText[v.get(i)]; });
}

}  // namespace tolvane
