// The processors that a run may take on a POSIX system that is neither Linux nor Windows: the
// processors online, as the system has no affinity mask or CPU quota that POSIX names.
#include "processors.h"

#include "tasks.h"

#include <thread>

#include <unistd.h>

int Quota()
{
    return kNoQuota;
}

int Affinity()
{
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0)
        return static_cast<int>(online);
    return static_cast<int>(std::thread::hardware_concurrency());
}
