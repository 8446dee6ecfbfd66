// The KWBX sideband of the J47 embedded MACs: one register of a fabric
// target reached through a control and a data register, under both PHY
// resources of SW_FW_SYNC.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j47_features.h"

namespace {
int32_t Access(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t *data, bool write, const char *func)
{
    int32_t status = tesk_acquire_swfw_semaphore(hw, TESK_KWBX_RESOURCES);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_kwbx_wait(hw, nullptr);
    if (status == TESK_SUCCESS) {
        tesk_write_reg(hw, TESK_KWBX_CTRL,
                       (device_type << TESK_KWBX_CTRL_TARGET_SHIFT) | (reg_addr & TESK_KWBX_CTRL_ADDR_MASK));
        if (write) {
            tesk_write_reg(hw, TESK_KWBX_DATA, *data);
        }
        uint32_t ctrl = 0;
        status = tesk_kwbx_wait(hw, &ctrl);
        if (status == TESK_SUCCESS && (ctrl & TESK_KWBX_CTRL_RESP_STAT) != 0) {
            const uint32_t error = (ctrl >> TESK_KWBX_CTRL_CMPL_ERR_SHIFT) & TESK_KWBX_CTRL_CMPL_ERR_MASK;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, write ? "%s: Failed to write, error %x\n\n" : "%s: Failed to read, error %x\n\n",
                          func, error);
            status = TESK_ERR_PHY;
        } else if (status == TESK_SUCCESS && !write) {
            *data = tesk_read_reg(hw, TESK_KWBX_DATA);
        }
    }
    tesk_release_swfw_semaphore(hw, TESK_KWBX_RESOURCES);
    return status;
}
} // namespace

int32_t tesk_kwbx_wait(tesk_hw *hw, uint32_t *ctrl)
{
    for (uint32_t i = 0; i < TESK_KWBX_POLLS; i++) {
        const uint32_t value = tesk_read_reg(hw, TESK_KWBX_CTRL);
        if ((value & TESK_KWBX_CTRL_BUSY) == 0) {
            if (ctrl != nullptr) {
                *ctrl = value;
            }
            return TESK_SUCCESS;
        }
        KepDelayMicroseconds(TESK_KWBX_POLL_US);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Wait timed out\n\n", __func__);
    return TESK_ERR_PHY;
}

int32_t tesk_read_kwbx_sb_reg_j47(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t *data)
{
    TESK_DEBUG_ENTER();
    return Access(hw, reg_addr, device_type, data, false, __func__);
}

int32_t tesk_write_kwbx_sb_reg_j47(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t data)
{
    TESK_DEBUG_ENTER();
    return Access(hw, reg_addr, device_type, &data, true, __func__);
}

void tesk_init_kwbx_ops(tesk_hw *hw)
{
    hw->mac.ops.read_kwbx_sb_reg = tesk_read_kwbx_sb_reg_j47;
    hw->mac.ops.write_kwbx_sb_reg = tesk_write_kwbx_sb_reg_j47;
}
