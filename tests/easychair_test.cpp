// Tests of the join of an EasyChair export: which submissions count, the order of the records,
// each of the nine values and where it comes from, and the notes about the export.
#include "easychair.h"
#include "export_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

// An export of the two needed files alone.
Export Needed(std::initializer_list<Cells> submissions, std::initializer_list<Cells> authors)
{
    Export e;
    e.files[kSubmissionFile] = File(submissions);
    e.files[kAuthorFile] = File(authors);
    return e;
}

// An author row of submission s: first and last name, country, person #.
Cells Author(const char *s, const char *first, const char *last, const char *country,
             const char *person)
{
    return {s, first, last, country, person, ""};
}

std::vector<std::string> Column(const Joined &j, int c)
{
    // The values are copied into strings of their own, in record order, so a column can also be
    // taken from a temporary Joined and compared with a plain list of texts.
    std::vector<std::string> values;
    for (const JoinedRecord &r : j.records)
        values.emplace_back(r.values[c]);
    return values;
}

using Texts = std::vector<std::string>;

TEST(EasyChair, WhichSubmissionsCount)
{
    // The third cell marks a deletion. It leaves a submission out just where the decision is "no
    // decision": 2 and 3 go, while 4, rejected and marked too, stays. Submission 7 has no decision
    // but no mark either, so it stays as well. The odd blanks and capitals of 3 and 6 must not
    // matter.
    Export e = Needed({{"1", "accept", "no"},
                       {"2", "no decision", "yes"},
                       {"3", " No Decision ", "YES "},
                       {"4", "reject", "yes"},
                       {"5", "withdrawn", "no"},
                       {"6", " WITHDRAWN", "yes"},
                       {"7", "no decision", "no"},
                       {"1", "reject", "no"},
                       {" ", "accept", "no"}},
                      {Author("1", "A", "B", "France", "10"), Author("2", "C", "D", "France", "11"),
                       Author("3", "E", "F", "France", "12"), Author("4", "G", "H", "France", "13"),
                       Author("5", "I", "J", "France", "14"), Author("6", "K", "L", "France", "15"),
                       Author("7", "M", "N", "France", "16")});
    Joined j = JoinExport(e);
    // Submission 1 shows up once, with the decision of its first row: the later row that rejects
    // it changes nothing.
    EXPECT_EQ(Column(j, kPaper), (Texts{"1", "4", "7"}));
    EXPECT_EQ(Column(j, kAccepted), (Texts{"Yes", "No", "No"}));
    EXPECT_EQ(j.notes.deleted, 2);
    EXPECT_EQ(j.notes.withdrawn, 2);
    // ASSERT ends the test here if the size is wrong, so the lines below don't read past the end
    // of the vector. The same holds for the other size checks in front of an index.
    ASSERT_EQ(j.notes.repeated.size(), 1u);
    EXPECT_EQ(j.notes.repeated[0].number, "1");
    EXPECT_EQ(j.notes.repeated[0].line, 9u);
    EXPECT_EQ(j.notes.repeated[0].first, 2u);
    EXPECT_EQ(j.notes.unnumbered, std::vector<uint64_t>{10});
    // The authors of left-out submissions are no slip.
    EXPECT_TRUE(j.notes.unknownSubmissions.empty());
}

