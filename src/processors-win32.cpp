// The processors that a run may take on Windows: those of its affinity mask; a job's CPU rate
// limit is not looked at.
#include "processors.h"

#include "tasks.h"

#include <thread>

#include <windows.h>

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
