// The reading of an EasyChair export: each file's wanted columns read, the join, and the joined
// records interned by the reading pipeline, a piece of records for each thread.
#include "export.h"

#include "csv.h"
#include "index.h"
#include "memory.h"
#include "pipeline.h"
#include "quoted.h"
#include "tasks.h"
#include "windows1252.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace {

// A file that is not there where it may be missing.
bool Absent(const Error &e, ExportFile f)
{
    return !kExportFileNeeded[f] && e.err == ENOENT;
}

Error ReadFile(ExportFile f, const char *path, ExportTable &table)
{
    const ExportColumns &wanted = kExportColumns[f];
    std::vector<std::string_view> columns(wanted.names, wanted.names + wanted.count);
    CsvCells rows;
    Error e = ReadCsvCells(path, columns, rows, wanted.optional);
    table.empty = !kExportFileNeeded[f] && rows.empty;
    if (Absent(e, f) || table.empty)
        return Error{};
    if (Failed(e))
        return e;
    table.present = true;
    table.windows1252 = rows.windows1252;
    table.rows.resize(rows.lines.size());
    for (size_t r = 0; r < rows.lines.size(); r++) {
        table.rows[r].line = rows.lines[r];
        std::copy_n(rows.cells.begin() + static_cast<ptrdiff_t>(r * rows.width), rows.width,
                    table.rows[r].cells.begin());
    }
    table.blocks = std::move(rows.blocks);
    return Error{};
}

// The bytes of the values read, which the threads are chosen for.
uint64_t CellBytes(const Export &exported)
{
    uint64_t bytes = 0;
    for (const ExportTable &table : exported.files)
        for (const std::vector<char> &block : table.blocks)
            bytes += block.size();
    return bytes;
}

// The values of a record one after the other, each followed by the padding that the interning
// reads past its end.
void InternJoined(Piece &piece, const JoinedRecord &record, std::string &buffer)
{
    buffer.clear();
    size_t at[IDBread];
    for (int c = 0; c < IDBread; c++) {
        at[c] = buffer.size();
        buffer += record.values[c];
        buffer.append(kTokenPadding, '\0');
    }
    std::string_view values[IDBread];
    for (int c = 0; c < IDBread; c++)
        values[c] = std::string_view(buffer.data() + at[c], record.values[c].size());
    InternRecord(piece, values);
}

// Pieces of about equal numbers of records, one for each thread.
std::vector<Piece> PiecesOf(size_t records, int threads)
{
    size_t count = std::max<size_t>(1, std::min<size_t>(records, static_cast<size_t>(threads)));
    std::vector<Piece> pieces(count);
    for (size_t k = 0; k < count; k++) {
        pieces[k].begin = records / count * k + std::min(k, records % count);
        pieces[k].end = records / count * (k + 1) + std::min(k + 1, records % count);
    }
    return pieces;
}

int InternAll(const std::vector<JoinedRecord> &records, int threads, DataBase &db)
{
    std::vector<Piece> pieces = PiecesOf(records.size(), threads);
    Scanner scanner{{}, [&](Piece &piece, RecordTable &) {
                        std::string buffer;
                        for (uint64_t r = piece.begin; r < piece.end; r++)
                            InternJoined(piece, records[r], buffer);
                        return 0;
                    }};
    // An export's pieces count records, not bytes: its tables go back to the system when freed,
    // whatever its size.
    ReturnLargeBlocks();
    return ReadPieces(pieces, scanner, threads, db);
}

// The checks find their findings' places in the files, and show the notes about the export
// after their own, and the page its decisions; nothing is read again.
void KeepPlaces(const Joined &joined, const char *const (&paths)[kExportFiles], Origin &origin)
{
    origin.places.resize(joined.records.size());
    for (size_t r = 0; r < joined.records.size(); r++)
        for (int c = 0; c < IDBread; c++) {
            const Place &place = joined.records[r].places[c];
            origin.places[r][c] = ValuePlace{paths[place.file], place.line};
        }
    origin.headerRow = true;
    origin.ownSpellings = true;
    for (Note &note : NoteLines(joined.notes, QuotedValue))
        origin.notes.push_back({paths[note.file], note.line, std::move(note.text)});
    for (const DecisionCount &d : joined.notes.decisions)
        origin.decisions.push_back({d.text, d.submissions, d.accepted});
}

} // namespace

Error ReadJoined(const Export &exported, int threads, DataBase &db, Origin *origin)
{
    Joined joined = JoinExport(exported, threads);
    int err = InternAll(joined.records, threads, db);
    if (err != 0)
        return ErrnoError(kExportName, err);
    if (origin == nullptr)
        return Error{};
    for (size_t r = 0; r < joined.records.size() && origin->wantEmails; r++)
        origin->emails.push_back(std::move(joined.records[r].email));
    const char *paths[kExportFiles];
    for (int f = 0; f < kExportFiles; f++)
        paths[f] = InputPath(*origin, kExportFileNames[f]);
    KeepPlaces(joined, paths, *origin);
    return Error{};
}

Error ReadExportFiles(Export &exported, Origin &origin)
{
    for (int f = 0; f < kExportFiles; f++) {
        Error e = ReadFile(static_cast<ExportFile>(f), InputPath(origin, kExportFileNames[f]),
                           exported.files[f]);
        if (Failed(e))
            return e;
    }
    return Error{};
}

Error ReadExport(DataBase &db, Origin &origin, bool checks)
{
    Export exported;
    Error e = ReadExportFiles(exported, origin);
    if (Failed(e))
        return e;
    // As paperdb.csv's, the notes on files read as Windows-1252 are told in a run too.
    for (int f = 0; f < kExportFiles; f++)
        if (exported.files[f].windows1252 > 0)
            origin.told.push_back(FileNote{InputPath(origin, kExportFileNames[f]),
                                           exported.files[f].windows1252, kConvertedNote});
    origin.threads = ThreadsFor(CellBytes(exported));
    return ReadJoined(exported, origin.threads, db, checks ? &origin : nullptr);
}
