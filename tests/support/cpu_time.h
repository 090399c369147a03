// Processor time this process has used, for benchmarks and tools that compare speeds.
#pragma once

#include <ctime>

namespace testing_support {

inline double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace testing_support
