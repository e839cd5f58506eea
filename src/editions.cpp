// The editions' figures side by side, and the authors who are new, from each edition's data base
// and statistics.
#include "editions.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// The letters of U+0100 to U+017F without their accents, in lower case; the ligatures, marked
// '*', become two letters.
constexpr std::string_view kExtendedA = "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**jjkkk"
                                        "llllllllllnnnnnnnnnoooooo**rrrrrrsssssssstttttt"
                                        "uuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(kExtendedA.size() == 0x80, "one letter for each of U+0100 to U+017F");

// The same for U+00C0 to U+00FF; '*' as above, '=' a sign that stays as it is.
constexpr std::string_view kLatin1 =
    "aaaaaa*ceeeeiiiidnooooo=ouuuuy**aaaaaa*ceeeeiiiidnooooo=ouuuuy*y";
static_assert(kLatin1.size() == 0x40, "one letter for each of U+00C0 to U+00FF");

std::string_view Ligature(unsigned code)
{
    switch (code) {
    case 0xC6:
    case 0xE6:
        return "ae";
    case 0xDE:
    case 0xFE:
        return "th";
    case 0xDF:
        return "ss";
    case 0x132:
    case 0x133:
        return "ij";
    default:
        return "oe";
    }
}

// The code point of the two-byte UTF-8 sequence at text[i], or 0.
unsigned TwoBytes(std::string_view text, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    if (i + 1 >= text.size() || byte(i) < 0xC2 || byte(i) > 0xDF || (byte(i + 1) & 0xC0) != 0x80)
        return 0;
    return (byte(i) & 0x1Fu) << 6 | (byte(i + 1) & 0x3Fu);
}

constexpr unsigned kNoBreakSpace = 0xA0;
constexpr unsigned kFirstCombining = 0x300; // the combining accents, as a decomposed text has
constexpr unsigned kLastCombining = 0x36F;

// Appends a letter of U+00C0 to U+017F folded, or returns false.
bool AppendFolded(std::string &out, unsigned code, std::string_view original)
{
    char letter = 0;
    if (code >= 0xC0 && code < 0x100)
        letter = kLatin1[code - 0xC0];
    else if (code >= 0x100 && code < 0x180)
        letter = kExtendedA[code - 0x100];
    if (letter == 0)
        return false;
    if (letter == '*')
        out += Ligature(code);
    else if (letter == '=')
        out += original;
    else
        out += letter;
    return true;
}

void AppendBlank(std::string &out)
{
    if (!out.empty() && out.back() != ' ')
        out += ' ';
}

std::string_view Trimmed(std::string_view text)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool StartsPaper(const DataBase &db, size_t r)
{
    return r == 0 || db.DB[r][kPaper] != db.DB[r - 1][kPaper];
}

// The earlier editions' people as they are looked up: by email, by name, and by the names of
// those who have no email.
struct Known {
    std::unordered_set<std::string> emails;
    std::unordered_set<std::string> names;
    std::unordered_set<std::string> namesWithoutEmail;
};

std::string EmailForm(std::string_view email)
{
    std::string form(Trimmed(email));
    for (char &ch : form)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return form;
}

Known KnownOf(const std::vector<EditionInput> &editions)
{
    Known k;
    for (size_t e = 0; e + 1 < editions.size(); e++) {
        const People &people = editions[e].people;
        for (size_t v = 1; v < people.size(); v++) {
            std::string email = EmailForm(people[v].email);
            std::string name = NameForm(people[v].name);
            if (!email.empty())
                k.emails.insert(email);
            else
                k.namesWithoutEmail.insert(name);
            k.names.insert(name);
        }
    }
    return k;
}

enum class Found { kNot, kByEmail, kByName };

// Two records are one person where both have an email and the emails agree; where either has
// none, where their names agree.
Found Find(const Known &k, const Person &p)
{
    std::string email = EmailForm(p.email);
    if (!email.empty() && k.emails.count(email) != 0)
        return Found::kByEmail;
    const auto &names = email.empty() ? k.names : k.namesWithoutEmail;
    return names.count(NameForm(p.name)) != 0 ? Found::kByName : Found::kNot;
}

void CountPaper(PaperCounts &counts, bool accepted)
{
    counts.submitted++;
    if (accepted)
        counts.accepted++;
}

void CountPapers(const DataBase &db, const std::vector<bool> &fresh, NewAuthors &n)
{
    size_t r = 0;
    while (r < db.DB.size()) {
        bool accepted = db.DB[r][kAccepted] == kYes;
        bool any = false;
        do
            any = any || fresh[db.DB[r][kAuthor]];
        while (++r < db.DB.size() && !StartsPaper(db, r));
        CountPaper(any ? n.withNew : n.withoutNew, accepted);
    }
}

// A new author counts under the country of the author's first record.
std::vector<CountryAuthors> CountriesOf(const DataBase &db, const std::vector<bool> &fresh)
{
    std::vector<bool> seen(fresh.size(), false);
    std::vector<int> authors(nNB(db, kCountry), 0);
    for (const Record &rec : db.DB) {
        int a = rec[kAuthor];
        if (fresh[a] && !seen[a]) {
            seen[a] = true;
            authors[rec[kCountry]]++;
        }
    }
    std::vector<int> order;
    for (int c = 0; c < nNB(db, kCountry); c++)
        if (authors[c] > 0)
            order.push_back(c);
    std::stable_sort(order.begin(), order.end(),
                     [&authors](int a, int b) { return authors[a] > authors[b]; });
    order.resize(std::min(order.size(), kNewAuthorCountries));
    std::vector<CountryAuthors> countries;
    for (int c : order)
        countries.push_back(CountryAuthors{db.NB[kCountry][c], authors[c]});
    return countries;
}

