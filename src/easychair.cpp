// The join of an EasyChair export's files into the data base's records, with the notes about it.
#include "easychair.h"

#include "print.h"
#include "region_table.h"
#include "regions.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::string_view kNoDecision = "no decision";
constexpr std::string_view kWithdrawn = "withdrawn";
constexpr std::string_view kAcceptPrefix = "accept";
constexpr std::string_view kYesCell = "yes";
constexpr std::string_view kNoValue = "-";
constexpr std::string_view kNoCountry = "(no country)";
constexpr std::string_view kNoField = "(no field)";
constexpr std::string_view kNoName = "(no name)";
constexpr std::string_view kPersonMark = " #";
constexpr std::string_view kYes = "Yes";
constexpr std::string_view kNo = "No";

// A total score has at most this many digits before its point and after it. A paper's sum
// of whole units then stays within 64 bits for more reviews than memory can hold, and its
// millionths are carried into them as they add up.
constexpr int kScoreDigits = 6;
constexpr int kScoreDecimals = 6;
constexpr int64_t kMillion = 1000000;
constexpr int64_t kMillionthsInHundredth = 10000;

std::string_view Trimmed(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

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

bool Is(std::string_view text, std::string_view word)
{
    return Trimmed(text).size() == word.size() && BeginsWith(text, word);
}

// A submission of submission.csv that counts.
struct Counted {
    size_t row;
    bool accepted;
    uint64_t firstAuthor = 0; // where its authors start in the authors by submission
    uint64_t authors = 0;
};

struct Submissions {
    std::vector<Counted> counted;
    std::unordered_map<std::string_view, size_t> countedOf; // # to its entry in counted
    std::unordered_map<std::string_view, uint64_t> lineOf;  // # to the line of its first row
};

Submissions CountSubmissions(const ExportTable &file, ExportNotes &notes)
{
    Submissions s;
    std::unordered_map<std::string_view, size_t> decisionOf;
    for (size_t r = 0; r < file.rows.size(); r++) {
        const ExportRow &row = file.rows[r];
        const std::string &number = row.cells[kSubmissionNumber];
        const std::string &decision = row.cells[kDecision];
        if (Trimmed(number).empty()) {
            notes.unnumbered.push_back(row.line);
            continue;
        }
        auto [first, added] = s.lineOf.emplace(number, row.line);
        if (!added) {
            notes.repeated.push_back({number, row.line, first->second});
            continue;
        }
        if (Is(decision, kWithdrawn)) {
            notes.withdrawn++;
            continue;
        }
        if (Is(row.cells[kDeleted], kYesCell) && Is(decision, kNoDecision)) {
            notes.deleted++;
            continue;
        }
        bool accepted = BeginsWith(decision, kAcceptPrefix);
        s.countedOf.emplace(number, s.counted.size());
        s.counted.push_back({r, accepted});
        auto [known, fresh] = decisionOf.emplace(decision, notes.decisions.size());
        if (fresh)
            notes.decisions.push_back({decision, row.line, 0, accepted});
        notes.decisions[known->second].submissions++;
    }
    return s;
}

// A number of whole units and millionths, of one sign, as a total score is written (-2,
// 1.5), or the sum of such.
struct Score {
    int64_t whole = 0;
    int64_t millionths = 0;
    int64_t n = 0;
    uint64_t line = 0; // of the first review
};

bool Digits(std::string_view text)
{
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether text is such a number, then added to score.
bool AddScore(std::string_view text, Score &score)
{
    text = Trimmed(text);
    int64_t sign = !text.empty() && text[0] == '-' ? -1 : 1;
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view part = point == std::string_view::npos ? "" : text.substr(point + 1);
    if ((whole.empty() && part.empty()) || whole.size() > kScoreDigits ||
        part.size() > kScoreDecimals || !Digits(whole) || !Digits(part))
        return false;
    int64_t units = 0;
    for (char c : whole)
        units = units * 10 + (c - '0');
    int64_t millionths = 0;
    int64_t place = kMillion;
    for (char c : part)
        millionths += (c - '0') * (place /= 10);
    score.whole += sign * units;
    score.millionths += sign * millionths;
    score.whole += score.millionths / kMillion;
    score.millionths %= kMillion;
    score.n++;
    return true;
}

// The mean of a paper's scores in hundredths, half a hundredth rounded away from zero, as
// "5.33" or "-0.67".
std::string Mean(const Score &score)
{
    int64_t whole = score.whole;
    int64_t millionths = score.millionths;
    // Both of the sign of the sum, so that its magnitude is whole units and millionths.
    if (whole > 0 && millionths < 0) {
        whole--;
        millionths += kMillion;
    } else if (whole < 0 && millionths > 0) {
        whole++;
        millionths -= kMillion;
    }
    bool negative = whole < 0 || millionths < 0;
    uint64_t units = static_cast<uint64_t>(negative ? -whole : whole);
    uint64_t rest = static_cast<uint64_t>(negative ? -millionths : millionths);
    uint64_t n = static_cast<uint64_t>(score.n);
    uint64_t over = units % n * kMillion + rest;
    uint64_t divisor = n * kMillionthsInHundredth;
    uint64_t hundredths =
        units / n * 100 + over / divisor + (over % divisor >= divisor - over % divisor);
    std::string cents = std::to_string(hundredths % 100);
    return std::string(negative && hundredths > 0 ? "-" : "") + std::to_string(hundredths / 100) +
           "." + (cents.size() < 2 ? "0" : "") + cents;
}

std::vector<Score> Scores(const ExportTable &file, const Submissions &s, ExportNotes &notes)
{
    std::vector<Score> scores(s.counted.size());
    for (const ExportRow &row : file.rows) {
        auto of = s.countedOf.find(row.cells[kReviewSubmission]);
        if (of == s.countedOf.end())
            continue;
        Score &score = scores[of->second];
        if (!AddScore(row.cells[kTotalScore], score)) {
            notes.badScores.push_back({row.cells[kTotalScore], row.line});
            continue;
        }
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

std::vector<Field> Fields(const Export &e, const Submissions &s)
{
    std::vector<Field> fields(s.counted.size());
    for (size_t c = 0; c < s.counted.size(); c++)
        fields[c].place = {kSubmissionFile, e.files[kSubmissionFile].rows[s.counted[c].row].line};
    auto areas = AreasOfTopics(e.files[kTopicsFile]);
    std::vector<bool> found(s.counted.size());
    for (const ExportRow &row : e.files[kSubmissionTopicFile].rows) {
        auto of = s.countedOf.find(row.cells[kTopicSubmission]);
        if (of == s.countedOf.end() || found[of->second] ||
            Trimmed(row.cells[kSubmissionTopic]).empty())
            continue;
        found[of->second] = true;
        const std::string &topic = row.cells[kSubmissionTopic];
        auto area = areas.find(topic);
        fields[of->second] = {area == areas.end() ? std::string_view(topic) : area->second,
                              {kSubmissionTopicFile, row.line}};
    }
    return fields;
}

// The author rows of the submissions that count, grouped by submission in submission.csv's
// order, in author.csv's order within each.
std::vector<size_t> AuthorsBySubmission(const ExportTable &file, Submissions &s, ExportNotes &notes)
{
    std::vector<size_t> submissionOf(file.rows.size(), SIZE_MAX);
    for (size_t r = 0; r < file.rows.size(); r++) {
        const std::string &number = file.rows[r].cells[kAuthorSubmission];
        auto of = s.countedOf.find(number);
        if (of != s.countedOf.end()) {
            submissionOf[r] = of->second;
            s.counted[of->second].authors++;
        } else if (s.lineOf.count(number) == 0) {
            notes.unknownSubmissions.push_back({number, file.rows[r].line});
        }
    }
    uint64_t start = 0;
    for (Counted &c : s.counted) {
        c.firstAuthor = start;
        start += c.authors;
    }
    std::vector<size_t> order(start);
    std::vector<uint64_t> filled(s.counted.size());
    for (size_t r = 0; r < file.rows.size(); r++)
        if (submissionOf[r] != SIZE_MAX) {
            const Counted &c = s.counted[submissionOf[r]];
            order[c.firstAuthor + filled[submissionOf[r]]++] = r;
        }
    return order;
}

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
    std::unordered_set<std::string> shared;
    for (size_t r : authors) {
        const ExportRow &row = file.rows[r];
        auto [known, added] = personOf.emplace(NameOf(row), row.cells[kAuthorPerson]);
        if (!added && known->second != row.cells[kAuthorPerson])
            shared.insert(known->first);
    }
    return shared;
}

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
    std::string score;
    Place scorePlace;
    Field field;
    bool accepted;
};

Paper PaperOf(const ExportRow &submission, const Counted &c, const Score &score, const Field &field)
{
    Place row{kSubmissionFile, submission.line};
    bool reviewed = score.n > 0;
    return {submission.cells[kSubmissionNumber],
            row,
            reviewed ? Mean(score) : std::string(kNoValue),
            reviewed ? Place{kReviewFile, score.line} : row,
            field,
            c.accepted};
}

JoinedRecord RecordOf(const Paper &paper, const ExportRow &author, const std::string &name,
                      bool member, const Regions &regions)
{
    JoinedRecord r;
    Place by{kAuthorFile, author.line};
    const std::string &country = author.cells[kAuthorCountry];
    r.values[kPaper] = paper.number;
    r.places[kPaper] = paper.row;
    r.values[kScore] = paper.score;
    r.places[kScore] = paper.scorePlace;
    r.values[kConfidence] = kNoValue;
    r.places[kConfidence] = paper.row;
    r.values[kAuthor] = name;
    r.places[kAuthor] = by;
    r.values[kCountry] = Trimmed(country).empty() ? std::string(kNoCountry) : country;
    r.places[kCountry] = by;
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
        rows.push_back({row.cells[kRegionsCountry], row.cells[kRegionsRegion], row.line});
    return MakeRegions(rows);
}

std::vector<JoinedRecord> Records(const Export &e, Submissions &s, ExportNotes &notes)
{
    const ExportTable &submissions = e.files[kSubmissionFile];
    const ExportTable &authors = e.files[kAuthorFile];
    std::vector<Score> scores = Scores(e.files[kReviewFile], s, notes);
    std::vector<Field> fields = Fields(e, s);
    std::vector<size_t> order = AuthorsBySubmission(authors, s, notes);
    std::unordered_set<std::string> shared = SharedNames(authors, order);
    std::unordered_set<std::string_view> committee = Committee(e.files[kCommitteeFile]);
    Regions regions = RegionsOf(e.files[kRegionsFile]);
    std::vector<JoinedRecord> records;
    records.reserve(order.size());
    for (size_t c = 0; c < s.counted.size(); c++) {
        const Counted &counted = s.counted[c];
        const ExportRow &submission = submissions.rows[counted.row];
        if (counted.authors == 0)
            notes.withoutAuthors.push_back({submission.cells[kSubmissionNumber], submission.line});
        Paper paper = PaperOf(submission, counted, scores[c], fields[c]);
        for (uint64_t a = 0; a < counted.authors; a++) {
            const ExportRow &author = authors.rows[order[counted.firstAuthor + a]];
            const std::string &person = author.cells[kAuthorPerson];
            std::string name = NameOf(author);
            if (!person.empty() && shared.count(name) != 0)
                name += std::string(kPersonMark) + person;
            records.push_back(RecordOf(paper, author, name,
                                       !person.empty() && committee.count(person) != 0, regions));
        }
    }
    return records;
}

// The countries with no region, those written in more than one way and the authors without a
// country, from the records.
void NoteCountries(const std::vector<JoinedRecord> &records, ExportNotes &notes)
{
    struct Use {
        uint64_t line;
        std::unordered_set<std::string_view> authors;
        bool noRegion;
    };
    std::unordered_map<std::string_view, size_t> useOf;
    std::vector<std::string_view> countries;
    std::vector<Use> uses;
    for (const JoinedRecord &r : records) {
        auto [at, added] = useOf.emplace(r.values[kCountry], uses.size());
        if (added) {
            countries.push_back(r.values[kCountry]);
            uses.push_back(
                {r.places[kCountry].line, {}, r.values[kRegion] == kRegionTexts[kNoRegion]});
        }
        uses[at->second].authors.insert(r.values[kAuthor]);
    }
    std::vector<Spelling> written;
    for (size_t u = 0; u < uses.size(); u++) {
        auto authors = static_cast<int64_t>(uses[u].authors.size());
        if (countries[u] == kNoCountry) {
            notes.authorsWithoutCountry = authors;
            notes.firstWithoutCountry = uses[u].line;
            continue;
        }
        if (uses[u].noRegion)
            notes.noRegion.push_back({std::string(countries[u]), uses[u].line, authors});
        written.push_back({countries[u], uses[u].line});
    }
    for (const std::vector<Spelling> &group : CountrySpellings(written)) {
        notes.spellings.emplace_back();
        for (const Spelling &way : group)
            notes.spellings.back().push_back({std::string(way.text), way.line});
    }
}

} // namespace

Joined JoinExport(const Export &exported)
{
    Joined joined;
    for (int f = 0; f < kExportFiles; f++)
        if (!exported.files[f].present)
            joined.notes.missing.push_back(static_cast<ExportFile>(f));
    Submissions s = CountSubmissions(exported.files[kSubmissionFile], joined.notes);
    joined.records = Records(exported, s, joined.notes);
    NoteCountries(joined.records, joined.notes);
    return joined;
}

namespace {

// What follows when an optional file is not there.
constexpr const char *kMissingFollows[kExportFiles] = {
    "",
    "",
    "not found: no author counts as a PC member",
    "not found: every field is '(no field)'",
    "not found: each field is its paper's first topic, not the topic's area",
    "not found: every score is '-'",
    "not found: each country has its UN M49 region"};

std::string Numbered(int64_t n, std::string_view thing)
{
    return Thousands(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

std::string LeftOut(int64_t n, std::string_view reason)
{
    return Numbered(n, "submission") + " left out: " + std::string(reason);
}

void NoteSubmissions(const ExportNotes &notes, Quote quote, std::vector<Note> &lines)
{
    if (notes.deleted > 0)
        lines.push_back({kSubmissionFile, 0, LeftOut(notes.deleted, "deleted, with no decision")});
    if (notes.withdrawn > 0)
        lines.push_back({kSubmissionFile, 0, LeftOut(notes.withdrawn, "withdrawn")});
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
                             Numbered(d.submissions, "submission") +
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
                             Numbered(c.authors, "author") + " under '(no region)'"});
    for (const std::vector<Noted> &ways : notes.spellings) {
        std::string text = "country " + quote(ways[0].value) + " is also written ";
        for (size_t w = 1; w < ways.size(); w++)
            text += (w > 1 ? ", " : "") + quote(ways[w].value) + " (line " +
                    std::to_string(ways[w].line) + ")";
        lines.push_back({kAuthorFile, ways[0].line, text + ": the tables count each apart"});
    }
    if (notes.authorsWithoutCountry > 0)
        lines.push_back({kAuthorFile, notes.firstWithoutCountry,
                         Numbered(notes.authorsWithoutCountry, "author") +
                             " without a country: under '(no country)'"});
}

} // namespace

std::vector<Note> NoteLines(const ExportNotes &notes, Quote quote)
{
    std::vector<Note> lines;
    NoteSubmissions(notes, quote, lines);
    NoteCountryLines(notes, quote, lines);
    bool noTopics = std::find(notes.missing.begin(), notes.missing.end(), kSubmissionTopicFile) !=
                    notes.missing.end();
    for (ExportFile f : notes.missing)
        // Without the submissions' topics, the areas of topics change no field.
        if (f != kTopicsFile || !noTopics)
            lines.push_back({f, 0, kMissingFollows[f]});
    return lines;
}
