// The speed the simulated 100-gigabit port's link runs at (see
// sim_fw100_linkspeed.h): the firmware's own reading of its PHY-type bits.
#include "sim_fw100_linkspeed.h"

#include <bit>

#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {

// The PHY types of each speed, from the lowest speed up.
struct SpeedTypes {
    uint16_t speed;
    uint64_t low;
    uint64_t high;
};
constexpr SpeedTypes kSpeedTypes[] = {
    {SIM_FW100_LINK_SPEED_100M, 0x3ull, 0},
    {SIM_FW100_LINK_SPEED_1G, 0x7Cull, 0},
    {SIM_FW100_LINK_SPEED_2500M, 0x380ull, 0},
    {SIM_FW100_LINK_SPEED_5G, 0xC00ull, 0},
    {SIM_FW100_LINK_SPEED_10G, 0x7F000ull, 0},
    {SIM_FW100_LINK_SPEED_25G, 0x3FF80000ull, 0},
    {SIM_FW100_LINK_SPEED_40G, 0xFC0000000ull, 0},
    {SIM_FW100_LINK_SPEED_50G, 0x7FFF000000000ull, 0},
    {SIM_FW100_LINK_SPEED_100G, 0xFFF8000000000000ull, 0x1Full},
    {SIM_FW100_LINK_SPEED_200G, 0, 0x7FE0ull},
};

// The fastest speed with a type in both words, or null.
const SpeedTypes *Fastest(uint64_t Low, uint64_t High)
{
    const SpeedTypes *found = nullptr;
    for (const SpeedTypes &row : kSpeedTypes) {
        if ((row.low & Low) != 0 || (row.high & High) != 0) {
            found = &row;
        }
    }
    return found;
}

} // namespace

uint16_t SimFw100SpeedOfPhyType(uint64_t Low, uint64_t High)
{
    const bool one = (Low != 0) != (High != 0) && (Low & (Low - 1)) == 0 && (High & (High - 1)) == 0;
    const SpeedTypes *row = one ? Fastest(Low, High) : nullptr;
    return row != nullptr ? row->speed : 0;
}

uint64_t SimFw100PortPhyTypes(const SimAdapter &Adapter) { return Adapter.phyTypes; }

SimFw100LinkNow SimFw100CurrentLink(SimDevice *Device)
{
    SimFw100LinkNow now;
    SimFw100 *firmware = SimFw100Of(Device);
    if (firmware == nullptr) {
        return now;
    }
    const uint64_t portLow = SimFw100PortPhyTypes(*Device->adapter);
    // The port has no PHY type of the high word.
    const uint64_t low = portLow & firmware->link.allowedLow;
    const uint64_t high = 0;
    const SpeedTypes *row = Fastest(low, high);
    if (SimFwFaultSet(Device, "link_speed_stuck")) {
        // The PHY stays at the speed it came up at, whatever is allowed.
        const SpeedTypes *stuck = Fastest(portLow, 0);
        row = stuck != nullptr && ((stuck->low & low) != 0 || (stuck->high & high) != 0) ? stuck : nullptr;
    }
    if (row == nullptr) {
        return now;
    }
    now.up = true;
    now.speed = row->speed;
    now.phyLow = std::bit_floor(row->low & low);
    now.phyHigh = now.phyLow == 0 ? std::bit_floor(row->high & high) : 0;
    return now;
}
