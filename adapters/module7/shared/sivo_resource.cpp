// Firmware resource ownership: request, acquire with a time budget,
// release with retries, and the allocation and release of hardware
// resources by type.
#include "kepbytes.h"
#include "kepos_time.h"
#include "sivo_controlq.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"

namespace {
constexpr uint32_t kAcquirePollMs = 10;
constexpr uint32_t kReleaseRetryWaitMs = 1;
// Parameter offsets of the request and release commands.
constexpr uint32_t kResourceIdOffset = 0;
constexpr uint32_t kAccessTypeOffset = 2;
constexpr uint32_t kTimeoutOffset = 4;
constexpr uint32_t kResourceNumberOffset = 8;
constexpr uint32_t kGlobalLockStatusOffset = 12;
constexpr uint32_t kEntriesOffset = 0;
// The allocation buffer: type word, element count, then 16-bit entries.
constexpr uint32_t kAllocHeaderSize = 4;
} // namespace

sivo_status sivo_aq_req_res(sivo_hw *hw, uint16_t res, uint16_t access, uint32_t *timeout, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_REQ_RES);
    KepAdminQSetParameter16(&desc, kResourceIdOffset, res);
    KepAdminQSetParameter16(&desc, kAccessTypeOffset, access);
    KepAdminQSetParameter32(&desc, kTimeoutOffset, *timeout);
    KepAdminQSetParameter32(&desc, kResourceNumberOffset, 0);
    *timeout = 0;
    sivo_status status = sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
    const uint32_t answered = KepAdminQGetParameter32(&desc, kTimeoutOffset);

    if (res == SIVO_GLOBAL_CFG_LOCK_RES_ID) {
        if (status != SIVO_SUCCESS) {
            return SIVO_ERR_AQ_ERROR;
        }
        switch (KepAdminQGetParameter16(&desc, kGlobalLockStatusOffset)) {
        case SIVO_AQ_RES_GLBL_SUCCESS:
            *timeout = answered;
            return SIVO_SUCCESS;
        case SIVO_AQ_RES_GLBL_IN_PROG:
            *timeout = answered;
            return SIVO_ERR_AQ_ERROR;
        case SIVO_AQ_RES_GLBL_DONE:
            return SIVO_ERR_AQ_NO_WORK;
        default:
            return SIVO_ERR_AQ_ERROR;
        }
    }
    if (res == SIVO_NVM_RES_ID) {
        // Every NVM-lock failure keeps the acquire polling for the owner's hold time.
        *timeout = answered;
        return status == SIVO_SUCCESS ? SIVO_SUCCESS : SIVO_ERR_AQ_ERROR;
    }
    if (status == SIVO_SUCCESS || hw->adminq.sq_last_status == SIVO_AQ_RC_EBUSY) {
        *timeout = answered;
    }
    return status;
}

sivo_status sivo_acquire_res(sivo_hw *hw, uint16_t res, uint16_t access, uint32_t timeout)
{
    sivo_debug_print(hw, SIVO_DBG_ALL, "%s\n", "sivo_acquire_res");
    sivo_status status = sivo_aq_req_res(hw, res, access, &timeout, nullptr);
    if (status != SIVO_ERR_AQ_NO_WORK) {
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "resource %d acquire type %d failed.\n", res, access);
        }
        uint32_t time_left = timeout;
        while (status != SIVO_SUCCESS && time_left != 0 && timeout != 0) {
            KepDelayMilliseconds(kAcquirePollMs);
            status = sivo_aq_req_res(hw, res, access, &timeout, nullptr);
            if (status == SIVO_ERR_AQ_NO_WORK || status == SIVO_SUCCESS) {
                break;
            }
            time_left = time_left > kAcquirePollMs ? time_left - kAcquirePollMs : 0;
        }
        if (status == SIVO_SUCCESS) {
            return SIVO_SUCCESS;
        }
        if (status != SIVO_ERR_AQ_NO_WORK) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "resource acquire timed out.\n");
            return status;
        }
    }
    sivo_debug_print(hw, SIVO_DBG_ALL,
                     access == SIVO_RES_WRITE ? "resource indicates no work to do.\n"
                                              : "Warning: SIVO_ERR_AQ_NO_WORK not expected\n");
    return SIVO_ERR_AQ_NO_WORK;
}

sivo_status sivo_aq_release_res(sivo_hw *hw, uint16_t res, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_RELEASE_RES);
    KepAdminQSetParameter16(&desc, kResourceIdOffset, res);
    KepAdminQSetParameter32(&desc, kResourceNumberOffset, 0);
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
}

void sivo_release_res(sivo_hw *hw, uint16_t res)
{
    sivo_debug_print(hw, SIVO_DBG_ALL, "%s\n", "sivo_release_res");
    sivo_status status = sivo_aq_release_res(hw, res, nullptr);
    for (uint32_t total = 0; status == SIVO_ERR_AQ_TIMEOUT && total < hw->adminq.sq_cmd_timeout; total++) {
        KepDelayMilliseconds(kReleaseRetryWaitMs);
        status = sivo_aq_release_res(hw, res, nullptr);
    }
}

sivo_status sivo_aq_alloc_free_res(sivo_hw *hw, uint16_t num_entries, void *buf, uint16_t buf_size, uint16_t opc,
                                   sivo_cmd_details *cd)
{
    if (buf == nullptr || buf_size < 2u * num_entries) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, opc);
    KepAdminQSetFlags(&desc, KepAdminQGetFlags(&desc) | SIVO_AQ_FLAG_RD);
    KepAdminQSetParameter16(&desc, kEntriesOffset, num_entries);
    return sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
}

sivo_status sivo_alloc_hw_res(sivo_hw *hw, uint16_t type, uint16_t num, bool btm, uint16_t *res)
{
    const uint32_t size = kAllocHeaderSize + 2u * num;
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, size));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    uint16_t typeWord = type | SIVO_AQC_RES_TYPE_FLAG_SHARED;
    if (btm) {
        typeWord |= SIVO_AQC_RES_TYPE_FLAG_SCAN_BOTTOM;
    }
    KepPutLe16(buf, typeWord);
    KepPutLe16(buf + 2, num);
    sivo_status status = sivo_aq_alloc_free_res(hw, 1, buf, static_cast<uint16_t>(size), SIVO_AQC_OPC_ALLOC_RES, nullptr);
    if (status == SIVO_SUCCESS) {
        for (uint32_t i = 0; i < num; i++) {
            res[i] = KepGetLe16(buf + kAllocHeaderSize + 2 * i);
        }
    }
    sivo_free(hw, buf);
    return status;
}

sivo_status sivo_free_hw_res(sivo_hw *hw, uint16_t type, uint16_t num, uint16_t *res)
{
    const uint32_t size = kAllocHeaderSize + 2u * num;
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, size));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    KepPutLe16(buf, static_cast<uint16_t>(type | SIVO_AQC_RES_TYPE_FLAG_SHARED));
    KepPutLe16(buf + 2, num);
    for (uint32_t i = 0; i < num; i++) {
        KepPutLe16(buf + kAllocHeaderSize + 2 * i, res[i]);
    }
    sivo_status status = sivo_aq_alloc_free_res(hw, num, buf, static_cast<uint16_t>(size), SIVO_AQC_OPC_FREE_RES, nullptr);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "CQ CMD Buffer:\n");
        sivo_debug_array(hw, SIVO_DBG_ALL, 16, 1, buf, size);
    }
    sivo_free(hw, buf);
    return status;
}
