// The 40-gigabit firmware emulator's record, its boot and resets, the flash
// behind it and its register file.

#include "kep_platform.h"
#include "kepbytes.h"
#include "sim_device_state.h"
#include "sim_fw40_i.h"
#include "sim_fw40_rdma.h"
#include "sim_fw40_linkmodes.h"
#include "sim_fw40_nvm_image.h"
#include "sim_fw_cable.h"

namespace {
// Registers with a meaning (offsets in BAR0).
enum : uint32_t {
    kPort = 0x1C0480,          // bits 1-0: port
    kPfId = 0x9C000,           // bits 2-0: PF id
    kTimer = 0x881BC,          // free-running microsecond timer
    kSrSize = 0xB6100,         // bits 7-5: Shadow RAM size exponent; bits 25 and 0: autoload done
    kFlashId = 0xB6104,        // FLASHID (byte-swapped part ID)
    kFlashControl = 0xB6108,   // bit 6 NVM valid; bit 5 grant follows bit 4 request
    kSrControl = 0xB6110,      // Shadow RAM control: bit 31 done, 30 start, 29 write, 28-14 word
    kSrData = 0xB6114,         // Shadow RAM data: bits 31-16 read, bits 15-0 written
    kResetStatus = 0xB8188,    // bits 1-0 while a reset runs
    kResetTrigger = 0xB8190,   // 4 EMP, 2 global, 1 core
    kLoadStatus = 0xB6008,     // bits 4 and 3: ready
    kPfReset = 0x92400,        // bit 0: PF reset, self-clearing
    kPortDisable = 0xB8120,    // four registers: bit 0 set for a port the device does not have
};

constexpr uint32_t kSrDone = 0x80000000u;
constexpr uint32_t kSrStart = 0x40000000u;
constexpr uint32_t kSrWrite = 0x20000000u;
// Bits 4 and 3 of the load status register. They read as set except while a reset keeps the device
// busy.
constexpr uint32_t kReady = 0x18;
constexpr uint64_t kResetUs = 150000; // how long a reset keeps the status busy
constexpr uint32_t kResetTriggers = 7;  // 4 EMP, 2 global, 1 core
// Lies outside the kResetTriggers mask of 7, so a PF reset and the wider resets can wait together
// in pendingResets: 0x102 is a global reset plus a PF reset.
constexpr uint32_t kPfResetPending = 0x100;

bool FlashBlank(SimFw40 *fw) { return SimFw40FlashBlank(fw); }

// The busy state is derived from the clock at each call, so nothing has to end a reset: once
// resetUntilUs has passed, the status registers change by themselves.
bool Resetting(const SimFw40 *fw) { return SimFw40NowUs() < fw->resetUntilUs; }

// Shadow RAM control write: a read fills the data register's upper half, a
// write stores the data register's lower half (blank-mode programming).
// (The two registers live in the emulator record: a Shadow RAM walk writes
// them once per word.)
void WriteShadowControl(SimFw40 *fw, uint32_t value)
{
    // Bits 28-14 hold the word number. 0x40004000 shifted right by 14 gives 0x10001, and the mask
    // drops the start bit, leaving a read of word 1.
    uint32_t word = (value >> 14) & 0x7FFF;
    if ((value & kSrStart) != 0 && (value & kSrWrite) != 0) {
        uint8_t bytes[2];
        KepPutLe16(bytes, static_cast<uint16_t>(fw->shadowData));
        (void)SimFw40FlashWrite(fw, SimFw40ShadowBank(fw) + 2 * word, bytes, 2);
    } else if ((value & kSrStart) != 0) {
        // Only the upper half changes, so the value last written for programming survives a read:
        // word content 0x1234 with data 0x0000ABCD gives 0x1234ABCD.
        fw->shadowData = (static_cast<uint32_t>(SimFw40ShadowWord(fw, word)) << 16) | (fw->shadowData & 0xFFFF);
    }
    // The access has already finished here, so done is raised at once and a caller polling for it
    // succeeds on its first look. It is raised even when the start bit was not set.
    fw->shadowControl = (value & ~(kSrStart | kSrWrite)) | kSrDone;
}
} // namespace

// Any device ID outside the table counts as the first MAC type, so a new second-type ID has to be
// added here.
uint16_t SimFw40MacType(uint16_t deviceId)
{
    static const uint16_t kSecond[] = {0x0DDA, 0x374C, 0x37CC, 0x37CE, 0x37CF, 0x37D0, 0x37D1, 0x37D2, 0x37D3, 0xF0A2};
    for (uint16_t id : kSecond) {
        if (id == deviceId) {
            return SIM_FW40_MAC_SECOND;
        }
    }
    return SIM_FW40_MAC_FIRST;
}

