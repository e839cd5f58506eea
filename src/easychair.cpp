// The join of an EasyChair export's files into the data base's records, with the notes about it.
#include "easychair.h"

#include "decimal.h"
#include "print.h"
#include "region_table.h"
#include "regions.h"
#include "tasks.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace {

// Turns the export's tables into one record for each author of each submission that counts,
// gathering notes on what was left out or looks odd. CountSubmissions goes first, since scores,
// fields and authors are attached to submissions through its index. AuthorsBySubmission then gives
// each submission its own run of places among the records, which lets several threads fill them
// without locks. Records hold views into the export's cells and into texts that the result owns,
// so those texts must stay where they are. NoteLines words the gathered notes afterwards.
constexpr std::string_view kNoDecision = "no decision";
constexpr std::string_view kWithdrawn = "withdrawn";
constexpr std::string_view kAcceptPrefix = "accept";
constexpr std::string_view kYesCell = "yes";
constexpr std::string_view kNoValue = "-";
constexpr std::string_view kNoField = "(no field)";
constexpr std::string_view kNoName = "(no name)";
constexpr std::string_view kPersonMark = " #";
constexpr std::string_view kYes = "Yes";
// The bytes of a block of the names that the records view.
constexpr size_t kTextBlock = size_t{1} << 20;
constexpr std::string_view kNo = "No";

std::string_view Trimmed(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters pass as
// they are.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the text, trimmed, begins with the lower-case word, without regard to case.
bool BeginsWith(std::string_view text, std::string_view word)
{
    text = Trimmed(text);
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); i++)
        if (Lower(text[i]) != word[i])
            return false;
    return true;
}

// A prefix of the same length is the whole text: " YES " is "yes", while "yes, late" is not. The
// word must be in lower case, as only the text is lowered.
bool Is(std::string_view text, std::string_view word)
{
    return Trimmed(text).size() == word.size() && BeginsWith(text, word);
}

// A submission of submission.csv that counts.
struct Counted {
    // An index into the rows of submission.csv, not a line number. The two author fields stay 0
    // until AuthorsBySubmission fills them.
    size_t row;
    bool accepted;
    uint64_t firstAuthor = 0; // where its authors start in the authors by submission
    uint64_t authors = 0;
};

// The keys view the export's cells. lineOf also holds the numbers of submissions left out, so a
// number absent from countedOf but present here was dropped on purpose, and one absent from both
// is unknown.
struct Submissions {
    std::vector<Counted> counted;
    std::unordered_map<std::string_view, size_t> countedOf; // # to its entry in counted
    std::unordered_map<std::string_view, uint64_t> lineOf;  // # to the line of its first row
};

// Sorts each row in a fixed order: no number, repeated number, withdrawn, deleted without a
// decision, and only then counted. A row is thus noted under the first reason that fits.
Submissions CountSubmissions(const ExportTable &file, ExportNotes &notes)
{
    Submissions s;
    // Sized once: growing tables of millions of rows costs more than filling them.
    s.countedOf.reserve(file.rows.size());
    s.lineOf.reserve(file.rows.size());
    std::unordered_map<std::string_view, size_t> decisionOf;
    std::unordered_map<std::string_view, size_t> deletedOf;
    for (size_t r = 0; r < file.rows.size(); r++) {
        const ExportRow &row = file.rows[r];
        std::string_view number = row.cells[kSubmissionNumber];
        std::string_view decision = row.cells[kDecision];
        if (Trimmed(number).empty()) {
            notes.unnumbered.push_back(row.line);
            continue;
        }
        // The first row claims its number even if it is left out further down, so a later row
        // cannot bring a withdrawn submission back: it is noted as a repeat.
        auto [first, added] = s.lineOf.emplace(number, row.line);
        if (!added) {
            notes.repeated.push_back({std::string(number), row.line, first->second});
            continue;
        }
        if (Is(decision, kWithdrawn)) {
            notes.withdrawn++;
            continue;
        }
        bool deleted = Is(row.cells[kDeleted], kYesCell);
        // Deletion alone does not drop a submission: one deleted after a decision still counts,
        // and is tallied in deletedKept as well.
        if (deleted && Is(decision, kNoDecision)) {
            notes.deleted++;
            continue;
        }
        // Only the beginning matters: "Accept as poster" is accepted, "Conditionally accept" is
        // not.
        bool accepted = BeginsWith(decision, kAcceptPrefix);
        if (deleted) {
            // The map holds the place of the text's entry in deletedKept. The size before the push
            // is the index the new entry gets, so the push must follow whenever the text is new.
            auto [kept, first] = deletedOf.emplace(decision, notes.deletedKept.size());
            if (first)
                notes.deletedKept.push_back({std::string(decision), row.line, 0, accepted});
            notes.deletedKept[kept->second].submissions++;
        }
        // The index is the size before the push on the next line; swapping the two would make
        // every lookup point one entry too far.
        s.countedOf.emplace(number, s.counted.size());
        s.counted.push_back({r, accepted});
        auto [known, fresh] = decisionOf.emplace(decision, notes.decisions.size());
        if (fresh)
            notes.decisions.push_back({std::string(decision), row.line, 0, accepted});
        notes.decisions[known->second].submissions++;
    }
    return s;
}

