/*
 * Encodes and decodes the variable-length numbers of the Pauli list file, and provides the byte
 * sinks and sources they pass through: an in-memory pair over a vector and a span, and a
 * file-backed pair over C stdio streams. Numbers are written by write_uint, which picks the
 * marker. They are read back by read_number, which rejects markers wider than its caller allows.
 * The file classes keep the errno of their first failure, so failure_reason can name it after the
 * codec has only seen false. A FileWriter must be closed to learn whether its buffered bytes were
 * written.
 */
#include "core/qubit/pauli/cmpnt_major/file_codec.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tolvane::qubit {

namespace {

// The largest value stored as its own byte; the writer uses only markers 251 to 253, and never
// writes 254 or 255.
constexpr std::uint8_t kMaxSingle = 250;
constexpr std::uint8_t kMarker16 = 251;
constexpr std::uint8_t kMarker32 = 252;
constexpr std::uint8_t kMarker64 = 253;
constexpr std::uint8_t kMarker128 = 254;

// Names what a rejected marker announced, for the width-mismatch message; only 253, 254 and 255
// reach here, since 251 and 252 are always accepted.
const char* found_width_text(std::uint8_t marker) {
  switch (marker) {
    case kMarker64:
      return "a 64-bit integer";
    case kMarker128:
      return "a 128-bit integer";
    default:
      return "the reserved marker byte 255";
  }
}

}  // namespace

namespace {

// The system's text for errno `e`, as a sentence.
std::string system_reason(int e, const char* unknown) {
  // A zero errno means the failing call set none, so the caller's fallback text is used; either
  // way the reason ends with a period, to fit the messages built around it.
  return std::string(e != 0 ? std::strerror(e) : unknown) + ".";
}

}  // namespace

// Reads errno as the failed fopen left it; both callers clear errno just before fopen, so an older
// value is not reported.
FileError FileError::open(const std::string& what, const std::string& path) {
  return in_file(Kind::Open, what, path, system_reason(errno, "unknown error"));
}

FileError FileError::in_file(Kind kind, const std::string& verb, const std::string& path,
                             const std::string& reason) {
  return {kind, "Cannot " + verb + " file \"" + path + "\": " + reason};
}

FileError FileError::integer_width(unsigned expected_bits, std::uint8_t marker) {
  return {Kind::IntegerWidth, "Integer type mismatch: expected an integer of at most " +
                                  std::to_string(expected_bits) + " bits, found " + found_width_text(marker) +
                                  "."};
}

FileError FileError::invalid_value(std::uint64_t value, const std::string& expected) {
  return {Kind::InvalidValue, "Invalid value " + std::to_string(value) + ", expected " + expected + "."};
}

FileError FileError::bad_list(const std::string& why) {
  return {Kind::BadList, "The file does not hold a valid Pauli list: " + why + "."};
}

std::string FileError::debug() const { return "FileError(\"" + message + "\")"; }

// Always succeeds, so encoding into memory can fail only through the codec's own checks.
bool BytesSink::write(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return true;
}

bool BytesSource::read(std::span<std::uint8_t> out) {
  // Consumes nothing when fewer bytes remain than asked; pos_ never passes the span's size, so the
  // subtraction cannot wrap.
  if (out.size() > bytes_.size() - pos_) return false;
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), out.size(), out.begin());
  pos_ += out.size();
  return true;
}

Result<FileWriter, FileError> FileWriter::create(const std::string& path) {
  // Cleared so that FileError::open reports the errno of this fopen alone.
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return err(FileError::open("create", path));
  return FileWriter(f);
}

// Leaves the moved-from writer with no file, so only one of the two closes it.
FileWriter::FileWriter(FileWriter&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

FileWriter::~FileWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileWriter::write(std::span<const std::uint8_t> bytes) {
  if (file_ == nullptr) return false;
  if (bytes.empty()) return true;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return true;
  // Only the first failure's errno is kept; it is the one failure_reason reports.
  if (errno_ == 0) errno_ = errno;
  return false;
}

Status<FileError> FileWriter::close() {
  if (file_ == nullptr) return err(FileError::write());
  // Taking the handle first means the destructor will not close it again, even when this call
  // fails.
  std::FILE* f = std::exchange(file_, nullptr);
  // Buffered write errors surface at the flush; fclose reports the rest.
  errno = 0;
  // ferror also reports an error recorded earlier on the stream; fclose still runs after a failed
  // flush, so the handle is released either way.
  const bool flushed = std::fflush(f) == 0 && std::ferror(f) == 0;
  if (!flushed && errno_ == 0) errno_ = errno;
  errno = 0;
  const bool closed = std::fclose(f) == 0;
  if (!closed && errno_ == 0) errno_ = errno;
  if (!flushed || !closed) return err(FileError::write());
  return {};
}

// When no errno was recorded, the reason falls back to a generic write error.
std::string FileWriter::failure_reason() const { return system_reason(errno_, "IO write error"); }

Result<FileReader, FileError> FileReader::open(const std::string& path) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return err(FileError::open("open", path));
  return FileReader(f);
}

