// The simulated LOM chipsets' flash controller and the two NVM banks in the
// adapter's nvm.bin: a byte-wide register window whose status bytes clear
// by writing ones, whose go bits run a cycle at once, and whose cycles read,
// program and erase the flash bytes.
#include "sim_fw1_lom_flash.h"

#include <algorithm>

#include "fumo_mac_type.h"
#include "sim_device.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"

namespace {
// Fault switches.
const char *const kCycleError = "lom_flash_error";     // counted: a cycle ends with the error bit
const char *const kCycleStuck = "lom_flash_stuck";     // counted: a cycle never ends
const char *const kControllerBusy = "lom_flash_busy";  // counted: a status read shows a cycle in progress
const char *const kNoDescriptor = "lom_flash_descriptor"; // "invalid": bit 14 reads clear

const uint32_t kStrapBankUnits = 1u;     // bits 5-1 = 1: 2048-word banks
const uint32_t kStrapMask = 0x3Eu;
const uint32_t kAddressMask = 0xFFFFFFu;
const uint32_t kChecksumSum = 0xBABAu;

// Software-sequenced control bits (of the 24-bit value).
const uint32_t kSwGo = 0x2u;
const uint32_t kSwAtomic = 0x4u;
const uint32_t kSwPrefixShift = 3u;
const uint32_t kSwOpcodeShift = 4u;
const uint32_t kSwCountShift = 8u;
const uint32_t kSwCountMask = 0x3Fu;
const uint32_t kSwDataCycle = 0x4000u;

// Flash status register of the part behind the software-sequenced cycles.
const uint8_t kPartWriteEnabled = 0x02u;
const uint8_t kPartProtection = 0xBCu;

uint32_t Le32(const uint8_t *at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}
} // namespace

struct SimFw1LomFlash {
    SimDevice *device = nullptr;
    uint32_t macType = 0;
    bool wide = false;                       // window in BAR0, 32-bit status/control register
    uint8_t regs[SIM_FW1_LOM_WINDOW_SIZE] = {};
    uint16_t status = 0;                     // done, error, access error of the hardware sequencing
    uint32_t eraseCode = 1;
    uint8_t partStatus = 0;                  // write-enable latch and protection bits
    // Which fault switches the host set when the device was made (a host's
    // faults change only with a reload, which makes the device again): the
    // status polls stay cheap without them.
    bool busyFault = false;
    bool cycleFaults = false;
    bool noDescriptor = false;
    SimFw1LomFlashCounts counts;
};

