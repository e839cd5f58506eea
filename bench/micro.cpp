// Microbenchmarks of the readers, of the report writer, of the page writer and of the checks on
// a generated data base.
#include "check.h"
#include "database.h"
#include "fingerprint.h"
#include "generator.h"
#include "lines.h"
#include "page.h"
#include "papercsv.h"
#include "partition.h"
#include "print.h"
#include "readat.h"
#include "report.h"
#include "statistics.h"
#include "tables.h"
#include "tasks.h"
#include "tokens.h"

#include <benchmark/benchmark.h>

namespace {

// A size for which a run takes every processor.
constexpr uint64_t kHintBytes = 1 << 30;

// Records of the generated data base; the benchmark's argument picks the size.
FILE *GeneratedFile(long records, bool csv = false)
{
    FILE *f = tmpfile();
    std::string db = GenerateDataBase(1, records, "/usr/share/zoneinfo/zone1970.tab");
    if (csv)
        db = CsvOf(db);
    fwrite(db.data(), 1, db.size(), f);
    // The readers read the file's descriptor, not its stream's buffer.
    fflush(f);
    return f;
}

// A generated data base of this many records, read once.
DataBase Load(long records)
{
    FILE *f = GeneratedFile(records);
    rewind(f);
    DataBase db;
    ReadDataBase(f, 1, db);
    fclose(f);
    return db;
}

// The time per token, which the rows of the readers show beside their bytes per second.
void CountTokens(benchmark::State &state, size_t tokens)
{
    state.counters["token"] =
        benchmark::Counter(static_cast<double>(tokens) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The second argument is the thread count, 0 for the count that the program takes.
void Read(benchmark::State &state)
{
    FILE *f = GeneratedFile(state.range(0));
    long size = ftell(f);
    int threads = state.range(1) == 0 ? ThreadsFor(size) : static_cast<int>(state.range(1));
    // A run reads into memory that the system has yet to give: each reading starts without
    // the tables of the one before.
    size_t tokens = 0;
    // The reading keeps the fingerprint that the checks need, as that of a checked run does.
    for (auto _ : state) {
        DataBase db;
        Origin origin;
        ReadDataBase(f, threads, db, &origin);
        state.PauseTiming();
        tokens = IDBread * db.DB.size();
        db = DataBase{};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
    CountTokens(state, tokens);
    fclose(f);
}

// The counting pass alone, that a reading on several threads makes before it interns, over the
// whole file as one piece on one thread.
void CountPass(benchmark::State &state)
{
    FILE *f = GeneratedFile(state.range(0));
    long size = ftell(f);
    for (auto _ : state) {
        Piece piece{};
        piece.end = static_cast<uint64_t>(size);
        benchmark::DoNotOptimize(CountPiece(f, piece));
        benchmark::DoNotOptimize(piece.counts);
    }
    state.SetBytesProcessed(state.iterations() * size);
    fclose(f);
}

// The interning pass over the whole file as one piece on one thread, its tokens passed on to
// set and its records appended to rows, with no fingerprint, as in a run without checks.
int ScanAlone(FILE *f, long size, Partitioned &set, RecordTable &rows)
{
    StartPieces(set, 1, PartitionLayoutFor(static_cast<uint64_t>(size), 1));
    Piece piece{};
    piece.end = static_cast<uint64_t>(size);
    piece.alone = true;
    piece.tokens = &set;
    return InternPiece(f, piece, rows, nullptr);
}

// The interning pass alone: the tokens scanned and passed on to the partitions, which are not
// interned.
void ScanPass(benchmark::State &state)
{
    FILE *f = GeneratedFile(state.range(0));
    long size = ftell(f);
    size_t tokens = 0;
    for (auto _ : state) {
        Partitioned set;
        RecordTable rows;
        benchmark::DoNotOptimize(ScanAlone(f, size, set, rows));
        tokens = IDBread * rows.size();
    }
    state.SetBytesProcessed(state.iterations() * size);
    CountTokens(state, tokens);
    fclose(f);
}

// The interning of the partitions alone, on one thread, after the interning pass of ScanPass
// outside the timing: the values' first appearances, their ranks, and NB filled.
void InternPass(benchmark::State &state)
{
    FILE *f = GeneratedFile(state.range(0));
    long size = ftell(f);
    for (auto _ : state) {
        state.PauseTiming();
        DataBase db;
        InitCPS(db);
        Partitioned set;
        ScanAlone(f, size, set, db.DB);
        state.ResumeTiming();
        benchmark::DoNotOptimize(InternPartitions(set, db, 1));
    }
    fclose(f);
}

// The same records as CSV, read by the CSV reader.
void ReadCsvRows(benchmark::State &state)
{
    FILE *f = GeneratedFile(state.range(0), true);
    long size = ftell(f);
    int threads = state.range(1) == 0 ? ThreadsFor(size) : static_cast<int>(state.range(1));
    DataBase db;
    for (auto _ : state) {
        Origin origin;
        ReadCsv(f, threads, db, &origin);
    }
    state.SetBytesProcessed(state.iterations() * size);
    CountTokens(state, IDBread * db.DB.size());
    fclose(f);
}

// The rows of the control copy, formatted as the report formats them, into a text emptied
// every kCopyRows rows; with the second argument 1, the columns of few values from their short
// cells, as the report writes them, and with 0 all from their texts.
void Rows(benchmark::State &state)
{
    constexpr int kCopyRows = 1024;
    constexpr int kCopyWidth = 12;
    DataBase db = Load(state.range(0));
    std::vector<ShortCell> shortCells[IDBread];
    for (int c = 0; c < IDBread; c++)
        if (state.range(1) == 1)
            shortCells[c] = ShortCellsOf(db.NB[c], kCopyWidth);
    Formatted text;
    RowCell cells[IDBread];
    for (auto _ : state) {
        for (size_t r = 0; r < db.DB.size(); r++) {
            for (int c = 0; c < IDBread; c++)
                cells[c] = CellOf(db.NB[c], shortCells[c], db.DB[r][c]);
            AppendRow(text, cells, IDBread, kCopyWidth);
            if (r % kCopyRows == kCopyRows - 1)
                text.used = 0;
        }
        benchmark::DoNotOptimize(text.bytes.data());
        text.used = 0;
    }
}

void Report(benchmark::State &state)
{
    DataBase db = Load(state.range(0));
    FILE *out = fopen("/dev/null", "w");
    for (auto _ : state) {
        WriteAll(out, [&db](Sink &sink) {
            PrintCPS(sink, db, CountStatistics(db, 1), 1, kDataBaseName);
        });
    }
    fclose(out);
}

// The report written as a run writes it, into a new file, on the threads of the second
// argument, 0 for all processors: its control copy's pieces formatted on them and written by one
// writer. The file is closed, and its pages freed, outside the timing.
void ReportFile(benchmark::State &state)
{
    DataBase db = Load(state.range(0));
    int threads = state.range(1) == 0 ? Processors() : static_cast<int>(state.range(1));
    for (auto _ : state) {
        FILE *out = tmpfile();
        if (out == nullptr) {
            state.SkipWithError("no temporary file");
            break;
        }
        bool written = 0 == WriteNewFile(out, [&db, threads](Sink &sink) {
                           PrintCPS(sink, db, CountStatistics(db, threads), threads, kDataBaseName);
                       });
        state.PauseTiming();
        if (!written)
            state.SkipWithError("the report could not be written");
        fclose(out);
        state.ResumeTiming();
    }
}

// The statistics alone, counted as a run counts them before writing, on the threads of the
// second argument, 0 for all processors.
void CountedStatistics(benchmark::State &state)
{
    DataBase db = Load(state.range(0));
    int threads = state.range(1) == 0 ? Processors() : static_cast<int>(state.range(1));
    for (auto _ : state) {
        Statistics s = CountStatistics(db, threads);
        benchmark::DoNotOptimize(s.records);
    }
}

// The page alone, from counts and findings made once, as the run with --html makes them for
// the report.
void Page(benchmark::State &state)
{
    FILE *f = GeneratedFile(state.range(0));
    rewind(f);
    DataBase db;
    Origin origin;
    ReadDataBase(f, 1, db, &origin);
    Findings findings;
    CheckDataBase(db, origin, CheckScope::kAll, findings);
    fclose(f);
    Statistics s = CountStatistics(db, 1);
    PaperShares shares = CountPaperShares(db, 1);
    FILE *out = fopen("/dev/null", "w");
    for (auto _ : state) {
        WriteAll(out, [&s, &shares, &findings, &origin](Sink &sink) {
            WritePage(sink,
                      PageData{s, shares, kDataBaseName, kPageTitle, findings, origin.decisions});
        });
    }
    fclose(out);
}

// The checks of a data base read once, the second argument the thread count as for Read.
void Check(benchmark::State &state)
{
    FILE *f = GeneratedFile(state.range(0));
    long size = ftell(f);
    int threads = state.range(1) == 0 ? ThreadsFor(size) : static_cast<int>(state.range(1));
    DataBase db;
    Origin origin;
    ReadDataBase(f, threads, db, &origin);
    for (auto _ : state) {
        Findings findings;
        CheckDataBase(db, origin, CheckScope::kAll, findings);
    }
    state.SetBytesProcessed(state.iterations() * size);
    fclose(f);
}

// The checks' scan of the lines alone, which the checks of a clean data base need all of.
void LineScan(benchmark::State &state)
{
    FILE *f = GeneratedFile(state.range(0));
    long size = ftell(f);
    int threads = state.range(1) == 0 ? ThreadsFor(size) : static_cast<int>(state.range(1));
    for (auto _ : state) {
        Lines lines;
        ScanLines(f, static_cast<uint64_t>(size), threads, (size + threads - 1) / threads,
                  kShownFindings, lines);
    }
    state.SetBytesProcessed(state.iterations() * size);
    fclose(f);
}

// The fingerprint that the reader keeps of the bytes it reads, and that the checks take again,
// over the bytes of the data base in memory, on one thread.
void FingerprintBytes(benchmark::State &state)
{
    std::string db = GenerateDataBase(1, state.range(0), "/usr/share/zoneinfo/zone1970.tab");
    for (auto _ : state) {
        Fingerprint f;
        for (size_t at = 0; at < db.size(); at += kScanChunk)
            AddBytes(f, db.data() + at, std::min(kScanChunk, db.size() - at));
        benchmark::DoNotOptimize(f);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(db.size()));
}

// The checks of the tables alone that give a run its hint, on a clean data base, where they
// walk every record; the second argument the thread count as for Read.
void Hint(benchmark::State &state)
{
    DataBase db = Load(state.range(0));
    int threads = state.range(1) == 0 ? ThreadsFor(kHintBytes) : static_cast<int>(state.range(1));
    Origin origin;
    origin.threads = threads;
    for (auto _ : state) {
        Findings findings;
        benchmark::DoNotOptimize(CheckDataBase(db, origin, CheckScope::kTables, findings));
        benchmark::DoNotOptimize(findings.tableSlips);
    }
}

} // namespace

// Their rates, bytes and the time per token, by the clock on the wall, as their threads run.
BENCHMARK(Read)
    ->ArgsProduct({{3000, 100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CountPass)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanPass)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(InternPass)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadCsvRows)
    ->ArgsProduct({{3000, 100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Rows)->ArgsProduct({{1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(Report)->Arg(3000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportFile)->ArgsProduct({{1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(CountedStatistics)
    ->Name("Statistics")
    ->ArgsProduct({{1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Page)->Arg(3000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Check)->ArgsProduct({{3000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(FingerprintBytes)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Hint)->ArgsProduct({{1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(LineScan)->ArgsProduct({{1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
