// What the benchmarks' verdicts measure: the CPU time of the calling thread,
// which a loaded machine does not stretch as it stretches wall-clock time.
#pragma once

#include <time.h>

namespace vexio_bench {

inline double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The verdicts of the benchmarks other than the live data path (main is in
// media_bench.cpp): each prints its figures and returns 0 when its target is
// met, 1 otherwise.
int AlarmPathVerdict(int rounds);

}  // namespace vexio_bench
