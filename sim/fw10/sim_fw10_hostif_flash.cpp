// The J47 family's firmware reads, writes and erases its flash for the host
// (commands 0x30, 0x32 and 0x35) and reports the flash (0x37); the module
// and NVM configuration commands have files of their own. The flash is the
// NVM file from SIM_FW10_FLASH_BASE on, its size the rest of the file. A
// range outside the flash, a count outside 1-1024 bytes or an erase that is
// not of 1 or 3 whole 4 KiB sectors answers status 2 and changes nothing.
// A write programs (clears bits only), as a flash does; the host erases
// first.
// The erases (0x35) and writes (0x32) count in the adapter's flash-road
// fault counts (sim_fw_flash_faults.h): a refused one answers status 2 and
// changes nothing; a write the power goes after lands, an erase it goes
// during is left half done, and neither is answered.
#include <cstring>
#include <vector>

#include "sim_fw10_hostif_flash_i.h"
#include "sim_fw_flash_faults.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kReadFields = 6;        // address and count
constexpr uint32_t kWriteFields = 8;       // address, count and two pad bytes
constexpr uint32_t kEraseFields = 5;       // address and sector count
constexpr uint32_t kInfoLength = 8;        // size, ID flag, ID and a pad byte
constexpr uint32_t kInfoIdFlagByte = 4;    // reply byte 8, counted from byte 4
constexpr uint8_t kInfoIdValid = 0x80;
constexpr uint8_t kSmallErase = 1;         // sectors of one erase: 4 KiB
constexpr uint8_t kLargeErase = 3;         // or 12 KiB

bool J47Family(const SimFw10 *fw)
{
    const uint32_t macType = fw->facts->macType;
    return macType == tesk_mac_J47 || macType == tesk_mac_J47EM_x || macType == tesk_mac_J47EM_a;
}

bool CountGood(uint32_t count) { return count != 0 && count <= SIM_FW10_HI_FLASH_MAX; }

uint8_t Status(bool done) { return done ? SIM_FW10_HI_STATUS_OK : SIM_FW10_HI_STATUS_FAILED; }

// 0x30: the reply repeats the address and count (bytes 4-11), the data from byte 12.
uint8_t Read(SimFw10 *fw, const uint8_t *command, uint32_t length, uint8_t *reply, uint32_t *replyLength)
{
    if (length < kReadFields) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    const uint32_t address = SimFw10GetBe32(command + SIM_FW10_HI_FLASH_ADDRESS);
    const uint32_t count = SimFw10GetBe16(command + SIM_FW10_HI_FLASH_COUNT);
    if (!CountGood(count) || !SimFw10FlashInside(fw, address, count)) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    const uint32_t dataAt = SIM_FW10_HI_FLASH_DATA - SIM_FW10_HI_HEADER;
    std::memcpy(reply, command + SIM_FW10_HI_HEADER, dataAt);
    if (!SimFw10FlashReadBytes(fw, address, reply + dataAt, count)) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    *replyLength = dataAt + count;
    return SIM_FW10_HI_STATUS_OK;
}

// 0x32: the length (bytes 1-2) covers the fields and the data.
uint8_t Write(SimFw10 *fw, const uint8_t *command, uint32_t length)
{
    if (length < kWriteFields) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    const uint32_t address = SimFw10GetBe32(command + SIM_FW10_HI_FLASH_ADDRESS);
    const uint32_t count = SimFw10GetBe16(command + SIM_FW10_HI_FLASH_COUNT);
    if (!CountGood(count) || length < kWriteFields + count || !SimFw10FlashInside(fw, address, count)) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    // A write the power goes after lands; the command is never answered.
    if (SimFwFlashWrite(fw->device) == SimFwFlashFault::Refuse) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    // A write write_corrupt names lands damaged.
    std::vector<uint8_t> data(command + SIM_FW10_HI_FLASH_DATA, command + SIM_FW10_HI_FLASH_DATA + count);
    if (SimFwFlashWriteCorrupted(fw->device)) {
        SimFwFlashDamage(data.data(), count);
    }
    return Status(SimFw10FlashProgramBytes(fw, address, data.data(), count));
}

