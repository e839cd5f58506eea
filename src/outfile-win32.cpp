// The run's temporary output files on Windows: created shareable for deletion, removed by the
// console's control handler, and renamed over the files that they replace under a lock of
// their folder.
#include "outfile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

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

// A folder's lock is a mutex named after the folder's volume and file number, the same
// whichever path, drive letter or short name leads to it, in the namespace of every session.
constexpr const char *kMutexFormat = "Global\\tallivox.%08lx.%08lx%08lx";
constexpr size_t kMutexNameSize = 64;

// The name of the current folder's lock; false where the folder cannot be opened.
bool MutexName(char (&name)[kMutexNameSize])
{
    HANDLE folder = CreateFileA(".", FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(folder, &info) != 0;
    CloseHandle(folder);
    if (known)
        snprintf(name, sizeof name, kMutexFormat, info.dwVolumeSerialNumber, info.nFileIndexHigh,
                 info.nFileIndexLow);
    return known;
}

// The bytes of text given their line ends at a time.
constexpr size_t kLinesChunk = 1 << 14;

// Writes all of bytes to the file's handle, each short write followed by one of the rest; a
// write that writes nothing without a reason is a full disk, as the C library takes it.
bool WriteAllOf(HANDLE file, const char *bytes, size_t n)
{
    while (n > 0) {
        DWORD written = 0;
        if (!WriteFile(file, bytes, static_cast<DWORD>(n), &written, nullptr)) {
            errno = ErrnoOf(GetLastError());
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes += written;
        n -= written;
    }
    return true;
}

} // namespace

uint64_t ProcessId()
{
    return GetCurrentProcessId();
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

Guard::Guard()
{
    EnterCriticalSection(&Lock);
}

Guard::~Guard()
{
    LeaveCriticalSection(&Lock);
}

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
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd == -1) {
        CloseHandle(h);
        return nullptr;
    }
    FILE *file = _fdopen(fd, "wb");
    if (file == nullptr)
        _close(fd);
    return file;
}

// The C library's text mode fails a write that the system made short, as wine's does on a full
// disk, with EINVAL, whatever the reason; the system's own writes give its reason, such as
// ENOSPC. The line ends are made here as text mode makes them, LF to CR LF, and the stream's
// buffer stays empty.
bool WriteLines(FILE *file, const char *text, size_t n)
{
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    char chunk[kLinesChunk];
    size_t used = 0;
    for (size_t i = 0; i < n; i++) {
        if (used + 2 > sizeof chunk) {
            if (!WriteAllOf(h, chunk, used))
                return false;
            used = 0;
        }
        if (text[i] == '\n')
            chunk[used++] = '\r';
        chunk[used++] = text[i];
    }
    return WriteAllOf(h, chunk, used);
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

bool InTheWay(const char *name)
{
    struct stat st;
    if (stat(name, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    errno = EACCES;
    return true;
}

// The wait is outside the guard, so that the console's handler can still remove the temporary
// files meanwhile. A mutex that another program made and denies to the run, or holds past the
// wait, is not held. One whose holder ended without releasing it is the run's all the same.
FolderLock::FolderLock(bool wanted) : held(-1)
{
    if (!wanted)
        return;
    int err = errno;
    char name[kMutexNameSize];
    HANDLE mutex = MutexName(name) ? CreateMutexA(nullptr, FALSE, name) : nullptr;
    if (mutex != nullptr) {
        DWORD got = WaitForSingleObject(mutex, kLockWaitMs);
        if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED)
            held = reinterpret_cast<intptr_t>(mutex);
        else
            CloseHandle(mutex);
    }
    errno = err;
}

FolderLock::~FolderLock()
{
    if (held == -1)
        return;
    int err = errno;
    HANDLE mutex = reinterpret_cast<HANDLE>(held);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    errno = err;
}
