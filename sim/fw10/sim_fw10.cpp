// The 10-gigabit firmware emulator's record, the facts of each MAC type and
// the register file: device control and status, the EEPROM/flash control
// register with the EERD/EEWR word access, the firmware status register,
// the flash presence registers and the J63 NVM facts. Semaphores and the
// host interface have files of their own.
#include <cstdlib>

#include "kep_platform.h"
#include "kepbytes.h"
#include "kepvendorid.h"
#include "sim_device_state.h"
#include "sim_fw10_i.h"
#include "sim_fw10_diag.h"
#include "sim_fw10_j63.h"
#include "sim_fw10_queues.h"
#include "sim_fw10_vf.h"
#include "sim_fw_cable.h"
#include "sim_fw_common.h"
#include "sim_fw_wakeup.h"
#include "tesk_devids.h"

namespace {
// The registers of the generations up to J47EM_x, and those of J47EM_a and
// J63, which moved.
const SimFw10Registers kBaseRegisters = {0x10010, 0x1001C, 0x10140, 0x10160, 0x10148};
const SimFw10Registers kMovedRegisters = {0x15FF8, 0x15F68, 0x15F70, 0x15F78, 0x15F74};

using Info = SimFw10FlashInfo;
// macType, window, registers, physical, eeprom, exponent, wide, register
// semaphore, host interface, PHY token, driver info, flash info, NVM facts.
const SimFw10Facts kFacts[] = {
    {tesk_mac_J21, SIM_FW10_WINDOW_SMALL, &kBaseRegisters, true, true, 8, true, false, false, false, false, Info::None,
     false},
    {tesk_mac_J23, SIM_FW10_WINDOW_SMALL, &kBaseRegisters, true, true, 8, true, false, true, false, true, Info::J23,
     false},
    {tesk_mac_J23_vf, SIM_FW10_WINDOW_MIDDLE, &kBaseRegisters, false, false, 0, false, false, false, false, false,
     Info::None, false},
    {tesk_mac_J46, SIM_FW10_WINDOW_SMALL, &kBaseRegisters, true, true, 5, false, true, true, false, true, Info::J23,
     false},
    {tesk_mac_J46_vf, SIM_FW10_WINDOW_MIDDLE, &kBaseRegisters, false, false, 0, false, false, false, false, false,
     Info::None, false},
    {tesk_mac_J47, SIM_FW10_WINDOW_MIDDLE, &kBaseRegisters, true, true, 7, false, true, true, false, true, Info::J47,
     false},
    {tesk_mac_J47EM_x, SIM_FW10_WINDOW_MIDDLE, &kBaseRegisters, true, true, 7, false, true, true, false, true,
     Info::J47, false},
    {tesk_mac_J47EM_a, SIM_FW10_WINDOW_MIDDLE, &kMovedRegisters, true, true, 7, false, true, true, true, true,
     Info::J47, false},
    {tesk_mac_J47_vf, SIM_FW10_WINDOW_MIDDLE, &kBaseRegisters, false, false, 0, false, false, false, false, false,
     Info::None, false},
    {tesk_mac_J47EM_x_vf, SIM_FW10_WINDOW_MIDDLE, &kBaseRegisters, false, false, 0, false, false, false, false, false,
     Info::None, false},
    {tesk_mac_J47EM_a_vf, SIM_FW10_WINDOW_MIDDLE, &kMovedRegisters, false, false, 0, false, false, false, false,
     false, Info::None, false},
    {tesk_mac_J63, SIM_FW10_WINDOW_LARGE, &kMovedRegisters, true, false, 0, false, true, false, false, false,
     Info::J63, true},
    {tesk_mac_J63_vf, SIM_FW10_WINDOW_MIDDLE, &kMovedRegisters, false, false, 0, false, false, false, false, false,
     Info::None, false},
};

// The flash of the older generations follows the EEPROM in the NVM image,
// where the base driver's NVM space places it; the J63 NVM image is its
// flash from byte 0 on, with its two Shadow RAM banks at 0 and 0x10000.
constexpr uint32_t kFlashBase = 0x20000;
constexpr uint32_t kJ63BankSize = 0x10000;
constexpr uint32_t kJ63ShadowRamExponent = 6; // 1024 << 6 bytes, one bank
constexpr uint32_t kFlashUnit = 0x10000;      // size codes count 64 KiB << n

// Bits of EEC the firmware owns; the host's writes leave them alone.
constexpr uint32_t kEecFirmwareBits = SIM_FW10_EEC_GRANT | SIM_FW10_EEC_PRESENT | SIM_FW10_EEC_AUTO_READ_DONE |
                                      0x400u | SIM_FW10_EEC_SIZE_MASK | SIM_FW10_EEC_FLASH_UPDATE |
                                      SIM_FW10_EEC_SECTOR1_VALID | SIM_FW10_EEC_FLASH_UPDATE_DONE;
constexpr uint32_t kEecWideAddressing = 0x400u;
constexpr uint32_t kCtrlSelfClearing = SIM_FW10_CTRL_RESET | SIM_FW10_CTRL_LINK_RESET;
constexpr uint32_t kCtrlPrimaryDisable = 0x4u;
constexpr uint32_t kEerdWordMask = 0x3FFFu;

// NW_MNG_IF_SEL as the boards that check it carry it.
struct InterfaceSelect {
    uint16_t deviceId;
    uint32_t value;
};
const InterfaceSelect kInterfaceSelects[] = {
    {0x15C2, 0x500}, {0x15C3, 0x500}, {0x15C4, 0x20000001}, {0x15CE, 0x290020FB}};

const SimFw10Facts *FactsOf(uint32_t macType)
{
    for (const SimFw10Facts &facts : kFacts) {
        if (facts.macType == macType) {
            return &facts;
        }
    }
    return nullptr;
}

// A firmware-owned register: the stored value when a test or an earlier
// state put one there, else its power-on value.
uint32_t FirmwareRegister(SimFw10 *fw, uint32_t offset, uint32_t powerOn)
{
    return SimDeviceHasStoredRegister(fw->device, offset) ? SimDeviceStoredRegister(fw->device, offset) : powerOn;
}

uint32_t SizeCode(uint32_t bytes)
{
    uint32_t code = 0;
    while (code < 7 && (kFlashUnit << (code + 1)) <= bytes) {
        code++;
    }
    return code;
}

uint32_t OlderFlashBytes(const SimAdapter &adapter)
{
    return adapter.nvmSize > kFlashBase ? adapter.nvmSize - kFlashBase : 0;
}

uint32_t FlashInfo(const SimFw10 *fw)
{
    const SimAdapter &adapter = *fw->device->adapter;
    switch (fw->facts->flashInfo) {
    case Info::J23: {
        uint32_t bytes = OlderFlashBytes(adapter);
        return bytes < kFlashUnit ? 0 : (SizeCode(bytes) << 8) | 0x2000u;
    }
    case Info::J47: {
        uint32_t bytes = OlderFlashBytes(adapter);
        return bytes < kFlashUnit ? 0 : (SizeCode(bytes) << 6) | 0x4u;
    }
    case Info::J63: {
        // Exposed through the BAR only for the sizes the window can show
        // whole (2 and 4 MiB); otherwise the flash is protected.
        uint32_t code = SizeCode(adapter.nvmSize);
        bool shown = code >= 5 && code <= 6;
        return shown ? (code << 6) | 0x8u | 0x4u : 0;
    }
    case Info::None:
        break;
    }
    return 0;
}

// A J63 Shadow RAM bank is valid when bits 7-6 of its first word read 01.
bool J63BankValid(SimFw10 *fw, uint32_t bank)
{
    uint8_t word[2] = {0xFF, 0xFF};
    return SimDeviceReadNvm(fw->device, bank * kJ63BankSize, word, 2) && (word[0] & 0xC0u) == 0x40u;
}

uint32_t Status(SimFw10 *fw)
{
    const SimAdapter &adapter = *fw->device->adapter;
    uint32_t value = static_cast<uint32_t>(adapter.function & 3u) << SIM_FW10_STATUS_LAN_ID_SHIFT;
    if (SimFwCableLinkUp(adapter)) {
        value |= SIM_FW10_STATUS_LINK_UP;
    }
    if ((SimDeviceStoredRegister(fw->device, SIM_FW10_CTRL) & kCtrlPrimaryDisable) == 0) {
        value |= SIM_FW10_STATUS_PCIE_PRIMARY_ENABLE;
    }
    return value;
}

uint32_t Eec(SimFw10 *fw)
{
    const uint32_t stored = SimDeviceStoredRegister(fw->device, fw->facts->registers->eec);
    uint32_t value = (stored & ~kEecFirmwareBits) | SIM_FW10_EEC_PRESENT | SIM_FW10_EEC_AUTO_READ_DONE |
                     SIM_FW10_EEC_FLASH_UPDATE_DONE |
                     (static_cast<uint32_t>(fw->facts->eepromExponent) << SIM_FW10_EEC_SIZE_SHIFT);
    if (fw->facts->wideAddressing) {
        value |= kEecWideAddressing;
    }
    if ((stored & SIM_FW10_EEC_REQUEST) != 0) {
        value |= SIM_FW10_EEC_GRANT; // no other agent uses the EEPROM lines
    }
    return SimFw10EepromControl(fw, value);
}

// EERD: a start reads the word from the adapter's NVM image.
void StartRead(SimFw10 *fw, uint32_t value)
{
    if (SimFw10EepromRead(fw, value, &fw->eerd)) {
        return;
    }
    uint32_t word = (value >> SIM_FW10_EERD_ADDRESS_SHIFT) & kEerdWordMask;
    uint8_t bytes[2] = {0xFF, 0xFF};
    (void)SimDeviceReadNvm(fw->device, 2 * word, bytes, 2);
    fw->eerd = (value & ~SIM_FW10_EERD_START & 0xFFFFu) | SIM_FW10_EERD_DONE |
               static_cast<uint32_t>(KepGetLe16(bytes)) << SIM_FW10_EERD_DATA_SHIFT;
}

// EEWR: a start writes the data word into the adapter's NVM image.
void StartWrite(SimFw10 *fw, uint32_t value)
{
    if (SimFw10EepromWrite(fw, value, &fw->eewr)) {
        return;
    }
    uint32_t word = (value >> SIM_FW10_EERD_ADDRESS_SHIFT) & kEerdWordMask;
    uint8_t bytes[2];
    KepPutLe16(bytes, static_cast<uint16_t>(value >> SIM_FW10_EERD_DATA_SHIFT));
    (void)SimDeviceWriteNvm(fw->device, 2 * word, bytes, 2);
    fw->eewr = (value & ~SIM_FW10_EERD_START) | SIM_FW10_EERD_DONE;
}

bool ReadEeprom(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (offset == fw->facts->registers->eec) {
        *value = Eec(fw);
        return true;
    }
    if (offset == SIM_FW10_EERD) {
        *value = fw->eerd;
        return true;
    }
    if (offset == SIM_FW10_EEWR) {
        *value = fw->eewr;
        return true;
    }
    return false;
}

bool WriteEeprom(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (offset == fw->facts->registers->eec) {
        // The flash update bit starts a commit the flat store has done
        // already: it reads back clear at once.
        const uint32_t kept = SimFw10EepromControlWritten(fw, value & ~kEecFirmwareBits, value);
        return SimDeviceStoreRegister(fw->device, offset, kept);
    }
    if (offset == SIM_FW10_EERD) {
        if ((value & SIM_FW10_EERD_START) != 0) {
            StartRead(fw, value);
        }
        return true;
    }
    if (offset == SIM_FW10_EEWR) {
        if ((value & SIM_FW10_EERD_START) != 0) {
            StartWrite(fw, value);
        }
        return true;
    }
    return false;
}

bool ReadNvmFacts(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (offset == SIM_FW10_J63_FLASH_STATUS) {
        uint32_t powerOn = SIM_FW10_J63_NVM_PRESENT | SIM_FW10_J63_SR_READY |
                           (kJ63ShadowRamExponent << SIM_FW10_J63_SR_SIZE_SHIFT) |
                           (J63BankValid(fw, 1) ? SIM_FW10_J63_BANK1_VALID : 0u);
        *value = FirmwareRegister(fw, offset, powerOn);
        return true;
    }
    if (offset == SIM_FW10_J63_FLASH_ACCESS) {
        // A flash with no valid bank is blank: no firmware runs from it.
        bool image = J63BankValid(fw, 0) || J63BankValid(fw, 1);
        *value = FirmwareRegister(fw, offset, image ? SIM_FW10_J63_NVM_ACCESS : 0u);
        return true;
    }
    return false;
}

uint32_t InterfaceSelectOf(uint16_t deviceId)
{
    for (const InterfaceSelect &row : kInterfaceSelects) {
        if (row.deviceId == deviceId) {
            return row.value;
        }
    }
    return 0;
}

bool FirmwareOwned(uint32_t offset, const SimFw10 *fw)
{
    return offset == fw->facts->registers->fwsm || offset == SIM_FW10_STATUS || offset == SIM_FW10_LINKS ||
           offset == SIM_FW10_ANLP1 ||
           (fw->facts->flashInfo == Info::J23 && offset == SIM_FW10_FLASH_INFO_J23) ||
           (fw->facts->flashInfo != Info::None && fw->facts->flashInfo != Info::J23 &&
            offset == SIM_FW10_FLASH_INFO_J47) ||
           (fw->facts->nvmFacts && (offset == SIM_FW10_J63_FLASH_STATUS || offset == SIM_FW10_J63_FLASH_ACCESS));
}
} // namespace