TEST(EasyChair, RecordsInSubmissionOrderThenAuthorOrder)
{
    // The submission numbers are out of numeric order on purpose: the records must follow the rows
    // of submission.csv, 20 before 10, and not a sort by number. The author rows of the two papers
    // are interleaved, so the join also has to gather them.
    Export e = Needed(
        {{"20", "accept", "no"}, {"10", "reject", "no"}, {"30", "reject", "no"}},
        {Author("10", "A", "One", "France", "1"), Author("20", "B", "Two", "France", "2"),
         Author("99", "Z", "Lost", "France", "9"), Author("10", "C", "Three", "France", "3"),
         Author("20", "D", "Four", "France", "4"), Author("10", "E", "Five", "France", "5")});
    Joined j = JoinExport(e);
    EXPECT_EQ(Column(j, kPaper), (Texts{"20", "20", "10", "10", "10"}));
    EXPECT_EQ(Column(j, kAuthor), (Texts{"B Two", "D Four", "A One", "C Three", "E Five"}));
    ASSERT_EQ(j.notes.unknownSubmissions.size(), 1u);
    EXPECT_EQ(j.notes.unknownSubmissions[0].value, "99");
    EXPECT_EQ(j.notes.unknownSubmissions[0].line, 4u);
    // Submission 30 counts but has no author row. With no author it can give no record, so the
    // note is its only trace.
    ASSERT_EQ(j.notes.withoutAuthors.size(), 1u);
    EXPECT_EQ(j.notes.withoutAuthors[0].value, "30");
}

TEST(EasyChair, AcceptedWhereTheDecisionBeginsWithAccept)
{
    // The match is on the beginning of the text, after blanks and without regard to case. "not
    // accepted" holds the word too, but further on, so it is a No, and so is an empty decision.
    Export e = Needed({{"1", "accept", ""},
                       {"2", "ACCEPT", ""},
                       {"3", "accept as poster", ""},
                       {"4", " Accepted", ""},
                       {"5", "reject", ""},
                       {"6", "desk reject", ""},
                       {"7", "no decision", ""},
                       {"8", "", ""},
                       {"9", "not accepted", ""}},
                      {});
    // One author for each submission, as a submission without authors would have no record to look
    // at. Submission s stands on line s + 1, so the lines run from 2 to 10.
    for (int s = 1; s <= 9; s++)
        AddRow(e.files[kAuthorFile], static_cast<uint64_t>(s + 1),
               Author(std::to_string(s).c_str(), "A", "B", "", "1"));
    Joined j = JoinExport(e);
    EXPECT_EQ(Column(j, kAccepted),
              (Texts{"Yes", "Yes", "Yes", "Yes", "No", "No", "No", "No", "No"}));
    // Nine different texts make nine entries, the empty one among them.
    ASSERT_EQ(j.notes.decisions.size(), 9u);
    EXPECT_TRUE(j.notes.decisions[3].accepted);
    // The text is kept as written, with its leading blank, although the blank is passed over when
    // the decision is judged.
    EXPECT_EQ(j.notes.decisions[3].text, " Accepted");
    EXPECT_FALSE(j.notes.decisions[8].accepted);
}

TEST(EasyChair, DecisionsCountedByTheirText)
{
    // Texts are counted apart when they differ in case alone: "accept" has submissions 1 and 3,
    // "Accept" has submission 4. The withdrawn submission is left out before the counting, so
    // there are three entries and not four.
    Export e = Needed({{"1", "accept", ""},
                       {"2", "reject", ""},
                       {"3", "accept", ""},
                       {"4", "Accept", ""},
                       {"5", "withdrawn", ""}},
                      {});
    Joined j = JoinExport(e);
    ASSERT_EQ(j.notes.decisions.size(), 3u);
    EXPECT_EQ(j.notes.decisions[0].text, "accept");
    EXPECT_EQ(j.notes.decisions[0].submissions, 2);
    EXPECT_EQ(j.notes.decisions[0].line, 2u);
    EXPECT_EQ(j.notes.decisions[1].text, "reject");
    EXPECT_EQ(j.notes.decisions[2].text, "Accept");
    EXPECT_EQ(j.notes.decisions[2].line, 5u);
}

