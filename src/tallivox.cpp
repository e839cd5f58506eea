// The tallivox program: reads paperdb.dat, or paperdb.csv or an EasyChair export when asked to,
// and writes the statistics report tallivox.dat, and the page tallivox.html when asked to; or
// checks the data base and writes nothing.
#include "check.h"
#include "console.h"
#include "csv.h"
#include "database.h"
#include "error.h"
#include "export.h"
#include "findings.h"
#include "output.h"
#include "page.h"
#include "print.h"
#include "regionfile.h"
#include "report.h"
#include "statistics.h"
#include "tables.h"
#include "tasks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>

namespace {

// What the command line asks for. Arguments that do not begin with "-" are ignored: Windows
// passes the data base dropped onto the program that way.
enum class Action {
    kRun,
    kCheck,
    kHelp,
    kVersion,
    kUnknownOption,
    kMisusedTitle,
    kCheckWithPage,
    kTwoDataBases
};

struct Command {
    Action action = Action::kRun;
    bool page = false;
    bool csv = false;
    bool easychair = false;
    int title = 0;                 // the argument that is --title's text, 0 for none
    const char *unknown = nullptr; // the first unknown option
    const char *misused = nullptr; // what --title lacks
};

const char *const kPageOption = "--html";
const char *const kCsvOption = "--csv";
const char *const kEasyChairOption = "--easychair";
const char *const kTitleOption = "--title";
const char *const kCheckOption = "--check";
const char *const kHelpOption = "--help";
const char *const kShortHelpOption = "-h";
const char *const kVersionOption = "--version";
// Set once, by the build, from the project's version.
const char *const kVersion = TALLIVOX_VERSION;
const char *const kUsage =
    "Usage: tallivox [--csv | --easychair] [--html [--title TEXT]]\n"
    "       tallivox [--csv | --easychair] --check\n"
    "       tallivox --help | --version\n"
    "\n"
    "Reads the conference's submission data base paperdb.dat from the current directory\n"
    "and writes the statistics report tallivox.dat beside it, then waits for a key.\n"
    "\n"
    "  --csv         read paperdb.csv instead, a spreadsheet's export with a header row\n"
    "                naming the columns and a record a row\n"
    "  --easychair   read an EasyChair export instead: submission.csv and author.csv,\n"
    "                and committee.csv, submission_topic.csv, topics.csv, review.csv\n"
    "                and regions.csv where they are there\n"
    "  --html        also write tallivox.html, a page with charts of the statistics\n"
    "  --title TEXT  the page's title and heading, the conference's name, say\n"
    "  --check       only check the data base: show each slip that changes the report's\n"
    "                numbers as paperdb.dat:LINE: message, and notes on how it counts,\n"
    "                write no file, do not wait; exit status 1 if there is a slip\n"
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
const char *const kTwoDataBases =
    "tallivox: '%s' and '%s' name two data bases: leave out one of them\n";
// The exit status of a check that found something.
constexpr int kFoundStatus = 1;
const char *const kStandardOutput = "standard output";
// The lines of a check: each finding, the count of a kind's findings not shown, and the sum.
constexpr std::string_view kFindingLine = "%s:%d: %s\n";
constexpr std::string_view kMoreLine = "%s: %s: %s more, not shown\n";
constexpr std::string_view kSumLine = "%s: %s in %s\n";
// A note about a file as a whole.
constexpr std::string_view kFileNoteLine = "%s: %s\n";
const char *const kNoFindings = "no findings";
// A note on a paperdb.csv read as Windows-1252, at the line of its first byte that is not UTF-8:
// it goes with the checks' notes, and in a run on standard error, after what the console shows.
constexpr std::string_view kConverted = "first line that is not UTF-8: the file is read as "
                                        "Windows-1252 and converted to UTF-8";
const char *const kAndNotes = " and ";

// The data base's name goes in place of %s; the texts that name it keep their lengths.
static_assert(std::string_view(kCsvName).size() == std::string_view(kDataBaseName).size(),
              "the data bases' names are of the same length");
const char *const kStart = "Reading %s and writing statistic to tallivox.dat ... ";
const char *const kStartWithPage =
    "Reading %s and writing statistic to tallivox.dat and tallivox.html ... ";
const char *const kDone = "done. ";
// The program is often started by a double click, so the console waits before it closes.
const char *const kPressKey = "Press any key to exit.\n";
const char *const kSlipsHint =
    "tallivox: %s: slips in the data base change this report; 'tallivox --check' lists them "
    "with their lines\n";

// Writes "tallivox: FILE: reason", or "tallivox: FILE:LINE: reason" where the error has a
// line, after what the console shows so far; returns the status.
int Complain(const Error &e)
{
    fflush(stdout);
    std::string reason = ReasonOf(e);
    if (e.line > 0)
        fprintf(stderr, "tallivox: %s:%lld: %s\n", e.file, static_cast<long long>(e.line),
                reason.c_str());
    else
        fprintf(stderr, "tallivox: %s: %s\n", e.file, reason.c_str());
    return 1;
}

// 0, or the status of a failure, which is shown.
int StatusOf(const Error &e)
{
    return Failed(e) ? Complain(e) : 0;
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
        else if (strcmp(arg, kEasyChairOption) == 0)
            command.easychair = true;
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
    else if (command.csv && command.easychair)
        command.action = Action::kTwoDataBases;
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
    else if (command.action == Action::kTwoDataBases)
        fprintf(stderr, kTwoDataBases, kCsvOption, kEasyChairOption);
    else
        fprintf(stderr, "tallivox: unknown option '%s'\n", command.unknown);
    fputs(kTryHelp, stderr);
    return kUsageStatus;
}

const char *DataBaseOf(const Command &command)
{
    if (command.easychair)
        return kExportName;
    return command.csv ? kCsvName : kDataBaseName;
}

void Announce(const Command &command)
{
    printf(command.page ? kStartWithPage : kStart, DataBaseOf(command));
    // The text has no newline, and a terminal would show it only with the next one.
    fflush(stdout);
}

// The page's title as UTF-8.
std::string PageTitle(const Command &command, char **argv)
{
    return command.title != 0 ? Utf8Argument(argv, command.title) : std::string(kPageTitle);
}

// What the checks need of the data base as it was read: its file, or an export's places of
// the values and notes; the regions given to a paperdb.csv without a region column; and the
// line of the note on a paperdb.csv read as Windows-1252, 0 for none.
struct Source {
    DataBaseFile file;
    ExportPlaces exported;
    RegionTexts regions;
    uint64_t windows1252 = 0;
};

// Reads the data base that the command line names, into keep what its reading needs to keep
// and, for check, what the checks need.
Error Read(const Command &command, DataBase &db, int &threads, Source &keep, bool check)
{
    if (command.easychair)
        return ReadExport(db, threads, check ? &keep.exported : nullptr);
    DataBaseFile *file = check ? &keep.file : nullptr;
    if (!command.csv)
        return ReadStringTable(db, threads, file);
    return ReadCsvTable(
        db, threads, file,
        [&keep](RegionOfCountry &regionOf) { return ReadRegionFile(keep.regions, regionOf); },
        &keep.windows1252);
}

// The note on a paperdb.csv read as Windows-1252, with the notes of the checks.
void NoteConversion(const Source &source, Findings &findings)
{
    if (source.windows1252 == 0)
        return;
    findings.fileNotes.push_back(FileNote{kCsvName, source.windows1252, std::string(kConverted)});
    findings.notes++;
    findings.total++;
}

// The checks of the data base as it was read; 0 or an errno value.
int Check(const Command &command, const DataBase &db, const Source &source, int threads,
          Findings &findings)
{
    if (command.easychair)
        return CheckExport(db, source.exported, threads, findings);
    const DataBaseFile &file = source.file;
    return command.csv ? CheckCsvDataBase(db, file.file, threads, findings)
                       : CheckDataBase(db, file.file, file.size, threads, findings);
}

// The temporary files of the report and the page; those not placed are removed, also when the
// run ends by running out of memory.
struct Outputs {
    Output report{};
    Output page{};
    int open = 0;
    ~Outputs()
    {
        if (open > 0)
            DiscardOutput(report);
        if (open > 1)
            DiscardOutput(page);
    }
};

Error Open(bool withPage, Outputs &outs)
{
    if (!OpenOutput(outs.report, kReportName))
        return ErrnoError(kReportName, errno);
    outs.open = 1;
    if (withPage && !OpenOutput(outs.page, kPageName))
        return ErrnoError(kPageName, errno);
    outs.open = withPage ? 2 : 1;
    return Error{};
}

// Writes and closes a temporary file; false, with errno set, when that fails.
bool Complete(Output &out, const std::function<void(Sink &)> &write)
{
    return WriteNewFile(out.file, write) && FinishOutput(out);
}

// Writes tallivox.dat, and with the page tallivox.html, into their temporary files. The checks
// of the tables for the hint, or with the page its checks, whose walks through the tables tell
// the hint as well, run while the report is written, as that leaves processors idle; a task
// that runs out of memory ends before it can tell, so each result counts as that until told.
Error PrintCPS(const Command &command, const DataBase &db, const Statistics &s,
               const Source &source, int threads, std::string_view title, Outputs &outs,
               bool &slips)
{
    const char *dataBase = DataBaseOf(command);
    int written = ENOMEM;
    int checked = ENOMEM;
    Findings findings;
    bool page = outs.open > 1;
    RunTasks(std::min(threads, 2), 2, [&](size_t task) {
        if (task == 1 && page)
            checked = Check(command, db, source, threads, findings);
        else if (task == 1)
            checked = TablesHaveSlips(db, threads, slips);
        else
            written = Complete(outs.report,
                               [&](Sink &out) { WriteReport(out, db, s, threads, dataBase); })
                          ? 0
                          : errno;
        return 0;
    });
    if (written != 0)
        return ErrnoError(kReportName, written);
    // A hint not told would pass a report that slips change for a clean one.
    if (checked != 0)
        return ErrnoError(dataBase, checked);
    if (!page)
        return Error{};
    slips = findings.tableSlips;
    NoteConversion(source, findings);
    if (!Complete(outs.page, [&](Sink &out) { WritePage(out, s, dataBase, title, findings); }))
        return ErrnoError(kPageName, errno);
    return Error{};
}

// Both files are complete before either replaces its previous version.
Error Place(Outputs &outs)
{
    Output *placing[] = {&outs.report, &outs.page};
    const char *failed = PlaceOutputs(placing, outs.open);
    outs.open = 0;
    return failed != nullptr ? ErrnoError(failed, errno) : Error{};
}

// The steps of a run: read, count, write the report and the page, place them; slips tells
// whether the tables show a slip, and windows1252 is the line of the note on a paperdb.csv read
// as Windows-1252. file names the file of the step under way, for a failure to allocate memory.
Error ReadAndReport(const Command &command, char **argv, const char *&file, bool &slips,
                    uint64_t &windows1252)
{
    DataBase db;
    int threads = 1;
    Source source;
    Error e = Read(command, db, threads, source, command.page);
    windows1252 = source.windows1252;
    if (Failed(e))
        return e;
    file = command.page ? kPageName : kReportName;
    std::string title = command.page ? PageTitle(command, argv) : std::string();
    file = kReportName;
    Statistics s = CountStatistics(db, threads);
    Outputs outs;
    e = Open(command.page, outs);
    if (!Failed(e))
        e = PrintCPS(command, db, s, source, threads, title, outs, slips);
    if (!Failed(e))
        e = Place(outs);
    CloseDataBase(source.file);
    if (!Failed(e))
        fputs(kDone, stdout);
    return e;
}

// The note on a paperdb.csv read as Windows-1252, after what the console shows so far.
void NoteConversion(uint64_t windows1252)
{
    if (windows1252 == 0)
        return;
    fflush(stdout);
    fprintf(stderr, "tallivox: %s:%llu: %s\n", kCsvName,
            static_cast<unsigned long long>(windows1252), std::string(kConverted).c_str());
}

// Only a report written from a data base with slips gets the hint, after what the console
// shows so far.
void Hint(const Command &command, int status, bool slips)
{
    if (status != 0 || !slips)
        return;
    fflush(stdout);
    fprintf(stderr, kSlipsHint, DataBaseOf(command));
}

int CheckConsole(int status)
{
    if (fflush(stdout) != 0 || ferror(stdout))
        return Complain(ErrnoError(kStandardOutput, errno));
    return status;
}

std::string Counted(int64_t n, const std::string &thing)
{
    return Thousands(n) + " " + thing + (n == 1 ? "" : "s");
}

// The notes after the findings, which change no number, each at its file and line.
void PrintNotes(Sink &out, const std::vector<FileNote> &notes)
{
    for (const FileNote &note : notes)
        if (note.line > 0)
            Print(out, kFindingLine, {note.file, static_cast<long long>(note.line), note.text});
        else
            Print(out, kFileNoteLine, {note.file, note.text});
}

// One finding a line as "paperdb.dat:LINE: message", kind by kind, the notes, and at the end
// the sum.
void PrintFindings(Sink &out, const char *dataBase, const Findings &f)
{
    for (int kind = 0; kind < kKinds; kind++) {
        const KindFindings &k = f.kinds[kind];
        for (const Finding &finding : k.shown)
            Print(out, kFindingLine,
                  {finding.file != nullptr ? finding.file : dataBase,
                   static_cast<long long>(finding.line), finding.message});
        int64_t rest = k.count - static_cast<int64_t>(k.shown.size());
        if (rest > 0)
            Print(out, kMoreLine, {dataBase, kKindNames[kind], Thousands(rest)});
    }
    PrintNotes(out, f.fileNotes);
    std::string found = f.slips == 0 ? std::string(kNoFindings) : Counted(f.slips, "finding");
    if (f.notes > 0)
        found += kAndNotes + Counted(f.notes, "note");
    Print(out, kSumLine, {dataBase, found, Counted(f.records, "record")});
}

// Reads the data base as a run does, on as many threads, and shows what the checks find;
// writes no file and waits for no key.
int CheckOnly(const Command &command)
{
    DataBase db;
    int threads = 1;
    Source source;
    Error e = Read(command, db, threads, source, true);
    if (Failed(e))
        return Complain(e);
    Findings findings;
    int err = Check(command, db, source, threads, findings);
    CloseDataBase(source.file);
    if (err != 0)
        return Complain(ErrnoError(DataBaseOf(command), err));
    NoteConversion(source, findings);
    auto print = [&](Sink &out) { PrintFindings(out, DataBaseOf(command), findings); };
    // A failed write leaves the stream's error for the check of the console.
    if (!WriteAll(stdout, print) && !ferror(stdout))
        return Complain(ErrnoError(kStandardOutput, errno));
    return findings.slips > 0 ? kFoundStatus : 0;
}

// Running out of memory ends the step under way, whose file it names.
int Run(const Command &command, char **argv, bool &slips, uint64_t &windows1252)
{
    const char *file = DataBaseOf(command);
    try {
        if (command.action == Action::kCheck)
            return CheckOnly(command);
        return StatusOf(ReadAndReport(command, argv, file, slips, windows1252));
    } catch (const std::bad_alloc &) {
        return Complain(
            ErrnoError(command.action == Action::kCheck ? DataBaseOf(command) : file, ENOMEM));
    }
}

} // namespace

int main(int argc, char **argv)
{
    OpenStandardStreams();
    SurviveClosedPipe();
    Command command = ReadCommandLine(argc, argv);
    bool slips = false;
    uint64_t windows1252 = 0;
    if (command.action == Action::kCheck)
        return CheckConsole(Run(command, argv, slips, windows1252));
    if (command.action != Action::kRun)
        return CheckConsole(Answer(command));
    Announce(command);
    int status = Run(command, argv, slips, windows1252);
    fputs(kPressKey, stdout);
    NoteConversion(windows1252);
    Hint(command, status, slips);
    WaitForKey();
    return CheckConsole(status);
}