uint32_t SimFw10FlashWindowBytes(const SimFw10 *fw)
{
    const SimAdapter &adapter = *fw->device->adapter;
    const uint32_t bytes = OlderFlashBytes(adapter);
    if (fw->facts->flashInfo != Info::J23 && fw->facts->flashInfo != Info::J47) {
        return 0;
    }
    return bytes < kFlashUnit ? 0 : kFlashUnit << SizeCode(bytes);
}

uint32_t SimFw10FlashWindowOffset(const SimFw10 *fw)
{
    return fw->facts->physical && SimFw10FlashWindowBytes(fw) != 0 ? fw->facts->window : 0;
}

uint32_t SimFw10MacType(uint16_t deviceId) { return tesk_mac_type_for_device_id(KEP_VENDOR_ID, deviceId); }

SimFw10NvmGeometry SimFw10NvmGeometryOf(const SimAdapter &adapter)
{
    SimFw10NvmGeometry geometry;
    const SimFw10Facts *facts = FactsOf(SimFw10MacType(adapter.deviceId));
    if (facts == nullptr || !facts->physical || !facts->eeprom) {
        return geometry;
    }
    geometry.flashBytes = OlderFlashBytes(adapter);
    geometry.exponent = facts->eepromExponent;
    if (facts->wideAddressing) {
        // A serial EEPROM: 8 address bits (and the opcode's A8 bit) reach
        // 256 words, 16 bits the generation's size.
        geometry.kind = SimFw10NvmKind::SerialEeprom;
        geometry.addressBits = SimFw10EepromAddressBits(adapter);
        geometry.exponent = geometry.addressBits == 8 ? 2u : facts->eepromExponent;
    } else {
        geometry.kind = SimFw10NvmKind::ShadowRam;
    }
    geometry.words = 64u << geometry.exponent;
    geometry.bankBytes = geometry.kind == SimFw10NvmKind::ShadowRam ? 2 * geometry.words : 0;
    return geometry;
}

