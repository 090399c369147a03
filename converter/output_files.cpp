#include "converter/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace brix {

namespace {

std::vector<OutputFile*>& pending_files() {
    static std::vector<OutputFile*> files;
    return files;
}

void forget(OutputFile* file) {
    auto& files = pending_files();
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
}

// Where the file really goes: a symbolic link is followed, so that the link stays a link.
std::string resolved(const char* target) {
    struct stat info {};
    if (lstat(target, &info) == 0 && S_ISLNK(info.st_mode)) {
        char* real = realpath(target, nullptr);
        if (real) {
            std::string out = real;
            std::free(real);
            return out;
        }
    }
    return target;
}

std::string directory_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::create(const char* target) {
    discard();
    target_ = resolved(target);
    struct stat info {};
    bool exists = stat(target_.c_str(), &info) == 0;
    // A file the user may not write stays as it is, as it would if it were opened for writing.
    if (exists && (S_ISDIR(info.st_mode) || access(target_.c_str(), W_OK) != 0)) return false;
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe: nothing to replace, nothing to leave behind.
        temporary_.clear();
        fd_ = open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return fd_ >= 0;
    }
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = directory_of(target_) + ".brix-" + std::to_string(getpid()) + "-" +
                     std::to_string(counter++);
        fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) break;
        if (errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        return false;
    }
    pending_ = true;
    pending_files().push_back(this);
    return true;
}

bool OutputFile::write_and_close(const std::uint8_t* data, std::size_t size) {
    if (fd_ < 0) return false;
    bool ok = true;
    while (size > 0) {
        ssize_t n = write(fd_, data, std::min<std::size_t>(size, 1u << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    if (close(fd_) != 0) ok = false;
    fd_ = -1;
    return ok;
}

bool OutputFile::commit() {
    if (!pending_) return true;
    // The old file goes first: replacing it within the rename makes some file systems (ext4)
    // write the new file's data out at once, which holds the program up for the disk.
    unlink(target_.c_str());
    bool ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) unlink(temporary_.c_str());
    pending_ = false;
    forget(this);
    return ok;
}

void OutputFile::discard() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (pending_) {
        unlink(temporary_.c_str());
        pending_ = false;
        forget(this);
    }
}

void discard_pending_outputs() {
    auto files = pending_files();
    for (OutputFile* file : files) file->discard();
}

} // namespace brix
