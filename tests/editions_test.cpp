// Three small editions counted side by side, against hand counts, and the section printed from
// them.
#include "editions.h"
#include "trend.h"

#include "papercsv.h"
#include "export.h"
#include "load.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace {

// Emails by author value, looked up by the view that a person holds.
using Emails = std::map<std::string, std::string, std::less<>>;

// 2024, as paperdb.dat gives it: names only, one of them "Family, Given" with an accent.
const char *const k2024 = "p1 5 1 M\xC3\xBCller,_Anna Germany Europe Learning Yes No\n"
                          "p1 5 1 Bob_Stone USA America Learning Yes No\n"
                          "p2 3 1 Chen_Li China Asia Theory No No\n"
                          "p3 4 1 Ravi_Kumar India Asia Vision No No\n"
                          "p3 4 1 Chen_Li China Asia Vision No No\n";
// 2025, as an export that knows emails.
const char *const k2025 = "r1 6 1 Carla_D\xC3\xAD"
                          "az Spain Europe Learning Yes No\n"
                          "r1 6 1 Chen_Li China Asia Learning Yes No\n"
                          "r2 5 1 Dan_Park Korea Asia Robotics Yes No\n"
                          "r3 4 1 Ola_Berg Norway Europe \xC3\x89\x63onomie No No\n"
                          "r4 3 1 Bob_Stone USA America Learning No No\n"
                          "r4 3 1 Ola_Berg Norway Europe Learning No No\n";
// The name is cut in two literals because a hex escape in C++ takes in every hex digit that
// follows: in one piece, the "a" after \xAD would become part of the escape. The keys have
// underscores, as the names do in these texts.
const Emails k2025Emails = {{"Carla_D\xC3\xAD"
                             "az",
                             "carla@uni.es"},
                            {"Chen_Li", "chen@cn.org"},
                            {"Dan_Park", "dan@old.kr"},
                            {"Ola_Berg", "ola@no.org"},
                            {"Bob_Stone", "bob@us.org"}};
// This year: Anna Muller is 2024's "Müller, Anna" by name; C. Diaz is 2025's Carla Díaz by
// email, in other case; Chen Li, without an email here, is known by name; Dan Park has another
// email than 2025's, so he is new although his name is known; Eve, Femi and Gus are new.
const char *const kThis = "q1 6 1 Anna_Muller Germany Europe Learning Yes No\n"
                          "q1 6 1 Eve_Stone UK Europe Learning Yes No\n"
                          "q2 5 1 C._Diaz Spain Europe THEORY Yes No\n"
                          "q2 5 1 Chen_Li China Asia THEORY Yes No\n"
                          "q3 2 1 Dan_Park Korea Asia Economie No No\n"
                          "q3 2 1 Femi_Ade Nigeria Africa Economie No No\n"
                          "q3 2 1 Eve_Stone UK Europe Economie No No\n"
                          "q4 3 1 Chen_Li China Asia Learning No No\n"
                          "q4 3 1 Gus_Hill UK Europe Learning No No\n"
                          "q5 7 1 Anna_Muller Germany Europe Learning Yes No\n";
// Chen_Li, Eve_Stone and Gus_Hill are not listed and so have no email. The blank and the capitals
// in the email of C._Diaz must not keep it from matching the one of 2025.
const Emails kThisEmails = {{"Anna_Muller", "anna@de.org"},
                            {"C._Diaz", " CARLA@Uni.ES"},
                            {"Dan_Park", "dan@new.kr"},
                            {"Femi_Ade", "femi@ng.org"}};

DataBase Read(const std::string &text)
{
    DataBase db;
    FILE *f = FileOf(text);
    // EXPECT and not ASSERT, since ASSERT returns without a value and so can't stand in a function
    // that returns a DataBase. The test is marked as failed, and the check below keeps a null file
    // from the reader.
    EXPECT_NE(f, nullptr);
    if (f == nullptr)
        return db;
    Error e = ReadDataBaseInPieces(f, 1, text.size() + 1, db);
    EXPECT_FALSE(Failed(e)) << ReasonOf(e);
    fclose(f);
    return db;
}