// The sum of a paper's scores, and the line of its first review.
struct Score {
    DecimalSum sum;
    uint64_t line = 0;
};

// Gives one Score for each counted submission, at the same index as in counted. Reviews of other
// submissions are passed over without a note, even when their score is no number.
std::vector<Score> Scores(const ExportTable &file, const Submissions &s, ExportNotes &notes)
{
    std::vector<Score> scores(s.counted.size());
    for (const ExportRow &row : file.rows) {
        auto of = s.countedOf.find(row.cells[kReviewSubmission]);
        if (of == s.countedOf.end())
            continue;
        Score &score = scores[of->second];
        if (!AddDecimal(row.cells[kTotalScore], score.sum)) {
            notes.badScores.push_back({std::string(row.cells[kTotalScore]), row.line});
            continue;
        }
        // Lines start at 1, so 0 means none yet. A review whose score was refused never gets here,
        // so the line is that of the first score that went into the sum.
        if (score.line == 0)
            score.line = row.line;
    }
    return scores;
}

// Each topic's area: the topic of the row marked as a header above it, if any.
std::unordered_map<std::string_view, std::string_view> AreasOfTopics(const ExportTable &file)
{
    std::unordered_map<std::string_view, std::string_view> areas;
    std::string_view area;
    for (const ExportRow &row : file.rows) {
        if (Is(row.cells[kTopicHeader], kYesCell))
            area = row.cells[kTopicName];
        else if (!area.empty())
            areas.emplace(row.cells[kTopicName], area);
    }
    return areas;
}

struct Field {
    std::string_view text = kNoField;
    Place place;
};

// Gives one Field for each counted submission, at its index in counted. Each starts as "(no
// field)" placed at the submission's own row, which remains where no topic is found.
std::vector<Field> Fields(const Export &e, const Submissions &s)
{
    std::vector<Field> fields(s.counted.size());
    for (size_t c = 0; c < s.counted.size(); c++)
        fields[c].place = {kSubmissionFile, e.files[kSubmissionFile].rows[s.counted[c].row].line};
    auto areas = AreasOfTopics(e.files[kTopicsFile]);
    std::vector<bool> found(s.counted.size());
    for (const ExportRow &row : e.files[kSubmissionTopicFile].rows) {
        // The first topic that is not blank decides the field; found makes later rows of the same
        // submission count for nothing. A blank topic does not use up that chance.
        auto of = s.countedOf.find(row.cells[kTopicSubmission]);
        if (of == s.countedOf.end() || found[of->second] ||
            Trimmed(row.cells[kSubmissionTopic]).empty())
            continue;
        found[of->second] = true;
        std::string_view topic = row.cells[kSubmissionTopic];
        auto area = areas.find(topic);
        fields[of->second] = {area == areas.end() ? topic : area->second,
                              {kSubmissionTopicFile, row.line}};
    }
    return fields;
}

