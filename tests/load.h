// Test helper: reads a data base given as text into the data base's tables, and gives what a
// writer writes as text.
#ifndef TALLIVOX_TEST_LOAD_H
#define TALLIVOX_TEST_LOAD_H

#include "print.h"
#include "report.h"
#include "tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// Reads text in pieces of about pieceBytes on threads threads.
inline void LoadInPieces(const std::string &text, int threads, uint64_t pieceBytes)
{
    InitCPS();
    FILE *f = FileOf(text);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(ReadDataBaseInPieces(f, threads, pieceBytes));
    fclose(f);
}

// Reads text in one piece, as a small data base is read.
inline void Load(const std::string &text)
{
    LoadInPieces(text, 1, text.size() + 1);
}

// What write writes, through a sink of a temporary file.
inline std::string WrittenBy(const std::function<void(Sink &)> &write)
{
    FILE *f = tmpfile();
    EXPECT_NE(f, nullptr);
    if (f == nullptr)
        return "";
    EXPECT_TRUE(WriteAll(f, write));
    std::string text(static_cast<size_t>(ftell(f)), '\0');
    rewind(f);
    EXPECT_EQ(fread(text.data(), 1, text.size(), f), text.size());
    fclose(f);
    return text;
}

// The report of the tables as they stand, its control copy formatted on threads threads.
inline std::string ReportText(int threads)
{
    return WrittenBy([threads](Sink &out) {
        Statistics s;
        WriteReport(out, s, threads, kDataBaseName);
    });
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
