// Output files as a Unix tool writes them: whole or not at all, through symbolic links, in place
// into FIFOs and devices, with the permissions of the file replaced. Every case runs twice: with
// the unnamed file that is linked in, and with the named one that stands in where a file system
// cannot hold an unnamed file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/output_file.h"
#include "support/files.h"

namespace {

using testing_support::folder_entries;
using testing_support::is_symbolic_link;
using testing_support::permissions_of;
using testing_support::read_text;
using testing_support::TempDir;
using Names = std::vector<std::string>;

class OutputFile : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        files::use_named_files_for_testing(GetParam());
        old_mask_ = umask(022);
    }
    void TearDown() override {
        files::use_named_files_for_testing(false);
        umask(old_mask_);
    }

public: // for the cases' own preparations
    const std::string& folder() const { return dir_->path(); }
    std::string at(const std::string& name) const { return folder() + "/" + name; }
    void put(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        dir_->write(name, {text.begin(), text.end()});
        chmod(at(name).c_str(), mode);
    }
    void link(const std::string& name, const std::string& target) const {
        ASSERT_EQ(symlink(target.c_str(), at(name).c_str()), 0);
    }
    unsigned mode_of(const std::string& name) const { return permissions_of(at(name)); }
    bool is_link(const std::string& name) const { return is_symbolic_link(at(name)); }

protected:
    // Writes "new" into the output named `name` and commits it.
    bool write_new(const std::string& name) const {
        files::OutputFile file;
        return file.open(at(name)) && file.write("new", 3) && file.commit();
    }

    std::unique_ptr<TempDir> dir_ = std::make_unique<TempDir>();
    mode_t old_mask_ = 0;
};

TEST_P(OutputFile, TakesItsPlaceWhole) {
    const struct {
        const char* what;
        std::function<void(OutputFile&)> prepare;
        const char* written;        // the name the test writes to
        const char* holds_new;      // where "new" lands
        mode_t mode;                // its permissions after
        Names entries;              // the folder after, nothing else
        const char* link = nullptr; // a name that must still be a symbolic link
    } cases[] = {
        {"a new file takes the usual permissions", [](OutputFile&) {}, "out", "out", 0644, {"out"}},
        {"a replaced file keeps its permissions",
         [](OutputFile& t) { t.put("out", "old", 0640); },
         "out",
         "out",
         0640,
         {"out"}},
        {"a link to a file stays a link, the file is replaced",
         [](OutputFile& t) {
             t.put("real", "old", 0600);
             t.link("out", "real");
         },
         "out",
         "real",
         0600,
         {"out", "real"},
         "out"},
        {"a link to a file not made yet makes it",
         [](OutputFile& t) {
             mkdir(t.at("sub").c_str(), 0755);
             t.link("out", "sub/made");
         },
         "out",
         "sub/made",
         0644,
         {"out", "sub"},
         "out"},
        {"links in a chain, relative to their own folders",
         [](OutputFile& t) {
             mkdir(t.at("sub").c_str(), 0755);
             t.put("real", "old", 0604);
             t.link("sub/second", "../real");
             t.link("out", "sub/second");
         },
         "out",
         "real",
         0604,
         {"out", "real", "sub"},
         "sub/second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir_ = std::make_unique<TempDir>();
        c.prepare(*this);
        ASSERT_TRUE(write_new(c.written)) << std::strerror(errno);
        EXPECT_EQ(read_text(at(c.holds_new)), "new");
        EXPECT_EQ(mode_of(c.holds_new), c.mode);
        EXPECT_EQ(folder_entries(folder()), c.entries);
        if (c.link) {
            EXPECT_TRUE(is_link(c.link));
        }
    }
}

TEST_P(OutputFile, AFifoOrADeviceIsWrittenInPlace) {
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
    link("null", "/dev/null");
    std::string heard;
    std::thread reader([&] { heard = read_text(at("pipe")); });
    files::OutputFile file;
    ASSERT_TRUE(file.open(at("pipe")));
    EXPECT_TRUE(file.in_place());
    ASSERT_TRUE(file.write("streamed", 8));
    ASSERT_TRUE(file.commit());
    reader.join();
    EXPECT_EQ(heard, "streamed");
    EXPECT_TRUE(write_new("null"));
    EXPECT_TRUE(is_link("null"));
    EXPECT_EQ(folder_entries(folder()), (Names{"null", "pipe"}));
}

TEST_P(OutputFile, WhatCannotBeWrittenIsRefused) {
    mkdir(at("folder").c_str(), 0755);
    put("kept", "old", 0444);
    link("loop", "loop");
    const struct {
        const char* what;
        const char* name;
        int error;
    } cases[] = {
        {"a folder", "folder", EISDIR},
        {"a missing folder", "no/such/out", ENOENT},
        {"a link that points at itself", "loop", ELOOP},
        {"a file the user may not write", "kept", EACCES},
    };
    for (const auto& c : cases) {
        if (c.error == EACCES && geteuid() == 0) continue; // root may write any file
        files::OutputFile file;
        EXPECT_FALSE(file.open(at(c.name))) << c.what;
        EXPECT_EQ(errno, c.error) << c.what;
    }
    EXPECT_EQ(read_text(at("kept")), "old");
    EXPECT_EQ(folder_entries(folder()), (Names{"folder", "kept", "loop"}));
}

// Sets or clears the immutable flag of a folder, which refuses every change, to root as well;
// false where the file system or the process cannot.
bool make_immutable(const std::string& folder, bool immutable) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) close(fd);
    return done;
}

