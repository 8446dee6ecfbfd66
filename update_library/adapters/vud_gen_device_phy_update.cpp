// Generic PHY NVM inventory (slot 10) and update (slot 27) with the PHY's
// utility firmware.
#include <cstring>

#include "kepos_time.h"
#include "kepphynvm.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_nvm_log.h"
#include "vud_phy_nvm.h"
#include "vud_phy_validate.h"
#include "vud_platform.h"
#include "vud_reset.h"

namespace {

constexpr uint32_t kVerifyDelayMs = 5000;

void SetAction(VUD_PHY *Phy, uint32_t Action, uint32_t Comment)
{
    Phy->Action.Action = Action;
    Phy->Action.ActionComment = Comment;
}

// Step 6 of the inventory: the image against the PHY (or only saved).
uint32_t CompareWithImage(VUD_FUNCTION *Function, bool Decide)
{
    VUD_PHY *phy = Function->Phy;
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudCreatePhyImage(Function, &image, false);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudCreatePhyImage", status);
        return status;
    }
    if (VudIsFlagSet(VUD_RUN_SAVE_IMAGE) &&
        _VudSaveImage("preupdate_romsmith_phy.bin", image.Data, image.DataSize) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudSaveImage", VUD_FILE_ACCESS_FAILED);
    }
    if (Decide) {
        status = _VudVerifyPhyNvm(Function, VudShowProgress, &image);
        if (status == VUD_DIFFERENCE_FOUND) {
            SetAction(phy, VUD_ACTION_UPDATE_REQUIRED, 0);
            status = VUD_SUCCESS;
        } else if (status == VUD_SUCCESS && _VudIsPhyUtilityFwRequired(Function)) {
            VudLogMessage(VUD_LOG_WARNING, "\t Utility image required, thus image verification is immpossible, "
                                           "enabling PHY udpate\n");
            SetAction(phy, VUD_ACTION_UPDATE_REQUIRED, 0);
        } else if (status == VUD_SUCCESS) {
            VudLogMessage(VUD_LOG_INFO, "\tPHY NVM is up to date.\n");
            SetAction(phy, VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE);
        } else {
            VUD_GEN_LOG_ERROR("_VudVerifyPhyNvm", status);
        }
    }
    _VudFreeImageHandle(&image);
    return status;
}

}  // namespace

uint32_t _VudWritePhyUtilityFw(VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->Phy == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_PHY *phy = Function->Phy;
    uint32_t result = VUD_NO_OPERATION_TABLE;  // nothing to do
    bool required = _VudIsPhyUtilityFwRequired(Function);
    bool configured = phy->UtilityImagePath[0] != '\0';
    VUD_IMAGE_HANDLE image = {};
    if (required && !configured) {
        VudLogMessage(VUD_LOG_ERROR, "PHY NVM image is required but not available in Config File.\n");
        result = VUD_CONFIG_FILE_ERROR;
    } else if (required) {
        result = _VudCreatePhyImage(Function, &image, true);
        if (result == VUD_INVALID_PARAMETER) {
            return result;
        }
        KEP_ADAPTER_HANDLE handle = _VudGetFunctionAdapterHandle(Function);
        if (result == VUD_SUCCESS) {
            VudLogMessage(VUD_LOG_INFO, "Start writing helper FW\n");
            KEP_STATUS status = handle == nullptr ? KEP_STATUS_ADAPTER_HANDLE_INVALID
                                                  : KepProgramPhyHelperImage(handle, image.Data, image.DataSize,
                                                                             VudShowProgress);
            if (status != KEP_SUCCESS) {
                VUD_GEN_LOG_ERROR("KepProgramPhyHelperImage", status);
                result = VUD_UPDATE_ERROR;
            }
        }
    }
    phy->Result = result;
    _VudFreeImageHandle(&image);
    return result;
}

