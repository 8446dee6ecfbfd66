// The board part number (PBA) readers that the family implementations of
// slot 36 use: the legacy two-word form, and the block the word after the
// 0xFAFA mark points to.
#include <cstdio>
#include <cstring>

#include "kepeeprom.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_log.h"
#include "vud_nvm_log.h"

namespace {

constexpr uint16_t kNewPbaMark = 0xFAFA;
constexpr uint16_t kNoPbaWord = 0xFFFF;
constexpr uint32_t kNewPbaMaxWords = 5;

// A failed read of the PBA words; notes on the device when another agent
// kept the NVM past the read's wait, so that initialization can say so.
uint32_t ReadFailed(VUD_DEVICE *Device, KEP_STATUS Status)
{
    VUD_GEN_LOG_ERROR("KepReadEeprom16", Status);
    if (_VudGenIsNvmUnreachable(Status)) {
        Device->NvmHeldElsewhere = 1;
    }
    return VUD_DEVICE_ERROR;
}

}  // namespace

uint32_t _VudGenReadLegacyPbaFromDevice(VUD_DEVICE *Device, uint32_t WordOffset, char *Text)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, Text != nullptr, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    uint16_t w0 = 0;
    uint16_t w1 = 0;
    KEP_STATUS status = KepReadEeprom16(handle, WordOffset, &w0);
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(handle, WordOffset + 1, &w1);
    }
    if (status != KEP_SUCCESS) {
        return ReadFailed(Device, status);
    }
    if ((w0 & w1) == kNoPbaWord) {
        return VUD_NO_OPERATION_TABLE;
    }
    std::snprintf(Text, VUD_PBA_SIZE, "%04X%02X%s%02X", w0, w1 >> 8, "-0", w1 & 0xFFu);
    return VUD_SUCCESS;
}

uint32_t _VudGenReadNewPbaFromDevice(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t Count, char *Text)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, Text != nullptr && Count <= kNewPbaMaxWords, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    for (uint32_t i = 0; i < Count; i++) {
        uint16_t word = 0;
        KEP_STATUS status = KepReadEeprom16(handle, WordOffset + i, &word);
        if (status != KEP_SUCCESS) {
            return ReadFailed(Device, status);
        }
        Text[2 * i] = static_cast<char>(word >> 8);
        Text[2 * i + 1] = static_cast<char>(word & 0xFFu);
    }
    Text[2 * Count] = '\0';
    return VUD_SUCCESS;
}

uint32_t _VudGenReadPbaFromDevice(VUD_DEVICE *Device, VUD_NVM_LOCATION Location)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    uint16_t mark = 0;
    KEP_STATUS read = KepReadEeprom16(handle, Location.Offset1, &mark);
    if (read != KEP_SUCCESS) {
        return ReadFailed(Device, read);
    }
    char text[VUD_PBA_SIZE] = {};
    if (mark != kNewPbaMark) {
        uint32_t status = _VudGenReadLegacyPbaFromDevice(Device, Location.Offset1, text);
        if (status == VUD_NO_OPERATION_TABLE) {
            VudLogMessage(VUD_LOG_PLAIN, "PBA doesn't exist in this adapter.\n");
            return status;
        }
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudGenReadLegacyPbaFromDevice", status);
            return status;
        }
    } else {
        VUD_NVM_LOCATION block = Location;
        block.Type = VUD_LOCATION_POINTER;
        block.Offset1 = Location.Offset1 + 1;
        VUD_NVM_OFFSET resolved = {};
        uint32_t status = _VudGetNvmLocation(handle, &resolved, block);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudGetNvmLocation", status);
            return status;
        }
        uint16_t length = 0;
        if ((read = KepReadEeprom16(handle, resolved.Offset, &length)) != KEP_SUCCESS) {
            return ReadFailed(Device, read);
        }
        if (length == 0 ||
            (status = _VudGenReadNewPbaFromDevice(Device, resolved.Offset + 1, length - 1u, text)) != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudGenReadNewPbaFromDevice", status);
            return VUD_DEVICE_ERROR;
        }
    }
    std::memcpy(Device->Pba, text, VUD_PBA_SIZE);
    return VUD_SUCCESS;
}