uint16_t SimFw40ApiMinor(uint16_t macType) { return macType == SIM_FW40_MAC_FIRST ? 15 : 12; }

SimFw40 *SimFw40Of(SimDevice *device)
{
    return device->state != nullptr ? static_cast<SimFw40 *>(device->state->family) : nullptr;
}

// The caller owns the returned record and hands it back to SimFw40ReleaseState, which deletes it.
// Nothing boots here; the first register access does that.
void *SimFw40CreateState(SimDevice *device)
{
    auto *fw = new SimFw40();
    fw->device = device;
    fw->macType = SimFw40MacType(device->adapter->deviceId);
    SimFw40RingsClear(fw);
    return fw;
}

void SimFw40ReleaseState(void *state)
{
    // The flush works on the record, so it has to come before the delete.
    SimFw40FlashFlush(static_cast<SimFw40 *>(state));
    delete static_cast<SimFw40 *>(state);
}

// Blank means that the first 16-bit word of both Shadow RAM banks reads 0xFFFF. A failed read
// counts as not blank.
bool SimFw40FlashBlank(SimFw40 *fw)
{
    // The flash control register asks at every poll: look again only after
    // an NVM write.
    SimFw40FlashFlush(fw);
    // The cached answer holds only while nvmGeneration is unchanged. The flush above runs first so
    // that the comparison sees its effect.
    if (fw->blankKnown && fw->blankGeneration == fw->device->nvmGeneration) {
        return fw->blank;
    }
    uint8_t words[4] = {};
    fw->blank = SimFw40FlashRead(fw, 0, words, 2) && SimFw40FlashRead(fw, SIM_FW40_SR_BANK_SIZE, words + 2, 2) &&
                KepGetLe16(words) == 0xFFFF && KepGetLe16(words + 2) == 0xFFFF;
    fw->blankKnown = true;
    fw->blankGeneration = fw->device->nvmGeneration;
    return fw->blank;
}

uint64_t SimFw40NowUs(void)
{
    uint64_t now = 0;
    (void)KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    // The clock counts nanoseconds; the division drops the remainder, so 2500999 becomes 2500
    // microseconds.
    return now / 1000u;
}

// Runs at the start of register reads and writes, and does its work only once until
// SimFw40EmpRestart clears booted. The flag is set before the work, so a nested call returns at
// once.
void SimFw40Boot(SimFw40 *fw)
{
    if (fw->booted) {
        return;
    }
    fw->booted = true;
    // A serial chip of the description comes blank: no firmware runs from it.
    fw->stopped = FlashBlank(fw) && fw->device->adapter->flashJedec != 0;
    if (fw->stopped) {
        return;
    }
    // Blank flash gets this far only when flashJedec is 0. It is filled with a factory image so
    // that the autoload below has something to read.
    if (FlashBlank(fw)) {
        std::vector<uint8_t> image = SimFw40BuildNvmImage(SimFw40FactoryNvmImageSpec(*fw->device->adapter));
        SimFw40PutLinkModeStructures(*fw->device->adapter, &image);
        // An image larger than the flash is cut to the flash size.
        uint32_t size = SimFw40FlashSize(fw) < image.size() ? SimFw40FlashSize(fw) : static_cast<uint32_t>(image.size());
        (void)SimFw40FlashWrite(fw, 0, image.data(), size);
    }
    uint32_t emp = 0;
    uint8_t version[4] = {};
    // The high half of the version comes first, each half little-endian: bytes 01 00 02 00 give
    // 0x00010002. If the module or its bytes can't be read, the earlier version stays.
    if (SimFw40ModuleOffset(fw, 0x0B, &emp) && SimFw40FlashRead(fw, emp + 968, version, 4)) {
        fw->firmwareVersion = static_cast<uint32_t>(KepGetLe16(version)) << 16 | KepGetLe16(version + 2);
    }
    SimFw40RunAutoload(fw);
}

// Drops the lock and the update state but leaves clearing the rings to SimFw40Reset. The boot
// completes within this call, while the status registers go on reporting a reset for 150 ms.
void SimFw40EmpRestart(SimFw40 *fw)
{
    SimFw40DropLock(fw);
    fw->updateInProcess = false;
    fw->armedAreas.clear();
    fw->erasedModules.clear();
    fw->resetUntilUs = SimFw40NowUs() + kResetUs;
    fw->booted = false; // the firmware restarts from the (maybe new) EMP image
    SimFw40Boot(fw);
}

