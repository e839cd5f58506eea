// The statistics of the data base, counted from the record table.
#include "statistics.h"

#include "tables.h"
#include "tasks.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Counts beyond this label the outcome grid's rows and columns only where some author has
// them (see Labels).
constexpr int kDenseCounts = 20;

// Per author, the accepted and the rejected records.
struct AuthorOutcomes {
    std::vector<int> accepted;
    std::vector<int> rejected;
    int mostAccepted = 0;
    int mostRejected = 0;
};

AuthorOutcomes CountAuthorOutcomes(const DataBase &db)
{
    AuthorOutcomes o;
    o.accepted.assign(nNB(db, kAuthor), 0);
    o.rejected.assign(nNB(db, kAuthor), 0);
    for (const Record &rec : db.DB) {
        int a = rec[kAuthor];
        if (rec[kAccepted] == kYes)
            o.mostAccepted = std::max(o.mostAccepted, ++o.accepted[a]);
        else
            o.mostRejected = std::max(o.mostRejected, ++o.rejected[a]);
    }
    return o;
}

// The counts that label the grid's columns or rows: every count up to kDenseCounts, and
// beyond it only those that some author has and the largest itself, so that the grid still
// ends there. A count that no author has would only add zeros, and an author with thousands
// of records, such as a placeholder "N/A", would make the grid grow with the square of the
// data base.
std::vector<int> Labels(const std::vector<int> &counts, int largest)
{
    std::vector<bool> held(largest + 1, false);
    for (size_t a = 1; a < counts.size(); a++)
        held[counts[a]] = true;
    std::vector<int> labels;
    for (int k = 0; k <= largest; k++)
        if (k <= kDenseCounts || held[k] || k == largest)
            labels.push_back(k);
    return labels;
}

// Per count, its row or column in the grid.
std::vector<int> PlaceOf(const std::vector<int> &labels, int largest)
{
    std::vector<int> place(largest + 1);
    for (size_t i = 0; i < labels.size(); i++)
        place[labels[i]] = static_cast<int>(i);
    return place;
}

// No paper can have more records than the data base holds.
int PapersWith(const std::vector<int> &freq, int k)
{
    return k < static_cast<int>(freq.size()) ? freq[k] : 0;
}

// Papers are told apart by adjacency: a record starts a paper unless the record before it
// has the same paper.
bool StartsPaper(const DataBase &db, size_t r)
{
    return r == 0 || db.DB[r][kPaper] != db.DB[r - 1][kPaper];
}

void CountPaper(PaperCounts &counts, bool accepted)
{
    counts.submitted++;
    if (accepted)
        counts.accepted++;
}

// The values that have bars of their own.
std::vector<bool> Charted(const std::vector<PaperCounts> &values)
{
    std::vector<bool> charted(values.size(), false);
    for (int v : RankValues(values, kChartValues))
        charted[v] = true;
    return charted;
}

// Each paper, counted once, that has a record whose value of column c is neither charted nor
// the header word, which has no row.
PaperCounts CountRest(const DataBase &db, int c, const std::vector<bool> &charted)
{
    PaperCounts rest;
    bool accepted = false;
    bool counted = false;
    for (size_t r = 0; r < db.DB.size(); r++) {
        if (StartsPaper(db, r)) {
            accepted = db.DB[r][kAccepted] == kYes;
            counted = false;
        }
        int v = db.DB[r][c];
        if (!counted && v != 0 && !charted[v]) {
            counted = true;
            CountPaper(rest, accepted);
        }
    }
    return rest;
}

// The most digits of a score that is read as a number.
constexpr int kScoreDigits = 15;

