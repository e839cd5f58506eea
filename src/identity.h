// The opening of an input file, and its identity as the system keeps it, by which a run tells
// that a file was written to while it read it.
#ifndef TALLIVOX_IDENTITY_H
#define TALLIVOX_IDENTITY_H

#include <cstdint>
#include <cstdio>

// Which file it is (its device or volume and its number there), its size and the time of its
// last change, to the nanosecond where the system keeps it so.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t number = 0;
    uint64_t size = 0;
    int64_t changed = 0;
    int64_t changedNanoseconds = 0;
};

// Opens the file of this UTF-8 name to read its bytes as they are, or returns nullptr with
// errno set.
FILE *OpenInput(const char *name);
// Sets identity to that of the open file; returns 0 or the errno value of what failed.
int IdentityOf(FILE *in, FileIdentity &identity);
// 0 where the open file's identity is still identity, EIO where it is not, or the errno value
// of what failed.
int Unchanged(FILE *in, const FileIdentity &identity);

#endif