uint32_t SimFw10Window(uint32_t macType)
{
    const SimFw10Facts *facts = FactsOf(macType);
    return facts == nullptr ? 0 : facts->window;
}

const SimFw10Registers &SimFw10RegistersOf(uint32_t macType)
{
    const SimFw10Facts *facts = FactsOf(macType);
    return facts == nullptr ? kBaseRegisters : *facts->registers;
}

uint8_t SimFw10Checksum(const uint8_t *bytes, uint32_t length)
{
    uint8_t sum = 0;
    for (uint32_t i = 0; i < length; i++) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    return static_cast<uint8_t>(0u - sum);
}

SimFw10 *SimFw10Of(SimDevice *device)
{
    return device->state != nullptr ? static_cast<SimFw10 *>(device->state->family) : nullptr;
}

bool SimFw10Reboot(SimDevice *device)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw == nullptr || !fw->facts->physical) {
        return false;
    }
    if (fw->facts->nvmFacts) {
        SimFw10J63PowerCycle(fw);
    }
    return true;
}

uint64_t SimFw10NowUs(void)
{
    uint64_t now = 0;
    (void)KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    return now / 1000u;
}

bool SimFw10Held(SimFw10 *fw, const char *name) { return SimFwHeld(fw->device, &fw->holds, name, SimFw10NowUs()); }

