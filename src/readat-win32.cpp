// Positional reads of an open file on Windows: ReadFile at an offset, which leaves the file's
// own position alone.
#include "readat.h"

#include <cerrno>

#include <io.h>
#include <sys/stat.h>
#include <windows.h>

int ReadOnce(FILE *in, uint64_t offset, char *buffer, size_t n, size_t &got)
{
    got = 0;
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)));
    OVERLAPPED at{};
    // Offset 0x100000010 becomes 0x10 here and 1 in OffsetHigh.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    // A DWORD holds 32 bits, so a larger n is capped at 1 GB rather than losing its high bits;
    // ReadAt asks for the rest.
    DWORD want = n > (1u << 30) ? 1u << 30 : static_cast<DWORD>(n);
    if (ReadFile(file, buffer, want, &read, &at)) {
        got = read;
        return 0;
    }
    DWORD err = GetLastError();
    // A read at the end may fail with this error; got is still 0, which ReadAt takes as the end.
    if (err == ERROR_HANDLE_EOF)
        return 0;
    return err == ERROR_ACCESS_DENIED || err == ERROR_LOCK_VIOLATION ? EACCES : EIO;
}

uint64_t FileSize(FILE *in)
{
    struct _stat64 st;
    // SplitAtLines takes size 0 as unknown and reads to kToEnd.
    if (_fstat64(_fileno(in), &st) != 0 || (st.st_mode & S_IFMT) != S_IFREG)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool Positional(FILE *in)
{
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)))) == FILE_TYPE_DISK;
}
