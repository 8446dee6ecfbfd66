// The statistics counters of the simulated 1-gigabit controller: the
// 32-bit registers 0x4000-0x413C (a 64-bit counter is a low / high pair)
// clear when read. They start from the adapter's registers.txt (a counter
// the file holds counts from its value) and SimFw1CountStatistic adds to
// one, standing in for the frames and events the hardware counts.
#pragma once

#include <cstdint>

struct SimDevice;
struct SimFw1;

#define SIM_FW1_STATS_FIRST 0x4000u
#define SIM_FW1_STATS_LAST 0x413Cu

bool SimFw1StatsRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1StatsWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// What tests drive: Count added to the counter register at Offset (a 64-bit
// count spills into the register above when Offset is a pair's low one).
void SimFw1CountStatistic(SimDevice *device, uint32_t Offset, uint64_t Count, bool Pair);
