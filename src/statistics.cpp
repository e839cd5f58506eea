// The statistics of the data base, counted from the record table.
#include "statistics.h"

#include "decimal.h"
#include "tables.h"
#include "tasks.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <new>

namespace {

// Counts beyond this label the outcome grid's rows and columns only where some author has
// them (see Labels).
constexpr int kDenseCounts = 20;

// The counts that label the grid's columns or rows: every count up to kDenseCounts, and
// beyond it only those that some author has and the largest itself, so that the grid still
// ends there. A count that no author has would only add zeros, and an author with thousands
// of records, such as a placeholder "N/A", would make the grid grow with the square of the
// data base.
std::vector<int> Labels(const int *counts, size_t authors, int largest)
{
    // Bytes, which the pass over the authors sets faster than bits.
    std::vector<char> held(largest + 1, false);
    for (size_t a = 1; a < authors; a++)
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

// The authors are walked once; each adds to the cell of its rejected and accepted counts.
OutcomeGrid GridOf(const int *accepted, const int *rejected, size_t authors, int mostAccepted,
                   int mostRejected)
{
    OutcomeGrid grid;
    grid.accepted = Labels(accepted, authors, mostAccepted);
    grid.rejected = Labels(rejected, authors, mostRejected);
    std::vector<int> column = PlaceOf(grid.accepted, mostAccepted);
    std::vector<int> row = PlaceOf(grid.rejected, mostRejected);
    size_t width = grid.accepted.size();
    grid.authors.assign(width * grid.rejected.size(), 0);
    for (size_t a = 1; a < authors; a++)
        grid.authors[row[rejected[a]] * width + column[accepted[a]]]++;
    return grid;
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

// A score as a number, correctly rounded, or false where it is not one; a value that a double
// cannot hold, too large or too small, is none, as no chart could place it.
bool ScoreValue(std::string_view text, double &value)
{
    if (!IsNumber(text))
        return false;
    const char *first = text.data() + (text[0] == '+');
    auto [end, err] = std::from_chars(first, text.data() + text.size(), value);
    return err == std::errc() && end == text.data() + text.size();
}

// A paper whose first record is rec, in the row of its score value.
void CountScorePaper(std::vector<Outcomes> &perValue, const Record &rec)
{
    Outcomes &row = perValue[rec[kScore]];
    row.submitted++;
    row.accepted += rec[kAccepted] == kYes;
    row.rejected += rec[kAccepted] == kNo;
}

void AddPapers(ScoreRow &to, const ScoreRow &from)
{
    to.submitted += from.submitted;
    to.accepted += from.accepted;
    to.rejected += from.rejected;
}

// The numeric scores in order, one row per value; the first text met stands for the value.
std::vector<ScoreRow> ScoreValues(const DataBase &db, const std::vector<Outcomes> &perValue,
                                  Scores &scores)
{
    std::vector<ScoreRow> values;
    for (size_t v = 0; v < perValue.size(); v++) {
        const Outcomes &o = perValue[v];
        ScoreRow row{0, 0, {}, o.submitted, o.accepted, o.rejected};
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

Scores ScoresOf(const DataBase &db, const std::vector<Outcomes> &perValue)
{
    Scores scores{0, 0, false, {}};
    std::vector<ScoreRow> values = ScoreValues(db, perValue, scores);
    scores.binned = values.size() > kScoreValues;
    scores.rows = scores.binned ? Bins(values) : values;
    return scores;
}

// The counting is split into tasks: ranges of records, each starting at a paper's first
// record so that no paper's run of records is split, and slices of the author's and the
// paper's values, whose counts per value would take too much memory for each range to keep its
// own. A range holds at least this many records.
constexpr size_t kRangeRecords = 1024;
// More tasks than threads, so that a thread that the system slows leaves its share to the rest.
constexpr int kTasksPerThread = 2;
// The counts per value that all ranges keep at once may take this share of the record table.
constexpr size_t kRangeShare = 4;
// The counts that a range keeps per value of those columns, at most.
constexpr size_t kCountsPerValue = 8;

// How many records ahead a slice's task fetches its records from memory, and the last pass
// an author's last record.
constexpr size_t kSliceAhead = 16;
constexpr size_t kLastAhead = 16;

// The records [first, last).
struct Rows {
    size_t first;
    size_t last;
};

// Ranges of about equal size, each moved on to the next record that starts a paper.
std::vector<Rows> PaperRanges(const DataBase &db, size_t ranges)
{
    std::vector<size_t> starts{0};
    for (size_t k = 1; k < ranges; k++) {
        size_t r = std::max(starts.back(), db.DB.size() * k / ranges);
        while (r < db.DB.size() && !StartsPaper(db, r))
            r++;
        starts.push_back(r);
    }
    starts.push_back(db.DB.size());
    std::vector<Rows> rows;
    for (size_t k = 0; k + 1 < starts.size(); k++)
        rows.push_back(Rows{starts[k], starts[k + 1]});
    return rows;
}

// The columns whose counts per value every range keeps.
constexpr int kRangeColumns[] = {kField, kCountry, kRegion, kScore};

size_t RangeCount(const DataBase &db, int threads)
{
    size_t values = 0;
    for (int c : kRangeColumns)
        values += db.NB[c].size();
    size_t bound = std::max<size_t>(1, db.DB.size() * sizeof(Record) / kRangeShare /
                                           (values * sizeof(int) * kCountsPerValue));
    size_t wanted = threads == 1 ? 1 : static_cast<size_t>(threads) * kTasksPerThread;
    return std::max<size_t>(1, std::min({wanted, bound, db.DB.size() / kRangeRecords}));
}

// A column's values in slices of 1 << shift values, as many as the ranges or fewer.
struct Slicing {
    int column;
    int shift;
    size_t slices;
};

Slicing SlicingOf(const DataBase &db, int c, size_t ranges)
{
    size_t values = db.NB[c].size();
    int shift = 0;
    while ((size_t{1} << shift) * ranges < values)
        shift++;
    return Slicing{c, shift, (values + (size_t{1} << shift) - 1) >> shift};
}

size_t SliceOf(const Slicing &slicing, const Record &rec)
{
    return static_cast<size_t>(rec[slicing.column]) >> slicing.shift;
}

// Per value of a column such as country, over a range: its records, those accepted, and its
// papers.
struct ValueCounts {
    std::vector<int> submitted;
    std::vector<int> accepted;
    std::vector<PaperCounts> papers;
    std::vector<int> lastPaper; // the range's number of the paper that last counted the value
};

ValueCounts ValueCountsOf(const DataBase &db, int c)
{
    size_t n = db.NB[c].size();
    return ValueCounts{std::vector<int>(n, 0), std::vector<int>(n, 0), std::vector<PaperCounts>(n),
                       std::vector<int>(n, -1)};
}

// A record of paper number paper, whose first record said accepted.
void CountValue(ValueCounts &counts, int v, bool yes, int paper, bool accepted)
{
    counts.submitted[v]++;
    counts.accepted[v] += yes;
    if (counts.lastPaper[v] != paper) {
        counts.lastPaper[v] = paper;
        CountPaper(counts.papers[v], accepted);
    }
}

void AddPapers(PaperCounts &sum, const PaperCounts &counts)
{
    sum.submitted += counts.submitted;
    sum.accepted += counts.accepted;
}

void AddValueCounts(ValueCounts &sum, const ValueCounts &counts)
{
    for (size_t v = 0; v < sum.submitted.size(); v++) {
        sum.submitted[v] += counts.submitted[v];
        sum.accepted[v] += counts.accepted[v];
        AddPapers(sum.papers[v], counts.papers[v]);
    }
}

// Per field, over a range: its accepted records, its accepted papers, and its papers, each
// under the field of its first record.
struct FieldCounts {
    std::vector<int> acceptedPairs;
    std::vector<int> acceptedPapers;
    std::vector<PaperCounts> papers;
};

FieldCounts FieldCountsOf(const DataBase &db)
{
    size_t n = db.NB[kField].size();
    return FieldCounts{std::vector<int>(n, 0), std::vector<int>(n, 0), std::vector<PaperCounts>(n)};
}

void AddFieldCounts(FieldCounts &sum, const FieldCounts &counts)
{
    for (size_t v = 0; v < sum.papers.size(); v++) {
        sum.acceptedPairs[v] += counts.acceptedPairs[v];
        sum.acceptedPapers[v] += counts.acceptedPapers[v];
        AddPapers(sum.papers[v], counts.papers[v]);
    }
}

// What the last records decide, over a range: the outcomes of the authors and of the papers
// whose last records it holds, and the members per country and region; and the papers without
// a bar of their own.
struct LastCounts {
    Outcomes authors{};
    Outcomes papers{};
    std::vector<int> countryMembers;
    std::vector<int> regionMembers;
    PaperCounts countryRest;
    PaperCounts regionRest;
};

LastCounts LastCountsOf(const DataBase &db)
{
    return LastCounts{{},
                      {},
                      std::vector<int>(db.NB[kCountry].size(), 0),
                      std::vector<int>(db.NB[kRegion].size(), 0),
                      {},
                      {}};
}

void AddOutcomes(Outcomes &sum, const Outcomes &counts)
{
    sum.accepted += counts.accepted;
    sum.rejected += counts.rejected;
}

void AddLastCounts(LastCounts &sum, const LastCounts &counts)
{
    AddOutcomes(sum.authors, counts.authors);
    AddOutcomes(sum.papers, counts.papers);
    for (size_t v = 0; v < sum.countryMembers.size(); v++)
        sum.countryMembers[v] += counts.countryMembers[v];
    for (size_t v = 0; v < sum.regionMembers.size(); v++)
        sum.regionMembers[v] += counts.regionMembers[v];
    AddPapers(sum.countryRest, counts.countryRest);
    AddPapers(sum.regionRest, counts.regionRest);
}

// The counts of one range of records.
struct RangeCounts {
    Outcomes pairs{}; // submitted is left to the sum
    FieldCounts fields;
    ValueCounts countries;
    ValueCounts regions;
    std::vector<size_t> authorSlices; // the range's records in each slice, then where they go
    std::vector<size_t> paperSlices;
    MemberPapers members;
    std::vector<Outcomes> scores; // per score value
    LastCounts last;
};

// The counts that are sums over records, in one pass. A range begins at a paper's first
// record, so that each of its papers ends in it.
void CountRange(const DataBase &db, Rows rows, const Slicing &authors, const Slicing &papers,
                RangeCounts &t)
{
    int paper = -1;
    bool accepted = false;
    bool member = false;
    for (size_t r = rows.first; r < rows.last; r++) {
        const Record &rec = db.DB[r];
        bool yes = rec[kAccepted] == kYes;
        t.pairs.accepted += yes;
        t.pairs.rejected += rec[kAccepted] == kNo;
        int f = rec[kField];
        bool starts = StartsPaper(db, r);
        if (starts) {
            if (paper >= 0)
                CountPaper(member ? t.members.with : t.members.without, accepted);
            paper++;
            accepted = yes;
            member = false;
            CountPaper(t.fields.papers[f], yes);
            CountScorePaper(t.scores, rec);
        }
        member = member || rec[kPcMember] == kYes;
        if (yes) {
            t.fields.acceptedPairs[f]++;
            t.fields.acceptedPapers[f] += starts;
        }
        CountValue(t.countries, rec[kCountry], yes, paper, accepted);
        CountValue(t.regions, rec[kRegion], yes, paper, accepted);
        t.authorSlices[SliceOf(authors, rec)]++;
        t.paperSlices[SliceOf(papers, rec)]++;
    }
    if (paper >= 0)
        CountPaper(member ? t.members.with : t.members.without, accepted);
}

// Per value of the author's or the paper's column: its records accepted and not, and its last
// record; each slice's task writes only its own values.
struct ColumnCounts {
    std::unique_ptr<int[]> accepted;
    std::unique_ptr<int[]> rejected;
    std::unique_ptr<int[]> last;
    std::unique_ptr<int[]> rows; // the records of each slice in file order, slice after slice
    std::vector<size_t> starts;  // where each slice's records begin, and where the last ends
};

// The values' counts are zeroed by the slices' tasks, which fill them.
ColumnCounts ColumnCountsOf(const DataBase &db, int c, bool sliced)
{
    size_t n = db.NB[c].size();
    return ColumnCounts{std::unique_ptr<int[]>(new int[n]),
                        std::unique_ptr<int[]>(new int[n]),
                        std::unique_ptr<int[]>(new int[n]),
                        std::unique_ptr<int[]>(sliced ? new int[db.DB.size()] : nullptr),
                        {}};
}

// Turns the ranges' counts of records per slice into the places where their records go: each
// slice's records of one range after those of the ranges before, so that they stay in file
// order. Returns where each slice begins, and the end.
std::vector<size_t> PlaceSlices(std::vector<RangeCounts> &ranges,
                                std::vector<size_t> RangeCounts::*slices)
{
    size_t n = ranges.empty() ? 0 : (ranges[0].*slices).size();
    std::vector<size_t> starts;
    size_t at = 0;
    for (size_t s = 0; s < n; s++) {
        starts.push_back(at);
        for (RangeCounts &t : ranges) {
            size_t records = (t.*slices)[s];
            (t.*slices)[s] = at;
            at += records;
        }
    }
    starts.push_back(at);
    return starts;
}

void ScatterRange(const DataBase &db, Rows rows, const Slicing &authors, const Slicing &papers,
                  RangeCounts &t, ColumnCounts &a, ColumnCounts &p)
{
    for (size_t r = rows.first; r < rows.last; r++) {
        const Record &rec = db.DB[r];
        a.rows[t.authorSlices[SliceOf(authors, rec)]++] = static_cast<int>(r);
        p.rows[t.paperSlices[SliceOf(papers, rec)]++] = static_cast<int>(r);
    }
}

// The largest counts of a slice's values, its values by their numbers of records, and its values
// with an accepted record and those whose records are all other.
struct SliceCounts {
    int mostAccepted = 0;
    int mostRejected = 0;
    AuthorsPerPaper perPaper{};
    int manyAuthors = 0;
    int valuesAccepted = 0;
    int valuesRejected = 0;
};

// The values [lo, hi) of slice s.
struct SliceValues {
    size_t lo;
    size_t hi;
};

SliceValues ValuesOf(const DataBase &db, const Slicing &slicing, size_t s)
{
    size_t lo = s << slicing.shift;
    return SliceValues{lo,
                       std::min(lo + (size_t{1} << slicing.shift), db.NB[slicing.column].size())};
}

// The histogram of slice s's values, split by outcome: per value, its accepted and its other
// records, and its last record. The records are walked in file order, so that a value's last
// record is the last met; without a list of the slice's records, the slice is the whole record
// table.
void ComputeHistogram(const DataBase &db, const Slicing &slicing, size_t s, ColumnCounts &col)
{
    auto [lo, hi] = ValuesOf(db, slicing, s);
    std::fill(col.accepted.get() + lo, col.accepted.get() + hi, 0);
    std::fill(col.rejected.get() + lo, col.rejected.get() + hi, 0);
    size_t first = col.rows ? col.starts[s] : 0;
    size_t last = col.rows ? col.starts[s + 1] : db.DB.size();
    for (size_t i = first; i < last; i++) {
        // A slice's records lie anywhere in the table; ask for them some records ahead.
        if (col.rows && i + kSliceAhead < last)
            __builtin_prefetch(&db.DB[col.rows[i + kSliceAhead]]);
        int r = col.rows ? col.rows[i] : static_cast<int>(i);
        const Record &rec = db.DB[r];
        int v = rec[slicing.column];
        if (rec[kAccepted] == kYes)
            col.accepted[v]++;
        else
            col.rejected[v]++;
        col.last[v] = r;
    }
}

// What the histogram of slice s tells: per count of records up to kMostAuthors, the values
// that have it (the authors per paper), the values with more, the largest counts, and the
// values with an accepted record and those with only others.
SliceCounts Histo2Freq(const DataBase &db, const Slicing &slicing, size_t s,
                       const ColumnCounts &col)
{
    auto [lo, hi] = ValuesOf(db, slicing, s);
    SliceCounts counts;
    for (size_t v = lo; v < hi; v++) {
        counts.mostAccepted = std::max(counts.mostAccepted, col.accepted[v]);
        counts.mostRejected = std::max(counts.mostRejected, col.rejected[v]);
        int records = col.accepted[v] + col.rejected[v];
        if (records > kMostAuthors)
            counts.manyAuthors++;
        else if (records > 0)
            counts.perPaper[records - 1]++;
        // Value 0 stands for none.
        if (v > 0 && col.accepted[v] > 0)
            counts.valuesAccepted++;
        else if (v > 0 && col.rejected[v] > 0)
            counts.valuesRejected++;
    }
    return counts;
}

SliceCounts CountSlice(const DataBase &db, const Slicing &slicing, size_t s, ColumnCounts &col)
{
    ComputeHistogram(db, slicing, s, col);
    return Histo2Freq(db, slicing, s, col);
}

void CountOutcome(Outcomes &o, const Record &rec)
{
    o.accepted += rec[kAccepted] == kYes;
    o.rejected += rec[kAccepted] == kNo;
}

// The ranges' counts summed, and the values that have bars.
struct Sums {
    Outcomes pairs{};
    FieldCounts fields;
    ValueCounts countries;
    ValueCounts regions;
    std::vector<char> chartedCountries; // bytes, which the last pass reads faster than bits
    std::vector<char> chartedRegions;
    LastCounts last;
    MemberPapers members;
    std::vector<Outcomes> scores;
};

// What the last records of the authors and the papers decide, and the papers of the values
// without bars.
void CountLastRecords(const DataBase &db, Rows rows, const ColumnCounts &a, const ColumnCounts &p,
                      const Sums &sums, LastCounts &t)
{
    bool accepted = false;
    bool countedCountry = false;
    bool countedRegion = false;
    for (size_t r = rows.first; r < rows.last; r++) {
        // An author's last record lies anywhere in its table; ask for it some records ahead.
        if (r + kLastAhead < rows.last)
            __builtin_prefetch(&a.last[db.DB[r + kLastAhead][kAuthor]]);
        const Record &rec = db.DB[r];
        if (StartsPaper(db, r)) {
            accepted = rec[kAccepted] == kYes;
            countedCountry = false;
            countedRegion = false;
        }
        int country = rec[kCountry];
        if (!countedCountry && country != 0 && !sums.chartedCountries[country]) {
            countedCountry = true;
            CountPaper(t.countryRest, accepted);
        }
        int region = rec[kRegion];
        if (!countedRegion && region != 0 && !sums.chartedRegions[region]) {
            countedRegion = true;
            CountPaper(t.regionRest, accepted);
        }
        if (p.last[rec[kPaper]] == static_cast<int>(r))
            CountOutcome(t.papers, rec);
        int author = rec[kAuthor];
        if (a.last[author] != static_cast<int>(r))
            continue;
        CountOutcome(t.authors, rec);
        if (author != 0 && rec[kPcMember] == kYes) {
            t.countryMembers[country]++;
            t.regionMembers[region]++;
        }
    }
}

// Runs task(0) to task(n - 1) on up to threads threads.
void RunAll(int threads, size_t n, const std::function<void(size_t)> &task)
{
    int err = RunTasks(threads, n, [&task](size_t i) {
        task(i);
        return 0;
    });
    if (err != 0)
        throw std::bad_alloc();
}

// The ranges of records and the slices of the authors' and the papers' values, with their
// counts as the steps fill them.
struct Counting {
    std::vector<Rows> rows;
    Slicing authors;
    Slicing papers;
    std::vector<RangeCounts> ranges;
    ColumnCounts a;
    ColumnCounts p;
    std::vector<SliceCounts> slices; // the authors' slices, then the papers'
};

Counting CountRanges(const DataBase &db, int threads)
{
    std::vector<Rows> rows = PaperRanges(db, RangeCount(db, threads));
    Slicing authors = SlicingOf(db, kAuthor, rows.size());
    Slicing papers = SlicingOf(db, kPaper, rows.size());
    bool sliced = rows.size() > 1;
    Counting c{rows,
               authors,
               papers,
               {},
               ColumnCountsOf(db, kAuthor, sliced),
               ColumnCountsOf(db, kPaper, sliced),
               {}};
    c.ranges.resize(rows.size());
    RunAll(threads, rows.size(), [&db, &c](size_t k) {
        RangeCounts &t = c.ranges[k];
        t = RangeCounts{{},
                        FieldCountsOf(db),
                        ValueCountsOf(db, kCountry),
                        ValueCountsOf(db, kRegion),
                        std::vector<size_t>(c.authors.slices, 0),
                        std::vector<size_t>(c.papers.slices, 0),
                        {},
                        std::vector<Outcomes>(db.NB[kScore].size(), Outcomes{0, 0, 0}),
                        {}};
        CountRange(db, c.rows[k], c.authors, c.papers, t);
    });
    return c;
}

// Sorts the records into the slices, where there is more than one range, and counts the slices.
void CountSlices(const DataBase &db, int threads, Counting &c)
{
    c.a.starts = PlaceSlices(c.ranges, &RangeCounts::authorSlices);
    c.p.starts = PlaceSlices(c.ranges, &RangeCounts::paperSlices);
    if (c.a.rows)
        RunAll(threads, c.rows.size(), [&db, &c](size_t k) {
            ScatterRange(db, c.rows[k], c.authors, c.papers, c.ranges[k], c.a, c.p);
        });
    c.slices.resize(c.authors.slices + c.papers.slices);
    RunAll(threads, c.slices.size(), [&db, &c](size_t s) {
        c.slices[s] = s < c.authors.slices ? CountSlice(db, c.authors, s, c.a)
                                           : CountSlice(db, c.papers, s - c.authors.slices, c.p);
    });
}

Sums SumRanges(const DataBase &db, const std::vector<RangeCounts> &ranges)
{
    Sums sums{{},
              FieldCountsOf(db),
              ValueCountsOf(db, kCountry),
              ValueCountsOf(db, kRegion),
              {},
              {},
              LastCountsOf(db),
              {},
              std::vector<Outcomes>(db.NB[kScore].size(), Outcomes{0, 0, 0})};
    for (const RangeCounts &t : ranges) {
        AddOutcomes(sums.pairs, t.pairs);
        AddFieldCounts(sums.fields, t.fields);
        AddValueCounts(sums.countries, t.countries);
        AddValueCounts(sums.regions, t.regions);
        AddPapers(sums.members.with, t.members.with);
        AddPapers(sums.members.without, t.members.without);
        for (size_t v = 0; v < sums.scores.size(); v++) {
            sums.scores[v].submitted += t.scores[v].submitted;
            AddOutcomes(sums.scores[v], t.scores[v]);
        }
    }
    std::vector<bool> countries = Charted(sums.countries.papers);
    std::vector<bool> regions = Charted(sums.regions.papers);
    sums.chartedCountries.assign(countries.begin(), countries.end());
    sums.chartedRegions.assign(regions.begin(), regions.end());
    return sums;
}

void CountLast(const DataBase &db, int threads, Counting &c, Sums &sums)
{
    RunAll(threads, c.rows.size(), [&db, &c, &sums](size_t k) {
        c.ranges[k].last = LastCountsOf(db);
        CountLastRecords(db, c.rows[k], c.a, c.p, sums, c.ranges[k].last);
    });
    for (const RangeCounts &t : c.ranges)
        AddLastCounts(sums.last, t.last);
}

OutcomeGrid GridOfSlices(const DataBase &db, const Counting &c)
{
    int mostAccepted = 0;
    int mostRejected = 0;
    for (size_t s = 0; s < c.authors.slices; s++) {
        mostAccepted = std::max(mostAccepted, c.slices[s].mostAccepted);
        mostRejected = std::max(mostRejected, c.slices[s].mostRejected);
    }
    return GridOf(c.a.accepted.get(), c.a.rejected.get(), db.NB[kAuthor].size(), mostAccepted,
                  mostRejected);
}

// The authors with an accepted record and those with none, from the authors' slices.
Outcomes AuthorsOfSlices(const DataBase &db, const Counting &c)
{
    Outcomes authors{nNB(db, kAuthor) - 1, 0, 0};
    for (size_t i = 0; i < c.authors.slices; i++) {
        authors.accepted += c.slices[i].valuesAccepted;
        authors.rejected += c.slices[i].valuesRejected;
    }
    return authors;
}

void CountPapersOfSlices(const Counting &c, Statistics &s)
{
    s.perPaper = AuthorsPerPaper{};
    s.manyAuthors = 0;
    for (size_t i = c.authors.slices; i < c.slices.size(); i++) {
        for (int k = 0; k < kMostAuthors; k++)
            s.perPaper[k] += c.slices[i].perPaper[k];
        s.manyAuthors += c.slices[i].manyAuthors;
    }
}

std::vector<FieldRow> FieldRowsOf(const DataBase &db, const FieldCounts &counts)
{
    std::vector<FieldRow> fields;
    for (int v = 1; v < nNB(db, kField); v++)
        fields.push_back(
            FieldRow{db.NB[kField][v], counts.acceptedPapers[v], counts.acceptedPairs[v]});
    return fields;
}

// The papers of the fields without bars, each counted under one field, are their sum.
PapersPerValue FieldPapersOf(const FieldCounts &counts)
{
    PapersPerValue p{counts.papers, {}};
    std::vector<bool> charted = Charted(p.values);
    for (size_t v = 1; v < p.values.size(); v++)
        if (!charted[v])
            AddPapers(p.rest, p.values[v]);
    return p;
}

// The submissions, acceptances and committee members per value of column c.
ValueTable PerfPerCo(const DataBase &db, int c, const ValueCounts &counts,
                     const std::vector<int> &members)
{
    ValueTable table{db.NB[c][0], {}};
    for (int v = 1; v < nNB(db, c); v++)
        table.rows.push_back(
            ValueRow{db.NB[c][v], counts.submitted[v], counts.accepted[v], members[v]});
    return table;
}

} // namespace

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

// The ranges are counted, then their records sorted into the slices of authors and of papers,
// the slices counted, and the ranges passed again for what the last records decide.
Statistics CountStatistics(const DataBase &db, int threads)
{
    Counting c = CountRanges(db, threads);
    CountSlices(db, threads, c);
    Sums sums = SumRanges(db, c.ranges);
    CountLast(db, threads, c, sums);
    Statistics s;
    s.records = NDBread(db);
    s.grid = GridOfSlices(db, c);
    CountPapersOfSlices(c, s);
    s.rates = AcceptanceRates{
        {nNB(db, kAuthor) - 1, sums.last.authors.accepted, sums.last.authors.rejected},
        {nNB(db, kPaper) - 1, sums.last.papers.accepted, sums.last.papers.rejected},
        {NDBread(db), sums.pairs.accepted, sums.pairs.rejected}};
    s.fields = FieldRowsOf(db, sums.fields);
    s.fieldPapers = FieldPapersOf(sums.fields);
    s.countries = PerfPerCo(db, kCountry, sums.countries, sums.last.countryMembers);
    s.countryPapers = PapersPerValue{sums.countries.papers, sums.last.countryRest};
    s.regions = PerfPerCo(db, kRegion, sums.regions, sums.last.regionMembers);
    s.regionPapers = PapersPerValue{sums.regions.papers, sums.last.regionRest};
    s.authorsIn = AuthorsOfSlices(db, c);
    s.memberPapers = sums.members;
    s.scores = ScoresOf(db, sums.scores);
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
