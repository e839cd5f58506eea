// The tallivox program: reads paperdb.dat, or paperdb.csv, an EasyChair export or a HotCRP
// download when asked to or when it finds one in paperdb.dat's place, and writes the statistics
// report tallivox.dat, and the page tallivox.html when asked to; or checks the data base and
// writes nothing.
#include "check.h"
#include "console.h"
#include "database.h"
#include "dir.h"
#include "editions.h"
#include "error.h"
#include "export.h"
#include "findings.h"
#include "hotcrp_download.h"
#include "origin.h"
#include "output.h"
#include "page.h"
#include "papercsv.h"
#include "print.h"
#include "report.h"
#include "statistics.h"
#include "tables.h"
#include "tasks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the command line asks for. Arguments that do not begin with "-" are ignored: Windows
// passes the data base dropped onto the program that way.
enum class Action {
    kRun,
    kCheck,
    kHelp,
    kVersion,
    kUnknownOption,
    kMisusedOption,
    kCheckWithPage,
    kTwoDataBases,
    kTwoFound,
    kBadPrevious
};

// The formats of the data base: the option that asks for one, none for paperdb.dat's, which is
// read where no other is asked for; the data base's name in the texts that name it; the
// option's lines in the usage; the reader, which fills the data base and the origin, with
// checks what the checks need; and the files by which the format is recognised in the folder,
// where no option is given and there is no paperdb.dat: each named so, or, where it begins
// with '*', any whose name ends so.
struct Format {
    const char *option;
    const char *name;
    const char *usage;
    Error (*read)(DataBase &db, Origin &origin, bool checks);
    const char *folder[2];
};

const Format kFormats[] = {
    {nullptr, kDataBaseName, "", ReadStringTable, {}},
    {"--csv",
     kCsvName,
     "  --csv         read paperdb.csv instead, a spreadsheet's export with a header row\n"
     "                naming the columns and a record a row\n",
     ReadCsvTable,
     {"paperdb.csv"}},
    {"--easychair",
     kExportName,
     "  --easychair   read an EasyChair export instead: submission.csv and author.csv,\n"
     "                and committee.csv, submission_topic.csv, topics.csv, review.csv\n"
     "                and regions.csv where they are there\n",
     ReadExport,
     {"submission.csv", "author.csv"}},
    {"--hotcrp",
     kHotcrpName,
     "  --hotcrp      read a HotCRP download instead: the file ending in data.json, and\n"
     "                those ending in authors.csv, pcinfo.csv and scores.csv, and\n"
     "                regions.csv where they are there\n",
     ReadHotcrp,
     {"*data.json"}},
};
constexpr int kFormatCount = static_cast<int>(std::size(kFormats));

// An earlier edition: its label, its folder and the format found there.
struct Previous {
    std::string label;
    std::string folder;
    int format = 0;
};

struct Command {
    Action action = Action::kRun;
    bool page = false;
    int format = 0;                // the format read, by its row in kFormats
    int otherFormat = 0;           // a second format asked for, 0 for none
    int title = 0;                 // the argument that is --title's text, 0 for none
    const char *unknown = nullptr; // the first unknown option
    const char *misused = nullptr; // what the misused option lacks
    const char *misusedOption = nullptr;
    int label = 0; // the argument that is --label's text, 0 for none
    std::vector<Previous> previous;
    // The folder of an earlier edition that cannot be read, and why.
    std::string badFolder;
    std::string badReason;
    // Without an option and paperdb.dat: the formats found in the folder, and whether none was.
    bool found[kFormatCount] = {};
    bool foundNone = false;
};

