// Bringing the whole admin queue up (rings, firmware version with its
// retries, capability flags, NVM identity words, API check) and down.
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_nvm.h"
#include "dorv_osdep.h"

namespace {
constexpr uint32_t kVersionQueries = 10;
constexpr uint32_t kVersionRetryMilliseconds = 100;
// Devices (emulation platforms) whose firmware answers slowly.
constexpr uint16_t kSlowDeviceIds[] = {0xF0A2, 0xF0A3, 0xFAFA};

uint32_t SendTimeout(uint16_t deviceId)
{
    for (uint16_t slow : kSlowDeviceIds) {
        if (deviceId == slow) {
            return DORV_ASQ_CMD_TIMEOUT_SLOW;
        }
    }
    return DORV_ASQ_CMD_TIMEOUT;
}

void DestroyLocks(struct dorv_hw *hw)
{
    dorv_destroy_lock(&hw->aq.asq_spinlock);
    dorv_destroy_lock(&hw->aq.arq_spinlock);
}

void ShutdownRings(struct dorv_hw *hw)
{
    (void)dorv_aq_shutdown_send_queue(hw);
    (void)dorv_aq_shutdown_receive_queue(hw);
    DestroyLocks(hw);
}

dorv_status QueryVersion(struct dorv_hw *hw)
{
    dorv_status status = DORV_SUCCESS;
    for (uint32_t query = 1; query <= kVersionQueries; query++) {
        status = dorv_aq_get_fw_ver(hw, &hw->aq.fw_maj_ver, &hw->aq.fw_min_ver, &hw->aq.fw_build,
                                    &hw->aq.api_maj_ver, &hw->aq.api_min_ver, nullptr);
        if (status != DORV_ERR_ADMIN_QUEUE_TIMEOUT || query == kVersionQueries) {
            break;
        }
        dorv_msec_delay(kVersionRetryMilliseconds);
        (void)dorv_aq_restart_queues(hw);
    }
    return status;
}

// NVM version, EETRACK id and OEM version from the Shadow RAM; read
// failures leave the words as read.
void ReadNvmIdentity(struct dorv_hw *hw)
{
    if (dorv_acquire_nvm(hw, DORV_RESOURCE_READ) != DORV_SUCCESS) {
        return;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    (void)dorv_read_nvm_word(hw, DORV_SR_NVM_DEV_STARTER_VERSION, &hw->nvm_version);
    (void)dorv_read_nvm_word(hw, DORV_SR_NVM_EETRACK_LO, &low);
    (void)dorv_read_nvm_word(hw, DORV_SR_NVM_EETRACK_HI, &high);
    hw->eetrack = (static_cast<uint32_t>(high) << 16) | low;
    uint16_t pointer = 0;
    (void)dorv_read_nvm_word(hw, DORV_SR_BOOT_CONFIG_PTR, &pointer);
    uint16_t versionHigh = 0;
    uint16_t versionLow = 0;
    (void)dorv_read_nvm_word(hw, static_cast<uint16_t>(pointer + DORV_NVM_OEM_VER_OFF), &versionHigh);
    (void)dorv_read_nvm_word(hw, static_cast<uint16_t>(pointer + DORV_NVM_OEM_VER_OFF + 1), &versionLow);
    hw->oem_version = (static_cast<uint32_t>(versionHigh) << 16) | versionLow;
    dorv_release_nvm(hw);
}
} // namespace

dorv_status dorv_init_adminq(struct dorv_hw *hw)
{
    if (hw->aq.num_arq_entries == 0 || hw->aq.num_asq_entries == 0 || hw->aq.arq_buf_size == 0 ||
        hw->aq.asq_buf_size == 0) {
        return DORV_ERR_CONFIG;
    }
    dorv_init_lock(&hw->aq.asq_spinlock);
    dorv_init_lock(&hw->aq.arq_spinlock);
    dorv_aq_select_ring_registers(hw);
    hw->aq.asq_cmd_timeout = SendTimeout(hw->device_id);
    dorv_status status = dorv_aq_init_send_queue(hw);
    if (status != DORV_SUCCESS) {
        DestroyLocks(hw);
        return status;
    }
    status = dorv_aq_init_receive_queue(hw);
    if (status != DORV_SUCCESS) {
        ShutdownRings(hw);
        return status;
    }
    status = QueryVersion(hw);
    if (status != DORV_SUCCESS) {
        ShutdownRings(hw);
        return status;
    }
    dorv_set_hw_flags(hw);
    ReadNvmIdentity(hw);
    if (hw->accept_newer_api || hw->aq.api_maj_ver <= 1) {
        (void)dorv_aq_release_resource(hw, DORV_NVM_RESOURCE_ID, 0, nullptr);
        hw->state = 0;
        hw->state_flag = false;
        return DORV_SUCCESS;
    }
    ShutdownRings(hw);
    return DORV_ERR_FIRMWARE_API_VERSION;
}

dorv_status dorv_shutdown_adminq(struct dorv_hw *hw)
{
    if (!hw->use_tools_aq && dorv_aq_send_queue_alive(hw)) {
        (void)dorv_aq_queue_shutdown(hw, true);
    }
    ShutdownRings(hw);
    if (hw->aux_buffer.va != nullptr) {
        (void)dorv_free_virt_mem(hw, &hw->aux_buffer);
    }
    return DORV_SUCCESS;
}
