#include "pc/dos.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "pc/shell.h"

namespace dos {

namespace {
// Long enough that a polling key loop costs next to nothing. The host ends the wait early when a
// key comes or the interrupt has news for the loop (a finished row), so nothing waits this long.
constexpr int kbhit_wait_ms = 50;
} // namespace

int Platform::console_printf(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        va_end(args);
        return length;
    }
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    console_write(std::string_view(text.data(), static_cast<std::size_t>(length)));
    return length;
}

bool Platform::kbhit() const {
    return machine_.keyboard.hit(kbhit_wait_ms);
}

int Platform::getch() const {
    return machine_.keyboard.get();
}

const char* Platform::getenv(std::string_view name) const {
    for (const std::string& entry : machine_.environment) {
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=')
            return entry.c_str() + name.size() + 1;
    }
    return nullptr;
}

int Platform::spawn_shell() const {
    return pc::run_shell(machine_.shell);
}

} // namespace dos