// The mean of the total scores with two decimals, half a hundredth away from zero.
TEST(EasyChair, ScoreIsTheMeanOfTheReviews)
{
    struct Case {
        std::vector<std::string> scores;
        const char *mean;
    };
    // Some rows traced: one 1 and seven 0 give 0.125, which rounds to 0.13, and the negative of it
    // to -0.13. For "1e3", "--1", "1." and ".5" the second is no number, so the mean is 1001.5 / 3
    // = 333.83. "1e20" and "1" give 50000000000000000000.50, whose half a double would lose. A
    // result that rounds to zero has no minus sign.
    const Case cases[] = {
        {{}, "-"},
        {{"5", "5", "6"}, "5.33"},
        {{"1", "2"}, "1.50"},
        {{"7"}, "7.00"},
        {{"-1", "-2"}, "-1.50"},
        {{"-2", "-2", "-1"}, "-1.67"},
        {{"1", "0", "0", "0", "0", "0", "0", "0"}, "0.13"},
        {{"-1", "0", "0", "0", "0", "0", "0", "0"}, "-0.13"},
        {{"0.005"}, "0.01"},
        {{"-0.004"}, "0.00"},
        {{"2.5", " 3 ", "+1"}, "2.17"},
        {{"3", "x", ""}, "3.00"},
        {{"999999.999999", "999999.999999"}, "1000000.00"},
        {{"-999999.999999", "0.000001"}, "-500000.00"},
        {{"1.5", "-2.25"}, "-0.38"},
        {{"-1.5", "2.25"}, "0.38"},
        {{"1e3", "--1", "1.", ".5"}, "333.83"},
        // Of any length, exact in decimal.
        {{"1234567"}, "1234567.00"},
        {{"1.1234567"}, "1.12"},
        {{"0.0000001", "1"}, "0.50"},
        {{"5.333333333333333"}, "5.33"},
        {{"1e-05"}, "0.00"},
        {{"1E+2", "-2.5e1"}, "37.50"},
        {{"0.0050000000000000000001"}, "0.01"},
        {{"0.0049999999999999999999"}, "0.00"},
        {{"0.01", "0.005", "0"}, "0.01"},
        {{"0.01", "0.004999", "0"}, "0.00"},
        {{"-0.01", "-0.005", "0"}, "-0.01"},
        {{"1e20", "1"}, "50000000000000000000.50"},
        {{"12345678901234567890.123456789012345678901"}, "12345678901234567890.12"},
        {{"-123456789012.5", "123456789012.5", "0.03"}, "0.01"},
        {{"999999999.999999999", "0.000000001"}, "500000000.00"},
        {{"-1e-9999"}, "0.00"},
        // An exponent past the bound is no number.
        {{"1e10000", "2"}, "2.00"},
        {{"1e-10000", "2"}, "2.00"},
    };
    // A text that is no number leaves the divisor too: "3", "x" and "" give 3.00, not 1.00. In the
    // same way "1e-10000" with "2" must give 2.00; counted as a tiny number it would give 1.00.
    for (const Case &c : cases) {
        Export e = Needed({{"1", "accept", ""}}, {Author("1", "A", "B", "", "1")});
        // A review of submission 2, which this export doesn't have. Its 9 must not reach the mean
        // of submission 1, and it makes the file present even where a case has no scores.
        e.files[kReviewFile] = File({{"2", "9"}});
        for (const std::string &score : c.scores)
            AddRow(e.files[kReviewFile], e.files[kReviewFile].rows.size() + 2, {"1", score});
        Joined j = JoinExport(e);
        ASSERT_EQ(j.records.size(), 1u);
        EXPECT_EQ(j.records[0].values[kScore], c.mean) << c.scores.size();
        // The review rows give a score but no confidence, so the confidence stays "-" whatever the
        // scores are.
        EXPECT_EQ(j.records[0].values[kConfidence], "-");
    }
}

TEST(EasyChair, ScoresThatAreNoNumberAreNoted)
{
    Export e = Needed({{"1", "accept", ""}}, {Author("1", "A", "B", "", "1")});
    e.files[kReviewFile] = File({{"1", "4"}, {"1", "four"}, {"7", "bad"}, {"1", "1.5.2"}});
    Joined j = JoinExport(e);
    // Just the 4 counts. Had the two bad texts been taken as 0, the mean would be 1.33.
    EXPECT_EQ(j.records[0].values[kScore], "4.00");
    ASSERT_EQ(j.notes.badScores.size(), 2u);
    EXPECT_EQ(j.notes.badScores[0].value, "four");
    EXPECT_EQ(j.notes.badScores[0].line, 3u);
    EXPECT_EQ(j.notes.badScores[1].line, 5u);
}