People WithEmails(const DataBase &db, const Emails &emails)
{
    // A person without an entry in the map keeps the empty email that PeopleOf gives, which counts
    // as not known.
    People people = PeopleOf(db);
    for (Person &p : people) {
        auto at = emails.find(p.name);
        if (at != emails.end())
            p.email = at->second;
    }
    return people;
}

// Members are initialised in the order in which they are declared, and each line here uses the
// ones above it: the statistics and people are made from the data bases, and the inputs from all
// three. A change of that order would read members that don't exist yet.
class ThreeEditions : public testing::Test {
  protected:
    DataBase db[3] = {Read(k2024), Read(k2025), Read(kThis)};
    Statistics stats[3] = {CountStatistics(db[0], 1), CountStatistics(db[1], 2),
                           CountStatistics(db[2], 3)};
    People people[3] = {PeopleOf(db[0]), WithEmails(db[1], k2025Emails),
                        WithEmails(db[2], kThisEmails)};
    // Oldest first, with this year last: the last input is the one whose authors are sorted into
    // new and known. The closing number is the count of slips, shown beside the label of the
    // edition.
    std::vector<EditionInput> inputs = {{"2024", db[0], stats[0], people[0], 0},
                                        {"2025", db[1], stats[1], people[1], 3},
                                        {"this year", db[2], stats[2], people[2], 0}};
};

struct Expected {
    const char *label;
    // The rate is in whole per cent, and pairs counts the records, one for each author of each
    // paper.
    int papers, accepted, rate, authors, countries, pairs;
    double perAuthor;
};

TEST_F(ThreeEditions, FiguresAsEachReportCountsThem)
{
    // By hand for this year: q1, q2 and q5 of five papers are accepted, 60%. Ten records name
    // seven people, since Anna, Eve and Chen come more than once, so an author has 10 / 7 papers
    // on average. For 2024, 1 of 3 is 33.3%, given as 33.
    Editions e = CountEditions(inputs, 2);
    const Expected expected[] = {{"2024", 3, 1, 33, 4, 4, 5, 1.25},
                                 {"2025", 4, 2, 50, 5, 5, 6, 1.2},
                                 {"this year", 5, 3, 60, 7, 6, 10, 10.0 / 7}};
    ASSERT_EQ(e.figures.size(), 3u);
    for (size_t k = 0; k < 3; k++) {
        const EditionFigures &f = e.figures[k];
        const Expected &x = expected[k];
        SCOPED_TRACE(x.label);
        EXPECT_EQ(f.label, x.label);
        EXPECT_EQ(f.papers, x.papers);
        EXPECT_EQ(f.accepted, x.accepted);
        // The kind says which member of the value holds the figure, so it is checked before count
        // or real is read.
        ASSERT_EQ(f.rate.kind, Val::kCount);
        EXPECT_EQ(f.rate.count, x.rate);
        EXPECT_EQ(f.authors, x.authors);
        EXPECT_EQ(f.countries, x.countries);
        EXPECT_EQ(f.pairs, x.pairs);
        ASSERT_EQ(f.papersPerAuthor.kind, Val::kReal);
        EXPECT_DOUBLE_EQ(f.papersPerAuthor.real, x.perAuthor);
    }
    EXPECT_EQ(e.figures[1].slips, 3);
}

TEST(Editions, ChangeInPerCent)
{
    // The difference is taken relative to the first figure: from 4 to 5 is 1 / 4, from 5 to 4 is
    // -1 / 5. From 0 there is no such share, so the result is no value, not zero or infinity.
    EXPECT_DOUBLE_EQ(Change(4, 5).real, 25.0);
    EXPECT_DOUBLE_EQ(Change(5, 4).real, -20.0);
    EXPECT_DOUBLE_EQ(Change(3, 4).real, 100.0 / 3);
    EXPECT_EQ(Change(0, 4).kind, Val::kNone);
}

