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
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// splitmix64: a generator whose sequence does not depend on the standard library.
struct Random {
    uint64_t state;
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    double Unit()
    {
        return static_cast<double>(Next() >> 11) / 9007199254740992.0;
    }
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
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string codes, coordinates, zone;
        std::getline(fields, codes, '\t');
        std::getline(fields, coordinates, '\t');
        std::getline(fields, zone, '\t');
        std::string region = zone.substr(0, zone.find('/'));
        std::istringstream list(codes);
        for (std::string code; std::getline(list, code, ',');) {
            bool known = false;
            for (const Country &c : countries)
                known = known || c.code == code;
            if (!known)
                countries.push_back({code, region});
        }
    }
    return countries;
}

const char *const kFields[] = {"Learning",  "Vision",    "Theory",   "Robotics", "Language",
                               "Databases", "Security",  "Graphics", "Networks", "Systems",
                               "Planning",  "Knowledge", "Search",   "Speech",   "Ethics"};

// Authors per paper, 1 to 9, by weight.
const int kAuthorWeights[] = {8, 22, 28, 20, 10, 6, 3, 2, 1};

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
    for (long author = 0; static_cast<long>(slots.size()) < records; author++) {
        double papers = std::floor(std::pow(random.Unit() + 1e-12, -1 / 1.4));
        slots.insert(slots.end(), static_cast<size_t>(std::min(papers, 80.0)), author);
    }
    for (size_t i = slots.size() - 1; i > 0; i--)
        std::swap(slots[i], slots[random.Below(static_cast<long>(i) + 1)]);
    return slots;
}

} // namespace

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
        if (paper % 200 == 0)
            out += "% session " + std::to_string(paper / 200) + "\n";
        int score = 10 + static_cast<int>(random.Below(81));
        int confidence = static_cast<int>(random.Below(10));
        const char *field = kFields[random.Below(sizeof kFields / sizeof kFields[0])];
        const char *accepted = random.Unit() < 0.25 ? "Yes" : "No";
        for (int k = AuthorsOfAPaper(random); k > 0 && r < records; k--, r++) {
            long author = slots[r];
            // The author's country and membership follow from the author alone.
            Random own{static_cast<uint64_t>(author) ^ seed};
            const Country &country = countries[static_cast<size_t>(
                std::pow(own.Unit(), 2.5) * static_cast<double>(countries.size()))];
            const char *member = own.Unit() < 0.10 ? "Yes" : "No";
            snprintf(line, sizeof line, "p%ld %d.%d 0.%d author%ld %s %s %s %s %s\n", paper,
                     score / 10, score % 10, confidence, author, country.code.c_str(),
                     country.region.c_str(), field, accepted, member);
            out += line;
        }
    }
    return out;
}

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