TEST(EasyChair, SharedNamesFollowedByThePersonNumber)
{
    // A name gets the person number only where two different numbers share it among the counted
    // submissions. Wei Zhang is both 1204 and 77, so each is marked, on every paper. Ana Lima is
    // person 5 twice; her namesake, person 6, is on a withdrawn submission and doesn't count.
    Export e = Needed(
        {{"1", "accept", ""}, {"2", "reject", ""}, {"3", "withdrawn", ""}},
        {Author("1", "Wei", "Zhang", "China", "1204"), Author("1", "Wei", "Zhang", "China", "77"),
         Author("2", " Wei ", "Zhang", "China", "1204"), Author("2", "Ana", "Lima", "Brazil", "5"),
         Author("2", "Ana", "Lima", "Brazil", "5"), Author("3", "Ana", "Lima", "Brazil", "6"),
         Author("2", "", "Plato", "Greece", "8"), Author("2", "", "", "Greece", "9"),
         Author("2", "", "", "Greece", "10"), Author("2", "Wei", "Zhang", "China", "")});
    Joined j = JoinExport(e);
    // Names are compared after trimming, so " Wei " is the same name. A missing first name leaves
    // no blank in front of "Plato". Two people without a name share "(no name)" and are told apart
    // by number, while the last Wei Zhang has no number to add and stays bare.
    EXPECT_EQ(Column(j, kAuthor),
              (Texts{"Wei Zhang #1204", "Wei Zhang #77", "Wei Zhang #1204", "Ana Lima", "Ana Lima",
                     "Plato", "(no name) #9", "(no name) #10", "Wei Zhang"}));
}

TEST(EasyChair, CountryAndRegion)
{
    Export e = Needed({{"1", "accept", ""}},
                      {Author("1", "A", "B", "USA", "1"), Author("1", "C", "D", "", "2"),
                       Author("1", "E", "F", "Atlantis", "3"), Author("1", "G", "H", "de", "4"),
                       Author("1", "I", "J", "Antarctica", "5")});
    Joined j = JoinExport(e);
    // The country stays as the author row writes it, "USA" or "de"; it is only looked up in
    // another form to find its region. An empty one becomes "(no country)", so that no value is
    // empty.
    EXPECT_EQ(Column(j, kCountry), (Texts{"USA", "(no country)", "Atlantis", "de", "Antarctica"}));
    // Antarctica and the unknown Atlantis end alike, without a region.
    EXPECT_EQ(Column(j, kRegion),
              (Texts{"Northern America", "(no region)", "(no region)", "Europe", "(no region)"}));
    // regions.csv goes before the built-in regions and is matched by country, not by spelling: its
    // "United States" also covers the author's "USA". It can name a place that is otherwise
    // unknown, and a country that it doesn't list, such as "de", keeps its built-in region.
    e.files[kRegionsFile] = File({{"United States", "Americas"}, {"Atlantis", "Sea"}});
    j = JoinExport(e);
    EXPECT_EQ(Column(j, kRegion),
              (Texts{"Americas", "(no region)", "Sea", "Europe", "(no region)"}));
    EXPECT_EQ(j.records[0].places[kRegion].file, kRegionsFile);
    EXPECT_EQ(j.records[0].places[kRegion].line, 2u);
    EXPECT_EQ(j.records[3].places[kRegion].file, kAuthorFile);
    EXPECT_EQ(j.records[3].places[kRegion].line, 5u);
}

