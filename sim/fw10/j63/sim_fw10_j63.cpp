// The J63 firmware's two command windows and its registers. A write that
// sets bit 1 of a window's control register runs the command in its
// descriptor window at once: the answer comes back in the descriptor window
// with bit 1 cleared and bit 2 set; a long command is first accepted (bits
// 1 and 2) and completes at the next read of the control register, its
// answer in the event (alternate) window with bit 3. The tools window's word
// 3 is the owner's time stamp, which no command writes.
#include <cstring>

#include "kep_platform.h"
#include "sim_device.h"
#include "sim_fw10_j63_i.h"
#include "sim_fw_flash_faults.h"

constexpr SimFw10J63CommandRow kSimFw10J63Commands[] = {
#define SIM_FW10_J63_COMMAND(opcode, handler) {opcode, handler},
#include "sim_fw10_j63_commands.inc"
#undef SIM_FW10_J63_COMMAND
};
const uint32_t kSimFw10J63CommandCount = sizeof kSimFw10J63Commands / sizeof kSimFw10J63Commands[0];

namespace {
constexpr bool OpcodesUnique(void)
{
    for (const auto &row : kSimFw10J63Commands) {
        int seen = 0;
        for (const auto &other : kSimFw10J63Commands) {
            seen += other.opcode == row.opcode ? 1 : 0;
        }
        if (seen != 1) {
            return false;
        }
    }
    return true;
}
static_assert(OpcodesUnique(), "an opcode has two rows in sim_fw10_j63_commands.inc");

constexpr uint32_t kStampWord = 3;
constexpr uint32_t kForeignMarker = 0x7E570000u; // the owner word another tool leaves
constexpr int64_t kStaleAge = 300;               // seconds: older than any tool's hold
constexpr uint32_t kFreeOwner = 0xFFFFFFFFu;

bool OwnerFree(uint32_t word) { return (word >> 16) == 0 || (word >> 16) == 0xFFFFu; }

bool In(uint32_t offset, uint32_t base, uint32_t bytes) { return offset >= base && offset < base + bytes; }

// The command-road switches apply to every opcode, or to the one named by
// aci_fault_opcode.
bool FaultApplies(const SimDevice *device, uint16_t opcode)
{
    return !SimFwFaultSet(device, "aci_fault_opcode") || SimFwFaultNumber(device, "aci_fault_opcode", 0) == opcode;
}

// The commands that complete later, with an answer in the event window.
bool LongRunning(uint16_t opcode)
{
    return opcode == SIM_FW10_J63_OP_ERASE_NVM || opcode == SIM_FW10_J63_OP_UPDATE_NVM ||
           opcode == SIM_FW10_J63_OP_SANITIZE;
}

void Run(SimFw10 *fw, uint32_t road, uint32_t value)
{
    SimFw10J63 *j63 = SimFw10J63Of(fw);
    SimFw10J63Window &window = j63->windows[road];
    SimFw10J63Command command;
    command.fw = fw;
    command.device = fw->device;
    command.road = road;
    for (uint32_t i = 0; i < SIM_FW10_J63_WINDOW_WORDS; i++) {
        const bool stamp = road == SIM_FW10_J63_ROAD_TOOLS && i == kStampWord;
        SimFwPut32(command.descriptor, 4 * i, stamp ? 0u : window.descriptor[i]);
    }
    const uint16_t flags = SimFwDescFlags(command.descriptor);
    const uint16_t opcode = SimFwDescOpcode(command.descriptor);
    if ((flags & SIM_FW_FLAG_BUF) != 0) {
        uint32_t length = SimFwDescDataLength(command.descriptor);
        length = length > SIM_FW10_J63_BUFFER_BYTES ? SIM_FW10_J63_BUFFER_BYTES : length;
        command.buffer.assign(length, 0);
        if ((flags & SIM_FW_FLAG_RD) != 0) {
            std::memcpy(command.buffer.data(), window.buffer, length);
        }
    }
    command.longRunning = LongRunning(opcode);
    if (!SimFw10J63Dispatch(&command)) {
        window.control = value | SIM_FW10_J63_CONTROL_BUSY;
        window.stuck = true;
        return;
    }
    if (command.answerLength > 0) {
        const uint32_t length = command.answerLength > SIM_FW10_J63_BUFFER_BYTES ? SIM_FW10_J63_BUFFER_BYTES
                                                                                 : command.answerLength;
        std::memset(window.buffer, 0xFF, (length + 3) & ~3u);
        std::memcpy(window.buffer, command.buffer.data(), length);
    }
    uint32_t *answer = command.longRunning ? window.event : window.descriptor;
    for (uint32_t i = 0; i < SIM_FW10_J63_WINDOW_WORDS; i++) {
        if (road == SIM_FW10_J63_ROAD_TOOLS && i == kStampWord) {
            continue;
        }
        answer[i] = SimFwGet32(command.descriptor, 4 * i);
    }
    const uint32_t control = value & ~(SIM_FW10_J63_CONTROL_ANSWER | SIM_FW10_J63_CONTROL_EVENT);
    if (command.longRunning) {
        // Accepted now (the descriptor window holds the request), done at
        // the next look at the control register.
        // The no_completion_event switch (narrowed by aci_fault_opcode)
        // swallows the completion: the window stays busy for the rest of
        // the process.
        window.control = control | SIM_FW10_J63_CONTROL_BUSY | SIM_FW10_J63_CONTROL_ANSWER;
        if (FaultApplies(fw->device, opcode) && SimFwFaultCounted(fw->device, "no_completion_event")) {
            window.stuck = true;
        } else {
            window.completionDue = true;
        }
        return;
    }
    window.control = (control & ~SIM_FW10_J63_CONTROL_BUSY) | SIM_FW10_J63_CONTROL_ANSWER;
}

uint32_t ReadControl(SimFw10J63Window *window)
{
    const uint32_t value = window->control;
    if (window->completionDue) {
        window->completionDue = false;
        window->control = (window->control & ~SIM_FW10_J63_CONTROL_BUSY) | SIM_FW10_J63_CONTROL_EVENT;
    }
    return value;
}

void WriteControl(SimFw10 *fw, uint32_t road, uint32_t value)
{
    SimFw10J63Window &window = SimFw10J63Of(fw)->windows[road];
    if (window.stuck || window.completionDue) {
        return; // the firmware still works on the last command
    }
    const bool start = (value & SIM_FW10_J63_CONTROL_BUSY) != 0 && (window.control & SIM_FW10_J63_CONTROL_BUSY) == 0;
    window.control = value & ~SIM_FW10_J63_CONTROL_ENABLED;
    if (start) {
        Run(fw, road, window.control);
    }
}

// What another tool left in the tools window (the tools_aci_owner switch)
// while the window's owner word is free: its marker, and a stamp of now
// (foreign: it holds the window) or long ago (stale: it may be taken over).
bool OwnerFault(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (offset != SIM_FW10_J63_TOOLS_DESCRIPTOR && offset != SIM_FW10_J63_TOOLS_STAMP) {
        return false;
    }
    const SimFw10J63 *j63 = SimFw10J63Of(fw);
    const std::string owner = SimFwFaultValue(fw->device, "tools_aci_owner");
    if (owner.empty() || !OwnerFree(j63->windows[SIM_FW10_J63_ROAD_TOOLS].descriptor[0])) {
        return false;
    }
    if (offset == SIM_FW10_J63_TOOLS_DESCRIPTOR) {
        *value = kForeignMarker;
        return true;
    }
    if (offset == SIM_FW10_J63_TOOLS_STAMP) {
        const int64_t now = KepPlatGetWallTime();
        *value = static_cast<uint32_t>(owner == "stale" ? now - kStaleAge : now);
        return true;
    }
    return false;
}

// A window's registers: descriptor, event or alternate words, buffer.
uint32_t *WindowWord(SimFw10J63Window *window, uint32_t offset, uint32_t descriptor, uint32_t event,
                     uint32_t buffer)
{
    if (In(offset, descriptor, 4 * SIM_FW10_J63_WINDOW_WORDS)) {
        return &window->descriptor[(offset - descriptor) / 4];
    }
    if (In(offset, event, 4 * SIM_FW10_J63_WINDOW_WORDS)) {
        return &window->event[(offset - event) / 4];
    }
    if (In(offset, buffer, SIM_FW10_J63_BUFFER_BYTES)) {
        return &window->buffer[(offset - buffer) / 4];
    }
    return nullptr;
}

uint32_t *Word(SimFw10 *fw, uint32_t offset)
{
    SimFw10J63 *j63 = SimFw10J63Of(fw);
    if (offset == SIM_FW10_J63_TOOLS_STAMP) {
        return &j63->toolsStamp;
    }
    uint32_t *word = WindowWord(&j63->windows[SIM_FW10_J63_ROAD_TOOLS], offset, SIM_FW10_J63_TOOLS_DESCRIPTOR,
                                SIM_FW10_J63_TOOLS_ALTERNATE, SIM_FW10_J63_TOOLS_BUFFER);
    if (word != nullptr) {
        return word;
    }
    return WindowWord(&j63->windows[SIM_FW10_J63_ROAD_DRIVER], offset, SIM_FW10_J63_DESCRIPTOR,
                      SIM_FW10_J63_EVENT, SIM_FW10_J63_BUFFER);
}

// A firmware register a test or an earlier state may have given a value.
uint32_t Stored(SimDevice *device, uint32_t offset, uint32_t powerOn)
{
    return SimDeviceHasStoredRegister(device, offset) ? SimDeviceStoredRegister(device, offset) : powerOn;
}

bool ReadFirmwareRegister(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    SimDevice *device = fw->device;
    switch (offset) {
    case SIM_FW10_J63_FW_STATUS: {
        uint32_t status = Stored(device, offset, 0);
        if (SimFw10J63EventPending(fw)) {
            status |= device->adapter->function == 0 ? SIM_FW10_J63_EVENT_PENDING_F0 : SIM_FW10_J63_EVENT_PENDING_FN;
        }
        *value = status;
        return true;
    }
    case SIM_FW10_J63_EMPR_COUNT:
        *value = static_cast<uint32_t>(SimFw10J63ResetCount(device));
        return true;
    case SIM_FW10_J63_DEVICE_ID:
        *value = Stored(device, offset, device->adapter->deviceId);
        return true;
    case SIM_FW10_J63_RECOVERY:
        *value = Stored(device, offset, 0);
        return true;
    case SIM_FW10_J63_FLASH_MODE:
        // With its protection off the flash is in its debug mode, open to
        // software beside the firmware.
        *value = Stored(device, offset, 0) |
                 (SimFwFaultSet(device, "flash_protection_off") ? SIM_FW10_J63_FLASH_DEBUG_MODE : 0u);
        return true;
    default:
        return false;
    }
}
} // namespace