const char *const kPageOption = "--html";
const char *const kTitleOption = "--title";
const char *const kPreviousOption = "--previous";
const char *const kLabelOption = "--label";
// The label of this edition where --label gives none, and what separates a label given
// with --previous from its folder.
const char *const kThisYear = "this year";
constexpr char kLabelMark = '=';
const char *const kCheckOption = "--check";
const char *const kHelpOption = "--help";
const char *const kShortHelpOption = "-h";
const char *const kVersionOption = "--version";
// Set once, by the build, from the project's version.
const char *const kVersion = TALLIVOX_VERSION;
// The formats' options go in place of the first two %s, their lines in place of the third.
const char *const kUsage =
    "Usage: tallivox [%s] [--html [--title TEXT]]\n"
    "                [--previous [LABEL=]DIR]... [--label TEXT]\n"
    "       tallivox [%s] --check [--previous [LABEL=]DIR]...\n"
    "       tallivox --help | --version\n"
    "\n"
    "Reads the conference's submission data base paperdb.dat from the current directory\n"
    "and writes the statistics report tallivox.dat beside it, then waits for a key.\n"
    "Where there is no paperdb.dat and no option names a data base, it reads the one\n"
    "of those below that it finds there.\n"
    "\n"
    "%s"
    "  --html        also write tallivox.html, a page with charts of the statistics\n"
    "  --title TEXT  the page's title and heading, the conference's name, say\n"
    "  --previous [LABEL=]DIR\n"
    "                also read an earlier edition's data base from the folder DIR, found\n"
    "                there as in the current directory, for the page's section over the\n"
    "                years, labelled LABEL, else DIR's name; repeated, oldest first;\n"
    "                --check lists its findings too\n"
    "  --label TEXT  this edition's label beside the earlier ones, not 'this year'\n"
    "  --check       only check the data base: show each slip that changes the report's\n"
    "                numbers as paperdb.dat:LINE: message, and notes on how it counts,\n"
    "                write no file, do not wait; exit status 1 if there is a slip\n"
    "  -h, --help    show this text and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Arguments that do not begin with '-' are ignored. The manual page, tallivox(1),\n"
    "describes the options and the exit status; README.md the data bases, the report\n"
    "and the page.\n";
const char *const kOptionBar = " | ";
// The exit status of a command line that cannot be followed.
constexpr int kUsageStatus = 2;
const char *const kTryHelp = "Try 'tallivox --help'.\n";
const char *const kTitleLacksText = "needs a text";
const char *const kTitleLacksPage = "needs --html";
const char *const kLacksFolder = "needs a folder";
const char *const kLabelLacksPrevious = "needs --previous";
const char *const kNoFolder = "no such folder";
// The formats looked for, or those found, follow.
const char *const kNoneInFolder = "holds no data base: none of ";
const char *const kTwoInFolder = "holds more than one data base: ";
const char *const kLeaveOne = ": leave one of them there";
// An earlier edition's data base of a format that names no file, and its folder, in the texts
// that name it.
const char *const kInFolder = " in ";
const char *const kCheckWithPage =
    "tallivox: '%s' writes no file, and so no page: leave out '%s'\n";
const char *const kTwoDataBases =
    "tallivox: '%s' and '%s' name two data bases: leave out one of them\n";
// The data bases found in the folder, each as "FILES (OPTION)", go in place of %s.
const char *const kTwoFound =
    "tallivox: the folder holds more than one data base: %s: name the one to read by its option\n";
const char *const kNoneFound = "tallivox: nor is there %s to read in its place\n";
const char *const kFilesAnd = " and ";
const char *const kListComma = ", ";
const char *const kListOr = " or ";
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

// The row of the format whose option arg is, or 0.
int FormatOf(const char *arg)
{
    for (int format = 1; format < kFormatCount; format++)
        if (strcmp(arg, kFormats[format].option) == 0)
            return format;
    return 0;
}

// A folder's path without the slashes that may end it, which the paths of its files add.
std::string_view Unslashed(std::string_view folder)
{
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.remove_suffix(1);
    return folder;
}

// An earlier edition as --previous gives it: "LABEL=DIR", or DIR labelled by its name, the last
// part of its path.
Previous PreviousOf(std::string_view arg)
{
    size_t mark = arg.find(kLabelMark);
    if (mark != std::string_view::npos && mark > 0 && mark + 1 < arg.size())
        return Previous{std::string(arg.substr(0, mark)),
                        std::string(Unslashed(arg.substr(mark + 1)))};
    std::string_view folder = Unslashed(arg);
    size_t slash = folder.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
    return Previous{std::string(name), std::string(folder)};
}

// The first misused option is told.
void Misuse(Command &command, const char *option, const char *lack)
{
    if (command.misused != nullptr)
        return;
    command.misused = lack;
    command.misusedOption = option;
}

