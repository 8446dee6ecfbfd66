// A Cortina PHY with its configuration EEPROM behind PHY registers (device
// 0 at the PHY's address, or the same registers over I2C). Register 0 reads
// the PHY's identifier 0x03E5, 0x24 the firmware version of the image it
// loaded (sim_phy.h). An EEPROM command
// (0x5005: 1 read, 2 write at the address in 0x5007) finishes at once and
// sets the done bit of 0x5006; the phy_busy fault keeps it clear. A reload
// (0xDEAD into 0x000D) succeeds at once.
#include "sim_phy.h"

namespace {
constexpr uint16_t kIdentifier = 0x03E5;
constexpr uint16_t kVersion = 0x0024;
constexpr uint16_t kReloadStatus = 0x5001;
constexpr uint16_t kCommand = 0x5005;
constexpr uint16_t kStatus = 0x5006;
constexpr uint16_t kAddress = 0x5007;
constexpr uint16_t kReadData = 0x5008;
constexpr uint16_t kWriteData = 0x5009;
constexpr uint16_t kReload = 0x000D;

// The version of the image the PHY loaded from its EEPROM: an image whose
// byte 0 marks it valid carries it at SIM_PHY_VERSION_OFFSET, else (or when
// erased there) phy_firmware.
void LoadVersion(SimPhy *phy)
{
    uint8_t first = 0xFF;
    uint8_t bytes[2] = {0xFF, 0xFF};
    bool valid = SimPhyReadNvm(phy, 0, &first, 1) && first != 0x00 && first != 0xFF &&
                 SimPhyReadNvm(phy, SIM_PHY_VERSION_OFFSET, bytes, sizeof bytes);
    uint16_t stored = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    phy->eepromVersion = valid && stored != 0xFFFF ? stored : phy->adapter->phyFirmware;
    phy->eepromVersionLoaded = true;
}
} // namespace

uint16_t SimPhyEepromRead(SimPhy *phy, uint32_t device, uint32_t reg)
{
    if (device == 0 && reg == 0) {
        return kIdentifier;
    }
    if (device == 0 && reg == kVersion) {
        if (!phy->eepromVersionLoaded) {
            LoadVersion(phy);
        }
        return phy->eepromVersion;
    }
    if (device == 0 && reg == kStatus && SimPhyBusyAnswer(phy)) {
        return 0;
    }
    return SimPhyStored(phy, device, reg);
}

void SimPhyEepromWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value)
{
    SimPhyStore(phy, device, reg, value);
    if (device != 0) {
        return;
    }
    if (reg == kCommand && (value == 1 || value == 2)) {
        uint32_t address = SimPhyStored(phy, 0, kAddress);
        uint8_t byte = static_cast<uint8_t>(SimPhyStored(phy, 0, kWriteData));
        bool done = value == 1 ? SimPhyReadNvm(phy, address, &byte, 1) : SimPhyWriteNvm(phy, address, &byte, 1);
        if (value == 1) {
            SimPhyStore(phy, 0, kReadData, byte);
        }
        SimPhyStore(phy, 0, kStatus, done ? 1 : 0);
    } else if (reg == kAddress) {
        SimPhyStore(phy, 0, kStatus, 0);
    } else if (reg == kReload && value == 0xDEAD) {
        SimPhyStore(phy, 0, kReloadStatus, 1);
        LoadVersion(phy);
    }
}
