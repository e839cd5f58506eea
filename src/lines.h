// The line pass of the checks: a scan of the data base of its own, by the reader's token rules,
// for what the checks need to know of its lines.
#ifndef TALLIVOX_LINES_H
#define TALLIVOX_LINES_H

#include "origin.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Scans the bytes of in up to size (0: to its end) in pieces of about pieceBytes, ending after
// line ends, on up to threads threads, and keeps up to most slips of each kind. Returns 0 or
// the errno value of a read error.
int ScanLines(FILE *in, uint64_t size, int threads, uint64_t pieceBytes, size_t most, Lines &lines);
// Then finds the lines of the complete records at rows (ascending), each walked to from where
// the last piece before it begins. Returns 0, the errno value of a read error, or EIO when a
// record is not there, as when the file no longer reads as it did.
int FindRows(FILE *in, int threads, const std::vector<int64_t> &rows, Lines &lines);

// Then judges the lines again from the first odd line on, in one walk that knows the records,
// keeping up to most shifts. Returns 0 or the errno value of a read error.
int FindShifts(FILE *in, const Lines &lines, size_t most, Shifts &shifts);

#endif
