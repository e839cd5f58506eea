// Positional reads of an open file, which several threads may make at once.
#ifndef TALLIVOX_READAT_H
#define TALLIVOX_READAT_H

#include <cstdint>
#include <cstdio>

// Reads up to n bytes at offset, fewer only at the end of the file; returns the bytes read,
// or -1 with errno set on a read error. The stream's own position and buffer are not used.
long ReadAt(FILE *in, uint64_t offset, char *buffer, size_t n);
// The size of the file, or 0 when it has none to tell (a pipe, a file of /proc).
uint64_t FileSize(FILE *in);
// Whether the file can be read at offsets: a pipe or a terminal cannot.
bool Positional(FILE *in);
// An unnamed temporary file holding the rest of in, open for reading at offsets; nullptr,
// with errno set, when in cannot be read or the copy cannot be made.
FILE *Spooled(FILE *in);

#endif
