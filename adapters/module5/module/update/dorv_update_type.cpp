// Which of the four whole-image updates an image needs on a 40-gigabit
// device, and whether the transition firmware runs.
#include "dorv_aq_cmds.h"
#include "dorv_i.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_update.h"
#include "dorv_services.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"

bool _KepDorvIsTransitionFwLoaded(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepDorvAcquireToolsAq(Handle, true) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not acquire Tools AQ.\n");
        return false;
    }
    uint8_t progress = 0;
    bool loaded = dorv_aq_nvm_progress(_KepDorvHw(Handle), &progress, nullptr) == DORV_SUCCESS;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, loaded ? "Transition FW is availavle.\n" : "Transition FW is not availavle.\n");
    (void)_KepDorvReleaseToolsAq(Handle);
    return loaded;
}

KEP_STATUS _KepDorvGetRequiredUpdateType(KEP_ADAPTER_HANDLE Handle, uint32_t *Type, void *Image, uint32_t ImageSize)
{
    *Type = 0;
    if (_KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Structured NVM detected. Transition is not required.\n");
        *Type = DORV_UPDATE_STRUCTURED_TO_STRUCTURED;
        return KEP_SUCCESS;
    }
    bool imageFlat = false;
    KEP_STATUS status = _KepDorvIsFlatNvm(Handle, &imageFlat, Image, ImageSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read NVM structure version from image.\n");
        return status;
    }
    bool deviceFlat = false;
    status = _KepDorvIsFlatNvm(Handle, &deviceFlat, nullptr, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read NVM structure version from device.\n");
        return status;
    }
    bool transitionFirmware = _KepDorvIsTransitionFwLoaded(Handle);
    void *shadowRam = nullptr;
    uint32_t shadowRamSize = 0;
    status = KepGetModuleFromComboImage(Handle, DORV_MODULE_SHADOW_RAM, Image, ImageSize, &shadowRam, &shadowRamSize);
    if (status != KEP_SUCCESS || shadowRamSize < 2u * (DORV_SR_BANK_SWITCH_WORD + 1u)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Both SR basic banks are invalid.\n");
        return status != KEP_SUCCESS ? status : KEP_STATUS_FLASH_IMAGE_BAD;
    }
    if (!imageFlat) {
        if (deviceFlat) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Transition from flat to structured is required.\n");
            *Type = DORV_UPDATE_FLAT_TO_STRUCTURED;
        } else if (transitionFirmware) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                          "Transition from flat to structured is required - continure breaked update.\n");
            *Type = DORV_UPDATE_FLAT_TO_STRUCTURED;
        } else {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Structured NVM detected. Transition is not required.\n");
            *Type = DORV_UPDATE_STRUCTURED_TO_STRUCTURED;
        }
        return KEP_SUCCESS;
    }
    if (!deviceFlat) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Transition from structured to flat is required.\n");
        *Type = DORV_UPDATE_STRUCTURED_TO_FLAT;
        return KEP_SUCCESS;
    }
    uint16_t bankWord = KepGetLe16(static_cast<const uint8_t *>(shadowRam) + 2u * DORV_SR_BANK_SWITCH_WORD);
    if ((bankWord & DORV_BANK_SWITCH_WANTED) != 0) {
        if (transitionFirmware) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "TFW to structured NVM is running, can't perform regular flat update.\n");
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        *Type = DORV_UPDATE_FLAT_TO_FLAT;
    } else if (transitionFirmware) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "Transition from structured to flat is required - continure breaked update.\n");
        *Type = DORV_UPDATE_STRUCTURED_TO_FLAT;
    } else {
        *Type = DORV_UPDATE_FLAT_TO_FLAT;
    }
    return KEP_SUCCESS;
}
