#include "web/error_line.h"

#include <cstdio>
#include <cstdlib>

#include "pc/machine.h"
#include "player/app/dos_program.h"

namespace web {

namespace {

std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" \n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \n") - first + 1);
}

} // namespace

std::string error_line(int number) {
    // The player prints the message on a machine of its own, whose console is a file read back.
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* capture = open_memstream(&text, &length);
    if (!capture) return "";
    {
        pc::Machine machine;
        machine.set_console_file(capture);
        const korvan::DosProgram program(machine);
        try {
            program.korerror(number);
        } catch (const korvan::FatalError&) {}
    }
    std::fclose(capture);
    std::string line = trimmed(std::string(text, length));
    std::free(text);
    return line;
}

} // namespace web
