// The checks of the data base, paperdb.dat or paperdb.csv: the slips that change the report's
// numbers without a word, found in its tables and in its lines.
#ifndef TALLIVOX_CHECK_H
#define TALLIVOX_CHECK_H

#include "findings.h"
#include "tables.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// Checks the data base's tables and the file they were read from, up to size (0: to its end),
// whose lines are scanned on up to threads threads. Returns 0 or an errno value: that of a
// read error, ENOMEM where memory runs out, EIO where the file no longer reads as it was read.
int CheckDataBase(const DataBase &db, FILE *in, uint64_t size, int threads, Findings &findings);
// The same with the lines scanned in pieces of about pieceBytes, so that tests can cross many
// piece boundaries.
int CheckDataBaseInPieces(const DataBase &db, FILE *in, uint64_t size, int threads,
                          uint64_t pieceBytes, Findings &findings);
// Sets found to whether the tables alone show a slip (a note is none), as the checks would
// find it, on up to threads threads: the hint of a run, which reads the file no more. Returns 0
// or ENOMEM, where memory ran out before the tables were walked through.
int TablesHaveSlips(const DataBase &db, int threads, bool &found);
// Checks the tables as read from paperdb.csv, open at in, on up to threads threads; returns as
// CheckDataBase does.
int CheckCsvDataBase(const DataBase &db, FILE *in, int threads, Findings &findings);

// Where a value of a data base read from several files stands: the file's name and the line.
struct ValuePlace {
    const char *file;
    uint64_t line;
};
// Checks the tables of records joined from several files, a record each row as in a CSV, each
// value at the place that placeOf gives for its row and column; returns as CheckDataBase does.
int CheckJoinedDataBase(const DataBase &db,
                        const std::function<ValuePlace(int64_t row, int column)> &placeOf,
                        int threads, Findings &findings);

// A value in quotes as the findings show it, fit for a terminal and cut where long.
std::string QuotedValue(std::string_view value);

#endif
