// The opening of a data base's file that the readers share, and the refusal of UTF-16 text.
#include "datafile.h"

#include "identity.h"
#include "readat.h"
#include "tasks.h"

#include <cerrno>

namespace {

bool IsUtf16(const char *start)
{
    return (start[0] == '\xFF' && start[1] == '\xFE') || (start[0] == '\xFE' && start[1] == '\xFF');
}

} // namespace

Error StartError(FILE *in)
{
    char start[2];
    size_t n = 0;
    int err = ReadAt(in, 0, start, sizeof start, n);
    if (err != 0)
        return ErrnoError(nullptr, err);
    if (n == 2 && IsUtf16(start))
        return Error{nullptr, 0, 0, kUtf16Reason};
    return Error{};
}

Error ReadNamed(const char *name, bool keep, Origin &origin,
                const std::function<Error(FILE *, int threads)> &read)
{
    // Binary mode: carriage returns are whitespace anyway, and a Ctrl-Z byte must not end
    // the input on one platform only.
    FILE *in = OpenInput(name);
    if (in == nullptr)
        return ErrnoError(name, errno);
    // A pipe, such as a named one in the data base's place, is read through a copy.
    FILE *file = in;
    Error e = ErrnoError(name, Positional(in) ? 0 : Spooled(in, file));
    // A file written to while it is read has another identity after the read.
    FileIdentity opened;
    if (!Failed(e))
        e = ErrnoError(name, IdentityOf(file, opened));
    if (!Failed(e)) {
        origin.threads = ThreadsFor(FileSize(file));
        e = read(file, origin.threads);
        // An error about another file, as regions.csv, keeps its name.
        if (e.file == nullptr)
            e.file = name;
    }
    if (!Failed(e))
        e = ErrnoError(name, Unchanged(file, opened));
    // A copy no longer needs the file that it was made from.
    if (file != in)
        fclose(in);
    if (!Failed(e) && keep) {
        origin.file = file;
        origin.opened = true;
        origin.identity = opened;
    } else {
        origin.file = nullptr;
        if (file != nullptr)
            fclose(file);
    }
    return e;
}
