/*
 * Reads and writes a component-major Pauli list in a binary form. The list writes its X bit
 * matrix, its Z bit matrix and then its qubit register, and each bit matrix writes its table (word
 * vector, words per row, row count) followed by its bit count. Reading takes the fields back in
 * the same order and checks them before building: the table size against its shape, zero bits past
 * the bit count, ranges within 64-bit labels, no repeated labels, and X and Z parts of one shape
 * matching the register. save_to_file and load_from_file wrap this with a file writer or reader
 * and add the path to any error.
 */
#include "core/qubit/pauli/cmpnt_major/file.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace tolvane::qubit {

namespace {

using file_codec::read_u32;
using file_codec::read_uint;
using file_codec::write_uint;

// Largest qubit label; a range's last label, offset + n - 1, may not pass it.
constexpr std::uint64_t kMaxLabel = ~std::uint64_t{0};

std::string num(std::uint64_t v) { return std::to_string(v); }

// Checks that one decoded bit matrix is laid out as a list's part must be.
Status<FileError> check_bit_matrix_fields(const Table& t, std::uint64_t n_bit) {
  if (t.n_word() != words_for_bits(n_bit))
    return err(FileError::bad_list("rows of " + num(n_bit) + " bits need " + num(words_for_bits(n_bit)) +
                                   " words, not " + num(t.n_word())));
  // When n_bit is a multiple of 64 no row word holds bits past n_bit, so there is nothing more to
  // check.
  if (n_bit % 64 == 0) return {};
  // Bits at or past n_bit in a row's last word must be zero. For n_bit = 70, 70 % 64 = 6, so the
  // mask keeps bits 6 to 63 of the last word, and any of them set is refused.
  const std::uint64_t tail_mask = ~((std::uint64_t{1} << (n_bit % 64)) - 1);
  for (std::size_t i = 0; i < t.n_row(); ++i) {
    if ((t.row_range(i).back() & tail_mask) != 0)
      return err(FileError::bad_list("row " + num(i) + " has a bit set at or past bit " + num(n_bit)));
  }
  return {};
}

// Position of a label that appears twice, or none.
bool has_repeated_label(const std::vector<std::uint64_t>& labels, std::uint64_t& repeated) {
  // A sorted copy leaves the caller's order alone. After sorting, any repeat sits next to its
  // twin, and adjacent_find returns the first such pair, so the smallest repeated label is the one
  // reported.
  std::vector<std::uint64_t> sorted = labels;
  std::sort(sorted.begin(), sorted.end());
  const auto it = std::adjacent_find(sorted.begin(), sorted.end());
  if (it == sorted.end()) return false;
  repeated = *it;
  return true;
}

}  // namespace

// Field order is words, words per row, row count; deserialize_table reads them back in that order.
Status<FileError> serialize_table(const Table& table, ByteSink& sink) {
  TOLVANE_TRY(file_codec::write_word_vec(sink, table.words()));
  TOLVANE_TRY(write_uint(sink, table.n_word()));
  TOLVANE_TRY(write_uint(sink, table.n_row()));
  return {};
}

Result<Table, FileError> deserialize_table(ByteSource& source) {
  TOLVANE_TRY_ASSIGN(std::vector<std::uint64_t> words, file_codec::read_word_vec(source));
  TOLVANE_TRY_ASSIGN(const std::uint64_t n_word, read_uint(source));
  TOLVANE_TRY_ASSIGN(const std::uint64_t n_row, read_uint(source));
  const std::size_t n_words = words.size();
  // from_parts returns empty for a shape the word vector does not match. The count was taken
  // before the move so the message can still name it.
  std::optional<Table> t = Table::from_parts(std::move(words), n_word, n_row);
  if (!t)
    return err(FileError::bad_list("a table of " + num(n_row) + " rows of " + num(n_word) + " words holds " +
                                   num(n_words) + " words"));
  return std::move(*t);
}

Status<FileError> serialize_bit_matrix(const BitMatrix& m, ByteSink& sink) {
  TOLVANE_TRY(serialize_table(m.table(), sink));
  TOLVANE_TRY(write_uint(sink, m.n_bit()));
  return {};
}

Result<BitMatrix, FileError> deserialize_bit_matrix(ByteSource& source) {
  TOLVANE_TRY_ASSIGN(Table table, deserialize_table(source));
  TOLVANE_TRY_ASSIGN(const std::uint64_t n_bit, read_uint(source));
  TOLVANE_TRY(check_bit_matrix_fields(table, n_bit));
  std::optional<BitMatrix> m = BitMatrix::from_parts(std::move(table), n_bit);
  // Unreachable after the check above; kept so a change of layout rules
  // cannot let a broken matrix through.
  if (!m) return err(FileError::bad_list("a bit matrix breaks its layout"));
  return std::move(*m);
}

