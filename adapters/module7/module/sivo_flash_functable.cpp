// The slots of the 100-gigabit flash operations, filled by the module's
// operation installer: which variant fills a slot depends on the InitFlags
// and on the flash mode (0 normal, 1 debug, 4 blank, 5 global blank).
#include "kepflashlayer.h"
#include "sivo_bit_bang.h"
#include "sivo_flash.h"

namespace {
bool RegisterSpiMode(uint32_t FlashMode)
{
    return FlashMode == SIVO_FLASH_MODE_DEBUG || FlashMode == SIVO_FLASH_MODE_BLANK;
}

// The whole-flash operations of the register SPI road (modes 1 and 4) and
// of the bit-banged road (mode 5).
void FillWholeFlashOperations(KEP_ADAPTER_FUNCTION_TABLE *t, uint32_t FlashMode)
{
    if (RegisterSpiMode(FlashMode)) {
        t->GetFlashSize = _KepSivoSpiGetFlashSize;
        t->EraseFlashImage = _KepSivoSpiEraseFlashImage;
        t->WriteFlashImage = _KepSivoSpiWriteFlashImage;
        t->WriteFlashImageEx = _KepSivoSpiWriteFlashImageEx;
    } else if (FlashMode == SIVO_FLASH_MODE_GLOBAL_BLANK) {
        t->ReadFlashImage = _KepSivoBitBangReadFlashImage;
        t->VerifyFlash = _KepSivoBitBangVerifyFlash;
        t->EraseFlashImage = _KepSivoBitBangEraseFlashImage;
        t->WriteFlashImage = _KepSivoBitBangWriteFlashImage;
        t->WriteSharedFlashImageEx = _KepSivoBitBangWriteSharedFlashImageEx;
    }
}
} // namespace

void _KepSivoFillFlashOperations(KEP_ADAPTER_FUNCTION_TABLE *t, uint32_t InitFlags, uint32_t FlashMode,
                                 bool WindowMapped)
{
    t->GetFlashMode = _KepSivoGetFlashMode;
    t->GetFlashImageType = _KepSivoGetFlashImageType;
    t->ActivateNewFirmware = _KepSivoActivateNewFirmware;
    t->IsPendingUpdate = _KepSivoIsPendingUpdate;
    t->GetRequiredResetLevel = _KepSivoGetRequiredResetLevel;
    t->IsResetRestrictionSupported = _KepSivoIsResetRestrictionSupported;
    t->IsNvmUnifiedUpdateSupported = _KepSivoIsNvmUnifiedUpdateSupported;

    if ((InitFlags & SIVO_INIT_FLAG_SHADOW_RAM) != 0 && FlashMode == SIVO_FLASH_MODE_BLANK) {
        t->UpdateEepromChecksum = _KepSivoSpiUpdateChecksum;
        t->WriteMacAddressByIndex = _KepSivoSpiWriteMacAddressByIndex;
        t->WriteSharedFlashImageEx = _KepSivoSpiWriteFlashImageEx;
    }
    if ((InitFlags & SIVO_INIT_FLAG_FLASH) == 0) {
        return;
    }
    t->AcquireFlashOwnership = _KepSivoAcquireFlashOwnership;
    t->ReleaseFlashOwnership = _KepSivoReleaseFlashOwnership;
    t->VerifyFlash = KepGenericVerifyFlash;
    t->ReadFlashImage = _KepSivoReadFlashImageByPages;
    t->IsFlashModuleSupported = _KepSivoIsFlashModuleSupported;
    t->GetFlashModuleSizeFromBuffer = _KepSivoGetFlashModuleSizeFromBuffer;
    t->GetModuleFromComboImage = _KepSivoGetModuleFromComboImage;

    if (!WindowMapped && RegisterSpiMode(FlashMode)) {
        t->ReadFlash8 = _KepSivoSpiReadFlash8;
        t->ReadFlash16 = _KepSivoSpiReadFlash16;
        t->ReadFlash32 = _KepSivoSpiReadFlash32;
    } else {
        t->ReadFlash8 = _KepSivoReadFlash8;
        t->ReadFlash16 = _KepSivoReadFlash16;
        t->ReadFlash32 = _KepSivoReadFlash32;
    }
    FillWholeFlashOperations(t, FlashMode);

    if (FlashMode == SIVO_FLASH_MODE_NORMAL || FlashMode == SIVO_FLASH_MODE_DEBUG) {
        t->GetFlashModuleSize = _KepSivoGetFlashModuleSize;
        t->GetFlashModulePointerOffset = _KepSivoGetFlashModulePointerOffset;
        t->GetFlashModuleOffset = _KepSivoGetFlashModuleOffset;
        t->ReadFlashModule = _KepSivoReadFlashModule;
        t->ReadFlashBuffer = _KepSivoReadFlashBuffer;
        t->UpdateFlashModule = _KepSivoUpdateFlashModule;
        t->UpdateFlashModuleEx = _KepSivoUpdateFlashModuleEx;
        t->WriteSharedFlashImageEx = _KepSivoWriteSharedFlashImageEx;
        t->VerifyNvm = _KepSivoVerifyNvm;
    }
}