// Whether arg is option and the next argument, not empty, its text.
bool WithText(const char *arg, const char *option, int i, int argc, char **argv)
{
    return strcmp(arg, option) == 0 && i + 1 < argc && argv[i + 1][0] != '\0';
}

// An unknown option outweighs the others, then a misused option and a check that is to write a
// page; help outweighs the version, and both the check. The argument after --title, --label or
// --previous is its text whatever it begins with; an empty one is none.
Command ReadCommandLine(int argc, char **argv)
{
    Command command;
    bool check = false;
    bool help = false;
    bool version = false;
    bool asked[kFormatCount] = {};
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (arg[0] != '-')
            continue;
        if (strcmp(arg, kPageOption) == 0)
            command.page = true;
        else if (int format = FormatOf(arg); format != 0)
            asked[format] = true;
        else if (strcmp(arg, kCheckOption) == 0)
            check = true;
        else if (WithText(arg, kTitleOption, i, argc, argv))
            command.title = ++i;
        else if (strcmp(arg, kTitleOption) == 0)
            Misuse(command, kTitleOption, kTitleLacksText);
        else if (WithText(arg, kPreviousOption, i, argc, argv))
            command.previous.push_back(PreviousOf(argv[++i]));
        else if (strcmp(arg, kPreviousOption) == 0)
            Misuse(command, kPreviousOption, kLacksFolder);
        else if (WithText(arg, kLabelOption, i, argc, argv))
            command.label = ++i;
        else if (strcmp(arg, kLabelOption) == 0)
            Misuse(command, kLabelOption, kTitleLacksText);
        else if (strcmp(arg, kHelpOption) == 0 || strcmp(arg, kShortHelpOption) == 0)
            help = true;
        else if (strcmp(arg, kVersionOption) == 0)
            version = true;
        else if (command.unknown == nullptr)
            command.unknown = arg;
    }
    for (int format = kFormatCount - 1; format > 0; format--)
        if (asked[format]) {
            command.otherFormat = command.format;
            command.format = format;
        }
    if (command.title != 0 && !command.page)
        Misuse(command, kTitleOption, kTitleLacksPage);
    if (command.label != 0 && command.previous.empty())
        Misuse(command, kLabelOption, kLabelLacksPrevious);
    if (command.unknown != nullptr)
        command.action = Action::kUnknownOption;
    else if (command.misused != nullptr)
        command.action = Action::kMisusedOption;
    else if (check && command.page)
        command.action = Action::kCheckWithPage;
    else if (command.otherFormat != 0)
        command.action = Action::kTwoDataBases;
    else if (help)
        command.action = Action::kHelp;
    else if (version)
        command.action = Action::kVersion;
    else if (check)
        command.action = Action::kCheck;
    return command;
}

bool EndsWith(std::string_view name, std::string_view ending)
{
    return name.size() >= ending.size() && name.substr(name.size() - ending.size()) == ending;
}

// The path of a file in folder, "" for the current one.
std::string PathIn(const std::string &folder, const char *file)
{
    return folder.empty() ? std::string(file) : folder + "/" + file;
}

// Whether the folder holds the files by which the format is recognised; entries is the
// folder's listing, made for the first file known by its ending. A folder that cannot be
// listed holds none such.
bool Holds(const std::string &folder, const Format &format, std::vector<std::string> &entries,
           bool &listed)
{
    for (const char *file : format.folder) {
        if (file == nullptr)
            continue;
        if (file[0] != '*' && !InFolder(PathIn(folder, file).c_str()))
            return false;
        if (file[0] != '*')
            continue;
        if (!listed && ListFolder(folder, entries) != 0)
            entries.clear();
        listed = true;
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const std::string &name) { return EndsWith(name, file + 1); }))
            return false;
    }
    return format.folder[0] != nullptr;
}

// The data base in folder: paperdb.dat where it is there, else those of the other formats
// that the folder holds, each set in found; returns how many there are, the first in format.
int FindIn(const std::string &folder, bool (&found)[kFormatCount], int &format)
{
    format = 0;
    if (InFolder(PathIn(folder, kDataBaseName).c_str()))
        return 1;
    std::vector<std::string> entries;
    bool listed = false;
    int count = 0;
    for (int f = 1; f < kFormatCount; f++)
        if (Holds(folder, kFormats[f], entries, listed)) {
            found[f] = true;
            if (count++ == 0)
                format = f;
        }
    return count;
}

