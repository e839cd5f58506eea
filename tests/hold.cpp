// Test helper of the Windows build: holds a file open as some viewers and editors do, sharing
// only its reading, while it runs a command, and returns the command's exit status.
//
//   hold.exe FILE COMMAND [ARGUMENT...]
//
// The arguments are passed on as they are, so they must hold no blank.
#include <windows.h>

#include <cstdio>
#include <process.h>

namespace {

// The status of the helper's own failures, which no run of the program has.
constexpr int kHelperFailed = 125;

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fputs("usage: hold FILE COMMAND [ARGUMENT...]\n", stderr);
        return kHelperFailed;
    }
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "hold: %s: cannot open it (error %lu)\n", argv[1], GetLastError());
        return kHelperFailed;
    }
    intptr_t status = _spawnv(_P_WAIT, argv[2], argv + 2);
    CloseHandle(file);
    if (status == -1) {
        fprintf(stderr, "hold: %s: cannot run it\n", argv[2]);
        return kHelperFailed;
    }
    return static_cast<int>(status);
}
