// Test shim preloaded into the program: fails one allocation of the run, raises a signal
// while an output file is still being written, finds names taken, refuses renames, or pauses
// a run in its placing until another run lets it go on, as the environment asks.
//
//   TALLIVOX_FAIL_ALLOCATION=N  the Nth allocation, counted from the program's start, fails
//   TALLIVOX_SIGNAL=SIG         signal SIG is raised as the program closes a file it wrote
//   TALLIVOX_RENAME_SIGNAL=SIG  signal SIG is raised as the program renames a file
//   TALLIVOX_NAMES_TAKEN=N      the first N files created exclusively exist already
//   TALLIVOX_REFUSE_RENAMES=N,M...  the Nth, the Mth... rename of the run (from 1, up to 63)
//                               fails with EPERM, as in another user's sticky folder
//   TALLIVOX_PAUSE=NAME,FIFO    after its rename to NAME, the run opens the named pipe FIFO to
//                               write, which shows a reader that it waits, and then to read
//                               to its end, which another program lets it do by opening FIFO
//                               to write and closing it
//   TALLIVOX_RESUME=NAME,FIFO   the run lets a run paused on FIFO go on, once: when it finds
//                               its folder locked, or else after its rename to NAME
//   TALLIVOX_LOCK_SIGNAL=SIG    signal SIG is raised when the run finds its folder locked
//   TALLIVOX_REWRITE_READ=N     before the Nth positional read of the run (pread, from 1), the
//   TALLIVOX_REWRITE_WITH=FILE  file read is rewritten in place with the bytes of FILE
//   TALLIVOX_REWRITE_NAME=NAME  with it, only the reads of the file named NAME count
//   TALLIVOX_RESERVE=WAY        each reservation of disk space fails: with WAY none as on a
//                               file system that has none (EOPNOTSUPP), every truncation then
//                               refused too (EPERM); with WAY some after it reserved what was
//                               asked (ENOSPC)
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *block, size_t size);

namespace {

// Allocations before the countdown is armed come from the loader and count for nothing.
std::atomic<long> Left{0};
int Signal;
int RenameSignal;
std::atomic<long> Taken{0};
uint64_t Refused;
int Renames;
int LockSignal;

// A rename's target and the named pipe that the run waits on, or lets another run go on by.
struct Meeting {
    const char *name = nullptr;
    const char *fifo = nullptr;
};
Meeting Pause;
Meeting Resume;
std::atomic<bool> Resumed{false};

Meeting MeetingOf(const char *setting)
{
    Meeting m;
    if (setting == nullptr)
        return m;
    const char *comma = strchr(setting, ',');
    if (comma == nullptr)
        return m;
    m.name = strndup(setting, static_cast<size_t>(comma - setting));
    m.fifo = comma + 1;
    return m;
}

void Wait(const char *fifo)
{
    int fd = open(fifo, O_WRONLY);
    if (fd != -1)
        close(fd);
    fd = open(fifo, O_RDONLY);
    if (fd == -1)
        return;
    char c;
    while (read(fd, &c, 1) > 0) {
    }
    close(fd);
}

void LetGoOn()
{
    if (Resume.fifo == nullptr || Resumed.exchange(true))
        return;
    int fd = open(Resume.fifo, O_WRONLY);
    if (fd != -1)
        close(fd);
}
std::atomic<long> ReadsToRewrite{0};
const char *RewriteWith;
const char *RewriteName;
const char *Reserve = "";

__attribute__((constructor)) void Arm()
{
    if (const char *n = getenv("TALLIVOX_FAIL_ALLOCATION"))
        Left = atol(n);
    if (const char *sig = getenv("TALLIVOX_SIGNAL"))
        Signal = atoi(sig);
    if (const char *sig = getenv("TALLIVOX_RENAME_SIGNAL"))
        RenameSignal = atoi(sig);
    if (const char *n = getenv("TALLIVOX_NAMES_TAKEN"))
        Taken = atol(n);
    if (const char *n = getenv("TALLIVOX_REWRITE_READ"))
        ReadsToRewrite = atol(n);
    RewriteWith = getenv("TALLIVOX_REWRITE_WITH");
    RewriteName = getenv("TALLIVOX_REWRITE_NAME");
    if (const char *way = getenv("TALLIVOX_RESERVE"))
        Reserve = way;
    if (const char *list = getenv("TALLIVOX_REFUSE_RENAMES"))
        for (char *end; *list != '\0'; list = *end == ',' ? end + 1 : end) {
            long n = strtol(list, &end, 10);
            if (end == list)
                break;
            if (n > 0 && n < 64)
                Refused |= uint64_t{1} << n;
        }
    Pause = MeetingOf(getenv("TALLIVOX_PAUSE"));
    Resume = MeetingOf(getenv("TALLIVOX_RESUME"));
    if (const char *sig = getenv("TALLIVOX_LOCK_SIGNAL"))
        LockSignal = atoi(sig);
}

bool Fails()
{
    if (Left.load(std::memory_order_relaxed) <= 0 || Left.fetch_sub(1) != 1)
        return false;
    errno = ENOMEM;
    return true;
}

} // namespace

