// The 40-gigabit flash hardware that works without the firmware: the flash
// control register (whole-flash and sector erase, the software access
// handshake and, with a serial chip on the adapter, its bit-banged pins),
// the byte-programming registers, and the SPI flash controller of the second
// generation (a command block moving at most 64 bytes), and the memory
// window through which BAR0 exposes the flash. An adapter that names a
// serial chip (flash_jedec) starts with it blank, and its firmware does not
// start while the flash holds no image.

#include <cstring>
#include <vector>

#include "kepbytes.h"
#include "sim_fw40_i.h"
#include "sim_spi_flash.h"

namespace {
enum : uint32_t {
    kFlashControl = 0xB6108,  // 31 erase all, 30 busy, 29 erase sector (18+), 6 NVM valid, 5-0 access and pins
    kProgramControl = 0xB6120, // 31 done, 30 and 27 busy, 23-0 offset; 0x5000000 starts a byte write
    kProgramData = 0xB6124,
    kSpiCommand = 0xB70F4,
    kSpiOffset = 0xB70F8,
    kSpiCount = 0xB70FC,
    kSpiControl = 0xB7020,    // 0xC0000003 program or erase, (dwords << 8) | 0x80000003 read; 31 busy
    kSpiStatus = 0xB7024,     // 31 SPI error, 30 data size mismatch
    kSpiWriteData = 0xB7100,
    kSpiReadData = 0xB7300,
    kBarControl = 0xBE484, // 3 flash exposed, 5-4 and 8-6 place and size the window
};

constexpr uint32_t kEraseAll = 0x80000000u;
constexpr uint32_t kEraseSector = 0x20000000u;
constexpr uint32_t kSectorShift = 18;
constexpr uint32_t kNvmValid = 0x40;
constexpr uint32_t kAccessRequest = 0x10;
constexpr uint32_t kAccessGrant = 0x20;
constexpr uint32_t kPinBits = 0x3F;
constexpr uint32_t kProgramDone = 0x80000000u;
constexpr uint32_t kProgramStart = 0x5000000u;
constexpr uint32_t kProgramOffset = 0xFFFFFFu;
constexpr uint32_t kSpiRead = 0x11000;
constexpr uint32_t kSpiProgram = 0x21000;
constexpr uint32_t kSpiErase = 0x41000;
constexpr uint32_t kSpiStartWrite = 0xC0000003u;
constexpr uint32_t kSpiStartRead = 0x80000003u;
constexpr uint32_t kSpiStartMask = 0xC00000FFu;
constexpr uint32_t kSpiMismatch = 0x40000000u;
constexpr uint32_t kSpiError = 0x80000000u;
constexpr uint32_t kSpiEraseCount = 16;
constexpr uint32_t kSpiMaxBytes = 64;
constexpr uint32_t kBarExposed = 0x8;
constexpr uint32_t kBarPlaceShift = 4;
constexpr uint32_t kBarPlaceMask = 0x3u << kBarPlaceShift;
constexpr uint32_t kBarPlaceFar = 2;
constexpr uint32_t kBarSizeShift = 6;
constexpr uint32_t kBarSizeMask = 0x7u << kBarSizeShift;
constexpr uint32_t kBarSizeLargest = 7;
constexpr uint32_t kWindowNear = 0x400000;
constexpr uint32_t kWindowFar = 0x800000;
constexpr uint32_t kWindowUnit = 0x10000;

void EraseRange(SimFw40 *fw, uint32_t offset, uint32_t length)
{
    uint32_t size = SimFw40FlashSize(fw);
    if (offset >= size) {
        return;
    }
    length = length < size - offset ? length : size - offset;
    std::vector<uint8_t> blank(length, 0xFF);
    (void)SimFw40FlashWrite(fw, offset, blank.data(), length);
}

// Programming only clears bits, as on the part.
void Program(SimFw40 *fw, uint32_t offset, const uint8_t *data, uint32_t length)
{
    std::vector<uint8_t> old(length, 0xFF);
    if (!SimFw40FlashRead(fw, offset, old.data(), length)) {
        return;
    }
    for (uint32_t i = 0; i < length; i++) {
        old[i] &= data[i];
    }
    (void)SimFw40FlashWrite(fw, offset, old.data(), length);
}

constexpr uint32_t kProgramRunBytes = 0x10000;

// One programmed byte, kept in the run of bytes programmed one at a time
// (a run loads its stretch of the flash first).
void ProgramByte(SimFw40 *fw, uint32_t offset, uint8_t byte)
{
    std::vector<uint8_t> &run = fw->programRun;
    if (run.empty() || offset < fw->programStart || offset - fw->programStart >= run.size()) {
        SimFw40FlashFlush(fw);
        uint32_t size = SimFw40FlashSize(fw);
        if (offset >= size) {
            return;
        }
        uint32_t length = size - offset < kProgramRunBytes ? size - offset : kProgramRunBytes;
        run.assign(length, 0xFF);
        if (!SimDeviceReadNvm(fw->device, offset, run.data(), length)) {
            run.clear();
            return;
        }
        fw->programStart = offset;
    }
    run[offset - fw->programStart] &= byte;
}

void WriteFlashControl(SimFw40 *fw, uint32_t value)
{
    if ((value & kEraseAll) != 0) {
        EraseRange(fw, 0, SimFw40FlashSize(fw));
    } else if ((value & kEraseSector) != 0) {
        EraseRange(fw, ((value & ~kEraseSector) >> kSectorShift) * SIM_FW40_SECTOR, SIM_FW40_SECTOR);
    }
    uint32_t pins = value & kPinBits;
    if (!SimFlashPinsWrite(fw->device, pins)) {
        fw->flashPins = pins;
    }
}

uint32_t ReadFlashControl(SimFw40 *fw)
{
    uint32_t pins = 0;
    if (!SimFlashPinsRead(fw->device, &pins)) {
        pins = fw->flashPins | ((fw->flashPins & kAccessRequest) != 0 ? kAccessGrant : 0);
    }
    // With its protection off the firmware does not hold the flash: the bit
    // reads clear as on a blank flash, the flash open to software.
    const bool held = !fw->stopped && !SimFw40FlashBlank(fw) && !SimFwFaultSet(fw->device, "flash_protection_off");
    return pins | (held ? kNvmValid : 0);
}

// One command of the SPI flash controller; a count it cannot move sets the
// size-mismatch status.
void RunSpiCommand(SimFw40 *fw, uint32_t control)
{
    SimFw40SpiController &spi = fw->spi;
    spi.status = 0;
    const bool read = (control & kSpiStartMask) == kSpiStartRead;
    const bool write = control == kSpiStartWrite;
    if (read && spi.command == kSpiRead) {
        uint32_t dwords = (control >> 8) & 0xFF;
        if (spi.count % 4 != 0 || spi.count > kSpiMaxBytes || dwords * 4 != spi.count) {
            spi.status = kSpiMismatch;
            return;
        }
        uint8_t bytes[kSpiMaxBytes];
        if (!SimFw40FlashRead(fw, spi.offset, bytes, spi.count)) {
            spi.status = kSpiError; // beyond the part
            return;
        }
        for (uint32_t i = 0; i < dwords; i++) {
            spi.readData[i] = KepGetLe32(bytes + 4 * i);
        }
    } else if (write && spi.command == kSpiProgram) {
        if (spi.count % 4 != 0 || spi.count > kSpiMaxBytes) {
            spi.status = kSpiMismatch;
            return;
        }
        uint8_t bytes[kSpiMaxBytes];
        for (uint32_t i = 0; i < spi.count / 4; i++) {
            KepPutLe32(bytes + 4 * i, spi.writeData[i]);
        }
        Program(fw, spi.offset, bytes, spi.count);
    } else if (write && spi.command == kSpiErase) {
        if (spi.count != kSpiEraseCount) {
            spi.status = kSpiMismatch;
            return;
        }
        EraseRange(fw, spi.offset / SIM_FW40_SECTOR * SIM_FW40_SECTOR, SIM_FW40_SECTOR);
    } else {
        spi.status = kSpiMismatch;
    }
}

uint32_t BarControl(SimFw40 *fw)
{
    const uint32_t exposed = fw->device->adapter->flashWindow ? kBarExposed : 0;
    return (SimDeviceStoredRegister(fw->device, kBarControl) & ~(kBarSizeMask | kBarExposed)) |
           (fw->windowSizeField << kBarSizeShift) | exposed;
}

// Where BAR0 decodes the flash window (register offsets) and its length;
// false when the flash is not exposed.
bool Window(SimFw40 *fw, uint32_t *base, uint32_t *size)
{
    const uint32_t bar = BarControl(fw);
    if ((bar & kBarExposed) == 0) {
        return false;
    }
    const uint32_t field = (bar & kBarSizeMask) >> kBarSizeShift;
    const bool far = field == kBarSizeLargest || (bar & kBarPlaceMask) >> kBarPlaceShift == kBarPlaceFar;
    *base = far ? kWindowFar : kWindowNear;
    *size = kWindowUnit << field;
    return true;
}

bool InWindow(SimFw40 *fw, uint32_t offset, uint32_t *flashOffset)
{
    uint32_t base = 0;
    uint32_t size = 0;
    if (!Window(fw, &base, &size) || offset < base || offset - base >= size) {
        return false;
    }
    *flashOffset = offset - base;
    return true;
}

constexpr uint32_t kWindowCacheBytes = 0x10000;

// Flash bytes for a window read, from the stretch read last when it holds
// them and no NVM write came since.
void WindowBytes(SimFw40 *fw, uint32_t offset, uint8_t *bytes, uint32_t length)
{
    SimFw40FlashFlush(fw);
    std::vector<uint8_t> &cache = fw->windowCache;
    const bool hit = !cache.empty() && fw->windowCacheGeneration == fw->device->nvmGeneration &&
                     offset >= fw->windowCacheStart && offset - fw->windowCacheStart + length <= cache.size();
    if (!hit) {
        const uint32_t size = SimFw40FlashSize(fw);
        const uint32_t start = offset / kWindowCacheBytes * kWindowCacheBytes;
        const uint32_t stretch = size - start < 2 * kWindowCacheBytes ? size - start : 2 * kWindowCacheBytes;
        cache.assign(stretch, 0xFF);
        if (!SimDeviceReadNvm(fw->device, start, cache.data(), stretch)) {
            cache.clear();
            (void)SimDeviceReadNvm(fw->device, offset, bytes, length);
            return;
        }
        fw->windowCacheStart = start;
        fw->windowCacheGeneration = fw->device->nvmGeneration;
    }
    std::memcpy(bytes, cache.data() + (offset - fw->windowCacheStart), length);
}

bool InBlock(uint32_t offset, uint32_t base)
{
    return offset >= base && offset < base + kSpiMaxBytes && offset % 4 == 0;
}
} // namespace

