// The page tallivox.html: the statistics as charts and tables in one file that needs nothing else.
#include "page.h"

#include "chart.h"
#include "escape.h"
#include "figure.h"
#include "regions.h"
#include "trend.h"
#include "worldmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The papers with 1 to 9 authors and with more, so that the columns add up to the papers.
constexpr int kPerPaperColumns = kMostAuthors + 1;
static_assert(kPerPaperColumns == kLeastColumns, "the column charts are as wide as this one");
constexpr std::string_view kMoreAuthors = "10+";

// The papers of a column of the chart of authors per paper, and its label.
int PapersIn(const AuthorsPerPaper &n, int many, int column)
{
    return column < kMostAuthors ? n[column] : many;
}

std::string AuthorsIn(int column)
{
    return column < kMostAuthors ? Grouped(column + 1) : std::string(kMoreAuthors);
}

// The page opens offline, from a mail attachment and in a locked-down browser: its style is
// inline, and it has no script, no web font and no external address. A chart is never
// narrower than its text needs to be as large as the body's (min-width, in em of the body);
// printed, it shrinks to the paper.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)";
constexpr std::string_view kStyle = R"(</title>
<style>
body { font-family: "DejaVu Sans", "Segoe UI", Arial, Helvetica, sans-serif; font-size: 20px;
  line-height: 1.4; color: #111; background: #fff; margin: 0 auto; max-width: 1200px;
  padding: 1rem 2rem 3rem; }
