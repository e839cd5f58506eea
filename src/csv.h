// The reading of named columns of any CSV file, as the export's files and regions.csv are read.
#ifndef TALLIVOX_CSV_H
#define TALLIVOX_CSV_H

#include "error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The rows of a CSV file: per row that is not empty, its wanted cells in the order asked for
// (empty where the row has none), and the line, from 1, on which the row begins; for a file
// read as Windows-1252, as paperdb.csv is read, the line of its first byte that is not UTF-8.
struct CsvRows {
    std::vector<std::vector<std::string>> cells;
    std::vector<uint64_t> lines;
    uint64_t windows1252 = 0;
    bool empty = false; // 0 bytes, or a byte order mark alone: no column, so no row either
};
// The same rows with their cells as views into blocks of bytes that they keep: row r's cells
// are cells[r * width] on.
struct CsvCells {
    size_t width = 0;
    std::vector<std::string_view> cells;
    std::vector<uint64_t> lines;
    uint64_t windows1252 = 0;
    bool empty = false;
    std::vector<std::vector<char>> blocks;
};

// Reads the CSV file name in the current directory, whose columns are matched by name as
// paperdb.csv's are: in any case, spaces around ignored, in any order, the others ignored.
// Fails as paperdb.csv's reading does, with "NAME:LINE: no column 'X'" for a column missing,
// but for the optional one (-1: none), whose cells are empty where it is missing.
Error ReadCsvColumns(const char *name, const std::vector<std::string_view> &columns, CsvRows &rows,
                     int optional = -1);
// The same, in pieces on the threads for the file's size.
Error ReadCsvCells(const char *name, const std::vector<std::string_view> &columns, CsvCells &rows,
                   int optional = -1);

// The region of each record's country, for a paperdb.csv without a region column, which
// regions.csv's columns give: a text followed by kTokenPadding readable bytes, which lives as
// long as the reading; called on several threads at once.
using RegionOfCountry = std::function<std::string_view(std::string_view country)>;
// Makes that lookup once the header row shows that it is needed, as it may read a file of its
// own; the error names that file.
using MakeRegionOf = std::function<Error(RegionOfCountry &regionOf)>;

#endif
