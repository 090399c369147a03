// brix run as a program in a scratch folder of its own, and the texts it prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_program.h"

namespace converter_tests {

inline const std::string banner = "brix - GIF/LBM/PCX/TGA to RAW + PAL converter  Version 1.00\n"
                                  "Pixels to 8-bit RAW, colours to a 6-bit VGA palette (PAL)\n\n";

inline std::string error_frame(const std::string& message) {
    return "[ERROR]: " + message + "...\n\n";
}

class BrixProgram : public ::testing::Test {
protected:
    testing_support::ProgramRun brix(const std::vector<std::string>& arguments) {
        return testing_support::run_program(std::string(BIN_DIR) + "/brix", arguments, dir.path());
    }
    std::string at(const std::string& name) const { return dir.path() + "/" + name; }
    testing_support::TempDir dir;
};

} // namespace converter_tests
