// The data base's tables, filled by the reader and only read afterwards: the column tables
// and the record table.
#ifndef TALLIVOX_TABLES_H
#define TALLIVOX_TABLES_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The program's files, in the current directory.
constexpr const char *kDataBaseName = "paperdb.dat";
constexpr const char *kReportName = "tallivox.dat";
constexpr const char *kPageName = "tallivox.html";

// Columns per record.
constexpr int IDBread = 9;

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

using Record = std::array<int, IDBread>;

// Per column, the distinct tokens by value index; entry 0 is the column's header word.
extern std::vector<std::string> NB[IDBread];
// The complete records in file order: the value index of each column.
extern std::vector<Record> DB;

// The reader refuses a data base whose counts would not fit in 32 bits.
inline int nNB(int c)
{
    return static_cast<int>(NB[c].size());
}
inline int NDBread()
{
    return static_cast<int>(DB.size());
}

// Seeds the column tables and empties the record table; returns 1.
int InitCPS();
// Reads the whole file behind an open stream as a data base, in one piece per thread; false,
// with errno set, on a read error or when memory runs out.
bool ReadDataBase(FILE *in, int threads);
// The same in pieces of about pieceBytes each, so that tests can cross many piece boundaries.
bool ReadDataBaseInPieces(FILE *in, int threads, uint64_t pieceBytes);
// The data base as it was read, open for the checks, which read it again: the file (a copy of
// the data base where that is a pipe) and how far it was read (0: to its end).
struct DataBaseFile {
    FILE *file = nullptr;
    uint64_t size = 0;
};
// Reads paperdb.dat with ThreadsFor its size, and sets threads to that count for the rest of
// the run; false, with errno set, when it cannot be opened or read, or is UTF-16 text. With
// keep, a data base that was read stays open there, to be closed with CloseDataBase.
bool ReadStringTable(int &threads, DataBaseFile *keep = nullptr);
void CloseDataBase(DataBaseFile &db);
// Opens the data base file name and has read read it on ThreadsFor its size threads, to which
// threads is set, a pipe through a copy that can be read at offsets; false, with errno set,
// when it cannot be opened, copied or read. With keep, the file read stays open there.
bool ReadNamed(const char *name, int &threads, const std::function<bool(FILE *, int)> &read,
               DataBaseFile *keep = nullptr);
// 0, the errno value of a read error, or the reader's own for a file that begins as UTF-16
// text, which is refused.
int StartError(FILE *in);
// Whether the tables just read fit the 32-bit counts and value indices.
bool Countable();
// The reason for an errno value that the reader or the system set.
const char *ErrorText(int err);

#endif
