#pragma once

// The byte-level codec of the Pauli list file: variable-length unsigned
// integers, word vectors, and the sinks and sources they go through.
//
// A number v takes one byte when v <= 250; otherwise a marker byte (251, 252,
// 253) announces 2, 4 or 8 little-endian payload bytes. The writer always
// picks the shortest form; the reader accepts longer ones.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/qubit/errors.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

// Where encoded bytes go. `write` returns false when the bytes could not be
// taken; nothing further is written after the first failure.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
};

// Where encoded bytes come from. `read` fills all of `bytes` or returns false
// (end of data or an I/O failure).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual bool read(std::span<std::uint8_t> bytes) = 0;
};

// In-memory sink and source.
class BytesSink final : public ByteSink {
 public:
  bool write(std::span<const std::uint8_t> bytes) override;
  const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }
  std::vector<std::uint8_t> take() noexcept { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class BytesSource final : public ByteSource {
 public:
  explicit BytesSource(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}
  bool read(std::span<std::uint8_t> out) override;
  std::size_t pos() const noexcept { return pos_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// A file created (or truncated) for writing. Writes go through the C
// library's buffer, so a failure may only show at `close`, which flushes and
// closes and reports both; a writer never closed explicitly closes on
// destruction and drops the outcome.
class FileWriter final : public ByteSink {
 public:
  static Result<FileWriter, FileError> create(const std::string& path);
  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&&) = delete;
  FileWriter(const FileWriter&) = delete;
  ~FileWriter() override;

  bool write(std::span<const std::uint8_t> bytes) override;
  Status<FileError> close();
  // Why the first failed write, flush or close failed: the system's text.
  std::string failure_reason() const;

 private:
  explicit FileWriter(std::FILE* f) noexcept : file_(f) {}
  std::FILE* file_ = nullptr;
  int errno_ = 0;  // of the first failure
};

// A file opened for reading, closed on destruction.
class FileReader final : public ByteSource {
 public:
  static Result<FileReader, FileError> open(const std::string& path);
  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&&) = delete;
  FileReader(const FileReader&) = delete;
  ~FileReader() override;

  bool read(std::span<std::uint8_t> bytes) override;
  // Why the first failed read failed: the system's text, or that the file
  // ended before the list was complete.
  std::string failure_reason() const;

 private:
  explicit FileReader(std::FILE* f) noexcept : file_(f) {}
  std::FILE* file_ = nullptr;
  int errno_ = 0;  // of the first failure; 0 when the bytes ran out
};

namespace file_codec {

// Elements reserved ahead of a vector's elements; the rest is allocated only
// as bytes arrive, so a huge count in a short file cannot allocate much.
inline constexpr std::size_t kMaxReserve = 131072;

Status<FileError> write_uint(ByteSink& sink, std::uint64_t v);
Result<std::uint64_t, FileError> read_uint(ByteSource& source);
// A number that must fit 32 bits (the register's variant index).
Result<std::uint32_t, FileError> read_u32(ByteSource& source);
// The count, then that many numbers.
Status<FileError> write_word_vec(ByteSink& sink, std::span<const std::uint64_t> words);
Result<std::vector<std::uint64_t>, FileError> read_word_vec(ByteSource& source);

}  // namespace file_codec

}  // namespace tolvane::qubit
