// The process-wide tables shared by the data base reader and the report, and their functions.
#ifndef TALLIVOX_TABLES_H
#define TALLIVOX_TABLES_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct ValueTable;

// The program's files, in the current directory.
constexpr const char *kDataBaseName = "paperdb.dat";
constexpr const char *kReportName = "tallivox.dat";
constexpr const char *kPageName = "tallivox.html";

// Column slots of the tables: columns 0 to 8 of a record; slot 9 is never used.
constexpr int kSlots = 10;

// Column numbers, in file order.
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

// Value indices preset in the columns accepted and pcmember.
constexpr int kNo = 1;
constexpr int kYes = 2;

// database.cpp

// Per column, the distinct tokens by value index; entry 0 is the column's header word.
extern std::vector<std::string> NB[kSlots];
// Per column, the entries of NB in use, header word included.
extern int nNB[kSlots];
// The complete records in file order: the value index of each column; slot 9 stays 0.
extern std::vector<std::array<int, kSlots>> DB;
// Columns per record.
extern int IDBread;
// Number of complete records.
extern int NDBread;

// Seeds the column tables and empties the record table; returns 1.
int InitCPS();
// Returns the value index of token in column c, interning it if it is new.
int IndexString(int c, std::string_view token);
// The threads for reading or writing a data base of this size: one for a small one, which
// then starts no thread, else one for each processor that the program may run on.
int ThreadsFor(uint64_t bytes);
// Reads the whole file behind an open stream as a data base, in one piece per thread; false,
// with errno set, on a read error or when memory runs out.
bool ReadDataBase(FILE *in, int threads);
// The same in pieces of about pieceBytes each, so that tests can cross many piece boundaries.
bool ReadDataBaseInPieces(FILE *in, int threads, uint64_t pieceBytes);
// Reads paperdb.dat with ThreadsFor its size; false, with errno set, when it cannot be
// opened or read, or is UTF-16 text.
bool ReadStringTable();
// The reason for an errno value that the reader or the system set.
const char *ErrorText(int err);

// report.cpp

struct Sink;

// The column that ComputeHistogram, Histo2Freq and PerfPerCo work on.
extern int col;
// Scratch counts shared by the report sections: per value index, or per number of records.
extern std::vector<int> Histo;
extern std::vector<int> Freq;
// The row of the author outcome grid being written: authors per column, that is per
// accepted count that the grid shows.
extern std::vector<int> PAR;

// Histo[v] becomes the number of records holding value v of column col.
void ComputeHistogram();
// Freq[k] becomes the number of values v of column col whose Histo[v] is k.
void Histo2Freq();
// Counts the submissions per value of column col into table.
void PerfPerCo(ValueTable &table);
// Counts the statistics and writes the whole report to an open stream, formatting the
// control copy on up to threads threads.
void WriteReport(Sink &out, int threads);
// Writes tallivox.dat and, if withPage, tallivox.html from the same counts; returns nullptr,
// or the name of the file that could not be written, with errno set, and then neither
// previous file is replaced.
const char *PrintCPS(bool withPage);

#endif
