// One piece of the input with its own column tables, and the arithmetic that places pieces of
// paperdb.dat's tokens.
#ifndef TALLIVOX_PIECE_H
#define TALLIVOX_PIECE_H

#include "fingerprint.h"
#include "index.h"
#include "tables.h"

#include <cstdint>
#include <string_view>
#include <vector>

// What a count of a piece of paperdb.dat's tokens finds before the column of its first token
// is known: the data tokens before the first comment (all of them when there is none), the
// complete records after it, and the data tokens after the last comment, modulo the columns
// per record. The reader and the checks' line pass place their pieces by it.
struct TokenCounts {
    int64_t leading;
    bool commented;
    int64_t inner;
    int trailing;
};

// Counts segment data tokens that a comment ends, or the end of the piece.
void CountComment(TokenCounts &counts, int64_t segment);
void CountEnd(TokenCounts &counts, int64_t segment);
// For a piece whose first data token is in column start: the column of the first data token
// after it, and the records that end in it, one carried in included.
int NextStart(const TokenCounts &counts, int start);
int64_t RecordsEnded(const TokenCounts &counts, int start);

// One piece of the input: a range of a file's bytes, or of records a reader holds in memory.
struct Piece {
    uint64_t begin;
    uint64_t end;
    // From the counting pass of a format whose records run across pieces.
    TokenCounts counts;
    // Where the piece stands: the column of its first data token, the row of the first record
    // begun in it, and whether it is the only piece, whose tables become the data base's.
    int start;
    int64_t firstRow;
    bool alone;
    // From the interning pass: the piece's own column tables, seeded as a data base is, with
    // their index while the pass runs and the low 32 bits of each value's hash after it; the
    // tokens of a record carried in from the pieces before (start is then not 0), up to its end
    // or to a comment that abandons it; the count of records begun and completed in the piece,
    // in its local indices in records or, for a counted piece, in the data base's rows; and the
    // record left open at its end.
    ColumnValues values[IDBread];
    ValueIndex index[IDBread];
    std::vector<uint32_t> tags[IDBread];
    std::vector<int> head;
    int64_t rows;
    std::vector<Record> records;
    std::vector<int> tail;
    // For the merge, per column: where each local value first appears in the input, and then
    // the global index of each local one, empty where they are the same.
    std::vector<uint32_t> origin[IDBread];
    std::vector<int> remap[IDBread];
    // The fingerprint of the bytes that the interning pass read.
    Fingerprint print;
};

// Seeds the piece's column tables as a data base's are, and makes their indices.
void SeedTables(Piece &piece);
// Interns the nine values of a record, each followed by kTokenPadding readable bytes, into the
// piece's tables, and keeps the record in piece.records.
void InternRecord(Piece &piece, const std::string_view *values);
// Keeps the low 32 bits of the hash of each value of column c for the merge, and frees the
// piece's index of the column.
void KeepTags(Piece &piece, int c);

#endif
