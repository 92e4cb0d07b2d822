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

// Description `I` of `Texts`, or the empty description past them: a method
// family whose doc texts differ from class to class picks them by a constant
// of the class's traits (a set of texts, or none at all):
//   py::method<"cmpnts_eq($self, other)", py::pick_doc<T::kDocSet, "Text of set A.", "Text of set B.">(),
//              &cmpnts_eq<T>>()
template <std::size_t I, Str First, Str... Rest>
constexpr auto pick_doc() {
  if constexpr (I == 0)
    return First;
  else if constexpr (sizeof...(Rest) == 0)
    return Str("");
  else
    return pick_doc<I - 1, Rest...>();
}

// What the argument binder needs of a signature (runtime view).
struct ParamTable {
  const char* fn_name;
  const char* names;             // NUL-separated parameter names
  const std::uint16_t* offsets;  // start of each name in `names`
  const bool* has_default;
  std::size_t n_param;
  std::size_t n_positional;  // parameters before a bare `*`
};

namespace detail {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

template <std::size_t L>
struct Parsed {
  char buf[L]{};  // function name, then each parameter name, NUL-terminated
  std::uint16_t offsets[L]{};
  bool has_default[L]{};
  std::size_t n_param = 0;
  std::size_t n_positional = 0;
  bool has_self = false;
  bool ok = true;
};

// Index-based on a copy of the text: no pointers into the template argument,
// which some compilers (with sanitizers) refuse in constant evaluation.
template <std::size_t N>
constexpr Parsed<N + 1> parse_signature(Str<N> s) {
  Parsed<N + 1> p;
  const std::size_t n = N - 1;
  std::size_t open = n, close = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (s.data[i] == '(' && open == n) open = i;
    if (s.data[i] == ')') close = i;
  }
  if (open == n || close == n || close < open || open == 0) {
    p.ok = false;
    return p;
  }
  std::size_t w = 0;
  for (std::size_t i = 0; i < open; ++i) p.buf[w++] = s.data[i];
  p.buf[w++] = '\0';
  bool keyword_only = false;
  bool first = true;
  std::size_t i = open + 1;
  while (i < close) {
    std::size_t end = i;
    while (end < close && s.data[end] != ',') ++end;
    std::size_t b = i, e = end;
    while (b < e && is_blank(s.data[b])) ++b;
    while (e > b && is_blank(s.data[e - 1])) --e;
    const bool last = end == close;
    i = end + 1;
    if (b == e) {
      // Only "()" (nothing at all) is allowed to be empty.
      if (!(first && last)) p.ok = false;
      break;
    }
    std::size_t eq = b;
    while (eq < e && s.data[eq] != '=') ++eq;
    std::size_t ne = eq;
    while (ne > b && is_blank(s.data[ne - 1])) --ne;
    const bool is_self = ne - b == 5 && s.data[b] == '$' && s.data[b + 1] == 's' && s.data[b + 2] == 'e' &&
                         s.data[b + 3] == 'l' && s.data[b + 4] == 'f';
    if (first && is_self) {
      p.has_self = true;
    } else if (ne - b == 1 && s.data[b] == '*') {
      keyword_only = true;
    } else {
      if (ne == b || s.data[b] == '$') p.ok = false;
      p.offsets[p.n_param] = static_cast<std::uint16_t>(w);
      for (std::size_t k = b; k < ne; ++k) p.buf[w++] = s.data[k];
      p.buf[w++] = '\0';
      p.has_default[p.n_param] = eq != e;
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
  static constexpr auto parsed = detail::parse_signature(S);
  static_assert(parsed.ok, "malformed text signature");
  static constexpr std::size_t n_param = parsed.n_param;
  static constexpr bool has_self = parsed.has_self;
  static constexpr const char* fn_name() { return parsed.buf; }
  static constexpr const char* name(std::size_t i) { return parsed.buf + parsed.offsets[i]; }
  static constexpr bool has_default(std::size_t i) { return parsed.has_default[i]; }
  static constexpr ParamTable table{parsed.buf,         parsed.buf,     parsed.offsets,
                                    parsed.has_default, parsed.n_param, parsed.n_positional};
};

// Argument binding by position or keyword. `out` receives one borrowed
// reference per parameter, null where an argument with a default is absent.
// Missing, surplus and repeated arguments raise TypeError.
void bind_vector(const ParamTable& t, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                 PyObject** out);
void bind_tuple(const ParamTable& t, PyObject* args, PyObject* kwargs, PyObject** out);

}  // namespace tolvane::py
