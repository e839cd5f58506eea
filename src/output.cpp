// Output files that replace their previous versions whole, through a temporary file of the run's
// own, all of them or none.
#include "output.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

// The report and the page can be open at the same time.
constexpr int kOutputs = 2;
// A temporary name is the output's name, a dot, random letters and ".tmp": a run that is
// killed outright leaves a file that says where it came from and collides with nothing.
constexpr int kRandomLetters = 10;
constexpr const char *kTempEnding = ".tmp";
constexpr size_t kTempSize = 64;
// Names that other files already have, before the run gives up.
constexpr int kAttempts = 100;
constexpr const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The temporary files that exist, for the signal handler to remove. A name is complete
// before its entry is marked live, and it is written again only after the mark is cleared.
char Temp[kOutputs][kTempSize];
std::atomic<bool> Live[kOutputs];
// The entries held by an output, open or not yet placed.
bool Taken[kOutputs];
// Per entry, the name that an output's previous version is moved aside to while the outputs
// are placed, with the signals held: never one for the handler to remove.
char Aside[kOutputs][kTempSize];

uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// A name that differs from run to run and from call to call. Safety does not rest on it: the
// file is created exclusively, so a name that is taken, by chance or by someone who guessed
// it, is skipped for the next.
uint64_t Unique()
{
    static uint64_t counter;
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    int local;
#ifdef _WIN32
    uint64_t pid = GetCurrentProcessId();
#else
    uint64_t pid = static_cast<uint64_t>(getpid());
#endif
    return Mix(static_cast<uint64_t>(now) ^ Mix(pid) ^ Mix(++counter) ^
               Mix(reinterpret_cast<uintptr_t>(&local)));
}

void NameTemp(char (&temp)[kTempSize], const char *name)
{
    uint64_t bits = Unique();
    char letters[kRandomLetters + 1];
    for (int i = 0; i < kRandomLetters; i++, bits /= sizeof kLetters - 1)
        letters[i] = kLetters[bits % (sizeof kLetters - 1)];
    letters[kRandomLetters] = '\0';
    snprintf(temp, kTempSize, "%s.%s%s", name, letters, kTempEnding);
}

#ifdef _WIN32

int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

// The console handler runs on a thread of its own. This lock makes a temporary file's
// creation and its entry in the table one step for it, and once the handler has run, no new
// temporary file is made: the process is about to end.
CRITICAL_SECTION Lock;
bool Stopping;

// Ctrl+C, Ctrl+Break and a closed console window. The file may still be open: it was made
// shareable for deletion, so it goes when the process ends, which the next handler, the
// system's, brings about.
BOOL WINAPI RemoveTemps(DWORD)
{
    EnterCriticalSection(&Lock);
    Stopping = true;
    for (int s = 0; s < kOutputs; s++)
        if (Live[s])
            DeleteFileA(Temp[s]);
    LeaveCriticalSection(&Lock);
    return FALSE;
}

void CatchSignals()
{
    static bool caught;
    if (caught)
        return;
    caught = true;
    InitializeCriticalSection(&Lock);
    SetConsoleCtrlHandler(RemoveTemps, TRUE);
}

struct Guard {
    Guard()
    {
        EnterCriticalSection(&Lock);
    }
    ~Guard()
    {
        LeaveCriticalSection(&Lock);
    }
};

FILE *CreateTemp(int slot)
{
    if (Stopping) {
        errno = EINTR;
        return nullptr;
    }
    HANDLE h = CreateFileA(Temp[slot], GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return nullptr;
    }
    Live[slot] = true;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_TEXT);
    if (fd == -1) {
        CloseHandle(h);
        return nullptr;
    }
    FILE *file = _fdopen(fd, "w");
    if (file == nullptr)
        _close(fd);
    return file;
}

// An empty file that holds a name for the run; false, with errno set, where the name is taken.
bool Reserve(const char *name)
{
    if (Stopping) {
        errno = EINTR;
        return false;
    }
    HANDLE h =
        CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return false;
    }
    CloseHandle(h);
    return true;
}

// rename() on Windows refuses to replace an existing file. A file that another program holds
// open without sharing its deletion can be neither moved nor replaced.
bool Rename(const char *from, const char *to)
{
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING))
        return true;
    errno = ErrnoOf(GetLastError());
    return false;
}

#else

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the run's temporary files, then ends the run by the same signal, so that the
// caller still sees it.
void RemoveTemps(int sig)
{
    for (int s = 0; s < kOutputs; s++)
        if (Live[s])
            unlink(Temp[s]);
    raise(sig);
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

// Holds the signals back while a temporary file and its entry in the table change together.
// Only the thread that writes the output runs then.
struct Guard {
    sigset_t old;
    Guard()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kSignals)
            sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &old);
    }
    ~Guard()
    {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
};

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

#endif

void Forget(int slot)
{
    Live[slot] = false;
    Taken[slot] = false;
}

void RemoveTemp(int slot)
{
    int err = errno;
    Guard guard;
    remove(Temp[slot]);
    Forget(slot);
    errno = err;
}