// A run or a check that names no data base reads paperdb.dat where it is there, else the one
// data base of another format found in the folder; two are refused.
void FindDataBase(Command &command)
{
    bool asked = command.action == Action::kRun || command.action == Action::kCheck;
    if (!asked || command.format != 0)
        return;
    int count = FindIn("", command.found, command.format);
    if (count > 1)
        command.action = Action::kTwoFound;
    command.foundNone = count == 0;
}

std::string FormatList(const bool (&listed)[kFormatCount], const char *last);

// Each earlier edition's folder is read as the current one would be without an option; the
// first that is not there, or holds no data base or two, is refused before anything is read.
void FindPrevious(Command &command)
{
    if (command.action != Action::kRun && command.action != Action::kCheck)
        return;
    for (Previous &previous : command.previous) {
        bool found[kFormatCount] = {};
        int count = InFolder(previous.folder.c_str())
                        ? FindIn(previous.folder, found, previous.format)
                        : -1;
        if (count == 1)
            continue;
        std::string reason = kNoFolder;
        if (count == 0) {
            std::fill(std::begin(found), std::end(found), true);
            reason = kNoneInFolder + std::string(kDataBaseName) + kListComma +
                     FormatList(found, kListOr);
        } else if (count > 1) {
            reason = kTwoInFolder + FormatList(found, kFilesAnd) + kLeaveOne;
        }
        command.action = Action::kBadPrevious;
        command.badFolder = previous.folder;
        command.badReason = reason;
        return;
    }
}

// The formats, as "FILES (OPTION)", joined by commas and last.
std::string FormatList(const bool (&listed)[kFormatCount], const char *last)
{
    std::vector<std::string> items;
    for (int format = 1; format < kFormatCount; format++) {
        if (!listed[format])
            continue;
        std::string item;
        for (const char *file : kFormats[format].folder)
            if (file != nullptr)
                item += (item.empty() ? "" : kFilesAnd) + std::string(file);
        items.push_back(item + " (" + kFormats[format].option + ")");
    }
    std::string text;
    for (size_t i = 0; i < items.size(); i++)
        text += (i == 0 ? "" : i + 1 == items.size() ? last : kListComma) + items[i];
    return text;
}

void PrintUsage()
{
    std::string options;
    std::string lines;
    for (int format = 1; format < kFormatCount; format++) {
        options += (format > 1 ? kOptionBar : "") + std::string(kFormats[format].option);
        lines += kFormats[format].usage;
    }
    printf(kUsage, options.c_str(), options.c_str(), lines.c_str());
}

// A failure to read, shown; where the folder held no data base, the missing paperdb.dat is
// followed by what the program looked for in its place.
int RefuseRead(const Command &command, const Error &e)
{
    int status = Complain(e);
    if (command.foundNone && e.err == ENOENT && e.file != nullptr &&
        strcmp(e.file, kDataBaseName) == 0) {
        bool others[kFormatCount];
        std::fill(std::begin(others), std::end(others), true);
        fprintf(stderr, kNoneFound, FormatList(others, kListOr).c_str());
    }
    return status;
}

// Help, the version and an unknown option are answered at once, without a file or a wait.
int Answer(const Command &command)
{
    if (command.action == Action::kHelp) {
        PrintUsage();
        return 0;
    }
    if (command.action == Action::kVersion) {
        printf("tallivox %s\n", kVersion);
        return 0;
    }
    if (command.action == Action::kBadPrevious) {
        fprintf(stderr, "tallivox: %s: %s\n", command.badFolder.c_str(), command.badReason.c_str());
        return kUsageStatus;
    }
    if (command.action == Action::kMisusedOption)
        fprintf(stderr, "tallivox: option '%s' %s\n", command.misusedOption, command.misused);
    else if (command.action == Action::kCheckWithPage)
        fprintf(stderr, kCheckWithPage, kCheckOption, kPageOption);
    else if (command.action == Action::kTwoDataBases)
        fprintf(stderr, kTwoDataBases, kFormats[command.format].option,
                kFormats[command.otherFormat].option);
    else if (command.action == Action::kTwoFound)
        fprintf(stderr, kTwoFound, FormatList(command.found, kListComma).c_str());
    else
        fprintf(stderr, "tallivox: unknown option '%s'\n", command.unknown);
    fputs(kTryHelp, stderr);
    return kUsageStatus;
}

