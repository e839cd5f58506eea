// The reading of an EasyChair export: each file's wanted columns read, the join, and the joined
// records interned by the reading pipeline, a piece of records for each thread.
#include "export.h"

#include "csv.h"
#include "index.h"
#include "memory.h"
#include "pipeline.h"
#include "quoted.h"
#include "tasks.h"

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
    CsvRows rows;
    Error e = ReadCsvColumns(path, columns, rows, wanted.optional);
    if (Absent(e, f))
        return Error{};
    if (Failed(e))
        return e;
    table.present = true;
    table.rows.resize(rows.cells.size());
    for (size_t r = 0; r < rows.cells.size(); r++) {
        table.rows[r].line = rows.lines[r];
        table.rows[r].cells = std::move(rows.cells[r]);
    }
    return Error{};
}

// The bytes of the values read, which the threads are chosen for.
uint64_t CellBytes(const Export &exported)
{
    uint64_t bytes = 0;
    for (const ExportTable &table : exported.files)
        for (const ExportRow &row : table.rows)
            for (const std::string &cell : row.cells)
                bytes += cell.size();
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
// after their own; nothing is read again.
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
}

} // namespace

Error ReadJoined(const Export &exported, int threads, DataBase &db, Origin *origin)
{
    Joined joined = JoinExport(exported);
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
    origin.threads = ThreadsFor(CellBytes(exported));
    return ReadJoined(exported, origin.threads, db, checks ? &origin : nullptr);
}
