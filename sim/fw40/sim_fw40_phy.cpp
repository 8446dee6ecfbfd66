// The 40-gigabit firmware's view of the adapter's external PHY: the
// PHY-debug command (link management off while the tool drives the PHY),
// the PHY-register commands for the external PHY (over MDIO, or the
// Cortina PHY over I2C), the MDIO/I2C select
// registers that tell where the PHY sits on the MDIO bus, and the MDIO
// command and data registers (clause 45), and the MAC's link status as the
// PHY lets it see a link. The PHY itself is the model of sim_phy.h behind
// the adapter's "external_phy".
#include "sim_fw40_i.h"
#include "sim_fw_cable.h"
#include "sim_phy.h"

namespace {
constexpr uint8_t kSelectExternal = 1;
constexpr uint8_t kSelectModule = 2;
constexpr uint8_t kSelectCortina = 3; // the Cortina PHY the firmware reaches over I2C
constexpr uint32_t kMdioCommand = 0x8818Cu;
constexpr uint32_t kMdioData = 0x8819Cu;
constexpr uint32_t kMdioSelect = 0x881C0u;
// MAC link status: bit 30 link up, bits 29-27 the speed (40 gigabit: 2 on
// the first MAC generation, 4 on the second).
constexpr uint32_t kMacLinkStatus = 0x1E2420u;
constexpr uint32_t kMacLinkUp = 0x40000000u;
constexpr uint32_t kMacLinkSpeedBits = 0x38000000u;
constexpr uint32_t kMacLinkSpeedShift = 27;
constexpr uint32_t kMacSpeed40GFirst = 2;
constexpr uint32_t kMacSpeed40GSecond = 4;
constexpr uint32_t kPorts = 4;
constexpr uint32_t kBusy = 0x40000000u;
constexpr uint32_t kI2cSelect = 0x1u;
constexpr uint32_t kPhyPort0Wired = 0x2u; // bits 4..1: PHY ports on this MDIO bus
constexpr uint32_t kAddressBits = 0x1Fu;
constexpr uint32_t kOpMask = 0xFFu << 24;
constexpr uint32_t kOpAddress = 0xC0u << 24;
constexpr uint32_t kOpRead = 0xCCu << 24;
constexpr uint32_t kOpWrite = 0xC4u << 24;

SimPhy *PhyOf(SimFw40 *fw) { return SimPhyOf(*fw->device->adapter); }

bool InRange(uint32_t offset, uint32_t base) { return offset >= base && offset < base + 4 * kPorts && offset % 4 == 0; }
} // namespace

uint16_t SimFw40SetPhyDebug(SimFw40 *fw, SimFw40Call *call)
{
    fw->phyDebug = call->descriptor[16];
    SimFw40LogTestWrite(fw, SIM_FW40_PHY_DEBUG, 0, fw->phyDebug);
    return SIM_FW_RC_OK;
}

uint16_t SimFw40PhyRegister(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    SimPhy *phy = PhyOf(fw);
    if (d[16] == kSelectModule) {
        return SimFw40ModuleRegister(fw, call);
    }
    if (d[16] != kSelectExternal && d[16] != kSelectCortina) {
        return SIM_FW_RC_NOT_SUPPORTED;
    }
    if (phy == nullptr) {
        return SIM_FW_RC_EIO;
    }
    uint32_t address = fw->device->adapter->phyAddress;
    uint32_t device = d[17];
    uint32_t reg = SimFwGet32(d, 20);
    bool write = SimFwDescOpcode(d) == SIM_FW40_OPC_SET_PHY_REGISTER;
    if (d[16] == kSelectCortina) {
        uint16_t word = static_cast<uint16_t>(SimFwGet32(d, 24));
        if (write ? !SimPhyI2cWrite(phy, address, reg, word) : !SimPhyI2cRead(phy, address, reg, &word)) {
            return SIM_FW_RC_EIO;
        }
        SimFwPut32(d, 24, word);
        return SIM_FW_RC_OK;
    }
    if (write) {
        return SimPhyMdioWrite(phy, address, device, reg, static_cast<uint16_t>(SimFwGet32(d, 24))) ? SIM_FW_RC_OK
                                                                                                    : SIM_FW_RC_EIO;
    }
    uint16_t value = 0;
    if (!SimPhyMdioRead(phy, address, device, reg, &value)) {
        return SIM_FW_RC_EIO;
    }
    SimFwPut32(d, 24, value);
    return SIM_FW_RC_OK;
}