void SimFw10EndHold(SimFw10 *fw, const char *name) { SimFwEndHold(&fw->holds, name); }

void *SimFw10CreateState(SimDevice *device)
{
    const SimFw10Facts *facts = FactsOf(SimFw10MacType(device->adapter->deviceId));
    if (facts == nullptr) {
        return nullptr; // not a device of the family: the generic register file
    }
    auto *fw = new SimFw10();
    fw->device = device;
    fw->facts = facts;
    device->state->registerSpace = facts->window;
    if (facts->physical) {
        SimFw10SemaphoresLoad(fw);
        // The flash window follows the register map.
        if (SimFw10FlashWindowOffset(fw) != 0) {
            device->state->registerSpace += SimFw10FlashWindowBytes(fw);
        }
        SimFw10LoadReceiveAddress0(fw);  // the NVM's autoload at power-up
    }
    return fw;
}

void SimFw10ReleaseState(void *state)
{
    // The device goes while its adapter is still there (sim_host.cpp):
    // what the semaphores hold goes back to the register file.
    auto *fw = static_cast<SimFw10 *>(state);
    if (fw->facts->physical) {
        SimFw10SemaphoresSave(fw);
    }
    SimFw10EepromRelease(fw);
    SimFw10FlashRelease(fw);
    SimFw10J63Release(fw);
    SimFw10I2cRelease(fw);
    SimFw10VfRelease(fw);
    SimFw10DiagRelease(fw);
    delete fw;
}

