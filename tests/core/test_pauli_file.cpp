#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/file_codec.hpp"

using namespace tolvane;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encode_uint(std::uint64_t v) {
  BytesSink sink;
  EXPECT_TRUE(file_codec::write_uint(sink, v).ok());
  return sink.take();
}

// Counts the writes, so each marker and payload is seen to go separately.
class CountingSink final : public ByteSink {
 public:
  bool write(std::span<const std::uint8_t> bytes) override {
    ++n_write;
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
  }
  int n_write = 0;
  Bytes out;
};

// Accepts `budget` bytes, then fails every write.
class FailingSink final : public ByteSink {
 public:
  explicit FailingSink(std::size_t budget) : budget_(budget) {}
  bool write(std::span<const std::uint8_t> bytes) override {
    if (bytes.size() > budget_) return false;
    budget_ -= bytes.size();
    return true;
  }

 private:
  std::size_t budget_;
};

}  // namespace

TEST(FileCodec, NumbersUseTheShortestForm) {
  const struct {
    std::uint64_t v;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {250, {0xFA}},
      {251, {0xFB, 0xFB, 0x00}},
      {255, {0xFB, 0xFF, 0x00}},
      {65535, {0xFB, 0xFF, 0xFF}},
      {65536, {0xFC, 0x00, 0x00, 0x01, 0x00}},
      {0xFFFFFFFFull, {0xFC, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0x100000000ull, {0xFD, 0, 0, 0, 0, 1, 0, 0, 0}},
      {std::uint64_t{1} << 63, {0xFD, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {~std::uint64_t{0}, {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_uint(c.v), c.bytes) << c.v;
    BytesSource src(c.bytes);
    auto r = file_codec::read_uint(src);
    ASSERT_TRUE(r.ok()) << c.v;
    EXPECT_EQ(*r, c.v);
    EXPECT_EQ(src.pos(), c.bytes.size());
  }
  CountingSink sink;
  ASSERT_TRUE(file_codec::write_uint(sink, 255).ok());
  ASSERT_TRUE(file_codec::write_uint(sink, 7).ok());
  EXPECT_EQ(sink.n_write, 3);
}

TEST(FileCodec, ReaderAcceptsLongFormsAndRefusesBadMarkers) {
  const Bytes long5 = {0xFB, 0x05, 0x00};
  BytesSource a(long5);
  EXPECT_EQ(*file_codec::read_uint(a), 5u);
  const Bytes long9 = {0xFD, 9, 0, 0, 0, 0, 0, 0, 0};
  BytesSource b(long9);
  EXPECT_EQ(*file_codec::read_uint(b), 9u);

  for (std::uint8_t marker : {std::uint8_t{0xFE}, std::uint8_t{0xFF}}) {
    const Bytes bytes = {marker, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    BytesSource src(bytes);
    auto r = file_codec::read_uint(src);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, FileError::Kind::IntegerWidth);
    EXPECT_NE(r.error().message.find("64 bits"), std::string::npos) << r.error().message;
    EXPECT_NE(r.error().message.find(marker == 0xFE ? "128-bit" : "255"), std::string::npos);
  }
  // A 32-bit field takes the 2- and 4-byte forms but not the 8-byte one.
  const Bytes w32 = {0xFC, 2, 0, 0, 0};
  BytesSource c(w32);
  EXPECT_EQ(*file_codec::read_u32(c), 2u);
  const Bytes w64 = {0xFD, 2, 0, 0, 0, 0, 0, 0, 0};
  BytesSource d(w64);
  auto r = file_codec::read_u32(d);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, FileError::Kind::IntegerWidth);
  EXPECT_NE(r.error().message.find("32 bits"), std::string::npos);
  EXPECT_NE(r.error().message.find("64-bit"), std::string::npos);
}

TEST(FileCodec, CutNumbersAreReadErrors) {
  for (const Bytes& bytes : {Bytes{}, Bytes{0xFB}, Bytes{0xFB, 1}, Bytes{0xFC, 1, 2, 3}, Bytes{0xFD, 1, 2, 3, 4, 5, 6, 7}}) {
    BytesSource src(bytes);
    auto r = file_codec::read_uint(src);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), FileError::read());
    EXPECT_EQ(r.error().message, "IO read error.");
  }
}

TEST(FileCodec, WordVectorsRoundTripAndStopAtTheFirstFailedWrite) {
  const std::vector<std::uint64_t> words = {0, 1, 250, 251, 70000, ~std::uint64_t{0}};
  BytesSink sink;
  ASSERT_TRUE(file_codec::write_word_vec(sink, words).ok());
  BytesSource src(sink.bytes());
  auto r = file_codec::read_word_vec(src);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, words);

  for (std::size_t budget = 0; budget < sink.bytes().size(); ++budget) {
    FailingSink failing(budget);
    auto w = file_codec::write_word_vec(failing, words);
    ASSERT_FALSE(w.ok()) << budget;
    EXPECT_EQ(w.error().message, "IO write error.");
  }
}

// Declared counts far beyond the bytes present must end in a read error, not
// in an attempt to reserve them (which would throw or trip the sanitizer).
TEST(FileCodec, HugeDeclaredCountsEndAsReadErrors) {
  const Bytes cases[] = {
      {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3},
      {0xFD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 1, 2, 3},
      {0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 1},
  };
  for (const Bytes& bytes : cases) {
    BytesSource src(bytes);
    auto r = file_codec::read_word_vec(src);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), FileError::read());
  }
}

TEST(FileCodec, FileWriterReportsBufferedFailuresAtClose) {
  // Writes to /dev/full succeed into the buffer; the flush fails.
  auto w = FileWriter::create("/dev/full");
  if (!w.ok()) GTEST_SKIP() << "no /dev/full";
  const std::uint8_t byte = 1;
  (void)w->write(std::span<const std::uint8_t>(&byte, 1));
  auto closed = w->close();
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error().message, "IO write error.");

  auto missing = FileReader::open("/nonexistent-dir/none.bin");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, FileError::Kind::Open);
  auto uncreatable = FileWriter::create("/nonexistent-dir/none.bin");
  ASSERT_FALSE(uncreatable.ok());
  EXPECT_EQ(uncreatable.error().kind, FileError::Kind::Open);
}
