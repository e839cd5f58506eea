// The tallivox program: reads paperdb.dat and writes the statistics report tallivox.dat.
#include "tables.h"

#include <cerrno>
#include <cstring>
#include <new>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const char *const kStart = "Reading paperdb.dat and writing statistic to tallivox.dat ... ";
const char *const kDone = "done. ";
// The program is often started by a double click, so the console waits before it closes.
const char *const kPressKey = "Press any key to exit.\n";

// A closed standard stream would hand its number to the next file opened, and console text
// would then land in the data base or the report; /dev/null takes its place instead.
void OpenStandardStreams()
{
#ifndef _WIN32
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1)
            open("/dev/null", O_RDWR);
#endif
}

// Writes "tallivox: FILE: reason" after what the console shows so far; returns the status.
int Fail(const char *file)
{
    int err = errno;
    fflush(stdout);
    fprintf(stderr, "tallivox: %s: %s\n", file, strerror(err));
    return 1;
}

// Seeding makes the column tables; a run without the memory for them fails like any other.
bool Seeded()
{
    try {
        InitCPS();
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return false;
    }
    return true;
}

int ReadAndReport()
{
    if (!Seeded() || !ReadStringTable())
        return Fail(kDataBaseName);
    if (!PrintCPS())
        return Fail(kReportName);
    fputs(kDone, stdout);
    return 0;
}

// The wait takes exactly one byte: with standard input unbuffered, whatever follows it in a
// pipe is left to the caller.
void WaitForKey()
{
    fflush(stdout);
    setvbuf(stdin, nullptr, _IONBF, 0);
    getchar();
}

int CheckConsole(int status)
{
    if (fflush(stdout) != 0 || ferror(stdout))
        return Fail("standard output");
    return status;
}

} // namespace

int main()
{
    OpenStandardStreams();
    fputs(kStart, stdout);
    // The text has no newline, and a terminal would show it only with the next one.
    fflush(stdout);
    int status = ReadAndReport();
    fputs(kPressKey, stdout);
    WaitForKey();
    return CheckConsole(status);
}
