// The flash-software controller of the simulated Q70 and Q71 over their
// flash, and the firmware's authentication of a staged firmware image.
#include "sim_fw1_flsw.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "fumo_mac_type.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_i.h"
#include "sim_fw1_shadow.h"
#include "sim_fw_common.h"
#include "sim_fw_flash_faults.h"
#include "sim_host.h"

namespace {
const char *const kReject = "flsw_reject";
const char *const kBusy = "flsw_busy";
const char *const kStuck = "nvm_update_stuck";
const char *const kAuthReject = "auth_reject";
const char *const kAuthTimeout = "auth_timeout";

// Shadow RAM words the firmware's image switch reads and moves.
const uint32_t kFirmwarePointerWord = 0x10;
const uint32_t kFreeAreaPointerWord = 0x40;
const uint32_t kSecuredPointerWord = 0x4A;
const uint32_t kSecuredFallbackWord = 0x7F0;
const uint16_t kChecksumTarget = 0xBABA;

const uint32_t kFwUpdateHardwareBits = SIM_FW1_FW_UPDATE_DONE | SIM_FW1_FW_UPDATE_REJECTED | SIM_FW1_FW_UPDATE_START;

bool Empty(uint16_t pointer) { return pointer == 0 || pointer == 0xFFFF; }
} // namespace

struct SimFw1Flsw {
    SimDevice *device = nullptr;
    uint32_t macType = 0;
    uint32_t base = 0; // NVM image offset of flash byte 0
    uint32_t size = 0;
    // The controller.
    uint32_t command = 0; // bits 27-0 of the last command
    bool accepted = false;
    uint32_t opcode = SIM_FW1_FLSW_READ;
    uint32_t address = 0;
    uint32_t count = 0;
    uint32_t left = 0; // bytes of the current burst still to come
    uint32_t readData = 0xFFFFFFFFu;
    uint64_t busyUntil = 0; // the seam's clock
    uint64_t busyReads = 0; // flsw_busy: control reads that still report working
    bool busyForever = false;
    // The firmware update.
    uint32_t updateBits = 0; // what software keeps in the register
    bool updateDone = true;
    bool updateRejected = false;
    bool authenticating = false;
    uint64_t authenticationEnd = 0;
    uint64_t authentications = 0;
    uint64_t acceptedImages = 0;
};

