// What a folder holds, for the inputs that are found there by their names; a name is a path
// from the current directory.
#ifndef TALLIVOX_DIR_H
#define TALLIVOX_DIR_H

#include <cstdint>
#include <string>
#include <vector>

// Whether there is an entry of that name. One that cannot be looked at
// counts as there, so that its reading tells why it cannot be read.
bool InFolder(const char *name);
// The size in bytes of the file of that name, 0 where it cannot be told.
uint64_t SizeInFolder(const char *name);
// Sets names to those of the entries of folder, "" for the current directory, as UTF-8, but
// for "." and ".."; returns 0 or an errno value.
int ListFolder(const std::string &folder, std::vector<std::string> &names);

#endif
