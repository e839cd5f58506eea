// The line pass of the checks: a scan of the data base of its own, by the reader's token rules,
// for what the checks need to know of its lines.
#ifndef TALLIVOX_LINES_H
#define TALLIVOX_LINES_H

#include "tables.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

// A line, 1-based, and a count of values that belongs to it.
struct LineSlip {
    uint64_t line;
    int64_t values;
};

// Slips of one kind: how many there are, and the first of them in the order of the file.
struct LineSlips {
    int64_t count = 0;
    std::vector<LineSlip> first;
};

// The line of each token of a record.
using TokenLines = std::array<uint64_t, IDBread>;

// Where a piece of the scan begins: its offset and line, the column of its first data token
// and the complete records before it.
struct PieceStart {
    uint64_t offset;
    uint64_t line;
    int column;
    int64_t records;
};

struct Lines {
    int64_t records = 0;    // complete records, as the reader counts them
    uint64_t dataLines = 0; // lines that hold a data token
    uint64_t nineLines = 0; // of them, those that hold exactly nine
    // Lines with data of a count that is no multiple of nine, each with its count, but for
    // those whose open record is lost to the comment or the end that comes next: that is lost
    // values.
    LineSlips odd;
    // Comments inside a record, each with the values of the record it abandons.
    LineSlips abandoned;
    // The record left open at the end, at the line of its first token: none or one.
    LineSlips cut;
    // Where the pieces begin, and where the file ends, for the walks to the records.
    std::vector<PieceStart> pieces;
    uint64_t end = 0;
    Fingerprint print;            // of the bytes scanned, from the first to end
    std::vector<TokenLines> rows; // the lines of the tokens of each record asked for
};

// Scans the bytes of in up to size (0: to its end) in pieces of about pieceBytes, ending after
// line ends, on up to threads threads, and keeps up to most slips of each kind. Returns 0 or
// the errno value of a read error.
int ScanLines(FILE *in, uint64_t size, int threads, uint64_t pieceBytes, size_t most, Lines &lines);
// Then finds the lines of the complete records at rows (ascending), each walked to from where
// the last piece before it begins. Returns 0, the errno value of a read error, or EIO when a
// record is not there, as when the file no longer reads as it did.
int FindRows(FILE *in, int threads, const std::vector<int64_t> &rows, Lines &lines);

// A run of complete records, first to last, that a shift has moved off their lines, and the
// shift that moved them: the number of shifts before it, the first 0.
struct MovedRun {
    int64_t first;
    int64_t last;
    size_t shift;
};
// The lines that shift the records, as odd lines are but for those of a record that begins a
// line and ends one, which is whole, only written over several; and the records moved.
struct Shifts {
    LineSlips lines;
    std::vector<MovedRun> moved;
};
// Then judges the lines again from the first odd line on, in one walk that knows the records,
// keeping up to most shifts. Returns 0 or the errno value of a read error.
int FindShifts(FILE *in, const Lines &lines, size_t most, Shifts &shifts);

#endif
