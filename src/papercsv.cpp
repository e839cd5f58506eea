// The format of paperdb.csv as the driver reads it: the file opened, and a file without a
// region column read with the regions of its countries.
#include "papercsv.h"

#include "csv.h"
#include "datafile.h"
#include "regionfile.h"

#include <algorithm>

// The regions given to a file without a region column live as long as the reading; the error
// of their lookup names its own file.
Error ReadCsvTable(DataBase &db, Origin &origin, bool checks)
{
    RegionTexts texts;
    Error lookup;
    MakeRegionOf regions = [&](RegionOfCountry &regionOf) {
        lookup = ReadRegionFile(texts, regionOf);
        return lookup;
    };
    Error e = ReadNamed(kCsvName, checks, origin, [&](FILE *file, int count) {
        count = std::max(1, count);
        return ReadCsvPass(file, CsvPass{count, PieceBytes(file, count), checks, &regions}, db,
                           origin);
    });
    return Failed(lookup) ? lookup : e;
}