namespace {
SimFw1LomFlash *FlashOf(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr ? fw->lomFlash : nullptr;
}

uint32_t FlashSize(const SimFw1LomFlash &flash) { return flash.device->adapter->nvmSize; }

void ReadBytes(SimFw1LomFlash &flash, uint32_t address, uint8_t *data, uint32_t length)
{
    std::fill(data, data + length, 0xFF);
    const uint32_t size = FlashSize(flash);
    if (address >= size) {
        return;
    }
    (void)SimDeviceReadNvm(flash.device, address, data, std::min(length, size - address));
}

// Programming only clears bits.
void ProgramBytes(SimFw1LomFlash &flash, uint32_t address, const uint8_t *data, uint32_t length)
{
    const uint32_t size = FlashSize(flash);
    if (address >= size) {
        return;
    }
    length = std::min(length, size - address);
    std::vector<uint8_t> bytes(length);
    ReadBytes(flash, address, bytes.data(), length);
    for (uint32_t i = 0; i < length; i++) {
        bytes[i] &= data[i];
    }
    (void)SimDeviceWriteNvm(flash.device, address, bytes.data(), length);
}

// The aligned block holding the address goes back to 0xFF.
void EraseBlock(SimFw1LomFlash &flash, uint32_t address, uint32_t blockBytes)
{
    flash.counts.erases++;
    flash.counts.eraseAddresses.push_back(address);
    const uint32_t start = address & ~(blockBytes - 1);
    const uint32_t size = FlashSize(flash);
    if (start >= size) {
        return;
    }
    const std::vector<uint8_t> erased(std::min(blockBytes, size - start), 0xFF);
    (void)SimDeviceWriteNvm(flash.device, start, erased.data(), static_cast<uint32_t>(erased.size()));
}

uint32_t EraseBlockBytes(uint32_t code)
{
    static const uint32_t kBytes[] = {256u, 4096u, 8192u, 65536u};
    return kBytes[code & 3u];
}

uint8_t StatusLow(SimFw1LomFlash &flash)
{
    uint32_t value = flash.status | flash.eraseCode << SIM_FW1_LOM_STATUS_ERASE_SHIFT;
    if (flash.busyFault && SimFwFaultCounted(flash.device, kControllerBusy)) {
        value |= SIM_FW1_LOM_STATUS_IN_PROGRESS;
    }
    return static_cast<uint8_t>(value);
}

uint8_t StatusHigh(const SimFw1LomFlash &flash)
{
    const bool valid = !flash.noDescriptor;
    return static_cast<uint8_t>((valid ? SIM_FW1_LOM_STATUS_DESCRIPTOR_VALID : 0u) >> 8);
}

uint8_t ReadRegisterByte(SimFw1LomFlash &flash, uint32_t offset)
{
    switch (offset) {
    case SIM_FW1_LOM_STATUS:
        return StatusLow(flash);
    case SIM_FW1_LOM_STATUS + 1:
        return StatusHigh(flash);
    default:
        return flash.regs[offset];
    }
}

// A cycle under the fault switches: false when it must not run (stuck: no
// bit ever reports its end; error: it ends with the error bit).
enum class CycleFault { None, Stuck, Error };
CycleFault FaultOfCycle(SimFw1LomFlash &flash)
{
    if (!flash.cycleFaults) {
        return CycleFault::None;
    }
    if (SimFwFaultCounted(flash.device, kCycleStuck)) {
        return CycleFault::Stuck;
    }
    if (SimFwFaultCounted(flash.device, kCycleError)) {
        return CycleFault::Error;
    }
    return CycleFault::None;
}

uint32_t Address(const SimFw1LomFlash &flash) { return Le32(flash.regs + SIM_FW1_LOM_ADDRESS) & kAddressMask; }

// A hardware-sequenced cycle: control bits 2-1 the cycle, 9-8 the byte count - 1.
void RunHardwareCycle(SimFw1LomFlash &flash)
{
    const uint16_t control = static_cast<uint16_t>(flash.regs[SIM_FW1_LOM_CONTROL] |
                                                   flash.regs[SIM_FW1_LOM_CONTROL + 1] << 8);
    flash.regs[SIM_FW1_LOM_CONTROL] &= static_cast<uint8_t>(~SIM_FW1_LOM_CONTROL_GO);
    const CycleFault fault = FaultOfCycle(flash);
    if (fault == CycleFault::Stuck) {
        return;
    }
    if (fault == CycleFault::Error) {
        flash.status |= SIM_FW1_LOM_STATUS_DONE | SIM_FW1_LOM_STATUS_ERROR;
        return;
    }
    const uint32_t cycle = (control >> 1) & 3u;
    const uint32_t count = ((control >> 8) & 3u) + 1;
    const uint32_t address = Address(flash);
    bool ok = address + count <= FlashSize(flash);
    if (ok && cycle == 0) {
        flash.counts.reads++;
        ReadBytes(flash, address, flash.regs + SIM_FW1_LOM_DATA, count);
    } else if (ok && cycle == 2) {
        flash.counts.writes++;
        ProgramBytes(flash, address, flash.regs + SIM_FW1_LOM_DATA, count);
    } else if (ok && cycle == 3) {
        EraseBlock(flash, address, EraseBlockBytes(flash.eraseCode));
    } else {
        ok = false;
    }
    flash.status |= SIM_FW1_LOM_STATUS_DONE | (ok ? 0u : SIM_FW1_LOM_STATUS_ERROR);
}

// One opcode of a software-sequenced cycle on the part: false for an opcode
// the part does not know or a program or erase without the write enable.
bool RunOpcode(SimFw1LomFlash &flash, uint8_t opcode, bool dataCycle, uint32_t count)
{
    flash.counts.softwareOpcodes.push_back(opcode);
    uint8_t *data = flash.regs + SIM_FW1_LOM_DATA;
    const uint32_t address = Address(flash);
    const bool enabled = (flash.partStatus & kPartWriteEnabled) != 0;
    const uint32_t jedec = flash.device->adapter->flashJedec != 0
                               ? flash.device->adapter->flashJedec
                               : (0xEF3000u | static_cast<uint32_t>(__builtin_ctz(FlashSize(flash))));
    switch (opcode) {
    case 0x06:
        flash.partStatus |= kPartWriteEnabled;
        return true;
    case 0x04:
        flash.partStatus &= static_cast<uint8_t>(~kPartWriteEnabled);
        return true;
    case 0x05:
        data[0] = flash.partStatus;
        return true;
    case 0x01:
    case 0x50:
        if (opcode == 0x01 && dataCycle) {
            flash.partStatus =
                static_cast<uint8_t>((flash.partStatus & ~kPartProtection) | (data[0] & kPartProtection));
            flash.partStatus &= static_cast<uint8_t>(~kPartWriteEnabled);
        }
        return true;
    case 0x03:
    case 0x0B:
        ReadBytes(flash, address, data, count);
        return true;
    case 0x9F:
        data[0] = static_cast<uint8_t>(jedec >> 16);
        data[1] = static_cast<uint8_t>(jedec >> 8);
        data[2] = static_cast<uint8_t>(jedec);
        return true;
    case 0x90:
    case 0xAB:
    case 0x15: {
        const uint16_t legacy = flash.device->adapter->flashLegacyId != 0 ? flash.device->adapter->flashLegacyId
                                                                         : static_cast<uint16_t>(jedec >> 8);
        data[0] = static_cast<uint8_t>(legacy >> 8);
        data[1] = static_cast<uint8_t>(legacy);
        return true;
    }
    default:
        break;
    }
    const bool program = opcode == 0x02;
    uint32_t eraseBytes = 0;
    if (opcode == 0x20 || opcode == 0xD7) {
        eraseBytes = 4096;
    } else if (opcode == 0xDB) {
        eraseBytes = 256;
    } else if (opcode == 0x52) {
        eraseBytes = 32768;
    } else if (opcode == 0xD8) {
        eraseBytes = 65536;
    } else if (opcode == 0xC7 || opcode == 0x60 || opcode == 0x62) {
        eraseBytes = FlashSize(flash);
    }
    if (!program && eraseBytes == 0) {
        return false;
    }
    if (!enabled || (flash.partStatus & kPartProtection) != 0) {
        return false;
    }
    flash.partStatus &= static_cast<uint8_t>(~kPartWriteEnabled);
    if (program) {
        // A page program wraps inside its 256-byte page.
        for (uint32_t i = 0; i < count; i++) {
            const uint32_t at = (address & ~0xFFu) | ((address + i) & 0xFFu);
            ProgramBytes(flash, at, data + i, 1);
        }
        flash.counts.writes++;
        return true;
    }
    if (eraseBytes == FlashSize(flash)) {
        EraseBlock(flash, 0, eraseBytes);
    } else {
        EraseBlock(flash, address, eraseBytes);
    }
    return true;
}

// A software-sequenced cycle: the opcode of the menu entry the control
// names, after the prefix opcode for an atomic cycle.
void RunSoftwareCycle(SimFw1LomFlash &flash)
{
    const uint32_t control = static_cast<uint32_t>(flash.regs[SIM_FW1_LOM_SW_STATUS + 1]) |
                             static_cast<uint32_t>(flash.regs[SIM_FW1_LOM_SW_STATUS + 2]) << 8 |
                             static_cast<uint32_t>(flash.regs[SIM_FW1_LOM_SW_STATUS + 3]) << 16;
    flash.regs[SIM_FW1_LOM_SW_STATUS + 1] &= static_cast<uint8_t>(~kSwGo);
    flash.counts.softwareCycles++;
    const CycleFault fault = FaultOfCycle(flash);
    if (fault == CycleFault::Stuck) {
        flash.regs[SIM_FW1_LOM_SW_STATUS] |= SIM_FW1_LOM_SW_IN_PROGRESS;
        return;
    }
    bool ok = fault == CycleFault::None;
    if (ok && (control & kSwAtomic) != 0) {
        const uint32_t prefix = (control >> kSwPrefixShift) & 1u;
        ok = RunOpcode(flash, flash.regs[SIM_FW1_LOM_SW_PREFIX + prefix], false, 0);
    }
    if (ok) {
        const uint32_t index = (control >> kSwOpcodeShift) & 7u;
        const uint32_t count = std::min(((control >> kSwCountShift) & kSwCountMask) + 1, SIM_FW1_LOM_DATA_BYTES);
        ok = RunOpcode(flash, flash.regs[SIM_FW1_LOM_SW_MENU + index], (control & kSwDataCycle) != 0, count);
    }
    flash.regs[SIM_FW1_LOM_SW_STATUS] = static_cast<uint8_t>(
        (flash.regs[SIM_FW1_LOM_SW_STATUS] & ~SIM_FW1_LOM_SW_IN_PROGRESS) | SIM_FW1_LOM_SW_DONE |
        (ok ? 0u : SIM_FW1_LOM_SW_ERROR));
}

// A write of bytes at an offset of the window: status bytes clear the bits
// written as ones, the region register takes nothing, the go bits start a
// cycle once the whole write is in.
void WriteWindow(SimFw1LomFlash &flash, uint32_t offset, uint32_t width, uint32_t value)
{
    bool hardwareGo = false, softwareGo = false;
    for (uint32_t i = 0; i < width && offset + i < SIM_FW1_LOM_WINDOW_SIZE; i++) {
        const uint32_t at = offset + i;
        const uint8_t byte = static_cast<uint8_t>(value >> (8 * i));
        if (at < SIM_FW1_LOM_STATUS) {
            continue;
        }
        if (at == SIM_FW1_LOM_STATUS) {
            flash.status &= static_cast<uint16_t>(
                ~(byte & (SIM_FW1_LOM_STATUS_DONE | SIM_FW1_LOM_STATUS_ERROR | SIM_FW1_LOM_STATUS_ACCESS_ERROR)));
            continue;
        }
        if (at == SIM_FW1_LOM_STATUS + 1) {
            continue;
        }
        if (at == SIM_FW1_LOM_SW_STATUS) {
            flash.regs[at] &= static_cast<uint8_t>(~(byte & (SIM_FW1_LOM_SW_DONE | SIM_FW1_LOM_SW_ERROR)));
            continue;
        }
        flash.regs[at] = byte;
        hardwareGo |= at == SIM_FW1_LOM_CONTROL && (byte & SIM_FW1_LOM_CONTROL_GO) != 0;
        softwareGo |= at == SIM_FW1_LOM_SW_STATUS + 1 && (byte & kSwGo) != 0;
    }
    if (hardwareGo) {
        RunHardwareCycle(flash);
    }
    if (softwareGo) {
        RunSoftwareCycle(flash);
    }
}

uint32_t ReadWindow(SimFw1LomFlash &flash, uint32_t offset, uint32_t width)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < width && offset + i < SIM_FW1_LOM_WINDOW_SIZE; i++) {
        value |= static_cast<uint32_t>(ReadRegisterByte(flash, offset + i)) << (8 * i);
    }
    return value;
}

