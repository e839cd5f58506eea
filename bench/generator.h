// Generator of realistic paper data bases for benchmarks and scale tests.
#ifndef TALLIVOX_GENERATOR_H
#define TALLIVOX_GENERATOR_H

#include <cstddef>
#include <cstdint>
#include <string>

// A data base of the given number of records, the same for the same seed on every machine.
// Countries and their regions come from a zone1970.tab file; returns "" if it cannot be read.
std::string GenerateDataBase(uint64_t seed, long records, const char *zoneTable);
// The records of a generated data base as CSV: a header row, then a row for each record with
// its values separated by commas, as a spreadsheet exports them.
std::string CsvOf(const std::string &dataBase);

// The files of a conference system's export of about authorRows author rows, the same for the
// same seed: the submissions with abstracts of about abstractBytes characters (1,000
// make submission.csv the largest file), quoted, with commas and line breaks; the authors, the
// committee, the topics with their areas, each paper's topics and the reviews. paperdb is the same
// records joined as paperdb.csv, without a region column. All are empty if the zone table cannot be
// read.
struct ExportFiles {
    std::string submission, author, committee, submissionTopic, topics, review, paperdb;
};
ExportFiles GenerateExport(uint64_t seed, long authorRows, size_t abstractBytes,
                           const char *zoneTable);

#endif
