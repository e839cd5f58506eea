// Tests of the reading of a joined export into the data base and of its check: the tables the
// same on any number of threads and holding the join's values, and the findings and notes
// placed at the export's files and lines.
#include "check.h"
#include "export.h"
#include "export_files.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Three papers; an author whose country is written two ways, and a submission withdrawn.
Export Sample()
{
    Export e;
    e.files[kSubmissionFile] = File({{"1", "accept", "no"},
                                     {"2", "reject", "no"},
                                     {"3", "withdrawn", "no"},
                                     {"4", "accept as poster", "no"}});
    e.files[kAuthorFile] = File({{"1", "John", "Smith", "USA", "6", ""},
                                 {"1", "Ana", "Lima", "Brazil", "5", ""},
                                 {"2", "John", "Smith", "United States", "6", ""},
                                 {"3", "Ana", "Lima", "Brazil", "5", ""},
                                 {"4", "Yuki", "Sato", "JP", "8", ""},
                                 {"4", "Ana", "Lima", "Brazil", "5", ""}});
    e.files[kCommitteeFile] = File({{"5"}});
    return e;
}

std::vector<std::vector<std::string>> Rows(const DataBase &db)
{
    std::vector<std::vector<std::string>> rows;
    for (const Record &r : db.DB) {
        rows.emplace_back();
        for (int c = 0; c < IDBread; c++)
            rows.back().push_back(db.NB[c][r[c]]);
    }
    return rows;
}

TEST(Export, TablesHoldTheJoinOnAnyNumberOfThreads)
{
    Export e = Sample();
    Joined joined = JoinExport(e);
    std::vector<std::vector<std::string>> expected;
    for (const JoinedRecord &r : joined.records)
        expected.emplace_back(r.values.begin(), r.values.end());
    for (int threads : {1, 2, 3, 8}) {
        DataBase db;
        Origin origin;
        ASSERT_FALSE(Failed(ReadJoined(e, threads, db, &origin))) << threads;
        EXPECT_EQ(Rows(db), expected) << threads;
        ASSERT_EQ(origin.places.size(), db.DB.size());
        EXPECT_STREQ(origin.places[2][kCountry].file, kExportFileNames[kAuthorFile]);
        EXPECT_EQ(origin.places[2][kCountry].line, 4u);
    }
}

// An export of which nothing counts is a data base of no records, which the check reads as well.
TEST(Export, NoRecords)
{
    Export e;
    e.files[kSubmissionFile] = File({{"1", "withdrawn", "no"}});
    e.files[kAuthorFile] = File({{"1", "Ana", "Lima", "Brazil", "5", ""}});
    for (int threads : {1, 4}) {
        DataBase db;
        Origin origin;
        ASSERT_FALSE(Failed(ReadJoined(e, threads, db, &origin)));
        EXPECT_TRUE(db.DB.empty());
        Findings f;
        origin.threads = threads;
        ASSERT_EQ(CheckDataBase(db, origin, CheckScope::kAll, f).err, 0);
        EXPECT_EQ(f.slips, 0);
        EXPECT_FALSE(f.fileNotes.empty());
        EXPECT_EQ(f.notes, static_cast<int64_t>(f.fileNotes.size()));
    }
}

// Each table lists its values once, in the order first met, as for a file read in pieces.
TEST(Export, ValuesAreInternedOnce)
{
    DataBase db;
    ASSERT_FALSE(Failed(ReadJoined(Sample(), 3, db, nullptr)));
    EXPECT_EQ(db.NB[kAuthor],
              (std::vector<std::string>{"author", "John Smith", "Ana Lima", "Yuki Sato"}));
    EXPECT_EQ(db.NB[kAccepted], (std::vector<std::string>{"accepted", "No", "Yes"}));
}

TEST(Export, FindingsAndNotesAreAtTheirFilesAndLines)
{
    DataBase db;
    Origin origin;
    ASSERT_FALSE(Failed(ReadJoined(Sample(), 2, db, &origin)));
    Findings f;
    origin.threads = 2;
    ASSERT_EQ(CheckDataBase(db, origin, CheckScope::kAll, f).err, 0);
    // An author in two countries is a note, at the line of the value in author.csv.
    const KindFindings &author = Of(f, Kind::kAuthorPlaces);
    ASSERT_EQ(author.shown.size(), 1u);
    EXPECT_STREQ(author.shown[0].file, "author.csv");
    EXPECT_EQ(author.shown[0].line, 4u);
    EXPECT_NE(author.shown[0].message.find("'United States' here but 'USA' on line 2"),
              std::string::npos);
    EXPECT_EQ(f.slips, 0);
    EXPECT_EQ(f.notes, 1 + static_cast<int64_t>(f.fileNotes.size()));
    EXPECT_EQ(f.records, 5);
    bool withdrawn = false;
    bool noReviews = false;
    for (const FileNote &note : f.fileNotes) {
        withdrawn = withdrawn || (std::string(note.file) == "submission.csv" && note.line == 0 &&
                                  note.text == "1 submission left out: withdrawn");
        noReviews = noReviews || (std::string(note.file) == "review.csv" && note.line == 0);
    }
    EXPECT_TRUE(withdrawn);
    EXPECT_TRUE(noReviews);
}

} // namespace
