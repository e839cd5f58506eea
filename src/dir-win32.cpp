// What a folder holds, through Windows' wide calls, whose names are UTF-16: they
// are converted to UTF-8 by the system, which replaces what does not convert rather than fail.
#include "dir.h"

#include <cerrno>
#include <string_view>
#include <windows.h>

namespace {

// Asks Windows about names given as UTF-8: each goes through Wide before a call, and the names
// found come back through Utf8. A failure is read from GetLastError, then sorted by Missing, for a
// path that is not there, or turned by ErrnoOf into an errno value.
std::wstring Wide(const std::string &name)
{
    const char *text = name.c_str();
    int chars = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(chars > 0 ? static_cast<size_t>(chars) : 1, L'\0');
    if (chars > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], chars);
    wide.pop_back();
    return wide;
}

std::string Utf8(const wchar_t *wide)
{
    // Given the length -1, the count includes the ending null, which pop_back takes off: "ab"
    // gives 3 bytes, then 2. On failure the text starts with one null, so pop_back still has
    // something to take and the result is empty.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? static_cast<size_t>(bytes) : 1, '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], bytes, nullptr, nullptr);
    text.pop_back();
    return text;
}

int ErrnoOf(DWORD error)
{
    return error == ERROR_ACCESS_DENIED ? EACCES : EIO;
}

bool Missing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace

bool InFolder(const char *name)
{
    return GetFileAttributesW(Wide(name).c_str()) != INVALID_FILE_ATTRIBUTES ||
           !Missing(GetLastError());
}

uint64_t SizeInFolder(const char *name)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(name).c_str(), GetFileExInfoStandard, &data))
        return 0;
    return static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

int ListFolder(const std::string &folder, std::vector<std::string> &names)
{
    names.clear();
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(Wide((folder.empty() ? "" : folder + "/") + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return Missing(error) ? 0 : ErrnoOf(error);
    }
    do {
        std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(Utf8(entry.cFileName));
    } while (FindNextFileW(find, &entry));
    // The loop ends both after the last entry and on failure, and only this code tells which. It
    // is read before FindClose, which may change it.
    DWORD error = GetLastError();
    FindClose(find);
    return error == ERROR_NO_MORE_FILES ? 0 : ErrnoOf(error);
}
