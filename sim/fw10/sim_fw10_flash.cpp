// The flash side of the 10-gigabit register file. FLA carries the serial
// chip's bit-banged lines (bits 5-0, handed to sim_spi_flash) and on J46 the
// MAC's own erase: bits 28-20 a 4 KiB sector and bit 29 its erase, bit 31
// the whole device's erase, bit 30 busy while one runs (the flash_busy
// switch's N reads, or for ever with "always", when nothing is erased).
// The erases count for the flash roads' fault switches. The flash window
// behind the register map gives the flash bytes to memory reads and takes
// no writes: the generations program their flash through the chip's lines
// or the firmware, never through the BAR.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kepbytes.h"
#include "sim_fw10_i.h"
#include "sim_fw_common.h"
#include "sim_fw_flash_faults.h"
#include "sim_spi_flash.h"
#include "tesk_devids.h"

struct SimFw10Flash {
    uint64_t busyLeft = 0; // FLA reads that still show an erase running
    bool busyForever = false;
    // The stretch of flash the window read last, while the NVM image is as
    // it was then (a backup reads the window byte by byte).
    std::vector<uint8_t> cache;
    uint32_t cacheStart = 0;
    uint64_t cacheGeneration = 0;
};

namespace {
// The generations whose MAC erases the flash through FLA.
const uint32_t kFlaEraseMacTypes[] = {tesk_mac_J46};

constexpr uint32_t kFlaCommandBits = SIM_FW10_FLA_SECTOR_ERASE | SIM_FW10_FLA_DEVICE_ERASE;
constexpr uint32_t kFlaFirmwareBits = kFlaCommandBits | SIM_FW10_FLA_BUSY;
constexpr uint32_t kSectorBytes = 4096;
constexpr uint32_t kCacheBytes = 0x10000;

SimFw10Flash *FlashOf(SimFw10 *fw)
{
    if (fw->flash == nullptr) {
        fw->flash = new SimFw10Flash();
    }
    return fw->flash;
}

bool ErasesThroughFla(const SimFw10 *fw)
{
    return std::find(std::begin(kFlaEraseMacTypes), std::end(kFlaEraseMacTypes), fw->facts->macType) !=
           std::end(kFlaEraseMacTypes);
}

bool IsFla(const SimFw10 *fw, uint32_t offset)
{
    return offset == fw->facts->registers->fla && fw->facts->physical && fw->facts->eeprom;
}

uint32_t FlashBytes(const SimFw10 *fw)
{
    const uint32_t size = fw->device->adapter->nvmSize;
    return size > SIM_FW10_FLASH_BASE ? size - SIM_FW10_FLASH_BASE : 0;
}

bool Busy(const SimFw10Flash *flash) { return flash->busyForever || flash->busyLeft > 0; }

void Blank(SimFw10 *fw, uint32_t offset, uint32_t length)
{
    const uint32_t size = FlashBytes(fw);
    if (offset >= size || length == 0) {
        return;
    }
    length = std::min(length, size - offset);
    std::vector<uint8_t> blank(length, 0xFF);
    (void)SimDeviceWriteNvm(fw->device, SIM_FW10_FLASH_BASE + offset, blank.data(), length);
}

// A sector or device erase written to FLA: the busy time starts, and the
// erase lands unless a fault switch says otherwise.
void StartErase(SimFw10 *fw, uint32_t value)
{
    SimFw10Flash *flash = FlashOf(fw);
    if (Busy(flash) || SimFwFlashPowerIsCut(fw->device)) {
        return; // one erase at a time; after a power cut nothing runs
    }
    const std::string busy = SimFwFaultValue(fw->device, "flash_busy");
    if (busy == "always") {
        flash->busyForever = true;
        return;
    }
    flash->busyLeft = busy.empty() ? 0 : std::strtoull(busy.c_str(), nullptr, 0);
    const bool device = (value & SIM_FW10_FLA_DEVICE_ERASE) != 0;
    const uint32_t start =
        device ? 0 : ((value & SIM_FW10_FLA_SECTOR_MASK) >> SIM_FW10_FLA_SECTOR_SHIFT) * kSectorBytes;
    const uint32_t length = device ? FlashBytes(fw) : kSectorBytes;
    switch (SimFwFlashErase(fw->device)) {
    case SimFwFlashFault::Refuse:
        return;
    case SimFwFlashFault::PowerCut:
        Blank(fw, start, SimFwFlashHalfErased(length, kSectorBytes));
        return;
    case SimFwFlashFault::None:
        Blank(fw, start, length);
        return;
    }
}

uint32_t ReadFla(SimFw10 *fw)
{
    uint32_t value = 0;
    if (!SimFlashPinsRead(fw->device, &value)) {
        value = SimDeviceStoredRegister(fw->device, fw->facts->registers->fla);
    }
    value &= ~kFlaFirmwareBits;
    // The J47 family's firmware runs its flash in the normal, secure mode
    // (bit 6 clear would be the debug mode, where no update is taken).
    const uint32_t macType = fw->facts->macType;
    if (macType == tesk_mac_J47 || macType == tesk_mac_J47EM_x || macType == tesk_mac_J47EM_a) {
        value |= SIM_FW10_FLA_SECURE_MODE;
    }
    if (!ErasesThroughFla(fw)) {
        return value;
    }
    SimFw10Flash *flash = FlashOf(fw);
    // Without power the erase never ends.
    if (Busy(flash) || SimFwFlashPowerIsCut(fw->device)) {
        value |= SIM_FW10_FLA_BUSY;
    }
    if (flash->busyLeft > 0) {
        flash->busyLeft--;
    }
    return value;
}

void WriteFla(SimFw10 *fw, uint32_t value)
{
    const uint32_t lines = value & ~kFlaFirmwareBits;
    if (!SimFlashPinsWrite(fw->device, lines)) {
        (void)SimDeviceStoreRegister(fw->device, fw->facts->registers->fla, lines);
    }
    if (ErasesThroughFla(fw) && (value & kFlaCommandBits) != 0) {
        StartErase(fw, value);
    }
}

void WindowBytes(SimFw10 *fw, uint32_t at, uint8_t *bytes, uint32_t length)
{
    SimFw10Flash *flash = FlashOf(fw);
    const uint32_t size = SimFw10FlashWindowBytes(fw);
    std::vector<uint8_t> &cache = flash->cache;
    const bool hit = !cache.empty() && flash->cacheGeneration == fw->device->nvmGeneration &&
                     at >= flash->cacheStart && at - flash->cacheStart + length <= cache.size();
    if (!hit) {
        const uint32_t start = at / kCacheBytes * kCacheBytes;
        const uint32_t stretch = std::min(size - start, 2 * kCacheBytes);
        cache.assign(stretch, 0xFF);
        (void)SimDeviceReadNvm(fw->device, SIM_FW10_FLASH_BASE + start, cache.data(), stretch);
        flash->cacheStart = start;
        flash->cacheGeneration = fw->device->nvmGeneration;
    }
    std::memcpy(bytes, cache.data() + (at - flash->cacheStart), length);
}

bool InWindow(const SimFw10 *fw, uint32_t offset, uint32_t *at)
{
    const uint32_t base = SimFw10FlashWindowOffset(fw);
    if (base == 0 || offset < base || offset - base >= SimFw10FlashWindowBytes(fw)) {
        return false;
    }
    *at = offset - base;
    return true;
}
} // namespace

