// Test helper: reads a data base given as text into the process-wide tables.
#ifndef TALLIVOX_TEST_LOAD_H
#define TALLIVOX_TEST_LOAD_H

#include "tables.h"

#include <gtest/gtest.h>

inline void Load(const std::string &text)
{
    InitCPS();
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    ASSERT_TRUE(ReadDataBase(f, 1));
    fclose(f);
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