namespace {
SimFw1Flsw *FlswOf(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr ? fw->flsw : nullptr;
}

// The flsw_busy switch re-armed by an access: false when the access never
// ends (and must leave the flash unchanged).
bool StartBusy(SimFw1Flsw *flsw, uint64_t nanoseconds)
{
    if (SimFwFaultSet(flsw->device, kStuck)) {
        flsw->busyForever = true;
        return false;
    }
    const std::string busy = SimHostFault(flsw->device->adapter->name, kBusy);
    if (busy == "always") {
        flsw->busyForever = true;
        return false;
    }
    if (!busy.empty()) {
        flsw->busyReads = std::strtoull(busy.c_str(), nullptr, 0);
    }
    flsw->busyUntil = SimClockSeamNow() + nanoseconds;
    return true;
}

bool Working(SimFw1Flsw *flsw)
{
    if (flsw->busyForever) {
        return true;
    }
    if (flsw->busyReads > 0) {
        flsw->busyReads--;
        return true;
    }
    return SimClockSeamNow() < flsw->busyUntil;
}

bool WorkingNow(const SimFw1Flsw &flsw)
{
    return flsw.busyForever || flsw.busyReads > 0 || SimClockSeamNow() < flsw.busyUntil;
}

void ReadBytes(SimFw1Flsw *flsw, uint32_t offset, uint8_t *bytes, uint32_t length)
{
    for (uint32_t i = 0; i < length; i++) {
        bytes[i] = 0xFF;
    }
    if (offset >= flsw->size) {
        return;
    }
    const uint32_t inside = length < flsw->size - offset ? length : flsw->size - offset;
    (void)SimDeviceReadNvm(flsw->device, flsw->base + offset, bytes, inside);
}

void Program(SimFw1Flsw *flsw, uint32_t offset, const uint8_t *bytes, uint32_t length)
{
    if (offset >= flsw->size) {
        return;
    }
    const uint32_t inside = length < flsw->size - offset ? length : flsw->size - offset;
    std::vector<uint8_t> now(inside);
    ReadBytes(flsw, offset, now.data(), inside);
    for (uint32_t i = 0; i < inside; i++) {
        now[i] &= bytes[i]; // programming only clears bits
    }
    (void)SimDeviceWriteNvm(flsw->device, flsw->base + offset, now.data(), inside);
}

void Erase(SimFw1Flsw *flsw, uint32_t offset, uint32_t length)
{
    if (offset >= flsw->size) {
        return;
    }
    const uint32_t inside = length < flsw->size - offset ? length : flsw->size - offset;
    std::vector<uint8_t> blank(inside, 0xFF);
    (void)SimDeviceWriteNvm(flsw->device, flsw->base + offset, blank.data(), inside);
}

void Command(SimFw1Flsw *flsw, uint32_t value)
{
    flsw->command = value & 0x0FFFFFFFu;
    flsw->accepted = !WorkingNow(*flsw) && SimHostFault(flsw->device->adapter->name, kReject) != "yes";
    if (!flsw->accepted) {
        return;
    }
    flsw->opcode = (value >> SIM_FW1_FLSW_OPCODE_SHIFT) & SIM_FW1_FLSW_OPCODE_MASK;
    flsw->address = value & SIM_FW1_FLSW_ADDRESS_MASK;
    flsw->left = flsw->opcode == SIM_FW1_FLSW_READ || flsw->opcode == SIM_FW1_FLSW_WRITE ? flsw->count : 0;
    switch (flsw->opcode) {
    case SIM_FW1_FLSW_SECTOR_ERASE:
        if (StartBusy(flsw, SIM_FW1_FLSW_SECTOR_ERASE_NS)) {
            Erase(flsw, flsw->address & ~(SIM_FW1_FLSW_SECTOR - 1), SIM_FW1_FLSW_SECTOR);
        }
        break;
    case SIM_FW1_FLSW_DEVICE_ERASE:
        if (StartBusy(flsw, SIM_FW1_FLSW_DEVICE_ERASE_NS)) {
            Erase(flsw, 0, flsw->size);
        }
        break;
    default:
        (void)StartBusy(flsw, SIM_FW1_FLSW_ACCESS_NS);
        break;
    }
}

uint32_t ReadData(SimFw1Flsw *flsw)
{
    if (flsw->opcode != SIM_FW1_FLSW_READ || flsw->left == 0) {
        return flsw->readData;
    }
    uint8_t bytes[4];
    ReadBytes(flsw, flsw->address, bytes, 4);
    flsw->readData = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                     static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    flsw->address += 4;
    flsw->left -= flsw->left < 4 ? flsw->left : 4;
    // The next dword of a read burst is at hand: reading it starts no work.
    return flsw->readData;
}

void WriteData(SimFw1Flsw *flsw, uint32_t value)
{
    if (flsw->opcode != SIM_FW1_FLSW_WRITE || flsw->left == 0) {
        return;
    }
    const uint32_t count = flsw->left < 4 ? flsw->left : 4;
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    // Each data write counts as a write of the adapter's flash: write_fail
    // drops the Nth, write_corrupt lands it damaged.
    if (StartBusy(flsw, SIM_FW1_FLSW_ACCESS_NS) && SimFwFlashWrite(flsw->device) != SimFwFlashFault::Refuse) {
        if (SimFwFlashWriteCorrupted(flsw->device)) {
            SimFwFlashDamage(bytes, count);
        }
        Program(flsw, flsw->address, bytes, count);
    }
    flsw->address += 4;
    flsw->left -= count;
}

// The accepted image becomes the firmware: its module's pointer word takes
// the free area's pointer, and the Shadow RAM, its checksum brought up to
// date, goes to the flash.
void SwitchToStagedImage(SimFw1Flsw *flsw)
{
    SimDevice *device = flsw->device;
    uint16_t freeArea = 0;
    if (!SimFw1ShadowReadWord(device, kFreeAreaPointerWord, &freeArea) || Empty(freeArea)) {
        return;
    }
    uint32_t pointerWord = kFirmwarePointerWord;
    if (flsw->macType == fumo_Q71) {
        uint16_t secured = 0;
        pointerWord = SimFw1ShadowReadWord(device, kSecuredPointerWord, &secured) && !Empty(secured)
                          ? kSecuredPointerWord
                          : kSecuredFallbackWord;
    }
    (void)SimFw1ShadowWriteWord(device, pointerWord, freeArea);
    uint16_t sum = 0;
    for (uint32_t word = 0; word < SIM_FW1_CHECKSUM_WORD; word++) {
        uint16_t value = 0;
        (void)SimFw1ShadowReadWord(device, word, &value);
        sum = static_cast<uint16_t>(sum + value);
    }
    (void)SimFw1ShadowWriteWord(device, SIM_FW1_CHECKSUM_WORD, static_cast<uint16_t>(kChecksumTarget - sum));
    (void)SimFw1ShadowCommit(device);
    flsw->acceptedImages++;
}

void Authenticate(SimFw1Flsw *flsw)
{
    if (!flsw->authenticating || SimFwFaultSet(flsw->device, kAuthTimeout) ||
        SimClockSeamNow() < flsw->authenticationEnd) {
        return;
    }
    flsw->authenticating = false;
    flsw->updateDone = true;
    flsw->updateRejected = SimFwFaultSet(flsw->device, kAuthReject);
    if (!flsw->updateRejected) {
        SwitchToStagedImage(flsw);
    }
}

uint32_t ReadUpdate(SimFw1Flsw *flsw)
{
    Authenticate(flsw);
    uint32_t value = flsw->updateBits;
    value |= flsw->updateDone ? SIM_FW1_FW_UPDATE_DONE : 0;
    value |= flsw->updateRejected ? SIM_FW1_FW_UPDATE_REJECTED : 0;
    value |= flsw->authenticating ? SIM_FW1_FW_UPDATE_START : 0;
    return value;
}

void WriteUpdate(SimFw1Flsw *flsw, uint32_t value)
{
    flsw->updateBits = value & ~kFwUpdateHardwareBits;
    if ((value & SIM_FW1_FW_UPDATE_START) == 0 || flsw->authenticating) {
        return;
    }
    flsw->authenticating = true;
    flsw->updateDone = false;
    flsw->updateRejected = false;
    flsw->authenticationEnd = SimClockSeamNow() + SIM_FW1_AUTHENTICATION_NS;
    flsw->authentications++;
}
} // namespace

