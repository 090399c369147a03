#include "web/error_line.h"

#include <cstdio>
#include <cstdlib>

#include "pc/machine.h"
#include "player/app/korerror.h"

namespace web {

namespace {

struct Reported {};

void stop_before_exit(std::int32_t) {
    throw Reported{};
}

std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" \n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \n") - first + 1);
}

} // namespace

std::string error_line(int number) {
    // The message goes to the console, which goes to a file that is read back.
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* capture = open_memstream(&text, &length);
    if (!capture) return "";
    pc::Machine& machine = pc::machine();
    bool on_screen = machine.console_on_screen();
    machine.set_console_on_screen(false);
    machine.set_console_file(capture);
    korvan::set_korerror_hook(stop_before_exit);
    try {
        korvan::korerror(number);
    } catch (const Reported&) {}
    korvan::set_korerror_hook(nullptr);
    machine.set_console_file(stdout);
    machine.set_console_on_screen(on_screen);
    std::fclose(capture);
    std::string line = trimmed(std::string(text, length));
    std::free(text);
    return line;
}

} // namespace web
