#include "pc/cpu.h"

namespace pc::cpu::detail {

std::mutex& processor_lock() {
    static std::mutex lock;
    return lock;
}

} // namespace pc::cpu::detail
