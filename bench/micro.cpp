// Microbenchmarks of the reader, of the report writer and of the page writer on a generated data
// base.
#include "generator.h"
#include "print.h"
#include "statistics.h"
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
        ReadDataBase(f);
    }
    state.SetBytesProcessed(state.iterations() * ftell(f));
    fclose(f);
}

void Report(benchmark::State &state)
{
    FILE *f = DataBase(state.range(0));
    rewind(f);
    InitCPS();
    ReadDataBase(f);
    fclose(f);
    FILE *out = fopen("/dev/null", "w");
    for (auto _ : state) {
        WriteAll(out, [](FILE *f) { WriteReport(f, 1); });
    }
    fclose(out);
}

// The page alone, from counts made once, as the run with --html makes them for the report.
void Page(benchmark::State &state)
{
    FILE *f = DataBase(state.range(0));
    rewind(f);
    InitCPS();
    ReadDataBase(f);
    fclose(f);
    Statistics s;
    CountStatistics(s);
    FILE *out = fopen("/dev/null", "w");
    for (auto _ : state) {
        WritePage(out, s);
        EndPrint(out);
    }
    fclose(out);
}

} // namespace

BENCHMARK(Read)->Arg(3000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Report)->Arg(3000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Page)->Arg(3000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
