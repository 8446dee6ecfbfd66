// The manageability firmware of the simulated 1-gigabit server family and
// later controllers: FWSM from the host description (fw_mode, fw_valid),
// HICR and its RAM, the firmware reset and load, and the commands the
// firmware takes. Fault switches: "hi_busy" (that many looks at HICR find
// a command still pending) and "hi_no_answer" (that many commands are never
// answered: the command bit stays set). The Q38 carries it too, with its
// manageability (XRQ) engine (sim_fw1_xrq.h) and without the firmware load
// and reset status of the later parts.
#include "sim_fw1_hostif.h"

#include <cstring>

#include "fumo_mac_type.h"
#include "sim_device.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_i.h"
#include "sim_fw1_xrq.h"
#include "sim_fw_common.h"

namespace {
const char *const kBusy = "hi_busy";
const char *const kNoAnswer = "hi_no_answer";
constexpr uint32_t kRamDwords = SIM_FW1_HI_RAM_SIZE / 4;
constexpr uint32_t kPageDwords = 256;
constexpr uint32_t kPageBase = 64;
constexpr uint32_t kPageUnit = 1024;
constexpr uint32_t kMaxImageDwords = 65536 / 4;
constexpr uint32_t kMacBytes = 6;
// The first NVM word of each port's MAC address.
constexpr uint32_t kPortMacWord[] = {0x00, 0x80, 0xC0, 0x100};

enum class Pending : uint8_t { None, Command, Unanswered, Image };
} // namespace

struct SimFw1Hostif {
    SimDevice *device = nullptr;
    bool loadable = false;          // the host can load the firmware (MAC types 36 on)
    bool server = false;            // the server family and later (the reset status, the load's page)
    SimFw1Xrq *xrq = nullptr;       // the Q38's manageability engine, null elsewhere
    uint32_t mode = 0;              // FWSM bits 3-1
    bool valid = true;              // FWSM bit 15
    uint32_t ram[kRamDwords] = {};
    uint32_t page = 0;              // the page register as last written
    uint32_t hostBits = 0;          // HICR bits the host keeps (reset enable)
    bool statusValid = false;
    bool resetSeen = false;         // firmware reset status bit, until read
    Pending pending = Pending::None;
    std::vector<uint32_t> image;    // the image of a firmware load, by dword
    SimFw1HostifLog log;
};

