// The family's one admin-command send: busy retries and the choice between
// the tool's CSR mailbox and the admin queue, and the CSR mailbox send.
#include <cstring>

#include "kepos_time.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"

namespace {
constexpr uint32_t kSendAttempts = 10;
constexpr uint32_t kBusyRetryWaitMs = 100;
// Descriptor byte 19 (parameter byte 3): the last-command flag of an NVM
// write and the activation flag of a write-activate.
constexpr uint32_t kCommandFlagsParameter = 3;
constexpr uint8_t kNvmWriteLastCommand = 0x01;
constexpr uint8_t kActivateNvm = 0x08;
// CSR mailbox waits, 1 ms polls.
constexpr uint32_t kCsrPollLimit = 100000;
constexpr uint32_t kCsrPollLimitVersionOn1888 = 33333;
constexpr uint32_t kCsrLongOperationPolls = 150000;
constexpr uint32_t kCsrPollWaitMs = 1;
constexpr uint16_t kSlowVersionDeviceId = 0x1888;
constexpr uint32_t kDescriptorDwords = KEP_ADMINQ_DESCRIPTOR_SIZE / 4;
constexpr uint32_t kCookieLowDword = 3; // holds the owner time stamp: never written by a send

bool IsActivation(const KEP_ADMINQ_DESCRIPTOR *desc)
{
    return KepAdminQGetOpcode(desc) == SIVO_AQC_OPC_NVM_WRITE_ACTIVATE &&
           (KepAdminQGetParameter8(desc, kCommandFlagsParameter) & kActivateNvm) != 0;
}

void CheckResetLevel(sivo_hw *hw, const KEP_ADMINQ_DESCRIPTOR *desc)
{
    if (_KepSivoCheckResetLevel(hw->adapter, desc) != KEP_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Cannot check required reset level\n");
    }
}

uint32_t GetDword(const KEP_ADMINQ_DESCRIPTOR *desc, uint32_t index)
{
    uint32_t value = 0;
    std::memcpy(&value, desc->Bytes + 4 * index, sizeof(value));
    return value;
}

void SetDword(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t index, uint32_t value)
{
    std::memcpy(desc->Bytes + 4 * index, &value, sizeof(value));
}

void ReadWindow(sivo_hw *hw, uint32_t window, KEP_ADMINQ_DESCRIPTOR *desc)
{
    for (uint32_t n = 0; n < kDescriptorDwords; n++) {
        SetDword(desc, n, sivo_rd32(hw, window + 4 * n));
    }
}

// One command on the mailbox; the tools queue is held around it by the caller.
sivo_status CsrExchange(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size, uint8_t **work)
{
    if ((sivo_rd32(hw, SIVO_CSR_ENABLE) & SIVO_CSR_ENABLED) == 0) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "CSR mechanism is not enabled \n");
        return SIVO_ERR_CSR_UNAVAILABLE;
    }
    if ((sivo_rd32(hw, SIVO_CSR_CONTROL) & SIVO_CSR_CONTROL_PENDING) != 0) {
        return SIVO_ERR_IN_USE;
    }
    if (buf_size > SIVO_CSR_MAX_BUFFER) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "BufferSize is too big \n");
        return SIVO_ERR_CSR_UNAVAILABLE;
    }
    const uint32_t rounded = (static_cast<uint32_t>(buf_size) + 3u) & ~3u;
    if (buf != nullptr) {
        KepAdminQSetFlags(desc, KepAdminQGetFlags(desc) | SIVO_AQ_FLAG_BUF);
        if (buf_size == 0) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "Error: Invalid argument Buff or BufferSize \n");
            return SIVO_ERR_PARAM;
        }
        *work = static_cast<uint8_t *>(sivo_malloc(hw, rounded));
        if (*work == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
        std::memset(*work, 0xFF, rounded);
        std::memcpy(*work, buf, buf_size);
        KepAdminQSetDataLength(desc, buf_size);
        if (rounded > SIVO_AQ_LARGE_BUF) {
            KepAdminQSetFlags(desc, KepAdminQGetFlags(desc) | SIVO_AQ_FLAG_LB);
        }
        if ((KepAdminQGetFlags(desc) & SIVO_AQ_FLAG_RD) != 0) {
            for (uint32_t i = 0; i < rounded; i += 4) {
                uint32_t dword = 0;
                std::memcpy(&dword, *work + i, sizeof(dword));
                sivo_wr32(hw, SIVO_CSR_BUFFER + i, dword);
            }
        }
    } else if ((KepAdminQGetFlags(desc) & SIVO_AQ_FLAG_BUF) != 0 && buf_size != 0) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Error: Invalid argument Buff or BufferSize \n");
        return SIVO_ERR_PARAM;
    }

    const uint16_t opcode = KepAdminQGetOpcode(desc);
    const uint8_t commandFlags = KepAdminQGetParameter8(desc, kCommandFlagsParameter);
    const bool nvmWriteLast = opcode == SIVO_AQC_OPC_NVM_WRITE && (commandFlags & kNvmWriteLastCommand) != 0;
    const bool activation = opcode == SIVO_AQC_OPC_NVM_WRITE_ACTIVATE && (commandFlags & kActivateNvm) != 0;

    sivo_cq_debug(hw, &hw->adminq, desc, buf, buf_size, false);
    for (uint32_t n = 0; n < kDescriptorDwords; n++) {
        if (n != kCookieLowDword) {
            sivo_wr32(hw, SIVO_CSR_DESC_WINDOW1 + 4 * n, GetDword(desc, n));
        }
    }
    uint32_t control = sivo_rd32(hw, SIVO_CSR_CONTROL);
    control &= ~(SIVO_CSR_CONTROL_RESPONSE1 | SIVO_CSR_CONTROL_RESPONSE2);
    control |= SIVO_CSR_CONTROL_PENDING;
    sivo_wr32(hw, SIVO_CSR_CONTROL, control);

    const uint32_t limit =
        opcode == SIVO_AQC_OPC_GET_VER && hw->device_id == kSlowVersionDeviceId ? kCsrPollLimitVersionOn1888 : kCsrPollLimit;
    control = sivo_rd32(hw, SIVO_CSR_CONTROL);
    for (uint32_t polls = 0; (control & SIVO_CSR_CONTROL_PENDING) != 0 && (control & SIVO_CSR_CONTROL_RESPONSE1) == 0 &&
                             polls < limit;
         polls++) {
        KepDelayMilliseconds(kCsrPollWaitMs);
        control = sivo_rd32(hw, SIVO_CSR_CONTROL);
    }
    // Pending with a first answer: the firmware is still working and answers
    // in the second window.
    if ((control & (SIVO_CSR_CONTROL_PENDING | SIVO_CSR_CONTROL_RESPONSE1)) ==
        (SIVO_CSR_CONTROL_PENDING | SIVO_CSR_CONTROL_RESPONSE1)) {
        for (uint32_t polls = 0; (control & SIVO_CSR_CONTROL_PENDING) != 0 &&
                                 (control & SIVO_CSR_CONTROL_RESPONSE2) == 0 && polls < kCsrLongOperationPolls;
             polls++) {
            KepDelayMilliseconds(kCsrPollWaitMs);
            control = sivo_rd32(hw, SIVO_CSR_CONTROL);
        }
    }
    if ((control & SIVO_CSR_CONTROL_RESPONSE1) != 0) {
        ReadWindow(hw, SIVO_CSR_DESC_WINDOW1, desc);
        sivo_cq_debug(hw, &hw->adminq, desc, nullptr, 0, true);
        if (activation && _KepSivoCheckResetLevel(hw->adapter, desc) != KEP_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "Cannot check required reset level\n");
            return SIVO_SUCCESS;
        }
    }
    if ((control & SIVO_CSR_CONTROL_RESPONSE2) != 0 && (control & SIVO_CSR_CONTROL_PENDING) == 0) {
        ReadWindow(hw, SIVO_CSR_DESC_WINDOW2, desc);
        sivo_cq_debug(hw, &hw->adminq, desc, nullptr, 0, true);
    }

    if ((control & SIVO_CSR_CONTROL_PENDING) != 0) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Error: AQ 0x%04X Command Timeout\n", opcode);
        return SIVO_ERR_AQ_TIMEOUT;
    }
    if ((control & (SIVO_CSR_CONTROL_RESPONSE1 | SIVO_CSR_CONTROL_RESPONSE2)) == 0) {
        if (opcode == SIVO_AQC_OPC_NVM_UPDATE_EMPR) {
            // The EMP reset takes the firmware away before it answers.
            sivo_debug_print(hw, SIVO_DBG_ALL, "Invalid state of HICR register for AQ 0x%04X, continuing\n", opcode);
            return SIVO_SUCCESS;
        }
        sivo_debug_print(hw, SIVO_DBG_ALL, "Error: AQ 0x%04X Invalid state of HICR register\n", opcode);
        return SIVO_ERR_AQ_ERROR;
    }
    if (KepAdminQGetOpcode(desc) != opcode) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Error: AQ cmd failed because of bad opcode was returned\n");
        return SIVO_ERR_AQ_ERROR;
    }
    const uint16_t retval = KepAdminQGetReturnValue(desc);
    if (retval != 0) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Error: AQ cmd failed with error %x \n", retval);
        hw->adminq.sq_last_status = retval;
        return SIVO_ERR_AQ_ERROR;
    }
    if (nvmWriteLast && _KepSivoCheckResetLevel(hw->adapter, desc) != KEP_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Cannot check required reset level\n");
        return SIVO_SUCCESS;
    }
    if (buf != nullptr && (KepAdminQGetFlags(desc) & SIVO_AQ_FLAG_BUF) != 0) {
        for (uint32_t i = 0; i < rounded; i += 4) {
            uint32_t dword = sivo_rd32(hw, SIVO_CSR_BUFFER + i);
            std::memcpy(*work + i, &dword, sizeof(dword));
        }
        std::memcpy(buf, *work, buf_size);
        sivo_debug_array(hw, SIVO_DBG_AQ_DESC, 16, 1, buf, buf_size);
    }
    return SIVO_SUCCESS;
}
} // namespace