void ExpectRow(const TrendRow &row, const std::string &name, std::vector<double> values,
               std::vector<bool> present)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(row.name, name);
    // A row has a value for each edition, and present tells an edition that lacks the name from a
    // figure that happens to be 0.
    EXPECT_EQ(row.present, present);
    ASSERT_EQ(row.values.size(), values.size());
    // A small tolerance, as the values are sums of parts such as 1/3, which a double can't hold
    // exactly.
    for (size_t k = 0; k < values.size(); k++)
        EXPECT_NEAR(row.values[k], values[k], 1e-9);
}

// The largest share this year first; a region that this year lacks comes after those it has.
TEST_F(ThreeEditions, RegionsCountedOneNth)
{
    // Each author brings 1/n of a paper with n authors to their region. This year Europe has all
    // of q1, half of q2, a third of q3, half of q4 and all of q5, together 3.33. In 2024 both
    // authors of p3 are from Asia, which with p2 makes 2.
    Editions e = CountEditions(inputs, 2);
    ASSERT_EQ(e.regions.size(), 4u);
    ExpectRow(e.regions[0], "Europe", {0.5, 2, 1 + 0.5 + 1.0 / 3 + 0.5 + 1}, {true, true, true});
    ExpectRow(e.regions[1], "Asia", {2, 1.5, 0.5 + 1.0 / 3 + 0.5}, {true, true, true});
    ExpectRow(e.regions[2], "Africa", {0, 0, 1.0 / 3}, {false, false, true});
    ExpectRow(e.regions[3], "America", {0.5, 0.5, 0}, {true, true, false});
    // Each paper hands out exactly 1 over its regions, so the column of an edition adds up to its
    // papers: for 2025, 2 + 1.5 + 0.5 = 4.
    for (size_t k = 0; k < 3; k++) {
        double sum = 0;
        for (const TrendRow &row : e.regions)
            sum += row.values[k];
        EXPECT_NEAR(sum, e.figures[k].papers, 1e-9) << k;
    }
}

// Fields are one across case and accents; one of a single edition stays a row of its own.
TEST_F(ThreeEditions, FieldsMatchedByNormalForm)
{
    // A row bears the spelling of this year where this year has the field: "Economie" although
    // 2025 writes it with an accent, "THEORY" although 2024 has "Theory". Learning has q1, q4 and
    // q5 this year, hence 3.
    Editions e = CountEditions(inputs, 2);
    ASSERT_EQ(e.fields.size(), 5u);
    ExpectRow(e.fields[0], "Learning", {1, 2, 3}, {true, true, true});
    ExpectRow(e.fields[1], "Economie", {0, 1, 1}, {false, true, true});
    ExpectRow(e.fields[2], "THEORY", {1, 0, 1}, {true, false, true});
    ExpectRow(e.fields[3], "Robotics", {0, 1, 0}, {false, true, false});
    ExpectRow(e.fields[4], "Vision", {1, 0, 0}, {true, false, false});
    // The number of editions that have the field; a single one is what the section marks as "only
    // in".
    EXPECT_EQ(e.fields[3].editions, 1);
    EXPECT_EQ(e.fields[1].editions, 2);
}

