// The report tallivox.dat: its frame, the counting primitives and every statistics section, and
// the writing of the report with the page.
#include "ordered.h"
#include "output.h"
#include "print.h"
#include "statistics.h"
#include "tables.h"

#include <algorithm>
#include <functional>

int col;
std::vector<int> Histo;
std::vector<int> Freq;
std::vector<int> PAR;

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
constexpr std::string_view kCreated =
    "//    created from paperdb.dat by                            //\n";
constexpr std::string_view kAddress = "//    %-55s//\n";
static_assert(kRule.size() == 64 && kTitle.size() == 64 && kCreated.size() == 64,
              "banner lines are 63 characters");

constexpr std::string_view kOutcomeHeading = "\nAuthors submitting papers\n";
constexpr std::string_view kOutcomeCorner = "re\\ac";
constexpr std::string_view kOutcomeCell = "%5d";
constexpr int kDenseCounts = 20;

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
    "\n// Control Copy of Conference Paper Submission Data Base paperdb.dat\n";
// Each control copy cell is written as "%-12s ".
constexpr int kCopyWidth = 12;
// How many records ahead the control copy fetches an author's string from memory.
constexpr int kCopyAhead = 16;
// Records of the control copy formatted as one piece, about 120 KB of text: large enough
// that handing pieces to threads costs nothing, small enough that the pieces formatted ahead
// of the writer take little memory.
constexpr int kCopyPiece = 1024;

// Per value of the selected column, the programme-committee members, and per author, whether
// the author's last record has been met.
std::vector<int> nPC;
std::vector<bool> Seen;

void Clear(std::vector<int> &counts, int n)
{
    std::fill_n(counts.begin(), n, 0);
}

void Banner(Sink &out)
{
    Print(out, kRule);
    Print(out, kTitle);
    Print(out, kCreated);
    Print(out, kAddress, {kDownload});
    Print(out, kRule);
}

// Per author, Freq counts the accepted and Histo the rejected records; returns the largest
// accepted and rejected counts of any author, header word included.
std::pair<int, int> CountOutcomes()
{
    col = kAuthor;
    Clear(Histo, nNB[col]);
    Clear(Freq, nNB[col]);
    int accepted = 0;
    int rejected = 0;
    for (const auto &rec : DB) {
        int a = rec[col];
        if (rec[kAccepted] == kYes)
            accepted = std::max(accepted, ++Freq[a]);
        else
            rejected = std::max(rejected, ++Histo[a]);
    }
    return {accepted, rejected};
}

// The authors sorted by their rejected counts in Histo: those with y rejected records stand
// from first[y] up to first[y + 1].
std::vector<int> ByRejected(int rejected, std::vector<int> &first)
{
    first.assign(rejected + 2, 0);
    for (int a = 1; a < nNB[col]; a++)
        first[Histo[a] + 1]++;
    for (int y = 0; y <= rejected; y++)
        first[y + 1] += first[y];
    std::vector<int> authors(nNB[col] - 1);
    std::vector<int> next(first.begin(), first.end() - 1);
    for (int a = 1; a < nNB[col]; a++)
        authors[next[Histo[a]]++] = a;
    return authors;
}

// The counts that label the grid's columns (from the accepted counts in Freq) or rows (from
// the rejected counts in Histo): every count up to kDenseCounts, and beyond it only those
// that some author has and the largest itself, so that the grid still ends there. A count
// that no author has would only add zeros, and an author with thousands of records, such
// as a placeholder "N/A", would make the grid grow with the square of the data base.
std::vector<int> Labels(const std::vector<int> &counts, int largest)
{
    std::vector<bool> held(largest + 1, false);
    for (int a = 1; a < nNB[col]; a++)
        held[counts[a]] = true;
    std::vector<int> labels;
    for (int k = 0; k <= largest; k++)
        if (k <= kDenseCounts || held[k] || k == largest)
            labels.push_back(k);
    return labels;
}

// The grid is built a row at a time, PAR gathering the cells of one row by column.
void OutcomeMatrix(OutcomeGrid &grid)
{
    auto [accepted, rejected] = CountOutcomes();
    grid.accepted = Labels(Freq, accepted);
    grid.rejected = Labels(Histo, rejected);
    std::vector<int> columnOf(accepted + 1);
    for (size_t x = 0; x < grid.accepted.size(); x++)
        columnOf[grid.accepted[x]] = static_cast<int>(x);
    std::vector<int> first;
    std::vector<int> byRejected = ByRejected(rejected, first);
    grid.authors.clear();
    grid.authors.reserve(grid.accepted.size() * grid.rejected.size());
    for (int y : grid.rejected) {
        PAR.assign(grid.accepted.size(), 0);
        for (int i = first[y]; i < first[y + 1]; i++)
            PAR[columnOf[Freq[byRejected[i]]]]++;
        grid.authors.insert(grid.authors.end(), PAR.begin(), PAR.end());
    }
}

