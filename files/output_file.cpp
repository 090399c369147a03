#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace files {

namespace {

bool named_for_testing = false;

// The unfinished named files, where a signal handler can reach them without allocating: each a
// name in a folder held open.
struct Slot {
    volatile std::sig_atomic_t used;
    int folder;
    char name[NAME_MAX + 1];
};
constexpr int slot_count = 16;
Slot slots[slot_count];

void remove_unfinished() {
    for (Slot& slot : slots) {
        if (!slot.used) continue;
        unlinkat(slot.folder, slot.name, 0);
        slot.used = 0;
    }
}

int keep_name(int folder, const std::string& name) {
    static const bool removed_at_exit = std::atexit(remove_unfinished) == 0;
    (void)removed_at_exit;
    if (name.size() > NAME_MAX) return -1;
    for (int i = 0; i < slot_count; ++i) {
        if (slots[i].used) continue;
        slots[i].folder = folder;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst); // the name is whole before it counts
        slots[i].used = 1;
        return i;
    }
    return -1;
}

void forget_name(int slot) {
    if (slot >= 0) slots[slot].used = 0;
}

extern "C" void remove_and_end(int number) {
    remove_unfinished();
    // The handler was reset to the default on entry: the signal, held until the handler returns,
    // then ends the program as it would have.
    raise(number);
}

constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// The folder part of a path, with its slash; empty for the current folder.
std::string folder_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows symbolic links from `path` to the name they end at, which need not exist yet (a link
// may point at a file still to be made). False, with errno set, on a loop or an unreadable link.
bool follow_links(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::string target(PATH_MAX, '\0');
        ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return false;
        if (static_cast<std::size_t>(length) >= target.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder.
        path = target[0] == '/' ? target : folder_of(path) + target;
    }
    errno = ELOOP;
    return false;
}

// A name for another file beside `name`: hidden, and telling whose it is.
std::string spare_name(const std::string& name) {
    static unsigned counter = 0;
    return "." + name.substr(0, 64) + "." + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + ".part";
}

mode_t mode_of_new_files() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool write_all(int fd, const void* data, std::size_t size) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // At most 1 GB a call: larger writes are cut short by the kernel anyway.
        ssize_t n = ::write(fd, at, size < (1u << 30) ? size : (1u << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::open(const std::string& path) {
    discard();
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        // A FIFO, a device or a socket: nothing to replace, and a reader may be waiting.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) return false;
        state_ = State::in_place;
        return true;
    }
    std::string target = path;
    if (!follow_links(target)) return false;
    // A file the user may not write stays as it is, as it would if it were opened for writing.
    if (exists && access(target.c_str(), W_OK) != 0) return false;
    const mode_t mode = exists ? info.st_mode & 07777 : mode_of_new_files();
    // Everything else happens in the folder as it is now, whatever its name becomes.
    const std::string folder = folder_of(target);
    name_ = target.substr(folder.size());
    if (name_.empty()) {
        errno = EISDIR;
        return false;
    }
    folder_ = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) return false;
    if (open_unnamed(mode) || open_named(mode)) return true;
    discard();
    return false;
}

bool OutputFile::open_unnamed(mode_t mode) {
    if (named_for_testing) return false;
    fd_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    // It is linked in through its name under /proc, which must be there.
    if (access(("/proc/self/fd/" + std::to_string(fd_)).c_str(), F_OK) != 0) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    fchmod(fd_, mode);
    state_ = State::unnamed;
    return true;
}

// Where the file system holds no unnamed file (or /proc is missing): a hidden name beside the
// target, removed again when the program exits or (see remove_unfinished_on_signals) is stopped.
bool OutputFile::open_named(mode_t mode) {
    SignalsHeld held; // no stop between making the name and noting it
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = spare_name(name_);
        fd_ = openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        return false;
    }
    fchmod(fd_, mode);
    slot_ = keep_name(folder_, temporary_);
    state_ = State::named;
    return true;
}

bool OutputFile::write(const void* data, std::size_t size) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    return write_all(fd_, data, size);
}

bool OutputFile::link_unnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
    // A file has the name: the new one gets a name of its own, then takes the old one's in a
    // single rename.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = spare_name(name_);
        if (linkat(AT_FDCWD, self.c_str(), folder_, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0)
            break;
        if (errno != EEXIST) return false;
        temporary_.clear();
    }
    if (temporary_.empty()) return false;
    if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0) return true;
    int failure = errno;
    unlinkat(folder_, temporary_.c_str(), 0);
    errno = failure;
    return false;
}

bool OutputFile::commit() {
    bool ok = false;
    int failure = 0;
    switch (state_) {
    case State::closed: errno = EBADF; return false;
    case State::in_place: ok = close(fd_) == 0; break;
    case State::unnamed: {
        SignalsHeld held; // linked and renamed, or neither
        ok = link_unnamed();
        failure = errno;
        if (close(fd_) != 0 && ok) {
            ok = false; // linked, but the file system says not all of it was written
            failure = errno;
        }
        break;
    }
    case State::named: {
        SignalsHeld held;
        ok = close(fd_) == 0 && renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0;
        failure = errno;
        if (!ok) unlinkat(folder_, temporary_.c_str(), 0);
        forget_name(slot_);
        break;
    }
    }
    fd_ = -1;
    state_ = State::closed;
    discard();
    if (!ok && failure != 0) errno = failure;
    return ok;
}

void OutputFile::discard() {
    int saved = errno;
    if (fd_ >= 0) close(fd_);
    if (state_ == State::named) {
        unlinkat(folder_, temporary_.c_str(), 0);
        forget_name(slot_);
    }
    if (folder_ >= 0) close(folder_);
    fd_ = -1;
    folder_ = -1;
    slot_ = -1;
    temporary_.clear();
    name_.clear();
    state_ = State::closed;
    errno = saved;
}

SignalsHeld::SignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int number : ending_signals) sigaddset(&ending, number);
    pthread_sigmask(SIG_BLOCK, &ending, &saved_);
}

SignalsHeld::~SignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void remove_unfinished_on_signals() {
    for (int number : ending_signals) {
        struct sigaction old {};
        sigaction(number, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue; // as under nohup: still ignored
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = remove_and_end;
        action.sa_flags = SA_RESETHAND;
        sigaction(number, &action, nullptr);
    }
}

void use_named_files_for_testing(bool named) {
    named_for_testing = named;
}

} // namespace files