TEST_P(OutputFile, AFailedCommitLeavesTheOldFileAsItWas) {
    for (bool old_file : {true, false}) {
        SCOPED_TRACE(old_file ? "a file to replace" : "no file there");
        dir_ = std::make_unique<TempDir>();
        if (old_file) put("out", "old", 0640);
        files::OutputFile file;
        ASSERT_TRUE(file.open(at("out")));
        ASSERT_TRUE(file.write("new", 3));
        if (!make_immutable(folder(), true)) GTEST_SKIP() << "no immutable folders here";
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(errno, EPERM);
        ASSERT_TRUE(make_immutable(folder(), false));
        if (old_file) {
            EXPECT_EQ(read_text(at("out")), "old");
            EXPECT_EQ(mode_of("out"), 0640u);
        }
        // A named file cannot be removed from a folder that refuses every change.
        if (!GetParam()) {
            EXPECT_EQ(folder_entries(folder()), old_file ? Names{"out"} : Names{});
        }
    }
}

TEST_P(OutputFile, WhatIsNotCommittedLeavesNothing) {
    put("out", "old");
    {
        files::OutputFile dropped;
        ASSERT_TRUE(dropped.open(at("out")));
        ASSERT_TRUE(dropped.write("new", 3));
        files::OutputFile discarded;
        ASSERT_TRUE(discarded.open(at("other")));
        discarded.discard();
    }
    // A program that ends without committing, by exit or by a signal that ends it.
    for (int signal_number : {0, SIGINT, SIGTERM}) {
        pid_t child = fork();
        if (child == 0) {
            files::remove_unfinished_on_signals();
            files::OutputFile file;
            if (!file.open(at("out")) || !file.write("new", 3)) _exit(2);
            if (signal_number != 0) raise(signal_number);
            std::exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (signal_number == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        }
    }
    EXPECT_EQ(read_text(at("out")), "old");
    EXPECT_EQ(folder_entries(folder()), (Names{"out"}));
}

// Killed outright, a program cannot tidy up: only the unnamed file goes with it.
TEST(OutputFileUnnamed, NothingIsLeftWhenTheProgramIsKilled) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        files::OutputFile file;
        if (!file.open(dir.path() + "/out") || !file.write("new", 3)) _exit(2);
        if (::write(ready[1], "x", 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(folder_entries(dir.path()), Names{});
}

INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, OutputFile, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "named" : "unnamed"; });

} // namespace