// A score as a number, or false where it is not one.
bool ScoreValue(std::string_view text, double &value)
{
    size_t i = !text.empty() && (text[0] == '-' || text[0] == '+');
    int digits = 0;
    int decimals = -1;
    double n = 0;
    for (; i < text.size(); i++) {
        if (text[i] == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (text[i] < '0' || text[i] > '9' || ++digits > kScoreDigits)
            return false;
        n = 10 * n + (text[i] - '0');
        if (decimals >= 0)
            decimals++;
    }
    if (digits == 0)
        return false;
    for (int d = 0; d < decimals; d++)
        n /= 10;
    value = text[0] == '-' ? -n : n;
    return true;
}

// Per score value index, the papers whose first record has it.
std::vector<ScoreRow> PapersPerScore(const DataBase &db)
{
    std::vector<ScoreRow> rows(nNB(db, kScore), ScoreRow{0, 0, {}, 0, 0, 0});
    for (size_t r = 0; r < db.DB.size(); r++)
        if (StartsPaper(db, r)) {
            ScoreRow &row = rows[db.DB[r][kScore]];
            row.submitted++;
            row.accepted += db.DB[r][kAccepted] == kYes;
            row.rejected += db.DB[r][kAccepted] == kNo;
        }
    return rows;
}

void AddPapers(ScoreRow &to, const ScoreRow &from)
{
    to.submitted += from.submitted;
    to.accepted += from.accepted;
    to.rejected += from.rejected;
}

// The numeric scores in order, one row per value; the first text met stands for the value.
std::vector<ScoreRow> ScoreValues(const DataBase &db, Scores &scores)
{
    std::vector<ScoreRow> perValue = PapersPerScore(db);
    std::vector<ScoreRow> values;
    for (size_t v = 0; v < perValue.size(); v++) {
        ScoreRow row = perValue[v];
        double x = 0;
        if (row.submitted == 0)
            continue;
        if (!ScoreValue(db.NB[kScore][v], x)) {
            scores.unscored += row.submitted;
            continue;
        }
        scores.scored += row.submitted;
        row.low = row.high = x;
        row.text = db.NB[kScore][v];
        values.push_back(row);
    }
    std::stable_sort(values.begin(), values.end(),
                     [](const ScoreRow &a, const ScoreRow &b) { return a.low < b.low; });
    std::vector<ScoreRow> merged;
    for (const ScoreRow &row : values) {
        if (!merged.empty() && merged.back().low == row.low)
            AddPapers(merged.back(), row);
        else
            merged.push_back(row);
    }
    return merged;
}

// The values, in order, walked once into the bins; a value on a bin's bound is in the bin
// that begins there.
std::vector<ScoreRow> Bins(const std::vector<ScoreRow> &values)
{
    double least = values.front().low;
    double largest = values.back().low;
    double step = (largest - least) / kScoreBins;
    std::vector<ScoreRow> bins;
    for (int i = 0; i < kScoreBins; i++)
        bins.push_back(ScoreRow{
            least + i * step, i + 1 < kScoreBins ? least + (i + 1) * step : largest, {}, 0, 0, 0});
    size_t bin = 0;
    for (const ScoreRow &value : values) {
        while (bin + 1 < bins.size() && value.low >= bins[bin + 1].low)
            bin++;
        AddPapers(bins[bin], value);
    }
    return bins;
}

// The sections, each counted as a task of its own into its own member.
using Section = void (*)(const DataBase &db, Statistics &s);
constexpr Section kSections[] = {
    [](const DataBase &db, Statistics &s) { s.grid = CountOutcomeGrid(db); },
    [](const DataBase &db, Statistics &s) { s.perPaper = CountAuthorsPerPaper(db); },
    [](const DataBase &db, Statistics &s) { s.rates = CountAcceptanceRates(db); },
    [](const DataBase &db, Statistics &s) { s.fields = CountAcceptedPerField(db); },
    [](const DataBase &db, Statistics &s) { s.countries = PerfPerCo(db, kCountry); },
    [](const DataBase &db, Statistics &s) { s.regions = PerfPerCo(db, kRegion); },
    [](const DataBase &db, Statistics &s) { s.manyAuthors = CountPapersWithMoreAuthors(db); },
    [](const DataBase &db, Statistics &s) { s.fieldPapers = CountPapersPerField(db); },
    [](const DataBase &db, Statistics &s) { s.countryPapers = CountPapersPerValue(db, kCountry); },
    [](const DataBase &db, Statistics &s) { s.regionPapers = CountPapersPerValue(db, kRegion); },
    [](const DataBase &db, Statistics &s) { s.authorsIn = CountAuthorsAccepted(db); },
    [](const DataBase &db, Statistics &s) { s.memberPapers = CountMemberPapers(db); },
    [](const DataBase &db, Statistics &s) { s.scores = CountScores(db); },
};

} // namespace

