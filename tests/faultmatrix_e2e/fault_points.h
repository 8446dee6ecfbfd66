// The fault points of an update's fault matrix, the same for every family:
// a fault switch and the erase or write it hits; every erase of the update,
// and of its writes (far too many for one ASan run each) the first, the last
// and one drawn from each of a number of equal ranges between them by a
// fixed-seed generator, so the set is spread evenly, the same on every run,
// and a failing point is replayed by its test name (the step number).
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace faultmatrix {

constexpr uint32_t kWriteSeed = 52;

struct FaultPoint {
    const char *kind; // the fault switch
    uint32_t step;    // the erase or write it hits, counted from 1
};

inline void PrintTo(const FaultPoint &Point, std::ostream *Out) { *Out << Point.kind << " at step " << Point.step; }

inline std::string PointName(const ::testing::TestParamInfo<FaultPoint> &Info)
{
    std::string name;
    for (const char *c = Info.param.kind; *c != '\0'; c++) {
        if (*c != '_') {
            name += *c;
        }
    }
    return name + "_Step" + std::to_string(Info.param.step);
}

// Every step from 1 to Count.
inline std::vector<FaultPoint> EveryStep(const char *Kind, uint32_t Count)
{
    std::vector<FaultPoint> points;
    for (uint32_t step = 1; step <= Count; step++) {
        points.push_back({Kind, step});
    }
    return points;
}

// The first and the last of Count steps, and one step of each of Strata
// equal ranges between them.
inline std::vector<FaultPoint> SpreadSteps(const char *Kind, uint32_t Count, uint32_t Strata)
{
    std::mt19937 generator(kWriteSeed);
    std::vector<FaultPoint> points = {{Kind, 1}};
    const uint32_t inner = Count - 2; // steps 2 .. Count - 1
    for (uint32_t stratum = 0; stratum < Strata; stratum++) {
        const uint32_t low = 2 + inner * stratum / Strata;
        const uint32_t high = 2 + inner * (stratum + 1) / Strata; // exclusive
        points.push_back({Kind, low + static_cast<uint32_t>(generator() % (high - low))});
    }
    points.push_back({Kind, Count});
    return points;
}

} // namespace faultmatrix
