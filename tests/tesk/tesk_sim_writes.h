// What the tests of simulated 10-gigabit adapters look at on a device: the
// simulated device of an adapter by its bus, and the register writes one
// step made on it (the adapter logs them with register_write_log = yes).
#pragma once

#include <cstddef>
#include <cstdint>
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
