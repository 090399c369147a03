// An output file written the way a Unix tool writes one. A regular file (or a new one) is written
// unnamed beside its place and linked in only when complete, so that a run killed at any point
// leaves nothing behind and a failure leaves the old file as it was; the new file keeps the old
// one's permissions. A symbolic link is followed to where it points and stays a link. A FIFO or
// a device is written in place, as it comes.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>

namespace files {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile(); // discards what was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the file that will take `path`'s place. False, with errno set, when it cannot be
    // written: a folder, a file the user may not write, a folder that does not let a file in.
    bool open(const std::string& path);
    // Where the bytes go while the file is open.
    int fd() const { return fd_; }
    // True for a FIFO or a device: written as it comes, with nothing to commit or discard.
    bool in_place() const { return state_ == State::in_place; }

    // Writes all the bytes, going on after interruptions; false, with errno set, when the file
    // takes fewer (a full disk, a closed pipe).
    bool write(const void* data, std::size_t size);

    // Gives the complete file its name, in place of any file that had it, and closes it. False,
    // with errno set, when that fails: the old file is then as it was and nothing new is left.
    bool commit();
    // Closes the file; what was written is gone (an output written in place keeps it).
    void discard();

private:
    enum class State { closed, unnamed, named, in_place };
    bool open_unnamed(mode_t mode);
    bool open_named(mode_t mode);
    bool link_unnamed();

    State state_ = State::closed;
    int fd_ = -1;
    int folder_ = -1;       // the folder of the file's place, symbolic links followed
    std::string name_;      // the file's name there
    std::string temporary_; // a name of the file's own there until it is committed
    int slot_ = -1;         // where that name is kept for removal at exit or by a signal
};

// Writes all the bytes to `fd`, going on after interruptions; false, with errno set, when it
// takes fewer.
bool write_all(int fd, const void* data, std::size_t size);

// Blocks the signals that end a program from a terminal (interrupt, quit, termination, hang-up)
// while it lives, so that a group of outputs is committed whole; a signal that came meanwhile
// takes effect at the end.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

// For a program that lets those signals end it: unfinished named files (where the file system
// cannot hold an unnamed one) are removed before it ends by the signal. Removal at a normal exit
// is always done.
void remove_unfinished_on_signals();

// Only for tests: named files beside the target even where unnamed ones can be made.
void use_named_files_for_testing(bool named);

} // namespace files
