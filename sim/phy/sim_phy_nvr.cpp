// The NVR interface of an external copper PHY (MDIO device 30) and the SPI
// flash behind it. The PHY's own processor holds the interface until the
// host takes it (provisioning 3 = 3, then a PHY reset through the standard
// control register); commands issued before that are ignored. Releasing
// (the global control 2 bit 15 pulse, or provisioning 3 set back) hands it
// to the processor again. Commands finish at once; the phy_busy fault keeps
// the interface's busy bit (bit 8 of the control word) set.
#include <vector>

#include "sim_phy.h"

namespace {
constexpr uint32_t kDevice = 30;
constexpr uint16_t kStandardControl = 0x0000;
constexpr uint16_t kFirmwareVersion = 0x0020;
constexpr uint16_t kNvrControl = 0x0100;
constexpr uint16_t kAddressHigh = 0x0102;
constexpr uint16_t kAddressLow = 0x0103;
constexpr uint16_t kDataHigh = 0x0104;
constexpr uint16_t kDataLow = 0x0105;
constexpr uint16_t kGlobalControl2 = 0xC001;
constexpr uint16_t kConfiguration1 = 0xC450;
constexpr uint16_t kProvisioning3 = 0xC452;

constexpr uint16_t kStart = 0x8000;
constexpr uint16_t kWrite = 0x4000;
constexpr uint16_t kKeepOpen = 0x0400;
constexpr uint16_t kBusy = 0x0100;

constexpr uint32_t kDataFlashId = 0x2400;

uint32_t Manufacturer(const SimAdapter &a) { return a.phyFlashId >> 16 & 0xFF; }
uint32_t MemoryType(const SimAdapter &a) { return a.phyFlashId >> 8 & 0xFF; }
uint32_t Capacity(const SimAdapter &a) { return a.phyFlashId & 0xFF; }
bool IsDataFlash(const SimAdapter &a) { return Manufacturer(a) == 0x1F && (a.phyFlashId & 0xFFFF) == kDataFlashId; }

uint32_t DataBytes(const SimPhy *phy) { return SimPhyStored(phy, kDevice, kConfiguration1) >> 8 & 0x7; }

// The four data bytes of a command (byte 0 in bits 7-0 of the low word).
void CommandBytes(const SimPhy *phy, uint8_t bytes[4])
{
    uint16_t low = SimPhyStored(phy, kDevice, kDataLow);
    uint16_t high = SimPhyStored(phy, kDevice, kDataHigh);
    bytes[0] = static_cast<uint8_t>(low);
    bytes[1] = static_cast<uint8_t>(low >> 8);
    bytes[2] = static_cast<uint8_t>(high);
    bytes[3] = static_cast<uint8_t>(high >> 8);
}

void SetData(SimPhy *phy, const uint8_t bytes[4])
{
    SimPhyStore(phy, kDevice, kDataLow, static_cast<uint16_t>(bytes[1] << 8 | bytes[0]));
    SimPhyStore(phy, kDevice, kDataHigh, static_cast<uint16_t>(bytes[3] << 8 | bytes[2]));
}

uint16_t FlashStatus(const SimPhy *phy)
{
    if (IsDataFlash(*phy->adapter)) {
        return static_cast<uint16_t>(0x80 | (phy->nvr.powerOfTwoPages ? 1 : 0)); // ready
    }
    return phy->nvr.writeEnabled ? 0x02 : 0x00;
}

// Programs bytes at the cursor: a flash can only clear bits.
void Program(SimPhy *phy, const uint8_t *bytes, uint32_t count)
{
    uint32_t size = SimPhyNvmSize(phy);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t at = (phy->nvr.cursor + i) % size;
        uint8_t old = 0xFF;
        SimPhyReadNvm(phy, at, &old, 1);
        uint8_t now = static_cast<uint8_t>(old & bytes[i]);
        SimPhyWriteNvm(phy, at, &now, 1);
    }
    phy->nvr.cursor = (phy->nvr.cursor + count) % size;
}

void ChipErase(SimPhy *phy)
{
    std::vector<uint8_t> erased(SimPhyNvmSize(phy), 0xFF);
    SimPhyWriteNvm(phy, 0, erased.data(), static_cast<uint32_t>(erased.size()));
}

