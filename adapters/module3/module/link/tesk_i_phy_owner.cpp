// PHY-interface ownership of the generations before J63: the PHY's
// software/firmware semaphore, taken unless the synchronisation register
// shows the ownership already arranged.
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kephandle.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_j63_services.h"

namespace {

constexpr uint32_t kAttempts = 10;
constexpr uint32_t kRetryMs = 10;

// The synchronisation register's value (0 when it cannot be read).
uint32_t SyncRegister(KEP_ADAPTER_HANDLE Handle, const tesk_hw *Hw)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Hw->reg_values->sw_fw_sync, &value);
    return value;
}

uint32_t PhyMask(const tesk_hw *Hw) { return Hw->phy.phy_semaphore_mask | TESK_GSSR_TOKEN_SM; }

} // namespace

KEP_STATUS _KepTeskAcquirePhyInterfaceOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (SyncRegister(Handle, hw) != 0) {
        return KEP_SUCCESS;
    }
    for (uint32_t attempt = 0; attempt < kAttempts; attempt++) {
        if (attempt > 0) {
            KepDelayMilliseconds(kRetryMs);
        }
        if (tesk_acquire_swfw_semaphore(hw, PhyMask(hw)) == TESK_SUCCESS) {
            return KEP_SUCCESS;
        }
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Error: Unable to acquire SW semaphore\n");
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepTeskReleasePhyInterfaceOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw != nullptr && SyncRegister(Handle, hw) != 0) {
        tesk_release_swfw_semaphore(hw, PhyMask(hw));
    }
    return KEP_SUCCESS;
}
