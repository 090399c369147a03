#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace files {

bool read_whole_file(const char* path, std::size_t limit, WholeFile* file) {
    file->bytes.clear();
    file->cut = false;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    // A regular file says how large it is, which saves growing the buffer; one that grows
    // meanwhile is read on to its end all the same.
    struct stat info {};
    std::size_t room = 1 << 16;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        room = static_cast<std::size_t>(info.st_size) + 1;
    // One byte past the limit tells whether the file goes on.
    const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
    std::vector<std::uint8_t>& bytes = file->bytes;
    bytes.resize(std::min(room, most));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got == most) break;
            bytes.resize(std::min(bytes.size() * 2, most));
        }
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int failure = errno;
            close(fd);
            bytes.clear();
            errno = failure;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    file->cut = got > limit;
    bytes.resize(std::min(got, limit));
    return true;
}

} // namespace files
