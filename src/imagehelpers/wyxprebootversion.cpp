// The preboot version words after an option-ROM update (the iSCSI version
// in word 0x36, the PXE version in word 0x32, and the combo image version
// of the boot configuration), and the FCoE target block, both through the
// boot configuration library where it serves the adapter.
#include "wyxpreboot.h"

#include "drevkep.h"
#include "wyxcombo.h"
#include "wyxeeprom.h"
#include "wyxflash.h"
#include "wyxeeprom_i.h"
#include "wyxpreboot_i.h"
#include "wyxstatus.h"

namespace {

// The combination's version that the boot configuration keeps: the CIVD's
// when the combination needs one and the image carries a valid one, else
// "none" (all bits set).
constexpr uint32_t kNoComboImageVersion = 0xFFFFFFFFu;

KEP_STATUS StoreComboImageVersion(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t ImageLength,
                                  const WYX_IMAGE_TYPE_LIST *List)
{
    DREV_ADAPTER adapter = {};
    if (DrevInitAdapter(Handle, &adapter) != DREV_SUCCESS) {
        return KEP_SUCCESS;
    }
    WYX_4PART_DEVICE_ID deviceId = {};
    bool required = false;
    KEP_STATUS status = WyxGet4PartDeviceId(Handle, &deviceId);
    if (status == KEP_SUCCESS) {
        status = WyxIsCivdRequired(List, &deviceId, &required);
    }
    if (status == KEP_SUCCESS) {
        WYX_CIVD civd = {};
        uint32_t version = kNoComboImageVersion;
        if (required && Image != nullptr && WyxGetCivdFromOpRom(Image, ImageLength, &civd) == KEP_SUCCESS) {
            version = WyxGetCivdVersion(&civd);
        }
        // The version is a hint to the boot agent; the update stands without it.
        (void)DrevSetComboImageVersion(&adapter, version);
    }
    DrevReleaseAdapter(&adapter);
    return status;
}

// One version slot packed into its word, written when it changed.
KEP_STATUS WriteVersionSlot(KEP_ADAPTER_HANDLE Handle, const WYX_COMBO_VERSIONS *Versions, uint32_t Slot,
                            uint32_t Word)
{
    if (!WyxIsComponentVersionSet(Versions, Slot)) {
        return KEP_SUCCESS;
    }
    uint16_t packed = 0;
    KEP_STATUS status = _WyxTranslateWyxVersionToOpromVersion(Versions->Slot[Slot], &packed);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _WyxWriteWordIfChanged(Handle, Word, packed);
}

}  // namespace

KEP_STATUS _WyxWriteWordIfChanged(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t Value)
{
    uint16_t current = 0;
    KEP_STATUS status = WyxReadWord(Handle, Word, &current, nullptr, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return current == Value ? KEP_SUCCESS : WyxWriteWord(Handle, Word, Value, nullptr, 0);
}

KEP_STATUS WyxUpdatePrebootVersionInNvm(KEP_ADAPTER_HANDLE Handle, const WYX_COMBO_VERSIONS *Versions,
                                        const uint8_t *Image, uint32_t ImageLength, const WYX_IMAGE_TYPE_LIST *List)
{
    if (Handle == nullptr || Versions == nullptr || List == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    KEP_STATUS status = StoreComboImageVersion(Handle, Image, ImageLength, List);
    if (status == KEP_SUCCESS) {
        status = WriteVersionSlot(Handle, Versions, WYX_COMBO_SLOT_ISCSI, WYX_WORD_ISCSI_VERSION);
    }
    if (status == KEP_SUCCESS) {
        status = WriteVersionSlot(Handle, Versions, WYX_COMBO_SLOT_PXE, WYX_WORD_PXE_VERSION);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _WyxFinishDeviceWrite(Handle, nullptr, true);
}

KEP_STATUS WyxReadFcoeTargets(KEP_ADAPTER_HANDLE Handle, uint16_t *Buffer)
{
    DREV_ADAPTER adapter = {};
    if (Buffer == nullptr || DrevInitAdapter(Handle, &adapter) != DREV_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t code = DrevReadFcoeTargets(&adapter, Buffer);
    DrevReleaseAdapter(&adapter);
    return code == DREV_SUCCESS ? KEP_SUCCESS : WyxMakeStatus(WYX_CODE_EEPROM_READ_FAILED);
}

KEP_STATUS WyxWriteFcoeTargets(KEP_ADAPTER_HANDLE Handle, const uint16_t *Buffer)
{
    DREV_ADAPTER adapter = {};
    if (Buffer == nullptr || DrevInitAdapter(Handle, &adapter) != DREV_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t code = DrevWriteFcoeTargets(&adapter, Buffer);
    DrevReleaseAdapter(&adapter);
    return code == DREV_SUCCESS ? KEP_SUCCESS : WyxMakeStatus(WYX_CODE_EEPROM_WRITE_FAILED);
}
