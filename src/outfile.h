// What the system does for the run's temporary output files: their exclusive creation, the
// renames that place them, the lock of their folder while they are placed, and their removal
// when a signal ends the run.
#ifndef TALLIVOX_OUTFILE_H
#define TALLIVOX_OUTFILE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The report and the page can be open at the same time.
constexpr int kOutputs = 2;
constexpr size_t kTempSize = 64;

// The temporary files that exist, for the signal handler to remove. A name is complete
// before its entry is marked live, and it is written again only after the mark is cleared.
extern char Temp[kOutputs][kTempSize];
extern std::atomic<bool> Live[kOutputs];

uint64_t ProcessId();
// Has the signals that end a run remove its temporary files first; the first call only.
void CatchSignals();
// Holds the signals back while a temporary file and its entry in the table change together;
// guards nest.
struct Guard {
    Guard();
    ~Guard();
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;
    // What the system needs to restore when the guard ends: a signal mask, at most as large as
    // glibc's.
    alignas(std::max_align_t) unsigned char saved[128];
};
// Creates the temporary file of the entry slot, named already, and opens it for writing;
// nullptr, with errno set, when it cannot.
FILE *CreateTemp(int slot);
// Writes n bytes of text to a file that CreateTemp opened, with the system's line ends;
// false, with errno set, when a write fails.
bool WriteLines(FILE *file, const char *text, size_t n);
// An empty file that holds a name for the run; false, with errno set, where the name is taken.
bool Reserve(const char *name);
// Renames from to to, replacing a file there; false, with errno set, when refused.
bool Rename(const char *from, const char *to);
// How long a run waits for the lock of its folder before it places its outputs without it:
// far longer than another run takes to place its own, short enough that a lock that some other
// program holds cannot stop the run.
constexpr int kLockWaitMs = 5000;

// The current folder, where the outputs lie, locked against other runs that place their
// outputs there, while it lives, if wanted. The wait lets signals through. Where the folder
// cannot be locked, or its lock stays taken for kLockWaitMs, it is not held; errno is kept.
struct FolderLock {
    explicit FolderLock(bool wanted);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    intptr_t held; // the system's handle of the lock, or -1
};
// A directory in an output's place would be moved aside as a file is, or refused with a
// reason that names the move; it is looked for before any output is placed, and errno
// becomes what a rename over it sets.
bool InTheWay(const char *name);

#endif
