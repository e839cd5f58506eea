// libFuzzer target: reads and checks a data base from memory in one piece and then in pieces
// of a few bytes on several threads, as paperdb.dat and as paperdb.csv, which must each give
// the same tables (or, for CSV, the same fault) and the same findings, and writes the whole
// report, its control copy on several threads, and the page to nowhere.
#include "check.h"
#include "csv.h"
#include "page.h"
#include "print.h"
#include "report.h"
#include "tables.h"

#include <cstdint>
#include <cstdlib>

namespace {

FILE *Nowhere;
constexpr int kThreads = 4;
constexpr uint64_t kMostPieceBytes = 64;

struct Tables {
    std::vector<std::string> values[IDBread];
    std::vector<Record> rows;
};

Tables Taken()
{
    Tables t;
    for (int c = 0; c < IDBread; c++)
        t.values[c] = NB[c];
    t.rows = DB;
    return t;
}

void ExpectTables(const Tables &t)
{
    if (DB != t.rows)
        abort();
    for (int c = 0; c < IDBread; c++)
        if (NB[c] != t.values[c])
            abort();
}

void ExpectSame(const Findings &a, const Findings &b)
{
    if (a.records != b.records || a.total != b.total)
        abort();
    for (int kind = 0; kind < kKinds; kind++) {
        const KindFindings &x = a.kinds[kind];
        const KindFindings &y = b.kinds[kind];
        if (x.count != y.count || x.shown.size() != y.shown.size())
            abort();
        for (size_t i = 0; i < x.shown.size(); i++)
            if (x.shown[i].line != y.shown[i].line || x.shown[i].message != y.shown[i].message)
                abort();
    }
}

void Report(const char *dataBase, const Findings &findings)
{
    Statistics s;
    WriteAll(Nowhere, [&s, dataBase, &findings](Sink &out) {
        WriteReport(out, s, kThreads, dataBase);
        WritePage(out, s, dataBase, kPageTitle, findings);
    });
}

void ReadAsDat(FILE *in, size_t size, uint64_t pieceBytes)
{
    InitCPS();
    bool read = ReadDataBaseInPieces(in, 1, size + 1);
    Findings whole;
    if (read && CheckDataBaseInPieces(in, size, 1, size + 1, whole) != 0)
        abort();
    Tables alone = Taken();
    InitCPS();
    if (ReadDataBaseInPieces(in, kThreads, pieceBytes) != read)
        abort();
    ExpectTables(alone);
    if (!read)
        return;
    Findings pieces;
    if (CheckDataBaseInPieces(in, size, kThreads, pieceBytes, pieces) != 0)
        abort();
    ExpectSame(pieces, whole);
    Report(kDataBaseName, pieces);
}

// The first fault of the file, like the tables, cannot depend on where the pieces split.
void ReadAsCsv(FILE *in, size_t size, uint64_t pieceBytes)
{
    InitCPS();
    CsvFault fault;
    bool read = ReadCsvInPieces(in, 1, size + 1, fault);
    Findings whole;
    if (read && CheckCsvDataBase(in, 1, whole) != 0)
        abort();
    Tables alone = Taken();
    CsvFault faultAlone = fault;
    InitCPS();
    if (ReadCsvInPieces(in, kThreads, pieceBytes, fault) != read || fault.line != faultAlone.line ||
        fault.reason != faultAlone.reason)
        abort();
    if (!read)
        return;
    ExpectTables(alone);
    Findings pieces;
    if (CheckCsvDataBase(in, kThreads, pieces) != 0)
        abort();
    ExpectSame(pieces, whole);
    Report(kCsvName, pieces);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The consistency warnings go to standard output; the fuzzer reports on standard error.
    if (freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    Nowhere = fopen("/dev/null", "w");
    return Nowhere == nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *in = tmpfile();
    fwrite(data, 1, size, in);
    rewind(in);
    // Pieces of a few bytes, so that records, tokens, comments and quoted stretches cross
    // piece boundaries everywhere.
    uint64_t pieceBytes = size == 0 ? 1 : data[0] % kMostPieceBytes + 1;
    ReadAsDat(in, size, pieceBytes);
    ReadAsCsv(in, size, pieceBytes);
    fclose(in);
    return 0;
}
