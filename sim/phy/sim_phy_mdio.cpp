// The plain clause-45 PHY ("mdio"): a register file seeded from the host
// description, whose self-clearing control bits (the PHY XS and PMA/PMD
// resets, the autonegotiation restart) finish at once.
#include "sim_phy.h"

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

} // namespace

uint16_t SimPhyMdioModelRead(SimPhy *phy, uint32_t device, uint32_t reg) { return SimPhyStored(phy, device, reg); }

void SimPhyMdioModelWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value)
{
    for (const SelfClearing &bit : kSelfClearing) {
        if (bit.device == device && bit.reg == reg) {
            value = static_cast<uint16_t>(value & ~bit.bits);
        }
    }
    SimPhyStore(phy, device, reg, value);
}
