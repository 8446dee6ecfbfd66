// Before a J63 update: the updates the firmware still holds for its next
// reset, their revert when the update flags ask for it, and the
// preparation of the update (image check, revert, and for a unified update
// the package data and the component table handed to the firmware).
#include <initializer_list>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_fw.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_update.h"
#include "tesk_tools_aci.h"

namespace {

// The image sizes the image check accepts.
constexpr uint32_t kImageSizeMin = 0x7FF000u;
constexpr uint32_t kImageSizeMax = 0x1000000u;
// Validation flags of the image check: everything, or all but the option ROM.
constexpr uint32_t kValidateAll = 0xFFFFFFFFu;
constexpr uint32_t kValidateOrom = 0x40u;

bool InRecoveryMode(KEP_ADAPTER_HANDLE Handle)
{
    bool recovery = false;
    return _KepTeskIsRecoveryMode(Handle, &recovery) == KEP_SUCCESS && recovery;
}

// Whether an entry of the component table goes to the firmware: the
// option ROM's and the netlist's entries may be left out by the flags.
bool EntrySelected(uint32_t Entry, uint32_t Flags)
{
    if (Entry == 0) {
        return (Flags & TESK_J63_UPDATE_SKIP_OROM) == 0;
    }
    if (Entry == 1) {
        return (Flags & TESK_J63_UPDATE_SKIP_NETLIST) == 0;
    }
    return true;
}

// Step 6 of the preparation: the package data, then the present and
// selected entries with their transfer flags. The flags count the entries
// that are sent, so that the table the firmware receives always starts
// with its first entry and ends with its last one, also when an entry the
// flags leave out is present.
KEP_STATUS SendPackage(tesk_hw *hw, KEP_PREPARE_PACKAGE *Package, uint32_t Flags)
{
    uint32_t present = 0;
    uint32_t remaining = 0; // the entries that go to the firmware
    for (uint32_t i = 0; i < KEP_PREPARE_COMPONENT_COUNT; i++) {
        const KEP_PREPARE_COMPONENT &entry = Package->Components[i];
        if (entry.Selected == 0) {
            continue;
        }
        if (entry.Data == nullptr || entry.Length == 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Buffer is NULL or empty for 0x070B module: %d.\n", static_cast<int>(i));
            return KEP_INVALID_PARAMETER;
        }
        present++;
        remaining += EntrySelected(i, Flags) ? 1u : 0u;
    }
    if (present == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "No modules for update, while there should be.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (tesk_nvm_set_pkg_data(hw, false, Package->PackageData, Package->PackageDataLength) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Command 0x070A failed!\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    uint8_t transfer = remaining < 2 ? TESK_NVM_COMP_TBL_FIRST_AND_LAST : TESK_NVM_COMP_TBL_FIRST;
    for (uint32_t i = 0; i < KEP_PREPARE_COMPONENT_COUNT && remaining > 0; i++) {
        KEP_PREPARE_COMPONENT &entry = Package->Components[i];
        if (entry.Selected == 0 || !EntrySelected(i, Flags)) {
            continue;
        }
        if (tesk_nvm_pass_component_tbl(hw, entry.Data, entry.Length, transfer, &Package->Response[i][0],
                                        &Package->Response[i][1]) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Command 0x070B failed!\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        remaining--;
        transfer = remaining == 1 ? TESK_NVM_COMP_TBL_LAST : TESK_NVM_COMP_TBL_MIDDLE;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63IsPendingUpdate(KEP_ADAPTER_HANDLE Handle, void *Mask)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Mask == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Step 1.
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return status;
    }
    // Step 2.
    for (tesk_hw_common_caps *caps : {&hw->dev_caps.common_cap, &hw->func_caps.common_cap}) {
        caps->update_pending_nvm = 0;
        caps->update_pending_orom = 0;
        caps->update_pending_netlist = 0;
    }
    if (tesk_get_caps(hw) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Can't get device capabilities \n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        // Step 3.
        uint32_t *mask = static_cast<uint32_t *>(Mask);
        const tesk_hw_common_caps &caps = hw->dev_caps.common_cap;
        if (caps.update_pending_netlist != 0) {
            *mask |= TESK_J63_PENDING_NETLIST;
        }
        if (caps.update_pending_orom != 0) {
            *mask |= TESK_J63_PENDING_OROM;
        }
        if (caps.update_pending_nvm != 0) {
            *mask |= TESK_J63_PENDING_NVM;
        }
    }
    // Step 4.
    KepDebugPrint(KEP_DEBUG_FLASH, "Releasing Tools ACI\n");
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepJ63CheckAndPerformRollback(KEP_ADAPTER_HANDLE Handle, uint32_t Flags)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    // Step 1.
    if (!KepIsAdapterHandleValid(Handle) || _KepTeskGetHw(Handle) == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (InRecoveryMode(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Recovery mode detected, skiping checks for rollback.\n");
        return KEP_SUCCESS;
    }
    // Step 2.
    uint32_t pending = 0;
    KEP_STATUS status = _KepJ63IsPendingUpdate(Handle, &pending);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Pending Update function is failed with error 0x%x\n", status);
        return status;
    }
    // Step 3.
    const uint32_t anyPending = TESK_J63_PENDING_NVM | TESK_J63_PENDING_OROM | TESK_J63_PENDING_NETLIST;
    if ((Flags & TESK_J63_UPDATE_REVERT_PENDING) == 0 || (pending & anyPending) == 0) {
        return KEP_SUCCESS;
    }
    // Step 4.
    KepDebugPrint(KEP_DEBUG_FLASH, "Revert is required to update a new image\n");
    status = _KepJ63WriteActivate(Handle, TESK_J63_UPDATE_REVERT);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Write activate function failed with error 0x%x\n", status);
    }
    return status;
}

KEP_STATUS _KepJ63PrepareUpdate(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t PackageSize, void *Image,
                                uint32_t ImageSize, uint8_t CheckImage, uint32_t Flags)
{
    // Step 1.
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", __func__);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t mode = _KepJ63GetFlashMode(Handle);
    if (mode == TESK_J63_FLASH_MODE_BLANK || mode == TESK_J63_FLASH_MODE_GLOBAL_BLANK) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Blank mode detected - skipping preupdate image checks.\n");
        return KEP_SUCCESS;
    }
    // Step 2.
    KEP_STATUS status = KEP_SUCCESS;
    if (CheckImage != 0) {
        if (ImageSize < kImageSizeMin || ImageSize > kImageSizeMax) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Incorrect image size.\n");
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        if ((Flags & TESK_J63_UPDATE_SKIP_IMAGE_CHECK) == 0) {
            const uint32_t validation = (Flags & TESK_J63_UPDATE_SKIP_OROM) != 0 ? kValidateAll & ~kValidateOrom
                                                                                 : kValidateAll;
            status = KepValidateImageForUpdate(Handle, validation, Image, ImageSize);
            if (status == KEP_STATUS_NETLIST_SIGNATURE_UNKNOWN) {
                KepDebugPrint(KEP_DEBUG_FLASH, "Cannot determine whether Netlist is signed\n");
            } else if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "Image check has failed.\n");
                return status;
            }
        }
    }
    // Step 3.
    status = _KepJ63CheckAndPerformRollback(Handle, Flags);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // Step 4.
    bool taken = false;
    status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to acquire flash ownership\n");
        return status;
    }
    // Steps 5 and 6.
    KEP_STATUS result = KEP_SUCCESS;
    auto *package = static_cast<KEP_PREPARE_PACKAGE *>(Package);
    if ((Flags & TESK_J63_UPDATE_UNIFIED) == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flags indicated that uniform flow (pDCR153) should not be called.\n");
    } else if (hw->dev_caps.common_cap.nvm_unified_update == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Device caps indicated that uniform flow (pDCR153) should not be called.\n");
    } else if (package == nullptr || PackageSize < KEP_PREPARE_PACKAGE_MIN_SIZE) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Buffer is NULL.\n");
        result = KEP_INVALID_PARAMETER;
    } else if (package->PackageData == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Buffer PackageData is NULL.\n");
        result = KEP_INVALID_PARAMETER;
    } else {
        result = SendPackage(hw, package, Flags);
    }
    // Step 7.
    if (taken) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Releasing FLASH ownership\n");
    }
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    return result;
}
