// The reader of paperdb.csv, a spreadsheet's export of the data base: a header row that names
// the columns, then a record a row, read in pieces that split at line ends outside quotes and
// plugged into the reading pipeline.
#ifndef TALLIVOX_PAPERCSV_H
#define TALLIVOX_PAPERCSV_H

#include "error.h"
#include "origin.h"
#include "tables.h"

#include <cstdint>
#include <cstdio>

constexpr const char *kCsvName = "paperdb.csv";

// Reads the whole file behind an open stream as a CSV data base into db, seeded afresh, with
// the value indices that paperdb.dat's reader gives the same values, in one piece per thread.
// Fails as ReadDataBase does, or with the line, from 1, on which the row or the quote at fault
// begins and the reason, when the contents are refused; db is then not to be used.
// A file that is not UTF-8 throughout is read as Windows-1252, its values converted to UTF-8,
// and told in a note at the line, from 1, of its first byte that is not UTF-8. With origin,
// what the checks need to read the stream again is kept there; the caller closes the stream.
Error ReadCsv(FILE *in, int threads, DataBase &db, Origin *origin = nullptr);
// The same in pieces of about pieceBytes each, so that tests can cross many piece boundaries.
Error ReadCsvInPieces(FILE *in, int threads, uint64_t pieceBytes, DataBase &db,
                      Origin *origin = nullptr);
// Reads paperdb.csv with ThreadsFor its size, to which origin.threads is set; a file without a
// region column takes each record's region from its country, by regions.csv and the table.
// With checks, the file read stays open in origin, with the fingerprint of the bytes read.
Error ReadCsvTable(DataBase &db, Origin &origin, bool checks);

#endif
