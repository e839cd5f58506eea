// The tallivox program: reads paperdb.dat, or paperdb.csv when asked to, and writes the
// statistics report tallivox.dat, and the page tallivox.html when asked to.
#include "csv.h"
#include "output.h"
#include "page.h"
#include "tables.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <conio.h>
#include <windows.h>

#include <shellapi.h>
#else
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// What the command line asks for. Arguments that do not begin with "-" are ignored: Windows
// passes the data base dropped onto the program that way.
enum class Action { kRun, kHelp, kVersion, kUnknownOption, kMisusedTitle };

struct Command {
    Action action = Action::kRun;
    bool page = false;
    bool csv = false;
    int title = 0;                 // the argument that is --title's text, 0 for none
    const char *unknown = nullptr; // the first unknown option
    const char *misused = nullptr; // what --title lacks
};

const char *const kPageOption = "--html";
const char *const kCsvOption = "--csv";
const char *const kTitleOption = "--title";
const char *const kHelpOption = "--help";
const char *const kShortHelpOption = "-h";
const char *const kVersionOption = "--version";
// Set once, by the build, from the project's version.
const char *const kVersion = TALLIVOX_VERSION;
const char *const kUsage =
    "Usage: tallivox [--csv] [--html [--title TEXT]]\n"
    "       tallivox --help | --version\n"
    "\n"
    "Reads the conference's submission data base paperdb.dat from the current directory\n"
    "and writes the statistics report tallivox.dat beside it, then waits for a key.\n"
    "\n"
    "  --csv         read paperdb.csv instead, a spreadsheet's export with a header row\n"
    "                naming the columns and a record a row\n"
    "  --html        also write tallivox.html, a page with charts of the statistics\n"
    "  --title TEXT  the page's title and heading, the conference's name, say\n"
    "  -h, --help    show this text and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Arguments that do not begin with '-' are ignored. The manual page, tallivox(1),\n"
    "describes the data base, the report and the exit status.\n";
// The exit status of a command line that cannot be followed.
constexpr int kUsageStatus = 2;
const char *const kTryHelp = "Try 'tallivox --help'.\n";
const char *const kTitleLacksText = "needs a text";
const char *const kTitleLacksPage = "needs --html";

// The data base's name goes in place of %s; the texts that name it keep their lengths.
static_assert(std::string_view(kCsvName).size() == std::string_view(kDataBaseName).size(),
              "the data bases' names are of the same length");
const char *const kStart = "Reading %s and writing statistic to tallivox.dat ... ";
const char *const kStartWithPage =
    "Reading %s and writing statistic to tallivox.dat and tallivox.html ... ";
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

// A console pipe whose reader has gone fails the writes to it, as a full disk would, instead
// of ending the run by SIGPIPE: the run still writes its report, removes its temporary files,
// and says what failed with status 1, as on Windows, which has no such signal.
void SurviveClosedPipe()
{
#ifndef _WIN32
    signal(SIGPIPE, SIG_IGN);
#endif
}

// Writes "tallivox: FILE: reason", or "tallivox: FILE:LINE: reason" for a line of the file
// from 1 on, after what the console shows so far; returns the status.
int Complain(const char *file, int64_t line, const char *reason)
{
    fflush(stdout);
    if (line > 0)
        fprintf(stderr, "tallivox: %s:%lld: %s\n", file, static_cast<long long>(line), reason);
    else
        fprintf(stderr, "tallivox: %s: %s\n", file, reason);
    return 1;
}

// The same with the reason for errno.
int Fail(const char *file)
{
    return Complain(file, 0, ErrorText(errno));
}

// Argument i as UTF-8. Windows hands main its arguments in the system's code page, which
// cannot hold every name; there the argument is taken from the command line's UTF-16.
std::string Utf8Argument(char **argv, int i)
{
#ifdef _WIN32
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
#else
    return argv[i];
#endif
}

