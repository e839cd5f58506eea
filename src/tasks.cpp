// Threads: how many a run may take, how they are started, and numbered tasks run on them.
#include "tasks.h"

#include "memory.h"
#include "processors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <new>
#include <stdexcept>

namespace {

// Below this size a data base is read faster by one thread than by starting more.
constexpr uint64_t kParallelBytes = 1 << 20;

// The threads' stacks. The threads run in 32 KB; this leaves room for the sanitizers' larger
// frames. The default, the stack limit of the main thread (often 8 MB), would take address
// space in proportion to the processors.
constexpr size_t kStackBytes = 256 << 10;

const char *const kUnlimited = "max";

} // namespace

std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    const char *const blanks = " \t\r\n";
    for (size_t at = text.find_first_not_of(blanks); at != std::string_view::npos;) {
        size_t end = std::min(text.find_first_of(blanks, at), text.size());
        words.push_back(text.substr(at, end - at));
        at = text.find_first_not_of(blanks, end);
    }
    return words;
}

namespace {

// A whole word as a number, or 0 where it is not one.
int64_t Number(std::string_view word)
{
    int64_t n = 0;
    auto [end, err] = std::from_chars(word.data(), word.data() + word.size(), n);
    return err == std::errc() && end == word.data() + word.size() ? n : 0;
}

// A quota of some microseconds of CPU time in each period as whole CPUs, rounded up: a run
// with a quota of 1.5 CPUs still gains by a second thread.
int CpusOf(int64_t quota, int64_t period)
{
    if (quota <= 0 || period <= 0)
        return kNoQuota;
    return static_cast<int>(std::min<int64_t>(kNoQuota, quota / period + (quota % period != 0)));
}

// An exception that escaped a thread would end the program.
int Attempt(const std::function<int(size_t)> &task, size_t i)
{
    try {
        return task(i);
    } catch (const std::bad_alloc &) {
        return ENOMEM;
    } catch (const std::length_error &) {
        return ENOMEM;
    }
}

// The tasks that the threads of RunTasks share, each taking the next that is left.
struct Run {
    size_t tasks;
    const std::function<int(size_t)> &task;
    std::atomic<size_t> next{0};
    std::atomic<int> failure{0};
};

void *Work(void *arg)
{
    Run &run = *static_cast<Run *>(arg);
    for (size_t i; (i = run.next++) < run.tasks;) {
        int err = Attempt(run.task, i);
        int none = 0;
        if (err != 0)
            run.failure.compare_exchange_strong(none, err);
    }
    return nullptr;
}

} // namespace

int QuotaCpus(std::string_view cpuMax)
{
    std::vector<std::string_view> words = Words(cpuMax);
    if (words.size() != 2 || words[0] == kUnlimited)
        return kNoQuota;
    return CpusOf(Number(words[0]), Number(words[1]));
}

int QuotaCpus(std::string_view quota, std::string_view period)
{
    std::vector<std::string_view> q = Words(quota);
    std::vector<std::string_view> p = Words(period);
    if (q.size() != 1 || p.size() != 1)
        return kNoQuota;
    return CpusOf(Number(q[0]), Number(p[0]));
}

int Processors()
{
    return std::max(1, std::min(Affinity(), Quota()));
}

int ThreadsFor(uint64_t bytes, int quota)
{
    return bytes < kParallelBytes ? 1 : std::max(1, std::min(Affinity(), quota));
}

int ThreadsFor(uint64_t bytes)
{
    return bytes < kParallelBytes ? 1 : Processors();
}

int StartThreads(std::vector<pthread_t> &threads, int n, void *(*work)(void *), void *arg)
{
    if (n <= 0)
        return 0;
    ShareOneHeap();
    try {
        threads.reserve(threads.size() + static_cast<size_t>(n));
    } catch (const std::bad_alloc &) {
        return 0;
    }
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return 0;
    pthread_attr_setstacksize(&attr, kStackBytes);
    int started = 0;
    for (pthread_t t; started < n && pthread_create(&t, &attr, work, arg) == 0; started++)
        threads.push_back(t);
    pthread_attr_destroy(&attr);
    return started;
}

void JoinThreads(std::vector<pthread_t> &threads)
{
    for (pthread_t t : threads)
        pthread_join(t, nullptr);
    threads.clear();
}

int RunTasks(int threads, size_t tasks, const std::function<int(size_t)> &task)
{
    Run run{tasks, task};
    size_t helpers =
        tasks == 0 ? 0 : std::min(static_cast<size_t>(std::max(threads, 1)), tasks) - 1;
    std::vector<pthread_t> started;
    // Fewer threads do the same work.
    StartThreads(started, static_cast<int>(helpers), Work, &run);
    Work(&run);
    JoinThreads(started);
    return run.failure;
}
