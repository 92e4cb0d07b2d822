#pragma once

// The error values of the qubit side, kept apart from the algorithms so that
// every qubit module, and the binding's converters (binding/qubit/errors.hpp),
// can name them without pulling in lists, products or matrix elements.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "core/errors.hpp"

namespace tolvane::qubit {

// Building or relabelling a register failed.
struct QubitsError {
  // The new register's count, then the value's own.
  struct CountMismatch {
    std::size_t new_count = 0;
    std::size_t old_count = 0;
    friend bool operator==(const CountMismatch&, const CountMismatch&) = default;
  };
  struct DuplicateMode {
    std::uint64_t label = 0;
    friend bool operator==(const DuplicateMode&, const DuplicateMode&) = default;
  };

  std::variant<OutOfBounds, CountMismatch, DuplicateMode> v;

  QubitsError(OutOfBounds e) : v(e) {}
  QubitsError(CountMismatch e) : v(e) {}
  QubitsError(DuplicateMode e) : v(e) {}

  std::string message() const;
  std::string debug() const;
  friend bool operator==(const QubitsError&, const QubitsError&) = default;
};

// Two values that must share one register do not.
struct DifferentQubits {
  std::string message() const { return "Qubits-based objects are based on different qubit spaces."; }
  std::string debug() const { return "DifferentQubits"; }
  friend bool operator==(DifferentQubits, DifferentQubits) { return true; }
};

// A run of labels from an offset whose last label would not fit in 64 bits.
struct LabelOverflow {
  std::uint64_t offset = 0;
  std::size_t n = 0;
  std::string message() const;
  friend bool operator==(const LabelOverflow&, const LabelOverflow&) = default;
};

// Building Pauli lists from text or springs failed: bad text, a position
// outside the register (an `OutOfBounds` of kind `Mode`), or a coefficient or
// phase the target kind cannot hold.
struct PauliParseError {
  enum class Kind : std::uint8_t { BadParse = 0, ModeBounds = 1, CoeffUnrepresentable = 2 };

  std::variant<BadParse, OutOfBounds, Unrepresentable> v;

  PauliParseError(BadParse e) : v(std::move(e)) {}
  PauliParseError(OutOfBounds e) : v(e) {}
  PauliParseError(Unrepresentable e) : v(std::move(e)) {}

  Kind kind() const noexcept { return static_cast<Kind>(v.index()); }
  const BadParse* bad_parse() const noexcept { return std::get_if<BadParse>(&v); }
  const OutOfBounds* mode_bounds() const noexcept { return std::get_if<OutOfBounds>(&v); }

  // The text the binding raises: "Bad parse: ...", the index message, or the
  // unrepresentable-value message.
  std::string message() const;
  // The variant name with its content.
  std::string debug() const;

  friend bool operator==(const PauliParseError&, const PauliParseError&) = default;
};

// A repeated label, or a failure to read the text onto that register.
struct PauliDictError {
  std::variant<QubitsError, PauliParseError> v;
  PauliDictError(QubitsError e) : v(std::move(e)) {}
  PauliDictError(PauliParseError e) : v(std::move(e)) {}
  PauliDictError(BadParse e) : v(PauliParseError(std::move(e))) {}
  std::string message() const;
  friend bool operator==(const PauliDictError&, const PauliDictError&) = default;
};

// An orthogonal projection onto basis states that repeat.
struct NonOrthogonalSubspace {
  std::string message() const {
    return "The subspace is non-orthogonal (it contains repeated basis vectors)";
  }
  std::string debug() const { return "NonOrthogonalSubspace"; }
  friend bool operator==(NonOrthogonalSubspace, NonOrthogonalSubspace) { return true; }
};

// Why a projection was refused: an operator and states on registers of
// different sizes, or a repeated basis state.
struct ProjectionError {
  std::variant<DifferentQubits, NonOrthogonalSubspace> v;
  ProjectionError(DifferentQubits e) : v(e) {}
  ProjectionError(NonOrthogonalSubspace e) : v(e) {}
  std::string message() const {
    return std::visit([](const auto& e) { return e.message(); }, v);
  }
  friend bool operator==(const ProjectionError&, const ProjectionError&) = default;
};

// Why writing or reading a Pauli list file failed. The factories are defined
// with the byte codec (pauli/cmpnt_major/file_codec.cpp), whose markers they name.
struct FileError {
  enum class Kind : std::uint8_t {
    Open,          // the file could not be created or opened
    Write,         // a write, flush or close failed
    Read,          // the bytes ended early or could not be read
    IntegerWidth,  // a marker byte announced an integer wider than the field
    InvalidValue,  // a field held a value outside its range
    BadList,       // the fields read contradict each other or the list's invariants
  };

  Kind kind = Kind::Read;
  std::string message;

  static FileError open(const std::string& what, const std::string& path);
  // "Cannot {verb} file \"{path}\": {reason}": a failure of one file, which
  // names the file and the reason (the system's, or what the bytes broke).
  static FileError in_file(Kind kind, const std::string& verb, const std::string& path,
                           const std::string& reason);
  static FileError write() { return {Kind::Write, "IO write error."}; }
  static FileError read() { return {Kind::Read, "IO read error."}; }
  // `expected_bits` is the field's width (32 or 64), `marker` the byte read.
  static FileError integer_width(unsigned expected_bits, std::uint8_t marker);
  static FileError invalid_value(std::uint64_t value, const std::string& expected);
  static FileError bad_list(const std::string& why);

  std::string debug() const;
  friend bool operator==(const FileError&, const FileError&) = default;
};

}  // namespace tolvane::qubit