uint32_t _VudGenUpdatePhyNvm(VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->Device == nullptr || Function->Phy == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (!_VudIsPhyNvmSupported(Function)) {
        return VUD_SUCCESS;
    }
    VUD_PHY *phy = Function->Phy;
    uint32_t status = _VudWritePhyUtilityFw(Function);
    if (status == VUD_SUCCESS || status == VUD_NO_OPERATION_TABLE) {
        phy->Action.Action = VUD_ACTION_IN_PROGRESS;
        VUD_IMAGE_HANDLE image = {};
        KEP_ADAPTER_HANDLE handle = _VudGetFunctionAdapterHandle(Function);
        if ((status = _VudCreatePhyImage(Function, &image, false)) != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudCreatePhyImage", status);
        } else if ((status = _VudWritePhyImage(handle, VudShowProgress, &image)) != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudWritePhyImage", status);
        } else {
            if (_VudGetPhyType(Function) == VUD_PHY_TYPE_FAMILY) {
                VudSetResetFlag(&Function->Device->ResetType, VUD_RESET_FLAG_PHY);
            }
            if (VudIsFlagSet(VUD_RUN_SKIP_VERIFY) || _VudIsPhyUtilityFwRequired(Function)) {
                _VudLogModuleOperation(VUD_LOG_INFO, "PHY NVM", "verification", "skipped", true);
            } else {
                KepDelayMilliseconds(kVerifyDelayMs);
                if (_VudVerifyPhyNvm(Function, VudShowProgress, &image) != VUD_SUCCESS) {
                    status = VUD_UPDATE_ERROR;
                }
            }
        }
        _VudFreeImageHandle(&image);
    } else {
        VUD_GEN_LOG_ERROR("_VudWritePhyUtilityFw", status);
    }
    if (status == VUD_INVALID_PARAMETER) {
        return status;
    }
    phy->Action.Action = VUD_ACTION_DONE;
    phy->Action.Result = VudStatusToErrorCode(status, VUD_UPDATE_ERROR);
    Function->Device->PhyNvm.Action.Action = VUD_ACTION_DONE;
    Function->Device->PhyNvm.Action.Result = phy->Action.Result;
    return status;
}

uint32_t _VudGenInventoryPhyNvm(VUD_FUNCTION *Function)
{
    if (Function == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (!_VudIsPhyNvmSupported(Function)) {
        VudDebugPrint("PHY NVM is not supported for this function.\n");
        return VUD_SUCCESS;
    }
    if (Function->Device != nullptr && !_VudIsPhyAccessSupported(Function->Device)) {
        uint32_t limited = _VudSetUpdateActionForLimitedPhy(Function);
        if (limited != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudSetUpdateActionForLimitedPhy", limited);
        }
    }
    VUD_PHY *phy = Function->Phy;
    if (phy == nullptr) {
        return VUD_INVENTORY_ERROR;
    }
    uint32_t status = _VudReadPhyNvmVersion(Function, phy->DeviceVersion);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudReadPhyNvmVersion", status);
        return status;
    }
    const uint32_t *d = phy->DeviceVersion;
    const uint32_t *i = phy->ImageVersion;
    bool force = VudIsFlagSet(VUD_RUN_SKIP_BINARY_COMPARE);
    bool compare = false;
    if (phy->ImagePath[0] == '\0') {
        SetAction(phy, VUD_ACTION_NONE, 0);
    } else if (_VudIsVersionZero(d) || _VudIsVersionZero(i)) {
        if (force || VudIsFlagSet(VUD_RUN_SKIP_VERIFY)) {
            SetAction(phy, VUD_ACTION_UPDATE_REQUIRED, 0);
        } else {
            compare = true;
        }
    } else {
        int order = _VudCompareVersions(i, d);
        if (order > 0 || (order < 0 && phy->DowngradeAllowed != 0) || (order == 0 && force)) {
            SetAction(phy, VUD_ACTION_UPDATE_REQUIRED, 0);
        } else {
            SetAction(phy, VUD_ACTION_SKIP, order < 0 ? VUD_COMMENT_OLDER_IMAGE : VUD_COMMENT_SAME_IMAGE);
        }
    }
    if (compare || (VudIsFlagSet(VUD_RUN_SAVE_IMAGE) && phy->ImagePath[0] != '\0')) {
        status = CompareWithImage(Function, compare);
        if (status != VUD_SUCCESS) {
            return status;
        }
    }
    if (phy->Action.Action == VUD_ACTION_UPDATE_REQUIRED) {
        std::memcpy(phy->PreUpdateVersion, d, sizeof(phy->PreUpdateVersion));
    }
    _VudSetDevicePhyNvmAction(Function);
    return VUD_SUCCESS;
}
