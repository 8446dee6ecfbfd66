// The adapter of the loaded host at a PCI location, for the own driver's
// register methods, which name their function by bus and device/function
// byte on every access.
#pragma once

#include <cstdint>

#include "sim_host.h"

// The first adapter at bus and devfn ((device & 0x1F) | function << 5), or
// null. The adapter the call before found answers first while it is still
// one of the loaded host's and still at that place.
inline const SimAdapter *SimAdapterAt(uint8_t bus, uint8_t devfn)
{
    static const SimAdapter *last = nullptr;
    const std::vector<SimAdapter> &adapters = SimHostCurrent().adapters;
    const auto at = [bus, devfn](const SimAdapter &adapter) {
        return adapter.bus == bus && static_cast<uint8_t>((adapter.device & 0x1F) | (adapter.function << 5)) == devfn;
    };
    if (last != nullptr && !adapters.empty() && last >= adapters.data() && last < adapters.data() + adapters.size() &&
        at(*last)) {
        return last;
    }
    for (const SimAdapter &adapter : adapters) {
        if (at(adapter)) {
            last = &adapter;
            return last;
        }
    }
    return nullptr;
}