// 0x35: 1 or 3 sectors from a sector boundary.
uint8_t Erase(SimFw10 *fw, const uint8_t *command, uint32_t length)
{
    if (length < kEraseFields) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    const uint32_t address = SimFw10GetBe32(command + SIM_FW10_HI_FLASH_ADDRESS);
    const uint8_t sectors = command[SIM_FW10_HI_FLASH_COUNT];
    const uint32_t bytes = sectors * SIM_FW10_HI_FLASH_SECTOR;
    if ((sectors != kSmallErase && sectors != kLargeErase) || address % SIM_FW10_HI_FLASH_SECTOR != 0 ||
        !SimFw10FlashInside(fw, address, bytes)) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    switch (SimFwFlashErase(fw->device)) {
    case SimFwFlashFault::Refuse:
        return SIM_FW10_HI_STATUS_FAILED;
    case SimFwFlashFault::PowerCut:
        (void)SimFw10FlashEraseBytes(fw, address, SimFwFlashHalfErased(bytes, SIM_FW10_HI_FLASH_SECTOR));
        return SIM_FW10_HI_STATUS_FAILED; // never answered
    case SimFwFlashFault::None:
        break;
    }
    return Status(SimFw10FlashEraseBytes(fw, address, bytes));
}

// 0x37: the size, and the chip's ID: the JEDEC manufacturer and type, or
// the legacy ID; without a chip the ID flag stays clear.
uint8_t Info(SimFw10 *fw, uint8_t *reply, uint32_t *replyLength)
{
    const SimAdapter &adapter = *fw->device->adapter;
    std::memset(reply, 0, kInfoLength);
    SimFw10PutBe32(reply, SimFw10FlashBytes(fw));
    uint16_t id = 0;
    if (adapter.flashJedec != 0) {
        id = static_cast<uint16_t>(adapter.flashJedec >> 8);
    } else if (adapter.flashLegacyId != 0) {
        id = static_cast<uint16_t>(adapter.flashLegacyId);
    }
    if (id != 0) {
        reply[kInfoIdFlagByte] = kInfoIdValid;
        reply[kInfoIdFlagByte + 1] = static_cast<uint8_t>(id >> 8);
        reply[kInfoIdFlagByte + 2] = static_cast<uint8_t>(id);
    }
    *replyLength = kInfoLength;
    return SIM_FW10_HI_STATUS_OK;
}
} // namespace

