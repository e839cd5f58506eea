// Writes a generated paper data base to standard output, with --csv the same records as CSV:
// generate [--csv] SEED RECORDS [ZONETABLE].
#include "generator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    bool csv = argc > 1 && strcmp(argv[1], "--csv") == 0;
    argc -= csv;
    argv += csv;
    if (argc < 3) {
        fputs("usage: generate [--csv] SEED RECORDS [ZONETABLE]\n", stderr);
        return 2;
    }
    const char *zones = argc > 3 ? argv[3] : "/usr/share/zoneinfo/zone1970.tab";
    std::string db = GenerateDataBase(strtoull(argv[1], nullptr, 10), atol(argv[2]), zones);
    if (db.empty()) {
        fprintf(stderr, "generate: %s: no countries\n", zones);
        return 1;
    }
    if (csv)
        db = CsvOf(db);
    fwrite(db.data(), 1, db.size(), stdout);
    return fflush(stdout) != 0 || ferror(stdout);
}