SimFw1Flsw *SimFw1FlswCreate(SimDevice *device, uint32_t macType)
{
    if ((macType != fumo_Q70 && macType != fumo_Q71) || !SimFw1FlashPresent(*device->adapter)) {
        return nullptr;
    }
    const uint32_t base = SimFw1FlashCopyBase(*device->adapter);
    if (device->adapter->nvmSize <= base) {
        return nullptr;
    }
    auto *flsw = new SimFw1Flsw();
    flsw->device = device;
    flsw->macType = macType;
    flsw->base = base;
    flsw->size = device->adapter->nvmSize - base;
    return flsw;
}

void SimFw1FlswRelease(SimFw1Flsw *flsw) { delete flsw; }

bool SimFw1FlswRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Flsw *flsw = fw->flsw;
    if (flsw == nullptr) {
        return false;
    }
    switch (offset) {
    case SIM_FW1_FLSW_CONTROL:
        *value = flsw->command | (flsw->accepted ? SIM_FW1_FLSW_ACCEPTED : 0) |
                 (Working(flsw) ? SIM_FW1_FLSW_WORKING : SIM_FW1_FLSW_READY);
        return true;
    case SIM_FW1_FLSW_DATA:
        *value = ReadData(flsw);
        return true;
    case SIM_FW1_FLSW_COUNT:
        *value = flsw->count;
        return true;
    case SIM_FW1_FW_UPDATE:
        *value = ReadUpdate(flsw);
        return true;
    default:
        return false;
    }
}

bool SimFw1FlswWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Flsw *flsw = fw->flsw;
    if (flsw == nullptr) {
        return false;
    }
    switch (offset) {
    case SIM_FW1_FLSW_CONTROL:
        Command(flsw, value);
        return true;
    case SIM_FW1_FLSW_DATA:
        WriteData(flsw, value);
        return true;
    case SIM_FW1_FLSW_COUNT:
        flsw->count = value & SIM_FW1_FLSW_COUNT_MAX;
        return true;
    case SIM_FW1_FW_UPDATE:
        WriteUpdate(flsw, value);
        return true;
    default:
        return false;
    }
}

uint32_t SimFw1FlswFlashSize(SimDevice *device)
{
    SimFw1Flsw *flsw = FlswOf(device);
    return flsw != nullptr ? flsw->size : 0;
}

uint64_t SimFw1FlswAuthentications(SimDevice *device)
{
    SimFw1Flsw *flsw = FlswOf(device);
    return flsw != nullptr ? flsw->authentications : 0;
}

uint64_t SimFw1FlswAcceptedImages(SimDevice *device)
{
    SimFw1Flsw *flsw = FlswOf(device);
    return flsw != nullptr ? flsw->acceptedImages : 0;
}