void SimFw40Reset(SimFw40 *fw)
{
    SimFw40RingsClear(fw);
    SimFw40EmpRestart(fw);
}

// The pending bits are copied and cleared before any reset runs, so each request is served once. A
// core, global or EMP reset takes precedence: 0x101 runs only SimFw40Reset.
void SimFw40RunResets(SimFw40 *fw)
{
    uint32_t resets = fw->pendingResets;
    fw->pendingResets = 0;
    fw->resetAfterHeadOf = -1;
    if (resets != 0) {
        SimFwCableReset(fw->device); // the link goes down on both ends of a cable
    }
    if ((resets & kResetTriggers) != 0) {
        SimFw40Reset(fw);
    } else if ((resets & kPfResetPending) != 0) {
        // A PF reset clears one ring set; it neither reboots the firmware nor starts the busy
        // period.
        SimFw40RingsClearSet(fw, SIM_FW40_SET_PF);
    }
}

// Counts the host's adapters that share segment, bus and device number, whatever their function.
// The result is held within 1 to 4, matching the four port disable registers.
uint32_t SimFw40PortCount(SimFw40 *fw)
{
    const SimAdapter &self = *fw->device->adapter;
    uint32_t count = 0;
    for (const SimAdapter &other : SimHostCurrent().adapters) {
        if (other.segment == self.segment && other.bus == self.bus && other.device == self.device) {
            count++;
        }
    }
    return count == 0 ? 1 : (count > 4 ? 4 : count);
}

uint32_t SimFw40FlashSize(const SimFw40 *fw) { return fw->device->adapter->nvmSize; }

bool SimFw40FlashRead(SimFw40 *fw, uint32_t offset, uint8_t *data, uint32_t length)
{
    SimFw40FlashFlush(fw);
    return SimDeviceReadNvm(fw->device, offset, data, length);
}

bool SimFw40FlashWrite(SimFw40 *fw, uint32_t offset, const uint8_t *data, uint32_t length)
{
    SimFw40FlashFlush(fw);
    return SimDeviceWriteNvm(fw->device, offset, data, length);
}

// A bank is valid when bits 7-6 of its first byte are 01, so erased flash (0xFF) fails. The first
// bank wins if both are valid, and bank 0 is also the answer if neither is. The choice is made
// anew on each call, so a changed control word takes effect at the next access.
uint32_t SimFw40ShadowBank(SimFw40 *fw)
{
    uint8_t control[2] = {};
    bool first = SimFw40FlashRead(fw, 0, control, 2) && (control[0] & 0xC0) == 0x40;
    if (first) {
        return 0;
    }
    bool second = SimFw40FlashRead(fw, SIM_FW40_SR_BANK_SIZE, control, 2) && (control[0] & 0xC0) == 0x40;
    return second ? SIM_FW40_SR_BANK_SIZE : 0;
}

// Gives 0xFFFF for a word out of range or a failed read, which a caller can't tell from erased
// flash.
uint16_t SimFw40ShadowWord(SimFw40 *fw, uint32_t word)
{
    uint8_t bytes[2] = {0xFF, 0xFF};
    if (word >= SIM_FW40_SR_WORDS || !SimFw40FlashRead(fw, SimFw40ShadowBank(fw) + 2 * word, bytes, 2)) {
        return 0xFFFF;
    }
    return KepGetLe16(bytes);
}