SimFw10J63Handler SimFw10J63FindHandler(uint16_t opcode)
{
    for (uint32_t i = 0; i < kSimFw10J63CommandCount; i++) {
        if (kSimFw10J63Commands[i].opcode == opcode) {
            return kSimFw10J63Commands[i].handler;
        }
    }
    return nullptr;
}

SimFw10J63 *SimFw10J63Of(SimFw10 *fw)
{
    if (fw->j63 == nullptr) {
        fw->j63 = new SimFw10J63();
        fw->j63->windows[SIM_FW10_J63_ROAD_TOOLS].descriptor[0] = kFreeOwner;
    }
    return fw->j63;
}

void SimFw10J63Release(SimFw10 *fw)
{
    delete fw->j63;
    fw->j63 = nullptr;
}

bool SimFw10J63Dispatch(SimFw10J63Command *command)
{
    SimDevice *device = command->device;
    const uint16_t opcode = SimFwDescOpcode(command->descriptor);
    SimFwLogCommand(device, opcode);
    if (SimFwFlashPowerIsCut(device)) {
        return false;
    }
    if (opcode == SIM_FW10_J63_OP_WRITE_ACTIVATE && SimFwFaultSet(device, "eeprom_silent")) {
        return false; // the NVM stops answering: the Shadow RAM commit never ends
    }
    uint16_t code = SIM_FW_RC_OK;
    bool handled = false;
    if (FaultApplies(device, opcode)) {
        if (SimFwFaultCounted(device, "aci_no_answer")) {
            return false;
        }
        if (SimFwFaultCounted(device, "aci_busy")) {
            code = SIM_FW_RC_EBUSY;
            handled = true;
        }
    }
    if (!handled) {
        SimFw10J63Handler handler = SimFw10J63FindHandler(opcode);
        code = handler != nullptr ? handler(command) : SIM_FW_RC_NOT_SUPPORTED;
        if (SimFwFlashPowerIsCut(device)) {
            return false; // the power went before the command could answer
        }
    }
    if (code != SIM_FW_RC_OK) {
        command->answerLength = 0;
        command->longRunning = command->longRunning && code != SIM_FW_RC_EBUSY;
    }
    const uint16_t flags = SimFwDescFlags(command->descriptor) | SIM_FW_FLAG_DD | SIM_FW_FLAG_CMP;
    SimFwDescSetFlags(command->descriptor, code != SIM_FW_RC_OK ? flags | SIM_FW_FLAG_ERR : flags);
    SimFwDescSetReturnValue(command->descriptor, code);
    return true;
}