FileReader::FileReader(FileReader&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

FileReader::~FileReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileReader::read(std::span<std::uint8_t> bytes) {
  if (file_ == nullptr) return false;
  if (bytes.empty()) return true;
  errno = 0;
  if (std::fread(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return true;
  // A short read without the stream's error flag is the end of the file and leaves errno_ at 0; an
  // error with no errno set is stored as EIO, so it is not taken for the end of the file.
  if (errno_ == 0 && std::ferror(file_) != 0) errno_ = errno != 0 ? errno : EIO;
  return false;
}

std::string FileReader::failure_reason() const {
  if (errno_ != 0) return system_reason(errno_, "");
  return "the file ends before the Pauli list is complete.";
}

namespace file_codec {

namespace {

// Little-endian payload of `n` bytes.
Status<FileError> write_marked(ByteSink& sink, std::uint8_t marker, std::uint64_t v, std::size_t n) {
  // Example: v = 300 (0x012C) with marker 251 writes 251, 0x2C, 0x01.
  if (!sink.write(std::span<const std::uint8_t>(&marker, 1))) return err(FileError::write());
  std::uint8_t payload[8];
  for (std::size_t k = 0; k < n; ++k) payload[k] = static_cast<std::uint8_t>(v >> (8 * k));
  if (!sink.write(std::span<const std::uint8_t>(payload, n))) return err(FileError::write());
  return {};
}

Result<std::uint64_t, FileError> read_payload(ByteSource& source, std::size_t n) {
  std::uint8_t payload[8];
  if (!source.read(std::span<std::uint8_t>(payload, n))) return err(FileError::read());
  std::uint64_t v = 0;
  // Byte k supplies bits 8k to 8k+7, the inverse of write_marked.
  for (std::size_t k = 0; k < n; ++k) v |= std::uint64_t{payload[k]} << (8 * k);
  return v;
}

// Reads one number whose marker may announce at most `max_bits` bits.
Result<std::uint64_t, FileError> read_number(ByteSource& source, unsigned max_bits) {
  std::uint8_t b = 0;
  if (!source.read(std::span<std::uint8_t>(&b, 1))) return err(FileError::read());
  // Bytes 0 to 250 are the value itself, with no payload.
  if (b <= kMaxSingle) return std::uint64_t{b};
  switch (b) {
    case kMarker16:
      return read_payload(source, 2);
    case kMarker32:
      return read_payload(source, 4);
    case kMarker64:
      // A caller that expects 32 bits refuses an 8-byte payload even when its value would fit.
      if (max_bits < 64) return err(FileError::integer_width(max_bits, b));
      return read_payload(source, 8);
    // Bytes 254 and 255 end the read, with the marker named in the message.
    default:
      return err(FileError::integer_width(max_bits, b));
  }
}

}  // namespace

Status<FileError> write_uint(ByteSink& sink, std::uint64_t v) {
  // Example: 250 takes one byte; 251 takes marker 251 plus 0xFB, 0x00; 70000 takes marker 252 plus
  // four bytes.
  if (v <= kMaxSingle) {
    const std::uint8_t b = static_cast<std::uint8_t>(v);
    if (!sink.write(std::span<const std::uint8_t>(&b, 1))) return err(FileError::write());
    return {};
  }
  if (v <= 0xFFFF) return write_marked(sink, kMarker16, v, 2);
  if (v <= 0xFFFFFFFF) return write_marked(sink, kMarker32, v, 4);
  return write_marked(sink, kMarker64, v, 8);
}

Result<std::uint64_t, FileError> read_uint(ByteSource& source) { return read_number(source, 64); }

Result<std::uint32_t, FileError> read_u32(ByteSource& source) {
  // Width 32 lets through only single bytes and 2- or 4-byte payloads, so this cast cannot
  // truncate.
  TOLVANE_TRY_ASSIGN(const std::uint64_t v, read_number(source, 32));
  return static_cast<std::uint32_t>(v);
}

Status<FileError> write_word_vec(ByteSink& sink, std::span<const std::uint64_t> words) {
  // The count goes first, so the reader knows how many numbers follow.
  TOLVANE_TRY(write_uint(sink, words.size()));
  for (std::uint64_t w : words) TOLVANE_TRY(write_uint(sink, w));
  return {};
}

Result<std::vector<std::uint64_t>, FileError> read_word_vec(ByteSource& source) {
  TOLVANE_TRY_ASSIGN(const std::uint64_t count, read_uint(source));
  std::vector<std::uint64_t> words;
  // The count comes from the file: at most kMaxReserve words are reserved up front, the rest grow
  // only as numbers are read, and the first short read ends the loop.
  words.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, kMaxReserve)));
  for (std::uint64_t k = 0; k < count; ++k) {
    TOLVANE_TRY_ASSIGN(const std::uint64_t w, read_uint(source));
    words.push_back(w);
  }
  return words;
}

}  // namespace file_codec

}  // namespace tolvane::qubit
