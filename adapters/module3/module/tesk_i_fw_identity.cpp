// Firmware identity and the host-interface commands of the generations
// before J63: the J47 family's security-revision opt-in query and its
// minimum-security-revision raise, the raw host-interface command, the J46
// firmware version text read from the firmware's version block in flash,
// the firmware status bit, and the PBA number and part-number string.
#include <cstdio>
#include <cstring>
#include <vector>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_api.h"
#include "tesk_host_if.h"
#include "tesk_i.h"
#include "tesk_i_eeprom.h"
#include "tesk_i_fw.h"

namespace {


// The opt-in query: a header and four data bytes; bit 0 of reply byte 4.
constexpr uint32_t kOptInRequestBytes = 8u;
constexpr uint32_t kOptInAnswerByte = 4u;
constexpr uint8_t kOptInAnswerBit = 0x1u;
// The security-revision raise: a header and eight zero data bytes.
constexpr uint32_t kRevisionRequestBytes = 12u;
constexpr uint8_t kRevisionDataBytes = 8u;

// The J46 firmware module's pointer and its version block.
constexpr uint32_t kWordFirmwareModulePointer = 0x0Fu;
constexpr uint16_t kPointerMask = 0x7FFFu;
constexpr uint32_t kSectorBytes = 4096u;
constexpr uint32_t kVersionOffsetByte = 8u;
constexpr uint32_t kDateByte = 10u;
constexpr uint32_t kDayByte = 12u;
constexpr uint32_t kRevisionByte = 14u;
constexpr uint32_t kVersionOffsetModulus = 0x8000u;

// Bit 15 of the firmware status register: the firmware is valid.
constexpr uint32_t kFirmwareValidBit = 0x8000u;

tesk_hw *HwOf(KEP_ADAPTER_HANDLE Handle) { return KepIsAdapterHandleValid(Handle) ? _KepTeskGetHw(Handle) : nullptr; }

// Sends a request of Bytes bytes (header: command, data length, status 0,
// checksum 0xFF; data zero) and reads the reply back into Buffer.
int32_t SendRequest(tesk_hw *Hw, uint8_t Command, uint8_t DataBytes, uint32_t *Buffer, uint32_t Bytes)
{
    std::memset(Buffer, 0, Bytes);
    tesk_hi_set_byte(Buffer, TESK_HI_HDR_CMD, Command);
    tesk_hi_set_byte(Buffer, TESK_HI_HDR_BUF_LEN, DataBytes);
    tesk_hi_set_byte(Buffer, TESK_HI_HDR_CHECKSUM, TESK_HI_CHECKSUM_NONE);
    return tesk_host_interface_command(Hw, Buffer, Bytes, TESK_HI_COMMAND_TIMEOUT_MS, true);
}

KEP_STATUS RevisionFailure(KEP_STATUS Status)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "%s return error: %s \n", "_KepJ47UpdateMinimalSecurityRevision",
                  KepGetStatusCodeTextOrEmpty(Status));
    return Status;
}

} // namespace

bool _KepJ47IsOptInSupported(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = HwOf(Handle);
    bool supported = false;
    if (hw != nullptr) {
        uint32_t buffer[kOptInRequestBytes / sizeof(uint32_t)];
        const int32_t sent = SendRequest(hw, TESK_HI_CMD_OPT_IN_QUERY, 0, buffer, sizeof(buffer));
        const uint8_t command = tesk_hi_get_byte(buffer, TESK_HI_HDR_CMD);
        const uint8_t status = tesk_hi_get_byte(buffer, TESK_HI_HDR_STATUS);
        if (sent != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "%s command sending failure: 0x%x \n", __func__, static_cast<unsigned>(sent));
        } else if (command != TESK_HI_CMD_OPT_IN_QUERY) {
            KepDebugPrint(KEP_DEBUG_FLASH, "%s FW returned bad command: 0x%x \n", __func__, command);
        } else if (status != TESK_HI_STATUS_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "%s FW return status: 0x%x \n", __func__, status);
        } else {
            supported = (tesk_hi_get_byte(buffer, kOptInAnswerByte) & kOptInAnswerBit) != 0;
        }
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "%s return %s \n", __func__, supported ? "TRUE" : "FALSE");
    return supported;
}

