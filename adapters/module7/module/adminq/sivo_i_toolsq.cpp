// Ownership of the tool's command queue: the choice between the CSR
// mailbox and the tool's own ring registers, and the reference-counted
// acquire and release, with the owner marker and time stamp that other
// processes respect on the mailbox.
#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_controlq.h"
#include "sivo_i.h"
#include "sivo_osdep.h"
#include "sivo_common.h"

namespace {
constexpr uint32_t kSwitchRevisionRegister = 0x9E9AC;
// The access layer's register route through the base driver.
constexpr uint32_t kBaseDriverRoute = 1;

struct DeviceRange {
    uint16_t First;
    uint16_t Last;
};
const DeviceRange kPellrathDevices[] = {{0x124C, 0x124F}, {0x188A, 0x188F}, {0x151D, 0x151D}};
const DeviceRange kTobriskDevices[] = {{0x579C, 0x579F}};
const uint16_t kYarnwickDevices[] = {0x12D1, 0x12D2, 0x12D3, 0x12D5, 0x12D8, 0x12DA, 0x12DC, 0x12DD, 0x12DE, 0x18E4};

template <size_t N>
bool InRanges(uint16_t DeviceId, const DeviceRange (&Ranges)[N])
{
    for (const DeviceRange &range : Ranges) {
        if (DeviceId >= range.First && DeviceId <= range.Last) {
            return true;
        }
    }
    return false;
}

bool IsYarnwick(uint16_t DeviceId)
{
    for (uint16_t id : kYarnwickDevices) {
        if (id == DeviceId) {
            return true;
        }
    }
    return false;
}

uint32_t NowSeconds() { return static_cast<uint32_t>(KepGetSystemTime()); }

const char *QueueState(const sivo_hw *hw) { return hw->adminq_running != 0 ? "(AQ)" : "(NO AQ)"; }

bool IsBlankFlash(const sivo_hw *hw)
{
    uint32_t mode = _KepSivoGetFlashModeOfHw(hw);
    return mode == SIVO_FLASH_MODE_BLANK || mode == SIVO_FLASH_MODE_GLOBAL_BLANK;
}

// The mailbox carries an owner marker when its upper 16 bits are 1..0xFFFE.
bool IsOwnedMarker(uint32_t Marker)
{
    uint32_t upper = Marker >> 16;
    return upper >= 1 && upper <= 0xFFFE;
}

// The tool's own send ring is programmed with our admin queue's ring base.
bool IsOurRingBase(sivo_hw *hw)
{
    uint64_t base = (static_cast<uint64_t>(sivo_rd32(hw, SIVO_TOOLSQ_SEND_BAH)) << 32) |
                    sivo_rd32(hw, SIVO_TOOLSQ_SEND_BAL);
    return base == hw->adminq.sq.desc_buf.pa;
}

KEP_STATUS SetPfContext(KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *hw)
{
    if (sivo_aq_set_pf_context(hw, hw->pf_id, nullptr) == SIVO_SUCCESS) {
        return KEP_SUCCESS;
    }
    (void)_KepSivoReleaseToolsAq(Adapter);
    KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Failed to set PF context for TOOLS AQ for sivo device\n");
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

KEP_STATUS AcquireCsrMailbox(KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *hw)
{
    if (hw->tools_q_ref_count != 0) {
        KEP_STATUS status = _KepSivoRefreshCsrTimestamp(Adapter);
        if (status == KEP_SUCCESS) {
            hw->tools_q_ref_count++;
        }
        return status;
    }
    if ((sivo_rd32(hw, SIVO_CSR_ENABLE) & SIVO_CSR_ENABLED) == 0) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "CSR mechanism is not enabled \n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if ((sivo_rd32(hw, SIVO_CSR_CONTROL) & SIVO_CSR_CONTROL_PENDING) != 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t now = NowSeconds();
    if (IsOwnedMarker(sivo_rd32(hw, SIVO_CSR_DESC_WINDOW1))) {
        const uint32_t stamp = sivo_rd32(hw, SIVO_CSR_OWNER_STAMP);
        // At most 205 s old and at most 5 s ahead of our clock: still held.
        if (stamp == 0 || now - stamp + SIVO_CSR_STAMP_SKEW_S <= SIVO_CSR_STAMP_STALE_S + SIVO_CSR_STAMP_SKEW_S) {
            KepDebugPrint(KEP_DEBUG_ENTRY, "CSR mechanism is busy\n");
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
    }
    sivo_wr32(hw, SIVO_CSR_DESC_WINDOW1, SIVO_CSR_OWNER_MARKER);
    sivo_wr32(hw, SIVO_CSR_OWNER_STAMP, now);
    hw->csr_timestamp = now;
    hw->tools_q_ref_count++;
    return SetPfContext(Adapter, hw);
}

KEP_STATUS AcquireOwnQueue(KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *hw)
{
    if (hw->adminq_running == 0) {
        KEP_STATUS status = KepInitializeAdminQ(Adapter, hw->adminq.num_sq_entries);
        if (status == KEP_STATUS_TOOLS_ADMINQ_INIT_FAILED) {
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    uint32_t state = sivo_rd32(hw, SIVO_TOOLSQ_SEND_LEN);
    if ((state & SIVO_TOOLSQ_STATE_MASK) != 0) {
        if (!IsOurRingBase(hw)) {
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        if ((state & SIVO_TOOLSQ_ENABLED) != 0) {
            hw->tools_q_ref_count++;
            return KEP_SUCCESS;
        }
    }
    hw->adminq.sq.next_to_use = 0;
    hw->adminq.rq.next_to_use = 0;
    if (sivo_cfg_sq_regs(hw, &hw->adminq) != SIVO_SUCCESS || sivo_cfg_rq_regs(hw, &hw->adminq) != SIVO_SUCCESS) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    hw->tools_q_ref_count++;
    return SetPfContext(Adapter, hw);
}
} // namespace

bool _KepSivoIsToolsQInCsrs(KEP_ADAPTER_STRUCTURE *Adapter)
{
    sivo_hw *hw = static_cast<sivo_hw *>(Adapter->AdapterInterface);
    const uint16_t device = Adapter->DeviceId;
    // Registers reach the device through the base driver when the record is
    // on the base driver's route (driverless) or forced onto it.
    const bool baseDriverRoute = Adapter->DriverlessConnection == kBaseDriverRoute || hw->registers_via_base_driver != 0;
    if (Adapter->BaseDriverConnected != 0 && baseDriverRoute) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Base driver is used - ToolsQ in CSRs supported.\n");
        return true;
    }
    if (InRanges(device, kPellrathDevices)) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Pellrath platform - ToolsQ in CSRs supported.\n");
        return true;
    }
    if (InRanges(device, kTobriskDevices)) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Tobrisk platform - ToolsQ in CSRs supported.\n");
        return true;
    }
    if (IsYarnwick(device)) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Yarnwick adapter - ToolsQ in CSRs supported.\n");
        return true;
    }
    uint32_t revision = Adapter->RevisionId;
    if (Adapter->ApiState.VariantFlag != 0 && hw->switch_mode != 0 && hw->bmsm_mode == 0) {
        uint32_t value = 0;
        revision = _KepSivoReadMacRegister32(Adapter, kSwitchRevisionRegister, &value) == KEP_SUCCESS ? value : 0;
    }
    if (revision == 0) {
        return false;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Revision ID is more or equal to 1, Tools Queue in CSR \n");
    hw->revision_id = static_cast<uint8_t>(revision);
    return true;
}

KEP_STATUS _KepSivoRefreshCsrTimestamp(KEP_ADAPTER_STRUCTURE *Adapter)
{
    sivo_hw *hw = static_cast<sivo_hw *>(Adapter->AdapterInterface);
    const uint32_t stamp = sivo_rd32(hw, SIVO_CSR_OWNER_STAMP);
    const uint32_t now = NowSeconds();
    if (stamp != 0 && stamp != hw->csr_timestamp) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Cannot update CSR mechanism (timestamp overwrite).\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (now - hw->csr_timestamp > SIVO_CSR_STAMP_REFRESH_S) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Cannot update CSR mechanism (Tools AQ time-out).\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    sivo_wr32(hw, SIVO_CSR_OWNER_STAMP, now);
    hw->csr_timestamp = now;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoAcquireToolsAq(KEP_ADAPTER_STRUCTURE *Adapter)
{
    sivo_hw *hw = static_cast<sivo_hw *>(Adapter->AdapterInterface);
    const bool recovery = _KepSivoIsFwRecoveryMode(Adapter);
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s %s\n", "_KepSivoAcquireToolsAq", QueueState(hw));
    if (IsBlankFlash(hw)) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Blank flash mode detected - ToolsAq ownership is not required\n");
        if (hw->tools_q_mode != 0) {
            hw->tools_q_ref_count++;
        }
        return KEP_SUCCESS;
    }
    if (hw->tools_q_mode == 0) {
        return KEP_SUCCESS;
    }
    if (recovery && hw->pf_id != 0) {
        return KEP_STATUS_RECOVERY_MODE_PF_CONTEXT;
    }
    KEP_STATUS status = hw->tools_q_in_csr != 0 ? AcquireCsrMailbox(Adapter, hw) : AcquireOwnQueue(Adapter, hw);
    KepDebugPrint(KEP_DEBUG_ENTRY, "Exiting %s with status 0x%X\n", "_KepSivoAcquireToolsAq", status);
    return status;
}

KEP_STATUS _KepSivoReleaseToolsAq(KEP_ADAPTER_STRUCTURE *Adapter)
{
    sivo_hw *hw = static_cast<sivo_hw *>(Adapter->AdapterInterface);
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s %s\n", "_KepSivoReleaseToolsAq", QueueState(hw));
    if (IsBlankFlash(hw)) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Blank flash mode detected - ToolsAq ownership is not required\n");
        return KEP_SUCCESS;
    }
    if (hw->tools_q_mode == 0) {
        return KEP_SUCCESS;
    }
    if (hw->tools_q_in_csr != 0) {
        if (hw->tools_q_ref_count == 1) {
            if ((sivo_rd32(hw, SIVO_CSR_ENABLE) & SIVO_CSR_ENABLED) == 0) {
                KepDebugPrint(KEP_DEBUG_ENTRY, "CSR mechanism is not enabled \n");
                return KEP_STATUS_RESOURCE_UNAVAILABLE;
            }
            if ((sivo_rd32(hw, SIVO_CSR_CONTROL) & SIVO_CSR_CONTROL_PENDING) != 0) {
                return KEP_STATUS_RESOURCE_UNAVAILABLE;
            }
            sivo_wr32(hw, SIVO_CSR_DESC_WINDOW1, SIVO_CSR_FREE_MARKER);
        }
        if (hw->tools_q_ref_count > 0) {
            hw->tools_q_ref_count--;
        }
        return KEP_SUCCESS;
    }
    if (hw->adminq_running == 0 || !IsOurRingBase(hw) ||
        (sivo_rd32(hw, SIVO_TOOLSQ_SEND_LEN) & SIVO_TOOLSQ_STATE_MASK) == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (hw->tools_q_ref_count - 1 > 0) {
        hw->tools_q_ref_count--;
        return KEP_SUCCESS;
    }
    hw->tools_q_ref_count = 0;
    sivo_wr32(hw, SIVO_TOOLSQ_RECEIVE_LEN, 0);
    sivo_wr32(hw, SIVO_TOOLSQ_RECEIVE_BAH, 0);
    sivo_wr32(hw, SIVO_TOOLSQ_RECEIVE_BAL, 0);
    sivo_wr32(hw, SIVO_TOOLSQ_SEND_LEN, 0);
    sivo_wr32(hw, SIVO_TOOLSQ_SEND_BAH, 0);
    sivo_wr32(hw, SIVO_TOOLSQ_SEND_BAL, 0);
    return KEP_SUCCESS;
}
