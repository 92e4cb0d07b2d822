#pragma once

// Text signatures known at compile time. A method is declared once by its
// signature text, e.g. "copy_terms_real($self, coeffs, nonzero)": the names
// for keyword binding, the count checked against the C++ function, and the
// first line of the doc string that `inspect.signature` reads all come from it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "binding/py/base.hpp"

namespace tolvane::py {

// A string literal usable as a template argument.
template <std::size_t N>
struct Str {
  char data[N]{};
  constexpr Str() = default;
  constexpr Str(const char (&s)[N]) { std::copy_n(s, N, data); }
  static constexpr std::size_t size() { return N - 1; }
  constexpr std::string_view view() const { return {data, N - 1}; }
};
template <std::size_t N>
Str(const char (&)[N]) -> Str<N>;

template <Str A, Str B>
constexpr auto concat() {
  Str<A.size() + B.size() + 1> r;
  std::copy_n(A.data, A.size(), r.data);
  std::copy_n(B.data, B.size() + 1, r.data + A.size());
  return r;
}

// A doc string: the signature, a line of two hyphens, an empty line and the
// description; or the description alone when there is no signature.
template <Str Sig, Str Desc>
struct DocString {
  static constexpr auto value = [] {
    if constexpr (Sig.size() == 0)
      return Desc;
    else
      return concat<concat<Sig, "\n--\n\n">(), Desc>();
  }();
  static constexpr const char* c_str() { return value.data; }
};

// What the argument binder needs of a signature (runtime view).
struct ParamTable {
  const char* fn_name;
  const char* names;              // NUL-separated parameter names
  const std::uint16_t* offsets;   // start of each name in `names`
  const bool* has_default;
  std::size_t n_param;
  std::size_t n_positional;       // parameters before a bare `*`
};

namespace detail {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

constexpr std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

template <std::size_t L>
struct Parsed {
  char buf[L]{};                  // function name, then each parameter name, NUL-terminated
  std::uint16_t offsets[L]{};
  bool has_default[L]{};
  std::size_t n_param = 0;
  std::size_t n_positional = 0;
  bool has_self = false;
  bool ok = true;
};

template <std::size_t L>
constexpr Parsed<L> parse_signature(std::string_view text) {
  Parsed<L> p;
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open || open == 0) {
    p.ok = false;
    return p;
  }
  std::size_t w = 0;
  for (char c : text.substr(0, open)) p.buf[w++] = c;
  p.buf[w++] = '\0';
  std::string_view rest = text.substr(open + 1, close - open - 1);
  bool keyword_only = false;
  bool first = true;
  while (!trim(rest).empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    if (item.empty()) {
      p.ok = false;
      return p;
    }
    if (first && item == "$self") {
      p.has_self = true;
    } else if (item == "*") {
      keyword_only = true;
    } else {
      const std::size_t eq = item.find('=');
      const std::string_view name = trim(item.substr(0, eq));
      if (name.empty() || name.front() == '$') p.ok = false;
      p.offsets[p.n_param] = static_cast<std::uint16_t>(w);
      for (char c : name) p.buf[w++] = c;
      p.buf[w++] = '\0';
      p.has_default[p.n_param] = eq != std::string_view::npos;
      ++p.n_param;
      if (!keyword_only) p.n_positional = p.n_param;
    }
    first = false;
  }
  return p;
}

}  // namespace detail

template <Str S>
struct Signature {
  static constexpr auto parsed = detail::parse_signature<S.size() + 2>(S.view());
  static_assert(parsed.ok, "malformed text signature");
  static constexpr std::size_t n_param = parsed.n_param;
  static constexpr bool has_self = parsed.has_self;
  static constexpr const char* fn_name() { return parsed.buf; }
  static constexpr const char* name(std::size_t i) { return parsed.buf + parsed.offsets[i]; }
  static constexpr bool has_default(std::size_t i) { return parsed.has_default[i]; }
  static constexpr ParamTable table{parsed.buf,        parsed.buf,      parsed.offsets, parsed.has_default,
                                    parsed.n_param, parsed.n_positional};
};

// Argument binding by position or keyword. `out` receives one borrowed
// reference per parameter, null where an argument with a default is absent.
// Missing, surplus and repeated arguments raise TypeError.
void bind_vector(const ParamTable& t, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                 PyObject** out);
void bind_tuple(const ParamTable& t, PyObject* args, PyObject* kwargs, PyObject** out);

}  // namespace tolvane::py