sivo_status sivo_csr_send_cmd(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size)
{
    sivo_debug_print(hw, SIVO_DBG_ALL, "Entering %s\n", "sivo_csr_send_cmd");
    hw->adminq.sq_last_status = SIVO_AQ_RC_OK;
    KEP_STATUS kst = _KepSivoAcquireToolsAq(hw->adapter);
    if (kst != KEP_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Unable to acquire Tools Q\n");
        sivo_debug_print(hw, SIVO_DBG_ALL, "Error: CSR mechanism failed with KepStatus %x \n", kst);
        return SIVO_ERR_AQ_ERROR;
    }
    uint8_t *work = nullptr;
    sivo_status status = CsrExchange(hw, desc, buf, buf_size, &work);
    kst = _KepSivoReleaseToolsAq(hw->adapter);
    if (kst != KEP_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Unable to release Tools Q\n");
        sivo_debug_print(hw, SIVO_DBG_ALL, "Error: CSR mechanism failed with KepStatus %x \n", kst);
        status = SIVO_ERR_AQ_ERROR;
    }
    sivo_free(hw, work);
    return status;
}

sivo_status sivo_aq_send_cmd(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size,
                             sivo_cmd_details *cd)
{
    const uint16_t flags = KepAdminQGetFlags(desc);
    const bool activation = IsActivation(desc);
    sivo_status status = SIVO_SUCCESS;
    for (uint32_t attempt = 0; attempt < kSendAttempts; attempt++) {
        if (hw->tools_q_in_csr != 0) {
            status = sivo_csr_send_cmd(hw, desc, buf, buf_size);
            if (status == SIVO_SUCCESS) {
                return SIVO_SUCCESS;
            }
        } else {
            status = sivo_aq_send_cmd_sc(hw, desc, buf, buf_size, cd);
            if (status == SIVO_SUCCESS) {
                if (activation) {
                    CheckResetLevel(hw, desc);
                }
                return SIVO_SUCCESS;
            }
        }
        if (hw->adminq.sq_last_status != SIVO_AQ_RC_EBUSY) {
            return status;
        }
        KepAdminQSetReturnValue(desc, 0);
        KepAdminQSetFlags(desc, flags);
        KepDelayMilliseconds(kBusyRetryWaitMs);
    }
    return status;
}