const char *DataBaseOf(const Command &command)
{
    return kFormats[command.format].name;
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

// Reads the data base in the format that the command line asks for, with checks what the checks
// need kept in origin.
Error Read(const Command &command, DataBase &db, Origin &origin, bool checks)
{
    const Format &format = kFormats[command.format];
    origin.name = format.name;
    return format.read(db, origin, checks);
}

// An earlier edition's data base is named by its file in its folder, or where the format names
// no file, as being in the folder.
Error ReadPrevious(const Previous &previous, DataBase &db, Origin &origin)
{
    const Format &format = kFormats[previous.format];
    origin.folder = previous.folder;
    origin.wantEmails = true;
    bool file = format.folder[0] == nullptr || strcmp(format.folder[0], format.name) == 0;
    origin.names.push_back(file ? PathIn(previous.folder, format.name)
                                : format.name + std::string(kInFolder) + previous.folder);
    origin.name = origin.names.back().c_str();
    return format.read(db, origin, true);
}

// An earlier edition as read and counted, with its people and its slips.
struct Edition {
    DataBase db;
    Origin origin;
    Statistics s;
    People people;
    Findings findings;
};

// Reads and checks an earlier edition, whose slips are counted, not refused.
Error ReadEdition(const Previous &previous, Edition &edition)
{
    Error e = ReadPrevious(previous, edition.db, edition.origin);
    if (!Failed(e))
        e = CheckDataBase(edition.db, edition.origin, CheckScope::kAll, edition.findings);
    CloseOrigin(edition.origin);
    return e;
}

struct Outputs;
void Discard(Outputs &outs);

// The temporary files of the report and the page; those not placed are removed, also when the
// run ends by running out of memory.
struct Outputs {
    Output report{};
    Output page{};
    int open = 0;
    ~Outputs()
    {
        Discard(*this);
    }
};

void Discard(Outputs &outs)
{
    if (outs.open > 0)
        DiscardOutput(outs.report);
    if (outs.open > 1)
        DiscardOutput(outs.page);
    outs.open = 0;
}

Error Open(bool withPage, Outputs &outs)
{
    Error e = OpenOutput(outs.report, kReportName);
    if (Failed(e))
        return e;
    outs.open = 1;
    if (withPage)
        e = OpenOutput(outs.page, kPageName);
    if (!Failed(e))
        outs.open = withPage ? 2 : 1;
    return e;
}

// Writes and closes a temporary file.
Error Complete(Output &out, const std::function<void(Sink &)> &write)
{
    int err = WriteNewFile(out.file, write);
    return err != 0 ? ErrnoError(out.name, err) : FinishOutput(out);
}

// What the writing of the files takes: the command, the data base, its statistics and its
// origin, the page's title, and the earlier editions for the page.
struct Written {
    const Command &command;
    const DataBase &db;
    const Statistics &s;
    const Origin &origin;
    std::string_view title;
    const std::list<Edition> &earlier;
    char **argv;
};

// The editions' counts, oldest first and this one last, whose slips its check tells.
Editions CountTrend(const Written &w)
{
    std::vector<EditionInput> inputs;
    auto previous = w.command.previous.begin();
    for (const Edition &e : w.earlier)
        inputs.push_back({(previous++)->label, e.db, e.s, e.people, e.findings.slips});
    People people = PeopleOf(w.db, w.origin.emails);
    std::string label =
        w.command.label != 0 ? Utf8Argument(w.argv, w.command.label) : std::string(kThisYear);
    inputs.push_back({label, w.db, w.s, people, 0});
    return CountEditions(inputs, w.origin.threads);
}

// Writes tallivox.dat, and with the page tallivox.html, into their temporary files. The checks
// of the tables for the hint, or with the page its checks, whose walks through the tables tell
// the hint as well, and the editions' counts for the page, run while the report is written, as
// that leaves processors idle; a task that runs out of memory ends before it can tell, so each
// result counts as that until told.
Error CheckAndWrite(const Written &w, Outputs &outs, bool &slips)
{
    const char *dataBase = DataBaseOf(w.command);
    int threads = w.origin.threads;
    Error written = ErrnoError(kReportName, ENOMEM);
    Error checked = ErrnoError(dataBase, ENOMEM);
    Findings findings;
    bool page = outs.open > 1;
    bool trend = page && !w.earlier.empty();
    Editions editions;
    PaperShares shares;
    Error counted = ErrnoError(kPageName, ENOMEM);
    size_t tasks = trend ? 3 : 2;
    RunTasks(std::min(threads, static_cast<int>(tasks)), tasks, [&](size_t task) {
        if (task == 2) {
            editions = CountTrend(w);
            counted = Error{};
        } else if (task == 1) {
            // The page's shares are counted after the checks, while the report is written.
            Error e = CheckDataBase(w.db, w.origin, page ? CheckScope::kAll : CheckScope::kTables,
                                    findings);
            if (page && !Failed(e))
                shares = CountPaperShares(w.db, 1);
            checked = e;
        } else
            written = Complete(outs.report,
                               [&](Sink &out) { PrintCPS(out, w.db, w.s, threads, dataBase); });
        return 0;
    });
    if (Failed(written))
        return written;
    // A hint not told would pass a report that slips change for a clean one.
    if (Failed(checked))
        return checked;
    slips = findings.tableSlips;
    if (!page)
        return Error{};
    if (trend && Failed(counted))
        return counted;
    if (trend)
        editions.figures.back().slips = findings.slips;
    return Complete(outs.page, [&](Sink &out) {
        WritePage(out, PageData{w.s, shares, dataBase, w.title, findings, w.origin.decisions,
                                trend ? &editions : nullptr});
    });
}

// Both files are complete before either replaces its previous version.
Error Place(Outputs &outs)
{
    Output *placing[] = {&outs.report, &outs.page};
    Error e = PlaceOutputs(placing, outs.open);
    outs.open = 0;
    return e;
}

// What a run tells after the console's text: the file of the step under way, for a failure to
// allocate memory; whether the tables show a slip; and, in the origin, the notes of the reading
// that a run tells.
struct Progress {
    const char *file = nullptr;
    bool slips = false;
    // What the reading kept of its input, and the outputs, whose names the run's errors and
    // notes may point into: a refused placing names a previous version by its name aside.
    Origin origin;
    Outputs outs;
};

// This data base, read and counted, and the earlier editions, which only the page shows. Each
// reading leaves most processors idle, so they run side by side, each on its threads; the error
// is this data base's, else that of the first edition that fails, and a reading that runs out
// of memory ends before it can tell.
Error ReadBeside(const Command &command, DataBase &db, Origin &origin, Statistics &s,
                 std::list<Edition> &earlier)
{
    const std::vector<Previous> &previous = command.previous;
    std::vector<Edition *> editions;
    std::vector<Error> errors{ErrnoError(DataBaseOf(command), ENOMEM)};
    for (const Previous &p : previous) {
        editions.push_back(&earlier.emplace_back());
        errors.push_back(ErrnoError(p.folder.c_str(), ENOMEM));
    }
    RunTasks(static_cast<int>(errors.size()), errors.size(), [&](size_t k) {
        if (k == 0) {
            Error e = Read(command, db, origin, true);
            if (!Failed(e))
                s = CountStatistics(db, origin.threads);
            errors[0] = e;
            return 0;
        }
        Edition &edition = *editions[k - 1];
        Error e = ReadEdition(previous[k - 1], edition);
        if (!Failed(e)) {
            edition.s = CountStatistics(edition.db, edition.origin.threads);
            edition.people = PeopleOf(edition.db, edition.origin.emails);
        }
        errors[k] = e;
        return 0;
    });
    for (const Error &e : errors)
        if (Failed(e))
            return e;
    return Error{};
}

// The steps of a run: read, count, write the report and the page, place them.
Error ReadAndReport(const Command &command, char **argv, Progress &run)
{
    DataBase db;
    Origin &origin = run.origin;
    Statistics s;
    std::list<Edition> earlier;
    bool beside = command.page && !command.previous.empty();
    origin.wantEmails = beside;
    Error e = beside ? ReadBeside(command, db, origin, s, earlier)
                     : Read(command, db, origin, command.page);
    if (Failed(e))
        return e;
    run.file = command.page ? kPageName : kReportName;
    std::string title = command.page ? PageTitle(command, argv) : std::string();
    run.file = kReportName;
    if (!beside)
        s = CountStatistics(db, origin.threads);
    Outputs &outs = run.outs;
    e = Open(command.page, outs);
    if (!Failed(e))
        e = CheckAndWrite(Written{command, db, s, origin, title, earlier, argv}, outs, run.slips);
    if (!Failed(e))
        e = Place(outs);
    Discard(outs);
    CloseOrigin(origin);
    if (!Failed(e))
        fputs(kDone, stdout);
    return e;
}

// The notes that the reading tells on a run, after what the console shows so far.
void Tell(const std::vector<FileNote> &told)
{
    if (told.empty())
        return;
    fflush(stdout);
    for (const FileNote &note : told)
        fprintf(stderr, "tallivox: %s:%llu: %s\n", note.file,
                static_cast<unsigned long long>(note.line), note.text.c_str());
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

// Shows what the checks find, on standard output; false where it cannot be written.
bool Show(const char *dataBase, const Findings &findings, int &status)
{
    auto print = [&](Sink &out) { PrintFindings(out, dataBase, findings); };
    // A failed write leaves the stream's error for the check of the console.
    int err = WriteAll(stdout, print);
    if (err != 0 && !ferror(stdout)) {
        status = Complain(ErrnoError(kStandardOutput, err));
        return false;
    }
    if (findings.slips > 0)
        status = kFoundStatus;
    return true;
}

// Reads the data base as a run does, on as many threads, and shows what the checks find, then
// those of each earlier edition, named by their files in its folder; writes no file and waits
// for no key.
int CheckOnly(const Command &command, Origin &origin, const char *&file)
{
    DataBase db;
    Error e = Read(command, db, origin, true);
    if (Failed(e)) {
        int status = RefuseRead(command, e);
        Tell(origin.faults);
        return status;
    }
    Findings findings;
    e = CheckDataBase(db, origin, CheckScope::kAll, findings);
    CloseOrigin(origin);
    if (Failed(e))
        return Complain(e);
    int status = 0;
    if (!Show(DataBaseOf(command), findings, status))
        return status;
    for (const Previous &previous : command.previous) {
        Edition edition;
        file = previous.folder.c_str();
        e = ReadEdition(previous, edition);
        if (Failed(e))
            return Complain(e);
        // An earlier edition's slips change no number of this one's: they leave the status.
        int shown = 0;
        if (!Show(edition.origin.name, edition.findings, shown))
            return shown;
    }
    return status;
}

// The status of the check or of the run, whose failure to read is shown.
int Follow(const Command &command, char **argv, Progress &run)
{
    if (command.action == Action::kCheck)
        return CheckOnly(command, run.origin, run.file);
    Error e = ReadAndReport(command, argv, run);
    return Failed(e) ? RefuseRead(command, e) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    OpenStandardStreams();
    SurviveClosedPipe();
    Command command = ReadCommandLine(argc, argv);
    try {
        FindDataBase(command);
        FindPrevious(command);
    } catch (const std::bad_alloc &) {
        return CheckConsole(Complain(ErrnoError(kDataBaseName, ENOMEM)));
    }
    bool check = command.action == Action::kCheck;
    if (!check && command.action != Action::kRun)
        return CheckConsole(Answer(command));
    if (!check)
        Announce(command);
    Progress run;
    run.file = DataBaseOf(command);
    int status;
    try {
        status = Follow(command, argv, run);
    } catch (const std::bad_alloc &) {
        // Running out of memory ends the step under way, whose file it names.
        status = Complain(ErrnoError(run.file, ENOMEM));
    }
    if (check)
        return CheckConsole(status);
    fputs(kPressKey, stdout);
    Tell(run.origin.told);
    Hint(command, status, run.slips);
    WaitForKey();
    return CheckConsole(status);
}
