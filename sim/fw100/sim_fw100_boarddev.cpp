// The simulated 100-gigabit firmware's board devices reached over I2C and
// GPIO (the time-sync parts first, sim_fw100_timing.cpp): a PHY ID EEPROM (4096 bytes, 16-bit offsets, at node type 7 or 8)
// whose writes a write-protect GPIO pin blocks, on adapters whose
// description says "phy_id_eeprom = yes". The EEPROM's bytes are kept in
// the adapter's state (a new board's EEPROM holds the factory image), so
// one run's writes are seen by the next; the pin lives for the life of the
// process and starts set (protected).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_fw100_board.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {

constexpr uint32_t kIdEepromSize = SIM_FW100_ID_EEPROM_SIZE;
constexpr char kIdEepromFile[] = "id_eeprom.bin";
constexpr uint32_t kIdentifierOffset = 4;
constexpr uint32_t kNetlistOffset = 32;
constexpr uint32_t kMapVersionByte = 5;
constexpr uint8_t kMapVersion = 2;
constexpr uint32_t kIdBlockOffset = 8;
constexpr uint32_t kIdBlockBytes = 96;
// The low nibble is the node type, 7 or 8. I2C commands compare only that nibble, while the
// write-protect pin lookup wants the whole byte 0x48.
constexpr uint8_t kIdEepromContext = 0x47;
constexpr uint8_t kIdEepromAltContext = 0x48;
constexpr uint8_t kNodeTypeMask = 0x0F;
constexpr uint8_t kLengthMask = 0x0F;
constexpr uint8_t kGpioNodeType = 0x60; // I/O type GPIO in context byte 6
// The low five bits of the I/O byte name the function and the upper three its type, so the pin
// lookup matches only 0x60 | 11 = 0x6B.
constexpr uint8_t kIoFunctionMask = 0x1F;
constexpr uint8_t kWriteProtectFunction = 11;
constexpr uint16_t kGpioControllerHandle = 0x0120;
constexpr uint8_t kWriteProtectPin = 3;

struct SimBoardDevices {
    std::vector<uint8_t> idEeprom; // as the adapter's state holds it
    bool writeProtect = true;
};

// Returns null for an adapter without the EEPROM; callers turn that into their own error codes.
// The bytes are read again on each call, so a change another process stored is seen by the next
// command.
SimBoardDevices *BoardOf(SimFw100Command *command)
{
    const SimAdapter &adapter = *command->device->adapter;
    if (!adapter.phyIdEeprom) {
        return nullptr;
    }
    // Static, so that a pin set by one GPIO command still holds for a later I2C write. Map entries
    // do not move when others are added, so the returned pointer stays valid.
    static std::map<std::string, SimBoardDevices> boards;
    SimBoardDevices &board = boards[adapter.name];
    if (!SimFwReadStateBytes(command->device, kIdEepromFile, &board.idEeprom) ||
        board.idEeprom.size() != kIdEepromSize) {
        // A failed read or an image of the wrong size yields the factory image in memory only;
        // nothing is stored until SimFw100WriteI2c runs.
        board.idEeprom = SimFw100BuildIdEepromImage(kSimFw100FactoryIdEepromVersion);
    }
    return &board;
}

bool IsIdEepromNode(const uint8_t *descriptor)
{
    const uint8_t type = SimFwGet8(descriptor, 18) & kNodeTypeMask;
    return type == (kIdEepromContext & kNodeTypeMask) || type == (kIdEepromAltContext & kNodeTypeMask);
}

// The ID EEPROM and the byte range an I2C command names.
uint16_t IdEepromRange(SimFw100Command *command, SimBoardDevices **board, uint32_t *offset, uint32_t *length)
{
    *board = BoardOf(command);
    if (*board == nullptr || !IsIdEepromNode(command->descriptor)) {
        return SIM_FW_RC_ENOENT;
    }
    *offset = SimFwGet16(command->descriptor, 22);
    *length = SimFwGet8(command->descriptor, 24) & kLengthMask;
    // The length nibble allows at most 15 bytes. A range may end exactly at the last byte: offset
    // 4090 with length 6 gives 4096 and passes, length 7 gives 4097 and is refused.
    if (*length == 0 || *offset + *length > kIdEepromSize) {
        return SIM_FW_RC_EINVAL;
    }
    return SIM_FW_RC_OK;
}

} // namespace

const SimFw100IdEepromVersion kSimFw100FactoryIdEepromVersion = {1, 2, 3, 4};

