// Writes a generated paper data base to standard output, with --csv the same records as CSV;
// with --easychair, writes a generated conference system's export into the current directory,
// its six files and the same records joined as paperdb.csv, with --easychair-brief the same
// with abstracts of a line: generate [--csv | --easychair | --easychair-brief] SEED RECORDS
// [ZONETABLE].
#include "generator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr size_t kLongAbstract = 1000;
constexpr size_t kBriefAbstract = 80;

bool WriteFile(const char *name, const std::string &text)
{
    FILE *out = fopen(name, "wb");
    if (out == nullptr)
        return false;
    bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
    return fclose(out) == 0 && written;
}

int WriteExport(const ExportFiles &f)
{
    const std::pair<const char *, const std::string *> files[] = {
        {"submission.csv", &f.submission}, {"author.csv", &f.author},
        {"committee.csv", &f.committee},   {"submission_topic.csv", &f.submissionTopic},
        {"topics.csv", &f.topics},         {"review.csv", &f.review},
        {"paperdb.csv", &f.paperdb}};
    for (const auto &[name, text] : files)
        if (!WriteFile(name, *text)) {
            perror(name);
            return 1;
        }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bool csv = argc > 1 && strcmp(argv[1], "--csv") == 0;
    bool brief = argc > 1 && strcmp(argv[1], "--easychair-brief") == 0;
    bool easychair = brief || (argc > 1 && strcmp(argv[1], "--easychair") == 0);
    argc -= csv || easychair;
    argv += csv || easychair;
    if (argc < 3) {
        fputs(
            "usage: generate [--csv | --easychair | --easychair-brief] SEED RECORDS [ZONETABLE]\n",
            stderr);
        return 2;
    }
    const char *zones = argc > 3 ? argv[3] : "/usr/share/zoneinfo/zone1970.tab";
    uint64_t seed = strtoull(argv[1], nullptr, 10);
    if (easychair) {
        ExportFiles f =
            GenerateExport(seed, atol(argv[2]), brief ? kBriefAbstract : kLongAbstract, zones);
        if (f.submission.empty()) {
            fprintf(stderr, "generate: %s: no countries\n", zones);
            return 1;
        }
        return WriteExport(f);
    }
    std::string db = GenerateDataBase(seed, atol(argv[2]), zones);
    if (db.empty()) {
        fprintf(stderr, "generate: %s: no countries\n", zones);
        return 1;
    }
    if (csv)
        db = CsvOf(db);
    fwrite(db.data(), 1, db.size(), stdout);
    return fflush(stdout) != 0 || ferror(stdout);
}
