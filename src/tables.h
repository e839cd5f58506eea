// The data base as one value: the column tables and the record table, filled by a reader and
// only read afterwards.
#ifndef TALLIVOX_TABLES_H
#define TALLIVOX_TABLES_H

#include "memory.h"

#include <array>
#include <string>
#include <vector>

// The program's files, in the current directory.
constexpr const char *kDataBaseName = "paperdb.dat";
constexpr const char *kReportName = "tallivox.dat";
constexpr const char *kPageName = "tallivox.html";

// Columns per record.
constexpr int IDBread = 9;

// Column numbers, in file order; they index the tables, so they stay plain numbers.
enum Column {
    kPaper = 0,
    kScore,
    kConfidence,
    kAuthor,
    kCountry,
    kRegion,
    kField,
    kAccepted,
    kPcMember
};

// The header words, each its column's value 0.
extern const char *const kHeaderWords[IDBread];

// Value indices preset in the columns accepted and pcmember.
constexpr int kNo = 1;
constexpr int kYes = 2;

using Record = std::array<int, IDBread>;
// The record table: a reader that knows the number of records sizes it first and writes every
// row.
using RecordTable = std::vector<Record, Unzeroed<Record>>;

struct DataBase {
    // Per column, the distinct values by value index; entry 0 is the column's header word.
    std::vector<std::string> NB[IDBread];
    // The complete records in file order: the value index of each column.
    RecordTable DB;
};

// A reader refuses a data base whose counts would not fit in 32 bits.
inline int nNB(const DataBase &db, int c)
{
    return static_cast<int>(db.NB[c].size());
}
inline int NDBread(const DataBase &db)
{
    return static_cast<int>(db.DB.size());
}

// The values that column c is seeded with: its header word, and in the columns accepted and
// pcmember No and Yes.
int SeedCount(int c);
const char *SeedValue(int c, int v);
// Seeds the column tables and empties the record table; returns 1.
int InitCPS(DataBase &db);
// Whether the tables fit the 32-bit counts and value indices.
bool Countable(const DataBase &db);

#endif
