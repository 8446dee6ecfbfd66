// Firmware events of the J63 driver window: the pending bit of this
// function in the firmware status register, and the fetch of one event
// with the get-event command.
#include <algorithm>

#include "tesk_common.h"
#include "tesk_j63_aci.h"

bool tesk_aci_check_event_pending(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr) {
        return false;
    }
    const uint32_t bit = hw->bus.func == 0 ? TESK_J63_FW_STATUS_EVENT_PF0 : TESK_J63_FW_STATUS_EVENT_OTHER;
    return (tesk_read_reg(hw, TESK_J63_FW_STATUS) & bit) != 0;
}

int32_t tesk_aci_get_event(tesk_hw *hw, tesk_aci_event *e, bool *pending)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr || e == nullptr || (e->msg_buf == nullptr) != (e->buf_len == 0)) {
        return TESK_ERR_PARAM;
    }
    if (pending != nullptr) {
        *pending = false;
    }
    tesk_acquire_lock(&hw->aci_lock);
    int32_t status = TESK_ERR_ACI_NO_EVENTS;
    if (tesk_aci_check_event_pending(hw)) {
        KEP_ADMINQ_DESCRIPTOR desc;
        tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_EVENT);
        status = tesk_aci_send_cmd_execute(hw, &desc, e->msg_buf, e->buf_len);
        if (status == TESK_SUCCESS) {
            if (KepAdminQGetOpcode(&desc) == TESK_ACI_OPC_GET_EVENT) {
                // The firmware answered the request itself: nothing delivered.
                status = TESK_ERR_ACI_NO_EVENTS;
            } else {
                e->msg_len = std::min(KepAdminQGetDataLength(&desc), e->buf_len);
                e->desc = desc;
                if (pending != nullptr) {
                    *pending = tesk_aci_check_event_pending(hw);
                }
            }
        }
    }
    tesk_release_lock(&hw->aci_lock);
    return status;
}
