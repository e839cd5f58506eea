// Generator of realistic paper data bases for benchmarks and scale tests.
//
// Papers have 1 to 9 authors, most 2 to 4, and their records stand together repeating the
// paper's columns. Author productivity is heavy-tailed: most authors are on one or two
// papers, a few on dozens. Each author keeps one country, whose region is the continent
// that the time zone table gives it. About 25% of papers are accepted and 10% of authors
// are programme-committee members.
#include "generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// splitmix64: a generator whose sequence does not depend on the standard library.
struct Random {
    // The whole state of the generator: two of them started from the same value give the same
    // sequence, which the per-author generators below rely on.
    uint64_t state;
    // Steps the state by a fixed odd constant, then mixes a copy of it by shifts and
    // multiplications. The arithmetic is unsigned and wraps at 64 bits, which the method needs.
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides them by 2^53. The
    // result is at least 0 and always less than 1, so that a multiple of it can serve as an index.
    double Unit()
    {
        return static_cast<double>(Next() >> 11) / 9007199254740992.0;
    }
    // A number from 0 to n - 1; n must be positive, as it is the divisor of a remainder.
    long Below(long n)
    {
        return static_cast<long>(Next() % static_cast<uint64_t>(n));
    }
};

struct Country {
    std::string code;
    std::string region;
};

// Each country code with the continent of the first time zone that names it.
std::vector<Country> ReadCountries(const char *zoneTable)
{
    std::vector<Country> countries;
    std::ifstream in(zoneTable);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and the table's comment lines name no zone.
        if (line.empty() || line[0] == '#')
            continue;
        // The columns are separated by tabs; the coordinates are read only to get past them to the
        // zone.
        std::istringstream fields(line);
        std::string codes, coordinates, zone;
        std::getline(fields, codes, '\t');
        std::getline(fields, coordinates, '\t');
        std::getline(fields, zone, '\t');
        // "Europe/Paris" gives "Europe"; a name without a slash is kept whole, since find then
        // returns npos.
        std::string region = zone.substr(0, zone.find('/'));
        // One zone can serve several countries, its first column then listing their codes with
        // commas between, and they all get this zone's region.
        std::istringstream list(codes);
        for (std::string code; std::getline(list, code, ',');) {
            bool known = false;
            for (const Country &c : countries)
                known = known || c.code == code;
            // A code met before keeps its first region, and the list keeps the table's order, on
            // which the choice of an author's country depends.
            if (!known)
                countries.push_back({code, region});
        }
    }
    // A table that cannot be opened gives no lines and so an empty list, which the callers test
    // for.
    return countries;
}

const char *const kFields[] = {"Learning",  "Vision",    "Theory",   "Robotics", "Language",
                               "Databases", "Security",  "Graphics", "Networks", "Systems",
                               "Planning",  "Knowledge", "Search",   "Speech",   "Ethics"};

// Authors per paper, 1 to 9, by weight.
const int kAuthorWeights[] = {8, 22, 28, 20, 10, 6, 3, 2, 1};

// Takes the weights off a number below 100 until it falls within one. They add up to 100, so the
// walk ends inside the table; keep that sum when changing them. A pick of 35 leaves 27 after the 8
// and 5 after the 22, and 5 is below 28: three authors.
int AuthorsOfAPaper(Random &random)
{
    long pick = random.Below(100);
    int k = 0;
    while (pick >= kAuthorWeights[k])
        pick -= kAuthorWeights[k++];
    return k + 1;
}

