// The plain clause-45 PHY ("mdio"): a register file seeded from the host
// description, whose self-clearing control bits (the PHY XS and PMA/PMD
// resets, the autonegotiation restart) finish at once, and its cable test
// (device 30): a write of bit 4 to the control register 0xC470 measures the
// port's cable at once and leaves the status in 0xC800 and the pairs'
// distances in 0xC801, 0xC803, 0xC805 and 0xC807; a write of bit 12 to
// register 0 runs the PHY's own TDR, which leaves a 4-bit result a pair in
// register 17 and the pairs' lengths in tenths of a meter in registers 18
// to 21. Under phy_tdr_stuck neither test finishes (its start bit stays
// set); phy_tdr_invalid makes the pairs it names report a test error in
// 0xC800. A PHY XS reset ends a test and clears its results.
#include <cstdlib>
#include <string>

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
constexpr uint32_t kOwnTdrControl = 0;
constexpr uint16_t kOwnTdrRunning = 0x1000;
constexpr uint32_t kOwnTdrResults = 17;
constexpr uint32_t kOwnTdrFirstLength = 18;
constexpr uint32_t kPhyXsDevice = 4;
constexpr uint32_t kPhyXsControl = 0;
constexpr uint16_t kPhyXsReset = 0x8000;

bool Stuck(const SimPhy *phy) { return !SimHostFault(phy->adapter->name, "phy_tdr_stuck").empty(); }

void RunCableTest(SimPhy *phy)
{
    const SimCablePair(&pairs)[SIM_CABLE_PAIRS] = phy->adapter->cable;
    const std::string invalid = SimHostFault(phy->adapter->name, "phy_tdr_invalid");
    const uint16_t errors = invalid.empty() ? 0 : static_cast<uint16_t>(std::strtoul(invalid.c_str(), nullptr, 0));
    SimPhyStore(phy, kTdrDevice, kTdrStatus, SimPhyTdrExternalStatusWithErrors(pairs, errors));
    for (uint32_t pair = 0; pair < SIM_CABLE_PAIRS; pair++) {
        SimPhyStore(phy, kTdrDevice, kTdrFirstDistance + kTdrDistanceStride * pair, SimPhyTdrExternalDistance(pairs[pair]));
    }
}

void RunOwnCableTest(SimPhy *phy)
{
    const SimCablePair(&pairs)[SIM_CABLE_PAIRS] = phy->adapter->cable;
    SimPhyStore(phy, kTdrDevice, kOwnTdrResults, SimPhyTdrOwnResults(pairs));
    for (uint32_t pair = 0; pair < SIM_CABLE_PAIRS; pair++) {
        SimPhyStore(phy, kTdrDevice, kOwnTdrFirstLength + pair, SimPhyTdrOwnLength(pairs[pair]));
    }
}

// A PHY XS reset: a running test ends and the results are gone.
void ClearCableTests(SimPhy *phy)
{
    SimPhyStore(phy, kTdrDevice, kTdrControl,
                static_cast<uint16_t>(SimPhyStored(phy, kTdrDevice, kTdrControl) & ~kTdrRunning));
    SimPhyStore(phy, kTdrDevice, kOwnTdrControl,
                static_cast<uint16_t>(SimPhyStored(phy, kTdrDevice, kOwnTdrControl) & ~kOwnTdrRunning));
    SimPhyStore(phy, kTdrDevice, kTdrStatus, 0);
    SimPhyStore(phy, kTdrDevice, kOwnTdrResults, 0);
    for (uint32_t pair = 0; pair < SIM_CABLE_PAIRS; pair++) {
        SimPhyStore(phy, kTdrDevice, kTdrFirstDistance + kTdrDistanceStride * pair, 0);
        SimPhyStore(phy, kTdrDevice, kOwnTdrFirstLength + pair, 0);
    }
}

} // namespace

uint16_t SimPhyMdioModelRead(SimPhy *phy, uint32_t device, uint32_t reg) { return SimPhyStored(phy, device, reg); }

void SimPhyMdioModelWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value)
{
    if (device == kPhyXsDevice && reg == kPhyXsControl && (value & kPhyXsReset) != 0) {
        ClearCableTests(phy);
    }
    for (const SelfClearing &bit : kSelfClearing) {
        if (bit.device == device && bit.reg == reg) {
            value = static_cast<uint16_t>(value & ~bit.bits);
        }
    }
    if (device == kTdrDevice && reg == kTdrControl && (value & kTdrRunning) != 0 && !Stuck(phy)) {
        RunCableTest(phy);
        value = static_cast<uint16_t>(value & ~kTdrRunning);
    }
    if (device == kTdrDevice && reg == kOwnTdrControl && (value & kOwnTdrRunning) != 0 && !Stuck(phy)) {
        RunOwnCableTest(phy);
        value = static_cast<uint16_t>(value & ~kOwnTdrRunning);
    }
    SimPhyStore(phy, device, reg, value);
}