// The author rows of the submissions that count, grouped by submission in submission.csv's
// order, in author.csv's order within each.
std::vector<size_t> AuthorsBySubmission(const ExportTable &file, Submissions &s, ExportNotes &notes)
{
    // SIZE_MAX marks an author row whose submission does not count. Keeping the answer spares the
    // second pass over the rows another lookup.
    std::vector<size_t> submissionOf(file.rows.size(), SIZE_MAX);
    for (size_t r = 0; r < file.rows.size(); r++) {
        std::string_view number = file.rows[r].cells[kAuthorSubmission];
        auto of = s.countedOf.find(number);
        if (of != s.countedOf.end()) {
            submissionOf[r] = of->second;
            s.counted[of->second].authors++;
        } else if (s.lineOf.count(number) == 0) {
            // Authors of a submission that was left out get no note, since its number is in
            // lineOf.
            notes.unknownSubmissions.push_back({std::string(number), file.rows[r].line});
        }
    }
    uint64_t start = 0;
    // Running sums turn the numbers of authors into starts: 2, 0 and 3 authors give starts 0, 2
    // and 2, and 5 records in all.
    for (Counted &c : s.counted) {
        c.firstAuthor = start;
        start += c.authors;
    }
    std::vector<size_t> order(start);
    std::vector<uint64_t> filled(s.counted.size());
    for (size_t r = 0; r < file.rows.size(); r++)
        if (submissionOf[r] != SIZE_MAX) {
            const Counted &c = s.counted[submissionOf[r]];
            // filled counts the rows already placed for the submission. As rows are taken in file
            // order, its authors keep that order within its run.
            order[c.firstAuthor + filled[submissionOf[r]]++] = r;
        }
    return order;
}

// Joins the trimmed names with a space only when both are there, so a person with one name gets no
// stray blank.
std::string NameOf(const ExportRow &row)
{
    std::string_view first = Trimmed(row.cells[kFirstName]);
    std::string_view last = Trimmed(row.cells[kLastName]);
    std::string name(first);
    if (!first.empty() && !last.empty())
        name += ' ';
    name += last;
    return name.empty() ? std::string(kNoName) : name;
}

// The names that more than one person # bears among the given author rows.
std::unordered_set<std::string> SharedNames(const ExportTable &file,
                                            const std::vector<size_t> &authors)
{
    std::unordered_map<std::string, std::string_view> personOf;
    personOf.reserve(authors.size());
    std::unordered_set<std::string> shared;
    for (size_t r : authors) {
        const ExportRow &row = file.rows[r];
        auto [known, added] = personOf.emplace(NameOf(row), row.cells[kAuthorPerson]);
        // Comparing with the first person met is enough: if a name has two different numbers, at
        // least one differs from the first. An empty person # counts as a different one here too.
        if (!added && known->second != row.cells[kAuthorPerson])
            shared.insert(known->first);
    }
    return shared;
}

// Empty cells are kept out of the set, so it holds only real person numbers.
std::unordered_set<std::string_view> Committee(const ExportTable &file)
{
    std::unordered_set<std::string_view> persons;
    for (const ExportRow &row : file.rows)
        if (!row.cells[kCommitteePerson].empty())
            persons.insert(row.cells[kCommitteePerson]);
    return persons;
}

// The values that the records of one submission share, and their places.
struct Paper {
    std::string_view number;
    Place row;
    std::string_view score;
    Place scorePlace;
    Field field;
    bool accepted;
};

// The mean is put into a deque because adding at its end leaves earlier strings in place. In a
// vector, growth could move them and leave the views in earlier papers dangling.
Paper PaperOf(const ExportRow &submission, const Counted &c, const Score &score, const Field &field,
              std::deque<std::string> &texts)
{
    Place row{kSubmissionFile, submission.line};
    // MeanOf needs at least one score, so a paper without a usable one gets "-" and the place of
    // its submission row instead.
    bool reviewed = score.sum.n > 0;
    return {submission.cells[kSubmissionNumber],
            row,
            reviewed ? std::string_view(texts.emplace_back(MeanOf(score.sum))) : kNoValue,
            reviewed ? Place{kReviewFile, score.line} : row,
            field,
            c.accepted};
}

