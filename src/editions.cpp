// The editions' figures side by side, and the authors who are new, from each edition's data base
// and statistics.
#include "editions.h"

#include "tasks.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <unordered_map>
#include <utility>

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

// Texts in normal form with their hashes. Two lists sorted by hash are matched in one walk
// through both, which reads memory in order: looking up each of a million people in a set of
// millions would miss the cache at almost every step.
using Key = std::pair<uint64_t, uint32_t>; // a hash and its text's index
struct Forms {
    std::vector<std::string> texts;
    std::vector<Key> keys; // by hash, once sorted
};

// The keys are sorted by their hashes' digits of kDigitBits, the lowest first, each pass
// keeping the order of the one before: a few passes in order through memory, where a
// comparison sort of a million keys takes several times as long.
constexpr int kDigitBits = 16;
constexpr size_t kDigits = size_t{1} << kDigitBits;

void Sort(std::vector<Key> &keys)
{
    std::vector<Key> sorted(keys.size());
    std::vector<size_t> start(kDigits);
    for (int shift = 0; shift < 64; shift += kDigitBits) {
        std::fill(start.begin(), start.end(), 0);
        for (const Key &key : keys)
            start[key.first >> shift & (kDigits - 1)]++;
        size_t at = 0;
        for (size_t &n : start)
            at += std::exchange(n, at);
        for (const Key &key : keys)
            sorted[start[key.first >> shift & (kDigits - 1)]++] = key;
        keys.swap(sorted);
    }
}

// Per text of asked, whether known has it among the texts that counts.
template <typename Counts>
std::vector<bool> Matches(const Forms &known, const Forms &asked, Counts counts)
{
    std::vector<bool> found(asked.texts.size(), false);
    auto k = known.keys.begin();
    for (const auto &[hash, text] : asked.keys) {
        while (k != known.keys.end() && k->first < hash)
            ++k;
        for (auto m = k; m != known.keys.end() && m->first == hash && !found[text]; ++m)
            found[text] = counts(m->second) && known.texts[m->second] == asked.texts[text];
    }
    return found;
}

std::string EmailForm(std::string_view email)
{
    std::string form(Trimmed(email));
    for (char &ch : form)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return form;
}

// People as they are matched, by their index among those given: their emails (a text and a
// key only for those who have one) and their names.
struct Matchable {
    Forms emails;
    Forms names;
    std::vector<uint8_t> hasEmail;
};

// The people whose forms one task makes.
constexpr size_t kPeoplePerTask = 1 << 14;

Matchable MatchableOf(const std::vector<const Person *> &people, int threads)
{
    size_t n = people.size();
    Matchable m;
    for (Forms *f : {&m.emails, &m.names}) {
        f->texts.resize(n);
        f->keys.resize(n);
    }
    m.hasEmail.resize(n);
    RunAll(threads, (n + kPeoplePerTask - 1) / kPeoplePerTask, [&](size_t task) {
        for (size_t i = task * kPeoplePerTask; i < std::min(n, (task + 1) * kPeoplePerTask); i++) {
            m.emails.texts[i] = EmailForm(people[i]->email);
            m.names.texts[i] = NameForm(people[i]->name);
            m.hasEmail[i] = !m.emails.texts[i].empty();
            for (Forms *f : {&m.emails, &m.names})
                f->keys[i] = Key{std::hash<std::string>{}(f->texts[i]), static_cast<uint32_t>(i)};
        }
    });
    m.emails.keys.erase(std::remove_if(m.emails.keys.begin(), m.emails.keys.end(),
                                       [&m](const Key &k) { return m.hasEmail[k.second] == 0; }),
                        m.emails.keys.end());
    return m;
}

std::vector<const Person *> Earlier(const std::vector<EditionInput> &editions)
{
    std::vector<const Person *> people;
    for (size_t e = 0; e + 1 < editions.size(); e++)
        for (size_t v = 1; v < editions[e].people.size(); v++)
            people.push_back(&editions[e].people[v]);
    return people;
}

std::vector<const Person *> Current(const EditionInput &now)
{
    std::vector<const Person *> people;
    for (size_t v = 1; v < now.people.size(); v++)
        people.push_back(&now.people[v]);
    return people;
}

enum class Found { kNot, kByEmail, kByName };

// Two records are one person where both have an email and the emails agree; where either has
// none, where their names agree. Per person of now.
std::vector<Found> Find(Matchable &before, Matchable &now, int threads)
{
    std::vector<Key> *lists[] = {&before.emails.keys, &before.names.keys, &now.emails.keys,
                                 &now.names.keys};
    RunAll(threads, std::size(lists), [&lists](size_t i) { Sort(*lists[i]); });
    std::vector<bool> email, any, withoutEmail;
    RunAll(threads, 3, [&](size_t i) {
        if (i == 0)
            email = Matches(before.emails, now.emails, [](uint32_t) { return true; });
        else if (i == 1)
            any = Matches(before.names, now.names, [](uint32_t) { return true; });
        else
            withoutEmail = Matches(before.names, now.names,
                                   [&before](uint32_t text) { return before.hasEmail[text] == 0; });
    });
    std::vector<Found> found(now.names.texts.size(), Found::kNot);
    for (size_t p = 0; p < found.size(); p++) {
        if (now.hasEmail[p] && email[p])
            found[p] = Found::kByEmail;
        else if (now.hasEmail[p] ? withoutEmail[p] : any[p])
            found[p] = Found::kByName;
    }
    return found;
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

People PeopleOf(const DataBase &db, const std::vector<std::string> &emails)
{
    People people;
    people.reserve(db.NB[kAuthor].size());
    for (const std::string &name : db.NB[kAuthor])
        people.push_back(Person{name, {}});
    for (size_t r = 0; r < emails.size() && r < db.DB.size(); r++) {
        std::string &email = people[static_cast<size_t>(db.DB[r][kAuthor])].email;
        if (email.empty())
            email = emails[r];
    }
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

NewAuthors CountNewAuthors(const std::vector<EditionInput> &editions, int threads)
{
    const EditionInput &now = editions.back();
    Matchable before = MatchableOf(Earlier(editions), threads);
    Matchable asked = MatchableOf(Current(now), threads);
    std::vector<Found> found = Find(before, asked, threads);
    NewAuthors n{};
    std::vector<bool> fresh(now.db.NB[kAuthor].size(), false);
    n.authors = static_cast<int>(found.size());
    for (size_t p = 0; p < found.size(); p++) {
        n.byEmail += found[p] == Found::kByEmail;
        n.byName += found[p] == Found::kByName;
        fresh[p + 1] = found[p] == Found::kNot;
    }
    n.fresh = n.authors - n.byEmail - n.byName;
    CountPapers(now.db, fresh, n);
    n.countries = CountriesOf(now.db, fresh);
    return n;
}

Editions CountEditions(const std::vector<EditionInput> &editions, int threads)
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
    out.newAuthors = CountNewAuthors(editions, threads);
    return out;
}

Val Change(long long before, long long now)
{
    if (before == 0)
        return Val();
    return Val(static_cast<double>(now - before) * 100.0 / static_cast<double>(before));
}
