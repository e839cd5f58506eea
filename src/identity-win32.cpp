// An input file's opening and identity on Windows: a UTF-8 name opened through the wide API,
// and the volume, file index, size and change time of the open handle.
#include "identity.h"

#include <cerrno>
#include <string>

#include <io.h>
#include <windows.h>

namespace {

// The name in UTF-16, or empty where it is no UTF-8.
std::wstring Wide(const char *name)
{
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, &wide[0], n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

uint64_t Joined(DWORD high, DWORD low)
{
    return uint64_t{high} << 32 | low;
}

} // namespace

FILE *OpenInput(const char *name)
{
    std::wstring wide = Wide(name);
    return wide.empty() ? fopen(name, "rb") : _wfopen(wide.c_str(), L"rb");
}

int IdentityOf(FILE *in, FileIdentity &identity)
{
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)));
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return EIO;
    identity.device = info.dwVolumeSerialNumber;
    identity.number = Joined(info.nFileIndexHigh, info.nFileIndexLow);
    identity.size = Joined(info.nFileSizeHigh, info.nFileSizeLow);
    // The change time counts metadata changes too; where the file system keeps none, the
    // last write's time stands for it. Both count 100 nanoseconds.
    FILE_BASIC_INFO basic;
    uint64_t changed =
        Joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
        basic.ChangeTime.QuadPart != 0)
        changed = static_cast<uint64_t>(basic.ChangeTime.QuadPart);
    identity.changed = static_cast<int64_t>(changed / 10000000);
    identity.changedNanoseconds = static_cast<int64_t>(changed % 10000000 * 100);
    return 0;
}