TEST_F(ThreeEditions, NewAuthorsMatchedByEmailAndByName)
{
    NewAuthors n = CountNewAuthors(inputs, 3);
    // The three groups share out the seven authors: 4 + 1 + 2. Each person is counted once,
    // however many papers they have.
    EXPECT_EQ(n.authors, 7);
    EXPECT_EQ(n.fresh, 4);   // Dan Park, Eve Stone, Femi Ade, Gus Hill
    EXPECT_EQ(n.byEmail, 1); // C. Diaz
    // Anna has an email now, but 2024 knows none at all, and Chen Li has one in 2025 but none now.
    // With an email missing on one side, the name decides for both.
    EXPECT_EQ(n.byName, 2);  // Anna Muller, Chen Li
    // One new author is enough: q1 has Eve, q3 has Dan, Femi and Eve, q4 has Gus. That leaves q2
    // and q5, both accepted, with known authors alone.
    EXPECT_EQ(n.withNew.submitted, 3);
    EXPECT_EQ(n.withNew.accepted, 1);
    EXPECT_EQ(n.withoutNew.submitted, 2);
    EXPECT_EQ(n.withoutNew.accepted, 2);
    // Only the new authors are counted by country, the largest count first: Eve and Gus make 2 for
    // the UK.
    ASSERT_EQ(n.countries.size(), 3u);
    EXPECT_EQ(n.countries[0].name, "UK");
    EXPECT_EQ(n.countries[0].authors, 2);
    EXPECT_EQ(n.countries[1].name, "Korea");
    EXPECT_EQ(n.countries[2].name, "Nigeria");
    EXPECT_EQ(n.countries[2].authors, 1);
}

// Without an earlier edition's email, a known name is enough; with both emails, only they count.
TEST(Editions, MatchingByNameOnlyWhereAnEmailIsMissing)
{
    // Both names occur in both editions, so only the emails given below can set the two people
    // apart.
    DataBase before = Read("p1 1 1 Kim_Lee Korea Asia L Yes No\np2 1 1 Jo_Ng China Asia L No No\n");
    DataBase now = Read("q1 1 1 Kim_Lee Korea Asia L Yes No\nq1 1 1 Jo_Ng China Asia L Yes No\n");
    Statistics s[2] = {CountStatistics(before, 1), CountStatistics(now, 1)};
    People earlier = WithEmails(before, {{"Jo_Ng", "jo@a.org"}});
    People later = WithEmails(now, {{"Kim_Lee", "kim@b.org"}, {"Jo_Ng", "jo@c.org"}});
    NewAuthors n =
        CountNewAuthors({{"a", before, s[0], earlier, 0}, {"b", now, s[1], later, 0}}, 1);
    EXPECT_EQ(n.byName, 1); // Kim Lee: no email before
    EXPECT_EQ(n.byEmail, 0);
    EXPECT_EQ(n.fresh, 1); // Jo Ng: another email
    // Kim is known, but Jo is new, so their one joint paper counts as a paper with a new author.
    EXPECT_EQ(n.withNew.submitted, 1);
    EXPECT_EQ(n.withoutNew.submitted, 0);
}

// A reader gives its emails by record: a person takes the first email of their records, and a
// record without one leaves it to the next.
TEST(Editions, PeopleTakeTheirRecordsFirstEmail)
{
    DataBase db = Read("p1 5 1 Ann UK Europe Learning Yes No\n"
                       "p1 5 1 Bo UK Europe Learning Yes No\n"
                       "p2 4 1 Bo UK Europe Learning No No\n"
                       "p2 4 1 Ann UK Europe Learning No No\n");
    // One email per record, in record order. Ann takes that of record 1, and the other address of
    // record 4 is passed over. Bo has none on record 2 and takes that of record 3.
    People people = PeopleOf(db, {"ann@uk.org", "", "bo@uk.org", "ann@other.org"});
    // Two people but three entries: entry 0 stands for nobody and keeps an empty email.
    ASSERT_EQ(people.size(), 3u);
    EXPECT_EQ(people[1].name, "Ann");
    EXPECT_EQ(people[1].email, "ann@uk.org");
    EXPECT_EQ(people[2].name, "Bo");
    EXPECT_EQ(people[2].email, "bo@uk.org");
    EXPECT_EQ(people[0].email, "");
    for (const Person &p : PeopleOf(db))
        EXPECT_EQ(p.email, "");
}

TEST(Editions, OneEditionHasNoOneKnown)
{
    DataBase db = Read(kThis);
    Statistics s = CountStatistics(db, 1);
    People people = PeopleOf(db);
    // With no edition before it, nobody can be known: all seven authors are new, and so no paper
    // is left without a new author.
    Editions e = CountEditions({{"this year", db, s, people, 0}}, 1);
    EXPECT_EQ(e.newAuthors.fresh, 7);
    EXPECT_EQ(e.newAuthors.withoutNew.submitted, 0);
    EXPECT_EQ(e.figures.size(), 1u);
}

