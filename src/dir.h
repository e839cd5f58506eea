// What the current directory holds, for the inputs that are found there by their names.
#ifndef TALLIVOX_DIR_H
#define TALLIVOX_DIR_H

#include <cstdint>
#include <string>
#include <vector>

// Whether the current directory has an entry of that name. One that cannot be looked at
// counts as there, so that its reading tells why it cannot be read.
bool InFolder(const char *name);
// The size in bytes of the current directory's file of that name, 0 where it cannot be told.
uint64_t SizeInFolder(const char *name);
// Sets names to those of the current directory's entries, as UTF-8, but for "." and "..";
// returns 0 or an errno value.
int ListFolder(std::vector<std::string> &names);

#endif