// Copies only the email; the values are views. The name must therefore be one already stored by
// Keep, not a passing string.
JoinedRecord RecordOf(const Paper &paper, const ExportRow &author, std::string_view name,
                      bool member, const Regions &regions)
{
    JoinedRecord r;
    Place by{kAuthorFile, author.line};
    std::string_view country = author.cells[kAuthorCountry];
    r.values[kPaper] = paper.number;
    r.places[kPaper] = paper.row;
    r.values[kScore] = paper.score;
    r.places[kScore] = paper.scorePlace;
    r.values[kConfidence] = kNoValue;
    r.places[kConfidence] = paper.row;
    r.values[kAuthor] = name;
    r.places[kAuthor] = by;
    r.values[kCountry] = Trimmed(country).empty() ? kNoCountry : country;
    r.places[kCountry] = by;
    // Looks up the value just stored, so an author with a blank country is looked up as "(no
    // country)". A line of 0 stands for a region with no row in regions.csv, whose place is then
    // the author's row.
    RegionFound region = RegionOf(regions, r.values[kCountry]);
    r.values[kRegion] = region.region;
    r.places[kRegion] = region.line == 0 ? by : Place{kRegionsFile, region.line};
    r.values[kField] = paper.field.text;
    r.places[kField] = paper.field.place;
    r.values[kAccepted] = paper.accepted ? kYes : kNo;
    r.places[kAccepted] = paper.row;
    r.values[kPcMember] = member ? kYes : kNo;
    r.places[kPcMember] = by;
    r.email = author.cells[kAuthorEmail];
    return r;
}

Regions RegionsOf(const ExportTable &file)
{
    std::vector<RegionOverride> rows;
    for (const ExportRow &row : file.rows)
        rows.push_back({std::string(row.cells[kRegionsCountry]),
                        std::string(row.cells[kRegionsRegion]), row.line});
    return MakeRegions(rows);
}

// Texts kept in blocks that never move, so that the records can view them; the threads share
// one heap, and a block for many names spares them a string each.
struct TextBlocks {
    std::vector<std::unique_ptr<char[]>> blocks;
    // Both numbers are about the last block only; earlier ones are not filled further.
    size_t used = 0;
    size_t size = 0;
};

std::string_view Keep(TextBlocks &kept, std::string_view text)
{
    // A text is never split. With 10 bytes left, one of 12 starts a new block and the 10 stay
    // unused; one longer than kTextBlock gets a block of its own size. When the vector of blocks
    // grows, only the pointers move, so views handed out earlier hold.
    if (kept.blocks.empty() || kept.size - kept.used < text.size()) {
        kept.size = std::max(kTextBlock, text.size());
        kept.blocks.push_back(std::make_unique<char[]>(kept.size));
        kept.used = 0;
    }
    char *at = kept.blocks.back().get() + kept.used;
    std::copy(text.begin(), text.end(), at);
    kept.used += text.size();
    return std::string_view(at, text.size());
}

// What the records of every submission look up, the same for all threads.
struct Lookups {
    // These are references to locals of Records and to the export, so they must outlive the tasks.
    // The tasks only read them, which is why they need no lock.
    const ExportTable &authors;
    const std::vector<size_t> &order;
    const std::unordered_set<std::string> &shared;
    const std::unordered_set<std::string_view> &committee;
    const Regions &regions;
};

// The records of a submission at their places among the records, its authors' names kept.
void PaperRecords(const Lookups &l, const Paper &paper, const Counted &counted,
                  JoinedRecord *records, TextBlocks &names)
{
    std::string name;
    for (uint64_t a = 0; a < counted.authors; a++) {
        const ExportRow &author = l.authors.rows[l.order[counted.firstAuthor + a]];
        std::string_view person = author.cells[kAuthorPerson];
        name = NameOf(author);
        // Two people named Ann Lee become "Ann Lee #12" and "Ann Lee #40", so counts by author
        // keep them apart. An author without a person # keeps the bare name.
        if (!person.empty() && l.shared.count(name) != 0)
            name.append(kPersonMark).append(person);
        // The place comes from the submission's own run, so no two papers write the same record,
        // whichever thread handles them.
        records[counted.firstAuthor + a] =
            RecordOf(paper, author, Keep(names, name),
                     !person.empty() && l.committee.count(person) != 0, l.regions);
    }
}