TEST(Editions, NormalForms)
{
    // Underscores, tabs and runs of blanks all become one blank, those at the ends go, and
    // capitals become small letters.
    EXPECT_EQ(NormalForm("  Machine_Learning\t and  AI "), "machine learning and ai");
    // The "c" is written as \x63 because a plain c after \x89 would be read as one more hex digit
    // of the escape.
    EXPECT_EQ(NormalForm("\xC3\x89\x63onomie"), "economie");
    EXPECT_EQ(NormalForm("E\xCC\x81\x63onomie"), "economie"); // decomposed
    // The first letter, an L with a stroke, has no decomposition in Unicode into a letter and an
    // accent, so dropping accents alone would not turn it into an l.
    EXPECT_EQ(NormalForm("\xC5\x81\xC3\xB3\x64\xC5\xBA"), "lodz");
    EXPECT_EQ(NormalForm("Stra\xC3\x9F\x65"), "strasse");
    // A character that has no Latin base letter passes through unchanged.
    EXPECT_EQ(NormalForm("\xE6\x9D\x8E"), "\xE6\x9D\x8E");
    // One comma with text on both sides turns the name round, so that "Family, Given" and "Given
    // Family" meet in the same form.
    EXPECT_EQ(NameForm("M\xC3\xBCller,_Anna"), "anna muller");
    EXPECT_EQ(NameForm("M\xC3\xBCller , Anna Maria"), "anna maria muller");
    EXPECT_EQ(NameForm("Anna M\xC3\xBCller"), "anna muller");
    // Two commas, or nothing on one side, is no "Family, Given".
    EXPECT_EQ(NameForm("Smith, Jr., John"), "smith, jr., john");
    EXPECT_EQ(NameForm("Smith,"), "smith,");
}

bool TidyClean(const std::string &html)
{
    // mkstemp writes the name that it picks over the six X, so this has to be an array that can be
    // written to, not a pointer to a literal.
    char name[] = "/tmp/tallivox-trend-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return false;
    // The stream takes over the descriptor, so the fclose below closes both. It must come before
    // the command is run, as it also writes out the buffered text that tidy is to read.
    FILE *f = fdopen(fd, "w");
    fputs(html.c_str(), f);
    fclose(f);
    std::string command = "tidy -errors -q " + std::string(name) + " 2>&1";
    int status = std::system(command.c_str());
    remove(name);
    // tidy exits with 0 only if it has neither errors nor warnings, so a mere warning fails the
    // check. A shell that can't find tidy gives a status other than 0 as well.
    return status == 0;
}

