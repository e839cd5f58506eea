// The tallivox program: reads paperdb.dat, or paperdb.csv when asked to, and writes the
// statistics report tallivox.dat, and the page tallivox.html when asked to; or checks the data
// base and writes nothing.
#include "check.h"
#include "csv.h"
#include "output.h"
#include "page.h"
#include "print.h"
#include "tables.h"

#include <cerrno>
#include <cstring>
#include <functional>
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
enum class Action { kRun, kCheck, kHelp, kVersion, kUnknownOption, kMisusedTitle, kCheckWithPage };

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
const char *const kCheckOption = "--check";
const char *const kHelpOption = "--help";
const char *const kShortHelpOption = "-h";
const char *const kVersionOption = "--version";
// Set once, by the build, from the project's version.
const char *const kVersion = TALLIVOX_VERSION;
const char *const kUsage =
    "Usage: tallivox [--csv] [--html [--title TEXT]]\n"
    "       tallivox [--csv] --check\n"
    "       tallivox --help | --version\n"
    "\n"
    "Reads the conference's submission data base paperdb.dat from the current directory\n"
    "and writes the statistics report tallivox.dat beside it, then waits for a key.\n"
    "\n"
    "  --csv         read paperdb.csv instead, a spreadsheet's export with a header row\n"
    "                naming the columns and a record a row\n"
    "  --html        also write tallivox.html, a page with charts of the statistics\n"
    "  --title TEXT  the page's title and heading, the conference's name, say\n"
    "  --check       only check the data base: show each slip that changes the report's\n"
    "                numbers as paperdb.dat:LINE: message, write no file, do not wait;\n"
    "                exit status 1 if there is any\n"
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
const char *const kCheckWithPage =
    "tallivox: '%s' writes no file, and so no page: leave out '%s'\n";
// The exit status of a check that found something.
constexpr int kFoundStatus = 1;
const char *const kStandardOutput = "standard output";
// The lines of a check: each finding, the count of a kind's findings not shown, and the sum.
constexpr std::string_view kFindingLine = "%s:%d: %s\n";
constexpr std::string_view kMoreLine = "%s: %s: %s more, not shown\n";
constexpr std::string_view kSumLine = "%s: %s in %s\n";
const char *const kNoFindings = "no findings";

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

// An unknown option outweighs the others, then a misused --title and a check that is to write a
// page; help outweighs the version, and both the check. The argument after --title is its text
// whatever it begins with; an empty one is none.
Command ReadCommandLine(int argc, char **argv)
{
    Command command;
    bool check = false;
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
        else if (strcmp(arg, kCheckOption) == 0)
            check = true;
        else if (strcmp(arg, kTitleOption) == 0 && i + 1 < argc && argv[i + 1][0] != '\0')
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
    else if (check && command.page)
        command.action = Action::kCheckWithPage;
    else if (help)
        command.action = Action::kHelp;
    else if (version)
        command.action = Action::kVersion;
    else if (check)
        command.action = Action::kCheck;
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
    else if (command.action == Action::kCheckWithPage)
        fprintf(stderr, kCheckWithPage, kCheckOption, kPageOption);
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

// Reads the data base that the command line names, keeping it open in keep if given; a data
// base whose contents are refused is named with the line at fault. Returns 0 or the status.
int ReadTables(const Command &command, int &threads, DataBaseFile *keep)
{
    const char *dataBase = DataBaseOf(command);
    CsvFault fault;
    if (!Seeded() ||
        !(command.csv ? ReadCsvTable(threads, fault, keep) : ReadStringTable(threads, keep)))
        return fault.line > 0 ? Complain(dataBase, fault.line, fault.reason.c_str())
                              : Fail(dataBase);
    return 0;
}

// The checks of the data base as it was read.
int Check(const Command &command, const DataBaseFile &db, int threads, Findings &findings)
{
    return command.csv ? CheckCsvDataBase(db.file, threads, findings)
                       : CheckDataBase(db.file, db.size, threads, findings);
}

// The page shows what the checks find; a run without it checks nothing.
int ReadAndReport(const Command &command, char **argv)
{
    int threads = 1;
    DataBaseFile db;
    if (int status = ReadTables(command, threads, command.page ? &db : nullptr))
        return status;
    std::string title;
    if (command.page && !PageTitle(title, command, argv)) {
        CloseDataBase(db);
        return Fail(kPageName);
    }
    // A std::function made from a reference needs no memory of its own.
    auto check = [&](Findings &findings) { return Check(command, db, threads, findings); };
    const char *failed =
        PrintCPS(command.page, threads, DataBaseOf(command), title, std::ref(check));
    int err = errno;
    CloseDataBase(db);
    errno = err;
    if (failed != nullptr)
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
        return Fail(kStandardOutput);
    return status;
}

// 1786 as 1,786.
std::string Thousands(int64_t n)
{
    std::string digits = std::to_string(n);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

std::string Counted(int64_t n, const std::string &thing)
{
    return Thousands(n) + " " + thing + (n == 1 ? "" : "s");
}

// One finding a line as "paperdb.dat:LINE: message", kind by kind, and at the end the sum.
void PrintFindings(Sink &out, const char *dataBase, const Findings &f)
{
    for (int kind = 0; kind < kKinds; kind++) {
        const KindFindings &k = f.kinds[kind];
        for (const Finding &finding : k.shown)
            Print(out, kFindingLine,
                  {dataBase, static_cast<long long>(finding.line), finding.message});
        int64_t rest = k.count - static_cast<int64_t>(k.shown.size());
        if (rest > 0)
            Print(out, kMoreLine, {dataBase, kKindNames[kind], Thousands(rest)});
    }
    Print(out, kSumLine,
          {dataBase, f.total == 0 ? std::string(kNoFindings) : Counted(f.total, "finding"),
           Counted(f.records, "record")});
}

// Reads the data base as a run does, on as many threads, and shows what the checks find;
// writes no file and waits for no key.
int CheckOnly(const Command &command)
{
    int threads = 1;
    DataBaseFile db;
    if (int status = ReadTables(command, threads, &db))
        return status;
    Findings findings;
    int err = Check(command, db, threads, findings);
    CloseDataBase(db);
    errno = err;
    if (err != 0)
        return Fail(DataBaseOf(command));
    auto print = [&](Sink &out) { PrintFindings(out, DataBaseOf(command), findings); };
    // A failed write leaves the stream's error for the check of the console.
    if (!WriteAll(stdout, std::ref(print)) && !ferror(stdout))
        return Fail(kStandardOutput);
    return findings.total > 0 ? kFoundStatus : 0;
}

} // namespace

int main(int argc, char **argv)
{
    OpenStandardStreams();
    SurviveClosedPipe();
    Command command = ReadCommandLine(argc, argv);
    if (command.action == Action::kCheck)
        return CheckConsole(CheckOnly(command));
    if (command.action != Action::kRun)
        return CheckConsole(Answer(command));
    Announce(command);
    int status = ReadAndReport(command, argv);
    fputs(kPressKey, stdout);
    WaitForKey();
    return CheckConsole(status);
}
