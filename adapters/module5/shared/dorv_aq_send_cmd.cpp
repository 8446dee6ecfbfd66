// The send entry of every 40-gigabit admin-command wrapper: the base-driver
// route in driverless mode, the PF queue, or the Tools AQ with its recovery
// from a critical queue error.
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_module_aq.h"
#include "dorv_osdep.h"
#include "kepadapter.h"
#include "kepbringup.h"
#include "kepflash.h"

namespace {
constexpr uint32_t kRecoveryAttempts = 4;
constexpr uint32_t kRecoveryWaitMilliseconds = 500;

bool IsNvmWrite(uint16_t opcode) { return opcode == DORV_AQC_OPC_NVM_ERASE || opcode == DORV_AQC_OPC_NVM_UPDATE; }

// Whether the Tools AQ registers still describe our send ring (or are not in use).
bool ToolsRingIsOurs(struct dorv_hw *hw)
{
    if ((dorv_rd32(hw, DORV_GL_ATQLEN) & DORV_AQ_LEN_STATE_MASK) == 0) {
        return true;
    }
    uint64_t base = (static_cast<uint64_t>(dorv_rd32(hw, DORV_GL_ATQBAH)) << 32) | dorv_rd32(hw, DORV_GL_ATQBAL);
    return base == hw->aq.asq.desc_buf.pa;
}

// Takes the Tools AQ again after the firmware's reset, keeping the use count.
bool RetakeToolsAq(struct dorv_hw *hw, uint16_t opcode)
{
    int32_t saved = hw->tools_aq_use_count;
    (void)_KepDorvReleaseToolsAq(hw->back);
    KEP_STATUS status = _KepDorvAcquireToolsAq(hw->back, opcode != DORV_AQC_OPC_SET_PF_CONTEXT);
    hw->tools_aq_use_count = saved;
    return status == KEP_SUCCESS;
}

// Flash ownership of the adapter after the firmware's reset: given back for
// a resource request, else taken again in the same mode when held.
void RenewFlashOwnership(struct dorv_hw *hw, uint16_t opcode)
{
    if (opcode == DORV_AQC_OPC_REQUEST_RESOURCE) {
        (void)KepReleaseFlashOwnership(hw->back);
        return;
    }
    const KEP_FLASH_INFO &info = static_cast<KEP_ADAPTER_STRUCTURE *>(hw->back)->FlashInfo;
    if (info.ReadOwnershipHeld == 0 && info.WriteOwnershipHeld == 0) {
        return;
    }
    bool write = info.WriteOwnershipHeld != 0;
    (void)KepReleaseFlashOwnership(hw->back);
    (void)KepAcquireFlashOwnership(hw->back, write);
}
} // namespace

dorv_status dorv_aq_send_cmd(struct dorv_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buff, uint16_t buff_size,
                             struct dorv_asq_cmd_details *details)
{
    uint16_t opcode = KepAdminQGetOpcode(desc);
    if (KepIsDriverlessMode()) {
        uint32_t length = buff_size;
        KEP_STATUS status = _KepDorvBaseDriverExecuteAqCommand(hw->back, desc, buff, &length, IsNvmWrite(opcode));
        // The write-back's return value is the command's answer, as on the queue.
        hw->aq.asq_last_status = static_cast<uint8_t>(KepAdminQGetReturnValue(desc) & 0xFFu);
        return status == KEP_SUCCESS && hw->aq.asq_last_status == DORV_AQ_RC_OK ? DORV_SUCCESS
                                                                               : DORV_ERR_ADMIN_QUEUE_ERROR;
    }
    if (!hw->use_tools_aq) {
        return dorv_aq_send_locked(hw, desc, buff, buff_size, details);
    }
    dorv_status status = dorv_aq_send_locked(hw, desc, buff, buff_size, details);
    for (uint32_t attempt = 0; status == DORV_ERR_ADMIN_QUEUE_CRITICAL_ERROR && attempt < kRecoveryAttempts;
         attempt++) {
        dorv_msec_delay(kRecoveryWaitMilliseconds);
        (void)_KepDorvWaitForEmpReset(hw->back);
        if (hw->admin_queue_running) {
            if (!RetakeToolsAq(hw, opcode)) {
                return DORV_ERR_ADMIN_QUEUE_CRITICAL_ERROR;
            }
        } else {
            if (!ToolsRingIsOurs(hw)) {
                return DORV_ERR_ADMIN_QUEUE_CRITICAL_ERROR;
            }
            (void)dorv_aq_restart_queues(hw);
        }
        KEP_ADMINQ_DESCRIPTOR version;
        dorv_fill_default_cmd_desc(&version, DORV_AQC_OPC_GET_VERSION);
        status = dorv_aq_send_locked(hw, &version, nullptr, 0, nullptr);
        if (status != DORV_SUCCESS) {
            continue;
        }
        RenewFlashOwnership(hw, opcode);
        status = dorv_aq_send_locked(hw, desc, buff, buff_size, details);
    }
    return status;
}
