// The report tallivox.dat: its banner, the statistics sections and the control copy.
#include "report.h"

#include "ordered.h"
#include "tables.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The download archive named in the banner; the banner line leaves it 55 characters.
constexpr std::string_view kDownload = "https://example.org/ai/tallivox.zip";
constexpr std::string_view kArchive = "/ai/tallivox.zip";
static_assert(kDownload.size() <= 55, "the address must fit the 63-character banner line");
static_assert(kDownload.size() >= kArchive.size() &&
                  kDownload.substr(kDownload.size() - kArchive.size()) == kArchive,
              "the address must name the download archive");

constexpr std::string_view kRule =
    "///////////////////////////////////////////////////////////////\n";
constexpr std::string_view kTitle =
    "//    Conference Paper Submission Statistics                 //\n";
// A line of the banner's text, filled with blanks to its frame: the data base's name in the
// line that names it, and the address.
constexpr std::string_view kFramed = "//    %-55s//\n";
constexpr std::string_view kCreatedFrom = "created from ";
constexpr std::string_view kCreatedBy = " by";
static_assert(kRule.size() == 64 && kTitle.size() == 64 && kFramed.size() - 5 + 55 == 64,
              "banner lines are 63 characters");

constexpr std::string_view kOutcomeHeading = "\nAuthors submitting papers\n";
constexpr std::string_view kOutcomeCorner = "re\\ac";
// A cell is as wide as the corner text, which holds four digits and a blank; a larger count
// widens every cell to its digits and one blank.
constexpr int kOutcomeCellWidth = 5;

constexpr std::string_view kPerPaperHeading = "\n#Authors per Paper Statistic:\n";
constexpr std::string_view kPerPaperLabels = "#Authors    1   2   3   4   5   6   7   8   9\n";
constexpr std::string_view kPerPaperCounts = "#Papers   %3d %3d %3d %3d %3d %3d %3d %3d %3d\n";

constexpr std::string_view kRatesHeading = "\nAcceptance Rates:\n";
constexpr std::string_view kRatesColumns = "Category    Submitted Accepted Rejected Rate\n";
constexpr std::string_view kAuthorsLine = "Authors     %7d %7d %7d %7d%%\n";
constexpr std::string_view kPapersLine = "Papers      %7d %7d %7d %7d%%\n";
constexpr std::string_view kPairsLine = "Authors*Papers %4d %7d %7d %7d%%\n";
constexpr std::string_view kAveragesLine = "Authors/Paper%7.2lf %7.2lf %7.2lf\n";
const char *const kMismatch = "#accepted+#rejected <> total#papers\n";

constexpr std::string_view kFieldHeading = "\nAccepted papers only. #papers and A*P\n";
constexpr std::string_view kFieldRow = "%20s: %4d %7d\n";

constexpr std::string_view kValueHeading = "\n%20s: Subm(A*P) Acc(A*P,Rate) PCmembers\n";
constexpr std::string_view kValueRow = "%20s: %4d %7d %7d%% %4d\n";

constexpr std::string_view kCopyHeading =
    "\n// Control Copy of Conference Paper Submission Data Base %s\n";
// Each control copy cell is written as "%-12s ".
constexpr int kCopyWidth = 12;
// How many records ahead the control copy fetches an author's string from memory.
constexpr int kCopyAhead = 16;
// Records of the control copy formatted as one piece, about 120 KB of text: large enough
// that handing pieces to threads costs nothing, small enough that the pieces formatted ahead
// of the writer take little memory.
constexpr int kCopyPiece = 1024;

void Banner(Sink &out, const char *dataBase)
{
    Print(out, kRule);
    Print(out, kTitle);
    Print(out, kFramed, {std::string(kCreatedFrom) + dataBase + std::string(kCreatedBy)});
    Print(out, kFramed, {kDownload});
    Print(out, kRule);
}

int OutcomeCellWidth(const OutcomeGrid &grid)
{
    int widest = 0;
    for (const std::vector<int> *counts : {&grid.accepted, &grid.rejected, &grid.authors})
        for (int n : *counts)
            widest = std::max(widest, n);
    return std::max(kOutcomeCellWidth, static_cast<int>(std::to_string(widest).size()) + 1);
}

void PrintOutcomeMatrix(Sink &out, const OutcomeGrid &grid)
{
    std::string width = std::to_string(OutcomeCellWidth(grid));
    std::string corner = "%" + width + "s";
    std::string cellFormat = "%" + width + "d";
    Print(out, kOutcomeHeading);
    Print(out, corner, {kOutcomeCorner});
    for (int x : grid.accepted)
        Print(out, cellFormat, {x});
    Print(out, "\n");
    const int *cell = grid.authors.data();
    for (int y : grid.rejected) {
        Print(out, cellFormat, {y});
        for (size_t x = 0; x < grid.accepted.size(); x++)
            Print(out, cellFormat, {*cell++});
        Print(out, "\n");
    }
}