// The window's offset of an access from BAR0, or false when it lies outside.
bool WindowOffset(const SimFw1LomFlash &flash, uint64_t offsetFromBar0, uint32_t width, uint32_t *offset)
{
    const uint64_t base = flash.wide ? SIM_FW1_LOM_WINDOW_CSR : SIM_FW1_LOM_WINDOW_BAR;
    if (offsetFromBar0 < base || offsetFromBar0 + width > base + SIM_FW1_LOM_WINDOW_SIZE) {
        return false;
    }
    *offset = static_cast<uint32_t>(offsetFromBar0 - base);
    return true;
}
} // namespace

bool SimFw1HasLomFlash(uint32_t macType) { return macType >= fumo_rux8lan && macType <= fumo_vog_30; }

bool SimFw1LomFlashShapeOf(const SimAdapter &adapter, SimFw1EepromShape *shape)
{
    if (adapter.family != "1g" || !SimFw1HasLomFlash(SimFw1MacType(adapter.deviceId))) {
        return false;
    }
    *shape = SimFw1EepromShape();
    shape->layout = SIM_FW1_EEPROM_LAYOUT_NONE;
    shape->words = SIM_FW1_LOM_NVM_WORDS;
    return true;
}

void SimFw1LomFlashSignWords(const SimAdapter &adapter, std::vector<uint16_t> *words)
{
    const uint32_t macType = SimFw1MacType(adapter.deviceId);
    if (adapter.family != "1g" || !SimFw1HasLomFlash(macType) || words->size() <= SIM_FW1_CHECKSUM_WORD) {
        return;
    }
    std::vector<uint16_t> &w = *words;
    w[SIM_FW1_LOM_SIGNATURE_WORD] = static_cast<uint16_t>((w[SIM_FW1_LOM_SIGNATURE_WORD] & 0x3FFFu) | 0x8000u);
    if (macType >= fumo_vog_dro) {
        w[0x03] |= 0x0001u;
    } else {
        w[0x19] |= 0x0040u;
    }
    uint16_t sum = 0;
    for (uint32_t i = 0; i < SIM_FW1_CHECKSUM_WORD; i++) {
        sum = static_cast<uint16_t>(sum + w[i]);
    }
    w[SIM_FW1_CHECKSUM_WORD] = static_cast<uint16_t>(kChecksumSum - sum + (adapter.eepromChecksumBroken ? 1 : 0));
}

