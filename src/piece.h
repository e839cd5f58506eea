// One piece of the data base, a run of whole lines: its counting pass and its interning pass.
#ifndef TALLIVOX_PIECE_H
#define TALLIVOX_PIECE_H

#include "index.h"
#include "readat.h"
#include "tables.h"

#include <cstdint>
#include <cstdio>
#include <memory>

// A line end is never inside a token or a comment, so a piece is scanned on its own; only
// the column of its first data token depends on the pieces before it.
struct Piece {
    uint64_t begin;
    uint64_t end;
    // From the counting pass, which needs no start column: the data tokens before the first
    // comment (all of them when there is none), the complete records after it, and the data
    // tokens after the last comment, modulo the columns per record.
    int64_t leading;
    bool commented;
    int64_t inner;
    int trailing;
    // Where the piece stands: the column of its first data token, the DB row of the first
    // record begun in it, and whether it is the only piece, read into freshly seeded tables,
    // which appends its rows to DB and whose tables become NB.
    int start;
    int64_t firstRow;
    bool alone;
    // From the interning pass: the piece's own column tables, seeded as NB is, with their
    // index while the pass runs and the low 32 bits of each value's hash after it; the tokens
    // of a record carried in from the pieces before (start is then not 0), up to its end or
    // to a comment that abandons it; the records begun and completed in the piece, written
    // to DB in its local indices; and the record left open at its end.
    Values values[IDBread];
    ValueIndex index[IDBread];
    std::vector<uint32_t> tags[IDBread];
    std::vector<int> head;
    int64_t rows;
    std::vector<int> tail;
    // For the merge, per column: where each local value first appears in the file, and then
    // the global index of each local one, empty where they are the same.
    std::vector<uint32_t> origin[IDBread];
    std::vector<int> remap[IDBread];
};

// The values that a column's table is seeded with: its header word, and in the columns
// accepted and pcmember the values No and Yes.
int SeedCount(int c);
// Whether NB holds only its seeds, as InitCPS leaves it.
bool OnlySeeds();
// Seeds the piece's column tables as NB is seeded, and makes their indices.
void SeedTables(Piece &piece);

// Both return 0 or the errno value of a read error. The counting pass ends a piece that
// reads to the end of the file where the file ends, so that the interning pass reads the
// same bytes; bytes that are not there then are a read error.
int CountPiece(FILE *in, Piece &piece);
int InternPiece(FILE *in, Piece &piece);
// Keeps the low 32 bits of the hash of each value of column c for the merge, and frees the
// piece's index of the column.
void KeepTags(Piece &piece, int c);

#endif
