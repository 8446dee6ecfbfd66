// Reset of the server family: the global reset of Q60 and Q61 with the PCIe
// completion timeout and the Q60 init script, the device reset of Q64 and
// later MACs, and MDICNFG from the NVM.
#include "fumo_q60.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_q60_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_q60_regs;

namespace {

constexpr uint32_t kQuiesceMs = 10;
constexpr uint32_t kDeviceResetSettleMs = 5;

// One 8-bit value of the Q60 init script: register, index, value.
struct InitScriptRow {
    uint32_t Register;
    uint32_t Index;
    uint8_t Value;
};

constexpr InitScriptRow kQ60InitScript[] = {
    {0x0024, 0x00, 0x0C}, {0x0024, 0x01, 0x78}, {0x0024, 0x1B, 0x23}, {0x0024, 0x23, 0x15},
    {0x5B48, 0x14, 0x00}, {0x5B48, 0x10, 0x00}, {0x5B44, 0x00, 0xEC}, {0x5B44, 0x61, 0xDF},
    {0x5B44, 0x34, 0x05}, {0x5B44, 0x2F, 0x81}, {0x5B4C, 0x02, 0x47}, {0x5B4C, 0x14, 0x00},
    {0x5B4C, 0x10, 0x00},
};

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Bus-primary requests off, every interrupt masked, reception and
// transmission stopped, then a pause for what is in flight.
void Quiesce(fumo_hw *hw, const char *Function)
{
    fumo_quiesce_pcie_for_reset_generic(hw, Function, FUMO_TX_STOP_PAD_ONLY);
}

void WaitForAutoRead(fumo_hw *hw, const char *Function)
{
    if (fumo_get_auto_rd_done_generic(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto Read Done did not complete\n", Function);
    }
}

int32_t AcquireSwFw(fumo_hw *hw, uint16_t mask)
{
    return hw->mac.ops.acquire_swfw_sync ? hw->mac.ops.acquire_swfw_sync(hw, mask)
                                         : fumo_acquire_swfw_sync_Q60(hw, mask);
}

void ReleaseSwFw(fumo_hw *hw, uint16_t mask)
{
    if (hw->mac.ops.release_swfw_sync) {
        hw->mac.ops.release_swfw_sync(hw, mask);
    } else {
        fumo_release_swfw_sync_Q60(hw, mask);
    }
}

} // namespace

int32_t fumo_set_pcie_completion_timeout_q60(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t gcr = fumo_read_reg(hw, kGcr);
    // A timeout the firmware or the capability already chose is kept;
    // otherwise 10 ms.
    if ((gcr & (kGcrCompletionTimeoutMask | kGcrCapabilityVersion2)) == 0) {
        gcr |= kGcrCompletionTimeout10ms;
    }
    // A timed-out request is not sent again.
    gcr &= ~kGcrCompletionTimeoutResend;
    fumo_write_reg(hw, kGcr, gcr);
    return FUMO_SUCCESS;
}

int32_t fumo_reset_init_script_Q60(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type != fumo_Q60) {
        return FUMO_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Running reset init script for Q60\n", __func__);
    // Every value is written even when one is not taken; the first failure
    // is the result.
    int32_t result = FUMO_SUCCESS;
    for (const InitScriptRow &row : kQ60InitScript) {
        const int32_t status = fumo_write_8bit_ctrl_reg_generic(hw, row.Register, row.Index, row.Value);
        if (status != FUMO_SUCCESS && result == FUMO_SUCCESS) {
            result = status;
        }
    }
    return result;
}

int32_t fumo_reset_hw_Q60(fumo_hw *hw)
{
    Trace(__func__);
    if (fumo_disable_pcie_primary_generic(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PCI-E Primary disable polling has failed.\n", __func__);
    }
    if (fumo_set_pcie_completion_timeout_q60(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PCI-E Set completion timeout has failed.\n", __func__);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Masking off all interrupts\n", __func__);
    fumo_write_reg(hw, kImc, kAllInterrupts);
    fumo_write_reg(hw, kRctl, 0);
    fumo_write_reg(hw, kTctl, kTctlPadShortPackets);
    fumo_write_flush(hw);
    KepDelayMilliseconds(kQuiesceMs);

    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing a global reset to MAC\n", __func__);
    fumo_write_reg(hw, kCtrl, ctrl | kCtrlGlobalReset);

    WaitForAutoRead(hw, __func__);
    // Without an NVM the settings the NVM would load are written by hand.
    if ((fumo_read_reg(hw, kEecd) & kEecdPresent) == 0) {
        static_cast<void>(fumo_reset_init_script_Q60(hw));
    }

    fumo_write_reg(hw, kImc, kAllInterrupts);
    static_cast<void>(fumo_read_reg(hw, kIcr));
    return fumo_check_alt_mac_addr_generic(hw);
}

int32_t fumo_reset_hw_Q64(fumo_hw *hw)
{
    Trace(__func__);
    // The request is taken once; Q64 has no device reset.
    bool device_reset = hw->dev_spec._Q60.global_device_reset != 0;
    hw->dev_spec._Q60.global_device_reset = 0;
    if (hw->mac.type == fumo_Q64) {
        device_reset = false;
    }
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);

    Quiesce(hw, __func__);

    uint32_t reset_bit = kCtrlGlobalReset;
    bool csr_semaphore = false;
    if (device_reset) {
        if (AcquireSwFw(hw, FUMO_SWFW_CSR_SM) == FUMO_SUCCESS) {
            csr_semaphore = true;
            if ((fumo_read_reg(hw, kStatus) & kStatusDeviceResetDone) == 0) {
                reset_bit = kCtrlDeviceReset;
            }
        }
        // Without the semaphore the ordinary global reset is done instead.
    }

    fumo_write_reg(hw, kCtrl, ctrl | reset_bit);
    if (hw->device_id != FUMO_DEV_ID_Q64_NO_RESET_FLUSH) {
        fumo_write_flush(hw);
    }
    KepDelayMilliseconds(kDeviceResetSettleMs);

    WaitForAutoRead(hw, __func__);
    fumo_write_reg(hw, kStatus, kStatusDeviceResetDone);
    fumo_write_reg(hw, kImc, kAllInterrupts);
    static_cast<void>(fumo_read_reg(hw, kIcr));

    if (fumo_reset_mdicnfg_Q64(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not reset MDICNFG based on EEPROM\n", __func__);
    }

    const int32_t status = fumo_check_alt_mac_addr_generic(hw);
    if (csr_semaphore) {
        ReleaseSwFw(hw, FUMO_SWFW_CSR_SM);
    }
    return status;
}

int32_t fumo_reset_mdicnfg_Q64(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type != fumo_Q64 || hw->dev_spec._Q60.sgmii_active == 0) {
        return FUMO_SUCCESS;
    }
    const uint16_t port = hw->bus.func;
    const uint16_t offset = port == 0 ? kNvmMdicnfgWordPort0
                                      : static_cast<uint16_t>(kNvmMdicnfgWordStride * port + kNvmMdicnfgWordOtherPorts);
    uint16_t word = 0;
    const int32_t status = fumo_read_nvm(hw, offset, 1, &word);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
        return status;
    }
    uint32_t mdicnfg = fumo_read_reg(hw, kMdicnfg);
    if ((word & kNvmMdicnfgExternalMdio) != 0) {
        mdicnfg |= kMdicnfgExternalMdio;
    }
    if ((word & kNvmMdicnfgSharedMdio) != 0) {
        mdicnfg |= kMdicnfgSharedMdio;
    }
    fumo_write_reg(hw, kMdicnfg, mdicnfg);
    return FUMO_SUCCESS;
}