SimFw1LomFlash *SimFw1LomFlashCreate(SimDevice *device, uint32_t macType)
{
    if (!SimFw1HasLomFlash(macType)) {
        return nullptr;
    }
    auto *flash = new SimFw1LomFlash();
    flash->device = device;
    flash->macType = macType;
    flash->wide = macType >= fumo_vog_kaw;
    if (!flash->wide) {
        // The NVM region: sectors 0 and 1.
        flash->regs[SIM_FW1_LOM_REGION + 2] = 1;
    }
    flash->busyFault = SimFwFaultSet(device, kControllerBusy);
    flash->cycleFaults = SimFwFaultSet(device, kCycleStuck) || SimFwFaultSet(device, kCycleError);
    flash->noDescriptor = SimFwFaultValue(device, kNoDescriptor) == "invalid";
    return flash;
}

void SimFw1LomFlashRelease(SimFw1LomFlash *flash) { delete flash; }

bool SimFw1LomFlashRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1LomFlash *flash = fw->lomFlash;
    if (flash == nullptr) {
        return false;
    }
    uint32_t at = 0;
    if (flash->wide && WindowOffset(*flash, offset, 4, &at)) {
        *value = ReadWindow(*flash, at, 4);
        return true;
    }
    if (flash->wide && offset == SIM_FW1_LOM_STRAP) {
        *value = (SimDeviceStoredRegister(flash->device, offset) & ~kStrapMask) | kStrapBankUnits << 1;
        return true;
    }
    return false;
}

