// Test helper, for the unit tests and the fuzz target alike: a straightforward reference reader
// (tokens split one at a time, interned with a map), and the random text that the reader is
// checked on.
#ifndef TALLIVOX_TEST_REFERENCE_H
#define TALLIVOX_TEST_REFERENCE_H

#include "tables.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// A text for a table of cases, named in the test's name.
struct NamedText {
    const char *name;
    std::string text;
};

inline void PrintTo(const NamedText &t, std::ostream *os)
{
    *os << t.name;
}

inline const char *const kZones = "/usr/share/zoneinfo/zone1970.tab";

// Column tables and records, of the reference reader or of the data base's tables.
struct Reference {
    std::vector<std::string> values[IDBread];
    std::vector<Record> rows;
};

inline bool operator==(const Reference &a, const Reference &b)
{
    return a.rows == b.rows && std::equal(a.values, a.values + IDBread, b.values);
}

inline Reference Snapshot(const DataBase &db)
{
    Reference t;
    for (int c = 0; c < IDBread; c++)
        t.values[c] = db.NB[c];
    t.rows.assign(db.DB.begin(), db.DB.end());
    return t;
}

// A data token of a text and its column, by the reference reader's rules.
struct Token {
    int column;
    std::string text;
};

// The data tokens of a text, split one at a time: a comment, from "%" or "/" to the line's
// end, starts the next record afresh.
inline std::vector<Token> TokensOf(const std::string &text)
{
    std::vector<Token> tokens;
    const std::string space = " \t\n\v\f\r";
    int c = 0;
    // A UTF-8 byte order mark at the very start is part of no token.
    size_t from = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (size_t i = text.find_first_not_of(space, from); i != std::string::npos;
         i = text.find_first_not_of(space, i)) {
        size_t end = std::min(text.find_first_of(space, i), text.size());
        if (text[i] == '%' || text[i] == '/') {
            end = std::min(text.find('\n', i), text.size());
            c = 0;
        } else {
            tokens.push_back(Token{c, text.substr(i, end - i)});
            c = (c + 1) % IDBread;
        }
        i = end;
    }
    return tokens;
}

inline Reference ReadByReference(const std::string &text)
{
    Reference ref;
    std::map<std::string, int> index[9];
    const char *headers[9] = {"paper",  "score", "confidence", "author",  "country",
                              "region", "field", "accepted",   "pcmember"};
    for (int c = 0; c < 9; c++) {
        std::vector<std::string> seed = {headers[c]};
        if (c >= kAccepted)
            seed = {headers[c], "No", "Yes"};
        for (const std::string &s : seed) {
            index[c][s] = static_cast<int>(ref.values[c].size());
            ref.values[c].push_back(s);
        }
    }
    Record rec{};
    for (const Token &t : TokensOf(text)) {
        int c = t.column;
        auto [at, added] = index[c].emplace(t.text, static_cast<int>(ref.values[c].size()));
        if (added)
            ref.values[c].push_back(t.text);
        rec[c] = at->second;
        if (c == IDBread - 1)
            ref.rows.push_back(rec);
    }
    return ref;
}

// Tokens of every length, comments, repeats and odd bytes, so that tokens and comments
// straddle the reader's blocks and batches at every kind of place.
inline std::string RandomText(unsigned seed)
{
    std::mt19937 random(seed);
    const char *const words[] = {"Yes", "No", "author", "paper", "p1", "a-rather-long-value-x"};
    const std::string spaces = " \t\n\v\f\r";
    std::string text;
    while (text.size() < 600000) {
        unsigned pick = random() % 4000;
        if (pick == 0)
            text += std::string(random() % 70000 + 1, 'L');
        else if (pick < 100)
            text += (random() % 2 ? "% note " : "/x ") + std::string(random() % 30, 'c');
        else if (pick < 2000)
            text += words[random() % 6];
        else
            for (unsigned n = random() % 20 + 1; n > 0; n--)
                text += static_cast<char>(random() % 8 ? 'a' + random() % 3 : random() % 256);
        text += spaces[random() % spaces.size()];
    }
    return text;
}

#endif
