// Scratch folders and whole files, for tests that write inputs and read outputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A directory of its own under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes the file and gives its full name.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& contents) const;

private:
    std::string path_;
};

std::vector<std::uint8_t> read_file(const std::string& path);
// Writes the whole file; false when that fails.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& contents);
// The same, as text (empty when the file cannot be read).
std::string read_text(const std::string& path);
bool file_exists(const std::string& path);
// The permission bits of the file a path leads to (0 when there is none).
unsigned permissions_of(const std::string& path);
// Whether the path itself is a symbolic link.
bool is_symbolic_link(const std::string& path);
// The names in a folder, hidden ones too, in order: what a run left there shows in a comparison.
std::vector<std::string> folder_entries(const std::string& path);

} // namespace testing_support
