// The reading of a data base in pieces, the same for every format: the pieces counted and
// placed, their values interned into tables of their own, the tables merged and the rows placed.
#ifndef TALLIVOX_PIPELINE_H
#define TALLIVOX_PIPELINE_H

#include "index.h"
#include "tables.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

// One piece of the input: a range of a file's bytes, or of records a reader holds in memory.
struct Piece {
    uint64_t begin;
    uint64_t end;
    // From the counting pass of a format whose records run across pieces: the data tokens
    // before the first comment (all of them when there is none), the complete records after
    // it, and the data tokens after the last comment, modulo the columns per record.
    int64_t leading;
    bool commented;
    int64_t inner;
    int trailing;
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

// A format's scans of its pieces. count is the counting pass of a format whose records run
// across pieces, empty where every piece holds whole records. intern interns a piece's values
// into its own tables: a counted piece writes its records to rows from piece.firstRow on (a
// lone one appends them), any other keeps them in piece.records. Both return 0 or an errno
// value; an error of the format's own is kept by the format, which returns a value of its own.
struct Scanner {
    std::function<int(Piece &piece)> count;
    std::function<int(Piece &piece, std::vector<Record> &rows)> intern;
};

// Reads the pieces, which cover the input in order, into db, seeded afresh, on up to threads
// threads; returns 0, or the error of the first piece in order that failed, or ENOMEM,
// EOVERFLOW or EIO (a file that read differently the second time).
int ReadPieces(std::vector<Piece> &pieces, const Scanner &scanner, int threads, DataBase &db);

// Seeds the piece's column tables as a data base's are, and makes their indices.
void SeedTables(Piece &piece);
// Interns the nine values of a record, each followed by kTokenPadding readable bytes, into the
// piece's tables, and keeps the record in piece.records.
void InternRecord(Piece &piece, const std::string_view *values);
// Keeps the low 32 bits of the hash of each value of column c for the merge, and frees the
// piece's index of the column.
void KeepTags(Piece &piece, int c);

#endif
