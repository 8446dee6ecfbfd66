// 40-gigabit Shadow RAM size and reads, checksum computation and check,
// and the ETrack ID.
#include "dorv_shadow_ram.h"

#include "dorv_i.h"
#include "dorv_nvm.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kSharedNotSupported = static_cast<uint32_t>(DORV_NOT_SUPPORTED);
constexpr uint32_t kHalfShift = 16;

// A checksum step of the shared code under flash ownership for reading.
template <typename Step>
KEP_STATUS UnderReadOwnership(KEP_ADAPTER_HANDLE Handle, Step Run)
{
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    dorv_status shared = Run();
    (void)KepReleaseFlashOwnership(Handle);
    return shared == DORV_SUCCESS ? KEP_SUCCESS : KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
}
} // namespace

KEP_STATUS _KepDorvGetShadowRamSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    if ((adapter->InitFlags & DORV_INIT_SHADOW_RAM) == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvGetShadowRamSize: Access to the Shadow RAM (aka EEPROM) was not "
                                         "initialized. Use the proper init level.\n");
        *Size = 0;
        return KEP_SUCCESS;
    }
    *Size = _KepDorvHw(Handle)->nvm.sr_size;
    KepSetShadowRamEepromInfo(&adapter->EepromInfo, *Size);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvReadShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    if (Value == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvReadShadowRam16: Invalid 'Value' parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    if (!KEP_IS_ADAPTER_VALID(_KepDorvAdapter(Handle))) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvReadShadowRam16: Invalid 'Handle' parameter\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t size = 0;
    KEP_STATUS status = _KepDorvGetShadowRamSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvReadShadowRam16: Failed to get Shadow RAM size\n");
        return status;
    }
    if (Offset >= size) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Offset is beyond Shadow RAM limit.\n", __func__);
        return KEP_INVALID_PARAMETER;
    }
    status = KepAcquireFlashOwnership(Handle, false);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvReadShadowRam16: Failed to acquire NVM ownership\n");
        return status;
    }
    dorv_status shared = __dorv_read_nvm_word(_KepDorvHw(Handle), static_cast<uint16_t>(Offset), Value);
    status = KepReleaseFlashOwnership(Handle);
    if (shared != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvReadShadowRam16: Failed to read the Shadow RAM word 0x%x\n", Offset);
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    return status;
}

KEP_STATUS _KepDorvReadShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, uint16_t *Words)
{
    uint32_t size = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Words == nullptr || Count == 0 || Offset + Count - 1 >= size) {
        return KEP_INVALID_PARAMETER;
    }
    status = KepAcquireFlashOwnership(Handle, false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t words = static_cast<uint16_t>(Count);
    dorv_status shared = __dorv_read_nvm_buffer(_KepDorvHw(Handle), static_cast<uint16_t>(Offset), &words, Words);
    (void)KepReleaseFlashOwnership(Handle);
    if (static_cast<uint32_t>(shared) == kSharedNotSupported) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return shared == DORV_SUCCESS ? KEP_SUCCESS : KEP_STATUS_EEPROM_READ_FAILED;
}

KEP_STATUS _KepDorvCalculateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum)
{
    return UnderReadOwnership(Handle, [&] { return dorv_calc_nvm_checksum(_KepDorvHw(Handle), Checksum); });
}

KEP_STATUS _KepDorvVerifyShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle)
{
    return UnderReadOwnership(Handle, [&] { return dorv_validate_nvm_checksum(_KepDorvHw(Handle), nullptr); });
}

KEP_STATUS _KepDorvReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *Id)
{
    uint16_t low = 0;
    uint16_t high = 0;
    if (KepReadEeprom16(Handle, DORV_SR_NVM_EETRACK_LO, &low) != KEP_SUCCESS) {
        low = 0;
    }
    if (KepReadEeprom16(Handle, DORV_SR_NVM_EETRACK_HI, &high) != KEP_SUCCESS) {
        high = 0;
    }
    *Id = static_cast<uint32_t>(high) << kHalfShift | low;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvWriteETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t Id)
{
    KEP_STATUS status = KepWriteEeprom16(Handle, DORV_SR_NVM_EETRACK_LO, static_cast<uint16_t>(Id));
    if (status == KEP_SUCCESS) {
        status = KepWriteEeprom16(Handle, DORV_SR_NVM_EETRACK_HI, static_cast<uint16_t>(Id >> kHalfShift));
    }
    return status == KEP_SUCCESS ? KepUpdateEepromChecksum(Handle) : status;
}