// The steps depend on each other: AuthorsBySubmission must fill the author counts and starts in s
// before they are read here, and the regions must be in joined before records take views of them.
void Records(const Export &e, Submissions &s, int threads, Joined &joined)
{
    ExportNotes &notes = joined.notes;
    const ExportTable &submissions = e.files[kSubmissionFile];
    const ExportTable &authors = e.files[kAuthorFile];
    std::vector<Score> scores = Scores(e.files[kReviewFile], s, notes);
    std::vector<Field> fields = Fields(e, s);
    std::vector<size_t> order = AuthorsBySubmission(authors, s, notes);
    std::unordered_set<std::string> shared = SharedNames(authors, order);
    std::unordered_set<std::string_view> committee = Committee(e.files[kCommitteeFile]);
    joined.regions = RegionsOf(e.files[kRegionsFile]);
    std::vector<Paper> papers;
    papers.reserve(s.counted.size());
    for (size_t c = 0; c < s.counted.size(); c++) {
        const ExportRow &submission = submissions.rows[s.counted[c].row];
        if (s.counted[c].authors == 0)
            notes.withoutAuthors.push_back(
                {std::string(submission.cells[kSubmissionNumber]), submission.line});
        // All the papers are made before the tasks start, since the deque of texts is shared and
        // could not take additions from several threads at once.
        papers.push_back(PaperOf(submission, s.counted[c], scores[c], fields[c], joined.texts));
    }
    // Sized in full beforehand, so the tasks write through a pointer that no growth can
    // invalidate.
    joined.records.resize(order.size());
    Lookups l{authors, order, shared, committee, joined.regions};
    // No more tasks than papers, but at least one, as the ranges below divide by this number.
    size_t tasks = std::max<size_t>(1, std::min(papers.size(), static_cast<size_t>(threads)));
    std::vector<TextBlocks> names(tasks);
    // Each task has its own TextBlocks, so storing names needs no lock. 10 papers in 3 tasks make
    // the ranges 0 to 3, 3 to 6 and 6 to 10: each ends where the next begins, with no paper lost
    // or done twice.
    int err = RunTasks(threads, tasks, [&](size_t t) {
        for (size_t c = papers.size() * t / tasks; c < papers.size() * (t + 1) / tasks; c++)
            PaperRecords(l, papers[c], s.counted[c], joined.records.data(), names[t]);
        return 0;
    });
    if (err != 0)
        throw std::bad_alloc();
    // Moving a pointer leaves its bytes in place, so the names that the records view outlive the
    // local vector.
    for (TextBlocks &kept : names)
        for (std::unique_ptr<char[]> &block : kept.blocks)
            joined.blocks.push_back(std::move(block));
}

} // namespace

Joined JoinExport(const Export &exported, int threads)
{
    Joined joined;
    for (int f = 0; f < kExportFiles; f++)
        if (!exported.files[f].present) {
            // An empty file is expected to be not present as well: it is listed in missing and
            // again in empty, which later only changes the wording.
            joined.notes.missing.push_back(static_cast<ExportFile>(f));
            if (exported.files[f].empty)
                joined.notes.empty.push_back(static_cast<ExportFile>(f));
        }
    Submissions s = CountSubmissions(exported.files[kSubmissionFile], joined.notes);
    Records(exported, s, threads, joined);
    // Comes last because it reads the finished records: it needs their regions, and counts
    // distinct author names, to which person numbers have been added by now.
    NoteCountries(joined.records, joined.notes);
    return joined;
}

