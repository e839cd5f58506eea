// The run's temporary output files on POSIX systems: created exclusively, removed by the
// handler of the signals that end a run, and renamed over the files that they replace under a
// lock of their folder.
#include "outfile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// The pause between tries for a taken lock: a placing takes a few, as the rename over the
// previous report frees its blocks, and runs waiting for one another take their turns at once.
constexpr int kPauseMs = 1;

// Removes the run's temporary files, then ends the run by the same signal, so that the
// caller still sees it.
void RemoveTemps(int sig)
{
    for (int s = 0; s < kOutputs; s++)
        if (Live[s])
            unlink(Temp[s]);
    raise(sig);
}

} // namespace

uint64_t ProcessId()
{
    return static_cast<uint64_t>(getpid());
}

// A signal that the run was started to ignore, as under nohup, stays ignored. A write past
// the file-size limit fails instead of killing the run, which then says so and removes its
// temporary file.
void CatchSignals()
{
    static bool caught;
    if (caught)
        return;
    caught = true;
    signal(SIGXFSZ, SIG_IGN);
    for (int sig : kSignals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveTemps;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

static_assert(sizeof(sigset_t) <= sizeof Guard::saved, "a guard holds a signal mask");

// Only the thread that writes the output runs while a guard holds.
Guard::Guard()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals)
        sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t *>(saved));
}

Guard::~Guard()
{
    pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t *>(saved), nullptr);
}

// O_EXCL creates the file or fails; it never opens one that is there, nor follows a link.
FILE *CreateTemp(int slot)
{
    int fd = open(Temp[slot], O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd == -1)
        return nullptr;
    Live[slot] = true;
    FILE *file = fdopen(fd, "w");
    if (file == nullptr)
        close(fd);
    return file;
}

// The system's line ends are the text's own.
bool WriteLines(FILE *file, const char *text, size_t n)
{
    return fwrite(text, 1, n, file) == n;
}

// An empty file that holds a name for the run; false, with errno set, where the name is taken.
bool Reserve(const char *name)
{
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd == -1)
        return false;
    close(fd);
    return true;
}

// In a sticky folder another user's file can be neither moved nor replaced.
bool Rename(const char *from, const char *to)
{
    return rename(from, to) == 0;
}

bool InTheWay(const char *name)
{
    struct stat st;
    // A link is replaced by the rename, whatever it points to.
    if (lstat(name, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    errno = EISDIR;
    return true;
}

// The folder itself is locked, with flock, so that there is no lock file to plant a link at, to
// leave behind or to find stale: the lock goes with the process however it ends. It needs a
// folder that the user may read; on NFS it holds among the runs of one machine only, since
// Linux keeps a folder's flock on the client. Polling lets the wait end after kLockWaitMs.
FolderLock::FolderLock(bool wanted) : held(-1)
{
    if (!wanted)
        return;
    int err = errno;
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd == -1) {
        errno = err;
        return;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            held = fd;
            break;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) {
            close(fd);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
    errno = err;
}

// Closing the folder releases its lock.
FolderLock::~FolderLock()
{
    if (held == -1)
        return;
    int err = errno;
    close(static_cast<int>(held));
    errno = err;
}
