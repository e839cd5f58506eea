// The join of a HotCRP download's files into the data base's records, with the notes about it.
#include "hotcrp.h"

#include "decimal.h"
#include "print.h"
#include "region_table.h"
#include "regions.h"
#include "tasks.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace {

// Joins the parsed files of a HotCRP download into one record per author of each paper that
// counts, and words the notes about what was left out or filled in. JoinHotcrp first picks the
// papers that count, then builds lookups from the other files, and then fills the records on
// several threads. The steps share one HotcrpNotes, which later steps add to and complete, so
// their order matters. HotcrpNoteLines afterwards turns these notes into texts with a file and a
// line.
constexpr std::string_view kWithdrawn = "withdrawn";
// A paper not yet submitted: HotCRP's status for it, and its older word.
constexpr std::string_view kDrafts[] = {"draft", "inprogress"};
constexpr std::string_view kAcceptedStatuses[] = {"accept", "accepted"};
constexpr std::string_view kNonAuthor = "nonauthor";
constexpr std::string_view kPcRoles[] = {"chair", "pc", "unlistedpc"};
constexpr std::string_view kOverallMerit = "OveMer";
constexpr char kTopicGroupEnd = ':';
constexpr std::string_view kNoValue = "-";
constexpr std::string_view kNoField = "(no field)";
constexpr std::string_view kPersonMark = " #";
constexpr std::string_view kYes = "Yes";
constexpr std::string_view kNo = "No";

