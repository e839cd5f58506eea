// Threads: how many a run may take, how they are started, and numbered tasks run on them.
#include "tasks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Below this size a data base is read faster by one thread than by starting more.
constexpr uint64_t kParallelBytes = 1 << 20;

// The threads' stacks. The threads run in 32 KB; this leaves room for the sanitizers' larger
// frames. The default, the stack limit of the main thread (often 8 MB), would take address
// space in proportion to the processors.
constexpr size_t kStackBytes = 256 << 10;
// The heaps that glibc's allocator keeps for the threads. By default each thread takes one of
// its own, and each reserves 64 MB of address space, which under a limit of it (ulimit -v)
// fails a run on many processors that one processor completes. Sharing one cost no time
// that bench/run.sh could tell from its noise.
constexpr int kArenas = 1;

// The cgroup files of the process and of its mounts, and those of a CPU quota in a cgroup.
const char *const kOwnCgroups = "/proc/self/cgroup";
const char *const kMounts = "/proc/self/mountinfo";
const char *const kQuotaV2 = "/cpu.max";
const char *const kQuotaV1 = "/cpu.cfs_quota_us";
const char *const kPeriodV1 = "/cpu.cfs_period_us";
const char *const kUnlimited = "max";
// The controller of cgroup v1 that holds the quota.
const char *const kCpuController = "cpu";
constexpr size_t kReadBlock = 4096;

std::atomic<long> Started{0};

void BoundArenas()
{
#ifdef __GLIBC__
    static const int bounded = mallopt(M_ARENA_MAX, kArenas);
    (void)bounded;
#endif
}

// The whitespace-separated words of a text.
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

#ifdef __linux__

// The text of a small file of the system, empty where there is none.
std::string Contents(const std::string &path)
{
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE *)> f(fopen(path.c_str(), "r"), fclose);
    if (f == nullptr)
        return text;
    char block[kReadBlock];
    for (size_t n; (n = fread(block, 1, sizeof block, f.get())) > 0;)
        text.append(block, n);
    return text;
}

bool HasItem(std::string_view list, std::string_view item)
{
    for (size_t at = 0; at <= list.size();) {
        size_t end = std::min(list.find(',', at), list.size());
        if (list.substr(at, end - at) == item)
            return true;
        at = end + 1;
    }
    return false;
}

// A cgroup hierarchy that may hold a CPU quota: the process's cgroup in it, as
// /proc/self/cgroup names it, and where it is mounted, with the cgroup that the mount shows
// at its top (a container's own, say).
struct Hierarchy {
    bool v1 = false;
    std::string cgroup;
    std::string mount;
    std::string top;
};

// From the lines "ID:CONTROLLERS:PATH": the one of cgroup v2 has no controllers.
void FindCgroups(Hierarchy &v2, Hierarchy &v1)
{
    std::string text = Contents(kOwnCgroups);
    std::string_view rest = text;
    while (!rest.empty()) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        size_t first = line.find(':');
        size_t second = line.find(':', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos)
            continue;
        std::string_view controllers = line.substr(first + 1, second - first - 1);
        std::string_view path = line.substr(second + 1);
        if (controllers.empty())
            v2.cgroup = path;
        else if (HasItem(controllers, kCpuController))
            v1.cgroup = path;
    }
}

// From the lines of mountinfo: "ID PARENT DEVICE TOP MOUNT OPTIONS [OPTIONAL...] - TYPE
// SOURCE SUPEROPTIONS"; cgroup v1's mount of the cpu controller names it among the last.
void FindMounts(Hierarchy &v2, Hierarchy &v1)
{
    std::string text = Contents(kMounts);
    std::string_view rest = text;
    while (!rest.empty()) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        size_t dash = line.find(" - ");
        if (dash == std::string_view::npos)
            continue;
        std::vector<std::string_view> head = Words(line.substr(0, dash));
        std::vector<std::string_view> tail = Words(line.substr(dash + 3));
        if (head.size() < 5 || tail.size() < 3)
            continue;
        Hierarchy *h = tail[0] == "cgroup2"                                      ? &v2
                       : tail[0] == "cgroup" && HasItem(tail[2], kCpuController) ? &v1
                                                                                 : nullptr;
        if (h != nullptr && h->mount.empty()) {
            h->top = head[3];
            h->mount = head[4];
        }
    }
}

// The folder of the process's cgroup: in a container, the mount's top is often the
// container's cgroup, which /proc/self/cgroup names from the host's root. Where the cgroup
// lies outside what the mount shows, the mount's top stands for it.
std::string CgroupFolder(const Hierarchy &h)
{
    std::string_view path = h.cgroup;
    std::string_view top = h.top;
    if (top == "/")
        top = {};
    if (path.substr(0, top.size()) != top || (path.size() > top.size() && path[top.size()] != '/'))
        return h.mount;
    path.remove_prefix(top.size());
    return h.mount + std::string(path == "/" ? "" : path);
}

int QuotaIn(const Hierarchy &h, const std::string &folder)
{
    if (h.v1)
        return QuotaCpus(Contents(folder + kQuotaV1), Contents(folder + kPeriodV1));
    return QuotaCpus(Contents(folder + kQuotaV2));
}

// A cgroup's quota bounds those below it, so the smallest from the process's cgroup up to
// the top of the mount counts.
int QuotaOf(const Hierarchy &h)
{
    if (h.cgroup.empty() || h.mount.empty())
        return kNoQuota;
    int cpus = kNoQuota;
    std::string folder = CgroupFolder(h);
    for (;;) {
        cpus = std::min(cpus, QuotaIn(h, folder));
        size_t slash = folder.rfind('/');
        if (folder.size() <= h.mount.size() || slash == std::string::npos)
            return cpus;
        folder.erase(slash);
    }
}

int Quota()
{
    Hierarchy v2;
    Hierarchy v1;
    v1.v1 = true;
    FindCgroups(v2, v1);
    FindMounts(v2, v1);
    return std::min(QuotaOf(v2), QuotaOf(v1));
}

int Affinity()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

#elif defined(_WIN32)

int Quota()
{
    return kNoQuota;
}

int Affinity()
{
    DWORD_PTR process;
    DWORD_PTR system;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        return static_cast<int>(std::thread::hardware_concurrency());
    int cpus = 0;
    for (; process != 0; process &= process - 1)
        cpus++;
    return cpus;
}

#endif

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
    BoundArenas();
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
    Started += started;
    return started;
}

void JoinThreads(std::vector<pthread_t> &threads)
{
    for (pthread_t t : threads)
        pthread_join(t, nullptr);
    threads.clear();
}

long ThreadsStarted()
{
    return Started;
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