bool SimFw40PhyReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    if (InRange(offset, kMacLinkStatus)) {
        // The MAC has link with a module plugged in and a partner (the
        // host's "link"), or while a QEB PHY loops its signal back at the PMA.
        SimPhy *phy = PhyOf(fw);
        const SimAdapter &adapter = *fw->device->adapter;
        bool up = (adapter.moduleIdentifier != 0 && SimFwCableLinkUp(adapter)) ||
                  (phy != nullptr && adapter.externalPhy == SIM_PHY_QEB && SimPhyQebPmaLoopClosed(phy));
        uint32_t speed = SimFw40MacType(adapter.deviceId) == SIM_FW40_MAC_SECOND ? kMacSpeed40GSecond
                                                                                : kMacSpeed40GFirst;
        *value = (SimDeviceStoredRegister(fw->device, offset) & ~(kMacLinkUp | kMacLinkSpeedBits)) |
                 (up ? kMacLinkUp | speed << kMacLinkSpeedShift : 0u);
        return true;
    }
    if (InRange(offset, kMdioSelect)) {
        // Each port's MDIO bus carries this adapter's PHY as PHY port 0; the
        // I2C select bit marks the port whose I2C lines lead to a Cortina PHY.
        const SimAdapter &adapter = *fw->device->adapter;
        *value = PhyOf(fw) == nullptr ? 0u : kPhyPort0Wired | ((adapter.phyAddress & kAddressBits) << 5);
        if (PhyOf(fw) != nullptr && adapter.externalPhy == SIM_PHY_CORTINA_I2C &&
            static_cast<int32_t>((offset - kMdioSelect) / 4) == adapter.phyI2cPort) {
            *value |= kI2cSelect;
        }
        return true;
    }
    if (InRange(offset, kMdioCommand)) {
        *value = fw->mdioCommand[(offset - kMdioCommand) / 4] & ~kBusy;
        return true;
    }
    if (InRange(offset, kMdioData)) {
        *value = fw->mdioData[(offset - kMdioData) / 4];
        return true;
    }
    return false;
}

bool SimFw40PhyWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    if (InRange(offset, kMdioData)) {
        fw->mdioData[(offset - kMdioData) / 4] = value;
        return true;
    }
    if (!InRange(offset, kMdioCommand)) {
        return false;
    }
    uint32_t port = (offset - kMdioCommand) / 4;
    fw->mdioCommand[port] = value;
    uint32_t address = (value >> 21) & kAddressBits;
    uint32_t device = (value >> 16) & kAddressBits;
    SimPhy *phy = PhyOf(fw);
    switch (value & kOpMask) {
    case kOpAddress:
        fw->mdioRegister[port] = value & 0xFFFFu;
        break;
    case kOpRead: {
        uint16_t data = 0xFFFF;
        if (phy == nullptr || !SimPhyMdioRead(phy, address, device, fw->mdioRegister[port], &data)) {
            data = 0xFFFF;
        }
        fw->mdioData[port] = static_cast<uint32_t>(data) << 16;
        break;
    }
    case kOpWrite:
        if (phy != nullptr) {
            (void)SimPhyMdioWrite(phy, address, device, fw->mdioRegister[port],
                                  static_cast<uint16_t>(fw->mdioData[port]));
        }
        break;
    default:
        break;
    }
    return true;
}
