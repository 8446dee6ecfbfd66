// The bypass controller of the simulated bypass boards (device IDs 0x155C
// and 0x155D), behind the serial lines on the software-definable pins of
// ESDP (sim_fw10_diag.h). A command starts when the host's data line falls
// while the clock is high and ends when it rises while the clock is high;
// between them the controller takes the data line at each of the first 32
// rising clock edges, most significant bit first, and drives its answer
// line with the answer's bit of the same position, which depends only on
// the command bits it has already taken:
// ESDP of these boards is kept with the controller, not in the persisted
// register file, as its lines toggle a hundred times a command.
// - page 0 (bits 31-30 = 00): the status word with its ready bit (bit 2);
//   with bit 29 the command's bits 18-16 and 14-0 (but 3-2) become it;
// - page 1: the second word; with bit 29 the command's bits 25-0 become it;
// - page 2: the event-log EEPROM: bits 7-0 the byte at the address of bits
//   15-8, bits 27-20 the newest log entry; with bits 29 and 16 the command
//   writes its bits 7-0 there.
#include "sim_fw10_diag.h"

#include "sim_fw10_i.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kEsdp = 0x20;
constexpr uint32_t kPageShift = 30, kWriteEnable = 1u << 29, kEepromWrite = 1u << 16;
constexpr uint32_t kPage0Writable = 0x00077FF3u, kPage0Ready = 0x4u, kPage1Writable = 0x03FFFFFFu;

struct Pins {
    uint32_t clock, dataOut, dataIn;
};
constexpr Pins kPinsJ23 = {1u << 7, 1u << 0, 1u << 6};
constexpr Pins kPinsJ46 = {1u << 2, 1u << 0, 1u << 1};

bool HasController(const SimFw10 *fw)
{
    const uint16_t id = fw->device->adapter->deviceId;
    return id == 0x155C || id == 0x155D;
}

const Pins &PinsOf(const SimFw10 *fw) { return fw->facts->macType == tesk_mac_J23 ? kPinsJ23 : kPinsJ46; }

// The answer to a command; bits not yet taken read as zero.
uint32_t Answer(const SimFw10Bypass &bypass, uint32_t Command)
{
    switch (Command >> kPageShift) {
    case 0:
        return bypass.status | kPage0Ready;
    case 1:
        return bypass.second;
    case 2:
        return static_cast<uint32_t>(bypass.eeprom[(Command >> 8) & 0xFFu]) |
               static_cast<uint32_t>(bypass.newestEntry) << 20;
    default:
        return 0;
    }
}

void Execute(SimFw10Bypass *bypass, uint32_t Command)
{
    bypass->commands.push_back(Command);
    if ((Command & kWriteEnable) == 0) {
        return;
    }
    switch (Command >> kPageShift) {
    case 0:
        bypass->status = Command & kPage0Writable & ~0xCu;
        break;
    case 1:
        bypass->second = Command & kPage1Writable;
        break;
    case 2:
        if ((Command & kEepromWrite) != 0) {
            bypass->eeprom[(Command >> 8) & 0xFFu] = static_cast<uint8_t>(Command);
        }
        break;
    default:
        break;
    }
}
} // namespace

bool SimFw10BypassRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (offset != kEsdp || !HasController(fw)) {
        return false;
    }
    const Pins &pins = PinsOf(fw);
    const SimFw10Bypass &bypass = SimFw10DiagOf(fw)->bypass;
    uint32_t esdp = bypass.esdp & ~pins.dataIn;
    if (bypass.active && bypass.taken > 0 && bypass.taken <= 32) {
        const uint32_t position = 32 - bypass.taken;
        const uint32_t known = bypass.command << position;
        if (((Answer(bypass, known) >> position) & 1u) != 0) {
            esdp |= pins.dataIn;
        }
    }
    *value = esdp;
    return true;
}

bool SimFw10BypassWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (offset != kEsdp || !HasController(fw)) {
        return false;
    }
    const Pins &pins = PinsOf(fw);
    SimFw10Bypass &bypass = SimFw10DiagOf(fw)->bypass;
    const uint32_t before = bypass.esdp;
    bypass.esdp = value;
    const bool clockWas = (before & pins.clock) != 0, clockIs = (value & pins.clock) != 0;
    const bool dataWas = (before & pins.dataOut) != 0, dataIs = (value & pins.dataOut) != 0;
    if (clockWas && clockIs && dataWas && !dataIs) {
        bypass.active = true; // start
        bypass.command = 0;
        bypass.taken = 0;
    } else if (clockWas && clockIs && !dataWas && dataIs && bypass.active) {
        bypass.active = false; // stop
        if (bypass.taken >= 32) {
            Execute(&bypass, bypass.command);
        }
    } else if (!clockWas && clockIs && bypass.active && bypass.taken < 32) {
        bypass.command = bypass.command << 1 | (dataIs ? 1u : 0u);
        bypass.taken++;
    }
    return true;
}

void SimFw10SetBypassLog(SimDevice *device, const std::vector<uint8_t> &eeprom, uint8_t newestEntry)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw == nullptr) {
        return;
    }
    SimFw10Bypass &bypass = SimFw10DiagOf(fw)->bypass;
    for (size_t i = 0; i < eeprom.size() && i < sizeof(bypass.eeprom); i++) {
        bypass.eeprom[i] = eeprom[i];
    }
    bypass.newestEntry = newestEntry;
}

std::vector<uint8_t> SimFw10BypassEeprom(SimDevice *device)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw == nullptr) {
        return {};
    }
    const SimFw10Bypass &bypass = SimFw10DiagOf(fw)->bypass;
    return std::vector<uint8_t>(bypass.eeprom, bypass.eeprom + sizeof(bypass.eeprom));
}

uint32_t SimFw10BypassStatus(SimDevice *device)
{
    SimFw10 *fw = SimFw10Of(device);
    return fw != nullptr ? SimFw10DiagOf(fw)->bypass.status : 0;
}

std::vector<uint32_t> SimFw10BypassCommands(SimDevice *device)
{
    SimFw10 *fw = SimFw10Of(device);
    return fw != nullptr ? SimFw10DiagOf(fw)->bypass.commands : std::vector<uint32_t>();
}