std::vector<int> ComputeHistogram(const DataBase &db, int c)
{
    std::vector<int> histo(nNB(db, c), 0);
    for (const Record &rec : db.DB)
        histo[rec[c]]++;
    return histo;
}

std::vector<int> Histo2Freq(const std::vector<int> &histo)
{
    int largest = histo.empty() ? 0 : *std::max_element(histo.begin(), histo.end());
    std::vector<int> freq(largest + 1, 0);
    for (int n : histo)
        freq[n]++;
    return freq;
}

// The authors are walked once; each adds to the cell of its rejected and accepted counts.
OutcomeGrid CountOutcomeGrid(const DataBase &db)
{
    AuthorOutcomes o = CountAuthorOutcomes(db);
    OutcomeGrid grid;
    grid.accepted = Labels(o.accepted, o.mostAccepted);
    grid.rejected = Labels(o.rejected, o.mostRejected);
    std::vector<int> column = PlaceOf(grid.accepted, o.mostAccepted);
    std::vector<int> row = PlaceOf(grid.rejected, o.mostRejected);
    size_t width = grid.accepted.size();
    grid.authors.assign(width * grid.rejected.size(), 0);
    for (size_t a = 1; a < o.accepted.size(); a++)
        grid.authors[row[o.rejected[a]] * width + column[o.accepted[a]]]++;
    return grid;
}

AuthorsPerPaper CountAuthorsPerPaper(const DataBase &db)
{
    std::vector<int> freq = Histo2Freq(ComputeHistogram(db, kPaper));
    AuthorsPerPaper perPaper;
    for (int k = 1; k <= kMostAuthors; k++)
        perPaper[k - 1] = PapersWith(freq, k);
    return perPaper;
}

int CountPapersWithMoreAuthors(const DataBase &db)
{
    std::vector<int> freq = Histo2Freq(ComputeHistogram(db, kPaper));
    int papers = 0;
    for (size_t k = kMostAuthors + 1; k < freq.size(); k++)
        papers += freq[k];
    return papers;
}

Outcomes CountStatus(const DataBase &db, int c)
{
    std::vector<int> last(nNB(db, c), 0);
    for (const Record &rec : db.DB)
        last[rec[c]] = rec[kAccepted];
    std::vector<int> freq = Histo2Freq(last);
    return Outcomes{nNB(db, c) - 1, PapersWith(freq, kYes), PapersWith(freq, kNo)};
}

AcceptanceRates CountAcceptanceRates(const DataBase &db)
{
    std::vector<int> histo = ComputeHistogram(db, kAccepted);
    return AcceptanceRates{CountStatus(db, kAuthor), CountStatus(db, kPaper),
                           Outcomes{NDBread(db), histo[kYes], histo[kNo]}};
}

Outcomes CountAuthorsAccepted(const DataBase &db)
{
    AuthorOutcomes o = CountAuthorOutcomes(db);
    Outcomes authors{nNB(db, kAuthor) - 1, 0, 0};
    for (size_t a = 1; a < o.accepted.size(); a++) {
        if (o.accepted[a] > 0)
            authors.accepted++;
        else if (o.rejected[a] > 0)
            authors.rejected++;
    }
    return authors;
}

// A paper is a run of adjacent records, accepted as its first record says.
MemberPapers CountMemberPapers(const DataBase &db)
{
    MemberPapers m;
    size_t r = 0;
    while (r < db.DB.size()) {
        bool accepted = db.DB[r][kAccepted] == kYes;
        bool member = false;
        do
            member = member || db.DB[r][kPcMember] == kYes;
        while (++r < db.DB.size() && !StartsPaper(db, r));
        CountPaper(member ? m.with : m.without, accepted);
    }
    return m;
}

Scores CountScores(const DataBase &db)
{
    Scores scores{0, 0, false, {}};
    std::vector<ScoreRow> values = ScoreValues(db, scores);
    scores.binned = values.size() > kScoreValues;
    scores.rows = scores.binned ? Bins(values) : values;
    return scores;
}

