// The console on Windows: UTF-8 text shown as written on the console, the command line's
// UTF-16 and the console's own key presses.
#include "console.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include <conio.h>
#include <windows.h>

#include <shellapi.h>

namespace {

// Bytes that the pipe to the console holds, and that the relay reads, converts and writes at a
// time: console writes of a few thousand characters keep old consoles within their limits.
constexpr DWORD kPipeBytes = 1 << 16;
constexpr DWORD kRelayBytes = 4096;

// The relay of the standard streams to the console, for the handler at the end of the run.
HANDLE Console;
HANDLE Pipe;
HANDLE Relay;
bool RelaysErrors;

// The length of the start of text that ends with a whole UTF-8 sequence: a sequence that a
// read cut waits for the rest of it.
size_t Whole(const std::string &text)
{
    size_t at = text.size();
    for (size_t back = 1; back <= 3 && back <= text.size(); back++) {
        unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > back)
            at = text.size() - back;
        break;
    }
    return at;
}

void Show(const std::string &text)
{
    if (text.empty())
        return;
    int n = static_cast<int>(text.size());
    std::wstring wide(static_cast<size_t>(n), L'\0');
    int chars = MultiByteToWideChar(CP_UTF8, 0, text.data(), n, &wide[0], n);
    DWORD written;
    if (chars > 0)
        WriteConsoleW(Console, wide.data(), static_cast<DWORD>(chars), &written, nullptr);
}

DWORD WINAPI RelayText(void *)
{
    std::string pending;
    std::vector<char> block(kRelayBytes);
    DWORD n;
    while (ReadFile(Pipe, block.data(), kRelayBytes, &n, nullptr) && n > 0) {
        pending.append(block.data(), n);
        size_t whole = Whole(pending);
        Show(pending.substr(0, whole));
        pending.erase(0, whole);
    }
    Show(pending);
    return 0;
}

// The streams' last bytes reach the console before the program ends.
void EndRelay()
{
    fflush(stdout);
    fflush(stderr);
    _close(1);
    if (RelaysErrors)
        _close(2);
    WaitForSingleObject(Relay, INFINITE);
}

bool IsConsole(HANDLE h)
{
    DWORD mode;
    return GetConsoleMode(h, &mode) != 0;
}

} // namespace

// The C library writes bytes to a console in the system's ANSI code page, or byte by byte,
// where UTF-8 sequences fall apart; the console's own UTF-16 writing shows every character. So
// standard output, and standard error on the same console, write into a pipe, whose text a
// thread of its own converts and writes to the console. A redirected stream is left as it is.
void OpenStandardStreams()
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE self = GetCurrentProcess();
    HANDLE write;
    // The standard output's own handle is closed when the pipe takes its place.
    if (!IsConsole(out) ||
        !DuplicateHandle(self, out, self, &Console, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return;
    if (!CreatePipe(&Pipe, &write, nullptr, kPipeBytes)) {
        CloseHandle(Console);
        return;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_TEXT);
    if (fd == -1) {
        CloseHandle(write);
        CloseHandle(Pipe);
        return;
    }
    Relay = CreateThread(nullptr, 0, RelayText, nullptr, 0, nullptr);
    if (Relay == nullptr) {
        _close(fd);
        CloseHandle(Pipe);
        return;
    }
    RelaysErrors = IsConsole(GetStdHandle(STD_ERROR_HANDLE));
    _dup2(fd, 1);
    if (RelaysErrors)
        _dup2(fd, 2);
    _close(fd);
    atexit(EndRelay);
}

// Windows has no SIGPIPE.
void SurviveClosedPipe()
{
}

std::string Utf8Argument(char **argv, int i)
{
    int n = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &n);
    std::string text = argv[i];
    if (wide != nullptr && i < n) {
        int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        text.assign(bytes > 0 ? bytes : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &text[0], bytes, nullptr, nullptr);
        text.pop_back();
    }
    LocalFree(wide);
    return text;
}

void WaitForKey()
{
    fflush(stdout);
    DWORD mode;
    if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
        _getch();
        return;
    }
    setvbuf(stdin, nullptr, _IONBF, 0);
    getchar();
}
