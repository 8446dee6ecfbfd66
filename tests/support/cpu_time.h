// The processor time the test process has used so far, for tests that
// check a path costs (next to) nothing.
#pragma once

#include <cstdint>
#include <ctime>

inline uint64_t ProcessCpuNanoseconds(void)
{
    struct timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}
