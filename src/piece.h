// One piece of the input, whose tokens go to be interned with those of all pieces, and the
// arithmetic that places pieces of paperdb.dat's tokens.
#ifndef TALLIVOX_PIECE_H
#define TALLIVOX_PIECE_H

#include "fingerprint.h"
#include "index.h"
#include "partition.h"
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
    // begun in it, and whether it is the only piece, which appends its records.
    int start;
    int64_t firstRow;
    bool alone;
    // Where its tokens go, as piece number of the tokens of all pieces, which the pipeline sets.
    Partitioned *tokens;
    size_t number;
    // From the interning pass, in handles of the piece's tokens: the tokens of a record carried
    // in from the pieces before (start is then not 0), up to its end or to a comment that
    // abandons it; the count of records begun and completed in the piece, in records or, for a
    // counted piece, in the data base's rows; and the record left open at its end.
    std::vector<int> head;
    int64_t rows;
    RecordTable records;
    std::vector<int> tail;
    // The fingerprint of the bytes that the interning pass read.
    Fingerprint print;
};

// The handle of the n bytes at p, followed by kTokenPadding readable bytes, as a token of
// column c of the piece.
inline int TokenOf(Piece &piece, int c, const char *p, size_t n)
{
    return static_cast<int>(AddToken(*piece.tokens, piece.number, c, p, n));
}
// Passes on the nine values of a record, each followed by kTokenPadding readable bytes, and
// keeps the record of their handles in piece.records.
void InternRecord(Piece &piece, const std::string_view *values);

#endif