uint32_t SimFw10FlashPinRegister(const SimAdapter &adapter)
{
    if (SimFw10NvmGeometryOf(adapter).kind == SimFw10NvmKind::None) {
        return 0; // J63, the virtual functions and unknown devices keep the plain pin register
    }
    return SimFw10RegistersOf(SimFw10MacType(adapter.deviceId)).fla;
}

bool SimFw10FlashRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    // FLA lies below the window: asked first, it spares each pin read the
    // window's bounds.
    if (IsFla(fw, offset)) {
        *value = ReadFla(fw);
        return true;
    }
    uint32_t at = 0;
    if (InWindow(fw, offset, &at)) {
        uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        const uint32_t size = SimFw10FlashWindowBytes(fw);
        if (!SimFwFlashPowerIsCut(fw->device)) {
            WindowBytes(fw, at, bytes, std::min(4u, size - at));
        }
        *value = KepGetLe32(bytes);
        return true;
    }
    return false;
}

bool SimFw10FlashWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (IsFla(fw, offset)) {
        WriteFla(fw, value);
        return true;
    }
    uint32_t at = 0;
    return InWindow(fw, offset, &at); // the window is read-only
}

void SimFw10FlashRelease(SimFw10 *fw)
{
    delete fw->flash;
    fw->flash = nullptr;
}
