// 40-gigabit Shadow RAM writes: single words and buffers through the NVM
// update command of module 0 with a completion event each, the register
// protocol of blank mode, and the software checksum update.
#include <cstring>

#include "dorv_flash.h"
#include "dorv_flash_update.h"
#include "dorv_i.h"
#include "dorv_nvm.h"
#include "dorv_nvm_layout.h"
#include "dorv_services.h"
#include "dorv_shadow_ram.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"

namespace {
constexpr uint8_t kShadowRamPointer = 0;
constexpr uint32_t kDonePolls = 500;
constexpr uint32_t kDonePollUs = 10;
constexpr uint32_t kStagingBytes = 4096;

bool WaitDone(KEP_ADAPTER_HANDLE Handle)
{
    for (uint32_t i = 0; i < kDonePolls; i++) {
        if ((_KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_SRCTL) & DORV_GLNVM_SRCTL_DONE) != 0) {
            return true;
        }
        KepDelayMicroseconds(kDonePollUs);
    }
    return false;
}

// One word through the Shadow RAM control registers.
KEP_STATUS RegisterWrite(KEP_ADAPTER_HANDLE Handle, const char *Caller, uint32_t Offset, uint16_t Value)
{
    if (Offset > DORV_SR_REGISTER_ADDRESS_LAST) {
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    if (!WaitDone(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Failed to write the Shadow RAM word (timeout) 0x%x\n", Caller, Offset);
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    (void)_KepDorvWriteRegister32(Handle, DORV_GLNVM_SRDATA, Value);
    uint32_t control = _KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_SRCTL) & ~DORV_SR_CONTROL_ADDRESS_MASK;
    control |= Offset << DORV_GLNVM_SRCTL_ADDR_SHIFT | DORV_GLNVM_SRCTL_START | DORV_SR_CONTROL_WRITE;
    (void)_KepDorvWriteRegister32(Handle, DORV_GLNVM_SRCTL, control);
    if (!WaitDone(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Failed to write the Shadow RAM word (timeout) 0x%x\n", Caller, Offset);
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}

void DrainEvents(KEP_ADAPTER_HANDLE Handle) { (void)_KepDorvWaitForAqEvent(Handle, 0, 0, nullptr, 0); }

// The size checks of the buffer writers; Done is set when nothing is to write.
KEP_STATUS CheckBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count)
{
    uint32_t size = 0;
    if (KepGetEepromSize(Handle, &size) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not retrieve Eeprom size.\n");
        return KEP_STATUS_EEPROM_SIZE_INCORRECT;
    }
    if (Count > size) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Buffer to write is bigger than Shadow RAM size.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Offset >= size || Offset + Count > size) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Offset is beyond Eeprom limit.\n");
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    return KEP_SUCCESS;
}

// The checksum word written and its completion awaited.
KEP_STATUS WriteChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t Checksum, const char *WriteError, const char *WaitError)
{
    DrainEvents(Handle);
    if (dorv_write_nvm_aq(_KepDorvHw(Handle), kShadowRamPointer, DORV_SR_SW_CHECKSUM_WORD, 1, &Checksum, true) !=
        DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s\n", WriteError);
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    KEP_STATUS status = _KepDorvWaitForNvmUpdateCompletion(Handle, DORV_MODULE_SHADOW_RAM, kShadowRamPointer,
                                                           DORV_SR_SW_CHECKSUM_WORD * 2u, 2u);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s\n", WaitError);
    }
    return status;
}
} // namespace