Status<FileError> Qubits::serialize(ByteSink& sink) const {
  const Qubits::Variant& v = v_;
  // The variant index goes first as a tag; deserialize reads 0 as Count, 1 as Range and 2 as Inds.
  TOLVANE_TRY(write_uint(sink, v.index()));
  if (const auto* c = std::get_if<Qubits::Count>(&v)) {
    TOLVANE_TRY(write_uint(sink, c->n));
  } else if (const auto* r = std::get_if<Qubits::Range>(&v)) {
    TOLVANE_TRY(write_uint(sink, r->offset));
    TOLVANE_TRY(write_uint(sink, r->n));
  } else {
    TOLVANE_TRY(file_codec::write_word_vec(sink, std::get<Qubits::Inds>(v).labels));
  }
  return {};
}

Result<Qubits, FileError> Qubits::deserialize(ByteSource& source) {
  TOLVANE_TRY_ASSIGN(const std::uint32_t index, read_u32(source));
  switch (index) {
    case 0: {
      TOLVANE_TRY_ASSIGN(const std::uint64_t n, read_uint(source));
      return Qubits(Qubits::Count{n});
    }
    case 1: {
      TOLVANE_TRY_ASSIGN(const std::uint64_t offset, read_uint(source));
      TOLVANE_TRY_ASSIGN(const std::uint64_t n, read_uint(source));
      // Written as n - 1 > kMaxLabel - offset so nothing overflows. With offset = kMaxLabel - 1, n
      // = 2 ends exactly at kMaxLabel and passes, while n = 3 is refused. When n = 0 the test is
      // skipped, since n - 1 would wrap.
      if (n != 0 && n - 1 > kMaxLabel - offset)
        return err(FileError::bad_list("a qubit range from " + num(offset) + " for " + num(n) +
                                       " qubits passes the largest 64-bit label"));
      return Qubits(Qubits::Range{offset, n});
    }
    case 2: {
      TOLVANE_TRY_ASSIGN(std::vector<std::uint64_t> labels, file_codec::read_word_vec(source));
      std::uint64_t repeated = 0;
      if (has_repeated_label(labels, repeated))
        return err(FileError::bad_list("qubit label " + num(repeated) + " appears more than once"));
      return Qubits(Qubits::Inds{std::move(labels)});
    }
    default:
      return err(FileError::invalid_value(index, "variant index 0 <= i < 3"));
  }
}

// X part, Z part, then the register; deserialize reads them in the same order.
Status<FileError> CmpntList::serialize(ByteSink& sink) const {
  TOLVANE_TRY(serialize_bit_matrix(x_part_, sink));
  TOLVANE_TRY(serialize_bit_matrix(z_part_, sink));
  TOLVANE_TRY(qubits_.serialize(sink));
  return {};
}

Result<CmpntList, FileError> CmpntList::deserialize(ByteSource& source) {
  TOLVANE_TRY_ASSIGN(BitMatrix x, deserialize_bit_matrix(source));
  TOLVANE_TRY_ASSIGN(BitMatrix z, deserialize_bit_matrix(source));
  TOLVANE_TRY_ASSIGN(Qubits qubits, Qubits::deserialize(source));
  // Both parts must agree in rows and bits, and the bit count must equal the register's qubit
  // count, one bit per qubit.
  if (x.n_row() != z.n_row() || x.n_bit() != z.n_bit())
    return err(FileError::bad_list("the X part (" + num(x.n_row()) + " rows of " + num(x.n_bit()) +
                                   " bits) and the Z part (" + num(z.n_row()) + " rows of " + num(z.n_bit()) +
                                   " bits) differ in shape"));
  if (x.n_bit() != qubits.len())
    return err(FileError::bad_list("rows of " + num(x.n_bit()) + " bits on a register of " +
                                   num(qubits.len()) + " qubits"));
  // from_parts checks the same invariants once more; the checks above only
  // give the refusals their precise texts.
  Result<CmpntList, std::string> list = from_parts(std::move(x), std::move(z), std::move(qubits));
  if (!list.ok()) return err(FileError::bad_list(list.error()));
  return std::move(list).value();
}

Status<FileError> save_to_file(const CmpntList& list, const std::string& path) {
  TOLVANE_TRY_ASSIGN(FileWriter writer, FileWriter::create(path));
  const Status<FileError> written = list.serialize(writer);
  // Closed in every outcome; the first failure is the one reported.
  const Status<FileError> closed = writer.close();
  if (written.ok() && closed.ok()) return {};
  // A failed write and a failed close both map to one Write error naming the path, with the cause
  // taken from the writer.
  return err(FileError::in_file(FileError::Kind::Write, "write", path, writer.failure_reason()));
}

Result<CmpntList, FileError> load_from_file(const std::string& path) {
  TOLVANE_TRY_ASSIGN(FileReader reader, FileReader::open(path));
  Result<CmpntList, FileError> list = CmpntList::deserialize(reader);
  // A successful read is returned unchanged; only failures are rewrapped with the path.
  if (list.ok()) return list;
  const FileError& e = list.error();
  // A read that failed says why only through the reader; a field the bytes
  // broke says why itself.
  return err(FileError::in_file(e.kind, "read", path,
                                e.kind == FileError::Kind::Read ? reader.failure_reason() : e.message));
}

}  // namespace tolvane::qubit
