// Test helper: reads a data base given as text, compares tables, and gives what a writer writes
// as text.
#ifndef TALLIVOX_TEST_LOAD_H
#define TALLIVOX_TEST_LOAD_H

#include "database.h"
#include "print.h"
#include "reference.h"
#include "report.h"
#include "statistics.h"
#include "tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A temporary file holding text, or null.
inline FILE *FileOf(const std::string &text)
{
    FILE *f = tmpfile();
    if (f != nullptr) {
        fwrite(text.data(), 1, text.size(), f);
        fflush(f);
    }
    return f;
}

// The data base that the tests' helpers read into, the last one read.
inline DataBase &Loaded()
{
    static DataBase db;
    return db;
}

// Reads text in pieces of about pieceBytes on threads threads.
inline const DataBase &LoadInPieces(const std::string &text, int threads, uint64_t pieceBytes)
{
    DataBase &db = Loaded();
    FILE *f = FileOf(text);
    EXPECT_NE(f, nullptr);
    if (f == nullptr)
        return db;
    Error e = ReadDataBaseInPieces(f, threads, pieceBytes, db);
    EXPECT_FALSE(Failed(e)) << ReasonOf(e);
    fclose(f);
    return db;
}

// Reads text in one piece, as a small data base is read.
inline const DataBase &Load(const std::string &text)
{
    return LoadInPieces(text, 1, text.size() + 1);
}

// What write writes, through a sink of a temporary file.
inline std::string WrittenBy(const std::function<void(Sink &)> &write)
{
    FILE *f = tmpfile();
    EXPECT_NE(f, nullptr);
    if (f == nullptr)
        return "";
    EXPECT_EQ(WriteAll(f, write), 0);
    std::string text(static_cast<size_t>(ftell(f)), '\0');
    rewind(f);
    EXPECT_EQ(fread(text.data(), 1, text.size(), f), text.size());
    fclose(f);
    return text;
}

// The report of db, its control copy formatted on threads threads.
inline std::string ReportText(const DataBase &db, int threads)
{
    return WrittenBy([&db, threads](Sink &out) {
        PrintCPS(out, db, CountStatistics(db, threads), threads, kDataBaseName);
    });
}

// Compares the data base's tables with ref. Reports the first difference only: values can be
// long, and whole tables are large.
inline void ExpectTablesMatch(const DataBase &db, const Reference &ref)
{
    ASSERT_EQ(db.DB.size(), ref.rows.size());
    for (int c = 0; c < 9; c++) {
        ASSERT_EQ(db.NB[c].size(), ref.values[c].size()) << "column " << c;
        for (size_t v = 0; v < db.NB[c].size(); v++)
            ASSERT_TRUE(db.NB[c][v] == ref.values[c][v]) << "column " << c << " value " << v;
    }
    for (size_t r = 0; r < db.DB.size(); r++)
        for (int c = 0; c < 9; c++)
            ASSERT_EQ(db.DB[r][c], ref.rows[r][c]) << "record " << r << " column " << c;
}

// The thread counts that every reading is tried on.
constexpr int kThreadCounts[] = {1, 2, 3, 8, 64};
// In a list of piece sizes, one piece per thread.
constexpr uint64_t kPiecePerThread = 0;

// Runs run(threads, pieceBytes) on every thread count with pieces of each of sizes, of a text
// of textSize bytes; stops at the first fatal failure.
inline void OnEverySplit(uint64_t textSize, const std::vector<uint64_t> &sizes,
                         const std::function<void(int threads, uint64_t pieceBytes)> &run)
{
    for (int threads : kThreadCounts)
        for (uint64_t size : sizes) {
            uint64_t bytes = size == kPiecePerThread ? (textSize + threads - 1) / threads : size;
            SCOPED_TRACE("threads " + std::to_string(threads) + ", pieces of " +
                         std::to_string(bytes) + " bytes");
            run(threads, bytes);
            if (testing::Test::HasFatalFailure())
                return;
        }
}

// Every piece size from one byte to the whole text.
inline std::vector<uint64_t> EverySize(uint64_t textSize)
{
    std::vector<uint64_t> sizes;
    for (uint64_t bytes = 1; bytes <= textSize; bytes++)
        sizes.push_back(bytes);
    return sizes;
}

inline const char *const kSample = "% Sample paper data base: one record per author of each "
                                   "submitted paper\n"
                                   "% paper score confidence author country region field "
                                   "accepted pcmember\n"
                                   "p1 6.5 0.8 a1 UK Europe Learning Yes Yes\n"
                                   "p1 6.5 0.8 a2 France Europe Learning Yes No\n"
                                   "p2 3.0 0.5 a1 UK Europe Theory No Yes\n"
                                   "p3 5.0 0.7 a3 Japan Asia Learning No No\n"
                                   "p3 5.0 0.7 a2 France Europe Learning No No\n"
                                   "p3 5.0 0.7 a4 Japan Asia Learning No Yes\n"
                                   "// accepted late\n"
                                   "p4 7.0 0.9 a4 Japan Asia Vision Yes Yes\n"
                                   "p5 4.0 0.6 a5 Chile America Theory No No\n";

#endif
