// libFuzzer target: reads a data base from memory in one piece and then in pieces of a few
// bytes on several threads, which must give the same tables, and writes the whole report, its
// control copy on several threads, and the page to nowhere.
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
    InitCPS();
    FILE *in = tmpfile();
    fwrite(data, 1, size, in);
    rewind(in);
    bool read = ReadDataBaseInPieces(in, 1, size + 1);
    std::vector<std::string> values[IDBread];
    for (int c = 0; c < IDBread; c++)
        values[c] = NB[c];
    std::vector<Record> rows = DB;
    // Pieces of a few bytes, so that records, tokens and comments cross piece boundaries
    // everywhere.
    InitCPS();
    uint64_t pieceBytes = size == 0 ? 1 : data[0] % kMostPieceBytes + 1;
    if (ReadDataBaseInPieces(in, kThreads, pieceBytes) != read || DB != rows)
        abort();
    for (int c = 0; c < IDBread; c++)
        if (NB[c] != values[c])
            abort();
    if (read) {
        Statistics s;
        WriteAll(Nowhere, [&s](Sink &out) {
            WriteReport(out, s, kThreads, kDataBaseName);
            WritePage(out, s, kDataBaseName);
        });
    }
    fclose(in);
    return 0;
}
