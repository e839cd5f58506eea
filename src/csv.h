// The reader of paperdb.csv, a spreadsheet's export of the data base: a header row that names
// the columns, then a record a row; and the reading of named columns of any CSV file.
#ifndef TALLIVOX_CSV_H
#define TALLIVOX_CSV_H

#include "error.h"
#include "origin.h"
#include "tables.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr const char *kCsvName = "paperdb.csv";

// The region of each record's country, for a paperdb.csv without a region column: a text
// followed by kTokenPadding readable bytes, which lives as long as the reading; called on
// several threads at once.
using RegionOfCountry = std::function<std::string_view(std::string_view country)>;
// Makes that lookup once the header row shows that it is needed, as it may read a file of its
// own; the error names that file.
using MakeRegionOf = std::function<Error(RegionOfCountry &regionOf)>;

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
// How paperdb.csv is read: on threads, in pieces of about pieceBytes; with checks, what the
// checks need kept in the origin; with regions, a file without a region column read too.
struct CsvPass {
    int threads;
    uint64_t pieceBytes;
    bool checks;
    const MakeRegionOf *regions;
};
// Reads the file behind an open stream so; the error of the lookup outweighs that of the
// reading.
Error ReadCsvPass(FILE *in, const CsvPass &pass, DataBase &db, Origin &origin);
// The bytes of each of threads pieces of the whole file.
uint64_t PieceBytes(FILE *in, int threads);

// The rows of a CSV file: per row that is not empty, its wanted cells in the order asked for
// (empty where the row has none), and the line, from 1, on which the row begins; for a file
// read as Windows-1252, as ReadCsv reads one, the line of its first byte that is not UTF-8.
struct CsvRows {
    std::vector<std::vector<std::string>> cells;
    std::vector<uint64_t> lines;
    uint64_t windows1252 = 0;
};
// Reads the CSV file name in the current directory, whose columns are matched by name as
// paperdb.csv's are: in any case, spaces around ignored, in any order, the others ignored.
// Fails as paperdb.csv's reading does, with "NAME:LINE: no column 'X'" for a column missing.
Error ReadCsvColumns(const char *name, const std::vector<std::string_view> &columns, CsvRows &rows);

// The line, from 1, on which each of the records at rows (ascending, from 0) begins, the rows
// read again from the start up to the last of them, the file's region column there or not. Returns
// 0 or an errno value, EIO when a record is not there, as when the file no longer reads as it was
// read.
int CsvRecordLines(FILE *in, const std::vector<int64_t> &rows, std::vector<uint64_t> &lines);

#endif
