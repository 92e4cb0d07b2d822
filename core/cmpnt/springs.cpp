/*
 * Reads the text frame of springs lists. The splitter walks the text once, cutting it at commas
 * outside brackets and keeping its position and bracket stack between calls. check_brackets runs
 * one whole pass first and then hands back a fresh splitter at the start. strip_parens then
 * reduces each piece to its body.
 */
#include "core/cmpnt/springs.hpp"

namespace tolvane {

BadParse ill_formed(std::string_view piece) {
  std::string msg = "\"";
  msg.append(piece);
  msg.append("\" is ill-formed");
  return BadParse(std::move(msg));
}

Result<std::optional<std::string_view>, BadParse> TopLevelSplitter::next() {
  // An empty text yields no pieces at all.
  if (pos_ >= text_.size()) return std::optional<std::string_view>{};
  // Brackets nest arbitrarily deep in hostile input, so the stack lives on
  // the heap rather than in recursion; it is kept across pieces for reuse.
  std::vector<char>& open = open_;
  open.clear();
  const std::size_t start = pos_;
  for (std::size_t i = start; i < text_.size(); ++i) {
    const char ch = text_[i];
    switch (ch) {
      case '(':
      case '[':
      case '{':
        open.push_back(ch);
        break;
      case ')':
      case ']':
      case '}': {
        const char opener = ch == ')' ? '(' : ch == ']' ? '[' : '{';
        if (open.empty() || open.back() != opener) return err(BadParse("Mismatched brackets."));
        open.pop_back();
        break;
      }
      case ',':
        // Only a comma at depth 0 splits: "a(b,c),d" gives "a(b,c)" and then "d".
        if (open.empty()) {
          pos_ = i + 1;
          return std::optional<std::string_view>{text_.substr(start, i - start)};
        }
        break;
      default:
        break;
    }
  }
  if (!open.empty()) return err(BadParse("Mismatched brackets."));
  pos_ = text_.size();
  // A trailing comma leaves no empty last piece: "a," gives only "a".
  return std::optional<std::string_view>{text_.substr(start)};
}

Result<TopLevelSplitter, BadParse> check_brackets(std::string_view text) {
  const std::string_view trimmed = trim(text);
  TopLevelSplitter probe(trimmed);
  for (;;) {
    auto piece = probe.next();
    // Every bracket error is reported as this one message.
    if (!piece.ok()) return err(BadParse("Mismatched brackets."));
    if (!*piece) break;
  }
  // The probe's position is spent, so reading restarts from a new splitter.
  return TopLevelSplitter(trimmed);
}

std::optional<std::string_view> strip_parens(std::string_view piece) {
  std::string_view body = trim(piece);
  if (body.empty() || body.front() != '(') return body;
  while (!body.empty() && body.front() == '(') body.remove_prefix(1);
  while (!body.empty() && body.back() == ')') body.remove_suffix(1);
  // "((2, X1))" loses its outer parentheses to become "2, X1", and the untrimmed " X1" after the
  // first comma is returned.
  const std::size_t comma = body.find(',');
  // A parenthesised piece such as "(X1)" has no comma, so it gives nullopt.
  if (comma == std::string_view::npos) return std::nullopt;
  return body.substr(comma + 1);
}

}  // namespace tolvane
