// Earlier editions beside this one: each edition's figures, the regions' shares and the fields'
// submissions matched across editions, and the authors of this edition whom no earlier one has.
#ifndef TALLIVOX_EDITIONS_H
#define TALLIVOX_EDITIONS_H

#include "print.h"
#include "statistics.h"
#include "tables.h"

#include <string>
#include <string_view>
#include <vector>

// A person behind an author value, as a reader knows them: the name, the author value's text
// in the data base, and the email where the input has one (empty where not).
struct Person {
    std::string_view name;
    std::string email;
};
// By author value index; entry 0 stands for the column's header word and is never matched.
using People = std::vector<Person>;

// The people of a data base, named by its author values, with the emails of its records where
// the reader gives them (none for none): a person's is that of their first record that has one.
People PeopleOf(const DataBase &db, const std::vector<std::string> &emails = {});

// One edition as the driver read it, oldest first and this one last.
struct EditionInput {
    std::string label;
    const DataBase &db;
    const Statistics &stats;
    const People &people;
    long long slips; // what its check found that changes the numbers
};

// An edition's figures, as its report counts them.
struct EditionFigures {
    std::string label;
    int papers;
    int accepted;
    Val rate; // truncated per cent, as the report's
    int authors;
    int countries;
    int pairs;
    Val papersPerAuthor; // author-paper pairs per author
    long long slips;
};

// A region or a field across the editions: per edition its count, and whether it has it.
struct TrendRow {
    std::string name; // as the latest edition that has it writes it
    std::vector<double> values;
    std::vector<bool> present;
    int editions; // that have it
};

// The countries where most of the new authors are.
constexpr size_t kNewAuthorCountries = 10;

struct CountryAuthors {
    std::string name;
    int authors;
};

// The authors of this edition whom no earlier edition has, and how the others were found.
struct NewAuthors {
    int authors;                           // of this edition
    int fresh;                             // of them new
    int byEmail;                           // found in an earlier edition by their email
    int byName;                            // and by their name
    PaperCounts withNew;                   // papers with at least one new author
    PaperCounts withoutNew;                // papers whose authors all appeared before
    std::vector<CountryAuthors> countries; // the most new authors first, at most the constant's
};

struct Editions {
    std::vector<EditionFigures> figures;
    std::vector<TrendRow> regions; // papers counted 1/n
    std::vector<TrendRow> fields;  // submitted papers
    NewAuthors newAuthors;
};

// Per value index of the region column, the papers counted 1/n: each paper, a run of adjacent
// records, gives 1/n to the region of each of its n records, so that the shares add up to the
// papers.
std::vector<double> RegionShares(const DataBase &db);

// Text in the form in which names are compared: case, accents and white space (and '_', which
// stands for a blank in paperdb.dat) folded.
std::string NormalForm(std::string_view text);
// A person's name so: "Family, Given" is read as "Given Family".
std::string NameForm(std::string_view name);

// On up to threads threads; the counts are the same for any number.
NewAuthors CountNewAuthors(const std::vector<EditionInput> &editions, int threads);
// The editions, at least one, the last being this one.
Editions CountEditions(const std::vector<EditionInput> &editions, int threads);

// The change from before to now in per cent; nothing where before is 0.
Val Change(long long before, long long now);

#endif
