// The Aquantia PHY flash of the 10-gigabit adapters. The NVR interface and
// the flash commands belong to the access core's external-PHY flash layer;
// this module adds the PHY semaphore the firmware shares with the host
// around every NVR command run, and the NVM ownership that keeps the
// firmware off the PHY flash meanwhile.
#include "tesk_phy_flash.h"

#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphyflash.h"
#include "kepphynvm.h"
#include "tesk_common.h"
#include "tesk_api.h"
#include "tesk_i.h"

namespace {
// The PHY semaphore: the hardware record's PHY resource and the PHY token.
KEP_STATUS TakePhySemaphore(tesk_hw *Hw)
{
    if (tesk_acquire_swfw_semaphore(Hw, Hw->phy.phy_semaphore_mask | TESK_GSSR_TOKEN_SM) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Can't acquire PHY semaphore.\n");
        return KEP_STATUS_RESOURCE_BUSY;
    }
    return KEP_SUCCESS;
}

void GivePhySemaphore(tesk_hw *Hw)
{
    tesk_release_swfw_semaphore(Hw, Hw->phy.phy_semaphore_mask | TESK_GSSR_TOKEN_SM);
}

// The NVR layer reports a failed register access with the family's
// status; this module reports it as an invalid PHY register.
KEP_STATUS RegisterStatus(KEP_STATUS Status)
{
    return Status == KEP_SUCCESS || Status == KEP_STATUS_TIMEOUT ? Status : KEP_STATUS_INVALID_PHY_REGISTER;
}

// The dwords of the image with the PHY semaphore held (and given up for a
// while after every kilobyte). Semaphore tells whether it is held at the end.
KEP_STATUS ReadDwords(KEP_ADAPTER_HANDLE Handle, tesk_hw *Hw, uint8_t *Buffer, uint32_t Length,
                      KEP_PROGRESS_CALLBACK Progress, bool *Semaphore)
{
    for (uint32_t i = 0; i < Length; i += 4) {
        uint8_t bytes[4] = {0, 0, 0, 0};
        KEP_STATUS status = RegisterStatus(_KepAquantiaReadPhyFlashDword(Handle, bytes));
        if (status != KEP_SUCCESS) {
            return status;
        }
        for (uint32_t j = 0; j < 4 && i + j < Length; j++) {
            Buffer[i + j] = bytes[j];
        }
        if (i % TESK_PHY_FLASH_SEMAPHORE_BREAK_BYTES == 0) {
            GivePhySemaphore(Hw);
            *Semaphore = false;
            KepDelayMilliseconds(TESK_PHY_FLASH_SEMAPHORE_BREAK_MS);
            status = TakePhySemaphore(Hw);
            if (status != KEP_SUCCESS) {
                return status;
            }
            *Semaphore = true;
        }
        if (i % TESK_PHY_FLASH_PROGRESS_STEP == 0) {
            _KepReportPhyProgress(Progress, i, Length);
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepTeskAcquirePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH,
                      "ERROR: Failed to get NVM ownership (to arbitrate PHY flash access).\n");
    }
    return status;
}

KEP_STATUS _KepTeskReleasePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    KEP_STATUS status = KepReleaseFlashOwnership(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH,
                      "ERROR: Failed to release NVM ownership (to arbitrate PHY flash access).\n");
    }
    return status;
}

KEP_STATUS _KepTeskReadAquantiaPhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                             KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Entering: %s\n", __func__);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr || Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KepAcquirePhyFlashOwnership(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Waiting for NVR interface timeout.\n");
        return status;
    }
    status = _KepAquantiaChangePhyNvrConfig(Handle, 4, 1, 3);
    if (status == KEP_SUCCESS) {
        status = _KepAquantiaSetPhyFlashOffset(Handle, 0);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Can't set required offset for write.\n");
        }
    }
    if (status == KEP_SUCCESS) {
        status = TakePhySemaphore(hw);
        bool semaphore = status == KEP_SUCCESS;
        if (semaphore) {
            status = ReadDwords(Handle, hw, static_cast<uint8_t *>(Buffer), Length, Progress, &semaphore);
        }
        if (semaphore) {
            GivePhySemaphore(hw);
        }
        if (status == KEP_SUCCESS) {
            _KepReportPhyProgress(Progress, 100, 100);
        }
    }
    KEP_STATUS released = KepReleasePhyFlashOwnership(Handle);
    return status != KEP_SUCCESS ? status : released;
}

KEP_STATUS _KepTeskWriteAquantiaPhyFlashPage(KEP_ADAPTER_HANDLE Handle, uint8_t *Data, uint32_t Page, uint32_t Length)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Entering: %s\n", __func__);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr || Data == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = TakePhySemaphore(hw);
    if (status == KEP_SUCCESS) {
        status = RegisterStatus(_KepAquantiaSendPhyFlashPage(Handle, Data, Length, Page));
        GivePhySemaphore(hw);
    }
    // Whatever the page's fate, the flash gets its time to finish.
    KEP_STATUS idle = _KepAquantiaWaitPhyFlashIdle(Handle);
    return idle != KEP_SUCCESS ? idle : status;
}
