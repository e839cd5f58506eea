// The files of an EasyChair export as a test makes them: rows of cells, one a line.
#ifndef TALLIVOX_EXPORT_FILES_H
#define TALLIVOX_EXPORT_FILES_H

#include "easychair.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

using Cells = std::vector<std::string>;

// Adds a row on the line to the file, its cells kept in blocks of the file.
inline void AddRow(ExportTable &t, uint64_t line, const Cells &cells)
{
    ExportRow row{line, {}};
    for (size_t c = 0; c < cells.size(); c++) {
        const std::vector<char> &kept = t.blocks.emplace_back(cells[c].begin(), cells[c].end());
        row.cells[c] = std::string_view(kept.data(), kept.size());
    }
    t.rows.push_back(row);
}

// A file that is there, whose rows begin on the lines after its header row, one a line.
inline ExportTable File(std::initializer_list<Cells> rows)
{
    ExportTable t;
    t.present = true;
    uint64_t line = 2;
    for (const Cells &cells : rows)
        AddRow(t, line++, cells);
    return t;
}

#endif
