// Microbenchmarks of the reader and of the report writer on a generated data base.
#include "generator.h"
#include "print.h"
#include "tables.h"

#include <benchmark/benchmark.h>

namespace {

// Records of the generated data base; the benchmark's argument picks the size.
FILE *DataBase(long records)
{
    FILE *f = tmpfile();
    std::string db = GenerateDataBase(1, records, "/usr/share/zoneinfo/zone1970.tab");
    fwrite(db.data(), 1, db.size(), f);
    return f;
}

void Read(benchmark::State &state)
{
    FILE *f = DataBase(state.range(0));
    for (auto _ : state) {
        rewind(f);
        InitCPS();
        ReadDataBase(f, ThreadsFor(ftell(f)));
    }
    state.SetBytesProcessed(state.iterations() * ftell(f));
    fclose(f);
}

void Report(benchmark::State &state)
{
    FILE *f = DataBase(state.range(0));
    rewind(f);
    InitCPS();
    ReadDataBase(f, 1);
    fclose(f);
    FILE *out = fopen("/dev/null", "w");
    for (auto _ : state) {
        WriteReport(out);
        EndPrint(out);
    }
    fclose(out);
}

} // namespace

BENCHMARK(Read)->Arg(3000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Report)->Arg(3000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