void Run(SimPhy *phy, uint16_t command)
{
    const SimAdapter &a = *phy->adapter;
    bool dataFlash = IsDataFlash(a);
    uint8_t bytes[4] = {0, 0, 0, 0};
    CommandBytes(phy, bytes);
    bool mayWrite = dataFlash || phy->nvr.writeEnabled;
    switch (command & 0xFF) {
    case 0x05:
    case 0xD7: {
        uint8_t status[4] = {static_cast<uint8_t>(FlashStatus(phy)), 0, 0, 0};
        SetData(phy, status);
        break;
    }
    case 0x06:
        phy->nvr.writeEnabled = true;
        break;
    case 0x04:
        phy->nvr.writeEnabled = false;
        break;
    case 0x9F: {
        uint8_t id[4] = {static_cast<uint8_t>(Manufacturer(a)), static_cast<uint8_t>(MemoryType(a)),
                         static_cast<uint8_t>(Capacity(a)), 0};
        SetData(phy, id);
        break;
    }
    case 0x0B:
        if ((command & kWrite) == 0) {
            uint8_t read[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            uint32_t count = DataBytes(phy) > 4 ? 4 : DataBytes(phy);
            uint32_t size = SimPhyNvmSize(phy);
            for (uint32_t i = 0; i < count; i++) {
                SimPhyReadNvm(phy, (phy->nvr.cursor + i) % size, &read[i], 1);
            }
            phy->nvr.cursor = (phy->nvr.cursor + count) % size;
            SetData(phy, read);
        } else if (mayWrite) {
            Program(phy, bytes, 1);
            phy->nvr.writeEnabled = false;
        }
        break;
    case 0x02:
    case 0x82:
        if (mayWrite) {
            Program(phy, bytes, 4);
            if ((command & kKeepOpen) == 0) {
                phy->nvr.writeEnabled = false;
            }
        }
        break;
    case 0xC7:
        if (dataFlash ? (bytes[0] == 0x94 && bytes[1] == 0x80 && bytes[2] == 0x9A) : phy->nvr.writeEnabled) {
            ChipErase(phy);
            phy->nvr.writeEnabled = false;
        }
        break;
    case 0x3D:
        if (dataFlash && bytes[0] == 0x2A && bytes[1] == 0x80 && bytes[2] == 0xA6) {
            phy->nvr.powerOfTwoPages = true;
        }
        break;
    default:
        break;
    }
}

uint32_t JedecSize(uint32_t manufacturer, uint32_t type, uint32_t capacity)
{
    if (manufacturer == 0x1F) {
        return 0x8000u << (type & 0x1F);
    }
    return capacity >= 0x10 && capacity <= 0x1C ? 1u << capacity : 0x80000;
}
} // namespace

uint32_t SimPhyNvrFlashSize(const SimAdapter &adapter)
{
    return JedecSize(Manufacturer(adapter), MemoryType(adapter), Capacity(adapter));
}

namespace {
constexpr uint16_t kVersionRegisters[SIM_PHY_NVR_VERSION_WORDS] = {kFirmwareVersion, 0xC885, 0xC88F};

// The version words of the firmware the processor started from the flash.
void LoadVersion(SimPhy *phy)
{
    SimPhyNvr &nvr = phy->nvr;
    nvr.versionLoaded = true;
    for (uint32_t i = 0; i < SIM_PHY_NVR_VERSION_WORDS; i++) {
        uint8_t bytes[2] = {0xFF, 0xFF};
        (void)SimPhyReadNvm(phy, SIM_PHY_VERSION_OFFSET + 2 * i, bytes, sizeof bytes);
        nvr.version[i] = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        nvr.versionStored[i] = nvr.version[i] != 0xFFFF;
    }
}

// The running firmware's version register i: from the flash image, else
// phy_firmware (register 0x0020) or the plain register.
uint16_t Version(SimPhy *phy, uint32_t i)
{
    if (!phy->nvr.versionLoaded) {
        LoadVersion(phy);
    }
    if (phy->nvr.versionStored[i]) {
        return phy->nvr.version[i];
    }
    return i == 0 ? phy->adapter->phyFirmware : SimPhyStored(phy, kDevice, kVersionRegisters[i]);
}
} // namespace

uint16_t SimPhyNvrRead(SimPhy *phy, uint32_t device, uint32_t reg)
{
    for (uint32_t i = 0; device == kDevice && i < SIM_PHY_NVR_VERSION_WORDS; i++) {
        if (reg == kVersionRegisters[i]) {
            return Version(phy, i);
        }
    }
    if (device == kDevice && reg == kNvrControl) {
        uint16_t control = static_cast<uint16_t>(SimPhyStored(phy, kDevice, kNvrControl) & ~(kStart | kBusy));
        return SimPhyBusyAnswer(phy) ? static_cast<uint16_t>(control | kBusy) : control;
    }
    if (device == kDevice && reg == kStandardControl) {
        return static_cast<uint16_t>(SimPhyStored(phy, device, reg) & 0x7FFF); // the reset bit clears itself
    }
    return SimPhyStored(phy, device, reg);
}

void SimPhyNvrHandOver(SimPhy *phy, bool toHost)
{
    SimPhyNvr &nvr = phy->nvr;
    if (!toHost && nvr.hostHolds) {
        nvr.versionLoaded = false; // the processor restarts from its flash
    }
    nvr.hostHolds = toHost;
}

void SimPhyNvrWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value)
{
    SimPhyStore(phy, device, reg, value);
    if (device != kDevice) {
        return;
    }
    SimPhyNvr &nvr = phy->nvr;
    switch (reg) {
    case kProvisioning3:
        if (value != 3) {
            nvr.versionLoaded = nvr.versionLoaded && !nvr.hostHolds; // the processor restarts from its flash
            nvr.hostHolds = false;
        }
        break;
    case kStandardControl:
        if ((value & 0x8000) != 0 && SimPhyStored(phy, kDevice, kProvisioning3) == 3) {
            nvr.hostHolds = true;
        }
        break;
    case kGlobalControl2:
        if ((value & 0x8000) != 0) {
            nvr.hostHolds = false; // the processor restarts from its flash
            nvr.versionLoaded = false;
        }
        break;
    case kAddressHigh:
    case kAddressLow:
        nvr.cursor = static_cast<uint32_t>(SimPhyStored(phy, kDevice, kAddressHigh)) << 16 |
                     SimPhyStored(phy, kDevice, kAddressLow);
        break;
    case kNvrControl:
        if ((value & kStart) != 0 && nvr.hostHolds) {
            Run(phy, value);
        }
        break;
    default:
        break;
    }
}
