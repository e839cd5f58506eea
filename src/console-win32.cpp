// The console on Windows: the command line's UTF-16 and the console's own key presses.
#include "console.h"

#include <cstdio>

#include <conio.h>
#include <windows.h>

#include <shellapi.h>

// The standard streams are left as the program was started with them, and Windows has no
// SIGPIPE.
void OpenStandardStreams()
{
}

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