EditionFigures FiguresOf(const EditionInput &e)
{
    const AcceptanceRates &r = e.stats.rates;
    return EditionFigures{e.label,
                          r.papers.submitted,
                          r.papers.accepted,
                          Rate(r.papers.accepted, r.papers.submitted),
                          r.authors.submitted,
                          static_cast<int>(e.stats.countries.rows.size()),
                          r.pairs.submitted,
                          Average(r.pairs.submitted, r.authors.submitted),
                          e.slips};
}

// Rows matched by the normal form of their names across the editions; per edition, per value
// index, its count.
std::vector<TrendRow> Matched(const std::vector<EditionInput> &editions, int column,
                              const std::vector<std::vector<double>> &counts)
{
    size_t n = editions.size();
    std::vector<TrendRow> rows;
    std::unordered_map<std::string, size_t> rowOf;
    for (size_t e = 0; e < n; e++) {
        const std::vector<std::string> &names = editions[e].db.NB[column];
        for (size_t v = 1; v < names.size(); v++) {
            auto [at, added] = rowOf.emplace(NormalForm(names[v]), rows.size());
            if (added)
                rows.push_back(TrendRow{"", std::vector<double>(n, 0), std::vector<bool>(n), 0});
            TrendRow &row = rows[at->second];
            row.name = names[v];
            row.values[e] += counts[e][v];
            if (!row.present[e])
                row.editions++;
            row.present[e] = true;
        }
    }
    return rows;
}

// The largest in this edition first, then in the one before, and so on.
void Rank(std::vector<TrendRow> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const TrendRow &a, const TrendRow &b) {
        for (size_t e = a.values.size(); e-- > 0;) {
            double x = a.present[e] ? a.values[e] : -1;
            double y = b.present[e] ? b.values[e] : -1;
            if (x != y)
                return x > y;
        }
        return false;
    });
}

std::vector<double> FieldSubmissions(const EditionInput &e)
{
    std::vector<double> papers(e.db.NB[kField].size(), 0);
    const std::vector<PaperCounts> &values = e.stats.fieldPapers.values;
    for (size_t v = 1; v < papers.size() && v < values.size(); v++)
        papers[v] = values[v].submitted;
    return papers;
}

} // namespace

People PeopleOf(const DataBase &db)
{
    People people;
    people.reserve(db.NB[kAuthor].size());
    for (const std::string &name : db.NB[kAuthor])
        people.push_back(Person{name, {}});
    return people;
}

std::vector<double> RegionShares(const DataBase &db)
{
    std::vector<double> shares(db.NB[kRegion].size(), 0);
    size_t r = 0;
    while (r < db.DB.size()) {
        size_t first = r;
        while (++r < db.DB.size() && !StartsPaper(db, r))
            ;
        double share = 1.0 / static_cast<double>(r - first);
        for (size_t k = first; k < r; k++)
            shares[db.DB[k][kRegion]] += share;
    }
    return shares;
}

std::string NormalForm(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char ch = text[i];
        unsigned code = TwoBytes(text, i);
        if (ch == ' ' || ch == '\t' || ch == '_' || ch == '\r' || ch == '\n' ||
            code == kNoBreakSpace) {
            AppendBlank(out);
            i += code == 0 ? 1 : 2;
        } else if (code >= kFirstCombining && code <= kLastCombining) {
            i += 2;
        } else if (code != 0 && AppendFolded(out, code, text.substr(i, 2))) {
            i += 2;
        } else {
            out += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
            i++;
        }
    }
    return std::string(Trimmed(out));
}

std::string NameForm(std::string_view name)
{
    std::string form = NormalForm(name);
    size_t comma = form.find(',');
    if (comma == std::string::npos || form.find(',', comma + 1) != std::string::npos)
        return form;
    std::string_view whole = form;
    std::string_view family = Trimmed(whole.substr(0, comma));
    std::string_view given = Trimmed(whole.substr(comma + 1));
    if (family.empty() || given.empty())
        return form;
    return std::string(given) + " " + std::string(family);
}

NewAuthors CountNewAuthors(const std::vector<EditionInput> &editions)
{
    const EditionInput &now = editions.back();
    Known known = KnownOf(editions);
    NewAuthors n{};
    std::vector<bool> fresh(now.db.NB[kAuthor].size(), false);
    for (size_t v = 1; v < fresh.size() && v < now.people.size(); v++) {
        n.authors++;
        switch (Find(known, now.people[v])) {
        case Found::kByEmail:
            n.byEmail++;
            break;
        case Found::kByName:
            n.byName++;
            break;
        case Found::kNot:
            fresh[v] = true;
            n.fresh++;
            break;
        }
    }
    CountPapers(now.db, fresh, n);
    n.countries = CountriesOf(now.db, fresh);
    return n;
}

Editions CountEditions(const std::vector<EditionInput> &editions)
{
    Editions out;
    std::vector<std::vector<double>> shares;
    std::vector<std::vector<double>> fields;
    for (const EditionInput &e : editions) {
        out.figures.push_back(FiguresOf(e));
        shares.push_back(RegionShares(e.db));
        fields.push_back(FieldSubmissions(e));
    }
    out.regions = Matched(editions, kRegion, shares);
    Rank(out.regions);
    out.fields = Matched(editions, kField, fields);
    Rank(out.fields);
    out.newAuthors = CountNewAuthors(editions);
    return out;
}

Val Change(long long before, long long now)
{
    if (before == 0)
        return Val();
    return Val(static_cast<double>(now - before) * 100.0 / static_cast<double>(before));
}
