// 40-gigabit flash ownership and the firmware road to the flash: the NVM
// semaphore taken under the Tools AQ, the flash mode, byte/word/dword reads
// through the NVM read command, and the flash size found by probing reads.
#include "dorv_flash.h"

#include "dorv_aq_cmds.h"
#include "dorv_i.h"
#include "dorv_nvm.h"
#include "dorv_services.h"
#include "kepbytes.h"
#include "kepflash.h"

namespace {
constexpr uint8_t kWholeFlashPointer = 0;
constexpr uint32_t kProbeStart = 0x400000;
constexpr uint32_t kProbeStep = 0x200000;
constexpr uint32_t kProbeCount = 11;
constexpr uint32_t kProbeUnit = 0x1000;

bool DebugFlashMode(KEP_ADAPTER_HANDLE Handle) { return _KepDorvGetFlashMode(Handle) != DORV_FLASH_MODE_NORMAL; }

// One read of Length bytes at Offset under read ownership (the caller's, when held).
KEP_STATUS ReadThroughFirmware(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Data, uint16_t Length)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    const bool held = adapter->FlashInfo.ReadOwnershipHeld != 0;
    if (!held) {
        KEP_STATUS status = KepAcquireFlashOwnership(Handle, false);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    dorv_status shared = dorv_aq_read_nvm(_KepDorvHw(Handle), kWholeFlashPointer, Offset, Length, Data, true, nullptr);
    if (!held) {
        (void)KepReleaseFlashOwnership(Handle);
    }
    if (shared == DORV_ERR_ADMIN_QUEUE_CRITICAL_ERROR) {
        return KEP_STATUS_ADMINQ_CRITICAL_ERROR;
    }
    return shared == DORV_SUCCESS ? KEP_SUCCESS : KEP_STATUS_FLASH_READ_FAILED;
}
} // namespace

uint32_t _KepDorvGetFlashMode(KEP_ADAPTER_HANDLE Handle)
{
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    return hw->nvm.blank_nvm_mode ? DORV_FLASH_MODE_BLANK : hw->flash_access_mode;
}

KEP_STATUS _KepDorvAcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess)
{
    if (_KepDorvGetFlashMode(Handle) == DORV_FLASH_MODE_BLANK) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status == KEP_STATUS_RESOURCE_UNAVAILABLE || (status != KEP_SUCCESS && !DebugFlashMode(Handle))) {
        return status;
    }
    if (dorv_acquire_nvm(_KepDorvHw(Handle), WriteAccess ? DORV_RESOURCE_WRITE : DORV_RESOURCE_READ) ==
        DORV_SUCCESS) {
        return KEP_SUCCESS;
    }
    if (DebugFlashMode(Handle)) {
        return KEP_SUCCESS;
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

KEP_STATUS _KepDorvReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepDorvGetFlashMode(Handle) != DORV_FLASH_MODE_BLANK) {
        dorv_release_nvm(_KepDorvHw(Handle));
        (void)_KepDorvReleaseToolsAq(Handle);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvAqReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return ReadThroughFirmware(Handle, Offset, Value, sizeof(*Value));
}

KEP_STATUS _KepDorvAqReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    uint8_t bytes[2] = {};
    KEP_STATUS status = ReadThroughFirmware(Handle, Offset, bytes, sizeof(bytes));
    if (status == KEP_SUCCESS) {
        *Value = KepGetLe16(bytes);
    }
    return status;
}

KEP_STATUS _KepDorvAqReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    uint8_t bytes[4] = {};
    KEP_STATUS status = ReadThroughFirmware(Handle, Offset, bytes, sizeof(bytes));
    if (status == KEP_SUCCESS) {
        *Value = KepGetLe32(bytes);
    }
    return status;
}

KEP_STATUS _KepDorvAqDiscoverFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    uint32_t probe = kProbeStart;
    uint32_t step = kProbeStep;
    bool found = false;
    for (uint32_t i = 0; i < kProbeCount; i++) {
        uint8_t byte = 0;
        KEP_STATUS status = _KepDorvAqReadFlash8(Handle, probe, &byte);
        if (status != KEP_SUCCESS && status != KEP_STATUS_FLASH_READ_FAILED) {
            return status;
        }
        found = status == KEP_SUCCESS;
        if (i + 1 == kProbeCount) {
            break;
        }
        probe = found ? probe + step : probe - step;
        step /= 2;
    }
    if (found) {
        *Size = probe + kProbeUnit;
    } else {
        *Size = probe == kProbeUnit ? 0 : probe;
    }
    return KEP_SUCCESS;
}