KEP_STATUS _KepDorvWriteShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    uint32_t size = 0;
    if (_KepDorvGetShadowRamSize(Handle, &size) != KEP_SUCCESS || Offset >= size) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: word offset \n", __func__);
        return KEP_INVALID_PARAMETER;
    }
    if (_KepDorvGetFlashMode(Handle) == DORV_FLASH_MODE_BLANK) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: working in the blank NVM programming mode\n", __func__);
        return RegisterWrite(Handle, __func__, Offset, Value);
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: working in the non blank NVM programming mode\n", __func__);
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Failed to aquire NVM ownership\n", __func__);
        return status;
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    DrainEvents(Handle);
    if (__dorv_write_nvm_word(hw, Offset, &Value) == DORV_SUCCESS) {
        status = _KepDorvWaitForNvmUpdateCompletion(Handle, DORV_MODULE_SHADOW_RAM, kShadowRamPointer, Offset * 2u,
                                                    2u);
    } else if (hw->aq.asq_last_status == DORV_AQ_RC_EPERM) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Failed to write the Shadow RAM RO word 0x%x\n", __func__, Offset);
        status = KEP_STATUS_RO_WORD_WRITE_FAILED;
    } else {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Failed to write the Shadow RAM word 0x%x\n", __func__, Offset);
        status = KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}

KEP_STATUS _KepDorvWriteShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, uint16_t *Words)
{
    KEP_STATUS status = CheckBuffer(Handle, Offset, Count);
    if (status != KEP_SUCCESS || Count == 0) {
        return status;
    }
    uint16_t *staging = static_cast<uint16_t *>(KEP_ALLOCATE(kStagingBytes));
    if (staging == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    for (uint32_t done = 0; done < Count && status == KEP_SUCCESS;) {
        const uint32_t words = Count - done < DORV_SR_WRITE_PIECE_WORDS ? Count - done : DORV_SR_WRITE_PIECE_WORDS;
        const uint32_t offset = Offset + done;
        std::memcpy(staging, Words + done, words * sizeof(uint16_t));
        status = KepAcquireFlashOwnership(Handle, true);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Failed to acquire NVM ownership\n", __func__);
            break;
        }
        DrainEvents(Handle);
        if (__dorv_write_nvm_buffer(hw, kShadowRamPointer, offset, static_cast<uint16_t>(words), staging) ==
            DORV_SUCCESS) {
            status = _KepDorvWaitForNvmUpdateCompletion(Handle, DORV_MODULE_SHADOW_RAM, kShadowRamPointer,
                                                        offset * 2u, words * 2u);
            (void)KepReleaseFlashOwnership(Handle);
        } else {
            (void)KepReleaseFlashOwnership(Handle);
            for (uint32_t i = 0; i < words && status == KEP_SUCCESS; i++) {
                status = KepWriteEeprom16(Handle, offset + i, staging[i]);
                if (status == KEP_STATUS_RO_WORD_WRITE_FAILED) {
                    status = KEP_SUCCESS;
                }
            }
        }
        done += words;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Exiting %s - status 0x%08X\n", __func__, status);
    KEP_FREE(staging);
    return status;
}

KEP_STATUS _KepDorvSrRegWriteShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count,
                                               uint16_t *Words)
{
    KEP_STATUS status = CheckBuffer(Handle, Offset, Count);
    for (uint32_t i = 0; status == KEP_SUCCESS && i < Count; i++) {
        status = RegisterWrite(Handle, __func__, Offset + i, Words[i]);
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Exiting %s - status 0x%08X\n", __func__, status);
    return status;
}

KEP_STATUS _KepDorvUpdateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    uint16_t checksum = 0;
    uint16_t again = 0;
    if (dorv_calc_nvm_checksum(hw, &checksum) != DORV_SUCCESS) {
        status = KEP_STATUS_EEPROM_WRITE_FAILED;
    } else {
        status = WriteChecksum(Handle, checksum, "ERROR: Failed to update checksum",
                               "ERROR: Failed to update completion checksum");
    }
    if (status == KEP_SUCCESS && dorv_calc_nvm_checksum(hw, &again) != DORV_SUCCESS) {
        status = KEP_STATUS_EEPROM_WRITE_FAILED;
    } else if (status == KEP_SUCCESS && again != checksum) {
        status = WriteChecksum(Handle, again, "ERROR: Failed to update recalculated checksum",
                               "ERROR: Failed to update completion recalculate checksum");
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}
