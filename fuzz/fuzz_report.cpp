// libFuzzer target: reads a data base from memory and writes the whole report to nowhere.
#include "print.h"
#include "tables.h"

#include <cstdint>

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
    // Pieces of a few bytes, on several threads, so that records, tokens and comments
    // cross piece boundaries everywhere.
    uint64_t pieceBytes = size == 0 ? 1 : data[0] % kMostPieceBytes + 1;
    if (ReadDataBaseInPieces(in, kThreads, pieceBytes))
        WriteReport(Nowhere);
    fclose(in);
    EndPrint(Nowhere);
    return 0;
}