bool SimFw10J63Read(SimDevice *device, uint32_t offset, uint32_t *value)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw == nullptr || !fw->facts->nvmFacts) {
        return false;
    }
    SimFw10J63 *j63 = SimFw10J63Of(fw);
    if (offset == SIM_FW10_J63_HICR) {
        *value = ReadControl(&j63->windows[SIM_FW10_J63_ROAD_DRIVER]) | SIM_FW10_J63_CONTROL_ENABLED;
        return true;
    }
    if (offset == SIM_FW10_J63_TOOLS_CONTROL) {
        *value = ReadControl(&j63->windows[SIM_FW10_J63_ROAD_TOOLS]);
        return true;
    }
    if (offset == SIM_FW10_J63_TOOLS_ENABLE) {
        *value = SIM_FW10_J63_CONTROL_ENABLED;
        return true;
    }
    if (OwnerFault(fw, offset, value) || SimFw10J63FlashRegsRead(fw, offset, value) ||
        SimFw10J63BitBangRead(fw, offset, value)) {
        return true;
    }
    uint32_t *word = Word(fw, offset);
    if (word != nullptr) {
        *value = *word;
        return true;
    }
    return ReadFirmwareRegister(fw, offset, value);
}

bool SimFw10J63Write(SimDevice *device, uint32_t offset, uint32_t value)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw == nullptr || !fw->facts->nvmFacts) {
        return false;
    }
    if (offset == SIM_FW10_J63_HICR) {
        WriteControl(fw, SIM_FW10_J63_ROAD_DRIVER, value);
        return true;
    }
    if (offset == SIM_FW10_J63_TOOLS_CONTROL) {
        WriteControl(fw, SIM_FW10_J63_ROAD_TOOLS, value);
        return true;
    }
    if (offset == SIM_FW10_J63_TOOLS_ENABLE) {
        return true; // the firmware's
    }
    if (SimFw10J63BitBangWrite(fw, offset, value) || SimFw10J63FlashRegsWrite(fw, offset, value)) {
        return true;
    }
    uint32_t *word = Word(fw, offset);
    if (word != nullptr) {
        *word = value;
        return true;
    }
    uint32_t ignored = 0;
    return ReadFirmwareRegister(fw, offset, &ignored); // the host cannot change what the firmware reports
}