void PrintOutcomeMatrix(Sink &out, const OutcomeGrid &grid)
{
    Print(out, kOutcomeHeading);
    Print(out, kOutcomeCorner);
    for (int x : grid.accepted)
        Print(out, kOutcomeCell, {x});
    Print(out, "\n");
    const int *cell = grid.authors.data();
    for (int y : grid.rejected) {
        Print(out, kOutcomeCell, {y});
        for (size_t x = 0; x < grid.accepted.size(); x++)
            Print(out, kOutcomeCell, {*cell++});
        Print(out, "\n");
    }
}

// No paper can have more records than the data base holds.
int PapersWith(int k)
{
    return k <= NDBread ? Freq[k] : 0;
}

void CountAuthorsPerPaper(AuthorsPerPaper &perPaper)
{
    col = kPaper;
    ComputeHistogram();
    Histo2Freq();
    for (int k = 1; k <= kMostAuthors; k++)
        perPaper[k - 1] = PapersWith(k);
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

// An author's or a paper's status is the outcome of its last record; Freq[kYes] and
// Freq[kNo] are left holding the accepted and rejected counts.
Outcomes CountStatus(int c)
{
    Clear(Histo, nNB[c]);
    for (const auto &rec : DB)
        Histo[rec[c]] = rec[kAccepted];
    col = c;
    Freq[kNo] = 0;
    Freq[kYes] = 0;
    Histo2Freq();
    Outcomes o{nNB[c] - 1, Freq[kYes], Freq[kNo]};
    CheckSum(o);
    return o;
}

void CountAcceptanceRates(AcceptanceRates &rates)
{
    rates.authors = CountStatus(kAuthor);
    rates.papers = CountStatus(kPaper);
    col = kAccepted;
    ComputeHistogram();
    rates.pairs = Outcomes{NDBread, Histo[kYes], Histo[kNo]};
    CheckSum(rates.pairs);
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

// Papers are told apart by adjacency: an accepted record starts a paper unless the record
// before it has the same paper.
void CountAcceptedPerField(std::vector<FieldRow> &fields)
{
    col = kField;
    Clear(Histo, nNB[col]);
    Clear(Freq, nNB[col]);
    for (int r = 0; r < NDBread; r++) {
        if (DB[r][kAccepted] != kYes)
            continue;
        int v = DB[r][col];
        Histo[v]++;
        if (r == 0 || DB[r][kPaper] != DB[r - 1][kPaper])
            Freq[v]++;
    }
    fields.clear();
    for (int v = 1; v < nNB[col]; v++)
        fields.push_back(FieldRow{NB[col][v], Freq[v], Histo[v]});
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

// Records r = first to last - 1 as rows of the control copy.
void FormatRecords(Text &text, int first, int last)
{
    const std::string *cells[kSlots];
    for (int r = first; r < last; r++) {
        // An author's string lies anywhere in its table; ask for it some records ahead.
        if (r + kCopyAhead < last)
            __builtin_prefetch(&NB[kAuthor][DB[r + kCopyAhead][kAuthor]]);
        for (int i = 0; i < IDBread; i++)
            cells[i] = &NB[i][DB[r][i]];
        AppendRow(text, cells, IDBread, kCopyWidth);
    }
}

void FormatCopyPiece(Text &text, int piece)
{
    int first = piece * kCopyPiece;
    FormatRecords(text, first, std::min(first + kCopyPiece, NDBread));
}

// Threads for the control copy: as for reading a data base of the size that the copy has at
// the least, a row of cells of their width.
int CopyThreads()
{
    return ThreadsFor(static_cast<uint64_t>(NDBread) * IDBread * (kCopyWidth + 1));
}

// The rows are formatted a piece at a time, by several threads for a large data base.
void ControlCopy(Sink &out, int threads)
{
    Print(out, kCopyHeading);
    Text header;
    const std::string *cells[kSlots];
    for (int i = 0; i < IDBread; i++)
        cells[i] = &NB[i][0];
    AppendRow(header, cells, IDBread, kCopyWidth);
    PrintText(out, header);
    PrintPieces(out, (NDBread + kCopyPiece - 1) / kCopyPiece, threads, FormatCopyPiece);
}

} // namespace

void ComputeHistogram()
{
    Clear(Histo, nNB[col]);
    for (const auto &rec : DB)
        Histo[rec[col]]++;
}

void Histo2Freq()
{
    Clear(Freq, NDBread + 1);
    for (int v = 0; v < nNB[col]; v++)
        Freq[Histo[v]]++;
}

// Each author counts once as a member, for the value of the author's last record, and only
// if that record says Yes.
void PerfPerCo(ValueTable &table)
{
    Clear(Histo, nNB[col]);
    Clear(Freq, nNB[col]);
    nPC.assign(nNB[col], 0);
    // Walking the records from the last, an author's first record met is the author's last
    // record; an author without a complete record is never met.
    Seen.assign(nNB[kAuthor], false);
    for (int r = NDBread - 1; r >= 0; r--) {
        const auto &rec = DB[r];
        Freq[rec[col]]++;
        if (rec[kAccepted] == kYes)
            Histo[rec[col]]++;
        int a = rec[kAuthor];
        if (a != 0 && !Seen[a]) {
            Seen[a] = true;
            if (rec[kPcMember] == kYes)
                nPC[rec[col]]++;
        }
    }
    table.column = NB[col][0];
    table.rows.clear();
    for (int v = 1; v < nNB[col]; v++)
        table.rows.push_back(ValueRow{NB[col][v], Freq[v], Histo[v], nPC[v]});
}

Val Rate(long long accepted, long long submitted)
{
    if (submitted == 0)
        return Val();
    // 64 bits keep 100 times a count exact.
    return Val(100 * accepted / submitted);
}

Val Average(int records, int papers)
{
    if (papers == 0)
        return Val();
    return Val(static_cast<double>(records) / static_cast<double>(papers));
}

void CountStatistics(Statistics &s)
{
    // The work arrays cover every value index, and every count from 0 to NDBread.
    size_t cover = static_cast<size_t>(NDBread) + 1;
    for (int c = 0; c < kSlots; c++)
        cover = std::max(cover, static_cast<size_t>(nNB[c]));
    Histo.assign(cover, 0);
    Freq.assign(cover, 0);
    col = 0;

    s.records = NDBread;
    OutcomeMatrix(s.grid);
    CountAuthorsPerPaper(s.perPaper);
    CountAcceptanceRates(s.rates);
    CountAcceptedPerField(s.fields);
    col = kCountry;
    PerfPerCo(s.countries);
    col = kRegion;
    PerfPerCo(s.regions);
}

void WriteReport(Sink &out, const Statistics &s, int threads)
{
    Banner(out);
    PrintOutcomeMatrix(out, s.grid);
    PrintAuthorsPerPaper(out, s.perPaper);
    PrintAcceptanceRates(out, s.rates);
    PrintAcceptedPerField(out, s.fields);
    PrintValueTable(out, s.countries);
    PrintValueTable(out, s.regions);
    ControlCopy(out, threads);
}

void WriteReport(Sink &out, int threads)
{
    Statistics s;
    CountStatistics(s);
    WriteReport(out, s, threads);
}

namespace {

// Writes and closes a temporary file; false, with errno set, when that fails.
bool Complete(Output &out, const std::function<void(Sink &)> &write)
{
    return WriteAll(out.file, write) && FinishOutput(out);
}

void Discard(Output &report, Output *page)
{
    DiscardOutput(report);
    if (page != nullptr)
        DiscardOutput(*page);
}

// Both files are complete before either replaces its previous version.
const char *WriteAndPlace(Output &report, Output *page)
{
    Statistics s;
    const char *failed = nullptr;
    if (!Complete(report, [&s](Sink &out) {
            CountStatistics(s);
            WriteReport(out, s, CopyThreads());
        }))
        failed = kReportName;
    else if (page != nullptr && !Complete(*page, [&s](Sink &out) { WritePage(out, s); }))
        failed = kPageName;
    if (failed != nullptr) {
        Discard(report, page);
        return failed;
    }
    Output *outs[] = {&report, page};
    Output *unplaced = PlaceOutputs(outs, page != nullptr ? 2 : 1);
    return unplaced != nullptr ? unplaced->name : nullptr;
}

} // namespace

const char *PrintCPS(bool withPage)
{
    Output report;
    Output page;
    if (!OpenOutput(report, kReportName))
        return kReportName;
    if (withPage && !OpenOutput(page, kPageName)) {
        DiscardOutput(report);
        return kPageName;
    }
    return WriteAndPlace(report, withPage ? &page : nullptr);
}