uint32_t SimFw10Peek(SimDevice *device, uint32_t offset)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw != nullptr && fw->facts->physical) {
        if (offset == fw->facts->registers->swsm) {
            return fw->semaphores.swsm;
        }
        if (offset == fw->facts->registers->swFwSync) {
            return fw->semaphores.swFwSync;
        }
    }
    return SimDeviceStoredRegister(device, offset);
}

std::vector<SimFw10RegisterWrite> SimFw10RegisterWrites(SimDevice *device)
{
    SimFw10 *fw = SimFw10Of(device);
    return fw != nullptr ? fw->writes : std::vector<SimFw10RegisterWrite>();
}

bool SimFw10ReadRegister(SimDevice *device, uint32_t offset, uint32_t *value)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw == nullptr || !fw->facts->physical) {
        return false;
    }
    const SimFw10Facts &facts = *fw->facts;
    // FLA first: the bit-banged flash road reads it at every clock edge,
    // and no other part of the register file decodes its offset.
    if (facts.eeprom && offset == facts.registers->fla) {
        return SimFw10FlashRead(fw, offset, value);
    }
    if (facts.nvmFacts && SimFw10J63Read(device, offset, value)) return true; // the J63 firmware
    if (offset == SIM_FW10_FWRESETCNT && facts.macType == tesk_mac_J47EM_x) {
        // The NVM's autoload at power-up counts one firmware reset, before
        // the restarts the register file counts.
        const uint32_t autoload = SimFwFaultSet(device, "autoload_fail") ? 0u : 1u;
        *value = SimDeviceStoredRegister(device, offset) + autoload;
        return true;
    }
    if (SimFw10StatisticsRead(fw, offset, value) || SimFw10TimesyncRead(fw, offset, value) ||
        SimFw10IpsecRead(fw, offset, value) || SimFw10BypassRead(fw, offset, value) ||
        SimFw10FifoWindowRead(fw, offset, value) || SimFw10IrqRead(fw, offset, value) ||
        SimFw10FanRead(fw, offset, value)) {
        return true;
    }
    if (SimFw10LinksRead(fw, offset, value) || SimFw10SidebandRead(fw, offset, value) ||
        SimFw10AnalogRead(fw, offset, value)) {
        return true;
    }
    if (SimFw10VfRead(fw, offset, value)) return true;
    if (SimFw10FlashRead(fw, offset, value) || SimFw10SemaphoreRead(fw, offset, value) ||
        SimFw10MdioRead(fw, offset, value) || SimFw10I2cRead(fw, offset, value) ||
        (facts.hostInterface && SimFw10HostIfRead(fw, offset, value)) ||
        (facts.eeprom && ReadEeprom(fw, offset, value)) || (facts.nvmFacts && ReadNvmFacts(fw, offset, value))) {
        return true;
    }
    if (offset == SIM_FW10_CTRL) {
        const uint32_t stored = SimDeviceStoredRegister(device, offset);
        *value = SimFwFaultSet(device, "reset_stuck") ? stored : stored & ~kCtrlSelfClearing;
        return true;
    }
    if (offset == SIM_FW10_STATUS) {
        *value = Status(fw) | SimFw10AlarmBits(fw, offset);
        return true;
    }
    if (offset == facts.registers->fwsm) {
        *value = FirmwareRegister(fw, offset, SIM_FW10_FWSM_VALID) | SimFw10AlarmBits(fw, offset);
        return true;
    }

    if ((facts.flashInfo == Info::J23 && offset == SIM_FW10_FLASH_INFO_J23) ||
        (facts.flashInfo != Info::None && facts.flashInfo != Info::J23 && offset == SIM_FW10_FLASH_INFO_J47)) {
        *value = FirmwareRegister(fw, offset, FlashInfo(fw));
        return true;
    }
    if (offset == SIM_FW10_NW_MNG_IF_SEL && facts.flashInfo == Info::J47) {
        *value = FirmwareRegister(fw, offset, InterfaceSelectOf(device->adapter->deviceId));
        return true;
    }
    return false;
}

