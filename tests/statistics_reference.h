// Test helper: each statistic counted alone, in the plainest way, one pass or a few over the
// records, as the reference that the program's fused counting is checked against.
#ifndef TALLIVOX_TEST_STATISTICS_REFERENCE_H
#define TALLIVOX_TEST_STATISTICS_REFERENCE_H

#include "statistics.h"
#include "tables.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace alone {

// Per value index of column c, the records that hold it.
inline std::vector<int> ComputeHistogram(const DataBase &db, int c)
{
    std::vector<int> histo(nNB(db, c), 0);
    for (const Record &rec : db.DB)
        histo[rec[c]]++;
    return histo;
}

// Per count k, the values whose histogram entry is k, up to the largest entry.
inline std::vector<int> Histo2Freq(const std::vector<int> &histo)
{
    int largest = histo.empty() ? 0 : *std::max_element(histo.begin(), histo.end());
    std::vector<int> freq(largest + 1, 0);
    for (int n : histo)
        freq[n]++;
    return freq;
}

// No paper can have more records than the data base holds.
inline int PapersWith(const std::vector<int> &freq, int k)
{
    return k < static_cast<int>(freq.size()) ? freq[k] : 0;
}

// Papers are told apart by adjacency: a record starts a paper unless the record before it
// has the same paper.
inline bool StartsPaper(const DataBase &db, size_t r)
{
    return r == 0 || db.DB[r][kPaper] != db.DB[r - 1][kPaper];
}

inline void CountPaper(PaperCounts &counts, bool accepted)
{
    counts.submitted++;
    if (accepted)
        counts.accepted++;
}

// Beyond 20, the grid's rows and columns are only the counts that some author has, and the
// largest.
inline std::vector<int> Labels(const std::vector<int> &counts)
{
    int largest = 0;
    for (size_t a = 1; a < counts.size(); a++)
        largest = std::max(largest, counts[a]);
    std::vector<int> labels;
    for (int k = 0; k <= largest; k++)
        if (k <= 20 || k == largest ||
            std::find(counts.begin() + 1, counts.end(), k) != counts.end())
            labels.push_back(k);
    return labels;
}

inline int PlaceOf(const std::vector<int> &labels, int k)
{
    return static_cast<int>(std::find(labels.begin(), labels.end(), k) - labels.begin());
}

inline OutcomeGrid CountOutcomeGrid(const DataBase &db)
{
    std::vector<int> accepted(nNB(db, kAuthor), 0);
    std::vector<int> rejected(nNB(db, kAuthor), 0);
    for (const Record &rec : db.DB)
        (rec[kAccepted] == kYes ? accepted : rejected)[rec[kAuthor]]++;
    OutcomeGrid grid{Labels(accepted), Labels(rejected), {}};
    size_t width = grid.accepted.size();
    grid.authors.assign(width * grid.rejected.size(), 0);
    for (size_t a = 1; a < accepted.size(); a++)
        grid.authors[PlaceOf(grid.rejected, rejected[a]) * width +
                     PlaceOf(grid.accepted, accepted[a])]++;
    return grid;
}

inline AuthorsPerPaper CountAuthorsPerPaper(const DataBase &db)
{
    std::vector<int> freq = Histo2Freq(ComputeHistogram(db, kPaper));
    AuthorsPerPaper perPaper;
    for (int k = 1; k <= kMostAuthors; k++)
        perPaper[k - 1] = PapersWith(freq, k);
    return perPaper;
}

inline int CountPapersWithMoreAuthors(const DataBase &db)
{
    std::vector<int> freq = Histo2Freq(ComputeHistogram(db, kPaper));
    int papers = 0;
    for (size_t k = kMostAuthors + 1; k < freq.size(); k++)
        papers += freq[k];
    return papers;
}

// An author's or a paper's outcome is that of its last record.
inline Outcomes CountStatus(const DataBase &db, int c)
{
    std::vector<int> last(nNB(db, c), 0);
    for (const Record &rec : db.DB)
        last[rec[c]] = rec[kAccepted];
    std::vector<int> freq = Histo2Freq(last);
    return Outcomes{nNB(db, c) - 1, PapersWith(freq, kYes), PapersWith(freq, kNo)};
}

inline AcceptanceRates CountAcceptanceRates(const DataBase &db)
{
    std::vector<int> histo = ComputeHistogram(db, kAccepted);
    return AcceptanceRates{CountStatus(db, kAuthor), CountStatus(db, kPaper),
                           Outcomes{NDBread(db), histo[kYes], histo[kNo]}};
}

// Per author, whether one of the author's records is accepted, else whether one is rejected.
inline Outcomes CountAuthorsAccepted(const DataBase &db)
{
    std::vector<bool> accepted(nNB(db, kAuthor), false);
    std::vector<bool> rejected(nNB(db, kAuthor), false);
    for (const Record &rec : db.DB)
        (rec[kAccepted] == kYes ? accepted : rejected)[rec[kAuthor]] = true;
    Outcomes authors{nNB(db, kAuthor) - 1, 0, 0};
    for (size_t a = 1; a < accepted.size(); a++) {
        if (accepted[a])
            authors.accepted++;
        else if (rejected[a])
            authors.rejected++;
    }
    return authors;
}

