// The console on POSIX systems.
#include "console.h"

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

void OpenStandardStreams()
{
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1)
            open("/dev/null", O_RDWR);
}

void SurviveClosedPipe()
{
    signal(SIGPIPE, SIG_IGN);
}

std::string Utf8Argument(char **argv, int i)
{
    return argv[i];
}

void WaitForKey()
{
    fflush(stdout);
    setvbuf(stdin, nullptr, _IONBF, 0);
    getchar();
}