TEST(EasyChair, FieldIsTheFirstTopicsArea)
{
    Export e = Needed({{"1", "accept", ""},
                       {"2", "reject", ""},
                       {"3", "reject", ""},
                       {"4", "reject", ""},
                       {"5", "reject", ""}},
                      {Author("1", "A", "B", "", "1"), Author("2", "A", "B", "", "1"),
                       Author("3", "A", "B", "", "1"), Author("4", "A", "B", "", "1"),
                       Author("5", "A", "B", "", "1")});
    e.files[kSubmissionTopicFile] = File({{"2", "Vision"},
                                          {"1", "Parsing"},
                                          {"1", "Vision"},
                                          {"3", "Loose"},
                                          {"4", "Unlisted"},
                                          {"5", ""},
                                          {"2", "Parsing"}});
    // A row with "yes" opens an area, and the topics below belong to it until the next such row:
    // Parsing falls under Language, Vision under Perception. Loose stands above the first area, so
    // it is its own field, as is a topic that isn't listed at all.
    e.files[kTopicsFile] = File({{"Loose", "no"},
                                 {"Language", "yes"},
                                 {"Parsing", "no"},
                                 {"Perception", " YES"},
                                 {"Vision", ""}});
    Joined j = JoinExport(e);
    EXPECT_EQ(Column(j, kField),
              (Texts{"Language", "Perception", "Loose", "Unlisted", "(no field)"}));
    EXPECT_EQ(j.records[0].places[kField].file, kSubmissionTopicFile);
    EXPECT_EQ(j.records[0].places[kField].line, 3u);
    // A paper without a topic has no row in submission_topic.csv to name, so the place falls back
    // to its row in submission.csv.
    EXPECT_EQ(j.records[4].places[kField].file, kSubmissionFile);
    EXPECT_EQ(j.records[4].places[kField].line, 6u);
    // Without topics.csv, the first topic itself; without submission_topic.csv, none.
    e.files[kTopicsFile] = {};
    EXPECT_EQ(Column(JoinExport(e), kField),
              (Texts{"Parsing", "Vision", "Loose", "Unlisted", "(no field)"}));
    e.files[kSubmissionTopicFile] = {};
    EXPECT_EQ(Column(JoinExport(e), kField),
              (Texts{"(no field)", "(no field)", "(no field)", "(no field)", "(no field)"}));
}

TEST(EasyChair, PcMemberByCommitteePersonNumber)
{
    Export e = Needed({{"1", "accept", ""}},
                      {Author("1", "A", "B", "", "1"), Author("1", "C", "D", "", "2"),
                       Author("1", "E", "F", "", ""), Author("1", "G", "H", "", "3")});
    EXPECT_EQ(Column(JoinExport(e), kPcMember), (Texts{"No", "No", "No", "No"}));
    // The empty number in the committee must not match the author who has none: both are unknown,
    // not the same person. The repeated 1 does no harm.
    e.files[kCommitteeFile] = File({{"3"}, {""}, {"1"}, {"1"}});
    EXPECT_EQ(Column(JoinExport(e), kPcMember), (Texts{"Yes", "No", "No", "Yes"}));
}

TEST(EasyChair, EachValuePlacedAtItsFileAndLine)
{
    // A submission number is text and need not be digits, as "x" shows. The second record is the
    // one checked, so that a place can't be right merely because it is the first row.
    Export e = Needed({{"x", "reject", ""}, {"7", "accept", ""}},
                      {Author("x", "A", "B", "", "1"), Author("7", "C", "D", "Peru", "2")});
    e.files[kReviewFile] = File({{"5", "1"}, {"7", "2"}, {"7", "3"}});
    Joined j = JoinExport(e);
    ASSERT_EQ(j.records.size(), 2u);
    const JoinedRecord &r = j.records[1];
    const Place expected[IDBread] = {
        {kSubmissionFile, 3}, {kReviewFile, 3},     {kSubmissionFile, 3},
        {kAuthorFile, 3},     {kAuthorFile, 3},     {kAuthorFile, 3},
        {kSubmissionFile, 3}, {kSubmissionFile, 3}, {kAuthorFile, 3}};
    for (int c = 0; c < IDBread; c++) {
        EXPECT_EQ(r.places[c].file, expected[c].file) << c;
        EXPECT_EQ(r.places[c].line, expected[c].line) << c;
    }
    // Submission x has no review, so its score, a "-", is placed at its row in submission.csv.
    EXPECT_EQ(j.records[0].places[kScore].file, kSubmissionFile);
}

