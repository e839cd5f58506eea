// The threads that a run takes: the CPUs of a cgroup quota, the thread count for a data base's
// size, and the threads that a whole run starts.
#include "check.h"
#include "generator.h"
#include "load.h"
#include "output.h"
#include "page.h"
#include "processors.h"
#include "reference.h"
#include "tasks.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

// The threads that the program starts, counted where the system starts them: the tests' link
// sends the program's calls of pthread_create here (--wrap, in CMakeLists.txt).
std::atomic<long> Started{0};

extern "C" int __real_pthread_create(pthread_t *, const pthread_attr_t *, void *(*)(void *),
                                     void *);

extern "C" int __wrap_pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                                     void *(*work)(void *), void *arg)
{
    int err = __real_pthread_create(thread, attr, work, arg);
    if (err == 0)
        Started++;
    return err;
}

namespace {

struct Quota {
    const char *text;
    int cpus;
};

void PrintTo(const Quota &q, std::ostream *os)
{
    *os << '"' << q.text << '"';
}

class CpuMax : public testing::TestWithParam<Quota> {};

TEST_P(CpuMax, GivesTheCpusRoundedUp)
{
    EXPECT_EQ(QuotaCpus(GetParam().text), GetParam().cpus);
}

INSTANTIATE_TEST_SUITE_P(
    Quota, CpuMax,
    testing::Values(Quota{"max 100000\n", kNoQuota}, Quota{"100000 100000\n", 1},
                    Quota{"50000 100000\n", 1}, Quota{"1000 100000\n", 1},
                    Quota{"100001 100000\n", 2}, Quota{"150000 100000\n", 2},
                    Quota{"200000 50000\n", 4}, Quota{"1500000 100000\n", 15},
                    Quota{"  300000\t100000  ", 3}, Quota{"9223372036854775807 1\n", kNoQuota},
                    Quota{"99999999999999999999 100000\n", kNoQuota}, Quota{"", kNoQuota},
                    Quota{"\n", kNoQuota}, Quota{"max\n", kNoQuota}, Quota{"100000\n", kNoQuota},
                    Quota{"100000 0\n", kNoQuota}, Quota{"0 100000\n", kNoQuota},
                    Quota{"-1 100000\n", kNoQuota}, Quota{"1e5 100000\n", kNoQuota},
                    Quota{"100000x 100000\n", kNoQuota},
                    Quota{"100000 100000 100000\n", kNoQuota}));

TEST(Quota, CfsQuotaAndPeriod)
{
    EXPECT_EQ(QuotaCpus("-1\n", "100000\n"), kNoQuota);
    EXPECT_EQ(QuotaCpus("100000\n", "100000\n"), 1);
    EXPECT_EQ(QuotaCpus("250000\n", "100000\n"), 3);
    EXPECT_EQ(QuotaCpus("", "100000\n"), kNoQuota);
    EXPECT_EQ(QuotaCpus("100000\n", ""), kNoQuota);
    EXPECT_EQ(QuotaCpus("100000 100000\n", "100000\n"), kNoQuota);
}

// A large data base takes a thread for each processor of the affinity mask (which taskset
// sets, on a system that has one, and else each processor online) that the quota leaves; a
// small one takes one.
TEST(Quota, BoundsTheThreadsOfTheAffinityMask)
{
    const uint64_t large = uint64_t{1} << 30;
    EXPECT_EQ(ThreadsFor(0, QuotaCpus("max 100000")), 1);
    EXPECT_EQ(ThreadsFor(900000, QuotaCpus("max 100000")), 1);
    EXPECT_EQ(ThreadsFor(large, QuotaCpus("max 100000")), Affinity());
    EXPECT_EQ(ThreadsFor(large, QuotaCpus("100000 100000")), 1);
    EXPECT_EQ(ThreadsFor(large, QuotaCpus("50000 100000")), 1);
    EXPECT_EQ(ThreadsFor(large, QuotaCpus("200000 100000")), std::min(2, Affinity()));
    EXPECT_LE(Processors(), Affinity());
    EXPECT_EQ(ThreadsFor(large), Processors());
    EXPECT_EQ(ThreadsFor(900000), 1);
}

std::string DataBaseOf(long records)
{
    std::string db = GenerateDataBase(3, records, kZones);
    EXPECT_FALSE(db.empty()) << kZones << " is needed (package tzdata)";
    return db;
}

// Reads text and writes its report on threads threads; returns the threads started.
long ThreadsOfReadAndReport(const std::string &text, int threads)
{
    long before = Started.load();
    FILE *f = FileOf(text);
    EXPECT_NE(f, nullptr);
    DataBase db;
    EXPECT_FALSE(Failed(ReadDataBase(f, threads, db)));
    fclose(f);
    ReportText(db, threads);
    return Started.load() - before;
}

// A quota of one CPU, however many the affinity mask holds, starts no thread for a data
// base large enough to take one for each processor otherwise.
TEST(Quota, OneCpuStartsNoThread)
{
    std::string db = DataBaseOf(40000);
    ASSERT_GT(db.size(), 1u << 20);
    EXPECT_EQ(ThreadsOfReadAndReport(db, ThreadsFor(db.size(), QuotaCpus("100000 100000\n"))), 0);
    if (Affinity() > 1) {
        EXPECT_GT(ThreadsOfReadAndReport(db, ThreadsFor(db.size(), QuotaCpus("max 100000\n"))), 0);
    }
}

// What a run does after reading: writes the report, or the report and the page with its
// checks, or only checks the data base.
enum class After { kReport, kPage, kCheck };

const After kRuns[] = {After::kReport, After::kPage, After::kCheck};

void Finish(const DataBase &db, After run, const Origin &origin)
{
    int threads = origin.threads;
    Findings findings;
    if (run != After::kReport) {
        EXPECT_EQ(CheckDataBase(db, origin, CheckScope::kAll, findings).err, 0);
    }
    if (run == After::kCheck)
        return;
    Statistics s = CountStatistics(db, threads);
    WrittenBy([&](Sink &out) { PrintCPS(out, db, s, threads, kDataBaseName); });
    if (run == After::kPage)
        WrittenBy([&](Sink &out) {
            WritePage(out, PageData{s, CountPaperShares(db, 1), kDataBaseName, kPageTitle, findings,
                                    origin.decisions});
        });
}

// A whole run in a folder of its own: reads paperdb.dat holding text and does what run says;
// returns the threads started.
long ThreadsOfRun(const std::string &text, After run)
{
    char folder[] = "/tmp/tallivox_tasks_XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    char *previous = getcwd(nullptr, 0);
    EXPECT_EQ(chdir(folder), 0);
    FILE *f = fopen(kDataBaseName, "wb");
    EXPECT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    long before = Started.load();
    Origin origin;
    DataBase db;
    EXPECT_FALSE(Failed(ReadStringTable(db, origin, run != After::kReport)));
    Finish(db, run, origin);
    CloseOrigin(origin);
    long started = Started.load() - before;
    remove(kDataBaseName);
    remove(kReportName);
    remove(kPageName);
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    rmdir(folder);
    return started;
}

// Under 1 MB no step starts a thread: not the reading, not the counting, not the control
// copy, which is larger than the data base, not the checks beside it, not a check alone.
TEST(Threads, SmallDataBaseStartsNoThread)
{
    std::string db = DataBaseOf(20000);
    ASSERT_LT(db.size(), 1u << 20);
    ASSERT_GT(db.size(), 1u << 19);
    for (After run : kRuns)
        EXPECT_EQ(ThreadsOfRun(db, run), 0) << static_cast<int>(run);
}

TEST(Threads, LargeDataBaseStartsThreads)
{
    if (Processors() == 1)
        GTEST_SKIP() << "one processor: no thread to start";
    std::string db = DataBaseOf(40000);
    ASSERT_GT(db.size(), 1u << 20);
    for (After run : kRuns)
        EXPECT_GT(ThreadsOfRun(db, run), 0) << static_cast<int>(run);
}

} // namespace