// Papers are told apart by adjacency: an accepted record starts a paper unless the record
// before it has the same paper.
std::vector<FieldRow> CountAcceptedPerField(const DataBase &db)
{
    std::vector<int> papers(nNB(db, kField), 0);
    std::vector<int> pairs(nNB(db, kField), 0);
    for (size_t r = 0; r < db.DB.size(); r++) {
        if (db.DB[r][kAccepted] != kYes)
            continue;
        int v = db.DB[r][kField];
        pairs[v]++;
        if (r == 0 || db.DB[r][kPaper] != db.DB[r - 1][kPaper])
            papers[v]++;
    }
    std::vector<FieldRow> fields;
    for (int v = 1; v < nNB(db, kField); v++)
        fields.push_back(FieldRow{db.NB[kField][v], papers[v], pairs[v]});
    return fields;
}

// Each author counts once as a member, for the value of the author's last record, and only
// if that record says Yes. Walking the records from the last, an author's first record met
// is the author's last record; an author without a complete record is never met.
ValueTable PerfPerCo(const DataBase &db, int c)
{
    std::vector<int> submitted(nNB(db, c), 0);
    std::vector<int> accepted(nNB(db, c), 0);
    std::vector<int> members(nNB(db, c), 0);
    std::vector<bool> seen(nNB(db, kAuthor), false);
    for (auto rec = db.DB.rbegin(); rec != db.DB.rend(); ++rec) {
        int v = (*rec)[c];
        submitted[v]++;
        if ((*rec)[kAccepted] == kYes)
            accepted[v]++;
        int a = (*rec)[kAuthor];
        if (a != 0 && !seen[a]) {
            seen[a] = true;
            if ((*rec)[kPcMember] == kYes)
                members[v]++;
        }
    }
    ValueTable table{db.NB[c][0], {}};
    for (int v = 1; v < nNB(db, c); v++)
        table.rows.push_back(ValueRow{db.NB[c][v], submitted[v], accepted[v], members[v]});
    return table;
}

PapersPerValue CountPapersPerField(const DataBase &db)
{
    PapersPerValue p{std::vector<PaperCounts>(nNB(db, kField)), {}};
    for (size_t r = 0; r < db.DB.size(); r++)
        if (StartsPaper(db, r))
            CountPaper(p.values[db.DB[r][kField]], db.DB[r][kAccepted] == kYes);
    std::vector<bool> charted = Charted(p.values);
    for (int v = 1; v < nNB(db, kField); v++)
        if (!charted[v]) {
            p.rest.submitted += p.values[v].submitted;
            p.rest.accepted += p.values[v].accepted;
        }
    return p;
}

// Each value remembers the last paper that it counted, so that a paper with several authors
// from one country counts once there.
PapersPerValue CountPapersPerValue(const DataBase &db, int c)
{
    PapersPerValue p{std::vector<PaperCounts>(nNB(db, c)), {}};
    std::vector<int> last(nNB(db, c), -1);
    int paper = -1;
    bool accepted = false;
    for (size_t r = 0; r < db.DB.size(); r++) {
        if (StartsPaper(db, r)) {
            paper++;
            accepted = db.DB[r][kAccepted] == kYes;
        }
        int v = db.DB[r][c];
        if (last[v] != paper) {
            last[v] = paper;
            CountPaper(p.values[v], accepted);
        }
    }
    p.rest = CountRest(db, c, Charted(p.values));
    return p;
}

std::vector<int> RankValues(const std::vector<PaperCounts> &values, size_t n)
{
    std::vector<int> ranked;
    for (size_t v = 1; v < values.size(); v++)
        ranked.push_back(static_cast<int>(v));
    n = std::min(n, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(n), ranked.end(),
                      [&values](int a, int b) {
                          if (values[a].submitted != values[b].submitted)
                              return values[a].submitted > values[b].submitted;
                          return a < b;
                      });
    ranked.resize(n);
    return ranked;
}

Statistics CountStatistics(const DataBase &db, int threads)
{
    Statistics s;
    s.records = NDBread(db);
    int err = RunTasks(threads, std::size(kSections), [&db, &s](size_t task) {
        kSections[task](db, s);
        return 0;
    });
    if (err != 0)
        throw std::bad_alloc();
    return s;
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
