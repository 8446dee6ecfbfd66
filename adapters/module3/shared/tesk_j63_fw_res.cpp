// Firmware-arbitrated resources (the NVM above all): the acquire that polls
// while the current owner still holds the resource, and the release that
// repeats a release that timed out.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_fw.h"

int32_t tesk_acquire_res(tesk_hw *hw, uint16_t res, uint16_t access, uint32_t timeout)
{
    TESK_DEBUG_ENTER();
    uint32_t reported = timeout;
    int32_t status = tesk_aci_req_res(hw, res, access, &reported);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: resource %d acquire type %d failed.\n", __func__, static_cast<int>(res),
                      static_cast<int>(access));
    }
    uint32_t time_left = reported;
    while (status != TESK_SUCCESS && time_left != 0) {
        // The firmware no longer reports a holding time: waiting is no use.
        if (reported == 0) {
            break;
        }
        KepDelayMilliseconds(TESK_ACQUIRE_RES_DELAY_MS);
        time_left = time_left > TESK_ACQUIRE_RES_DELAY_MS ? time_left - TESK_ACQUIRE_RES_DELAY_MS : 0;
        reported = timeout;
        status = tesk_aci_req_res(hw, res, access, &reported);
    }
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: resource acquire timed out.\n", __func__);
        return status;
    }
    return TESK_SUCCESS;
}

int32_t tesk_release_res(tesk_hw *hw, uint16_t res)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_aci_release_res(hw, res);
    for (uint32_t retry = 0; status == TESK_ERR_ACI_TIMEOUT && retry < TESK_RELEASE_RES_RETRIES; ++retry) {
        KepDelayMilliseconds(1);
        status = tesk_aci_release_res(hw, res);
    }
    return status;
}
