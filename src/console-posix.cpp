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

// The signals that end a run at a terminal, which restore the terminal's mode first, and those
// of job control: Ctrl+Z stops the run with the terminal's mode restored, and the wait takes
// its own mode again when the run continues, also after a SIGSTOP, which cannot be caught.
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The bytes that one key press sends at most, and the tenths of a second of quiet after a byte
// that end it: a terminal sends an arrow key's ESC [ A, or the bytes of a UTF-8 character, at
// once, so they all come in the read that the first of them ends.
constexpr cc_t kKeyBytes = 64;
constexpr cc_t kKeyQuiet = 1;

// The terminal's mode from before the wait and that of the wait, whether the wait holds the
// terminal, and the signals' actions from before the wait and those of the wait, for the
// handlers: a signal handler can reach nothing else.
struct termios Saved;
struct termios Wait;
volatile sig_atomic_t Waiting;
struct sigaction Before[kSignalCount];
struct sigaction During[kSignalCount];

int SlotOf(int sig)
{
    int i = 0;
    while (kSignals[i] != sig)
        i++;
    return i;
}

void RestoreTerminal()
{
    tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
}

// Restores the terminal, then ends the run by the same signal as it would have ended without
// the wait, so that the caller still sees it.
void RestoreAndRaise(int sig)
{
    RestoreTerminal();
    sigaction(sig, &Before[SlotOf(sig)], nullptr);
    raise(sig);
}

// The wait's mode is set again only where the run holds the terminal: a run continued in the
// background would be stopped for setting it, and the shell continues it again when it brings
// it to the foreground.
void Resume(int)
{
    int err = errno;
    if (Waiting && tcgetpgrp(STDIN_FILENO) == getpgrp())
        tcsetattr(STDIN_FILENO, TCSANOW, &Wait);
    errno = err;
}

// The shell gets the terminal in the mode it gave, and the run stops as it would without the
// wait. Where the system discards the stop, as in an orphaned process group, the wait goes on.
void RestoreAndStop(int sig)
{
    int err = errno;
    RestoreTerminal();
    int i = SlotOf(sig);
    sigaction(sig, &Before[i], nullptr);
    raise(sig);
    sigaction(sig, &During[i], nullptr);
    Resume(sig);
    errno = err;
}

void (*HandlerOf(int sig))(int)
{
    if (sig == SIGTSTP)
        return RestoreAndStop;
    if (sig == SIGCONT)
        return Resume;
    return RestoreAndRaise;
}

// A signal that the run was started to ignore, as under nohup, stays ignored; SIGCONT continues
// a stopped run all the same. The read of the key goes on after a stop.
void CatchSignals()
{
    for (int i = 0; i < kSignalCount; i++) {
        sigaction(kSignals[i], nullptr, &Before[i]);
        During[i] = Before[i];
        if (Before[i].sa_handler == SIG_IGN && kSignals[i] != SIGCONT)
            continue;
        During[i] = {};
        During[i].sa_handler = HandlerOf(kSignals[i]);
        During[i].sa_flags = SA_NODEFER | SA_RESTART;
        sigemptyset(&During[i].sa_mask);
        sigaction(kSignals[i], &During[i], nullptr);
    }
}

void ReleaseSignals()
{
    for (int i = 0; i < kSignalCount; i++)
        sigaction(kSignals[i], &Before[i], nullptr);
}

// Non-canonical input hands over the bytes as they are typed, the read ending once kKeyQuiet
// has passed without another byte; without echo the key press leaves no trace on the screen.
// The signals of Ctrl+C, Ctrl+\ and Ctrl+Z still work.
bool OneKeyMode()
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &Saved) != 0)
        return false;
    Wait = Saved;
    Wait.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    Wait.c_cc[VMIN] = kKeyBytes;
    Wait.c_cc[VTIME] = kKeyQuiet;
    CatchSignals();
    Waiting = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &Wait) == 0)
        return true;
    Waiting = 0;
    ReleaseSignals();
    return false;
}

// The wait on a terminal: the read ends with the key's last byte, so that nothing of the key
// is left for the shell.
void ReadKey()
{
    char key[kKeyBytes];
    while (read(STDIN_FILENO, key, sizeof key) < 0 && errno == EINTR)
        continue;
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
    if (OneKeyMode()) {
        ReadKey();
        Waiting = 0;
        RestoreTerminal();
        ReleaseSignals();
    } else {
        getchar();
    }
    errno = err;
}