bool SimFw1LomFlashWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1LomFlash *flash = fw->lomFlash;
    if (flash == nullptr) {
        return false;
    }
    uint32_t at = 0;
    if (flash->wide && WindowOffset(*flash, offset, 4, &at)) {
        WriteWindow(*flash, at, 4, value);
        return true;
    }
    return false;
}

bool SimFw1LomFlashMemoryAccess(SimDevice *device, uint64_t offsetFromBar0, uint32_t width, bool write,
                                uint32_t *value)
{
    SimFw1LomFlash *flash = FlashOf(device);
    uint32_t at = 0;
    if (flash == nullptr || !WindowOffset(*flash, offsetFromBar0, width, &at)) {
        return false;
    }
    SimFw1 *fw = SimFw1Of(device);
    // A function out of D0, or a dead window, answers nothing.
    if (fw->powerState != 0 || device->adapter->deadWindow) {
        if (!write) {
            *value = 0xFFFFFFFFu;
        }
        return true;
    }
    if (write) {
        WriteWindow(*flash, at, width, *value);
    } else {
        *value = ReadWindow(*flash, at, width);
    }
    return true;
}

bool SimFw1LomFlashSetEraseCode(SimDevice *device, uint32_t code)
{
    SimFw1LomFlash *flash = FlashOf(device);
    if (flash == nullptr || code > 3) {
        return false;
    }
    flash->eraseCode = code;
    return true;
}

SimFw1LomFlashCounts SimFw1LomFlashCountsOf(SimDevice *device)
{
    SimFw1LomFlash *flash = FlashOf(device);
    return flash != nullptr ? flash->counts : SimFw1LomFlashCounts();
}
