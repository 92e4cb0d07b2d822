/*
 * Tests the byte format of Pauli component lists: the variable-width integer codec underneath it,
 * the file reader and writer, and the list layout built on them. An integer takes one byte up to
 * 250. Larger values take a marker 0xFB, 0xFC or 0xFD followed by a 2-, 4- or 8-byte little-endian
 * value. A list is written as its X table, then its Z table, then its register as a variant index
 * and payload. Helper sinks count or limit writes, so tests can see how bytes are split and where
 * a failure stops encoding. Decoding is checked on known layouts, round trips, every truncation,
 * hand-made corruptions and random mutations.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/qubit/pauli/cmpnt_major/file.hpp"
#include "core/qubit/pauli/cmpnt_major/file_codec.hpp"
#include "tests/core/pauli_test_util.hpp"

using namespace tolvane;
using namespace tolvane::qubit;
using namespace pauli_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes one number through write_uint into a fresh in-memory sink; a failed write is recorded as
// a test failure without stopping the test.
Bytes encode_uint(std::uint64_t v) {
  BytesSink sink;
  EXPECT_TRUE(file_codec::write_uint(sink, v).ok());
  return sink.take();
}

// Counts the writes, so each marker and payload is seen to go separately.
class CountingSink final : public ByteSink {
 public:
  // Appends every chunk and counts one call per chunk, so n_write tells how many separate writes
  // an encoder made.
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
  // The budget is the number of bytes still accepted; with budget 0 any non-empty write fails.
  explicit FailingSink(std::size_t budget) : budget_(budget) {}
  // A write larger than the remaining budget fails and leaves the budget as it was; a write that
  // fits uses it up.
  bool write(std::span<const std::uint8_t> bytes) override {
    if (bytes.size() > budget_) return false;
    budget_ -= bytes.size();
    return true;
  }

 private:
  std::size_t budget_;
};

}  // namespace

// Each case is checked both ways: the encoder must give exactly these bytes and the reader must
// consume all of them. The thresholds are these: 250 is the largest one-byte value, 251 needs 0xFB
// plus FB 00 little-endian, 65536 is the first value needing 0xFC, and 2^32 the first needing
// 0xFD.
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
    // Reading must stop exactly at the end of the encoding, neither short of it nor past it.
    EXPECT_EQ(src.pos(), c.bytes.size());
  }
  // 255 goes out as a marker and then a two-byte payload (two writes), and 7 as a single byte (one
  // write), so three writes in all.
  CountingSink sink;
  ASSERT_TRUE(file_codec::write_uint(sink, 255).ok());
  ASSERT_TRUE(file_codec::write_uint(sink, 7).ok());
  EXPECT_EQ(sink.n_write, 3);
}

TEST(FileCodec, ReaderAcceptsLongFormsAndRefusesBadMarkers) {
  // The reader does not insist on the shortest form: 5 in the 2-byte form and 9 in the 8-byte form
  // both read back.
  const Bytes long5 = {0xFB, 0x05, 0x00};
  BytesSource a(long5);
  EXPECT_EQ(*file_codec::read_uint(a), 5u);
  const Bytes long9 = {0xFD, 9, 0, 0, 0, 0, 0, 0, 0};
  BytesSource b(long9);
  EXPECT_EQ(*file_codec::read_uint(b), 9u);

  // Markers 0xFE and 0xFF are refused as IntegerWidth errors, not read errors, even with plenty of
  // bytes after them; the message names the 64-bit limit and which marker was seen.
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
  // The 8-byte form is refused for a 32-bit field even though its value, 2, would fit.
  const Bytes w64 = {0xFD, 2, 0, 0, 0, 0, 0, 0, 0};
  BytesSource d(w64);
  auto r = file_codec::read_u32(d);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, FileError::Kind::IntegerWidth);
  EXPECT_NE(r.error().message.find("32 bits"), std::string::npos);
  EXPECT_NE(r.error().message.find("64-bit"), std::string::npos);
}

TEST(FileCodec, CutNumbersAreReadErrors) {
  // The cut inputs are: nothing at all, a marker with no payload, and payloads one or more bytes
  // short of 2, 4 and 8 bytes. Each ends as the generic read error rather than a width or value
  // error.
  for (const Bytes& bytes :
       {Bytes{}, Bytes{0xFB}, Bytes{0xFB, 1}, Bytes{0xFC, 1, 2, 3}, Bytes{0xFD, 1, 2, 3, 4, 5, 6, 7}}) {
    BytesSource src(bytes);
    auto r = file_codec::read_uint(src);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), FileError::read());
    EXPECT_EQ(r.error().message, "IO read error.");
  }
}

TEST(FileCodec, WordVectorsRoundTripAndStopAtTheFirstFailedWrite) {
  // The words sit on both sides of the one-byte limit and at the top of the 64-bit range, so every
  // width of the encoding appears.
  const std::vector<std::uint64_t> words = {0, 1, 250, 251, 70000, ~std::uint64_t{0}};
  BytesSink sink;
  ASSERT_TRUE(file_codec::write_word_vec(sink, words).ok());
  BytesSource src(sink.bytes());
  auto r = file_codec::read_word_vec(src);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, words);

  // Every budget below the full encoded size must make the whole write fail with the write error,
  // whichever chunk runs out of room.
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
  // Declared counts of about 2^63, 2^40 and 2^32 - 1 words, each followed by only a few bytes.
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

// The result of the single write is not checked, since the byte may only be buffered; the failure
// must surface when close flushes it.
TEST(FileCodec, FileWriterReportsBufferedFailuresAtClose) {
  // Writes to /dev/full succeed into the buffer; the flush fails.
  auto w = FileWriter::create("/dev/full");
  if (!w.ok()) GTEST_SKIP() << "no /dev/full";
  const std::uint8_t byte = 1;
  (void)w->write(std::span<const std::uint8_t>(&byte, 1));
  auto closed = w->close();
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error().message, "IO write error.");

  // Opening for reading and creating for writing both report Kind::Open when the directory does
  // not exist.
  auto missing = FileReader::open("/nonexistent-dir/none.bin");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, FileError::Kind::Open);
  auto uncreatable = FileWriter::create("/nonexistent-dir/none.bin");
  ASSERT_FALSE(uncreatable.ok());
  EXPECT_EQ(uncreatable.error().kind, FileError::Kind::Open);
}

namespace {

// Serializes a list into memory; a failed serialize is recorded as a test failure and the gathered
// bytes are still returned.
Bytes encode(const CmpntList& list) {
  BytesSink sink;
  EXPECT_TRUE(list.serialize(sink).ok());
  return sink.take();
}

Result<CmpntList, FileError> decode(const Bytes& bytes) {
  BytesSource src(bytes);
  return CmpntList::deserialize(src);
}

// A random list on the register, with letters spread over every word.
CmpntList sparse_random_list(Qubits qubits, std::size_t n, std::mt19937_64& rng) {
  CmpntList list(std::move(qubits));
  list.resize(n);
  // Each of the n rows gets four random positions set to random letters 0 to 3; the n_qubit() > 0
  // guard avoids taking rng() modulo zero on an empty register.
  for (std::size_t i = 0; i < n && list.n_qubit() > 0; ++i)
    for (int k = 0; k < 4; ++k)
      list.set_pauli(i, rng() % list.n_qubit(), static_cast<std::uint8_t>(rng() % 4));
  return list;
}

std::string temp_path(const std::string& name) {
  // The process id in the name keeps parallel test runs from sharing a file.
  return (std::filesystem::temp_directory_path() / ("tolvane_h9_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

}  // namespace

TEST(PauliFile, KnownLayouts) {
  // Three qubits and two rows. The X table is count 2, words 1 (X0) and 2 (Y1), then 1 word per
  // row, 2 rows and 3 bits. The Z table holds words 4 (Z2) and 2 (Y1) with the same shape. The
  // register ends the file as variant 0, count 3.
  EXPECT_EQ(encode(make_list(Qubits(Qubits::Count{3}), {"X0 Z2", "Y1"})),
            (Bytes{0x02, 0x01, 0x02, 0x01, 0x02, 0x03, 0x02, 0x04, 0x02, 0x01, 0x02, 0x03, 0x00, 0x03}));
  // Each empty table is four zero bytes (no words, zero shape), and the register adds variant 0
  // and count 0, ten bytes in all.
  EXPECT_EQ(encode(make_list(Qubits(Qubits::Count{0}), {})), Bytes(10, 0x00));
  const Bytes range = encode(make_list(Qubits(Qubits::Range{5, 2}), {}));
  // A range register is variant 1 followed by its start and its length.
  EXPECT_EQ(Bytes(range.end() - 3, range.end()), (Bytes{0x01, 0x05, 0x02}));
  const Bytes inds = encode(make_list(Qubits(Qubits::Inds{{3, 1}}), {}));
  // A label register is variant 2, the label count, then the labels in their given order.
  EXPECT_EQ(Bytes(inds.end() - 4, inds.end()), (Bytes{0x02, 0x02, 0x03, 0x01}));
  // Position 63 alone is the 8-byte form.
  const Bytes high = encode(make_list(Qubits(Qubits::Count{64}), {"X63"}));
  // Word count 1, then the word with only bit 63 set, 2^63, which needs marker 0xFD with a top
  // byte of 0x80.
  EXPECT_EQ(Bytes(high.begin(), high.begin() + 10), (Bytes{0x01, 0xFD, 0, 0, 0, 0, 0, 0, 0, 0x80}));
}

// Every register kind, widths across word boundaries, in memory and through a
// file; trailing bytes are ignored.
TEST(PauliFile, RoundTripsKeepTheListAndItsRegisterVariant) {
  std::mt19937_64 rng(5);
  // The registers cover zero qubits, one qubit, exactly one word, three words, a range ending at
  // 2^64 - 1, an empty range, and labels needing every integer width.
  const Qubits registers[] = {
      Qubits(Qubits::Count{0}),        Qubits(Qubits::Count{1}),
      Qubits(Qubits::Count{64}),       Qubits(Qubits::Count{130}),
      Qubits(Qubits::Range{0, 3}),     Qubits(Qubits::Range{~std::uint64_t{0} - 69, 70}),
      Qubits(Qubits::Range{7, 0}),     Qubits(Qubits::Inds{{}}),
      Qubits(Qubits::Inds{{0, 1, 2}}), Qubits(Qubits::Inds{{9, 2, 70000, ~std::uint64_t{0}}}),
  };
  for (const Qubits& q : registers) {
    for (std::size_t n : {0, 1, 17}) {
      const CmpntList list = sparse_random_list(q, n, rng);
      Bytes bytes = encode(list);
      auto back = decode(bytes);
      ASSERT_TRUE(back.ok()) << back.error().message;
      EXPECT_EQ(*back, list);
      // Equal lists are not enough here: the register must also come back as the same variant it
      // was written as.
      EXPECT_EQ(back->qubits().index(), q.index());
      // Two extra bytes, one of them a reserved marker, must not disturb decoding.
      bytes.push_back(0xFF);
      bytes.push_back(0x07);
      auto with_tail = decode(bytes);
      ASSERT_TRUE(with_tail.ok());
      EXPECT_EQ(*with_tail, list);
    }
  }

  const CmpntList list = sparse_random_list(Qubits(Qubits::Inds{{4, 8, 1}}), 1000, rng);
  const std::string path = temp_path("roundtrip.bin");
  // A 1000-row list goes through the file path rather than through memory.
  ASSERT_TRUE(save_to_file(list, path).ok());
  auto loaded = load_from_file(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_EQ(*loaded, list);
  std::filesystem::remove(path);
  // Every failure names the file and the reason.
  auto missing = load_from_file(path);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, FileError::Kind::Open);
  EXPECT_EQ(missing.error().message, "Cannot open file \"" + path + "\": No such file or directory.");
  auto full = save_to_file(list, "/dev/full");
  // This is checked only where /dev/full exists; the failed flush is a Write error carrying the
  // system's reason.
  if (std::filesystem::exists("/dev/full")) {
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error().kind, FileError::Kind::Write);
    EXPECT_EQ(full.error().message, "Cannot write file \"/dev/full\": No space left on device.");
  }
  const std::string dir = std::filesystem::temp_directory_path().string();
  // A directory path fails at reading for load and at creation for save, and each message says
  // which.
  EXPECT_EQ(load_from_file(dir).error().message, "Cannot read file \"" + dir + "\": Is a directory.");
  EXPECT_EQ(save_to_file(list, dir).error().message, "Cannot create file \"" + dir + "\": Is a directory.");

  // A file that ends early, or whose bytes break a rule, names that.
  BytesSink sink;
  ASSERT_TRUE(list.serialize(sink).ok());
  const std::string cut = temp_path("cut.bin");
  {
    std::FILE* f = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Drops only the last byte, so every field except the final one is complete.
    std::fwrite(sink.bytes().data(), 1, sink.bytes().size() - 1, f);
    std::fclose(f);
  }
  auto ended = load_from_file(cut);
  EXPECT_EQ(ended.error().kind, FileError::Kind::Read);
  EXPECT_EQ(ended.error().message,
            "Cannot read file \"" + cut + "\": the file ends before the Pauli list is complete.");
  {
    std::FILE* f = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::uint8_t bad[] = {0, 0, 0, 0, 0, 0, 0, 0, 7};  // two empty parts, variant 7
    std::fwrite(bad, 1, sizeof bad, f);
    std::fclose(f);
  }
  auto broken = load_from_file(cut);
  // Variant 7 is a value error that states the accepted range, not a read error.
  EXPECT_EQ(broken.error().kind, FileError::Kind::InvalidValue);
  EXPECT_EQ(broken.error().message,
            "Cannot read file \"" + cut + "\": Invalid value 7, expected variant index 0 <= i < 3.");
  std::filesystem::remove(cut);
}

TEST(PauliFile, EveryCutOfAValidFileIsAReadError) {
  // For each register kind, every proper prefix of a valid encoding must fail as a read error,
  // never as a value or shape error.
  std::mt19937_64 rng(6);
  for (const Qubits& q : {Qubits(Qubits::Count{70}), Qubits(Qubits::Range{300, 70}),
                          Qubits(Qubits::Inds{std::vector<std::uint64_t>(70)})}) {
    Qubits reg = q;
    // Variant 2 built from 70 zero labels would repeat a label, so it is replaced by 0, 1000, ...,
    // 69000; labels above 65535 also bring the 4-byte form into the cuts.
    if (reg.index() == 2) {
      std::vector<std::uint64_t> labels(70);
      for (std::size_t i = 0; i < 70; ++i) labels[i] = 1000 * i;
      reg = Qubits(Qubits::Inds{labels});
    }
    const Bytes bytes = encode(sparse_random_list(reg, 3, rng));
    for (std::size_t len = 0; len < bytes.size(); ++len) {
      auto r = decode(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(len)));
      ASSERT_FALSE(r.ok()) << len;
      EXPECT_EQ(r.error(), FileError::read()) << len;
    }
  }
}

// Hand-made files that break one rule each.
TEST(PauliFile, CorruptFilesAreRefused) {
  using K = FileError::Kind;
  // Builds a file from a table description per part and a register tail.
  const auto part = [](Bytes words, std::uint8_t n_word, std::uint8_t n_row, std::uint8_t n_bit) {
    // The word count is a single byte, so parts built here hold at most 250 words; the shape
    // follows as words per row, rows, then bits.
    Bytes b;
    b.push_back(static_cast<std::uint8_t>(words.size()));
    for (std::uint8_t w : words) b.push_back(w);
    for (std::uint8_t f : {n_word, n_row, n_bit}) b.push_back(f);
    return b;
  };
  const auto file = [](const Bytes& x, const Bytes& z, const Bytes& reg) {
    Bytes b = x;
    b.insert(b.end(), z.begin(), z.end());
    b.insert(b.end(), reg.begin(), reg.end());
    return b;
  };
  // The valid base has one word per row, two rows of three bits, X words 1 and 2, Z words 4 and 2,
  // and a Count register of 3.
  const Bytes ok_x = part({1, 2}, 1, 2, 3), ok_z = part({4, 2}, 1, 2, 3), ok_reg = {0, 3};
  ASSERT_TRUE(decode(file(ok_x, ok_z, ok_reg)).ok());

  // Each case gives the error kind and a fragment of its message. The rules broken are: the word
  // count equals rows times words per row; the words per row match the bit count (3 bits need 1);
  // no row has a bit at or above the bit count (8 is bit 3, 0x84 has bit 7); X and Z share one
  // shape; the register length equals the bit count; a range ends at 2^64 - 1 at most; labels are
  // distinct.
  const struct {
    const char* what;
    Bytes bytes;
    K kind;
    const char* text;
  } cases[] = {
      {"variant 3", file(ok_x, ok_z, {3, 3}), K::InvalidValue,
       "Invalid value 3, expected variant index 0 <= i < 3."},
      {"variant 250", file(ok_x, ok_z, {250}), K::InvalidValue, "250"},
      {"variant in 8 bytes", file(ok_x, ok_z, {0xFD, 0, 0, 0, 0, 0, 0, 0, 0, 3}), K::IntegerWidth, "32 bits"},
      {"128-bit word", Bytes{1, 0xFE}, K::IntegerWidth, "128-bit"},
      {"reserved marker", Bytes{0xFF}, K::IntegerWidth, "255"},
      {"word count above rows", file(part({1, 2, 0}, 1, 2, 3), ok_z, ok_reg), K::BadList, "holds 3 words"},
      {"word count below rows", file(part({1}, 1, 2, 3), ok_z, ok_reg), K::BadList, "holds 1 words"},
      {"words per row for the bits", file(part({1, 0, 2, 0}, 2, 2, 3), part({4, 0, 2, 0}, 2, 2, 3), ok_reg),
       K::BadList, "need 1 words"},
      {"zero words for bits", file(part({}, 0, 2, 3), part({}, 0, 2, 3), ok_reg), K::BadList, "need 1 words"},
      {"stray tail bit in X", file(part({1, 8}, 1, 2, 3), ok_z, ok_reg), K::BadList, "row 1 has a bit set"},
      {"stray tail bit in Z", file(ok_x, part({0x84, 2}, 1, 2, 3), ok_reg), K::BadList,
       "row 0 has a bit set"},
      {"row counts differ", file(ok_x, part({4}, 1, 1, 3), ok_reg), K::BadList, "differ in shape"},
      {"bit counts differ", file(ok_x, part({4, 2}, 1, 2, 4), ok_reg), K::BadList, "differ in shape"},
      {"register too short", file(ok_x, ok_z, {0, 2}), K::BadList, "register of 2 qubits"},
      {"range too long", file(ok_x, ok_z, {1, 0, 4}), K::BadList, "register of 4 qubits"},
      {"inds too short", file(ok_x, ok_z, {2, 2, 5, 6}), K::BadList, "register of 2 qubits"},
      {"range wraps", file(ok_x, ok_z, {1, 0xFD, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3}),
       K::BadList, "passes the largest"},
      {"repeated label", file(ok_x, ok_z, {2, 3, 7, 1, 7}), K::BadList, "label 7 appears more than once"},
      {"rows times words overflow",
       Bytes{0, 0xFD, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFD, 0, 0, 0, 0, 0, 0, 0, 0x80}, K::BadList,
       "holds 0 words"},
      {"huge word count", Bytes{0xFD, 0, 0, 0, 0, 0, 0, 0, 0x10, 1, 2, 3}, K::Read, "IO read error."},
      {"huge label count", file(ok_x, ok_z, {2, 0xFD, 0, 0, 0, 0, 0, 0, 1, 0, 5}), K::Read, "IO read error."},
  };
  // In the overflow case, 2^63 words per row times 2^63 rows wraps to 0 in 64 bits, which matches
  // the zero words, yet it is refused. The bytes stop before any bit count, so this check comes
  // right after the row count. The counts of 2^60 words and 2^48 labels over a few bytes end as
  // read errors.
  for (const auto& c : cases) {
    auto r = decode(c.bytes);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().kind, c.kind) << c.what << ": " << r.error().message;
    EXPECT_NE(r.error().message.find(c.text), std::string::npos) << c.what << ": " << r.error().message;
  }
  // The edge of the label range is accepted: the last label is 2^64 - 1.
  EXPECT_TRUE(decode(file(ok_x, ok_z, {1, 0xFD, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3})).ok());
}

// Mutated valid files: never a crash, and whatever loads is a list that
// writes and loads back to itself.
TEST(PauliFile, MutatedFilesNeverCrash) {
  std::mt19937_64 rng(2027);
  // Twelve seeds: four registers, each with 0, 1 and 4 rows.
  std::vector<Bytes> seeds;
  for (const Qubits& q : {Qubits(Qubits::Count{3}), Qubits(Qubits::Count{70}), Qubits(Qubits::Range{9, 65}),
                          Qubits(Qubits::Inds{{5, 1, 9}})})
    for (std::size_t n : {0, 1, 4}) seeds.push_back(encode(sparse_random_list(q, n, rng)));
  // These are values around the marker bytes 250 to 255 and around 64, where the decoder's
  // branches change.
  const std::uint8_t specials[] = {0, 1, 2, 3, 63, 64, 65, 250, 251, 252, 253, 254, 255};
  std::size_t n_loaded = 0;
  // Each round copies a random seed and applies one to four mutations: flip a bit, overwrite with
  // a special, insert a special, erase a byte, cut the bytes at a position, or overwrite with a
  // random byte.
  for (int round = 0; round < 60000; ++round) {
    Bytes b = seeds[rng() % seeds.size()];
    for (int m = static_cast<int>(rng() % 4) + 1; m > 0; --m) {
      // On an empty buffer the position is 0, so insert and cut still work and the other mutations
      // are skipped.
      const std::size_t at = b.empty() ? 0 : rng() % b.size();
      switch (rng() % 6) {
        case 0:
          if (!b.empty()) b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
          break;
        case 1:
          if (!b.empty()) b[at] = specials[rng() % std::size(specials)];
          break;
        case 2:
          b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), specials[rng() % std::size(specials)]);
          break;
        case 3:
          if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        case 4:
          b.resize(at);
          break;
        default:
          if (!b.empty()) b[at] = static_cast<std::uint8_t>(rng());
          break;
      }
    }
    auto r = decode(b);
    if (!r.ok()) continue;
    ++n_loaded;
    const CmpntList& list = *r;
    // A loaded list must keep its invariants: bits per row equal the register length, and the Z
    // table has one row per component.
    ASSERT_EQ(list.x_part().n_bit(), list.qubits().len());
    ASSERT_EQ(list.z_part().n_row(), list.len());
    auto again = decode(encode(list));
    ASSERT_TRUE(again.ok());
    ASSERT_EQ(*again, list);
  }
  // At least 100 of the 60000 mutated files must load, so the round-trip checks actually run.
  EXPECT_GT(n_loaded, 100u);
}