h1 { font-size: 2.2rem; margin: 0.5rem 0 0.25rem; color: #0b2f66; overflow-wrap: anywhere; }
h2 { font-size: 1.6rem; margin: 2.5rem 0 0.5rem; padding-bottom: 0.2rem;
  border-bottom: 4px solid #1f5fbf; color: #0b2f66; }
figure { margin: 1rem 0 0.5rem; }
h3 { font-size: 1.2rem; margin: 1.5rem 0 0; color: #0b2f66; }
.chart { overflow-x: auto; }
.chart svg { display: block; width: 100%; height: auto; }
figcaption { margin-top: 0.3rem; font-size: 1rem; }
nav ul { list-style: none; padding: 0; margin: 0.5rem 0; display: flex; flex-wrap: wrap;
  gap: 0.3rem 1.5rem; font-size: 1rem; }
table { border-collapse: collapse; margin: 0.75rem 0; font-variant-numeric: tabular-nums; }
caption { text-align: left; font-weight: bold; padding-bottom: 0.3rem; }
th, td { border: 1px solid #999; padding: 0.15rem 0.6rem; }
thead th { background: #e3ecf8; }
td { text-align: right; }
th[scope=row] { text-align: left; font-weight: normal; }
th, td { overflow-wrap: normal; word-break: normal; hyphens: manual; }
th.run, td.run { overflow-wrap: anywhere; }
.values th[scope=row] { min-width: 6em; }
td.finding, td.word { text-align: left; }
.headline { list-style: none; padding: 0; margin: 1rem 0; display: grid; gap: 0.5rem 1rem;
  grid-template-columns: repeat(3, minmax(0, 1fr)); }
.headline li { color: #333; }
.headline strong { display: block; font-size: 2.4em; line-height: 1.15; color: #0b2f66;
  white-space: nowrap; }
details.more, details.notes { margin: 0.5rem 0 1rem; }
summary { cursor: pointer; }
.print { display: none; }
.table { overflow-x: auto; }
@media screen and (max-width: 1000px) {
  body { font-size: 18px; padding: 1rem 1rem 2rem; }
  table { font-size: 0.9em; }
  table.values { font-size: 0.75em; }
  th, td { padding: 0.15rem 0.35rem; }
  .values th, .values td { padding: 0.15rem 0.2rem; }
}
@media print {
  @page { margin: 12mm; }
  body { font-size: 11pt; max-width: none; padding: 0; }
  h1 { font-size: 20pt; }
  h2, caption, thead, p.intro { break-after: avoid; }
  h3 { break-after: avoid; }
  .map { break-inside: avoid; }
  h2 + p, h2 + figure, h3 + figure, p.intro + figure { break-before: avoid; }
  details > summary { display: none; }
  details:not([open]) > *:not(summary) { display: block; }
  details::details-content { content-visibility: visible; display: contents; }
  .screen { display: none; }
  .print { display: block; }
  tbody tr:first-child { break-before: avoid; }
  h2 { font-size: 15pt; margin-top: 0; }
  section { padding-top: 1.2rem; }
  p, figure, table, tr { break-inside: avoid; }
  table.long { break-inside: auto; }
  figcaption, nav { display: none; }
  .chart, .table { overflow: visible; }
  .chart svg { min-width: 0 !important; width: min(100%, 14cm); height: auto; max-height: 11cm; }
  #outcomes .chart svg { width: 100%; max-height: 24cm; }
  #outcomes figure.print svg { max-height: 7cm; }
  .grid th, .grid td { padding: 0.1rem 3px; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
</style>
</head>
<body>
)";
constexpr std::string_view kTail = "</body>\n</html>\n";

// Tables list the values with the most submissions; the report lists them all.
constexpr size_t kTableRows = 1000;

// The heat map shows every count up to kGridCounts, as the report does, and gathers larger
// ones in a last row and column.
constexpr int kGridCounts = 20;

std::string RateOf(const PaperCounts &p)
{
    return Shown(Rate(p.accepted, p.submitted));
}

// "accepted of submitted · rate"
std::string Share(long long accepted, long long submitted)
{
    // The dot is converted because a std::string and a string_view cannot be joined with +. The
    // rate is worked out from the same two numbers that stand before it, so the text cannot
    // contradict itself.
    return Grouped(accepted) + " of " + Grouped(submitted) + std::string(kDot) +
           Shown(Rate(accepted, submitted));
}

// A count as the page writes it, with the things it counts.
std::string CountedOnPage(long long n, std::string_view thing)
{
    return Grouped(n) + " " + Plural(n, thing);
}

// A share of papers with one decimal, its whole part grouped as counts are.
std::string Tenths(double x)
{
    std::string text = Fixed(x, 1);
    size_t point = text.find('.');
    return Grouped(std::stoll(text.substr(0, point))) + text.substr(point);
}

// A cell whose text has a word longer than this may break inside its words, where the word
// would otherwise push the table past the window; other cells break between words only.
constexpr size_t kLongestWord = 16;

bool HasLongWord(std::string_view text)
{
    size_t run = 0;
    for (char c : text) {
        // A character's continuation bytes add nothing to its word's length.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80)
            continue;
        run = c == ' ' ? 0 : run + 1;
        if (run > kLongestWord)
            return true;
    }
    return false;
}

std::string_view CellClass(std::string_view text)
{
    return HasLongWord(text) ? " class=\"run\"" : "";
}

std::string_view RunClass(std::string_view text)
{
    return HasLongWord(text) ? " run" : "";
}

// A column's header word as a table's header shows it, capitalised as the others are.
std::string Capitalised(std::string_view word)
{
    std::string text = Escape(word);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// The page's sections in their order, with the anchors that the page's contents link to.
struct Section {
    // Serves as the section's id and as the target in Contents. It shares one name space with the
    // ids of the tables, which is why the section is "by-field" while its table is "fields".
    std::string_view id;
    std::string_view title;
};
constexpr Section kGlance{"glance", "At a glance"};
constexpr Section kChecks{"checks", "Checks of the data base"};
constexpr Section kRates{"acceptance", "Acceptance rates"};
constexpr Section kDecisions{"decisions", "Kinds of acceptance"};
constexpr Section kMembers{"pc-authors", "Papers with PC-member authors"};
constexpr Section kPerPaper{"authors", "Authors per paper"};
constexpr Section kScores{"scores", "Scores of accepted and rejected papers"};
constexpr Section kFields{"by-field", "Submissions and acceptance per field"};
constexpr Section kCountries{"by-country", "Submissions per country"};
constexpr Section kRegions{"by-region", "Submissions per region"};
constexpr Section kOutcomes{"outcomes", "Authors by accepted and rejected papers"};
constexpr Section kSections[] = {kGlance, kRates,     kDecisions, kMembers,  kPerPaper, kScores,
                                 kFields, kCountries, kRegions,   kOutcomes, kChecks};

// Leaves the section element open. Each section function writes the closing tag itself, on its
// early returns too.
void SectionStart(Sink &out, const Section &section)
{
    Print(out, "<section id=\"%s\">\n<h2>%s</h2>\n", {section.id, section.title});
}

void Contents(Sink &out, bool trend)
{
    Write(out, "<nav><ul>\n");
    for (const Section &section : kSections) {
        Print(out, "<li><a href=\"#%s\">%s</a></li>\n", {section.id, section.title});
        if (trend && section.id == kGlance.id)
            Print(out, "<li><a href=\"#%s\">%s</a></li>\n", {kTrendId, kTrendTitle});
    }
    Write(out, "</ul></nav>\n");
}

void Heading(Sink &out, const Statistics &s, const char *dataBase, std::string_view title)
{
    Write(out, "<header>\n<h1>");
    Write(out, title);
    Print(out, "</h1>\n<p>Created from %s of %s by tallivox.</p>\n</header>\n",
          {CountedOnPage(s.records, "record"), dataBase});
}

// The cells follow the order of the head that RatesSection writes: submitted, accepted, rejected,
// rate.
void RateRow(Sink &out, std::string_view name, const Outcomes &o)
{
    Print(out, "<tr><th scope=\"row\">%s</th><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>\n",
          {name, Grouped(o.submitted), Grouped(o.accepted), Grouped(o.rejected),
           Shown(Rate(o.accepted, o.submitted))});
}

constexpr std::string_view kAuthorsName = "Authors";
// This name and the next label both a bar and a table row, so that a reader can match the two.
constexpr std::string_view kPapersName = "Papers";
constexpr std::string_view kPairsName = "Author-paper pairs";

// The bar's length is the submitted count, its inner part the accepted one, and Share spells out
// both. The last member is true only for the bar that PaperChart adds for the remaining values.
Bar RateBar(std::string_view name, const Outcomes &o)
{
    return Bar{std::string(name), o.submitted, o.accepted, Share(o.accepted, o.submitted), false};
}

// The chart shows who got a paper in; the table keeps the report's figure, which counts each
// author as the author's last record says, beside it.
constexpr std::string_view kAuthorsInName = "Authors with an accepted paper";
constexpr std::string_view kReportAuthorsName =
    "Authors, by each author's last record, as in the report";

void RatesSection(Sink &out, const AcceptanceRates &r, const Outcomes &authorsIn,
                  std::string_view pageTitle)
{
    SectionStart(out, kRates);
    BarChart chart{"accepted",
                   "submitted",
                   true,
                   {RateBar(kAuthorsName, authorsIn), RateBar(kPapersName, r.papers),
                    RateBar(kPairsName, r.pairs)}};
    BarFigure(out, "Acceptance rates", "tallivox-acceptance.svg", chart, pageTitle);
    Write(out, "<table id=\"rates\">\n<thead><tr><th "
               "scope=\"col\">Category</th><th scope=\"col\">Submitted</th><th "
               "scope=\"col\">Accepted</th><th scope=\"col\">Rejected</th><th "
               "scope=\"col\">Rate</th></tr></thead>\n<tbody>\n");
    RateRow(out, kAuthorsInName, authorsIn);
    RateRow(out, kReportAuthorsName, r.authors);
    RateRow(out, kPapersName, r.papers);
    RateRow(out, kPairsName, r.pairs);
    Print(out,
          "<tr><th scope=\"row\">Authors per paper (average)</th><td>%s</td><td>%s</td>"
          "<td>%s</td><td></td></tr>\n</tbody>\n</table>\n</section>\n",
          {Shown(Average(r.pairs.submitted, r.papers.submitted)),
           Shown(Average(r.pairs.accepted, r.papers.accepted)),
           Shown(Average(r.pairs.rejected, r.papers.rejected))});
}

// Whether some record says that its author is a programme-committee member.
bool NamesMembers(const MemberPapers &m)
{
    // Besides choosing what MembersSection shows, this decides in WritePage whether the bars of
    // countries and regions mention PC members.
    return m.with.submitted != 0;
}

constexpr std::string_view kWithMember = "With a PC-member author";
constexpr std::string_view kWithoutMember = "Without one";

// Has no rejected column, unlike RateRow, so it goes only with the head that MembersSection
// writes.
void MemberRow(Sink &out, std::string_view name, const PaperCounts &p)
{
    Print(out, "<tr><th scope=\"row\">%s</th><td>%s</td><td>%s</td><td>%s</td></tr>\n",
          {name, Grouped(p.submitted), Grouped(p.accepted), RateOf(p)});
}

void MembersSection(Sink &out, const MemberPapers &m, std::string_view pageTitle)
{
    SectionStart(out, kMembers);
    if (!NamesMembers(m)) {
        Write(out, "<p>The data base names no PC members: no record says pcmember Yes.</p>\n"
                   "</section>\n");
        return;
    }
    BarChart chart{"accepted papers",
                   "submitted papers",
                   true,
                   {Bar{std::string(kWithMember), m.with.submitted, m.with.accepted,
                        Share(m.with.accepted, m.with.submitted), false},
                    Bar{std::string(kWithoutMember), m.without.submitted, m.without.accepted,
                        Share(m.without.accepted, m.without.submitted), false}}};
    BarFigure(out, "Acceptance of papers with and without a PC-member author",
              "tallivox-pc-authors.svg", chart, pageTitle);
    Write(out, "<table id=\"pc-papers\">\n<caption>Papers with at least one record that says "
               "its author is a PC member, and the others</caption>\n<thead><tr><th "
               "scope=\"col\">Papers</th><th scope=\"col\">Submitted</th><th "
               "scope=\"col\">Accepted</th><th scope=\"col\">Rate</th></tr></thead>\n"
               "<tbody>\n");
    MemberRow(out, kWithMember, m.with);
    MemberRow(out, kWithoutMember, m.without);
    Write(out, "</tbody>\n</table>\n</section>\n");
}

void PerPaperSection(Sink &out, const AuthorsPerPaper &n, int many, std::string_view pageTitle)
{
    SectionStart(out, kPerPaper);
    // The two empty strings stand where ScoresSection names its accepted and rejected parts. Here
    // a column has one part only, so its second count is 0.
    ColumnChart chart{"authors per paper", "", "", {}, {}};
    // k is the number of a column and not of authors: AuthorsIn gives the column's label and
    // PapersIn its count. The table below asks the same two functions, so it agrees with the
    // chart.
    for (int k = 0; k < kPerPaperColumns; k++)
        chart.columns.push_back(ColumnBar{AuthorsIn(k), PapersIn(n, many, k), 0});
    Drawing d = DrawColumns(chart);
    Figure(out, {"Papers by number of authors", "tallivox-authors-per-paper.svg"}, d, d, pageTitle);
    Write(out, "<table id=\"per-paper\">\n<caption>Papers by number of authors</caption>\n"
               "<thead><tr><th scope=\"col\">Authors</th>");
    for (int k = 0; k < kPerPaperColumns; k++)
        Print(out, "<th scope=\"col\">%s</th>", {AuthorsIn(k)});
    Write(out, "</tr></thead>\n<tbody><tr><th scope=\"row\">Papers</th>");
    for (int k = 0; k < kPerPaperColumns; k++)
        Print(out, "<td>%s</td>", {Grouped(PapersIn(n, many, k))});
    Write(out, "</tr></tbody>\n</table>\n</section>\n");
}

// A score or a bound of a bin of scores as the page shows it.
std::string ScoreText(double x, int decimals)
{
    // Formats the size first and adds the sign afterwards, so that a small negative number never
    // shows as minus zero. With one decimal, -0.04 becomes "0.0" and keeps no sign, while -0.06
    // becomes "0.1" and then "-0.1".
    std::string text = Fixed(std::fabs(x), decimals);
    bool zero = text.find_first_not_of("0.") == std::string::npos;
    return x < 0 && !zero ? "-" + text : text;
}

// Two significant digits of a bin's width tell the bins' bounds apart.
constexpr int kMostBoundDecimals = 3;

// Returns one bound more than there are bins: the lower bound of each, then the upper bound of the
// last. Called only for binned scores.
std::vector<std::string> Bounds(const Scores &s)
{
    // The bins are equally wide, so the first two tell the width. This needs at least two rows and
    // a width above zero, or the logarithm below has no usable value.
    double step = s.rows[1].low - s.rows[0].low;
    // A width of 0.25 has a logarithm of about -0.6, whose floor is -1, so the bounds get 2
    // decimals. A width of 5 gives 1 and a width of 20 gives 0. The clamp turns 300, which would
    // give -1, into 0, and 0.004, which would give 4, into 3.
    int decimals =
        std::clamp(1 - static_cast<int>(std::floor(std::log10(step))), 0, kMostBoundDecimals);
    std::vector<std::string> bounds;
    for (const ScoreRow &row : s.rows)
        bounds.push_back(ScoreText(row.low, decimals));
    // Without this last bound, the final row of ScoresTable would read past the end at bounds[i +
    // 1].
    bounds.push_back(ScoreText(s.rows.back().high, decimals));
    return bounds;
}

// An en dash in UTF-8. A hyphen would be hard to tell from the minus sign of a negative bound.
constexpr std::string_view kRange = "\xE2\x80\x93";

void ScoresTable(Sink &out, const Scores &s, const std::vector<std::string> &bounds)
{
    Print(out,
          "<div class=\"table\"><table id=\"per-score\" class=\"scores%s\">\n<thead><tr><th "
          "scope=\"col\">Score</th><th scope=\"col\">Submitted papers</th><th "
          "scope=\"col\">Accepted papers</th><th scope=\"col\">Rejected papers</th><th "
          "scope=\"col\">Rate</th></tr></thead>\n<tbody>\n",
          {Long(s.rows.size())});
    for (size_t i = 0; i < s.rows.size(); i++) {
        const ScoreRow &row = s.rows[i];
        // The bounds are empty when the scores are not binned, so they may be read only on the
        // first branch. They are made of digits and need no escaping; a score's own text comes
        // from the data base and does.
        std::string score =
            s.binned ? bounds[i] + std::string(kRange) + bounds[i + 1] : Escape(row.text);
        Print(out,
              "<tr><th scope=\"row\">%s</th><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>\n",
              {score, Grouped(row.submitted), Grouped(row.accepted), Grouped(row.rejected),
               Shown(Rate(row.accepted, row.submitted))});
    }
    Write(out, "</tbody>\n</table></div>\n");
}

void ScoresSection(Sink &out, const Scores &s, std::string_view pageTitle)
{
    SectionStart(out, kScores);
    if (s.scored <= s.unscored) {
        Write(out, "<p>Most papers have no numeric score, so the page has no chart of the "
                   "scores.</p>\n</section>\n");
        return;
    }
    Write(out, "<p class=\"intro\">Each paper counts under the score of its first record.");
    if (s.binned)
        Print(out,
              " The scores are gathered in %d equal bins from the least to the largest; a score "
              "on a bound between two bins counts in the upper one.",
              {kScoreBins});
    if (s.unscored != 0)
        Print(out, " %s without a numeric score %s left out.",
              {CountedOnPage(s.unscored, "paper"), s.unscored == 1 ? "is" : "are"});
    Write(out, "</p>\n");
    std::vector<std::string> bounds = s.binned ? Bounds(s) : std::vector<std::string>();
    ColumnChart chart{"score", "accepted papers", "rejected papers", {}, bounds};
    for (const ScoreRow &row : s.rows)
        chart.columns.push_back(
            ColumnBar{Clean(row.text, kValueChars), row.accepted, row.rejected});
    Drawing d = DrawColumns(chart);
    Figure(out, {"Accepted and rejected papers by score", "tallivox-scores.svg"}, d, d, pageTitle);
    ScoresTable(out, s, bounds);
    Write(out, "</section>\n");
}

// What a section calls the values of its column.
struct Values {
    std::string_view one;   // "field"
    std::string_view many;  // "fields"
    std::string_view title; // the chart's title
    std::string_view file;  // its download's name
    // The chart of the values with the most accepted papers, where the section has one.
    std::string_view acceptedTitle = "";
    std::string_view acceptedFile = "";
};

// One value left out reads "1 other field", two read "2 other fields".
std::string Others(size_t n, const Values &values)
{
    return Grouped(static_cast<long long>(n)) + " other " +
           std::string(n == 1 ? values.one : values.many);
}

// The chart's bars: the values with the most papers, and the rest as one bar, whose note is
// restNote.
template <typename Name, typename Note>
BarChart PaperChart(const PapersPerValue &p, const Values &values, Name name, Note note,
                    const std::string &restNote)
{
    BarChart chart{"accepted papers", "submitted papers", false, {}};
    for (int v : RankValues(p.values, kChartValues)) {
        const PaperCounts &c = p.values[v];
        chart.bars.push_back(
            Bar{Clean(name(v), kValueChars), c.submitted, c.accepted, note(v), false});
    }
    if (p.values.size() > kChartValues + 1)
        chart.bars.push_back(Bar{Others(p.values.size() - kChartValues - 1, values),
                                 p.rest.submitted, p.rest.accepted, restNote, true});
    return chart;
}

// The values 1 and up with the most accepted papers, at most n of them; among equals, those
// with more submitted papers first, then in the report's order.
std::vector<int> RankAccepted(const std::vector<PaperCounts> &values, size_t n)
{
    std::vector<int> ranked;
    for (size_t v = 1; v < values.size(); v++)
        if (values[v].accepted > 0)
            ranked.push_back(static_cast<int>(v));
    n = std::min(n, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(n), ranked.end(),
                      [&values](int a, int b) {
                          if (values[a].accepted != values[b].accepted)
                              return values[a].accepted > values[b].accepted;
                          if (values[a].submitted != values[b].submitted)
                              return values[a].submitted > values[b].submitted;
                          return a < b;
                      });
    ranked.resize(n);
    return ranked;
}

// Tells how many values the table leaves out.
void MoreRows(Sink &out, size_t listed, size_t values, const Values &names)
{
    // Says nothing when the table is complete. With 1,200 values and 1,000 of them listed, it
    // speaks of 200 more; the test also keeps the unsigned difference from wrapping.
    if (values > listed)
        Print(out,
              "<p>The table lists the %s %s with the most submitted papers; the report lists "
              "%s more.</p>\n",
              {Grouped(static_cast<long long>(listed)), names.many,
               Grouped(static_cast<long long>(values - listed))});
}

// A long table shows its first kFirstRows rows; the others follow it under a closed
// <details> on the screen, and printed in full.
constexpr size_t kFirstRows = 15;

struct TableHead {
    std::string_view id;
    std::string_view kind; // the table's class
    std::string caption;
    std::string head; // the header row
};

// row writes the row of the table's row'th value.
template <typename Row>
void LongTable(Sink &out, const TableHead &t, size_t rows, const Values &names, Row row)
{
    size_t first = std::min(rows, kFirstRows);
    Print(out,
          "<div class=\"table\"><table id=\"%s\" class=\"%s%s\">\n<caption>%s</caption>\n"
          "<thead>%s</thead>\n<tbody>\n",
          {t.id, t.kind, Long(first), t.caption, t.head});
    for (size_t i = 0; i < first; i++)
        row(i);
    Write(out, "</tbody>\n</table></div>\n");
    if (first == rows)
        return;
    Print(out,
          "<details class=\"more\"><summary>The %s</summary>\n<div class=\"table\"><table "
          "id=\"%s-more\" class=\"%s long\">\n<thead>%s</thead>\n<tbody>\n",
          {Others(rows - first, names), t.id, t.kind, t.head});
    for (size_t i = first; i < rows; i++)
        row(i);
    Write(out, "</tbody>\n</table></div>\n</details>\n");
}

void FieldSection(Sink &out, const std::vector<FieldRow> &fields, const PapersPerValue &p,
                  std::string_view pageTitle)
{
    const Values names{"field", "fields", "Submitted and accepted papers per field",
                       "tallivox-fields.svg"};
    BarChart chart = PaperChart(
        p, names, [&fields](int v) { return fields[v - 1].name; },
        [&p](int v) { return Share(p.values[v].accepted, p.values[v].submitted); },
        Share(p.rest.accepted, p.rest.submitted));
    SectionStart(out, kFields);
    BarFigure(out, names.title, names.file, chart, pageTitle);
    std::vector<int> ranked = RankValues(p.values, kTableRows);
    LongTable(out,
              {"fields", "values", "Papers per field, each under the field of its first record",
               "<tr><th scope=\"col\">Field</th><th scope=\"col\">Submitted papers</th><th "
               "scope=\"col\">Accepted papers</th><th scope=\"col\">Rate</th><th "
               "scope=\"col\">Accepted author-paper pairs</th></tr>"},
              ranked.size(), names, [&](size_t i) {
                  const FieldRow &f = fields[ranked[i] - 1];
                  const PaperCounts &c = p.values[ranked[i]];
                  Print(out,
                        "<tr><th scope=\"row\"%s>%s</th><td>%s</td><td>%s</td><td>%s</td><td>%s</"
                        "td></tr>\n",
                        {CellClass(f.name), Escape(f.name), Grouped(c.submitted),
                         Grouped(c.accepted), RateOf(c), Grouped(f.pairs)});
              });
    MoreRows(out, ranked.size(), fields.size(), names);
    Write(out, "</section>\n");
}

constexpr std::string_view kShareMark = "1/n ";

// The sum of the shares of the values that the chart gathers in its last bar.
double RestShares(const PapersPerValue &p, const std::vector<double> &shares)
{
    std::vector<bool> charted(p.values.size(), false);
    for (int v : RankValues(p.values, kChartValues))
        charted[v] = true;
    double sum = 0;
    for (size_t v = 1; v < shares.size(); v++)
        if (!charted[v])
            sum += shares[v];
    return sum;
}

// The chart of the values with the most accepted papers: its bars are the values', with no
// bar of the rest, which would count other values than the chart of submissions gathers.
void AcceptedFigure(Sink &out, const ValueTable &table, const PapersPerValue &p,
                    const Values &names, std::string_view pageTitle)
{
    BarChart chart{"accepted papers", "submitted papers", false, {}};
    for (int v : RankAccepted(p.values, kChartValues)) {
        const PaperCounts &c = p.values[v];
        chart.bars.push_back(Bar{Clean(table.rows[v - 1].name, kValueChars), c.submitted,
                                 c.accepted, Share(c.accepted, c.submitted), false});
    }
    if (!chart.bars.empty())
        BarFigure(out, names.acceptedTitle, names.acceptedFile, chart, pageTitle);
}

std::string ValueHead(const ValueTable &table)
{
    return "<tr><th scope=\"col\" rowspan=\"2\">" + Capitalised(table.column) +
           "</th><th scope=\"colgroup\" colspan=\"3\">Papers</th><th scope=\"colgroup\" "
           "colspan=\"5\">Author-paper pairs, and papers counted 1/n</th><th scope=\"col\" "
           "rowspan=\"2\">PC members</th></tr>\n<tr><th scope=\"col\">Submitted</th><th "
           "scope=\"col\">Accepted</th><th scope=\"col\">Rate</th><th "
           "scope=\"col\">Submitted</th><th scope=\"col\">1/n</th><th "
           "scope=\"col\">Accepted</th><th scope=\"col\">1/n</th><th "
           "scope=\"col\">Rate</th></tr>";
}

// How the shares are counted, and what they add up to.
void SharesNote(Sink &out, const FairShares &shares, const Values &names)
{
    Print(out,
          "<p>In the columns 1/n, a paper of n authors gives 1/n to the %s of each of its "
          "author-paper pairs, so that the shares of all %s add up to the papers: %s submitted "
          "and %s accepted.</p>\n",
          {names.one, names.many, Tenths(SumOfShares(shares.submitted)),
           Tenths(SumOfShares(shares.accepted))});
}

// What a section of values prints from: the report's table of the values, the papers per
// value, the fair shares, and whether the data base names PC members.
struct ValueTables {
    const ValueTable &table;
    const PapersPerValue &papers;
    const FairShares &shares;
    bool members;
};

// Where no record names a member, the section of PC-member authors says so once, and the
// bars leave out their members.
void ValueSection(Sink &out, const ValueTables &tables, const Values &names, const Section &section,
                  std::string_view pageTitle)
{
    const ValueTable &table = tables.table;
    const PapersPerValue &p = tables.papers;
    const FairShares &shares = tables.shares;
    bool members = tables.members;
    BarChart chart = PaperChart(
        p, names, [&table](int v) { return table.rows[v - 1].name; },
        [&](int v) {
            std::string note = Share(p.values[v].accepted, p.values[v].submitted) +
                               std::string(kDot) + std::string(kShareMark) +
                               Tenths(shares.submitted[v]);
            if (members)
                note += std::string(kDot) + "PC " + Grouped(table.rows[v - 1].members);
            return note;
        },
        Share(p.rest.accepted, p.rest.submitted) + std::string(kDot) + std::string(kShareMark) +
            Tenths(RestShares(p, shares.submitted)));
    SectionStart(out, section);
    BarFigure(out, names.title, names.file, chart, pageTitle);
    if (!names.acceptedTitle.empty())
        AcceptedFigure(out, table, p, names, pageTitle);
    std::vector<int> ranked = RankValues(p.values, kTableRows);
    LongTable(out,
              {names.one, "values",
               "Papers with at least one author from each " + std::string(names.one) +
                   ", and author-paper pairs; a paper with authors from two " +
                   std::string(names.many) + " counts in both",
               ValueHead(table)},
              ranked.size(), names, [&](size_t i) {
                  int v = ranked[i];
                  const ValueRow &row = table.rows[v - 1];
                  const PaperCounts &c = p.values[v];
                  Print(out,
                        "<tr><th scope=\"row\"%s>%s</th><td>%s</td><td>%s</td><td>%s</td><td>%s</"
                        "td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>\n",
                        {CellClass(row.name), Escape(row.name), Grouped(c.submitted),
                         Grouped(c.accepted), RateOf(c), Grouped(row.submitted),
                         Tenths(shares.submitted[v]), Grouped(row.accepted),
                         Tenths(shares.accepted[v]), Shown(Rate(row.accepted, row.submitted)),
                         Grouped(row.members)});
              });
    MoreRows(out, ranked.size(), table.rows.size(), names);
    SharesNote(out, shares, names);
    Write(out, "</section>\n");
}

// Per label, its row or column in the shown grid.
std::vector<size_t> Gather(const std::vector<int> &labels, std::vector<std::string> &shown)
{
    std::vector<size_t> place;
    // The labels must rise and hold each count from 0 to kGridCounts before any larger one. Then
    // exactly 21 entries are shown when the first larger label arrives and adds "21+"; later ones
    // find 22 entries and add nothing.
    for (int label : labels) {
        if (label <= kGridCounts)
            shown.push_back(Grouped(label));
        else if (shown.size() == static_cast<size_t>(kGridCounts) + 1)
            shown.push_back(Grouped(kGridCounts + 1) + "+");
        // The last entry shown is always the one this label belongs to. For labels 0 to 20, 23 and
        // 40, both 23 and 40 get place 21, the gathered one.
        place.push_back(shown.size() - 1);
    }
    return place;
}

// Counts the report's rows or columns that are gathered, not the authors in them: labels 0 to 20,
// 23 and 40 give 2.
size_t Beyond(const std::vector<int> &labels)
{
    return static_cast<size_t>(
        std::count_if(labels.begin(), labels.end(), [](int label) { return label > kGridCounts; }));
}

// Accepted counts run across and rejected ones down, in the full grid and in the shown one, and
// both are stored row by row.
ShownGrid ShowGrid(const OutcomeGrid &g)
{
    ShownGrid s;
    std::vector<size_t> column = Gather(g.accepted, s.columns);
    std::vector<size_t> row = Gather(g.rejected, s.rows);
    s.gatheredColumns = Beyond(g.accepted);
    s.gatheredRows = Beyond(g.rejected);
    // Must come after both calls of Gather, which fill the columns and rows whose numbers set the
    // size. The cells start at zero because the loop adds to them.
    s.authors.assign(s.columns.size() * s.rows.size(), 0);
    // Adds and does not assign, because several cells can fall together: authors with 23 and with
    // 40 accepted pairs and 2 rejected ones all land in column 21 of row 2. No author is lost, so
    // the total stays the same.
    for (size_t y = 0; y < g.rejected.size(); y++)
        for (size_t x = 0; x < g.accepted.size(); x++)
            s.authors[row[y] * s.columns.size() + column[x]] +=
                g.authors[y * g.accepted.size() + x];
    return s;
}

// The heat map's table is cut into blocks of columns that each fit the narrowest window and
// the printed page at the body's text size, estimated in em: a digit is 0.64 of one, and a
// cell's padding and border at most 1.2.
constexpr double kGridTableEms = 44;
constexpr double kCharEms = 0.64;
constexpr double kCellEms = 1.2;
constexpr std::string_view kGridCorner = "rejected \\ accepted";
constexpr size_t kCornerChars = 8; // "accepted", the longest word of the corner

// The estimated width of a column, set by its widest text, be that the heading or a count. A text
// of 5 characters gives 0.64 * 5 + 1.2 = 4.4 em.
double ColumnEms(const ShownGrid &g, size_t x)
{
    size_t chars = g.columns[x].size();
    for (size_t y = 0; y < g.rows.size(); y++)
        chars = std::max(chars, Grouped(g.authors[y * g.columns.size() + x]).size());
    return kCharEms * static_cast<double>(chars) + kCellEms;
}

// The first column of each block.
std::vector<size_t> GridBlocks(const ShownGrid &g)
{
    std::vector<size_t> starts;
    // Starts as if a block were already full, so that the first column opens one without a special
    // case.
    double used = kGridTableEms;
    for (size_t x = 0; x < g.columns.size(); x++) {
        double ems = ColumnEms(g, x);
        // A column that is too wide even for an empty block still opens one and is put in it, so
        // each block has at least one column and none is dropped.
        if (used + ems > kGridTableEms) {
            starts.push_back(x);
            // Each block repeats the column of row headings, so its width, 0.64 * 8 + 1.2 = 6.32
            // em, is spent first. With columns of 4.4 em, 8 fit and make 41.52; a ninth would make
            // 45.92 and opens the next block.
            used = kCharEms * kCornerChars + kCellEms;
        }
        used += ems;
    }
    return starts;
}

// Writes the columns from first up to but not including end, with all rows. The row headings are
// repeated so that each block can be read by itself.
void GridBlock(Sink &out, const ShownGrid &g, size_t first, size_t end, bool alone)
{
    // Ids must differ between blocks: the first is "grid", and a later one adds the heading of its
    // first column, such as "grid-8".
    Print(out,
          "<div class=\"table\"><table id=\"grid%s\" class=\"grid%s\" aria-label=\"Authors by "
          "accepted (columns) and rejected (rows) author-paper pairs\">\n",
          {first == 0 ? "" : "-" + g.columns[first], g.rows.size() > kWholeRows ? " long" : ""});
    // A caption is needed only to tell several blocks apart. As end is one past the last column,
    // the range closes with end - 1.
    if (!alone)
        Print(out, "<caption>Accepted %s to %s</caption>\n",
              {g.columns[first], g.columns[end - 1]});
    Print(out, "<thead><tr><th scope=\"col\">%s</th>", {kGridCorner});
    for (size_t x = first; x < end; x++)
        Print(out, "<th scope=\"col\">%s</th>", {g.columns[x]});
    Write(out, "</tr></thead>\n<tbody>\n");
    for (size_t y = 0; y < g.rows.size(); y++) {
        Print(out, "<tr><th scope=\"row\">%s</th>", {g.rows[y]});
        for (size_t x = first; x < end; x++)
            Print(out, "<td>%s</td>", {Grouped(g.authors[y * g.columns.size() + x])});
        Write(out, "</tr>\n");
    }
    Write(out, "</tbody>\n</table></div>\n");
}

void GridTable(Sink &out, const ShownGrid &g)
{
    std::vector<size_t> starts = GridBlocks(g);
    // A block ends where the next one starts, and the last ends with the grid, so the blocks cover
    // each column exactly once.
    for (size_t b = 0; b < starts.size(); b++)
        GridBlock(out, g, starts[b], b + 1 < starts.size() ? starts[b + 1] : g.columns.size(),
                  starts.size() == 1);
}

// Printed, the heat map fills at most the width of an A4 page within its margins, 527 pt,
// and 24 cm of its height, 680 pt; its figures, 24 units of its drawing, are to be 8 pt at
// least there.
constexpr double kPrintedWidth = 527;
constexpr double kPrintedHeight = 680;
constexpr double kLeastPrintedFont = 8;
constexpr double kGridFont = 24;

bool PrintedLegible(const Drawing &d)
{
    double scale = std::min({1.0, kPrintedWidth / d.width, kPrintedHeight / d.height});
    return kGridFont * scale >= kLeastPrintedFont;
}

// The block of the grid's columns x0 to x1 - 1 and rows y0 to y1 - 1, shaded as the whole
// grid is.
struct GridSpan {
    size_t x0, x1, y0, y1;
};

ShownGrid GridPart(const ShownGrid &g, const GridSpan &s)
{
    ShownGrid part{{g.columns.begin() + static_cast<std::ptrdiff_t>(s.x0),
                    g.columns.begin() + static_cast<std::ptrdiff_t>(s.x1)},
                   {g.rows.begin() + static_cast<std::ptrdiff_t>(s.y0),
                    g.rows.begin() + static_cast<std::ptrdiff_t>(s.y1)},
                   {},
                   0,
                   0,
                   *std::max_element(g.authors.begin(), g.authors.end())};
    for (size_t y = s.y0; y < s.y1; y++)
        for (size_t x = s.x0; x < s.x1; x++)
            part.authors.push_back(g.authors[y * g.columns.size() + x]);
    return part;
}

// The count of equal parts of at most most each that n things make.
size_t Parts(size_t n, size_t most)
{
    return (n + most - 1) / most;
}

// Printed, a block is at most 7 cm tall (200 pt), so that with the section's heading and its
// paragraph it fits in the 40 % of a page that another section may leave.
constexpr double kPrintedBlockHeight = 200;

bool BlockFits(const Drawing &d)
{
    double scale = std::min(1.0, kPrintedWidth / d.width);
    return kGridFont * scale >= kLeastPrintedFont && d.height * scale <= kPrintedBlockHeight;
}

// Printed, a heat map whose figures would be too small on the paper is drawn in blocks of
// its columns and rows instead, as few as keep them legible; the screen shows it whole.
void PrintedBlocks(Sink &out, const ShownGrid &g)
{
    size_t columns = g.columns.size();
    while (columns > 1 && !PrintedLegible(DrawGrid(GridPart(g, {0, columns, 0, 1}))))
        columns = (columns + 1) / 2;
    size_t rows = g.rows.size();
    while (rows > 1 && !BlockFits(DrawGrid(GridPart(g, {0, columns, 0, rows}))))
        rows--;
    // Equal blocks, rather than full ones and a remnant.
    columns = Parts(g.columns.size(), Parts(g.columns.size(), columns));
    rows = Parts(g.rows.size(), Parts(g.rows.size(), rows));
    for (size_t y0 = 0; y0 < g.rows.size(); y0 += rows)
        for (size_t x0 = 0; x0 < g.columns.size(); x0 += columns) {
            GridSpan s{x0, std::min(x0 + columns, g.columns.size()), y0,
                       std::min(y0 + rows, g.rows.size())};
            Print(out, "<figure class=\"print\">\n<div class=\"chart\">\n%s</div>\n</figure>\n",
                  {PageSvg(DrawGrid(GridPart(g, s)),
                           "Authors by accepted and rejected papers, accepted " + g.columns[s.x0] +
                               " to " + g.columns[s.x1 - 1] + ", rejected " + g.rows[s.y0] +
                               " to " + g.rows[s.y1 - 1])});
        }
}

void GridSection(Sink &out, const OutcomeGrid &g, std::string_view pageTitle)
{
    ShownGrid shown = ShowGrid(g);
    SectionStart(out, kOutcomes);
    Write(out, "<p class=\"intro\">Each cell counts the authors with that many accepted and "
               "rejected author-paper "
               "pairs; the shade follows the count on a logarithmic scale.");
    if (shown.gatheredColumns + shown.gatheredRows != 0)
        Print(out,
              " Counts above %d are gathered under %d+; the report has a row or a column for "
              "each of them: %s columns and %s rows.",
              {kGridCounts, kGridCounts + 1, Grouped(static_cast<long long>(shown.gatheredColumns)),
               Grouped(static_cast<long long>(shown.gatheredRows))});
    Write(out, "</p>\n");
    Drawing d = DrawGrid(shown);
    bool legible = PrintedLegible(d);
    if (!legible) {
        PrintedBlocks(out, shown);
        Write(out, "<div class=\"screen\">\n");
    }
    Figure(out, {kOutcomes.title, "tallivox-outcomes.svg"}, d, d, pageTitle);
    if (!legible)
        Write(out, "</div>\n");
    GridTable(out, shown);
    Write(out, "</section>\n");
}

// A finding's message may take two lines of a printed table.
constexpr size_t kFindingLines = 2;

// A line, or where the data base is several files, the file and the line, as FILE:LINE.
std::string PlaceText(const char *file, uint64_t line)
{
    std::string text = line > 0 ? Grouped(static_cast<long long>(line)) : std::string();
    if (file == nullptr)
        return text;
    return Html(file) + (line > 0 ? ":" : "") + text;
}

// The notes of the checks, which change no number, at their files and lines.
void NotesTable(Sink &out, const std::vector<FileNote> &notes)
{
    if (notes.empty())
        return;
    Write(out, "<table id=\"check-notes\">\n<caption>Notes on the files</caption>\n"
               "<thead><tr><th scope=\"col\">Place</th><th scope=\"col\">Note</th></tr></thead>"
               "\n<tbody>\n");
    for (const FileNote &note : notes)
        Print(out, "<tr><td>%s</td><td class=\"finding%s\">%s</td></tr>\n",
              {PlaceText(note.file, note.line), RunClass(note.text), Html(Clean(note.text))});
    Write(out, "</tbody>\n</table>\n");
}

void FindingsTable(Sink &out, int kind, const KindFindings &k)
{
    Print(out,
          "<table id=\"%s\" class=\"findings%s\">\n<caption>%s</caption>\n<thead><tr><th "
          "scope=\"col\">Line</th><th scope=\"col\">Finding</th></tr></thead>\n<tbody>\n",
          {kKindIds[kind], Long(kFindingLines * k.shown.size()), kKindNames[kind]});
    for (const Finding &f : k.shown)
        Print(out, "<tr><td>%s</td><td class=\"finding%s\">%s</td></tr>\n",
              {PlaceText(f.file, f.line), RunClass(f.message), Html(Clean(f.message))});
    Write(out, "</tbody>\n</table>\n");
    long long rest = k.count - static_cast<long long>(k.shown.size());
    if (rest > 0)
        Print(out, "<p>And %s more of this kind.</p>\n", {Grouped(rest)});
}

// Where the checks found only notes, they are closed under a line that counts them.
void NotesSummary(Sink &out, const Findings &f)
{
    Print(out, "<details class=\"notes\"><summary>%s", {CountedOnPage(f.total - f.slips, "note")});
    for (int kind = kFirstNote; kind < kKinds; kind++)
        if (f.kinds[kind].count > 0)
            Print(out, "%s%s %s",
                  {kDot, Grouped(static_cast<long long>(f.kinds[kind].count)), kKindNames[kind]});
    if (!f.fileNotes.empty())
        Print(out, "%s%s on the files",
              {kDot, CountedOnPage(static_cast<long long>(f.fileNotes.size()), "note")});
    Write(out, "</summary>\n");
}

// One of the tables of kinds: its id, the heading of its counts, and the kinds first to
// last - 1 that it counts.
struct KindsShown {
    std::string_view id;
    std::string_view counted;
    int first;
    int last;
};

// A table of the counts of the kinds shown, and the list of each kind found.
void KindsTable(Sink &out, const Findings &f, const KindsShown &shown)
{
    Print(out,
          "<table id=\"%s\">\n<thead><tr><th scope=\"col\">Kind</th><th "
          "scope=\"col\">%s</th></tr></thead>\n<tbody>\n",
          {shown.id, shown.counted});
    for (int kind = shown.first; kind < shown.last; kind++)
        Print(out, "<tr><th scope=\"row\">%s</th><td>%s</td></tr>\n",
              {kKindNames[kind], Grouped(static_cast<long long>(f.kinds[kind].count))});
    Write(out, "</tbody>\n</table>\n");
    for (int kind = shown.first; kind < shown.last; kind++)
        if (f.kinds[kind].count > 0)
            FindingsTable(out, kind, f.kinds[kind]);
}

// What the checks found: the slips, which change the numbers, and the notes, which do not,
// each under a heading of its own, with how many of each kind and the first of each kind with
// its line.
void ChecksSection(Sink &out, const char *dataBase, const Findings &f)
{
    SectionStart(out, kChecks);
    if (f.total == 0) {
        Print(out, "<p>No problems found in %s.</p>\n", {CountedOnPage(f.records, "record")});
        NotesTable(out, f.fileNotes);
        Write(out, "</section>\n");
        return;
    }
    std::string notes = f.notes == 0 ? std::string()
                                     : ", and " + CountedOnPage(f.notes, "note") +
                                           " on how the report counts data that may well be right";
    bool closed = f.slips == 0;
    if (closed) {
        Print(out, "<p><strong>No slips</strong> in %s of %s%s.</p>\n",
              {CountedOnPage(f.records, "record"), dataBase, notes});
        NotesSummary(out, f);
    } else {
        Print(out,
              "<p><strong>%s</strong> in %s of %s, slips that change the numbers below%s. The "
              "first %d of each kind are listed with their lines.</p>\n",
              {CountedOnPage(f.slips, "finding"), CountedOnPage(f.records, "record"), dataBase,
               notes, static_cast<int>(kShownFindings)});
        Write(out, "<h3 id=\"slips\">Slips</h3>\n");
        KindsTable(out, f, {"check-counts", "Slips", 0, kFirstNote});
    }
    if (f.notes > 0) {
        Write(out, "<h3 id=\"notes\">Notes</h3>\n");
        KindsTable(out, f, {"check-note-counts", "Notes", kFirstNote, kKinds});
        NotesTable(out, f.fileNotes);
    }
    if (closed)
        Write(out, "</details>\n");
    Write(out, "</section>\n");
}

// The glance's figures, as the tables under it count them.
std::vector<HeadlineFigure> HeadlineOf(const Statistics &s, const PaperShares &shares)
{
    long long members = 0;
    for (const ValueRow &row : s.countries.rows)
        members += row.members;
    const Outcomes &papers = s.rates.papers;
    return {{Grouped(papers.submitted), "submissions"},
            {Grouped(papers.accepted), "accepted papers"},
            {Shown(Rate(papers.accepted, papers.submitted)), "acceptance rate"},
            {Grouped(s.rates.authors.submitted), "authors"},
            {Grouped(static_cast<long long>(shares.perCountry.size())), "countries"},
            {Grouped(members), "PC members"}};
}

void Headline(Sink &out, const PageData &page, std::string_view pageTitle)
{
    std::vector<HeadlineFigure> figures = HeadlineOf(page.s, page.shares);
    Write(out, "<ul class=\"headline\">\n");
    for (const HeadlineFigure &f : figures)
        Print(out, "<li><strong>%s</strong> %s</li>\n", {f.value, f.name});
    Write(out, "</ul>\n<p class=\"screen\"><a download=\"tallivox-glance.svg\" "
               "href=\"data:image/svg+xml;base64,");
    Write(out, Base64(SlideSvg(DrawHeadline(figures), kGlance.title, pageTitle)));
    Write(out, "\">Download these figures as an SVG slide</a></p>\n");
}

// What --check would list, told in one line that links to the checks at the page's end.
void ChecksLine(Sink &out, const Findings &f)
{
    if (f.total == 0) {
        Write(out, "<p><code>tallivox --check</code> finds nothing to list in the data base; see "
                   "<a href=\"#checks\">the checks</a>.</p>\n");
        return;
    }
    Print(out,
          "<p><code>tallivox --check</code> would list %s, which change the numbers, and %s, on "
          "how the report counts data that may well be right; see <a href=\"#checks\">the "
          "checks</a> at the end of the page.</p>\n",
          {CountedOnPage(f.slips, "slip"), CountedOnPage(f.total - f.slips, "note")});
}

// A country's hover text on the maps.
std::string MapTitle(const CountryPapers &c)
{
    return Clean(c.name, kValueChars) + ": " + CountedOnPage(c.submitted, "submitted paper") +
           ", " + Grouped(c.accepted) + " accepted" + std::string(kDot) +
           Shown(Rate(c.accepted, c.submitted));
}

// The countries that the map cannot place are named under it, those with the most papers
// first, at most this many.
constexpr size_t kElsewhere = 30;

void Elsewhere(Sink &out, std::vector<const CountryPapers *> &others)
{
    if (others.empty())
        return;
    std::stable_sort(
        others.begin(), others.end(),
        [](const CountryPapers *a, const CountryPapers *b) { return a->submitted > b->submitted; });
    Write(out, "<p>Not on the map, as the table of countries does not know them, with their "
               "submitted papers: ");
    for (size_t i = 0; i < std::min(others.size(), kElsewhere); i++)
        Print(out, "%s%s %s",
              {i == 0 ? "" : kDot, Escape(others[i]->name), Grouped(others[i]->submitted)});
    if (others.size() > kElsewhere)
        Print(out, ", and %s more", {Grouped(static_cast<long long>(others.size() - kElsewhere))});
    Write(out, ".</p>\n");
}

void Maps(Sink &out, const std::vector<CountryPapers> &countries, std::string_view pageTitle)
{
    std::vector<MapValue> papers;
    std::vector<MapValue> rates;
    std::vector<const CountryPapers *> others;
    for (const CountryPapers &c : countries) {
        if (!MapHasCountry(c.identity)) {
            others.push_back(&c);
            continue;
        }
        std::string title = MapTitle(c);
        papers.push_back(MapValue{c.identity, static_cast<double>(c.submitted), title});
        rates.push_back(MapValue{c.identity, 100.0 * c.accepted / c.submitted, std::move(title)});
    }
    Drawing submitted = DrawWorldMap(papers, "submitted papers", false);
    Write(out, "<div class=\"map\">\n<h3>Submitted papers per country</h3>\n");
    Figure(out, {"Submitted papers per country", "tallivox-map-papers.svg"}, submitted, submitted,
           pageTitle);
    Write(out, "</div>\n");
    Drawing rate = DrawWorldMap(rates, "acceptance rate", true);
    Write(out, "<div class=\"map\">\n<h3>Acceptance rate per country</h3>\n");
    Figure(out, {"Acceptance rate per country", "tallivox-map-rate.svg"}, rate, rate, pageTitle);
    Write(out, "</div>\n");
    Elsewhere(out, others);
}

// The page's first section: the figures a chair opens with, and where the papers come from.
void GlanceSection(Sink &out, const PageData &page, std::string_view pageTitle)
{
    SectionStart(out, kGlance);
    Headline(out, page, pageTitle);
    ChecksLine(out, page.findings);
    Maps(out, page.shares.perCountry, pageTitle);
    Write(out, "</section>\n");
}

// The accepted decisions first, then the others, each with the most papers first; among
// equals in the order the input first names them.
std::vector<Decision> Ranked(std::vector<Decision> decisions)
{
    std::stable_sort(decisions.begin(), decisions.end(), [](const Decision &a, const Decision &b) {
        if (a.accepted != b.accepted)
            return a.accepted;
        return a.papers > b.papers;
    });
    return decisions;
}

std::string_view OutcomeOf(const Decision &d)
{
    return d.accepted ? "accepted" : "rejected";
}

// A decision's share of the papers of its outcome, accepted or rejected.
std::string OutcomeShare(const Decision &d, const Outcomes &papers)
{
    return Shown(Rate(d.papers, d.accepted ? papers.accepted : papers.rejected)) + " of " +
           std::string(OutcomeOf(d));
}

void DecisionsChart(Sink &out, const std::vector<Decision> &ranked, const Outcomes &papers,
                    std::string_view pageTitle)
{
    BarChart chart{"accepted papers", "rejected papers", false, {}};
    for (size_t i = 0; i < std::min(ranked.size(), kChartValues); i++) {
        const Decision &d = ranked[i];
        chart.bars.push_back(Bar{
            Clean(d.text, kValueChars), d.papers, d.accepted ? d.papers : 0,
            CountedOnPage(d.papers, "paper") + std::string(kDot) + OutcomeShare(d, papers), false});
    }
    BarFigure(out, "Papers per decision", "tallivox-decisions.svg", chart, pageTitle);
    if (ranked.size() > kChartValues)
        Print(out, "<p>The chart shows the first %s decisions of the table.</p>\n",
              {Grouped(static_cast<long long>(kChartValues))});
}

// Where the input names its decisions, the papers of each, the rejected ones too, so that a
// chair sees what "rejected" gathers; else one line says that there are none to show.
void DecisionsSection(Sink &out, const std::vector<Decision> &decisions, const Outcomes &papers,
                      std::string_view pageTitle)
{
    SectionStart(out, kDecisions);
    if (decisions.empty()) {
        Write(out, "<p>The data base says only whether a paper is accepted, not by which "
                   "decision.</p>\n</section>\n");
        return;
    }
    std::vector<Decision> ranked = Ranked(decisions);
    DecisionsChart(out, ranked, papers, pageTitle);
    const Values names{"decision", "decisions", "", ""};
    LongTable(out,
              {"per-decision", "values", "Papers per decision, as the input names them",
               "<tr><th scope=\"col\">Decision</th><th scope=\"col\">Outcome</th><th "
               "scope=\"col\">Papers</th><th scope=\"col\">Share of the outcome</th></tr>"},
              ranked.size(), names, [&](size_t i) {
                  const Decision &d = ranked[i];
                  Print(
                      out,
                      "<tr><th scope=\"row\"%s>%s</th><td class=\"word\">%s</td><td>%s</td><td>%s</"
                      "td></tr>\n",
                      {CellClass(d.text), Escape(d.text), OutcomeOf(d), Grouped(d.papers),
                       Shown(Rate(d.papers, d.accepted ? papers.accepted : papers.rejected))});
              });
    Write(out, "</section>\n");
}

} // namespace

void WritePage(Sink &out, const PageData &page)
{
    const Statistics &s = page.s;
    std::string pageTitle = Clean(page.title);
    std::string html = Html(pageTitle);
    Write(out, kHead);
    Write(out, html);
    Write(out, kStyle);
    Heading(out, s, page.dataBase, html);
    GlanceSection(out, page, pageTitle);
    Contents(out, page.editions != nullptr);
    if (page.editions != nullptr)
        WriteTrendSection(out, *page.editions, pageTitle);
    RatesSection(out, s.rates, s.authorsIn, pageTitle);
    DecisionsSection(out, page.decisions, s.rates.papers, pageTitle);
    MembersSection(out, s.memberPapers, pageTitle);
    PerPaperSection(out, s.perPaper, s.manyAuthors, pageTitle);
    ScoresSection(out, s.scores, pageTitle);
    FieldSection(out, s.fields, s.fieldPapers, pageTitle);
    bool members = NamesMembers(s.memberPapers);
    ValueSection(out, {s.countries, s.countryPapers, page.shares.countries, members},
                 {"country", "countries", "Submitted and accepted papers per country",
                  "tallivox-country.svg", "Countries with the most accepted papers",
                  "tallivox-country-accepted.svg"},
                 kCountries, pageTitle);
    ValueSection(
        out, {s.regions, s.regionPapers, page.shares.regions, members},
        {"region", "regions", "Submitted and accepted papers per region", "tallivox-region.svg"},
        kRegions, pageTitle);
    GridSection(out, s.grid, pageTitle);
    ChecksSection(out, page.dataBase, page.findings);
    Write(out, kTail);
}
