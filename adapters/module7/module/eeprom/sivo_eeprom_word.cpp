// Shadow-RAM size, single words and runs of words of the 100-gigabit family.
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_eeprom.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kShadowRamInitFlag = 0x20000000u;
constexpr uint32_t kBlankFlashMode = 4;
// Busy answers of a word read are retried this many times, this far apart.
constexpr int kBusyRetries = 10;
constexpr uint32_t kBusyRetryDelayMs = 10;

const char *const kInitLevelMissing =
    "ERROR: Access to the Shadow RAM (aka EEPROM) was not initialized. Use the proper init level.\n";

// The words the firmware keeps read-only, in the order it reports them.
constexpr uint16_t kReadOnlyWords[] = {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                                       0x16, 0x132, 0x27, 0x28, 0x2F, 0x30, 0x31, 0x37, 0x38, 0x3A, 0x3B,
                                       0x3C, 0x3D, 0x3E, 0x40, 0x41, 0x42, 0x44, 0x48, 0x4D, 0x4E};
static_assert(sizeof(kReadOnlyWords) / sizeof(kReadOnlyWords[0]) == 32, "32 read-only words");

uint32_t RecordedSize(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t size = 0;
    return KepGetEepromSize(Handle, &size) == KEP_SUCCESS ? size : 0;
}

// One word with the busy retries: a read the firmware answers busy is
// repeated up to 10 times, 10 ms apart.
KEP_STATUS ReadWordRetryingBusy(sivo_hw *Hw, uint32_t Offset, uint16_t *Value)
{
    int32_t shared = sivo_read_sr_word_aq(Hw, static_cast<uint16_t>(Offset), Value);
    for (int left = kBusyRetries; shared != SIVO_SUCCESS && Hw->adminq.sq_last_status == SIVO_AQ_RC_EBUSY && left > 0;
         left--) {
        KepDelayMilliseconds(kBusyRetryDelayMs);
        KepDebugPrint(kSivoModuleLog, "Device is busy let's try another again (%d trials left)\n", left - 1);
        shared = sivo_read_sr_word_aq(Hw, static_cast<uint16_t>(Offset), Value);
    }
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read the Shadow RAM word 0x%x\n", Offset);
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepSivoGetShadowRamSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s.\n", "_KepSivoGetShadowRamSize");
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!(adapter->InitFlags & kShadowRamInitFlag)) {
        KepDebugPrint(kSivoModuleLog, "%s", kInitLevelMissing);
        *Size = 0;
        return KEP_SUCCESS;
    }
    *Size = hw->flash.sr_words;
    KepSetShadowRamEepromInfo(&adapter->EepromInfo, *Size);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoReadShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Offset >= RecordedSize(Handle)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Offset is beyond Shadow RAM limit.\n");
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueueAndOwnership(Handle, false, [&] { return ReadWordRetryingBusy(hw, Offset, Value); });
}

KEP_STATUS _KepSivoReadShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, uint16_t *Words)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t size = RecordedSize(Handle);
    if (Words == nullptr || Count == 0 || Count > size || Offset >= size || Offset + Count - 1 >= size) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueueAndOwnership(Handle, false, [&] {
        uint16_t words = static_cast<uint16_t>(Count);
        int32_t shared = sivo_read_sr_buf_aq(hw, static_cast<uint16_t>(Offset), &words, Words);
        if (shared == SIVO_ERR_NOT_SUPPORTED) {
            return KEP_STATUS_NOT_IMPLEMENTED;
        }
        return shared == SIVO_SUCCESS ? KEP_SUCCESS : KEP_STATUS_EEPROM_READ_FAILED;
    });
}

KEP_STATUS _KepSivoWriteShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (_KepSivoIsFwRecoveryMode(Handle)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Cannot write to EEPROM in recovery mode\n");
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Offset >= RecordedSize(Handle)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Incorect word offset \n");
        (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(kSivoModuleLog, "Working in the normal NVM programming mode\n");
    bool taken = false;
    status = _KepSivoTakeFlashOwnership(Handle, true, &taken);
    if (status != KEP_SUCCESS) {
        (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
        return status;
    }
    if (__sivo_write_sr_word(hw, Offset, &Value) == SIVO_SUCCESS) {
        status = _KepSivoWaitForNvmUpdateCompletion(Handle, SIVO_SR_MODULE_START, 2 * Offset, sizeof(Value), false);
    } else if (hw->adminq.sq_last_status == SIVO_AQ_RC_EPERM) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to write the Shadow RAM RO word 0x%x\n", Offset);
        status = KEP_STATUS_RO_WORD_WRITE_FAILED;
    } else {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to write the Shadow RAM word 0x%x\n", Offset);
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    _KepSivoGiveFlashOwnership(Handle, taken);
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

KEP_STATUS _KepSivoReadShadowRamWord(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value,
                                     const uint16_t *Image, uint32_t ImageWords)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Image != nullptr) {
        if (Offset >= ImageWords) {
            return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
        }
        *Value = Image[Offset];
        return KEP_SUCCESS;
    }
    if (KepGetFlashMode(Handle) == kBlankFlashMode) {
        uint32_t bank = 0;
        KEP_STATUS status = _KepSivoGetShadowRamValidBankOffset(Handle, &bank);
        if (status != KEP_SUCCESS) {
            return status;
        }
        return KepReadFlash16(Handle, bank + 2 * Offset, Value);
    }
    return KepReadEeprom16(Handle, Offset, Value);
}

bool _KepSivoIsShadowRamWordReadOnly(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    (void)Handle;
    for (uint16_t word : kReadOnlyWords) {
        if (word == Offset) {
            return true;
        }
    }
    return false;
}