TEST_F(ThreeEditions, SectionIsValidAndNamesNoAuthor)
{
    Editions e = CountEditions(inputs, 2);
    std::string section =
        WrittenBy([&e](Sink &out) { WriteTrendSection(out, e, "Conference <2026>"); });
    // The figures can be traced from the tests above. The rate goes from 33% to 50%, which is 17
    // points and not a per cent change; papers per author go from 1.25 to 1.20, -4.0%. Europe has
    // 0.5 of 3 papers, 2 of 4 and 3.33 of 5, thus 16.7%, 50.0% and 66.7%. A region that an edition
    // lacks shows a dash instead of 0.
    for (const char *text :
         {"<h2>Over the years</h2>", "<h3 id=\"new-authors\">Authors who are new</h3>",
          // 2025: 4 papers, 2 accepted, 50%, 5 authors, 5 countries, 1.20 papers per author
          "<tr><th scope=\"row\">2025</th><td>4<br><small>+33.3%</small></td><td>2<br><small>"
          "+100.0%</small></td><td>50%<br><small>+17\xC2\xA0pt</small></td><td>5<br><small>+25.0%"
          "</small></td><td>5<br><small>+25.0%</small></td><td>1.20<br><small>-4.0%</small></td>",
          "<td>1.43<br><small>+19.0%</small></td>", "2025 (3 slips)", "counts 1/n",
          "<tr><th scope=\"row\">Europe</th><td>0.5<br><small>16.7%</small></td><td>2.0<br>"
          "<small>50.0%</small></td><td>3.3<br><small>66.7%</small></td></tr>",
          "<tr><th scope=\"row\">Africa</th><td>\xE2\x80\x93</td><td>\xE2\x80\x93</td>"
          "<td>0.3<br><small>6.7%</small></td></tr>",
          "Robotics (only in 2025)",
          "<strong>4</strong> of the 7 authors of this year are new "
          "(57%)",
          "Found in an earlier edition: 1 by their email, 2 by their name.",
          "<tr><th scope=\"row\">With a new author</th><td>3</td><td>1</td><td>33%</td></tr>",
          "<tr><th scope=\"row\">All authors known before</th><td>2</td><td>2</td><td>100%</td>",
          "<tr><th scope=\"row\">UK</th><td>2</td></tr>"})
        EXPECT_NE(section.find(text), std::string::npos) << text;
    // The section tells of new authors in counts alone, so no part of a name from the editions may
    // show up in it.
    for (const char *name : {"Muller", "Eve", "Stone", "Diaz", "Femi", "Gus"})
        EXPECT_EQ(section.find(name), std::string::npos) << name;
    // The section is a fragment, while tidy checks whole documents, so it gets the smallest page
    // around it that is valid.
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>t</title>\n</head>\n<body>\n" +
                       section + "</body>\n</html>\n";
    EXPECT_TRUE(TidyClean(page));
}

// Authors a<first> to a<last - 1>, each with a paper of their own, and emails for every step-th.
DataBase Authors(int first, int last)
{
    std::string text;
    // Each line is an accepted paper with one author, and all share one country, region and field,
    // so only the names and emails matter to the counts.
    for (int i = first; i < last; i++)
        text += "p" + std::to_string(i) + " 1 1 a" + std::to_string(i) + " C R F Yes No\n";
    return Read(text);
}

People EveryOther(const DataBase &db, int step, const char *domain)
{
    People people = PeopleOf(db);
    // Starts at 1, as entry 0 stands for nobody and has no number to read.
    for (size_t v = 1; v < people.size(); v++) {
        // The number is what follows the leading "a": "a15000" gives 15000. It ties the email to
        // the name and not to the place in the list, so both editions give the same person the
        // same address.
        int i = std::stoi(std::string(people[v].name.substr(1)));
        if (i % step == 0)
            people[v].email = "e" + std::to_string(i) + domain;
    }
    return people;
}

// Enough people for many tasks: the same counts on any number of threads.
TEST(Editions, NewAuthorsOnEveryThreadCount)
{
    // The editions overlap in a15000 to a29999, so half of the authors now are known and half are
    // new.
    DataBase before = Authors(0, 30000);
    DataBase now = Authors(15000, 45000);
    Statistics s[2] = {CountStatistics(before, 1), CountStatistics(now, 1)};
    // Everyone with an email now, a number divisible by 4, also had one before, where the step is
    // 2. The two domains differ in case alone, so those pairs must match by email.
    People earlier = EveryOther(before, 2, "@x.org");
    People later = EveryOther(now, 4, "@X.ORG");
    for (int threads : kThreadCounts) {
        SCOPED_TRACE(threads);
        NewAuthors n =
            CountNewAuthors({{"a", before, s[0], earlier, 0}, {"b", now, s[1], later, 0}}, threads);
        EXPECT_EQ(n.authors, 30000);
        EXPECT_EQ(n.byEmail, 3750); // a15000 to a29999, every fourth
        // 15000 known authors less the 3750 found by email. Some of them, such as a15002, had an
        // email before, but without one now the name still decides.
        EXPECT_EQ(n.byName, 11250); // the others of them, who have no email now
        EXPECT_EQ(n.fresh, 15000);  // a30000 and up
        // With one author to a paper, the papers split just as the authors do.
        EXPECT_EQ(n.withNew.submitted, 15000);
        EXPECT_EQ(n.withoutNew.accepted, 15000);
    }
}