// Returns a view into the text given, not a copy, so the result lives only as long as that text. A
// text of nothing but blanks gives an empty view.
std::string_view Trimmed(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Trims as well as lowers, so callers compare cells without regard to blanks around them. Only A
// to Z change; the bytes of other letters, such as accented ones in UTF-8, stay as they are.
std::string Lowered(std::string_view text)
{
    std::string lower(Trimmed(text));
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Only the text is lowered, not the words, so a list given here must itself be in lower case or
// its words never match.
template <size_t N> bool IsOneOf(std::string_view text, const std::string_view (&words)[N])
{
    std::string lower = Lowered(text);
    for (std::string_view word : words)
        if (lower == word)
            return true;
    return false;
}

// A paper of data.json that counts.
struct Kept {
    size_t paper;
    bool accepted;
};

// kept follows the order of the papers read, and an index into it also finds the paper's score and
// its first record in Records. The keys of keptOf are views, so the download must outlive this.
struct Papers {
    std::vector<Kept> kept;
    std::unordered_map<std::string_view, size_t> keptOf; // pid to its entry in kept
};

// Each paper passes three gates in turn: repeated, withdrawn, draft. What is left is kept,
// whatever its status, and is accepted only if the status is one of the accepted words.
Papers CountPapers(const std::vector<HotcrpPaper> &papers, HotcrpNotes &notes)
{
    Papers s;
    std::unordered_map<std::string_view, uint64_t> lineOf;
    std::unordered_map<std::string_view, size_t> decisionOf;
    for (size_t p = 0; p < papers.size(); p++) {
        const HotcrpPaper &paper = papers[p];
        // The number is claimed before the status is looked at, so a repeat is left out even where
        // the first paper of that number was withdrawn or a draft. emplace does not overwrite, so
        // first->second stays the line of the first.
        auto [first, added] = lineOf.emplace(paper.pid, paper.line);
        if (!added) {
            notes.repeated.push_back({paper.pid, paper.line, first->second});
            continue;
        }
        if (Lowered(paper.status) == kWithdrawn) {
            notes.withdrawn++;
            continue;
        }
        if (IsOneOf(paper.status, kDrafts)) {
            notes.drafts++;
            continue;
        }
        bool accepted = IsOneOf(paper.status, kAcceptedStatuses);
        s.keptOf.emplace(paper.pid, s.kept.size());
        s.kept.push_back({p, accepted});
        // Decisions are told apart by the status as written: "Accepted" and "accepted" get a count
        // each, though both count as accepted. The size before push_back is the index that the new
        // entry gets.
        auto [known, fresh] = decisionOf.emplace(paper.status, notes.decisions.size());
        if (fresh)
            notes.decisions.push_back({paper.status, paper.line, 0, accepted});
        notes.decisions[known->second].submissions++;
    }
    return s;
}

// The sum of a paper's scores, and the line of its first review.
struct Score {
    DecimalSum sum;
    uint64_t line = 0;
};

// HotCRP leaves the cell of a score field that a review does not fill empty: no score, and no
// note.
std::vector<Score> Scores(const CsvRows &file, const Papers &s, HotcrpNotes &notes)
{
    std::vector<Score> scores(s.kept.size());
    for (size_t r = 0; r < file.cells.size(); r++) {
        const std::vector<std::string> &cells = file.cells[r];
        // Rows of papers that are not kept, such as withdrawn ones, are passed over without a
        // note.
        auto of = s.keptOf.find(Trimmed(cells[kScoresPaper]));
        if (of == s.keptOf.end() || Trimmed(cells[kScoresScore]).empty())
            continue;
        Score &score = scores[of->second];
        if (!AddDecimal(cells[kScoresScore], score.sum)) {
            notes.badScores.push_back({cells[kScoresScore], file.lines[r]});
            continue;
        }
        if (score.line == 0)
            score.line = file.lines[r];
    }
    return scores;
}

// A code of authors.csv, and the line of its row.
struct Code {
    std::string_view code;
    uint64_t line = 0;
};

// The authors' codes by paper and email, and by email alone, each the first row's; the
// emails in lower case.
struct Codes {
    std::unordered_map<std::string, Code> byPaper;
    std::unordered_map<std::string, Code> byEmail;
};

// The line break keeps the two parts apart: without it, paper 1 with "2a@b" and paper 12 with
// "a@b" would share the key "12a@b". The email must already be in lower case, as it is here both
// when stored and when looked up.
std::string PaperEmail(std::string_view pid, std::string_view lowerEmail)
{
    return std::string(Trimmed(pid)) + '\n' + std::string(lowerEmail);
}

// emplace keeps the first row for a key, so later rows with another country for the same paper and
// email change nothing. Rows without a code or an email, and those of contacts who are not
// authors, are skipped, so they cannot take that first place.
Codes CodesOf(const CsvRows &file)
{
    Codes codes;
    for (size_t r = 0; r < file.cells.size(); r++) {
        const std::vector<std::string> &cells = file.cells[r];
        std::string_view code = Trimmed(cells[kAuthorsCountry]);
        std::string email = Lowered(cells[kAuthorsEmail]);
        if (code.empty() || email.empty() || Lowered(cells[kAuthorsContact]) == kNonAuthor)
            continue;
        codes.byPaper.emplace(PaperEmail(cells[kAuthorsPaper], email), Code{code, file.lines[r]});
        codes.byEmail.emplace(email, Code{code, file.lines[r]});
    }
    return codes;
}

// The row for this very paper wins over any other row of the email. If an author has a code for
// papers 3 and 7, in that order, a record of paper 7 takes its own, and one of paper 9, which has
// no row, takes that of paper 3.
Code CodeOf(const Codes &codes, std::string_view pid, const std::string &lowerEmail)
{
    if (lowerEmail.empty())
        return {};
    auto byPaper = codes.byPaper.find(PaperEmail(pid, lowerEmail));
    if (byPaper != codes.byPaper.end())
        return byPaper->second;
    auto byEmail = codes.byEmail.find(lowerEmail);
    return byEmail != codes.byEmail.end() ? byEmail->second : Code{};
}

// The words of a roles cell, HotCRP's separated by spaces or commas.
bool HasPcRole(std::string_view roles)
{
    // Whole words are compared, so a role that merely contains "pc" does not count. Two separators
    // in a row, as in "pc, chair", give an empty word, which matches no role.
    std::string lower = Lowered(roles);
    size_t at = 0;
    while (at < lower.size()) {
        size_t end = lower.find_first_of(" ,;\t", at);
        if (end == std::string::npos)
            end = lower.size();
        std::string_view word(lower.data() + at, end - at);
        for (std::string_view role : kPcRoles)
            if (word == role)
                return true;
        at = end + 1;
    }
    return false;
}

// The PC members' emails in lower case, each with the line of its row.
std::unordered_map<std::string, uint64_t> Committee(const CsvRows &file)
{
    std::unordered_map<std::string, uint64_t> members;
    for (size_t r = 0; r < file.cells.size(); r++) {
        const std::vector<std::string> &cells = file.cells[r];
        std::string email = Lowered(cells[kPcinfoEmail]);
        if (!email.empty() && HasPcRole(cells[kPcinfoRoles]))
            members.emplace(email, file.lines[r]);
    }
    return members;
}

// The group of a topic, where HotCRP groups topics by the text before a ':'.
std::string FieldOf(std::string_view topic)
{
    topic = Trimmed(topic);
    size_t end = topic.find(kTopicGroupEnd);
    if (end != std::string_view::npos && !Trimmed(topic.substr(0, end)).empty())
        topic = Trimmed(topic.substr(0, end));
    return topic.empty() ? std::string(kNoField) : std::string(topic);
}

// An author is one person per email in lower case, else one per name.
std::string PersonOf(const HotcrpAuthor &author)
{
    std::string email = Lowered(author.email);
    return email.empty() ? "name\n" + author.name : "email\n" + email;
}

// A person under a name: one person may bear several names, and one name several people.
std::string Bearer(const HotcrpAuthor &author)
{
    return author.name + '\0' + PersonOf(author);
}

// How many people bear each name, and each bearer's number among the name's, from 1, in the
// order of their first records.
struct People {
    std::unordered_map<std::string, size_t> count;
    std::unordered_map<std::string, size_t> number;
};

// The names' people; a name of more than one gets its note.
People PeopleOfNames(const std::vector<HotcrpPaper> &papers, const Papers &s, HotcrpNotes &notes)
{
    People people;
    std::unordered_map<std::string, size_t> noteOf;
    for (const Kept &k : s.kept)
        for (const HotcrpAuthor &author : papers[k.paper].authors) {
            // The 0 only holds the place until the count is known. A bearer met before keeps the
            // number from the first meeting.
            auto [bearer, added] = people.number.emplace(Bearer(author), 0);
            if (!added)
                continue;
            size_t &count = people.count[author.name];
            bearer->second = ++count;
            // A name becomes shared with its second bearer, so the note is made exactly then; each
            // further bearer only raises its number of people. The line stays 0 until FirstLines
            // sets it.
            if (count == 2) {
                noteOf.emplace(author.name, notes.shared.size());
                notes.shared.push_back({author.name, 0, 0});
            }
            if (count >= 2)
                notes.shared[noteOf[author.name]].people = static_cast<int64_t>(count);
        }
    return people;
}

// The line of each shared name's first record.
void FirstLines(const std::vector<HotcrpPaper> &papers, const Papers &s, HotcrpNotes &notes)
{
    std::unordered_map<std::string_view, uint64_t> lineOf;
    for (const Kept &k : s.kept)
        for (const HotcrpAuthor &author : papers[k.paper].authors)
            lineOf.emplace(author.name, author.line);
    for (SharedName &shared : notes.shared)
        shared.line = lineOf[shared.name];
}

Regions RegionsOf(const CsvRows &file)
{
    std::vector<RegionOverride> rows;
    for (size_t r = 0; r < file.cells.size(); r++)
        rows.push_back({file.cells[r][kHotcrpRegionsCountry], file.cells[r][kHotcrpRegionsRegion],
                        file.lines[r]});
    return MakeRegions(rows);
}

// What the records of the download draw on beyond its papers.
struct Lookups {
    Codes codes;
    std::unordered_map<std::string, uint64_t> committee;
    People people;
    Regions regions;
};

// The values that the records of one paper share, and their places.
struct Paper {
    std::string_view pid;
    HotcrpPlace row;
    std::string score;
    HotcrpPlace scorePlace;
    std::string field;
    HotcrpPlace fieldPlace;
    bool accepted;
};

Paper PaperOf(const HotcrpPaper &paper, bool accepted, const Score &score)
{
    HotcrpPlace row{kDataFile, paper.line};
    // The mean is taken only when the sum holds at least one score. A value filled in for want of
    // a score or topic is placed at the paper's own line, so that each value has a place to point
    // to.
    bool reviewed = score.sum.n > 0;
    bool topic = !Trimmed(paper.topic).empty();
    return {paper.pid,
            row,
            reviewed ? MeanOf(score.sum) : std::string(kNoValue),
            reviewed ? HotcrpPlace{kScoresFile, score.line} : row,
            FieldOf(paper.topic),
            topic ? HotcrpPlace{kDataFile, paper.topicLine} : row,
            accepted};
}

void SetCountry(HotcrpRecord &r, const Code &code, HotcrpPlace by, const Regions &regions)
{
    // With a code, the country's place is its row in the authors file; without one, it is the
    // author's own line in the paper data.
    HotcrpPlace from = code.line != 0 ? HotcrpPlace{kAuthorsFile, code.line} : by;
    r.values[kCountry] =
        code.line != 0 ? std::string(HotcrpCountryName(code.code)) : std::string(kNoCountry);
    r.places[kCountry] = from;
    // The code names the country whatever HotCRP's list calls it.
    RegionFound region = RegionOf(regions, code.line != 0 ? code.code : kNoCountry);
    r.values[kRegion] = region.region;
    r.places[kRegion] = region.line == 0 ? from : HotcrpPlace{kHotcrpRegionsFile, region.line};
}

HotcrpRecord RecordOf(const Paper &paper, const HotcrpAuthor &author, const Lookups &l)
{
    HotcrpRecord r;
    HotcrpPlace by{kDataFile, author.line};
    std::string email = Lowered(author.email);
    r.values[kPaper] = paper.pid;
    r.places[kPaper] = paper.row;
    r.values[kScore] = paper.score;
    r.places[kScore] = paper.scorePlace;
    r.values[kConfidence] = kNoValue;
    r.places[kConfidence] = paper.row;
    r.values[kAuthor] = author.name;
    // Only a name of several people gets a mark, such as " #2" for its second bearer. Both lookups
    // hold for any author here, since PeopleOfNames walked the same kept papers; at would throw
    // for another.
    if (l.people.count.at(author.name) > 1)
        r.values[kAuthor] +=
            std::string(kPersonMark) + std::to_string(l.people.number.at(Bearer(author)));
    r.places[kAuthor] = by;
    SetCountry(r, CodeOf(l.codes, paper.pid, email), by, l.regions);
    r.values[kField] = paper.field;
    r.places[kField] = paper.fieldPlace;
    r.values[kAccepted] = paper.accepted ? kYes : kNo;
    r.places[kAccepted] = paper.row;
    auto member = email.empty() ? l.committee.end() : l.committee.find(email);
    r.values[kPcMember] = member != l.committee.end() ? kYes : kNo;
    r.places[kPcMember] =
        member != l.committee.end() ? HotcrpPlace{kPcinfoFile, member->second} : by;
    // The move comes last because the email is still needed for the country and the committee
    // lookup above.
    r.email = std::move(email);
    return r;
}

// The lookups are only read, so runs of the kept papers make their records on threads of
// their own, each into its place.
std::vector<HotcrpRecord> Records(const HotcrpDownload &d, const Papers &s, int threads,
                                  HotcrpNotes &notes)
{
    std::vector<Score> scores = Scores(d.files[kScoresFile], s, notes);
    // PeopleOfNames adds the shared names to the notes here, which FirstLines then completes. Both
    // must be done before the tasks below, which leave the notes alone.
    Lookups l{CodesOf(d.files[kAuthorsFile]), Committee(d.files[kPcinfoFile]),
              PeopleOfNames(d.papers, s, notes), RegionsOf(d.files[kHotcrpRegionsFile])};
    FirstLines(d.papers, s, notes);
    // Running sums of the author counts: first[k] is where the records of kept paper k begin.
    // Papers with 2, 0 and 3 authors give 0, 2, 2, 5, so there are 5 records, and the paper
    // without authors takes no place.
    std::vector<size_t> first(s.kept.size() + 1, 0);
    for (size_t k = 0; k < s.kept.size(); k++) {
        const HotcrpPaper &paper = d.papers[s.kept[k].paper];
        if (paper.authors.empty())
            notes.withoutAuthors.push_back({paper.pid, paper.line});
        first[k + 1] = first[k] + paper.authors.size();
    }
    std::vector<HotcrpRecord> records(first.back());
    // No more runs than kept papers, but at least one, even when no paper is kept; that run then
    // has nothing to do.
    size_t runs =
        std::max<size_t>(1, std::min<size_t>(s.kept.size(), static_cast<size_t>(threads)));
    int err = RunTasks(threads, runs, [&](size_t run) {
        // The end of one run is the start of the next, so each paper falls in exactly one: 10
        // papers in 3 runs give 0 to 3, 3 to 6 and 6 to 10, the ends not included. Together with
        // first, this means that no two threads write the same record and that the order does not
        // depend on the number of threads.
        for (size_t k = s.kept.size() * run / runs; k < s.kept.size() * (run + 1) / runs; k++) {
            const HotcrpPaper &paper = d.papers[s.kept[k].paper];
            Paper shared = PaperOf(paper, s.kept[k].accepted, scores[k]);
            for (size_t a = 0; a < paper.authors.size(); a++)
                records[first[k] + a] = RecordOf(shared, paper.authors[a], l);
        }
        return 0;
    });
    // The return value has no room for an error, so a failed run is thrown rather than handing on
    // records that may be only partly filled.
    if (err != 0)
        throw std::bad_alloc();
    return records;
}

} // namespace

HotcrpJoined JoinHotcrp(const HotcrpDownload &download, int threads)
{
    HotcrpJoined joined;
    for (int f = 0; f < kHotcrpFiles; f++) {
        bool empty = download.files[f].empty;
        // An empty file goes on both lists: missing, because the join treats it as not there, and
        // empty, because HotcrpNoteLines words its note differently.
        if (download.names[f].empty() || empty)
            joined.notes.missing.push_back(static_cast<HotcrpFile>(f));
        if (empty)
            joined.notes.empty.push_back(static_cast<HotcrpFile>(f));
    }
    joined.notes.scoreColumn = download.scoreColumn;
    // Raised only when a scores file with content was given. Otherwise the note on the missing
    // file already says that every score is '-'.
    joined.notes.noOverallMerit = !download.names[kScoresFile].empty() &&
                                  !download.files[kScoresFile].empty &&
                                  download.scoreColumn != kOverallMerit;
    Papers s = CountPapers(download.papers, joined.notes);
    joined.records = Records(download, s, threads, joined.notes);
    // Comes after Records because it looks at the countries and regions of the finished records.
    NoteCountries(joined.records, joined.notes);
    return joined;
}

namespace {

// What follows when an optional file is not there, or is empty, which counts as not there.
constexpr std::string_view kNotFound = "not found: ";
constexpr std::string_view kEmpty = "empty, so taken as not there: ";
// Indexed by HotcrpFile, so the texts must stand in the order of that enum.
constexpr const char *kMissingFollows[kHotcrpFiles] = {
    "", "every country is '(no country)'", "no author counts as a PC member", "every score is '-'",
    "each country has its UN M49 region"};

std::string LeftOut(int64_t n, std::string_view reason)
{
    return ::Counted(n, "paper") + " left out: " + std::string(reason);
}

void NotePapers(const HotcrpNotes &notes, Quote quote, std::vector<HotcrpNote> &lines)
{
    if (notes.withdrawn > 0)
        lines.push_back({kDataFile, 0, LeftOut(notes.withdrawn, "withdrawn")});
    if (notes.drafts > 0)
        lines.push_back({kDataFile, 0, LeftOut(notes.drafts, "drafts, never submitted")});
    for (const Repeated &r : notes.repeated)
        lines.push_back({kDataFile, r.line,
                         "paper " + quote(r.number) + " again, first on line " +
                             std::to_string(r.first) + ": left out"});
    for (const Noted &n : notes.withoutAuthors)
        lines.push_back(
            {kDataFile, n.line, "paper " + quote(n.value) + " lists no author: it adds no record"});
    for (const DecisionCount &d : notes.decisions)
        lines.push_back({kDataFile, d.line,
                         "decision " + quote(d.text) + ": " + ::Counted(d.submissions, "paper") +
                             (d.accepted ? ", counted as accepted" : ", counted as not accepted")});
    for (const SharedName &n : notes.shared)
        lines.push_back({kDataFile, n.line,
                         "name " + quote(n.name) + " is borne by " + Thousands(n.people) +
                             " people: each carries ' #1', ' #2' and so on, in the order of "
                             "their first records"});
}

void NoteScores(const HotcrpNotes &notes, Quote quote, std::vector<HotcrpNote> &lines)
{
    // Without any score column the scores are all '-'; with another one than 'OveMer', the note
    // names the column that the means were taken from.
    if (notes.noOverallMerit && notes.scoreColumn.empty())
        lines.push_back({kScoresFile, 0, "no score column: every score is '-'"});
    else if (notes.noOverallMerit)
        lines.push_back(
            {kScoresFile, 0,
             "no column 'OveMer': each score is the mean of " + quote(notes.scoreColumn)});
    for (const Noted &n : notes.badScores)
        lines.push_back(
            {kScoresFile, n.line,
             "score " + quote(n.value) + " is no number: left out of the paper's mean"});
}

void NoteCountryLines(const HotcrpNotes &notes, Quote quote, std::vector<HotcrpNote> &lines)
{
    for (const CountryCount &c : notes.noRegion)
        lines.push_back({kAuthorsFile, c.line,
                         "country " + quote(c.country) + " has no region: " +
                             ::Counted(c.authors, "author") + " under '(no region)'"});
    for (const std::vector<Noted> &ways : notes.spellings) {
        std::string text = "country " + quote(ways[0].value) + " is also written ";
        for (size_t w = 1; w < ways.size(); w++)
            text += (w > 1 ? ", " : "") + quote(ways[w].value) + " (line " +
                    std::to_string(ways[w].line) + ")";
        lines.push_back({kAuthorsFile, ways[0].line, text + ": the tables count each apart"});
    }
    if (notes.authorsWithoutCountry > 0)
        lines.push_back({kDataFile, notes.firstWithoutCountry,
                         ::Counted(notes.authorsWithoutCountry, "author") +
                             " without a country: under '(no country)'"});
}

} // namespace

std::vector<HotcrpNote> HotcrpNoteLines(const HotcrpNotes &notes, Quote quote)
{
    std::vector<HotcrpNote> lines;
    NotePapers(notes, quote, lines);
    NoteScores(notes, quote, lines);
    NoteCountryLines(notes, quote, lines);
    for (HotcrpFile f : notes.missing) {
        bool empty = std::find(notes.empty.begin(), notes.empty.end(), f) != notes.empty.end();
        lines.push_back({f, 0, std::string(empty ? kEmpty : kNotFound) + kMissingFollows[f]});
    }
    return lines;
}