// A paper is a run of adjacent records, accepted as its first record says.
inline MemberPapers CountMemberPapers(const DataBase &db)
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

// A score is a number where it is a sign or none, digits with at most one point among them,
// and an exponent or none; strtod gives its value, and one that a double cannot hold is none.
inline bool ScoreValue(const std::string &text, double &value)
{
    static const std::regex number(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    if (!std::regex_match(text, number))
        return false;
    errno = 0;
    value = std::strtod(text.c_str(), nullptr);
    return errno != ERANGE;
}

inline void AddPapers(ScoreRow &to, const ScoreRow &from)
{
    to.submitted += from.submitted;
    to.accepted += from.accepted;
    to.rejected += from.rejected;
}

// A paper's score is that of its first record. Where the numeric scores have at most
// kScoreValues values, each has a row, in order of value, named by its first text in the
// column's table; else kScoreBins equal bins from the least to the largest do, a value on a
// bound in the bin above it, the largest in the last.
inline Scores CountScores(const DataBase &db)
{
    std::vector<ScoreRow> perText(nNB(db, kScore), ScoreRow{0, 0, {}, 0, 0, 0});
    for (size_t r = 0; r < db.DB.size(); r++) {
        if (!StartsPaper(db, r))
            continue;
        ScoreRow &row = perText[db.DB[r][kScore]];
        row.submitted++;
        row.accepted += db.DB[r][kAccepted] == kYes;
        row.rejected += db.DB[r][kAccepted] == kNo;
    }
    Scores scores{0, 0, false, {}};
    std::vector<ScoreRow> values;
    for (size_t v = 0; v < perText.size(); v++) {
        ScoreRow row = perText[v];
        double x = 0;
        if (row.submitted == 0)
            continue;
        if (!ScoreValue(db.NB[kScore][v], x)) {
            scores.unscored += row.submitted;
            continue;
        }
        scores.scored += row.submitted;
        auto same = std::find_if(values.begin(), values.end(),
                                 [x](const ScoreRow &value) { return value.low == x; });
        if (same != values.end()) {
            AddPapers(*same, row);
            continue;
        }
        row.low = row.high = x;
        row.text = db.NB[kScore][v];
        values.push_back(row);
    }
    std::sort(values.begin(), values.end(),
              [](const ScoreRow &a, const ScoreRow &b) { return a.low < b.low; });
    scores.binned = values.size() > kScoreValues;
    if (!scores.binned) {
        scores.rows = values;
        return scores;
    }
    double least = values.front().low;
    double largest = values.back().low;
    double step = (largest - least) / kScoreBins;
    for (int i = 0; i < kScoreBins; i++)
        scores.rows.push_back(ScoreRow{
            least + i * step, i + 1 < kScoreBins ? least + (i + 1) * step : largest, {}, 0, 0, 0});
    for (const ScoreRow &value : values) {
        int bin = kScoreBins - 1;
        while (bin > 0 && value.low < scores.rows[bin].low)
            bin--;
        AddPapers(scores.rows[bin], value);
    }
    return scores;
}

// Papers are told apart by adjacency: an accepted record starts a paper unless the record
// before it has the same paper.
inline std::vector<FieldRow> CountAcceptedPerField(const DataBase &db)
{
    std::vector<int> papers(nNB(db, kField), 0);
    std::vector<int> pairs(nNB(db, kField), 0);
    for (size_t r = 0; r < db.DB.size(); r++) {
        if (db.DB[r][kAccepted] != kYes)
            continue;
        int v = db.DB[r][kField];
        pairs[v]++;
        if (StartsPaper(db, r))
            papers[v]++;
    }
    std::vector<FieldRow> fields;
    for (int v = 1; v < nNB(db, kField); v++)
        fields.push_back(FieldRow{db.NB[kField][v], papers[v], pairs[v]});
    return fields;
}

// The submissions, acceptances and committee members per value of column c. Each author
// counts once as a member, for the value of the author's last record, and only if that record
// says Yes. Walking the records from the last, an author's first record met is the author's
// last record; an author without a complete record is never met.
inline ValueTable PerfPerCo(const DataBase &db, int c)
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

// The values that have bars of their own.
inline std::vector<bool> Charted(const std::vector<PaperCounts> &values)
{
    std::vector<bool> charted(values.size(), false);
    for (int v : RankValues(values, kChartValues))
        charted[v] = true;
    return charted;
}

// A paper counts under the field of its first record, so that the fields' papers add up.
inline PapersPerValue CountPapersPerField(const DataBase &db)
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

// Each paper, counted once, that has a record whose value of column c is neither charted nor
// the header word, which has no row.
inline PaperCounts CountRest(const DataBase &db, int c, const std::vector<bool> &charted)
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

// A paper counts under every value of column c that one of its records has: each value
// remembers the last paper that it counted, so that a paper with several authors from one
// country counts once there.
inline PapersPerValue CountPapersPerValue(const DataBase &db, int c)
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

} // namespace alone

#endif
