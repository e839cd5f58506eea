// Numbered tasks run on a number of threads, with failures returned rather than thrown.
#ifndef TALLIVOX_TASKS_H
#define TALLIVOX_TASKS_H

#include <cstddef>
#include <functional>

// Runs task(0) to task(tasks - 1) on up to threads threads, this one included; returns 0 or
// the errno value of a failed task, ENOMEM where memory ran out. One thread or one task
// starts no thread, and a thread that cannot be started leaves its share to the others.
int RunTasks(int threads, size_t tasks, const std::function<int(size_t)> &task);

#endif