KEP_STATUS _KepJ47UpdateMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, void *Mask)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return RevisionFailure(KEP_STATUS_ADAPTER_HANDLE_INVALID);
    }
    if (Mask == nullptr) {
        return RevisionFailure(KEP_INVALID_PARAMETER);
    }
    uint64_t mask = 0;
    std::memcpy(&mask, Mask, sizeof(mask));
    if ((mask & ~TESK_J47_SECURITY_REVISION_MODULES) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Modules passed to function as an argument are not supported \n");
        return RevisionFailure(KEP_INVALID_PARAMETER);
    }
    if (mask != TESK_J47_SECURITY_REVISION_MODULES) {
        KepDebugPrint(KEP_DEBUG_FLASH, "No all supported Modules are selected \n");
        return RevisionFailure(KEP_STATUS_NOT_IMPLEMENTED);
    }
    uint32_t buffer[kRevisionRequestBytes / sizeof(uint32_t)];
    const int32_t sent = SendRequest(hw, TESK_HI_CMD_MIN_SECURITY_REVISION, kRevisionDataBytes, buffer, sizeof(buffer));
    const uint8_t command = tesk_hi_get_byte(buffer, TESK_HI_HDR_CMD);
    const uint8_t status = tesk_hi_get_byte(buffer, TESK_HI_HDR_STATUS);
    if (sent != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s command sending failure: 0x%x \n", __func__, static_cast<unsigned>(sent));
        return RevisionFailure(KEP_STATUS_HOST_INTERFACE_SEND_FAILED);
    }
    if (command != TESK_HI_CMD_MIN_SECURITY_REVISION) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s FW returned bad command: 0x%x \n", __func__, command);
        return RevisionFailure(KEP_STATUS_HOST_INTERFACE_SEND_FAILED);
    }
    if (status != TESK_HI_STATUS_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s FW return status: 0x%x \n", __func__, status);
        return RevisionFailure(KEP_STATUS_HOST_INTERFACE_SEND_FAILED);
    }
    const int32_t checksum = tesk_update_eeprom_checksum(hw);
    if (checksum != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s Failed to update checksum: 0x%x \n", __func__,
                      static_cast<unsigned>(checksum));
        return RevisionFailure(KEP_STATUS_EEPROM_WRITE_FAILED);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSendHostInterfaceCmd(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // The command goes out of a dword copy of the caller's bytes; a size the
    // shared code refuses is handed on as it is, without a copy.
    std::vector<uint32_t> dwords;
    if (Buffer != nullptr && Size >= 1 && Size <= TESK_HI_MAX_BLOCK_BYTE_LENGTH) {
        dwords.assign((Size + sizeof(uint32_t) - 1) / sizeof(uint32_t), 0);
        std::memcpy(dwords.data(), Buffer, Size);
    }
    const int32_t sent = tesk_host_interface_command(hw, dwords.empty() ? nullptr : dwords.data(), Size,
                                                     TESK_HI_COMMAND_TIMEOUT_MS, false);
    if (sent == TESK_SUCCESS) {
        return KEP_SUCCESS;
    }
    const KEP_STATUS status =
        sent == TESK_ERR_INVALID_ARGUMENT ? KEP_INVALID_PARAMETER : KEP_STATUS_HOST_INTERFACE_SEND_FAILED;
    KepDebugPrint(KEP_DEBUG_FLASH, "Host Interface command sending failure: %s\n", KepGetStatusCodeTextOrEmpty(status));
    return status;
}

KEP_STATUS _KepJ46GetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Text)
{
    if (HwOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t pointer = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, kWordFirmwareModulePointer, &pointer);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error reading eeprom");
        return status;
    }
    const uint32_t base = (pointer & kPointerMask) * kSectorBytes;
    uint16_t offset = 0;
    uint16_t date = 0;
    uint16_t day = 0;
    uint16_t revision = 0;
    if ((status = KepReadFlash16(Handle, base + kVersionOffsetByte, &offset)) == KEP_SUCCESS) {
        const uint32_t block = base + 2u * (offset % kVersionOffsetModulus);
        if ((status = KepReadFlash16(Handle, block + kDateByte, &date)) == KEP_SUCCESS &&
            (status = KepReadFlash16(Handle, block + kDayByte, &day)) == KEP_SUCCESS) {
            status = KepReadFlash16(Handle, block + kRevisionByte, &revision);
        }
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error reading flash");
        return status;
    }
    std::snprintf(static_cast<char *>(Text), TESK_FIRMWARE_VERSION_TEXT_SIZE, "DATE:%d-%d-%d REV:%d.%d", date >> 8,
                  date & 0xFF, day & 0xFF, revision >> 8, revision & 0xFF);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetFirmwareStatus(KEP_ADAPTER_HANDLE Handle, void *Corrupted)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Corrupted == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    const KEP_STATUS status = KepReadMacRegister32(Handle, hw->reg_values->fwsm, &value);
    if (status != KEP_SUCCESS) {
        KEP_LOG_CALL_ERROR(KEP_DEBUG_FLASH, "KepReadMacRegister32", status);
        return status;
    }
    const uint32_t corrupted = (value & kFirmwareValidBit) != 0 ? 0u : 1u;
    KepDebugPrint(KEP_DEBUG_FLASH, corrupted == 0 ? "Firmware is valid.\n" : "Firmware is corrupted!.\n");
    std::memcpy(Corrupted, &corrupted, sizeof(corrupted));
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReadPbaNumber(KEP_ADAPTER_HANDLE Handle, uint32_t *PbaNumber)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (PbaNumber == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return tesk_read_pba_num(hw, PbaNumber) == TESK_SUCCESS ? KEP_SUCCESS : KEP_STATUS_EEPROM_READ_FAILED;
}

KEP_STATUS _KepTeskReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Size == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameters\n");
        return KEP_INVALID_PARAMETER;
    }
    const KEP_STATUS settings = _KepTeskInitializeEepromSettings(Handle);
    if (settings != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to detect EEPROM\n");
        return settings;
    }
    const int32_t result = tesk_read_pba_string(hw, reinterpret_cast<uint8_t *>(Buffer), *Size);
    switch (result) {
    case TESK_SUCCESS:
        return KEP_SUCCESS;
    case TESK_NOT_IMPLEMENTED:
        return KEP_STATUS_NOT_IMPLEMENTED;
    case TESK_ERR_NO_SPACE:
        *Size = TESK_PART_NUMBER_TEXT_SIZE;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    default:
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
}
