// The reading of a data base in pieces, the same for every format: the pieces counted and
// placed, their tokens passed on and interned in partitions of the hash space, the rows placed.
#ifndef TALLIVOX_PIPELINE_H
#define TALLIVOX_PIPELINE_H

#include "piece.h"
#include "tables.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

// A format's scans of its pieces. count is the counting pass of a format whose records run
// across pieces, empty where every piece holds whole records. intern passes a piece's values
// on, with TokenOf or InternRecord, and keeps the handles that they give in its records: a
// counted piece writes its records to rows from piece.firstRow on (a lone one appends them),
// any other keeps them in piece.records. Both return 0 or an errno value; an error of the
// format's own is kept by the format, which returns a value of its own.
struct Scanner {
    std::function<int(Piece &piece)> count;
    std::function<int(Piece &piece, RecordTable &rows)> intern;
};

// Reads the pieces, which cover the input in order, into db, seeded afresh, on up to threads
// threads; returns 0, or the error of the first piece in order that failed, or ENOMEM,
// EOVERFLOW or EIO (a file that read differently the second time). The caller has chosen how
// the heap keeps the reading's blocks (ChooseHeap).
int ReadPieces(std::vector<Piece> &pieces, const Scanner &scanner, int threads, DataBase &db);

// The bytes that the pieces read, from the first's begin to the last's end, and the fingerprint
// that their scans kept of them.
ReadBytes BytesRead(const std::vector<Piece> &pieces);

// How the heap is to keep the blocks of the reading of a file of this many bytes, 0 for one of
// a size not known. Takes effect for the whole process.
void ChooseHeap(uint64_t fileBytes);

#endif