void SimFw40FlashFlush(SimFw40 *fw)
{
    if (!fw->programRun.empty()) {
        (void)SimDeviceWriteNvm(fw->device, fw->programStart, fw->programRun.data(),
                                static_cast<uint32_t>(fw->programRun.size()));
        fw->programRun.clear();
    }
}

void SimFw40FlashSettle(SimFw40 *fw, uint32_t offset)
{
    if (offset != kProgramControl && offset != kProgramData) {
        SimFw40FlashFlush(fw);
    }
}

bool SimFw40FlashRegisterRead(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    SimFw40SpiController &spi = fw->spi;
    uint32_t flashOffset = 0;
    if (InWindow(fw, offset, &flashOffset)) {
        // The flash bytes from that address on; all ones past the part.
        uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        const uint32_t size = SimFw40FlashSize(fw);
        const uint32_t at = flashOffset;
        if (at < size) {
            WindowBytes(fw, at, bytes, size - at < 4 ? size - at : 4);
        }
        *value = KepGetLe32(bytes);
        return true;
    }
    switch (offset) {
    case kBarControl:
        *value = BarControl(fw);
        return true;
    case kFlashControl:
        *value = ReadFlashControl(fw);
        return true;
    case kProgramControl:
        *value = kProgramDone | (fw->programControl & kProgramOffset);
        return true;
    case kProgramData:
        *value = fw->programData;
        return true;
    case kSpiCommand:
        *value = spi.command;
        return true;
    case kSpiOffset:
        *value = spi.offset;
        return true;
    case kSpiCount:
        *value = spi.count;
        return true;
    case kSpiControl:
        *value = 0; // commands finish at once
        return true;
    case kSpiStatus:
        *value = spi.status;
        return true;
    default:
        break;
    }
    if (InBlock(offset, kSpiReadData)) {
        *value = spi.readData[(offset - kSpiReadData) / 4];
        return true;
    }
    if (InBlock(offset, kSpiWriteData)) {
        *value = spi.writeData[(offset - kSpiWriteData) / 4];
        return true;
    }
    return false;
}

