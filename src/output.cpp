// Output files that replace their previous versions whole, through a temporary file of the run's
// own: the report and the page are both written before either is placed.
#include "output.h"

#include "page.h"
#include "report.h"
#include "tables.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>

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

void NameTemp(int slot, const char *name)
{
    uint64_t bits = Unique();
    char letters[kRandomLetters + 1];
    for (int i = 0; i < kRandomLetters; i++, bits /= sizeof kLetters - 1)
        letters[i] = kLetters[bits % (sizeof kLetters - 1)];
    letters[kRandomLetters] = '\0';
    snprintf(Temp[slot], kTempSize, "%s.%s%s", name, letters, kTempEnding);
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

// rename() on Windows refuses to replace an existing file.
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

// A directory in an output's place is the one cause for which the rename of a complete file
// in a writable folder fails. It is looked for before any output is placed, so that either
// all are placed or none; errno becomes what the rename would set.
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
        NameTemp(out.slot, name);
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

Output *PlaceOutputs(Output *const *outs, int n)
{
    Guard guard;
    int failed = -1;
    for (int i = 0; i < n && failed < 0; i++)
        if (InTheWay(outs[i]->name))
            failed = i;
    int placed = 0;
    for (; failed < 0 && placed < n; placed++) {
        if (!Rename(Temp[outs[placed]->slot], outs[placed]->name)) {
            failed = placed;
            break;
        }
        Forget(outs[placed]->slot);
    }
    if (failed < 0)
        return nullptr;
    for (int i = placed; i < n; i++)
        RemoveTemp(outs[i]->slot);
    return outs[failed];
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

namespace {

// Writes and closes a temporary file; false, with errno set, when that fails.
bool Complete(Output &out, const std::function<void(Sink &)> &write)
{
    return WriteAll(out.file, write) && FinishOutput(out);
}

void Discard(Output &report, Output *page)
{
    DiscardOutput(report);
    if (page != nullptr)
        DiscardOutput(*page);
}

// Both files are complete before either replaces its previous version.
const char *WriteAndPlace(Output &report, Output *page, int threads)
{
    Statistics s;
    const char *failed = nullptr;
    if (!Complete(report, [&s, threads](Sink &out) { WriteReport(out, s, threads); }))
        failed = kReportName;
    else if (page != nullptr && !Complete(*page, [&s](Sink &out) { WritePage(out, s); }))
        failed = kPageName;
    if (failed != nullptr) {
        Discard(report, page);
        return failed;
    }
    Output *outs[] = {&report, page};
    Output *unplaced = PlaceOutputs(outs, page != nullptr ? 2 : 1);
    return unplaced != nullptr ? unplaced->name : nullptr;
}

} // namespace

const char *PrintCPS(bool withPage, int threads)
{
    Output report;
    Output page;
    if (!OpenOutput(report, kReportName))
        return kReportName;
    if (withPage && !OpenOutput(page, kPageName)) {
        DiscardOutput(report);
        return kPageName;
    }
    return WriteAndPlace(report, withPage ? &page : nullptr, threads);
}