extern "C" void *malloc(size_t size)
{
    return Fails() ? nullptr : __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size)
{
    return Fails() ? nullptr : __libc_calloc(count, size);
}

extern "C" void *realloc(void *block, size_t size)
{
    return Fails() ? nullptr : __libc_realloc(block, size);
}

extern "C" int fclose(FILE *file)
{
    using Close = int (*)(FILE *);
    static Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "fclose"));
    if (Signal != 0 && (fcntl(fileno(file), F_GETFL) & O_ACCMODE) == O_WRONLY)
        raise(Signal);
    return next(file);
}

extern "C" int open(const char *path, int flags, ...)
{
    using Open = int (*)(const char *, int, ...);
    static Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    va_list args;
    va_start(args, flags);
    int mode = (flags & O_CREAT) != 0 ? va_arg(args, int) : 0;
    va_end(args);
    if ((flags & O_EXCL) != 0 && Taken.load() > 0 && Taken.fetch_sub(1) > 0) {
        errno = EEXIST;
        return -1;
    }
    return next(path, flags, mode);
}

extern "C" int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static Rename next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (RenameSignal != 0)
        raise(RenameSignal);
    if (++Renames < 64 && (Refused & uint64_t{1} << Renames) != 0) {
        errno = EPERM;
        return -1;
    }
    int done = next(from, to);
    if (done != 0)
        return done;
    if (Pause.name != nullptr && strcmp(to, Pause.name) == 0)
        Wait(Pause.fifo);
    if (Resume.name != nullptr && strcmp(to, Resume.name) == 0)
        LetGoOn();
    return 0;
}

extern "C" int flock(int fd, int operation)
{
    using Flock = int (*)(int, int);
    static Flock next = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    int done = next(fd, operation);
    if (done == 0 || errno != EWOULDBLOCK)
        return done;
    if (LockSignal != 0)
        raise(LockSignal);
    LetGoOn();
    errno = EWOULDBLOCK;
    return done;
}

namespace {

// Writes the bytes of RewriteWith over the file open at fd, through a descriptor of its own.
void Rewrite(int fd)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    int to = open(path, O_WRONLY);
    FILE *from = RewriteWith != nullptr ? fopen(RewriteWith, "rb") : nullptr;
    char block[4096];
    off_t at = 0;
    for (size_t n; to >= 0 && from != nullptr && (n = fread(block, 1, sizeof block, from)) > 0;
         at += static_cast<off_t>(n))
        if (pwrite(to, block, n, at) != static_cast<ssize_t>(n))
            break;
    if (from != nullptr)
        fclose(from);
    if (to >= 0)
        close(to);
}

// Whether the reads of the file open at fd count towards the rewrite.
bool Counted(int fd)
{
    if (RewriteName == nullptr)
        return true;
    char path[64];
    char target[4096];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(path, target, sizeof target - 1);
    if (n < 0)
        return false;
    target[n] = '\0';
    const char *slash = strrchr(target, '/');
    return strcmp(slash != nullptr ? slash + 1 : target, RewriteName) == 0;
}

} // namespace

extern "C" ssize_t pread(int fd, void *buffer, size_t n, off_t offset)
{
    using Pread = ssize_t (*)(int, void *, size_t, off_t);
    static Pread next = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
    if (ReadsToRewrite.load(std::memory_order_relaxed) > 0 && Counted(fd) &&
        ReadsToRewrite.fetch_sub(1) == 1)
        Rewrite(fd);
    return next(fd, buffer, n, offset);
}

extern "C" int fallocate(int fd, int mode, off_t offset, off_t length)
{
    using Fallocate = int (*)(int, int, off_t, off_t);
    static Fallocate next = reinterpret_cast<Fallocate>(dlsym(RTLD_NEXT, "fallocate"));
    if (strcmp(Reserve, "none") == 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (strcmp(Reserve, "some") == 0) {
        next(fd, mode, offset, length);
        errno = ENOSPC;
        return -1;
    }
    return next(fd, mode, offset, length);
}

extern "C" int ftruncate(int fd, off_t length)
{
    using Ftruncate = int (*)(int, off_t);
    static Ftruncate next = reinterpret_cast<Ftruncate>(dlsym(RTLD_NEXT, "ftruncate"));
    if (strcmp(Reserve, "none") == 0) {
        errno = EPERM;
        return -1;
    }
    return next(fd, length);
}
