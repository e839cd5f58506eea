// The console on POSIX systems: the standard streams, SIGPIPE, and a wait that on a terminal
// takes one key press without Enter and gives the terminal back as it was.
#include "console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The signals that end a run at a terminal; each restores the terminal's mode first.
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The terminal's mode and the signals' actions from before the wait, for the handler to
// restore: a signal handler can reach nothing else.
struct termios Saved;
struct sigaction Before[kSignalCount];

void RestoreTerminal()
{
    tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
}

// Restores the terminal, then ends the run by the same signal as it would have ended without
// the wait, so that the caller still sees it.
void RestoreAndRaise(int sig)
{
    RestoreTerminal();
    for (int i = 0; i < kSignalCount; i++)
        if (kSignals[i] == sig)
            sigaction(sig, &Before[i], nullptr);
    raise(sig);
}

// A signal that the run was started to ignore, as under nohup, stays ignored.
void CatchSignals()
{
    for (int i = 0; i < kSignalCount; i++) {
        sigaction(kSignals[i], nullptr, &Before[i]);
        if (Before[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = RestoreAndRaise;
        action.sa_flags = SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, nullptr);
    }
}

void ReleaseSignals()
{
    for (int i = 0; i < kSignalCount; i++)
        sigaction(kSignals[i], &Before[i], nullptr);
}

// Non-canonical input hands over each byte as it is typed, VMIN 1 at least one; without echo
// the key press leaves no trace on the screen. The signals of Ctrl+C and Ctrl+\ still work.
bool OneKeyMode()
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &Saved) != 0)
        return false;
    struct termios raw = Saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    CatchSignals();
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0)
        return true;
    ReleaseSignals();
    return false;
}

} // namespace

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

// The terminal's calls leave errno as it was: a failed write to standard output is yet to be
// reported with its reason.
void WaitForKey()
{
    fflush(stdout);
    setvbuf(stdin, nullptr, _IONBF, 0);
    int err = errno;
    bool terminal = OneKeyMode();
    errno = err;
    getchar();
    err = errno;
    if (terminal) {
        RestoreTerminal();
        ReleaseSignals();
    }
    errno = err;
}
