// A measure that runs once and reports the time it took itself.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

template <class F>
void add_run_once(const std::string& name, F f) {
    benchmark::RegisterBenchmark(name.c_str(), f)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace bench