namespace {
bool Running(const SimFw1Hostif &hi) { return hi.valid && hi.mode != 0; }

uint32_t Fwsm(SimFw1Hostif *hi)
{
    return (hi->valid ? SIM_FW1_FWSM_VALID : 0) | ((hi->mode << SIM_FW1_FWSM_MODE_SHIFT) & SIM_FW1_FWSM_MODE_MASK) |
           SimFw1XrqFwsmBits(hi->xrq);
}

uint8_t RamByte(const SimFw1Hostif &hi, uint32_t at) { return static_cast<uint8_t>(hi.ram[at / 4] >> (8 * (at % 4))); }

void SetRamByte(SimFw1Hostif *hi, uint32_t at, uint8_t value)
{
    uint32_t &dword = hi->ram[at / 4];
    dword = (dword & ~(0xFFu << (8 * (at % 4)))) | static_cast<uint32_t>(value) << (8 * (at % 4));
}

uint8_t ByteSum(const SimFw1Hostif &hi, uint32_t count)
{
    uint8_t sum = 0;
    for (uint32_t i = 0; i < count && i < SIM_FW1_HI_RAM_SIZE; i++) {
        sum = static_cast<uint8_t>(sum + RamByte(hi, i));
    }
    return sum;
}

// The port's MAC address into its words of the NVM (low byte first).
bool WriteMacAddress(SimFw1Hostif *hi)
{
    const uint32_t port = hi->device->adapter->function & 3u;
    uint8_t bytes[kMacBytes];
    for (uint32_t i = 0; i < kMacBytes; i++) {
        bytes[i] = RamByte(*hi, SIM_FW1_HI_HEADER + i);
    }
    return SimDeviceWriteNvm(hi->device, 2 * kPortMacWord[port], bytes, kMacBytes);
}

// The DHCP information: taken when its checksum adds up; the firmware
// keeps it for the network, nothing the host reads back.
void TakeDhcp(SimFw1Hostif *hi)
{
    const uint32_t length = RamByte(*hi, 6) | static_cast<uint32_t>(RamByte(*hi, 7)) << 8;
    if (SIM_FW1_HI_DHCP_HEADER + length > SIM_FW1_HI_RAM_SIZE ||
        ByteSum(*hi, SIM_FW1_HI_DHCP_HEADER + length) != 0) {
        return;
    }
    hi->log.dhcp.clear();
    for (uint32_t i = 0; i < length; i++) {
        hi->log.dhcp.push_back(RamByte(*hi, SIM_FW1_HI_DHCP_HEADER + i));
    }
}

// A command of the 4-byte header form: checked, run, answered in place.
void Answer(SimFw1Hostif *hi)
{
    const uint8_t command = RamByte(*hi, 0);
    hi->log.commands.push_back(command);
    if (command == SIM_FW1_HI_CMD_DHCP) {
        TakeDhcp(hi);
        return;
    }
    const uint32_t length = RamByte(*hi, 1);
    uint8_t status = SIM_FW1_HI_STATUS_REFUSED;
    if (SIM_FW1_HI_HEADER + length <= SIM_FW1_HI_RAM_SIZE && ByteSum(*hi, SIM_FW1_HI_HEADER + length) == 0) {
        switch (command) {
        case SIM_FW1_HI_CMD_PAIR_FIRST:
        case SIM_FW1_HI_CMD_PAIR_SECOND:
            status = SIM_FW1_HI_STATUS_DONE;
            break;
        case SIM_FW1_HI_CMD_MAC_WRITE:
            if (length == kMacBytes && WriteMacAddress(hi)) {
                status = SIM_FW1_HI_STATUS_DONE;
            }
            break;
        default:
            if (SimFw1XrqCommand(hi->xrq, command)) {
                status = SIM_FW1_HI_STATUS_DONE;
            }
            break;
        }
    }
    SetRamByte(hi, 2, status);
    SetRamByte(hi, 3, 0);
    SetRamByte(hi, 3, static_cast<uint8_t>(0x100u - ByteSum(*hi, SIM_FW1_HI_HEADER + length)));
}

// The host looks at HICR: a pending command is answered now, unless the
// firmware is (still) busy with it or never answers it.
void Look(SimFw1Hostif *hi)
{
    if (hi->pending == Pending::None || hi->pending == Pending::Unanswered) {
        return;
    }
    if (SimFwFaultCounted(hi->device, kBusy)) {
        return;
    }
    if (hi->pending == Pending::Image) {
        // The new firmware starts from the image the host wrote.
        hi->log.loadedImage = hi->image;
        hi->mode = hi->device->adapter->fwMode;
        hi->valid = !hi->image.empty() || hi->device->adapter->fwValid;
    } else {
        Answer(hi);
    }
    hi->pending = Pending::None;
    hi->statusValid = true;
}

uint32_t Hicr(const SimFw1Hostif &hi)
{
    uint32_t value = hi.hostBits;
    if (Running(hi) || hi.mode == SIM_FW1_FW_MODE_LOADING) {
        value |= SIM_FW1_HICR_ENABLE;
    }
    if (hi.loadable && hi.valid) {
        value |= SIM_FW1_HICR_MEMORY_BASE;
    }
    if (hi.pending != Pending::None) {
        value |= SIM_FW1_HICR_COMMAND;
    }
    if (hi.statusValid) {
        value |= SIM_FW1_HICR_STATUS_VALID;
    }
    return value;
}

// A firmware reset: bit 7 written while bit 6 is set. Both bits in one
// write (the load's sequence) leave the firmware waiting for a new image;
// a pulse of bit 6, then bit 7, restarts it as it was.
void Reset(SimFw1Hostif *hi, bool waitForImage)
{
    hi->log.resets++;
    hi->resetSeen = true;
    hi->pending = Pending::None;
    hi->statusValid = false;
    hi->hostBits = 0;
    hi->image.clear();
    if (waitForImage && hi->loadable) {
        hi->mode = SIM_FW1_FW_MODE_LOADING;
        hi->valid = true;
    } else {
        hi->mode = hi->device->adapter->fwMode;
        hi->valid = hi->device->adapter->fwValid;
    }
}

void WriteHicr(SimFw1Hostif *hi, uint32_t value)
{
    const bool resetEnabled = (hi->hostBits & SIM_FW1_HICR_RESET_ENABLE) != 0;
    if ((value & SIM_FW1_HICR_RESET) != 0 && (resetEnabled || (value & SIM_FW1_HICR_RESET_ENABLE) != 0)) {
        Reset(hi, (value & SIM_FW1_HICR_RESET_ENABLE) != 0);
        return;
    }
    hi->hostBits = value & SIM_FW1_HICR_RESET_ENABLE;
    if ((value & SIM_FW1_HICR_COMMAND) == 0 || hi->pending != Pending::None) {
        return;
    }
    hi->statusValid = false;
    if (hi->mode == SIM_FW1_FW_MODE_LOADING) {
        hi->pending = Pending::Image;
    } else if (!Running(*hi) || SimFw1XrqHung(hi->xrq) || SimFwFaultCounted(hi->device, kNoAnswer)) {
        hi->pending = Pending::Unanswered;
    } else {
        hi->pending = Pending::Command;
    }
}

void WriteRam(SimFw1Hostif *hi, uint32_t index, uint32_t value)
{
    hi->ram[index] = value;
    if (hi->mode != SIM_FW1_FW_MODE_LOADING || hi->page < kPageBase * kPageUnit) {
        return;
    }
    const uint32_t at = (hi->page / kPageUnit - kPageBase) * kPageDwords + index;
    if (index < kPageDwords && at < kMaxImageDwords) {
        if (hi->image.size() <= at) {
            hi->image.resize(at + 1);
        }
        hi->image[at] = value;
    }
}

SimFw1Hostif *HostifOf(SimFw1 *fw) { return fw != nullptr ? fw->hostif : nullptr; }
} // namespace

