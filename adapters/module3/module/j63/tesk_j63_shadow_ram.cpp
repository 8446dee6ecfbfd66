// The read side of the J63 Shadow RAM: words and buffers through the
// firmware's Shadow-RAM reads (a busy firmware is asked again), the word
// source that serves the layout walks (an image, the flash in blank mode,
// or the device), the NVM version text, the ETrack ID and the part number.
#include <cstdio>
#include <cstring>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"
#include "tesk_tools_aci.h"

namespace {

constexpr uint32_t kBusyAttempts = 50u;
constexpr uint32_t kBusyPauseMs = 10u;
// The shared code's "not supported" status of a buffer read.
constexpr int32_t kSharedNotSupported = -45;
constexpr uint32_t kVersionTextSize = 64u;
// Shadow RAM words of the version and the ETrack ID.
constexpr uint32_t kNvmVersionWord = 24u;
constexpr uint32_t kNvmMapVersionWord = 41u;
constexpr uint32_t kETrackLowWord = 45u;
constexpr uint32_t kETrackHighWord = 46u;
// Recovery mode: the same facts at fixed places of the flash.
constexpr uint32_t kFlashNvmVersionOffset = 48u;
constexpr uint32_t kFlashNvmMapVersionOffset = 82u;
constexpr uint32_t kETrackLowInNvmModule = 1818u;
constexpr uint32_t kETrackHighInNvmModule = 1820u;

bool InRecoveryMode(KEP_ADAPTER_HANDLE Handle)
{
    bool recovery = false;
    return _KepTeskIsRecoveryMode(Handle, &recovery) == KEP_SUCCESS && recovery;
}

// The word count of the Shadow RAM; false when it cannot be learnt.
bool ShadowRamWords(KEP_ADAPTER_HANDLE Handle, uint32_t *Words)
{
    return KepGetEepromSize(Handle, Words) == KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63ReadShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", "_KepJ63ReadShadowRam16");
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t words = 0;
    if (Value == nullptr || !ShadowRamWords(Handle, &words) || Word >= words) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Offset is beyond Shadow RAM limit.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool taken = false;
    status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, false, &taken);
    if (status == KEP_SUCCESS) {
        bool read = false;
        for (uint32_t attempt = 0; attempt < kBusyAttempts && !read; ++attempt) {
            if (tesk_read_sr_word_aci(hw, static_cast<uint16_t>(Word), Value) == 0) {
                read = true;
                break;
            }
            if (hw->aci_last_status != TESK_ACI_RC_EBUSY) {
                break;
            }
            const uint32_t left = kBusyAttempts - 1u - attempt;
            KepDelayMilliseconds(kBusyPauseMs);
            KepDebugPrint(KEP_DEBUG_FLASH, "Device is busy let's try another again (%d trials left)\n",
                          static_cast<int>(left));
        }
        if (!read) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read the Shadow RAM word 0x%x\n", Word);
            status = KEP_STATUS_EEPROM_READ_FAILED;
        }
        _KepJ63GiveBackFlashOwnership(Handle, taken);
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepJ63ReadShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint32_t Count,
                                        uint16_t *Buffer)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    uint32_t words = 0;
    if (!KepIsAdapterHandleValid(Handle) || hw == nullptr || Buffer == nullptr || Count == 0 ||
        !ShadowRamWords(Handle, &words) || Count > words || First >= words || First + Count - 1u >= words) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool taken = false;
    status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, false, &taken);
    if (status == KEP_SUCCESS) {
        uint16_t count = static_cast<uint16_t>(Count);
        const int32_t shared = tesk_read_sr_buf_aci(hw, static_cast<uint16_t>(First), &count, Buffer);
        if (shared == kSharedNotSupported) {
            status = KEP_STATUS_NOT_IMPLEMENTED;
        } else if (shared != 0) {
            status = KEP_STATUS_EEPROM_READ_FAILED;
        }
        _KepJ63GiveBackFlashOwnership(Handle, taken);
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepJ63ReadSrWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value, const uint16_t *Image,
                             uint32_t ImageCount)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Image != nullptr) {
        if (Word >= ImageCount) {
            return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
        }
        *Value = Image[Word];
        return KEP_SUCCESS;
    }
    if (_KepJ63GetFlashMode(Handle) == TESK_J63_FLASH_MODE_BLANK) {
        uint32_t bank = 0;
        const KEP_STATUS status = _KepJ63GetShadowRamValidBankOffset(Handle, &bank);
        if (status != KEP_SUCCESS) {
            return status;
        }
        return KepReadFlash16(Handle, bank + 2u * Word, Value);
    }
    return KepReadEeprom16(Handle, Word, Value);
}

KEP_STATUS _KepJ63GetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Text)
{
    if (Text == nullptr || _KepTeskGetHw(Handle) == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t version = 0;
    uint16_t map = 0;
    if (InRecoveryMode(Handle)) {
        uint32_t bank = 0;
        status = _KepJ63GetShadowRamValidBankOffset(Handle, &bank);
        if (status == KEP_SUCCESS) {
            status = KepReadFlash16(Handle, bank + kFlashNvmVersionOffset, &version);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Read of NVM version from FLASH failed.\n");
            }
        }
        if (status == KEP_SUCCESS) {
            status = KepReadFlash16(Handle, bank + kFlashNvmMapVersionOffset, &map);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Read of NVM Map version from FLASH failed.\n");
            }
        }
    } else {
        status = KepReadEeprom16(Handle, kNvmVersionWord, &version);
        if (status == KEP_SUCCESS) {
            status = KepReadEeprom16(Handle, kNvmMapVersionWord, &map);
        }
    }
    if (status == KEP_SUCCESS) {
        std::snprintf(Text, kVersionTextSize, "%.1X.%02X MAP%.1X.%02X", static_cast<unsigned>(version >> 12),
                      static_cast<unsigned>(version & 0xFFu), static_cast<unsigned>(map >> 12),
                      static_cast<unsigned>(map & 0xFFu));
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepJ63ReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Size == nullptr || *Size == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool taken = false;
    status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
    if (status == KEP_SUCCESS) {
        const int32_t shared = tesk_read_pba_string(hw, reinterpret_cast<uint8_t *>(Buffer), *Size);
        if (shared < 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read Part Number string (error code: %d)\n",
                          static_cast<int>(shared));
            status = KEP_STATUS_EEPROM_READ_FAILED;
        }
        _KepJ63GiveBackFlashOwnership(Handle, taken);
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepJ63ReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *ETrackId)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (_KepTeskGetHw(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid Hw pointer\n");
        return KEP_INVALID_PARAMETER;
    }
    if (ETrackId == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    if (InRecoveryMode(Handle)) {
        KEP_STATUS status = _KepJ63ReadFlashModule(Handle, TESK_J63_MODULE_NVM, kETrackLowInNvmModule, &low, 2);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read ETrack low from NVM bank.\n");
            return status;
        }
        status = _KepJ63ReadFlashModule(Handle, TESK_J63_MODULE_NVM, kETrackHighInNvmModule, &high, 2);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read ETrack high from NVM bank.\n");
            return KEP_STATUS_EEPROM_READ_FAILED;
        }
    } else {
        KEP_STATUS status = KepReadEeprom16(Handle, kETrackLowWord, &low);
        if (status == KEP_SUCCESS) {
            status = KepReadEeprom16(Handle, kETrackHighWord, &high);
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Read of ETrack from EEPROM failed.\n");
            return status;
        }
    }
    *ETrackId = (static_cast<uint32_t>(high) << 16) | low;
    return KEP_SUCCESS;
}
