// What the tests of simulated 10-gigabit adapters look at on a device: the
// simulated device of an adapter by its bus, and the register writes one
// step made on it (the adapter logs them with register_write_log = yes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_fw10.h"

inline SimDevice *TeskSimDevice(uint8_t Bus)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bus == Bus) {
            return SimDeviceOf(adapter);
        }
    }
    return nullptr;
}

template <typename Step>
std::vector<SimFw10RegisterWrite> TeskWritesOf(uint8_t Bus, Step &&Run)
{
    const size_t before = SimFw10RegisterWrites(TeskSimDevice(Bus)).size();
    Run();
    const auto all = SimFw10RegisterWrites(TeskSimDevice(Bus));
    return std::vector<SimFw10RegisterWrite>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

// The same without the writes of PHY register access (the MDIO master's
// command and data registers, and the software semaphore and
// software/firmware sync taken around each access): the PHY traffic of a
// step (a detection reading PHY registers) is checked at the PHY, not among
// the MAC's register effects.
template <typename Step>
std::vector<SimFw10RegisterWrite> TeskMacWritesOf(uint8_t Bus, Step &&Run)
{
    constexpr uint32_t kPhyAccess[] = {0x425C, 0x4260, 0x10140, 0x10160};
    std::vector<SimFw10RegisterWrite> writes;
    for (const SimFw10RegisterWrite &write : TeskWritesOf(Bus, Run)) {
        if (std::find(std::begin(kPhyAccess), std::end(kPhyAccess), write.offset) == std::end(kPhyAccess)) {
            writes.push_back(write);
        }
    }
    return writes;
}

// The writes as "offset=value" pairs, for a failure message.
inline std::string TeskDescribeWrites(const std::vector<SimFw10RegisterWrite> &Writes)
{
    std::string text;
    for (const SimFw10RegisterWrite &w : Writes) {
        char line[40];
        std::snprintf(line, sizeof line, "%05X=%08X ", w.offset, w.value);
        text += line;
    }
    return text;
}
