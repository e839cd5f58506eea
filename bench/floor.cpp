// The floor of tallivox's own I/O in one process, a yardstick of bench/run.sh: reads the data
// base, writes a new file of the report's size and renames it over the file that its run before
// left, as tallivox replaces its report: floor [--reserve] DATABASE BYTES FILE. With --reserve
// the new file's disk space is reserved before it is written, as tallivox reserves its outputs'.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Bytes read and written at a time, as `dd bs=1M` would.
constexpr size_t kBlock = 1 << 20;
// The new file's name is FILE with this after it.
constexpr const char *kNewEnding = ".new";

int Fail(const char *file)
{
    fprintf(stderr, "floor: %s: %s\n", file, strerror(errno));
    return 1;
}

// A block of kBlock bytes.
using Block = std::unique_ptr<char, decltype(&free)>;

// Reads the file to its end into block, again and again; false, with errno set, on an error.
bool ReadThrough(const char *name, const Block &block)
{
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd == -1)
        return false;
    ssize_t n;
    do
        n = read(fd, block.get(), kBlock);
    while (n > 0 || (n < 0 && errno == EINTR));
    int err = errno;
    close(fd);
    errno = err;
    return n == 0;
}

// Writes bytes bytes of block, over and over, to a new file, with its space reserved first if
// asked and where the file system can; false, with errno set, on an error.
bool WriteNew(const char *name, uint64_t bytes, bool reserve, const Block &block)
{
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd == -1)
        return false;
    if (reserve)
        fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
    bool ok = true;
    for (uint64_t left = bytes; ok && left > 0;) {
        size_t want = left < kBlock ? static_cast<size_t>(left) : kBlock;
        ssize_t n = write(fd, block.get(), want);
        if (n > 0)
            left -= static_cast<uint64_t>(n);
        else if (n == 0)
            errno = EIO;
        ok = n > 0 || (n < 0 && errno == EINTR);
    }
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    errno = err;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    bool reserve = argc > 1 && strcmp(argv[1], "--reserve") == 0;
    argc -= reserve;
    argv += reserve;
    char *end = nullptr;
    unsigned long long bytes = argc == 4 ? strtoull(argv[2], &end, 10) : 0;
    if (argc != 4 || end == argv[2] || *end != '\0') {
        fputs("usage: floor [--reserve] DATABASE BYTES FILE\n", stderr);
        return 2;
    }
    // Zeroed pages, which the system fills only as the reading first uses them.
    Block block(static_cast<char *>(calloc(kBlock, 1)), free);
    if (block == nullptr)
        return Fail("memory");
    std::string fresh = std::string(argv[3]) + kNewEnding;
    if (!ReadThrough(argv[1], block))
        return Fail(argv[1]);
    if (!WriteNew(fresh.c_str(), bytes, reserve, block))
        return Fail(fresh.c_str());
    if (rename(fresh.c_str(), argv[3]) != 0)
        return Fail(argv[3]);
    return 0;
}
