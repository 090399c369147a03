// Runs a built program as a child process and collects what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
    int status = -1; // the exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` in the directory `cwd`, with nothing on standard input.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& cwd);

} // namespace testing_support
