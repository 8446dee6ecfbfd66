// The management firmware's host interface: the host writes a command into
// the mailbox RAM and sets HICR's command bit; the firmware takes it at once
// (in the same register access), checks its checksum, answers in the RAM
// with the reply header (command, reply length, status, checksum) and its
// data, clears the command bit and sets status valid. A command it does not
// model, or one this generation's firmware does not take, is answered with
// the firmware's failure status, never with a made-up success.
// Fault switches: "hi_busy" (the next N looks at a command find the
// firmware busy: the command bit stays set), "hi_no_answer" (the next N
// commands are never answered) and "phy_token_held" (another agent holds
// the PHY token, for N ms or always). After a power cut (a flash fault of
// the J47 family's flash commands) no command is answered.
#include <algorithm>
#include <cstring>

#include "kepbytes.h"
#include "sim_fw10_i.h"
#include "sim_fw_common.h"
#include "sim_fw_flash_faults.h"
#include "tesk_devids.h"

namespace {
const char *const kBusy = "hi_busy";
const char *const kNoAnswer = "hi_no_answer";
const char *const kTokenHeld = "phy_token_held";
constexpr uint32_t kHicrBits = SIM_FW10_HICR_ENABLE | SIM_FW10_HICR_COMMAND | SIM_FW10_HICR_STATUS_VALID;
constexpr uint32_t kDriverInfoMinimum = 5; // function and four version bytes

struct Reply {
    uint8_t status = SIM_FW10_HI_STATUS_FAILED;
    uint8_t length = 0; // data bytes after the header
    uint8_t data[SIM_FW10_HI_RAM_SIZE - SIM_FW10_HI_HEADER] = {};
    // The reads' replies: a 12-byte header and a 12-bit length (the bytes
    // after the first dword), its bits 10-8 in bits 7-5 of the status byte.
    bool wide = false;
    uint16_t wideLength = 0;
};

// The PHY token: byte 4 the LAN id, byte 5 get (0) or put (1).
void PhyToken(SimFw10 *fw, const uint8_t *command, uint32_t length, Reply *reply)
{
    if (length < 2) {
        return;
    }
    std::memcpy(reply->data, command + SIM_FW10_HI_HEADER, 2);
    reply->length = 2;
    switch (command[SIM_FW10_HI_HEADER + 1]) {
    case SIM_FW10_HI_TOKEN_GET:
        if (SimFw10Held(fw, kTokenHeld)) {
            reply->status = SIM_FW10_HI_STATUS_TOKEN_RETRY;
            return;
        }
        fw->tokenHeld = true;
        reply->status = SIM_FW10_HI_STATUS_OK;
        return;
    case SIM_FW10_HI_TOKEN_PUT:
        fw->tokenHeld = false;
        reply->status = SIM_FW10_HI_STATUS_OK;
        return;
    default:
        return;
    }
}

// Driver information: the function number and the driver's version (and on
// J47 its name); the firmware keeps nothing of it the host can see.
void DriverInfo(SimFw10 *, const uint8_t *, uint32_t length, Reply *reply)
{
    if (length >= kDriverInfoMinimum) {
        reply->status = SIM_FW10_HI_STATUS_OK;
    }
}

// Receive disable of the J47 family: the firmware stops reception itself.
void DisableReceive(SimFw10 *fw, const uint8_t *, uint32_t length, Reply *reply)
{
    if (length < 1 || fw->facts->macType < tesk_mac_J47) {
        return;
    }
    const uint32_t rxctrl = SimDeviceStoredRegister(fw->device, SIM_FW10_RXCTRL);
    (void)SimDeviceStoreRegister(fw->device, SIM_FW10_RXCTRL, rxctrl & ~SIM_FW10_RXCTRL_RXEN);
    reply->status = SIM_FW10_HI_STATUS_OK;
}

// The firmware-managed PHY's activities.
void FirmwarePhy(SimFw10 *fw, const uint8_t *command, uint32_t length, Reply *reply)
{
    if (!SimFw10FirmwarePhy(fw)) {
        return;
    }
    uint32_t replyLength = 0;
    reply->status = SimFw10FirmwarePhyAnswer(fw, command, length, reply->data, &replyLength);
    reply->length = static_cast<uint8_t>(replyLength);
}

// The J47 family's Shadow RAM: read, one-word write, flush to flash.
void ShadowRam(SimFw10 *fw, const uint8_t *command, uint32_t length, Reply *reply)
{
    if (!SimFw10ShadowRamCommand(fw, command[SIM_FW10_HI_BYTE_COMMAND])) {
        return;
    }
    uint32_t replyLength = 0;
    reply->status = SimFw10ShadowRamAnswer(fw, command, length, reply->data, &replyLength);
    reply->wide = command[SIM_FW10_HI_BYTE_COMMAND] == SIM_FW10_HI_CMD_SR_READ;
    reply->wideLength = static_cast<uint16_t>(replyLength);
}

// The J47 family's flash, module and NVM configuration commands.
void Flash(SimFw10 *fw, const uint8_t *command, uint32_t length, Reply *reply)
{
    const uint8_t code = command[SIM_FW10_HI_BYTE_COMMAND];
    if (!SimFw10HostIfFlashCommand(fw, code)) {
        return;
    }
    uint32_t replyLength = 0;
    reply->status = SimFw10HostIfFlashAnswer(fw, command, length, reply->data, &replyLength);
    reply->wide = code == SIM_FW10_HI_CMD_FLASH_READ;
    reply->wideLength = static_cast<uint16_t>(replyLength);
    if (!reply->wide) {
        reply->length = static_cast<uint8_t>(replyLength);
    }
}

struct Command {
    uint8_t code;
    bool SimFw10Facts::*taken; // the generations whose firmware takes it
    void (*answer)(SimFw10 *fw, const uint8_t *command, uint32_t length, Reply *reply);
};
constexpr Command kCommands[] = {
    {SIM_FW10_HI_CMD_PHY_TOKEN, &SimFw10Facts::phyToken, PhyToken},
    {SIM_FW10_HI_CMD_DRIVER_INFO, &SimFw10Facts::driverInfo, DriverInfo},
    {SIM_FW10_HI_CMD_PHY_ACTIVITY, &SimFw10Facts::phyToken, FirmwarePhy},
    {SIM_FW10_HI_CMD_DISABLE_RXEN, &SimFw10Facts::hostInterface, DisableReceive},
    {SIM_FW10_HI_CMD_SR_READ, &SimFw10Facts::hostInterface, ShadowRam},
    {SIM_FW10_HI_CMD_SR_WRITE, &SimFw10Facts::hostInterface, ShadowRam},
    {SIM_FW10_HI_CMD_SR_FLUSH, &SimFw10Facts::hostInterface, ShadowRam},
    {SIM_FW10_HI_CMD_FLASH_READ, &SimFw10Facts::hostInterface, Flash},
    {SIM_FW10_HI_CMD_FLASH_WRITE, &SimFw10Facts::hostInterface, Flash},
    {SIM_FW10_HI_CMD_MODULE_UPDATE, &SimFw10Facts::hostInterface, Flash},
    {SIM_FW10_HI_CMD_FLASH_ERASE, &SimFw10Facts::hostInterface, Flash},
    {SIM_FW10_HI_CMD_FLASH_INFO, &SimFw10Facts::hostInterface, Flash},
    {SIM_FW10_HI_CMD_APPLY_FIRMWARE, &SimFw10Facts::hostInterface, Flash},
    {SIM_FW10_HI_CMD_UPDATE_BEHAVIOR, &SimFw10Facts::hostInterface, Flash},
    {SIM_FW10_HI_CMD_NVM_CONFIG, &SimFw10Facts::hostInterface, Flash},
    {SIM_FW10_HI_CMD_RAISE_MIN_SREV, &SimFw10Facts::hostInterface, Flash},
    {SIM_FW10_HI_CMD_OPT_IN, &SimFw10Facts::hostInterface, Flash},
};

constexpr bool NoRepeatedCode()
{
    for (size_t i = 0; i < sizeof kCommands / sizeof kCommands[0]; i++) {
        for (size_t j = i + 1; j < sizeof kCommands / sizeof kCommands[0]; j++) {
            if (kCommands[i].code == kCommands[j].code) {
                return false;
            }
        }
    }
    return true;
}
static_assert(NoRepeatedCode(), "a host-interface command is listed twice");

bool FirmwareRunning(SimFw10 *fw)
{
    uint32_t fwsm = 0;
    return SimFw10ReadRegister(fw->device, fw->facts->registers->fwsm, &fwsm) && (fwsm & SIM_FW10_FWSM_VALID) != 0;
}

// Answers the command in the RAM; false when the firmware lost its power
// on it and never answers.
bool Answer(SimFw10 *fw)
{
    uint8_t command[SIM_FW10_HI_RAM_SIZE];
    for (uint32_t i = 0; i < SIM_FW10_HI_RAM_SIZE / 4; i++) {
        KepPutLe32(command + 4 * i, fw->ram[i]);
    }
    const uint8_t code = command[SIM_FW10_HI_BYTE_COMMAND];
    // The write commands carry a 16-bit length (bytes 1-2, big-endian).
    uint32_t length = command[SIM_FW10_HI_BYTE_LENGTH];
    if (SimFw10HostIfWideLength(code)) {
        length = static_cast<uint32_t>(command[SIM_FW10_HI_BYTE_LENGTH]) << 8 | command[SIM_FW10_HI_BYTE_STATUS];
    }
    length = std::min(length, SIM_FW10_HI_RAM_SIZE - SIM_FW10_HI_HEADER);
    SimFwLogCommand(fw->device, code);
    Reply reply;
    if (command[SIM_FW10_HI_BYTE_CHECKSUM] != SIM_FW10_HI_NO_CHECKSUM &&
        SimFw10Checksum(command, SIM_FW10_HI_HEADER + length) != 0) {
        reply.status = SIM_FW10_HI_STATUS_BAD_CHECKSUM;
    } else {
        for (const Command &row : kCommands) {
            if (row.code == code && fw->facts->*row.taken) {
                row.answer(fw, command, length, &reply);
                break;
            }
        }
    }
    if (SimFwFlashPowerIsCut(fw->device)) {
        return false;
    }
    uint8_t answer[SIM_FW10_HI_RAM_SIZE] = {};
    answer[SIM_FW10_HI_BYTE_COMMAND] = code;
    answer[SIM_FW10_HI_BYTE_LENGTH] = reply.length;
    answer[SIM_FW10_HI_BYTE_STATUS] = reply.status;
    std::memcpy(answer + SIM_FW10_HI_HEADER, reply.data, reply.length);
    uint32_t total = SIM_FW10_HI_HEADER + reply.length;
    if (reply.wide) {
        answer[SIM_FW10_HI_BYTE_LENGTH] = static_cast<uint8_t>(reply.wideLength);
        answer[SIM_FW10_HI_BYTE_STATUS] = static_cast<uint8_t>(reply.status | ((reply.wideLength >> 3) & 0xE0u));
        std::memcpy(answer + SIM_FW10_HI_HEADER, reply.data, reply.wideLength);
        total = SIM_FW10_HI_HEADER + reply.wideLength;
    }
    answer[SIM_FW10_HI_BYTE_CHECKSUM] = SimFw10Checksum(answer, total);
    for (uint32_t i = 0; i < (total + 3) / 4; i++) {
        fw->ram[i] = KepGetLe32(answer + 4 * i);
    }
    return true;
}

// The firmware looks at a pending command: answered unless it is busy or
// will never answer.
void Look(SimFw10 *fw)
{
    if (!fw->commandPending || fw->commandDropped || SimFwFaultCounted(fw->device, kBusy)) {
        return;
    }
    if (!Answer(fw)) {
        fw->commandDropped = true;
        return;
    }
    fw->commandPending = false;
    fw->statusValid = true;
}

bool InRam(uint32_t offset)
{
    return offset >= SIM_FW10_HI_RAM && offset < SIM_FW10_HI_RAM + SIM_FW10_HI_RAM_SIZE && offset % 4 == 0;
}
} // namespace

