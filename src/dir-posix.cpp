// What a folder holds, through POSIX's calls.
#include "dir.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

// Looks names up with stat and lists folders with readdir. Only ENOENT and ENOTDIR make a name
// missing, so one refused with EACCES still counts as there.
bool InFolder(const char *name)
{
    struct stat st;
    return stat(name, &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

uint64_t SizeInFolder(const char *name)
{
    struct stat st;
    return stat(name, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

int ListFolder(const std::string &folder, std::vector<std::string> &names)
{
    names.clear();
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return errno;
    int err = 0;
    for (;;) {
        // readdir gives null both at the end and on failure; only an errno cleared before each
        // call tells them apart.
        errno = 0;
        const dirent *entry = readdir(dir);
        if (entry == nullptr) {
            err = errno;
            break;
        }
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // Holds the error taken in the loop, as closedir may change errno.
    return err;
}
