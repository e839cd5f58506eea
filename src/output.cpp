// Output files that replace their previous versions whole, through a temporary file of the run's
// own, all of them or none.
#include "output.h"

#include "outfile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

// Defined here, outside the unnamed namespace, so that the system's side of the temporary files
// and its signal handler share them.
char Temp[kOutputs][kTempSize];
std::atomic<bool> Live[kOutputs];

namespace {

// A temporary name is the output's name, a dot, random letters and ".tmp": a run that is
// killed outright leaves a file that says where it came from and collides with nothing.
constexpr int kRandomLetters = 10;
constexpr const char *kTempEnding = ".tmp";
// Names that other files already have, before the run gives up.
constexpr int kAttempts = 100;
constexpr const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// A name that differs from run to run and from call to call. Safety does not rest on it: the
// file is created exclusively, so a name that is taken, by chance or by someone who guessed
// it, is skipped for the next.
uint64_t Unique()
{
    static uint64_t counter;
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    int local;
    uint64_t pid = ProcessId();
    return Mix(static_cast<uint64_t>(now) ^ Mix(pid) ^ Mix(++counter) ^
               Mix(reinterpret_cast<uintptr_t>(&local)));
}

void NameTemp(char (&temp)[kTempSize], const char *name)
{
    uint64_t bits = Unique();
    char letters[kRandomLetters + 1];
    for (int i = 0; i < kRandomLetters; i++, bits /= sizeof kLetters - 1)
        letters[i] = kLetters[bits % (sizeof kLetters - 1)];
    letters[kRandomLetters] = '\0';
    snprintf(temp, kTempSize, "%s.%s%s", name, letters, kTempEnding);
}

void Forget(int slot)
{
    Live[slot] = false;
}

void RemoveTemp(int slot)
{
    int err = errno;
    Guard guard;
    remove(Temp[slot]);
    Forget(slot);
    errno = err;
}

// Where an output stands while the outputs are placed.
struct Exchange {
    bool aside;  // its previous version is under its aside name
    bool placed; // its temporary file is in its place
};

// Moves an output's previous version, if there is one, to a name of the run's own, which is
// held first by an empty file of its own, so that the move replaces nothing of anyone else.
// False, with errno set and nothing moved, when the move is refused.
bool MoveAside(Output &out, Exchange &ex)
{
    char(&aside)[kTempSize] = out.aside;
    for (int attempt = 0;; attempt++) {
        NameTemp(aside, out.name);
        if (Reserve(aside))
            break;
        if (errno != EEXIST || attempt + 1 == kAttempts)
            return false;
    }
    ex.aside = Rename(out.name, aside);
    if (ex.aside)
        return true;
    int err = errno;
    remove(aside);
    errno = err;
    return err == ENOENT;
}

bool Put(const Output &out, Exchange &ex)
{
    ex.placed = Rename(Temp[out.slot], out.name);
    if (ex.placed)
        Forget(out.slot);
    return ex.placed;
}

void RemoveAsides(Output *const *outs, int n, const Exchange *ex)
{
    for (int i = 0; i < n; i++)
        if (ex[i].aside)
            remove(outs[i]->aside);
}

// Puts back an output's previous version, or takes away its new file where it had none;
// false, with errno set, where the previous version stays aside.
bool PutBack(const Output &out, const Exchange &ex)
{
    if (ex.aside && Rename(out.aside, out.name))
        return true;
    int err = errno;
    if (ex.placed)
        remove(out.name);
    errno = err;
    return !ex.aside;
}

// After a refused rename, every output is put back as it was, and the temporary files are
// removed. Returns the file to name: the one refused, with its errno kept, or, where a
// previous version could not be put back, the name it stays under, with that errno.
const char *Undo(Output *const *outs, int n, const Exchange *ex, const char *failed)
{
    int err = errno;
    for (int i = n - 1; i >= 0; i--) {
        if (!PutBack(*outs[i], ex[i])) {
            failed = outs[i]->aside;
            err = errno;
        }
        if (!ex[i].placed)
            RemoveTemp(outs[i]->slot);
    }
    errno = err;
    return failed;
}

// An entry is held while its output's temporary file is there, from its creation, which
// comes before the next output is opened, to its placing or removal.
int FreeSlot()
{
    for (int s = 0; s < kOutputs; s++)
        if (!Live[s])
            return s;
    return -1;
}

} // namespace

// The temporary file's creation sets errno, which the error takes.
Error OpenOutput(Output &out, const char *name)
{
    if (strlen(name) + kRandomLetters + strlen(kTempEnding) + 2 > kTempSize)
        return ErrnoError(name, ENAMETOOLONG);
    out = Output{name, FreeSlot(), nullptr, {}};
    if (out.slot < 0)
        return ErrnoError(name, EMFILE);
    CatchSignals();
    for (int attempt = 0; attempt < kAttempts; attempt++) {
        Guard guard;
        NameTemp(Temp[out.slot], name);
        out.file = CreateTemp(out.slot);
        if (out.file != nullptr)
            return Error{};
        if (Live[out.slot]) {
            int err = errno;
            RemoveTemp(out.slot);
            return ErrnoError(name, err);
        }
        if (errno != EEXIST)
            break;
    }
    int err = errno;
    Forget(out.slot);
    return ErrnoError(name, err);
}

Error FinishOutput(Output &out)
{
    bool ok = fflush(out.file) == 0 && !ferror(out.file);
    int err = ok ? 0 : errno != 0 ? errno : EIO;
    if (fclose(out.file) != 0 && ok)
        err = errno;
    out.file = nullptr;
    return ErrnoError(out.name, err);
}

// Another run placing its own outputs in the folder between two of these renames would leave
// one run's report beside the other's page, so a run with several outputs takes the lock of
// the folder first; a run with one output needs no lock, since its one rename is atomic. The
// wait comes before the guard, so that a signal meanwhile ends the run at once.
Error PlaceOutputs(Output *const *outs, int n)
{
    FolderLock lock(n > 1);
    Guard guard;
    const char *failed = nullptr;
    for (int i = 0; i < n && failed == nullptr; i++)
        if (InTheWay(outs[i]->name))
            failed = outs[i]->name;
    Exchange ex[kOutputs] = {};
    for (int i = 1; i < n && failed == nullptr; i++)
        if (!MoveAside(*outs[i], ex[i]) || !Put(*outs[i], ex[i]))
            failed = outs[i]->name;
    if (failed == nullptr && !Put(*outs[0], ex[0]))
        failed = outs[0]->name;
    if (failed == nullptr) {
        RemoveAsides(outs, n, ex);
        return Error{};
    }
    failed = Undo(outs, n, ex, failed);
    return ErrnoError(failed, errno);
}

void DiscardOutput(Output &out)
{
    if (out.file != nullptr) {
        int err = errno;
        fclose(out.file);
        out.file = nullptr;
        errno = err;
    }
    RemoveTemp(out.slot);
}
