// The files of an EasyChair export as a test makes them: rows of cells, one a line.
#ifndef TALLIVOX_EXPORT_FILES_H
#define TALLIVOX_EXPORT_FILES_H

#include "easychair.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Cells = std::vector<std::string>;

// A file that is there, whose rows begin on the lines after its header row, one a line.
inline ExportTable File(std::initializer_list<Cells> rows)
{
    ExportTable t;
    t.present = true;
    uint64_t line = 2;
    for (const Cells &cells : rows)
        t.rows.push_back({line++, cells});
    return t;
}

#endif