SimFw1Hostif *SimFw1HostifCreate(SimDevice *device, uint32_t macType)
{
    if ((macType < fumo_Q60 || macType > fumo_Q71) && macType != fumo_Q38) {
        return nullptr;
    }
    auto *hi = new SimFw1Hostif();
    hi->device = device;
    hi->loadable = macType >= fumo_Q70;
    hi->server = macType >= fumo_Q60;
    hi->xrq = SimFw1XrqCreate(device, macType);
    hi->mode = device->adapter->fwMode;
    hi->valid = device->adapter->fwValid;
    return hi;
}

void SimFw1HostifRelease(SimFw1Hostif *hostif)
{
    if (hostif != nullptr) {
        SimFw1XrqRelease(hostif->xrq);
    }
    delete hostif;
}

bool SimFw1HostifRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Hostif *hi = HostifOf(fw);
    if (hi == nullptr) {
        return false;
    }
    if (SimFw1XrqRead(hi->xrq, offset, value)) {
        return true;
    }
    if (offset >= SIM_FW1_HI_RAM && offset < SIM_FW1_HI_RAM + SIM_FW1_HI_RAM_SIZE) {
        *value = hi->ram[(offset - SIM_FW1_HI_RAM) / 4];
        return true;
    }
    switch (offset) {
    case SIM_FW1_HICR:
        Look(hi);
        *value = Hicr(*hi);
        return true;
    case SIM_FW1_FWSM:
        *value = Fwsm(hi);
        return true;
    case SIM_FW1_FW_STATUS:
        if (!hi->server) {
            return false;
        }
        *value = hi->resetSeen ? SIM_FW1_FW_STATUS_RESET : 0;
        hi->resetSeen = false;
        return true;
    case SIM_FW1_HI_PAGE:
        if (!hi->server) {
            return false;
        }
        *value = hi->page;
        return true;
    default:
        return false;
    }
}

bool SimFw1HostifWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Hostif *hi = HostifOf(fw);
    if (hi == nullptr) {
        return false;
    }
    if (SimFw1XrqWrite(hi->xrq, offset, value)) {
        return true;
    }
    if (offset >= SIM_FW1_HI_RAM && offset < SIM_FW1_HI_RAM + SIM_FW1_HI_RAM_SIZE) {
        WriteRam(hi, (offset - SIM_FW1_HI_RAM) / 4, value);
        return true;
    }
    switch (offset) {
    case SIM_FW1_HICR:
        WriteHicr(hi, value);
        return true;
    case SIM_FW1_FWSM:
        return true; // the firmware's own register: host writes go nowhere
    case SIM_FW1_FW_STATUS:
        return hi->server; // the firmware's own register where the part has it
    case SIM_FW1_HI_PAGE:
        if (!hi->server) {
            return false;
        }
        hi->page = value;
        return true;
    default:
        return false;
    }
}

const SimFw1HostifLog *SimFw1HostifLogOf(SimDevice *device)
{
    SimFw1Hostif *hi = HostifOf(SimFw1Of(device));
    return hi != nullptr ? &hi->log : nullptr;
}
