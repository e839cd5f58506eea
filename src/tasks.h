// Threads: how many a run may take, how they are started, and numbered tasks run on them.
#ifndef TALLIVOX_TASKS_H
#define TALLIVOX_TASKS_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <pthread.h>

// A CPU quota that sets no limit.
constexpr int kNoQuota = INT_MAX;

// The whitespace-separated words of a text.
std::vector<std::string_view> Words(std::string_view text);
// The CPUs that a cgroup v2 cpu.max text ("150000 100000": a quota and its period, in
// microseconds) allows, rounded up; kNoQuota for "max" and for a text that is not one.
int QuotaCpus(std::string_view cpuMax);
// The same from the texts of cgroup v1's cpu.cfs_quota_us, -1 for none, and cpu.cfs_period_us.
int QuotaCpus(std::string_view quota, std::string_view period);
// The processors that the program may run on: those of its affinity mask (taskset limits
// them), or fewer where a CPU quota of its cgroup or of one above (as docker --cpus sets)
// allows fewer.
int Processors();
// The threads for a data base of this size: one for a small one, which then starts no thread,
// else one for each processor of the affinity mask, but no more than a CPU quota of quota
// CPUs allows.
int ThreadsFor(uint64_t bytes, int quota);
// The same on the processors that the program may run on.
int ThreadsFor(uint64_t bytes);

// Starts up to n threads that each run work(arg), with a stack of a fixed size, and adds
// them to threads; stops at the first that the system refuses, for want of memory or of
// threads. Returns the number started.
int StartThreads(std::vector<pthread_t> &threads, int n, void *(*work)(void *), void *arg);
// Waits for the threads to end, and empties the list.
void JoinThreads(std::vector<pthread_t> &threads);

// Runs task(0) to task(tasks - 1) on up to threads threads, this one included; returns 0 or
// the errno value of a failed task, ENOMEM where memory ran out. One thread or one task
// starts no thread, and a thread that cannot be started leaves its share to the others.
int RunTasks(int threads, size_t tasks, const std::function<int(size_t)> &task);

#endif
