// The MDIO master of the 10-gigabit MACs (J21 to the J47 family): the
// command register (register 15-0, device 20-16, PHY address 25-21, opcode
// 27-26: 0 address, 1 write, 3 read; bit 30 starts it) and the data
// register (write data 15-0, read data 31-16). A command runs at once and
// its start bit reads clear; the PHY is the adapter's external PHY model
// (sim_phy.h), and an address where none answers reads 0xFFFF.
#include "sim_fw10_i.h"
#include "sim_phy.h"

namespace {

constexpr uint32_t kStart = 0x40000000u;
constexpr uint32_t kOpAddress = 0;
constexpr uint32_t kOpWrite = 1;
constexpr uint32_t kOpRead = 3;
// A clause-22 frame (start code bits 29-28 = 01): its register in bits
// 20-16, opcode 1 write and 2 read, kept in the PHY model as device 0.
constexpr uint32_t kClause22 = 1;
constexpr uint32_t kClause22Read = 2;
constexpr uint32_t kClause22Device = 0;

void RunCommand(SimFw10 *fw, uint32_t command)
{
    const uint32_t reg = command & 0xFFFFu;
    const uint32_t device = (command >> 16) & 0x1Fu;
    const uint32_t address = (command >> 21) & 0x1Fu;
    const uint32_t opcode = (command >> 26) & 0x3u;
    SimPhy *phy = SimPhyOf(*fw->device->adapter);
    if (((command >> 28) & 0x3u) == kClause22) {
        if (opcode == kOpWrite) {
            (void)SimPhyMdioWrite(phy, address, kClause22Device, device, static_cast<uint16_t>(fw->mdioData));
        } else if (opcode == kClause22Read) {
            uint16_t value = 0xFFFF;
            (void)SimPhyMdioRead(phy, address, kClause22Device, device, &value);
            fw->mdioData = (fw->mdioData & 0xFFFFu) | static_cast<uint32_t>(value) << 16;
        }
        return;
    }
    if (opcode == kOpAddress) {
        fw->mdioRegister = reg;
    } else if (opcode == kOpWrite) {
        (void)SimPhyMdioWrite(phy, address, device, fw->mdioRegister, static_cast<uint16_t>(fw->mdioData));
    } else if (opcode == kOpRead) {
        uint16_t value = 0xFFFF;
        if (SimPhyMdioRead(phy, address, device, fw->mdioRegister, &value)) {
            value |= SimFw10PhyAlarmBits(fw, device, fw->mdioRegister);
        }
        fw->mdioData = (fw->mdioData & 0xFFFFu) | static_cast<uint32_t>(value) << 16;
    }
}

} // namespace

bool SimFw10MdioRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (offset == SIM_FW10_MSCA) {
        *value = fw->mdioCommand;
        return true;
    }
    if (offset == SIM_FW10_MSRWD) {
        *value = fw->mdioData;
        return true;
    }
    return false;
}

bool SimFw10MdioWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (offset == SIM_FW10_MSRWD) {
        fw->mdioData = (fw->mdioData & 0xFFFF0000u) | (value & 0xFFFFu);
        return true;
    }
    if (offset != SIM_FW10_MSCA) {
        return false;
    }
    if ((value & kStart) != 0) {
        RunCommand(fw, value);
    }
    fw->mdioCommand = value & ~kStart;
    return true;
}
