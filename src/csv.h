// The reader of paperdb.csv, a spreadsheet's export of the data base: a header row that names
// the columns, then a record a row.
#ifndef TALLIVOX_CSV_H
#define TALLIVOX_CSV_H

#include "tables.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr const char *kCsvName = "paperdb.csv";

// Why the contents of a CSV data base were refused: the line, from 1, on which the row or the
// quote at fault begins, and the reason. Line 0 stands for no such fault.
struct CsvFault {
    int64_t line = 0;
    std::string reason;
};

// Reads the whole file behind an open stream as a CSV data base into the column tables and the
// record table, with the value indices that paperdb.dat's reader gives the same values, in one
// piece per thread. False, with errno set, on a read error, for UTF-16 text or when memory runs
// out; or with fault set, when the contents are refused. The tables are then not to be used.
bool ReadCsv(FILE *in, int threads, CsvFault &fault);
// The same in pieces of about pieceBytes each, so that tests can cross many piece boundaries.
bool ReadCsvInPieces(FILE *in, int threads, uint64_t pieceBytes, CsvFault &fault);
// Reads paperdb.csv with ThreadsFor its size, and sets threads to that count for the rest of
// the run; false as ReadCsv is, or when it cannot be opened. With keep, the file read stays open
// there, to be closed with CloseDataBase.
bool ReadCsvTable(int &threads, CsvFault &fault, DataBaseFile *keep = nullptr);
// The line, from 1, on which each of the records at rows (ascending, from 0) begins, the rows
// read again from the start up to the last of them. Returns 0 or an errno value, EIO when a
// record is not there, as when the file no longer reads as it was read.
int CsvRecordLines(FILE *in, const std::vector<int64_t> &rows, std::vector<uint64_t> &lines);

#endif