// Every author as often as the papers they are on, in random order.
std::vector<long> AuthorSlots(Random &random, long records)
{
    std::vector<long> slots;
    // The last author's papers may take the list past records, so callers stop at their own count
    // and not at the list's end.
    for (long author = 0; static_cast<long>(slots.size()) < records; author++) {
        // A power law: a draw of 0.5 gives 1 paper, 0.1 gives 5, and 0.001 gives 138, which the
        // next line cuts to 80. The tiny addend keeps a draw of 0 from becoming an infinity.
        double papers = std::floor(std::pow(random.Unit() + 1e-12, -1 / 1.4));
        slots.insert(slots.end(), static_cast<size_t>(std::min(papers, 80.0)), author);
    }
    // A Fisher-Yates shuffle from the end: slot i changes places with one of the slots 0 to i,
    // itself included.
    for (size_t i = slots.size() - 1; i > 0; i--)
        std::swap(slots[i], slots[random.Below(static_cast<long>(i) + 1)]);
    return slots;
}

} // namespace

// Shuffles the author slots first, then deals them out in order, paper by paper, until the records
// are reached. Slots and papers draw from one generator, so adding, removing or moving a draw
// changes all the output after it for a given seed.
std::string GenerateDataBase(uint64_t seed, long records, const char *zoneTable)
{
    std::vector<Country> countries = ReadCountries(zoneTable);
    if (countries.empty())
        return "";
    Random random{seed};
    std::vector<long> slots = AuthorSlots(random, records);
    std::string out = "% paper score confidence author country region field accepted pcmember\n";
    char line[256];
    long r = 0;
    for (long paper = 1; r < records; paper++) {
        // A comment line before papers 200, 400 and so on; CsvOf leaves these out again.
        if (paper % 200 == 0)
            out += "% session " + std::to_string(paper / 200) + "\n";
        // Tenths from 10 to 90, kept as an integer and split when printed: 47 becomes "4.7".
        int score = 10 + static_cast<int>(random.Below(81));
        int confidence = static_cast<int>(random.Below(10));
        const char *field = kFields[random.Below(sizeof kFields / sizeof kFields[0])];
        const char *accepted = random.Unit() < 0.25 ? "Yes" : "No";
        // The last paper is cut short if the records run out among its authors.
        for (int k = AuthorsOfAPaper(random); k > 0 && r < records; k--, r++) {
            long author = slots[r];
            // The author's country and membership follow from the author alone.
            Random own{static_cast<uint64_t>(author) ^ seed};
            // The power draws the index towards 0, so countries early in the table are the more
            // frequent: of 200, a draw of 0.5 gives 0.177 and so country 35. As the draw is below
            // 1, the index stays inside the list.
            const Country &country = countries[static_cast<size_t>(
                std::pow(own.Unit(), 2.5) * static_cast<double>(countries.size()))];
            // The second draw of the author's own generator; it must stay after the country's, or
            // both values change.
            const char *member = own.Unit() < 0.10 ? "Yes" : "No";
            snprintf(line, sizeof line, "p%ld %d.%d 0.%d author%ld %s %s %s %s %s\n", paper,
                     score / 10, score % 10, confidence, author, country.code.c_str(),
                     country.region.c_str(), field, accepted, member);
            out += line;
        }
    }
    return out;
}

// Turns blanks into commas without any quoting, so it suits only the output of GenerateDataBase.
// The column names are written afresh, because there they stand in a comment line, which is
// dropped.
std::string CsvOf(const std::string &dataBase)
{
    std::string out = "paper,score,confidence,author,country,region,field,accepted,pcmember\n";
    std::istringstream lines(dataBase);
    // A generated data base has a record a line, its values without blanks, and comment lines.
    for (std::string line; std::getline(lines, line);) {
        if (line[0] == '%')
            continue;
        std::replace(line.begin(), line.end(), ' ', ',');
        out += line + "\n";
    }
    return out;
}