TEST(EasyChair, NotesOnCountries)
{
    Export e =
        Needed({{"1", "accept", ""}, {"2", "reject", ""}, {"3", "withdrawn", ""}},
               {Author("1", "A", "B", "USA", "1"), Author("1", "C", "D", "Atlantis", "2"),
                Author("2", "A", "B", "United States", "1"), Author("2", "C", "D", "Atlantis", "2"),
                Author("2", "E", "F", "Atlantis", "3"), Author("2", "G", "H", "", "4"),
                Author("1", "G", "H", "", "4"), Author("2", "I", "J", " ", "5"),
                Author("2", "K", "L", "us", "6"), Author("3", "M", "N", "", "7"),
                Author("3", "O", "P", "Mu", "8")});
    Joined j = JoinExport(e);
    ASSERT_EQ(j.notes.noRegion.size(), 1u);
    EXPECT_EQ(j.notes.noRegion[0].country, "Atlantis");
    // People are counted, not rows: Atlantis stands on three rows, but two of them are person 2.
    EXPECT_EQ(j.notes.noRegion[0].authors, 2);
    EXPECT_EQ(j.notes.noRegion[0].line, 3u);
    ASSERT_EQ(j.notes.spellings.size(), 1u);
    ASSERT_EQ(j.notes.spellings[0].size(), 3u);
    // Spellings of one country form a group in the order in which they are first met. Atlantis,
    // written in one way alone, makes no group.
    EXPECT_EQ(j.notes.spellings[0][0].value, "USA");
    EXPECT_EQ(j.notes.spellings[0][1].value, "United States");
    EXPECT_EQ(j.notes.spellings[0][2].value, "us");
    EXPECT_EQ(j.notes.spellings[0][2].line, 10u);
    EXPECT_EQ(j.notes.authorsWithoutCountry, 2);
    EXPECT_EQ(j.notes.firstWithoutCountry, 8u);
}

std::string Quoted(std::string_view value)
{
    // Given to NoteLines as the way to write a value from the export inside a note.
    return "'" + std::string(value) + "'";
}

TEST(EasyChair, NoteLinesInTheirOrder)
{
    Export e = Needed({{"1", "accept", ""},
                       {"2", "withdrawn", ""},
                       {"3", "no decision", "yes"},
                       {"4", "reject", ""},
                       {"1", "reject", ""},
                       {"", "reject", ""}},
                      {Author("1", "A", "B", "Atlantis", "1"), Author("9", "C", "D", "", "2"),
                       Author("1", "E", "F", "UK", "3"), Author("1", "G", "H", "GB", "4"),
                       Author("1", "I", "J", "", "5")});
    e.files[kReviewFile] = File({{"1", "n/a"}});
    std::vector<Note> lines = NoteLines(JoinExport(e).notes, Quoted);
    std::vector<std::string> texts;
    for (const Note &n : lines)
        texts.push_back(std::string(kExportFileNames[n.file]) +
                        (n.line ? ":" + std::to_string(n.line) : "") + ": " + n.text);
    EXPECT_EQ(texts,
              (Texts{"submission.csv: 1 submission left out: deleted, with no decision",
                     "submission.csv: 1 submission left out: withdrawn",
                     "submission.csv:7: submission without a number: left out",
                     "submission.csv:6: submission '1' again, first on line 2: left out",
                     "submission.csv:5: submission '4' has no author in author.csv: it adds no "
                     "record",
                     "author.csv:3: submission '9' is not in submission.csv: the row adds no "
                     "record",
                     "submission.csv:2: decision 'accept': 1 submission, counted as accepted",
                     "submission.csv:5: decision 'reject': 1 submission, counted as not accepted",
                     "review.csv:2: total score 'n/a' is no number: left out of the paper's mean",
                     "author.csv:2: country 'Atlantis' has no region: 1 author under '(no region)'",
                     "author.csv:4: country 'UK' is also written 'GB' (line 5): the tables count "
                     "each apart",
                     "author.csv:6: 1 author without a country: under '(no country)'",
                     "committee.csv: not found: no author counts as a PC member",
                     "submission_topic.csv: not found: every field is '(no field)'",
                     "regions.csv: not found: each country has its UN M49 region"}));
}

} // namespace

