// libFuzzer target: reads and checks a data base from memory in one piece and then in pieces
// of a few bytes on several threads, as paperdb.dat and as paperdb.csv, which must each give
// the same tables (paperdb.dat's those of the reference reader; for CSV, the same fault) and
// the same findings, and writes the whole report, its control copy on several threads, and
// the page to nowhere; then reads it as each file of an EasyChair export in turn, the others
// small and sound, whose join must give the same tables on one thread and on several.
#include "check.h"
#include "database.h"
#include "export.h"
#include "page.h"
#include "papercsv.h"
#include "print.h"
#include "reference.h"
#include "report.h"
#include "statistics.h"
#include "tables.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

FILE *Nowhere;
char Folder[] = "/tmp/tallivox_fuzz.XXXXXX";
constexpr int kThreads = 4;
constexpr uint64_t kMostPieceBytes = 64;

// An export's files, small and sound, of which the input takes the place of one at a time in
// the fuzzer's own folder.
constexpr const char *kSoundFiles[kExportFiles] = {
    "#,decision,deleted?\n1,accept,no\n2,reject,no\n3,withdrawn,no\n",
    ("submission #,first name,last name,country,person #\n1,Ana,Lima,Brazil,5\n2,Wei,Zhang,CN,7\n"
     "2,Wei,Zhang,SG,8\n2,Ana,Lima,BRA,5\n"),
    "person #\n5\n",
    "submission #,topic\n1,Deep nets\n2,Proofs\n",
    "topic,header?\nLearning,yes\nDeep nets,no\n",
    "submission #,total score\n1,2\n1,-1.5\n",
    "country,region\nBrazil,South\n"};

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

void Report(const DataBase &db, const char *dataBase, const Findings &findings)
{
    Statistics s = CountStatistics(db, kThreads);
    WriteAll(Nowhere, [&](Sink &out) {
        PrintCPS(out, db, s, kThreads, dataBase);
        WritePage(out,
                  PageData{s, CountPaperShares(db, kThreads), dataBase, kPageTitle, findings, {}});
    });
}

// Read as a whole, the tables are the reference reader's too.
void ReadAsDat(FILE *in, size_t size, uint64_t pieceBytes, const std::string &text)
{
    DataBase db;
    Origin one;
    bool read = !Failed(ReadDataBaseInPieces(in, 1, size + 1, db, &one));
    if (read && !(Snapshot(db) == ReadByReference(text)))
        abort();
    Findings whole;
    if (read && Failed(CheckDataBase(db, one, CheckScope::kAll, whole)))
        abort();
    Reference alone = Snapshot(db);
    Origin many;
    if (Failed(ReadDataBaseInPieces(in, kThreads, pieceBytes, db, &many)) == read)
        abort();
    if (!(Snapshot(db) == alone))
        abort();
    if (!read)
        return;
    Findings pieces;
    if (Failed(CheckDataBase(db, many, CheckScope::kAll, pieces)))
        abort();
    ExpectSame(pieces, whole);
    Report(db, kDataBaseName, pieces);
}

// The first fault of the file, like the tables, cannot depend on where the pieces split.
void ReadAsCsv(FILE *in, size_t size, uint64_t pieceBytes)
{
    DataBase db;
    Origin one;
    Error alone = ReadCsvInPieces(in, 1, size + 1, db, &one);
    bool read = !Failed(alone);
    Findings whole;
    if (read && Failed(CheckDataBase(db, one, CheckScope::kAll, whole)))
        abort();
    Reference tables = Snapshot(db);
    Origin many;
    Error split = ReadCsvInPieces(in, kThreads, pieceBytes, db, &many);
    if (split.err != alone.err || split.line != alone.line || split.reason != alone.reason)
        abort();
    if (!read)
        return;
    if (!(Snapshot(db) == tables))
        abort();
    Findings pieces;
    if (Failed(CheckDataBase(db, many, CheckScope::kAll, pieces)))
        abort();
    ExpectSame(pieces, whole);
    Report(db, kCsvName, pieces);
}

bool WriteFile(const char *name, const void *data, size_t size)
{
    FILE *out = fopen(name, "wb");
    if (out == nullptr)
        return false;
    bool written = fwrite(data, 1, size, out) == size;
    return fclose(out) == 0 && written;
}

void Restore(int f)
{
    if (!WriteFile(kExportFileNames[f], kSoundFiles[f], strlen(kSoundFiles[f])))
        abort();
}

// The join of the files read, on one thread and on several, and its check and report.
void ReadAsExport()
{
    Export exported;
    Origin origin;
    if (Failed(ReadExportFiles(exported, origin)))
        return;
    DataBase db;
    if (Failed(ReadJoined(exported, 1, db, &origin)) || origin.places.size() != db.DB.size())
        abort();
    Reference alone = Snapshot(db);
    if (Failed(ReadJoined(exported, kThreads, db, nullptr)) || !(Snapshot(db) == alone))
        abort();
    Findings findings;
    origin.threads = kThreads;
    if (Failed(CheckDataBase(db, origin, CheckScope::kAll, findings)))
        abort();
    Report(db, kExportName, findings);
}

// The fuzzer's folder is removed as it ends.
void RemoveFolder()
{
    for (const char *name : kExportFileNames)
        remove(name);
    if (chdir("/") == 0)
        rmdir(Folder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The consistency warnings go to standard output; the fuzzer reports on standard error.
    if (freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    Nowhere = fopen("/dev/null", "w");
    if (Nowhere == nullptr || mkdtemp(Folder) == nullptr || chdir(Folder) != 0)
        return 1;
    atexit(RemoveFolder);
    for (int f = 0; f < kExportFiles; f++)
        Restore(f);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *in = tmpfile();
    fwrite(data, 1, size, in);
    rewind(in);
    // Pieces of a few bytes, so that records, tokens, comments and quoted stretches cross
    // piece boundaries everywhere.
    uint64_t pieceBytes = size == 0 ? 1 : data[0] % kMostPieceBytes + 1;
    ReadAsDat(in, size, pieceBytes, std::string(reinterpret_cast<const char *>(data), size));
    ReadAsCsv(in, size, pieceBytes);
    fclose(in);
    for (int f = 0; f < kExportFiles; f++) {
        if (!WriteFile(kExportFileNames[f], data, size))
            abort();
        ReadAsExport();
        Restore(f);
    }
    return 0;
}