bool SimFw10HostIfRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (InRam(offset)) {
        *value = fw->ram[(offset - SIM_FW10_HI_RAM) / 4];
        return true;
    }
    if (offset == SIM_FW10_FWRESETCNT && SimFw10HostIfFlashCommand(fw, SIM_FW10_HI_CMD_APPLY_FIRMWARE)) {
        *value = SimDeviceStoredRegister(fw->device, offset); // the firmware's count, kept in the register file
        return true;
    }
    if (offset != SIM_FW10_HICR) {
        return false;
    }
    Look(fw);
    uint32_t hicr = SimDeviceStoredRegister(fw->device, offset) & ~kHicrBits;
    if (FirmwareRunning(fw)) {
        hicr |= SIM_FW10_HICR_ENABLE;
    }
    if (fw->commandPending) {
        hicr |= SIM_FW10_HICR_COMMAND;
    }
    if (fw->statusValid) {
        hicr |= SIM_FW10_HICR_STATUS_VALID;
    }
    *value = hicr;
    return true;
}

bool SimFw10HostIfWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (InRam(offset)) {
        fw->ram[(offset - SIM_FW10_HI_RAM) / 4] = value;
        return true;
    }
    if (offset == SIM_FW10_FWRESETCNT && SimFw10HostIfFlashCommand(fw, SIM_FW10_HI_CMD_APPLY_FIRMWARE)) {
        return true; // the firmware's: the host cannot change it
    }
    if (offset != SIM_FW10_HICR) {
        return false;
    }
    if ((value & SIM_FW10_HICR_COMMAND) != 0) {
        fw->commandPending = true;
        fw->statusValid = false;
        fw->commandDropped = SimFwFlashPowerIsCut(fw->device) || !FirmwareRunning(fw) || SimFwFaultCounted(fw->device, kNoAnswer) ||
                             SimFw10ShadowRamSilent(fw, static_cast<uint8_t>(fw->ram[0]));
        Look(fw);
    }
    return SimDeviceStoreRegister(fw->device, offset, value & ~kHicrBits);
}
