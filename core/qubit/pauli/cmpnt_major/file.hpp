#pragma once

// The save file of a Pauli list: the list's three fields in declaration order
// (X part, Z part, register), each a run of variable-length numbers
// (file_codec.hpp). No header, version, length or checksum.
//
// Table:     word count W, the W words row-major, n_word, n_row
// BitMatrix: its Table, then n_bit
// Qubits:    variant index (0 Count, 1 Range, 2 Inds), then n | offset, n |
//            label count, labels
//
// Loading reads untrusted bytes: every count is checked against the others
// with overflow-safe arithmetic, and a list is handed out only when it meets
// every invariant of a list built in memory.

#include <string>

#include "core/container/bit_matrix.hpp"
#include "core/container/table.hpp"
#include "core/qubit/mode.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/cmpnt_major/file_codec.hpp"
#include "core/utils/result.hpp"

namespace tolvane::qubit {

Status<FileError> serialize_table(const Table& table, ByteSink& sink);
// The fields as stored, with W = n_word x n_row checked.
Result<Table, FileError> deserialize_table(ByteSource& source);

Status<FileError> serialize_bit_matrix(const BitMatrix& m, ByteSink& sink);
// Also checks n_word = ceil(n_bit / 64) and that no row has a bit at or past n_bit.
Result<BitMatrix, FileError> deserialize_bit_matrix(ByteSource& source);

// The register's and the list's own fields: Qubits::serialize,
// Qubits::deserialize, CmpntList::serialize, CmpntList::deserialize.

// Creates or truncates the file at `path` and writes the list; the flush and
// the close are checked, since buffered write errors surface there. Every
// error names the file and the reason: "Cannot write file \"{path}\": No
// space left on device.", "Cannot read file \"{path}\": the file ends
// before the Pauli list is complete.", or what the bytes read broke.
Status<FileError> save_to_file(const CmpntList& list, const std::string& path);
Result<CmpntList, FileError> load_from_file(const std::string& path);

}  // namespace tolvane::qubit