std::vector<uint8_t> SimFw100BuildIdEepromImage(const SimFw100IdEepromVersion &version)
{
    std::vector<uint8_t> image(kIdEepromSize, 0xFF);
    // Zeroes bytes 0 to 135 (32 + 8 + 96), up to the end of the ID block. This also supplies the
    // entry count of 0, which is not written separately.
    std::fill(image.begin(), image.begin() + kNetlistOffset + kIdBlockOffset + kIdBlockBytes, 0);
    SimFwPut16(image.data(), kIdentifierOffset, SIM_FW100_ID_EEPROM_IDENTIFIER);
    SimFwPut8(image.data(), kNetlistOffset + kMapVersionByte, kMapVersion);
    const uint32_t block = kNetlistOffset + kIdBlockOffset;
    // Word n of the ID block lies at 40 + 2n: major at 44, minor at 48, build at 56 and revision
    // at 134, the block's last word.
    SimFwPut16(image.data(), block + 2 * 2, version.major);
    SimFwPut16(image.data(), block + 2 * 4, version.minor);
    SimFwPut16(image.data(), block + 2 * 8, version.build);
    SimFwPut16(image.data(), block + 2 * 47, version.revision);
    return image;
}

uint16_t SimFw100GetLinkTopoPin(SimFw100Command *command)
{
    uint16_t rc = SIM_FW_RC_OK;
    // The time-sync parts look at the command first; when they claim it, their code is the answer
    // and the board is not consulted.
    if (SimFw100TimingPin(command, &rc)) {
        return rc;
    }
    SimBoardDevices *board = BoardOf(command);
    const uint8_t io = SimFwGet8(command->descriptor, 22);
    if (board == nullptr || SimFwGet8(command->descriptor, 18) != kIdEepromAltContext ||
        (io & ~kIoFunctionMask) != kGpioNodeType || (io & kIoFunctionMask) != kWriteProtectFunction) {
        return SIM_FW_RC_ENORES;
    }
    SimFwPut16(command->descriptor, 20, kGpioControllerHandle);
    SimFwPut8(command->descriptor, 23, kWriteProtectPin);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100ReadI2c(SimFw100Command *command)
{
    uint16_t timingRc = SIM_FW_RC_OK;
    if (SimFw100TimingI2c(command, &timingRc)) {
        return timingRc;
    }
    SimBoardDevices *board = nullptr;
    uint32_t offset = 0;
    uint32_t length = 0;
    // The range is copied out before the answer is written: data starts at byte 16, so longer
    // reads overwrite the offset at 22 and then the length at 24.
    const uint16_t rc = IdEepromRange(command, &board, &offset, &length);
    if (rc != SIM_FW_RC_OK) {
        return rc;
    }
    for (uint32_t i = 0; i < length; i++) {
        SimFwPut8(command->descriptor, 16 + i, board->idEeprom[offset + i]);
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw100WriteI2c(SimFw100Command *command)
{
    uint16_t timingRc = SIM_FW_RC_OK;
    if (SimFw100TimingI2c(command, &timingRc)) {
        return timingRc;
    }
    SimBoardDevices *board = nullptr;
    uint32_t offset = 0;
    uint32_t length = 0;
    const uint16_t rc = IdEepromRange(command, &board, &offset, &length);
    if (rc != SIM_FW_RC_OK) {
        return rc;
    }
    // Checked before the copy, so a refused write changes neither memory nor the state file.
    // SimFw100SetGpio with level 0 lifts the protection.
    if (board->writeProtect) {
        return SIM_FW_RC_EIO; // the EEPROM does not acknowledge a protected write
    }
    for (uint32_t i = 0; i < length; i++) {
        board->idEeprom[offset + i] = SimFwGet8(command->descriptor, 28 + i);
    }
    // After a failed store the edited copy does not last: the next BoardOf call replaces it with
    // the stored bytes or the factory image.
    return SimFwWriteStateBytes(command->device, kIdEepromFile, board->idEeprom) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw100SetGpio(SimFw100Command *command)
{
    uint16_t timingRc = SIM_FW_RC_OK;
    if (SimFw100TimingGpio(command, &timingRc)) {
        return timingRc;
    }
    SimBoardDevices *board = BoardOf(command);
    // The command must name the pair that SimFw100GetLinkTopoPin hands out, controller 0x0120 and
    // pin 3.
    if (board == nullptr || SimFwGet16(command->descriptor, 16) != kGpioControllerHandle ||
        SimFwGet8(command->descriptor, 18) != kWriteProtectPin) {
        return SIM_FW_RC_ENOENT;
    }
    // Any nonzero level protects the EEPROM.
    board->writeProtect = SimFwGet8(command->descriptor, 19) != 0;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetGpio(SimFw100Command *command)
{
    uint16_t timingRc = SIM_FW_RC_OK;
    if (SimFw100TimingGpio(command, &timingRc)) {
        return timingRc;
    }
    SimBoardDevices *board = BoardOf(command);
    if (board == nullptr || SimFwGet16(command->descriptor, 16) != kGpioControllerHandle ||
        SimFwGet8(command->descriptor, 18) != kWriteProtectPin) {
        return SIM_FW_RC_ENOENT;
    }
    SimFwPut8(command->descriptor, 19, board->writeProtect ? 1 : 0);
    return SIM_FW_RC_OK;
}