// Labels from the command line and values from the data base are text, never markup.
TEST(Editions, SectionEscapesLabelsAndValues)
{
    // The country, the region and the field each hold characters that mean something in HTML, and
    // so does the label below.
    DataBase db = Read("p1 1 1 a1 <b>Land</b> R&D <script> Yes No\n");
    Statistics s = CountStatistics(db, 1);
    People people = PeopleOf(db);
    Editions e = CountEditions({{"<i>2025</i> & more", db, s, people, 2}}, 1);
    std::string section = WrittenBy([&e](Sink &out) { WriteTrendSection(out, e, "Conference"); });
    // The raw text must be gone. "R&amp;D" doesn't contain "R&D", so the escaped form passes this
    // check and is looked for on its own further down.
    for (const char *markup : {"<i>", "<b>", "<script>", "R&D"})
        EXPECT_EQ(section.find(markup), std::string::npos) << markup;
    EXPECT_NE(section.find("&lt;i&gt;2025&lt;/i&gt; &amp; more (2 slips)"), std::string::npos);
    EXPECT_NE(section.find("R&amp;D"), std::string::npos);
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>t</title>\n</head>\n<body>\n" +
                       section + "</body>\n</html>\n";
    EXPECT_TRUE(TidyClean(page));
}

// The folders of the end-to-end fixture, read as their readers read them, give the counts
// that their README writes down.
class FixtureFolders : public testing::Test {
  protected:
    void SetUp() override
    {
        // With a null buffer, getcwd allocates one of the right size itself; TearDown has to free
        // it.
        previous_ = getcwd(nullptr, 0);
        ASSERT_NE(previous_, nullptr);
        // The export reader is given no path and works in the current folder, so the test enters
        // the folder of each edition before it reads.
        Enter("2024");
        FILE *f = fopen("paperdb.dat", "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_FALSE(Failed(ReadDataBase(f, 1, db[0])));
        fclose(f);
        Enter("2025");
        f = fopen("paperdb.csv", "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_FALSE(Failed(ReadCsv(f, 1, db[1])));
        fclose(f);
        Enter("this");
        Origin origin;
        ASSERT_FALSE(Failed(ReadExport(db[2], origin, false)));
        // Only now, after all three data bases are filled, can they be counted.
        for (int k = 0; k < 3; k++)
            stats.push_back(CountStatistics(db[k], 1));
    }
    void TearDown() override
    {
        // The current folder belongs to the whole process, so without this step the tests that run
        // afterwards would start inside the fixture.
        EXPECT_EQ(chdir(previous_), 0);
        free(previous_);
    }
    void Enter(const std::string &edition)
    {
        // The base has to be an absolute path: from the second call on, the current folder is
        // already that of another edition, and a relative path would be looked up from there.
        ASSERT_EQ(chdir((std::string(TALLIVOX_EDITIONS) + "/" + edition).c_str()), 0);
    }
    // The data bases and statistics stay the same and only the people vary, so a test can compare
    // the counts with and without emails. Taking a reference to an array of three makes the
    // compiler refuse another length.
    Editions Count(const People (&people)[3])
    {
        return CountEditions({{"2024", db[0], stats[0], people[0], 0},
                              {"2025", db[1], stats[1], people[1], 1},
                              {"this year", db[2], stats[2], people[2], 0}},
                             4);
    }
    char *previous_ = nullptr;
    DataBase db[3];
    // A vector filled in SetUp, as the statistics can't be made with the members while the data
    // bases are still empty.
    std::vector<Statistics> stats;
};

TEST_F(FixtureFolders, TheirREADMEsCounts)
{
    // As the readers give them today, names only.
    People names[3] = {PeopleOf(db[0]), PeopleOf(db[1]), PeopleOf(db[2])};
    // The fixture holds the same kind of editions as the texts above, but its names have blanks
    // and its regions and countries come from the readers, such as "Northern America" for
    // "America".
    Editions e = Count(names);
    ASSERT_EQ(e.figures.size(), 3u);
    const int papers[] = {3, 4, 5}, accepted[] = {1, 2, 3}, authors[] = {4, 5, 7},
              countries[] = {4, 5, 6}, pairs[] = {5, 6, 10};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(e.figures[k].papers, papers[k]) << k;
        EXPECT_EQ(e.figures[k].accepted, accepted[k]) << k;
        EXPECT_EQ(e.figures[k].authors, authors[k]) << k;
        EXPECT_EQ(e.figures[k].countries, countries[k]) << k;
        EXPECT_EQ(e.figures[k].pairs, pairs[k]) << k;
    }
    ASSERT_EQ(e.regions.size(), 4u);
    ExpectRow(e.regions[3], "Northern America", {0.5, 0.5, 0}, {true, true, false});
    ASSERT_EQ(e.fields.size(), 5u);
    ExpectRow(e.fields[1], "Economie", {0, 1, 1}, {false, true, true});
    ExpectRow(e.fields[2], "THEORY", {1, 0, 1}, {true, false, true});
    const NewAuthors &n = e.newAuthors;
    EXPECT_EQ(n.byEmail, 0);
    // By name alone Anna Muller, Chen Li and Dan Park are found. C. Diaz is not, since the short
    // first name differs from Carla, so Spain is among the countries of new authors.
    EXPECT_EQ(n.byName, 3);
    EXPECT_EQ(n.fresh, 4);
    EXPECT_EQ(n.withNew.submitted, 4);
    EXPECT_EQ(n.withNew.accepted, 2);
    EXPECT_EQ(n.withoutNew.submitted, 1);
    ASSERT_EQ(n.countries.size(), 3u);
    EXPECT_EQ(n.countries[1].name, "Spain");

    // With the emails of author.csv and of paperdb.csv's email column.
    People emails[3] = {PeopleOf(db[0]),
                        WithEmails(db[1], {{"Carla D\xC3\xAD"
                                            "az",
                                            "carla@uni.es"},
                                           {"Chen Li", "chen@cn.org"},
                                           {"Dan Park", "dan@old.kr"},
                                           {"Ola Berg", "ola@no.org"},
                                           {"Bob Stone", "bob@us.org"}}),
                        WithEmails(db[2], {{"Anna Muller", "anna@de.org"},
                                           {"Eve Stone", "eve@uk.org"},
                                           {"C. Diaz", "CARLA@Uni.ES"},
                                           {"Chen Li", "Chen@CN.org"},
                                           {"Dan Park", "dan@new.kr"},
                                           {"Femi Ade", "femi@ng.org"},
                                           {"Gus Hill", "gus@uk.org"}})};
    // The emails change who is new, though not how many. C. Diaz is now found by email, as is Chen
    // Li, while Dan Park turns new because his two addresses differ. Anna still goes by name, as
    // 2024 gives no emails.
    NewAuthors m = Count(emails).newAuthors;
    EXPECT_EQ(m.byEmail, 2);
    EXPECT_EQ(m.byName, 1);
    EXPECT_EQ(m.fresh, 4);
    // One paper fewer than by names alone has a new author, as C. Diaz no longer counts as one,
    // and the paper moves to the known side.
    EXPECT_EQ(m.withNew.submitted, 3);
    EXPECT_EQ(m.withNew.accepted, 1);
    EXPECT_EQ(m.withoutNew.submitted, 2);
    EXPECT_EQ(m.withoutNew.accepted, 2);
    ASSERT_EQ(m.countries.size(), 3u);
    EXPECT_EQ(m.countries[0].name, "UK");
    EXPECT_EQ(m.countries[0].authors, 2);
    // South Korea takes the place that Spain had by names alone: Dan Park is new and C. Diaz is
    // not.
    EXPECT_EQ(m.countries[1].name, "South Korea");
}

} // namespace
