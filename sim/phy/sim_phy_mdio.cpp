// The plain clause-45 PHY ("mdio"): a register file seeded from the host
// description, whose self-clearing control bits (the PHY XS and PMA/PMD
// resets, the autonegotiation restart) finish at once, and its cable test
// (device 30): a write of bit 4 to the control register 0xC470 measures the
// port's cable at once and leaves the status in 0xC800 and the pairs'
// distances in 0xC801, 0xC803, 0xC805 and 0xC807; under phy_tdr_stuck the
// test never finishes (bit 4 stays set).
#include "sim_phy.h"
#include "sim_phy_tdr.h"

namespace {

struct SelfClearing {
    uint32_t device;
    uint32_t reg;
    uint16_t bits;
};

constexpr SelfClearing kSelfClearing[] = {
    {1, 0x0000, 0x8000}, // PMA/PMD reset
    {4, 0x0000, 0x8000}, // PHY XS reset
    {7, 0x0000, 0x0200}, // autonegotiation restart
};

constexpr uint32_t kTdrDevice = 30;
constexpr uint32_t kTdrControl = 0xC470;
constexpr uint16_t kTdrRunning = 0x0010;
constexpr uint32_t kTdrStatus = 0xC800;
constexpr uint32_t kTdrFirstDistance = 0xC801;
constexpr uint32_t kTdrDistanceStride = 2;

void RunCableTest(SimPhy *phy)
{
    const SimCablePair(&pairs)[SIM_CABLE_PAIRS] = phy->adapter->cable;
    SimPhyStore(phy, kTdrDevice, kTdrStatus, SimPhyTdrExternalStatus(pairs));
    for (uint32_t pair = 0; pair < SIM_CABLE_PAIRS; pair++) {
        SimPhyStore(phy, kTdrDevice, kTdrFirstDistance + kTdrDistanceStride * pair, SimPhyTdrExternalDistance(pairs[pair]));
    }
}

} // namespace

uint16_t SimPhyMdioModelRead(SimPhy *phy, uint32_t device, uint32_t reg) { return SimPhyStored(phy, device, reg); }

void SimPhyMdioModelWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value)
{
    for (const SelfClearing &bit : kSelfClearing) {
        if (bit.device == device && bit.reg == reg) {
            value = static_cast<uint16_t>(value & ~bit.bits);
        }
    }
    if (device == kTdrDevice && reg == kTdrControl && (value & kTdrRunning) != 0 &&
        SimHostFault(phy->adapter->name, "phy_tdr_stuck").empty()) {
        RunCableTest(phy);
        value = static_cast<uint16_t>(value & ~kTdrRunning);
    }
    SimPhyStore(phy, device, reg, value);
}