// An unknown option outweighs the others, a misused --title help, and help the version. The
// argument after --title is its text whatever it begins with.
Command ReadCommandLine(int argc, char **argv)
{
    Command command;
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (arg[0] != '-')
            continue;
        if (strcmp(arg, kPageOption) == 0)
            command.page = true;
        else if (strcmp(arg, kCsvOption) == 0)
            command.csv = true;
        else if (strcmp(arg, kTitleOption) == 0 && i + 1 < argc)
            command.title = ++i;
        else if (strcmp(arg, kTitleOption) == 0)
            command.misused = kTitleLacksText;
        else if (strcmp(arg, kHelpOption) == 0 || strcmp(arg, kShortHelpOption) == 0)
            help = true;
        else if (strcmp(arg, kVersionOption) == 0)
            version = true;
        else if (command.unknown == nullptr)
            command.unknown = arg;
    }
    if (command.misused == nullptr && command.title != 0 && !command.page)
        command.misused = kTitleLacksPage;
    if (command.unknown != nullptr)
        command.action = Action::kUnknownOption;
    else if (command.misused != nullptr)
        command.action = Action::kMisusedTitle;
    else if (help)
        command.action = Action::kHelp;
    else if (version)
        command.action = Action::kVersion;
    return command;
}

// Help, the version and an unknown option are answered at once, without a file or a wait.
int Answer(const Command &command)
{
    if (command.action == Action::kHelp) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (command.action == Action::kVersion) {
        printf("tallivox %s\n", kVersion);
        return 0;
    }
    if (command.action == Action::kMisusedTitle)
        fprintf(stderr, "tallivox: option '%s' %s\n", kTitleOption, command.misused);
    else
        fprintf(stderr, "tallivox: unknown option '%s'\n", command.unknown);
    fputs(kTryHelp, stderr);
    return kUsageStatus;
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

const char *DataBaseOf(const Command &command)
{
    return command.csv ? kCsvName : kDataBaseName;
}

void Announce(const Command &command)
{
    printf(command.page ? kStartWithPage : kStart, DataBaseOf(command));
    // The text has no newline, and a terminal would show it only with the next one.
    fflush(stdout);
}

// The page's title as UTF-8; false, with errno set, when memory runs out.
bool PageTitle(std::string &title, const Command &command, char **argv)
{
    try {
        title = command.title != 0 ? Utf8Argument(argv, command.title) : std::string(kPageTitle);
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return false;
    }
    return true;
}

// A data base whose contents are refused is named with the line at fault.
int ReadAndReport(const Command &command, char **argv)
{
    const char *dataBase = DataBaseOf(command);
    int threads = 1;
    CsvFault fault;
    if (!Seeded() || !(command.csv ? ReadCsvTable(threads, fault) : ReadStringTable(threads)))
        return fault.line > 0 ? Complain(dataBase, fault.line, fault.reason.c_str())
                              : Fail(dataBase);
    std::string title;
    if (command.page && !PageTitle(title, command, argv))
        return Fail(kPageName);
    if (const char *failed = PrintCPS(command.page, threads, dataBase, title))
        return Fail(failed);
    fputs(kDone, stdout);
    return 0;
}

// The wait takes exactly one byte: with standard input unbuffered, whatever follows it in a
// pipe is left to the caller. A Windows console hands over its input line by line, after
// Enter, so there the wait reads one key press of the console itself, without echo.
void WaitForKey()
{
    fflush(stdout);
#ifdef _WIN32
    DWORD mode;
    if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
        _getch();
        return;
    }
#endif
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

int main(int argc, char **argv)
{
    OpenStandardStreams();
    SurviveClosedPipe();
    Command command = ReadCommandLine(argc, argv);
    if (command.action != Action::kRun)
        return CheckConsole(Answer(command));
    Announce(command);
    int status = ReadAndReport(command, argv);
    fputs(kPressKey, stdout);
    WaitForKey();
    return CheckConsole(status);
}
