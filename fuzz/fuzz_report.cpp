// libFuzzer target: reads a data base from memory and writes the whole report and the page to
// nowhere.
#include "print.h"
#include "statistics.h"
#include "tables.h"

#include <cstdint>

namespace {

FILE *Nowhere;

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
    if (ReadDataBase(in)) {
        Statistics s;
        CountStatistics(s);
        WriteAll(Nowhere, [&s](FILE *out) {
            WriteReport(out, s, 1);
            WritePage(out, s);
        });
    }
    fclose(in);
    return 0;
}
