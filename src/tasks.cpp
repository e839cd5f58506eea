// Numbered tasks run on a number of threads, with failures returned rather than thrown.
#include "tasks.h"

#include <atomic>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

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

} // namespace

int RunTasks(int threads, size_t tasks, const std::function<int(size_t)> &task)
{
    std::atomic<size_t> next{0};
    std::atomic<int> failure{0};
    auto work = [&] {
        for (size_t i; (i = next++) < tasks;) {
            int err = Attempt(task, i);
            int none = 0;
            if (err != 0)
                failure.compare_exchange_strong(none, err);
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (size_t k = 1; k < static_cast<size_t>(threads) && k < tasks; k++)
            helpers.emplace_back(work);
    } catch (const std::exception &) {
        // Fewer threads do the same work.
    }
    work();
    for (std::thread &t : helpers)
        t.join();
    return failure;
}
