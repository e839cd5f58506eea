// The tallivox program: reads paperdb.dat and writes the statistics report tallivox.dat.
#include "tables.h"

#include <cerrno>
#include <cstring>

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
    fprintf(stderr, "tallivox: %s: %s\n", file, ErrorText(err));
    return 1;
}

int ReadAndReport()
{
    if (!ReadStringTable())
        return Fail(kDataBaseName);
    if (!PrintCPS())
        return Fail(kReportName);
    fputs(kDone, stdout);
    return 0;
}

void WaitForKey()
{
    fflush(stdout);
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
    InitCPS();
    int status = ReadAndReport();
    fputs(kPressKey, stdout);
    WaitForKey();
    return CheckConsole(status);
}
