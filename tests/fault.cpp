// Test shim preloaded into the program: fails one allocation of the run, raises a signal
// while an output file is still being written, finds names taken or refuses renames, as the
// environment asks.
//
//   TALLIVOX_FAIL_ALLOCATION=N  the Nth allocation, counted from the program's start, fails
//   TALLIVOX_SIGNAL=SIG         signal SIG is raised as the program closes a file it wrote
//   TALLIVOX_RENAME_SIGNAL=SIG  signal SIG is raised as the program renames a file
//   TALLIVOX_NAMES_TAKEN=N      the first N files created exclusively exist already
//   TALLIVOX_REFUSE_RENAMES=N,M...  the Nth, the Mth... rename of the run (from 1, up to 63)
//                               fails with EPERM, as in another user's sticky folder
//   TALLIVOX_REWRITE_READ=N     before the Nth positional read of the run (pread, from 1), the
//   TALLIVOX_REWRITE_WITH=FILE  file read is rewritten in place with the bytes of FILE
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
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
std::atomic<long> ReadsToRewrite{0};
const char *RewriteWith;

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
    if (const char *list = getenv("TALLIVOX_REFUSE_RENAMES"))
        for (char *end; *list != '\0'; list = *end == ',' ? end + 1 : end) {
            long n = strtol(list, &end, 10);
            if (end == list)
                break;
            if (n > 0 && n < 64)
                Refused |= uint64_t{1} << n;
        }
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
    return next(from, to);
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

} // namespace

extern "C" ssize_t pread(int fd, void *buffer, size_t n, off_t offset)
{
    using Pread = ssize_t (*)(int, void *, size_t, off_t);
    static Pread next = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
    if (ReadsToRewrite.load(std::memory_order_relaxed) > 0 && ReadsToRewrite.fetch_sub(1) == 1)
        Rewrite(fd);
    return next(fd, buffer, n, offset);
}