namespace {

// What follows when an optional file is not there, or is empty, which counts as not there.
constexpr std::string_view kNotFound = "not found: ";
constexpr std::string_view kEmpty = "empty, so taken as not there: ";
// Indexed by ExportFile, so the texts must keep the order of that enum.
constexpr const char *kMissingFollows[kExportFiles] = {
    "",
    "",
    "no author counts as a PC member",
    "every field is '(no field)'",
    "each field is its paper's first topic, not the topic's area",
    "every score is '-'",
    "each country has its UN M49 region"};

std::string LeftOut(int64_t n, std::string_view reason)
{
    // The leading colons are needed: inside this namespace the plain name would find the struct
    // Counted, not the function.
    return ::Counted(n, "submission") + " left out: " + std::string(reason);
}

void NoteSubmissions(const ExportNotes &notes, Quote quote, std::vector<Note> &lines)
{
    if (notes.deleted > 0)
        lines.push_back({kSubmissionFile, 0, LeftOut(notes.deleted, "deleted, with no decision")});
    if (notes.withdrawn > 0)
        lines.push_back({kSubmissionFile, 0, LeftOut(notes.withdrawn, "withdrawn")});
    for (const DecisionCount &d : notes.deletedKept)
        lines.push_back({kSubmissionFile, d.line,
                         ::Counted(d.submissions, "submission") + " deleted after the decision " +
                             quote(d.text) + ": counted, as a decided submission is"});
    for (uint64_t line : notes.unnumbered)
        lines.push_back({kSubmissionFile, line, "submission without a number: left out"});
    for (const Repeated &r : notes.repeated)
        lines.push_back({kSubmissionFile, r.line,
                         "submission " + quote(r.number) + " again, first on line " +
                             std::to_string(r.first) + ": left out"});
    for (const Noted &n : notes.withoutAuthors)
        lines.push_back(
            {kSubmissionFile, n.line,
             "submission " + quote(n.value) + " has no author in author.csv: it adds no record"});
    for (const Noted &n : notes.unknownSubmissions)
        lines.push_back(
            {kAuthorFile, n.line,
             "submission " + quote(n.value) + " is not in submission.csv: the row adds no record"});
    for (const DecisionCount &d : notes.decisions)
        lines.push_back({kSubmissionFile, d.line,
                         "decision " + quote(d.text) + ": " +
                             ::Counted(d.submissions, "submission") +
                             (d.accepted ? ", counted as accepted" : ", counted as not accepted")});
    for (const Noted &n : notes.badScores)
        lines.push_back(
            {kReviewFile, n.line,
             "total score " + quote(n.value) + " is no number: left out of the paper's mean"});
}

void NoteCountryLines(const ExportNotes &notes, Quote quote, std::vector<Note> &lines)
{
    for (const CountryCount &c : notes.noRegion)
        lines.push_back({kAuthorFile, c.line,
                         "country " + quote(c.country) + " has no region: " +
                             ::Counted(c.authors, "author") + " under '(no region)'"});
    // Each group needs at least one way, as its first gives both the leading text and the line of
    // the note. The others follow with their own lines, separated by commas from the third way on.
    for (const std::vector<Noted> &ways : notes.spellings) {
        std::string text = "country " + quote(ways[0].value) + " is also written ";
        for (size_t w = 1; w < ways.size(); w++)
            text += (w > 1 ? ", " : "") + quote(ways[w].value) + " (line " +
                    std::to_string(ways[w].line) + ")";
        lines.push_back({kAuthorFile, ways[0].line, text + ": the tables count each apart"});
    }
    if (notes.authorsWithoutCountry > 0)
        lines.push_back({kAuthorFile, notes.firstWithoutCountry,
                         ::Counted(notes.authorsWithoutCountry, "author") +
                             " without a country: under '(no country)'"});
}

} // namespace

std::vector<Note> NoteLines(const ExportNotes &notes, Quote quote)
{
    std::vector<Note> lines;
    NoteSubmissions(notes, quote, lines);
    NoteCountryLines(notes, quote, lines);
    // When both topic files are missing, only the submissions' one gets a note, as every field is
    // already "(no field)" then.
    bool noTopics = std::find(notes.missing.begin(), notes.missing.end(), kSubmissionTopicFile) !=
                    notes.missing.end();
    for (ExportFile f : notes.missing) {
        bool empty = std::find(notes.empty.begin(), notes.empty.end(), f) != notes.empty.end();
        // Without the submissions' topics, the areas of topics change no field.
        if (f != kTopicsFile || !noTopics)
            lines.push_back({f, 0, std::string(empty ? kEmpty : kNotFound) + kMissingFollows[f]});
    }
    return lines;
}