namespace {

// Texts of an export's people and papers.
const char *const kFirstNames[] = {"Wei",    "Ana", "John", "Maria", "Yuki",  "Ahmed",  "Olga",
                                   "Pierre", "Li",  "Sara", "David", "Chen",  "Fatima", "Ivan",
                                   "Emma",   "Raj", "Lena", "Jun",   "Paulo", "Aisha"};
const char *const kLastNames[] = {
    "Zhang",  "Wang",   "Li",     "Smith",  "Garcia",  "Müller",   "Kim",    "Nguyen",
    "Rossi",  "Silva",  "Tanaka", "Ivanov", "Martin",  "Kowalski", "Singh",  "Cohen",
    "Dubois", "Novak",  "Jensen", "Yilmaz", "Ahmed",   "Lopez",    "Sato",   "Chen",
    "Park",   "Santos", "Weber",  "Moreau", "Haddad",  "Okafor",   "Larsen", "Popescu",
    "Horvat", "Kumar",  "Suzuki", "Brown",  "Fischer", "Ricci",    "Costa",  "Petrov"};
const char *const kWords[] = {"learning", "model",     "graph",  "data",  "robust",   "neural",
                              "sparse",   "inference", "proof",  "bound", "network",  "agent",
                              "optimal",  "quantum",   "search", "fast",  "language", "image"};
// GenerateExport picks one by the author's number modulo 3, so a change in their count must be
// made there too.
const char *const kRoles[] = {"PC member", "senior PC member", "chair"};
constexpr int kTopicsPerArea = 4;

// Decisions by weight in hundredths, with whether they count and are accepted.
struct DecisionKind {
    const char *text;
    int weight;
    // Goes into the "deleted?" column, and together with the text decides whether the paper counts
    // in paperdb.
    bool deleted;
};
// The weights add up to 100, as the walk in GenerateExport needs. "no decision" and "reject" stand
// here twice, since a deleted paper can carry either; only the deleted "no decision" is left out
// of paperdb.
const DecisionKind kDecisions[] = {
    {"accept", 20, false},    {"ACCEPT", 2, false},      {"accept as poster", 5, false},
    {"reject", 53, false},    {"desk reject", 6, false}, {"no decision", 4, false},
    {"no decision", 4, true}, {"reject", 2, true},       {"withdrawn", 4, false}};

// Quotes a value only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// say "yes" becomes "say ""yes""".
std::string Cell(const std::string &text)
{
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Adds words until the text has at least the asked bytes, so it may run over by a word and its
// separator. Of 40 draws, 0 gives a line break, or a comma if lines is false, 1 and 2 a comma, 3 a
// quoted word and the rest a blank, so that Cell has something to quote.
std::string Words(Random &random, size_t bytes, bool lines)
{
    std::string text;
    while (text.size() < bytes) {
        text += kWords[random.Below(sizeof kWords / sizeof kWords[0])];
        long pick = random.Below(40);
        text += pick == 0 && lines ? "\n" : pick < 3 ? ", " : pick == 3 ? " \"quoted\" " : " ";
    }
    return text;
}

// The first cell must not be empty: a comma is put in only once the row has text.
std::string Row(std::initializer_list<std::string> cells)
{
    std::string row;
    for (const std::string &c : cells)
        row += (row.empty() ? "" : ",") + Cell(c);
    return row + "\n";
}

// The mean of integer scores in hundredths, half a hundredth away from zero, as "5.33".
std::string MeanOf(const std::vector<int> &scores)
{
    if (scores.empty())
        return "-";
    long sum = 0;
    for (int s : scores)
        sum += s;
    long n = static_cast<long>(scores.size());
    // Rounds in integers, by adding half the divisor: scores adding up to 16 over 3 give 3203 / 6
    // = 533, or "5.33".
    long hundredths = (200 * std::labs(sum) + n) / (2 * n);
    char text[32];
    // The sign is written apart, since a mean of -0.33 has a whole part of 0 that would lose it,
    // and it is left off when the mean rounds to zero.
    snprintf(text, sizeof text, "%s%ld.%02ld", sum < 0 && hundredths > 0 ? "-" : "",
             hundredths / 100, hundredths % 100);
    return text;
}

struct Person {
    std::string first, last, country;
    long number;
    bool member;
};

// Draws from a generator seeded by the author and the seed alone, so a person comes out the same
// whatever papers they are on.
Person PersonOf(long author, uint64_t seed, const std::vector<Country> &countries)
{
    Random own{static_cast<uint64_t>(author) ^ seed};
    Person p;
    p.first = kFirstNames[own.Below(sizeof kFirstNames / sizeof kFirstNames[0])];
    // Three in four last names get a number below 400 after them. Two people can still end up with
    // the same full name, which GenerateExport sorts out in paperdb.
    p.last = kLastNames[own.Below(sizeof kLastNames / sizeof kLastNames[0])] +
             std::string(own.Below(4) == 0 ? "" : std::to_string(own.Below(400)));
    // One person in a hundred has no country; paperdb shows "(no country)" for them.
    p.country = own.Below(100) == 0
                    ? ""
                    : countries[static_cast<size_t>(std::pow(own.Unit(), 2.5) *
                                                    static_cast<double>(countries.size()))]
                          .code;
    p.number = 1000 + author;
    p.member = own.Unit() < 0.10;
    return p;
}

} // namespace

// Works in passes: it draws the papers, makes the people, finds shared names, writes the export's
// files and last joins them as paperdb. Papers, authors, decisions and scores are drawn before any
// text, so they do not depend on abstractBytes; topics and fields are drawn between the texts and
// do.
ExportFiles GenerateExport(uint64_t seed, long authorRows, size_t abstractBytes,
                           const char *zoneTable)
{
    ExportFiles f;
    std::vector<Country> countries = ReadCountries(zoneTable);
    if (countries.empty())
        return f;
    Random random{seed};
    std::vector<long> slots = AuthorSlots(random, authorRows);
    f.submission = "#,title,authors,submitted,last updated,form fields,keywords,decision,notified,"
                   "reviews sent,abstract,deleted?\n";
    f.author = "submission #,first name,last name,email,country,affiliation,Web page,person #,"
               "corresponding?\n";
    f.committee = "#,person #,first name,last name,email,country,affiliation,Web page,role\n";
    f.submissionTopic = "submission #,topic\n";
    f.topics = "topic,header?\n";
    f.review = "#,submission #,member #,member name,text,scores,total score,date\n";
    f.paperdb = "paper,score,confidence,author,country,field,accepted,pcmember\n";
    size_t areas = sizeof kFields / sizeof kFields[0];
    for (size_t a = 0; a < areas; a++) {
        f.topics += Row({kFields[a], "yes"});
        for (int t = 0; t < kTopicsPerArea; t++)
            f.topics += Row({std::string(kFields[a]) + " topic " + std::to_string(t), "no"});
    }
    // The papers first, so that the names that two people share among the records are known
    // before the records are written.
    struct Paper {
        long number;
        // Points into kDecisions, which lasts as long as the program, so moving or copying a Paper
        // is harmless.
        const DecisionKind *decision;
        std::vector<long> authors;
        std::vector<int> scores;
        std::string field;
    };
    std::vector<Paper> papers;
    std::vector<Person> people;
    for (long r = 0, number = 1; r < authorRows; number++) {
        Paper p{number, kDecisions, {}, {}, "(no field)"};
        long pick = random.Below(100);
        // Subtracts the current weight and steps on: a pick of 25 leaves 5 after "accept" and 3
        // after "ACCEPT", and stops at "accept as poster".
        while (pick >= p.decision->weight)
            pick -= p.decision++->weight;
        for (int k = AuthorsOfAPaper(random); k > 0 && r < authorRows; k--, r++)
            p.authors.push_back(slots[r]);
        // Up to four scores from -3 to 3; a paper with none gets "-" as its mean.
        for (long k = random.Below(5); k > 0; k--)
            p.scores.push_back(static_cast<int>(random.Below(7)) - 3);
        papers.push_back(std::move(p));
    }
    // Taken over all the slots, also those past authorRows, so a person may exist, even on the
    // committee, without a paper.
    long maxAuthor = *std::max_element(slots.begin(), slots.end());
    for (long a = 0; a <= maxAuthor; a++)
        people.push_back(PersonOf(a, seed, countries));
    std::vector<std::string> names(people.size());
    std::unordered_map<std::string, long> personOfName;
    std::unordered_set<std::string> shared;
    for (const Paper &p : papers) {
        // Must stay the same test as in the last loop: names is filled only for authors of papers
        // that count, and is read there.
        bool counts = std::string(p.decision->text) != "withdrawn" &&
                      !(p.decision->deleted && std::string(p.decision->text) == "no decision");
        for (long a : counts ? p.authors : std::vector<long>()) {
            names[a] = people[a].first + " " + people[a].last;
            auto [known, added] = personOfName.emplace(names[a], a);
            // emplace keeps the first holder of a name, so the same author on a second paper is
            // not taken for a namesake.
            if (!added && known->second != a)
                shared.insert(names[a]);
        }
    }
    long review = 1;
    for (Paper &p : papers) {
        std::string authorList;
        for (long a : p.authors)
            authorList += (authorList.empty() ? "" : ", ") + people[a].first + " " + people[a].last;
        // Cells in braces are evaluated from left to right, so title, keywords and abstract draw
        // in that fixed order.
        f.submission +=
            Row({std::to_string(p.number), Words(random, 60, false), authorList, "2026-03-01 12:00",
                 "2026-03-02 09:30", "", Words(random, 40, true), p.decision->text, "no", "no",
                 Words(random, abstractBytes, true), p.decision->deleted ? "yes" : "no"});
        for (size_t k = 0; k < p.authors.size(); k++) {
            const Person &who = people[p.authors[k]];
            f.author += Row({std::to_string(p.number), who.first, who.last,
                             who.first + "@example.org", who.country, "University, Department", "",
                             std::to_string(who.number), k == 0 ? "yes" : "no"});
        }
        long topics = random.Below(20) == 0 ? 0 : 1 + random.Below(3);
        for (long t = 0; t < topics; t++) {
            size_t area = static_cast<size_t>(random.Below(static_cast<long>(areas)));
            // The first topic's area becomes the paper's field, so paperdb can be written only
            // after this loop; a paper without topics keeps "(no field)".
            if (t == 0)
                p.field = kFields[area];
            f.submissionTopic +=
                Row({std::to_string(p.number), std::string(kFields[area]) + " topic " +
                                                   std::to_string(random.Below(kTopicsPerArea))});
        }
        for (int score : p.scores)
            f.review += Row({std::to_string(review++), std::to_string(p.number), "7", "Reviewer",
                             Words(random, 200, true), "Relevance: 2", std::to_string(score),
                             "2026-04-01"});
    }
    for (size_t a = 0; a < people.size(); a++)
        if (people[a].member)
            f.committee +=
                Row({std::to_string(a + 1), std::to_string(people[a].number), people[a].first,
                     people[a].last, "", people[a].country, "", "", kRoles[a % 3]});
    for (const Paper &p : papers) {
        bool counts = std::string(p.decision->text) != "withdrawn" &&
                      !(p.decision->deleted && std::string(p.decision->text) == "no decision");
        if (!counts)
            continue;
        // Looks at the start of the text only, so "accept as poster" counts as accepted too.
        bool accepted = std::string(p.decision->text).rfind("accept", 0) == 0 ||
                        std::string(p.decision->text).rfind("ACCEPT", 0) == 0;
        for (long a : p.authors) {
            const Person &who = people[a];
            std::string author = names[a];
            // Namesakes are told apart by person number: author 42 gets " #1042" after the name.
            if (shared.count(author) != 0)
                author += " #" + std::to_string(who.number);
            f.paperdb += Row({std::to_string(p.number), MeanOf(p.scores), "-", author,
                              who.country.empty() ? "(no country)" : who.country, p.field,
                              accepted ? "Yes" : "No", who.member ? "Yes" : "No"});
        }
    }
    return f;
}
