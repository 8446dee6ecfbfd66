// The server family's software/firmware semaphore (SW_FW_SYNC under the
// hardware semaphore) and its NVM ownership.
#include "fumo_q60.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_nvm.h"
#include "fumo_q60_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_q60_regs;

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

} // namespace

int32_t fumo_acquire_swfw_sync_Q60(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    const uint32_t software = mask;
    const uint32_t firmware = static_cast<uint32_t>(mask) << kSwFwSyncFirmwareShift;
    for (uint32_t attempt = 0; attempt < FUMO_SWFW_SYNC_ATTEMPTS; attempt++) {
        if (fumo_get_hw_semaphore_generic(hw) != FUMO_SUCCESS) {
            return FUMO_ERR_SWFW_SYNC;
        }
        const uint32_t swfw_sync = fumo_read_reg(hw, kSwFwSync);
        if ((swfw_sync & (software | firmware)) == 0) {
            fumo_write_reg(hw, kSwFwSync, swfw_sync | software);
            fumo_put_hw_semaphore_generic(hw);
            return FUMO_SUCCESS;
        }
        // Held by the firmware or by another port's software: let go of the
        // hardware semaphore while waiting, so that the holder can release.
        fumo_put_hw_semaphore_generic(hw);
        KepDelayMilliseconds(FUMO_SWFW_SYNC_WAIT_MS);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access resource, SW_FW_SYNC timeout.\n", __func__);
    return FUMO_ERR_SWFW_SYNC;
}

void fumo_release_swfw_sync_Q60(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    bool locked = false;
    for (uint32_t attempt = 0; attempt < FUMO_SWFW_RELEASE_ATTEMPTS && !locked; attempt++) {
        locked = fumo_get_hw_semaphore_generic(hw) == FUMO_SUCCESS;
    }
    if (!locked) {
        // A bit left taken would lock the firmware and the other ports out
        // until the next reset: clear it without the hardware semaphore.
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Hardware semaphore unavailable, releasing SW_FW_SYNC bits 0x%04X without it.\n",
                      __func__, static_cast<unsigned>(mask));
    }
    const uint32_t swfw_sync = fumo_read_reg(hw, kSwFwSync);
    fumo_write_reg(hw, kSwFwSync, swfw_sync & ~static_cast<uint32_t>(mask));
    if (locked) {
        fumo_put_hw_semaphore_generic(hw);
    }
}

int32_t fumo_acquire_nvm_Q60(fumo_hw *hw)
{
    Trace(__func__);
    int32_t status = fumo_acquire_swfw_sync_Q60(hw, FUMO_SWFW_EEP_SM);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    const uint32_t eecd = fumo_read_reg(hw, kEecd);
    if (hw->mac.type == fumo_Q73 && (eecd & kEecdBitBangErrors) != 0) {
        fumo_write_reg(hw, kEecd, eecd | kEecdBitBangErrorClear);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Nvm bit banging access error detected and cleared.\n", __func__);
    } else if (hw->mac.type == fumo_Q64 && (eecd & kEecdQ64BitBangError) != 0) {
        fumo_write_reg(hw, kEecd, eecd | kEecdQ64BitBangError);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Nvm bit banging access error detected and cleared.\n", __func__);
    }
    status = fumo_acquire_nvm_generic(hw);
    if (status != FUMO_SUCCESS) {
        fumo_release_swfw_sync_Q60(hw, FUMO_SWFW_EEP_SM);
    }
    return status;
}

void fumo_release_nvm_Q60(fumo_hw *hw)
{
    Trace(__func__);
    fumo_release_nvm_generic(hw);
    fumo_release_swfw_sync_Q60(hw, FUMO_SWFW_EEP_SM);
}