namespace {

// Exports of random cells from a few texts each, repeated, empty and of any case: every author
// row of a counted submission gives one record, the records of a paper stand together in
// submission.csv's order, and no value is empty.
TEST(EasyChair, RandomExportsKeepTheirShape)
{
    const std::vector<std::string> numbers = {"1", "2", "3", "4", "", " 5"};
    const std::vector<std::string> decisions = {"accept", "Withdrawn", "no decision", "", "REJECT"};
    const std::vector<std::string> texts = {"", "yes", "Wei", "Zhang", "1.5", "x", "-3", "USA"};
    // A fixed seed, so each run makes the same exports and a failure can be repeated.
    uint64_t state = 12345;
    auto pick = [&state](const std::vector<std::string> &from) {
        // A linear congruential step modulo 2^64, by unsigned wrap-around. The low bits of such a
        // generator repeat after short cycles, so the choice is made from the bits above the
        // lowest 33.
        state = state * 6364136223846793005u + 1442695040888963407u;
        return from[(state >> 33) % from.size()];
    };
    for (int round = 0; round < 200; round++) {
        Export e;
        for (int f = 0; f < kExportFiles; f++) {
            // The first two files must be there for a join. Another file is present when the draw
            // gives the one empty text of eight, so most rounds lack several files.
            e.files[f].present = f < 2 || pick(texts).empty();
            for (uint64_t r = 0; r < 12; r++) {
                Cells cells;
                for (int c = 0; c < kExportColumns[f].count; c++)
                    cells.push_back(c == 0             ? pick(numbers)
                                    : f == 0 && c == 1 ? pick(decisions)
                                                       : pick(texts));
                AddRow(e.files[f], r + 2, cells);
            }
        }
        Joined j = JoinExport(e);
        // Each paper's place in submission.csv: that of its first row.
        std::vector<std::string> order;
        // A number that comes again adds nothing, which keeps the place of its first row. Left-out
        // submissions are listed too; that does no harm, as only the order of the places is
        // compared.
        for (const ExportRow &row : e.files[kSubmissionFile].rows)
            if (std::find(order.begin(), order.end(), row.cells[kSubmissionNumber]) == order.end())
                order.emplace_back(row.cells[kSubmissionNumber]);
        std::vector<size_t> places;
        for (size_t r = 0; r < j.records.size(); r++) {
            for (std::string_view value : j.records[r].values)
                EXPECT_FALSE(value.empty());
            // A new run of records begins where the paper changes, and only then is a place noted.
            // Were the records of a paper split, as in 2, 1, 2, its place would be noted twice.
            if (r == 0 || j.records[r].values[kPaper] != j.records[r - 1].values[kPaper])
                places.push_back(static_cast<size_t>(
                    std::find(order.begin(), order.end(), j.records[r].values[kPaper]) -
                    order.begin()));
        }
        // Strictly rising places rule out both a wrong order and a paper that comes back.
        for (size_t p = 1; p < places.size(); p++)
            EXPECT_LT(places[p - 1], places[p]) << "papers apart or out of order";
        // Counts the pairs of an author row and a record that agree in line and submission. Lines
        // differ within author.csv, so a record pairs with one row at most, and the total equals
        // the number of records only if each of them stems from an author row of its own paper.
        size_t expected = 0;
        for (const ExportRow &author : e.files[kAuthorFile].rows)
            for (const JoinedRecord &r : j.records)
                if (r.values[kPaper] == author.cells[kAuthorSubmission] &&
                    r.places[kAuthor].line == author.line)
                    expected++;
        EXPECT_EQ(j.records.size(), expected);
    }
}

} // namespace