void PrintAuthorsPerPaper(Sink &out, const AuthorsPerPaper &n)
{
    Print(out, kPerPaperHeading);
    Print(out, kPerPaperLabels);
    Print(out, kPerPaperCounts, {n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]});
}

void CheckSum(const Outcomes &o)
{
    if (o.accepted + o.rejected != o.submitted)
        fputs(kMismatch, stdout);
}

void StatusLine(Sink &out, std::string_view format, const Outcomes &o)
{
    Print(out, format, {o.submitted, o.accepted, o.rejected, Rate(o.accepted, o.submitted)});
}

void PrintAcceptanceRates(Sink &out, const AcceptanceRates &r)
{
    Print(out, kRatesHeading);
    Print(out, kRatesColumns);
    StatusLine(out, kAuthorsLine, r.authors);
    StatusLine(out, kPapersLine, r.papers);
    StatusLine(out, kPairsLine, r.pairs);
    Print(out, kAveragesLine,
          {Average(r.pairs.submitted, r.papers.submitted),
           Average(r.pairs.accepted, r.papers.accepted),
           Average(r.pairs.rejected, r.papers.rejected)});
}

void PrintAcceptedPerField(Sink &out, const std::vector<FieldRow> &fields)
{
    Print(out, kFieldHeading);
    for (const FieldRow &f : fields)
        Print(out, kFieldRow, {f.name, f.papers, f.pairs});
}

void PrintValueTable(Sink &out, const ValueTable &table)
{
    Print(out, kValueHeading, {table.column});
    for (const ValueRow &v : table.rows)
        Print(out, kValueRow,
              {v.name, v.submitted, v.accepted, Rate(v.accepted, v.submitted), v.members});
}

// The short cells of the columns of few values, empty for the others.
using CopyCells = std::array<std::vector<ShortCell>, IDBread>;

CopyCells CopyCellsOf(const DataBase &db)
{
    CopyCells cells;
    for (int c = 0; c < IDBread; c++)
        cells[c] = ShortCellsOf(db.NB[c], kCopyWidth);
    return cells;
}

// Records r = first to last - 1 as rows of the control copy.
void FormatRecords(const DataBase &db, const CopyCells &shortCells, Formatted &text, int first,
                   int last)
{
    RowCell cells[IDBread];
    for (int r = first; r < last; r++) {
        // An author's string lies anywhere in its table; ask for it some records ahead, both
        // of its cache lines where it spans two, as the short text within it may lie in the
        // second.
        if (r + kCopyAhead < last) {
            const std::string *ahead = &db.NB[kAuthor][db.DB[r + kCopyAhead][kAuthor]];
            __builtin_prefetch(ahead);
            __builtin_prefetch(reinterpret_cast<const char *>(ahead + 1) - 1);
        }
        for (int i = 0; i < IDBread; i++)
            cells[i] = CellOf(db.NB[i], shortCells[i], db.DB[r][i]);
        AppendRow(text, cells, IDBread, kCopyWidth);
    }
}

void FormatCopyPiece(const DataBase &db, const CopyCells &shortCells, Formatted &text, int piece)
{
    int first = piece * kCopyPiece;
    FormatRecords(db, shortCells, text, first, std::min(first + kCopyPiece, NDBread(db)));
}

void CopyHeading(Sink &out, const DataBase &db, const char *dataBase)
{
    Print(out, kCopyHeading, {dataBase});
    Formatted header;
    RowCell cells[IDBread];
    for (int i = 0; i < IDBread; i++)
        cells[i] = RowCell{&db.NB[i][0], nullptr};
    AppendRow(header, cells, IDBread, kCopyWidth);
    PrintText(out, header);
}

void PrintSections(Sink &out, const Statistics &s, const char *dataBase)
{
    Banner(out, dataBase);
    PrintOutcomeMatrix(out, s.grid);
    PrintAuthorsPerPaper(out, s.perPaper);
    PrintAcceptanceRates(out, s.rates);
    PrintAcceptedPerField(out, s.fields);
    PrintValueTable(out, s.countries);
    PrintValueTable(out, s.regions);
}

void WarnMismatches(const AcceptanceRates &r)
{
    CheckSum(r.authors);
    CheckSum(r.papers);
    CheckSum(r.pairs);
}

} // namespace

// The control copy's first pieces are formatted while the sections are written.
void PrintCPS(Sink &out, const DataBase &db, const Statistics &s, int threads, const char *dataBase)
{
    int pieces = (NDBread(db) + kCopyPiece - 1) / kCopyPiece;
    CopyCells cells = CopyCellsOf(db);
    auto format = [&db, &cells](Formatted &text, int piece) {
        FormatCopyPiece(db, cells, text, piece);
    };
    PrintPieces(out, pieces, threads, format, [&](Sink &lead) {
        WarnMismatches(s.rates);
        PrintSections(lead, s, dataBase);
        CopyHeading(lead, db, dataBase);
    });
}
