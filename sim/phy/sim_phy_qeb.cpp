// The QEB PHY: a 128 KiB EEPROM behind its I2C-over-MDIO bridge (device 30)
// and the SerDes bus (SBus) behind device 31. A bridge operation starts when
// the command register is written and finishes at once (status code 0; the
// phy_busy fault answers code 2, busy). SBus receiver registers are a plain
// 32-bit store, except the interrupt registers: writing register 2 of a
// receiver answers in its register 8 with the data (bits 31-16 of the word
// written), register 3 answers in register 4 with bits 15-0 of the word
// written, both with their busy bits clear. The PHY's firmware
// (sim_phy_qeb_fw.cpp) answers the interrupts of the receivers it knows.
#include "sim_phy.h"

namespace {
constexpr uint32_t kBridgeDevice = 30;
constexpr uint32_t kSbusDevice = 31;
constexpr uint16_t kCommand = 0xF848;
constexpr uint16_t kAddress = 0xF849;
constexpr uint16_t kStatus = 0xF84A;
constexpr uint16_t kWriteData = 0xF84B;
constexpr uint16_t kEepromStatus = 0xF428;
constexpr uint16_t kSbusCommand = 0xF441;
constexpr uint16_t kSbusAddress = 0xF442;
constexpr uint16_t kSbusExecute = 0xF443;
constexpr uint16_t kSbusWriteLow = 0xF444;
constexpr uint16_t kSbusWriteHigh = 0xF445;
constexpr uint16_t kSbusReadLow = 0xF448;
constexpr uint16_t kSbusReadHigh = 0xF449;
constexpr uint32_t kPmaDevice = 1;
constexpr uint16_t kPmaLanes[] = {0x0000, 0x2000, 0x4000, 0x6000};
constexpr uint16_t kPmaLoopback = 0x0001;
constexpr uint16_t kPmaLowPower = 0x0800;

void RunBridge(SimPhy *phy, uint16_t command)
{
    uint32_t address = (command & 0x0800) != 0 ? 0x10000u : 0u;
    address |= SimPhyStored(phy, kBridgeDevice, kAddress);
    uint8_t byte = static_cast<uint8_t>(SimPhyStored(phy, kBridgeDevice, kWriteData));
    bool read = (command & 0x0100) != 0;
    bool done = read ? SimPhyReadNvm(phy, address, &byte, 1) : SimPhyWriteNvm(phy, address, &byte, 1);
    SimPhyStore(phy, kBridgeDevice, kStatus, static_cast<uint16_t>((done ? 0 : 3) << 8 | byte));
}

void RunSbus(SimPhy *phy)
{
    uint16_t command = SimPhyStored(phy, kSbusDevice, kSbusCommand);
    uint32_t key = SimPhyStored(phy, kSbusDevice, kSbusAddress);
    if (command == 0x21) {
        uint32_t value = static_cast<uint32_t>(SimPhyStored(phy, kSbusDevice, kSbusWriteHigh)) << 16 |
                         SimPhyStored(phy, kSbusDevice, kSbusWriteLow);
        phy->sbus[key] = value;
        uint32_t receiver = key & 0xFF00;
        if (SimPhyQebSbusWritten(phy, key, value)) {
            return; // the firmware answered
        }
        if ((key & 0xFF) == 2) {
            phy->sbus[receiver | 8] = value & 0xFFFF0000u;
        } else if ((key & 0xFF) == 3) {
            phy->sbus[receiver | 4] = value & 0xFFFFu;
        }
    } else if (command == 0x22) {
        uint32_t value = phy->sbus.count(key) != 0 ? phy->sbus[key] : 0;
        SimPhyStore(phy, kSbusDevice, kSbusReadHigh, static_cast<uint16_t>(value >> 16));
        SimPhyStore(phy, kSbusDevice, kSbusReadLow, static_cast<uint16_t>(value));
    }
}
} // namespace

uint16_t SimPhyQebRead(SimPhy *phy, uint32_t device, uint32_t reg)
{
    if (device == kBridgeDevice && reg == kStatus && SimPhyBusyAnswer(phy)) {
        return 0x0200;
    }
    if (device == kSbusDevice && reg == kEepromStatus) {
        return 0;
    }
    if (device == kSbusDevice && reg == kSbusExecute) {
        return 0; // commands finish at once
    }
    uint16_t value = 0;
    if (SimPhyQebFirmwareRead(phy, device, reg, &value)) {
        return value;
    }
    return SimPhyStored(phy, device, reg);
}

void SimPhyQebWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value)
{
    SimPhyQebFirmwareWrite(phy, device, reg, value);
    SimPhyStore(phy, device, reg, value);
    if (device == kBridgeDevice && reg == kCommand) {
        RunBridge(phy, value);
    } else if (device == kSbusDevice && reg == kSbusExecute && (value & 1) != 0) {
        RunSbus(phy);
    }
}

bool SimPhyQebPmaLoopClosed(const SimPhy *phy)
{
    for (uint16_t lane : kPmaLanes) {
        uint16_t control = SimPhyStored(phy, kPmaDevice, lane);
        if ((control & kPmaLoopback) == 0 || (control & kPmaLowPower) != 0) {
            return false;
        }
    }
    return true;
}