// Handlers are asked in turn and the first to claim the offset supplies the value; the switch
// serves what they leave. False means that nothing here emulates the register.
bool SimFw40ReadRegister(SimDevice *device, uint32_t offset, uint32_t *value)
{
    SimFw40 *fw = SimFw40Of(device);
    if (fw == nullptr) {
        return false;
    }
    SimFw40FlashSettle(fw, offset);
    SimFw40Boot(fw);
    if (fw->pendingResets != 0) {
        // A command's reset runs once the tool has read the answer's head.
        bool head = SimFw40IsSendHead(fw, fw->resetAfterHeadOf, offset);
        // The head is read before the reset, which clears the rings, and that earlier value is
        // what the caller gets.
        if (head) {
            (void)SimFw40RingRead(fw, offset, value);
        }
        SimFw40RunResets(fw);
        if (head) {
            return true;
        }
    }
    if (SimFw40RingRead(fw, offset, value) || SimFw40VfRingRead(fw, offset, value) ||
        SimFw40AutoloadRead(fw, offset, value)) {
        return true;
    }
    if (SimFw40I2cReadRegister(fw, offset, value) || SimFw40WindowRead(fw, offset, value)) {
        return true;
    }
    if (SimFw40PhyReadRegister(fw, offset, value) || SimFw40I2cLinesRead(fw, offset, value) ||
        SimFw40FlashRegisterRead(fw, offset, value) || SimFw40PortReadRegister(fw, offset, value) ||
        SimFw40HmcReadRegister(fw, offset, value) || SimFw40QueueReadRegister(fw, offset, value) ||
        SimFw40RdmaReadRegister(fw, offset, value) || SimFw40InterruptReadRegister(fw, offset, value) ||
        SimFw40FifoReadRegister(fw, offset, value)) {
        return true;
    }
    // Serves as the base for registers of which only a few bits are emulated; the others keep what
    // was stored.
    uint32_t stored = SimDeviceStoredRegister(device, offset);
    // With two ports, the registers at +0 and +4 read 0 and those at +8 and +12 read 1.
    if (offset >= kPortDisable && offset < kPortDisable + 16 && offset % 4 == 0) {
        *value = (offset - kPortDisable) / 4 < SimFw40PortCount(fw) ? 0u : 1u;
        return true;
    }
    switch (offset) {
    case kPort:
        *value = (stored & ~3u) | (device->adapter->function & 3u);
        return true;
    case kPfId:
        *value = (stored & ~7u) | (device->adapter->function & 7u);
        return true;
    // Cut to 32 bits, so the timer wraps after about 71.6 minutes.
    case kTimer:
        *value = static_cast<uint32_t>(SimFw40NowUs());
        return true;
    case kSrSize:
        *value = 0x02000001u | (SIM_FW40_SR_SIZE_EXPONENT << 5);
        return true;
    case kFlashId:
        *value = 0xBB20; // Numonyx N25Q064A, 8 MiB
        return true;
    case kSrControl:
        *value = fw->shadowControl;
        return true;
    case kSrData:
        *value = fw->shadowData;
        return true;
    case kResetStatus:
        *value = (stored & ~3u) | (Resetting(fw) ? 1u : 0u);
        return true;
    case kLoadStatus:
        *value = (stored & ~kReady) | (Resetting(fw) ? 0u : kReady);
        return true;
    case kPfReset:
        *value = stored & ~1u;
        return true;
    default:
        return false;
    }
}

bool SimFw40WriteRegister(SimDevice *device, uint32_t offset, uint32_t value)
{
    SimFw40 *fw = SimFw40Of(device);
    if (fw == nullptr) {
        return false;
    }
    SimFw40FlashSettle(fw, offset);
    SimFw40Boot(fw);
    // While inCommand is set the reset stays pending, so the rings are not cleared in the middle
    // of a command; a later register access runs it.
    if (fw->pendingResets != 0 && !fw->inCommand) {
        SimFw40RunResets(fw);
    }
    if (SimFw40AutoloadWrite(fw, offset) || SimFw40RingWrite(fw, offset, value) ||
        SimFw40VfRingWrite(fw, offset, value) ||
        SimFw40WindowWrite(fw, offset, value) || SimFw40PhyWriteRegister(fw, offset, value) ||
        SimFw40I2cWriteRegister(fw, offset, value) || SimFw40I2cLinesWrite(fw, offset, value) ||
        SimFw40FlashRegisterWrite(fw, offset, value) || SimFw40PortWriteRegister(fw, offset, value) ||
        SimFw40HmcWriteRegister(fw, offset, value) || SimFw40QueueWriteRegister(fw, offset, value) ||
        SimFw40RdmaWriteRegister(fw, offset, value) || SimFw40InterruptWriteRegister(fw, offset, value) ||
        SimFw40FifoWriteRegister(fw, offset, value)) {
        return true;
    }
    switch (offset) {
    case kSrControl:
        WriteShadowControl(fw, value);
        return true;
    case kSrData:
        // Nothing reaches the flash yet: the control write that follows stores the lower half, so
        // data has to be written before control.
        fw->shadowData = value;
        return true;
    case kResetTrigger:
        // Requests accumulate, so one made during a command does not replace another still
        // waiting.
        fw->pendingResets |= value & kResetTriggers;
        if (!fw->inCommand) {
            SimFw40RunResets(fw);
        }
        // The trigger bits are requests, not state, and are left out of the stored value.
        return SimDeviceStoreRegister(device, offset, value & ~kResetTriggers);
    case kPfReset:
        fw->pendingResets |= (value & 1u) != 0 ? kPfResetPending : 0u;
        if (!fw->inCommand) {
            SimFw40RunResets(fw);
        }
        return SimDeviceStoreRegister(device, offset, value & ~1u);
    case kTimer:
    case kSrSize:
    case kFlashId:
        return true; // read-only
    default:
        return false;
    }
}