// A directory in an output's place would be moved aside as a file is, or refused with a
// reason that names the move; it is looked for before any output is placed, and errno
// becomes what a rename over it sets.
bool InTheWay(const char *name)
{
    struct stat st;
#ifdef _WIN32
    if (stat(name, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    errno = EACCES;
#else
    // A link is replaced by the rename, whatever it points to.
    if (lstat(name, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    errno = EISDIR;
#endif
    return true;
}

// Where an output stands while the outputs are placed.
struct Exchange {
    bool aside;  // its previous version is under its name in Aside
    bool placed; // its temporary file is in its place
};

// Moves an output's previous version, if there is one, to a name of the run's own, which is
// held first by an empty file of its own, so that the move replaces nothing of anyone else.
// False, with errno set and nothing moved, when the move is refused.
bool MoveAside(const Output &out, Exchange &ex)
{
    char(&aside)[kTempSize] = Aside[out.slot];
    for (int attempt = 0;; attempt++) {
        NameTemp(aside, out.name);
        if (Reserve(aside))
            break;
        if (errno != EEXIST || attempt + 1 == kAttempts)
            return false;
    }
    ex.aside = Rename(out.name, aside);
    if (ex.aside)
        return true;
    int err = errno;
    remove(aside);
    errno = err;
    return err == ENOENT;
}

bool Put(const Output &out, Exchange &ex)
{
    ex.placed = Rename(Temp[out.slot], out.name);
    if (ex.placed)
        Forget(out.slot);
    return ex.placed;
}

void RemoveAsides(Output *const *outs, int n, const Exchange *ex)
{
    for (int i = 0; i < n; i++)
        if (ex[i].aside)
            remove(Aside[outs[i]->slot]);
}

// Puts back an output's previous version, or takes away its new file where it had none;
// false, with errno set, where the previous version stays aside.
bool PutBack(const Output &out, const Exchange &ex)
{
    if (ex.aside && Rename(Aside[out.slot], out.name))
        return true;
    int err = errno;
    if (ex.placed)
        remove(out.name);
    errno = err;
    return !ex.aside;
}

// After a refused rename, every output is put back as it was, and the temporary files are
// removed. Returns the file to name: the one refused, with its errno kept, or, where a
// previous version could not be put back, the name it stays under, with that errno.
const char *Undo(Output *const *outs, int n, const Exchange *ex, const char *failed)
{
    int err = errno;
    for (int i = n - 1; i >= 0; i--) {
        if (!PutBack(*outs[i], ex[i])) {
            failed = Aside[outs[i]->slot];
            err = errno;
        }
        if (!ex[i].placed)
            RemoveTemp(outs[i]->slot);
    }
    errno = err;
    return failed;
}

int FreeSlot()
{
    for (int s = 0; s < kOutputs; s++)
        if (!Taken[s]) {
            Taken[s] = true;
            return s;
        }
    return -1;
}

} // namespace

bool OpenOutput(Output &out, const char *name)
{
    if (strlen(name) + kRandomLetters + strlen(kTempEnding) + 2 > kTempSize) {
        errno = ENAMETOOLONG;
        return false;
    }
    out = Output{name, FreeSlot(), nullptr};
    if (out.slot < 0) {
        errno = EMFILE;
        return false;
    }
    CatchSignals();
    for (int attempt = 0; attempt < kAttempts; attempt++) {
        Guard guard;
        NameTemp(Temp[out.slot], name);
        out.file = CreateTemp(out.slot);
        if (out.file != nullptr)
            return true;
        if (Live[out.slot]) {
            RemoveTemp(out.slot);
            return false;
        }
        if (errno != EEXIST)
            break;
    }
    int err = errno;
    Forget(out.slot);
    errno = err;
    return false;
}

bool FinishOutput(Output &out)
{
    bool ok = fflush(out.file) == 0 && !ferror(out.file);
    int err = ok ? 0 : errno != 0 ? errno : EIO;
    if (fclose(out.file) != 0 && ok) {
        ok = false;
        err = errno;
    }
    out.file = nullptr;
    errno = err;
    return ok;
}

const char *PlaceOutputs(Output *const *outs, int n)
{
    Guard guard;
    const char *failed = nullptr;
    for (int i = 0; i < n && failed == nullptr; i++)
        if (InTheWay(outs[i]->name))
            failed = outs[i]->name;
    Exchange ex[kOutputs] = {};
    for (int i = 1; i < n && failed == nullptr; i++)
        if (!MoveAside(*outs[i], ex[i]) || !Put(*outs[i], ex[i]))
            failed = outs[i]->name;
    if (failed == nullptr && !Put(*outs[0], ex[0]))
        failed = outs[0]->name;
    if (failed == nullptr) {
        RemoveAsides(outs, n, ex);
        return nullptr;
    }
    return Undo(outs, n, ex, failed);
}

void DiscardOutput(Output &out)
{
    if (out.file != nullptr) {
        int err = errno;
        fclose(out.file);
        out.file = nullptr;
        errno = err;
    }
    RemoveTemp(out.slot);
}