uint32_t SimFw10GetBe32(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

uint16_t SimFw10GetBe16(const uint8_t *bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

void SimFw10PutBe32(uint8_t *bytes, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

uint32_t SimFw10FlashBytes(const SimFw10 *fw) { return SimFw10NvmGeometryOf(*fw->device->adapter).flashBytes; }

bool SimFw10FlashInside(const SimFw10 *fw, uint32_t offset, uint32_t length)
{
    return static_cast<uint64_t>(offset) + length <= SimFw10FlashBytes(fw);
}

bool SimFw10FlashReadBytes(SimFw10 *fw, uint32_t offset, uint8_t *bytes, uint32_t length)
{
    return SimFw10FlashInside(fw, offset, length) &&
           SimDeviceReadNvm(fw->device, SIM_FW10_FLASH_BASE + offset, bytes, length);
}

bool SimFw10FlashProgramBytes(SimFw10 *fw, uint32_t offset, const uint8_t *bytes, uint32_t length)
{
    std::vector<uint8_t> cells(length);
    if (!SimFw10FlashReadBytes(fw, offset, cells.data(), length)) {
        return false;
    }
    for (uint32_t i = 0; i < length; i++) {
        cells[i] &= bytes[i];
    }
    return SimDeviceWriteNvm(fw->device, SIM_FW10_FLASH_BASE + offset, cells.data(), length);
}

bool SimFw10FlashEraseBytes(SimFw10 *fw, uint32_t offset, uint32_t length)
{
    const std::vector<uint8_t> erased(length, 0xFF);
    return SimFw10FlashInside(fw, offset, length) &&
           SimDeviceWriteNvm(fw->device, SIM_FW10_FLASH_BASE + offset, erased.data(), length);
}

uint16_t SimFw10ShadowWord(SimFw10 *fw, uint32_t word)
{
    uint8_t bytes[2] = {0xFF, 0xFF};
    (void)SimDeviceReadNvm(fw->device, 2 * word, bytes, 2);
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

bool SimFw10SetShadowWord(SimFw10 *fw, uint32_t word, uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return SimDeviceWriteNvm(fw->device, 2 * word, bytes, 2);
}

bool SimFw10ShadowRamCommit(SimFw10 *fw)
{
    const uint8_t flush[SIM_FW10_HI_HEADER] = {SIM_FW10_HI_CMD_SR_FLUSH, 0, 0, SIM_FW10_HI_NO_CHECKSUM};
    uint8_t reply[SIM_FW10_HI_HEADER] = {};
    uint32_t replyLength = 0;
    return SimFw10ShadowRamAnswer(fw, flush, 0, reply, &replyLength) == SIM_FW10_HI_STATUS_OK;
}

bool SimFw10HostIfFlashCommand(const SimFw10 *fw, uint8_t code)
{
    switch (code) {
    case SIM_FW10_HI_CMD_FLASH_READ:
    case SIM_FW10_HI_CMD_FLASH_WRITE:
    case SIM_FW10_HI_CMD_MODULE_UPDATE:
    case SIM_FW10_HI_CMD_FLASH_ERASE:
    case SIM_FW10_HI_CMD_FLASH_INFO:
    case SIM_FW10_HI_CMD_APPLY_FIRMWARE:
    case SIM_FW10_HI_CMD_UPDATE_BEHAVIOR:
    case SIM_FW10_HI_CMD_NVM_CONFIG:
    case SIM_FW10_HI_CMD_RAISE_MIN_SREV:
    case SIM_FW10_HI_CMD_OPT_IN:
        return J47Family(fw);
    default:
        return false;
    }
}

bool SimFw10HostIfWideLength(uint8_t code)
{
    return code == SIM_FW10_HI_CMD_FLASH_WRITE || code == SIM_FW10_HI_CMD_NVM_CONFIG;
}

uint8_t SimFw10HostIfFlashAnswer(SimFw10 *fw, const uint8_t *command, uint32_t length, uint8_t *reply,
                                 uint32_t *replyLength)
{
    *replyLength = 0;
    switch (command[SIM_FW10_HI_BYTE_COMMAND]) {
    case SIM_FW10_HI_CMD_FLASH_READ:
        return Read(fw, command, length, reply, replyLength);
    case SIM_FW10_HI_CMD_FLASH_WRITE:
        return Write(fw, command, length);
    case SIM_FW10_HI_CMD_FLASH_ERASE:
        return Erase(fw, command, length);
    case SIM_FW10_HI_CMD_FLASH_INFO:
        return Info(fw, reply, replyLength);
    case SIM_FW10_HI_CMD_MODULE_UPDATE:
        return SimFw10ModuleUpdate(fw, command, length);
    case SIM_FW10_HI_CMD_APPLY_FIRMWARE:
        return SimFw10ApplyFirmware(fw);
    case SIM_FW10_HI_CMD_UPDATE_BEHAVIOR:
        return SimFw10UpdateBehavior(fw, reply, replyLength);
    case SIM_FW10_HI_CMD_NVM_CONFIG:
        return SimFw10NvmConfigWrite(fw, command, length);
    case SIM_FW10_HI_CMD_RAISE_MIN_SREV:
        return SimFw10RaiseMinimalRevisions(fw);
    case SIM_FW10_HI_CMD_OPT_IN:
        return SimFw10OptIn(fw, reply, replyLength);
    default:
        return SIM_FW10_HI_STATUS_FAILED;
    }
}