bool SimFw40FlashRegisterWrite(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    SimFw40SpiController &spi = fw->spi;
    uint32_t flashOffset = 0;
    if (InWindow(fw, offset, &flashOffset)) {
        // While no firmware runs, a write through the window programs the
        // value's bytes from that address on (clearing bits only); the
        // running firmware owns the flash and such writes change nothing.
        const uint32_t at = flashOffset;
        if (fw->stopped && at < SimFw40FlashSize(fw)) {
            uint8_t bytes[4];
            KepPutLe32(bytes, value);
            const uint32_t left = SimFw40FlashSize(fw) - at;
            Program(fw, at, bytes, left < 4 ? left : 4);
        }
        return true;
    }
    switch (offset) {
    case kBarControl:
        // The window's size field is writable; the exposure comes from the
        // NVM the device loaded.
        fw->windowSizeField = (value & kBarSizeMask) >> kBarSizeShift;
        return SimDeviceStoreRegister(fw->device, offset, value & ~(kBarSizeMask | kBarExposed));
    case kFlashControl:
        WriteFlashControl(fw, value);
        return true;
    case kProgramControl:
        fw->programControl = value;
        if ((value & ~kProgramOffset) == kProgramStart) {
            ProgramByte(fw, value & kProgramOffset, static_cast<uint8_t>(fw->programData));
        }
        return true;
    case kProgramData:
        fw->programData = value & 0xFF;
        return true;
    case kSpiCommand:
        spi.command = value;
        return true;
    case kSpiOffset:
        spi.offset = value;
        return true;
    case kSpiCount:
        spi.count = value;
        return true;
    case kSpiControl:
        RunSpiCommand(fw, value);
        return true;
    case kSpiStatus:
        return true; // read-only
    default:
        break;
    }
    if (InBlock(offset, kSpiWriteData)) {
        spi.writeData[(offset - kSpiWriteData) / 4] = value;
        return true;
    }
    return InBlock(offset, kSpiReadData); // read-only
}
