// The processors that a run may take on Linux: its affinity mask, and the CPU quota of its
// cgroup, of cgroup v2 or v1, or of one above it.
#include "processors.h"

#include "tasks.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

// The cgroup files of the process and of its mounts, and those of a CPU quota in a cgroup.
const char *const kOwnCgroups = "/proc/self/cgroup";
const char *const kMounts = "/proc/self/mountinfo";
const char *const kQuotaV2 = "/cpu.max";
const char *const kQuotaV1 = "/cpu.cfs_quota_us";
const char *const kPeriodV1 = "/cpu.cfs_period_us";
// The controller of cgroup v1 that holds the quota.
const char *const kCpuController = "cpu";
constexpr size_t kReadBlock = 4096;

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

} // namespace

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
