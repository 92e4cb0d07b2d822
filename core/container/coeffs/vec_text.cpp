/*
 * Splits coefficient-vector text into element pieces, either a plain comma list or the coefficient
 * column of tuple text. The pieces are views into the given text and live only as long as it does.
 */
#include "core/container/coeffs/vec_text.hpp"

#include "core/utils/text.hpp"

namespace tolvane {

namespace {

// Every separator ends a piece, so n separators give n + 1 pieces: "a,,b" gives "a", "", "b".
std::vector<std::string_view> split_at(std::string_view text, char sep) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t pos = text.find(sep, start);
    if (pos == std::string_view::npos) break;
    pieces.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace

std::vector<std::string_view> coeff_vec_pieces(std::string_view text) {
  std::string_view trimmed = trim(text);
  // A plain list splits the untrimmed text, and each element reader trims its own piece.
  if (trimmed.empty() || trimmed.front() != '(') return split_at(text, ',');
  // For "((1, x), (2, y))" both leading "(" go, splitting gives "1, x), " and "2, y))", and
  // cutting at "," leaves "1" and "2".
  trimmed.remove_prefix(trimmed.find_first_not_of('(') == std::string_view::npos
                            ? trimmed.size()
                            : trimmed.find_first_not_of('('));
  std::vector<std::string_view> pieces = split_at(trimmed, '(');
  for (std::string_view& piece : pieces) piece = piece.substr(0, piece.find(','));
  return pieces;
}

}  // namespace tolvane