bool SimFw10WriteRegister(SimDevice *device, uint32_t offset, uint32_t value)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw == nullptr || !fw->facts->physical) {
        return false;
    }
    const SimFw10Facts &facts = *fw->facts;
    if (device->adapter->registerWriteLog) {
        fw->writes.push_back({offset, value});
    }
    if (facts.eeprom && offset == facts.registers->fla) {
        return SimFw10FlashWrite(fw, offset, value); // as in the read: the road's register first
    }
    if (SimFw10QueueWrite(fw, offset, value)) return true;
    if (SimFwWakeUpStatusWrite(device, SIM_FW_WAKE_STATUS, offset, value)) return true;
    if (facts.nvmFacts && SimFw10J63Write(device, offset, value)) return true; // the J63 firmware
    if (SimFw10SidebandWrite(fw, offset, value) || SimFw10GorlanceWrite(fw, offset, value) ||
        SimFw10VfWrite(fw, offset, value) || SimFw10AnalogWrite(fw, offset, value))
        return true;
    if (SimFw10TimesyncWrite(fw, offset, value) || SimFw10IpsecWrite(fw, offset, value) ||
        SimFw10BypassWrite(fw, offset, value) || SimFw10PacketMemoryWrite(fw, offset, value) ||
        SimFw10FifoWindowWrite(fw, offset, value) || SimFw10IrqWrite(fw, offset, value)) {
        return true;
    }
    if (SimFw10FlashWrite(fw, offset, value) || SimFw10SemaphoreWrite(fw, offset, value) ||
        SimFw10MdioWrite(fw, offset, value) || SimFw10I2cWrite(fw, offset, value) ||
        (facts.hostInterface && SimFw10HostIfWrite(fw, offset, value)) ||
        (facts.eeprom && WriteEeprom(fw, offset, value))) {
        return true;
    }
    // With loopback_refused the MAC's loopback bit does not stick.
    if (offset == SIM_FW10_MAC_CONTROL && (value & SIM_FW10_MAC_LOOPBACK) != 0 &&
        SimFwFaultSet(device, "loopback_refused")) {
        return SimDeviceStoreRegister(device, offset, value & ~SIM_FW10_MAC_LOOPBACK);
    }
    if (uint32_t kept = 0; SimFw10KeptBits(fw, offset, &kept)) {
        return SimDeviceStoreRegister(device, offset, value & kept);
    }
    if (offset == SIM_FW10_CTRL) {
        // A reset is over by the next read: its bits clear themselves,
        // unless the reset_stuck switch keeps them set.
        const bool stuck = SimFwFaultSet(device, "reset_stuck");
        if (!stuck && (value & SIM_FW10_CTRL_RESET) != 0) {
            SimFw10DeviceReset(fw);
        }
        return SimDeviceStoreRegister(device, offset, stuck ? value : value & ~kCtrlSelfClearing);
    }
    return FirmwareOwned(offset, fw); // the host cannot change what the firmware reports
}
