// The register protocol of the J63 driver window: one command written into
// the descriptor and buffer windows, started through HICR and polled for
// until the firmware's answer sits in the descriptor or the event window;
// and the repetition under the ACI lock of the few opcodes that the
// firmware may answer "busy" for a while.
#include "tesk_j63_aci.h"

#include <cstring>
#include <memory>
#include <new>

#include "kepdebugcategories.h"
#include "tesk_common.h"

namespace {

// The staging buffer of one command: the caller's bytes, padded with 0xFF
// to whole words.
struct AciStaging {
    std::unique_ptr<uint8_t[]> bytes;
    uint16_t rounded = 0;
};

uint16_t RoundToWords(uint16_t size) { return static_cast<uint16_t>((size + 3u) & ~3u); }

void WriteWords(tesk_hw *hw, uint32_t window, const uint8_t *bytes, uint32_t words)
{
    for (uint32_t i = 0; i < words; ++i) {
        uint32_t value = 0;
        for (uint32_t b = 0; b < 4; ++b) {
            value |= static_cast<uint32_t>(bytes[4 * i + b]) << (8 * b);
        }
        tesk_write_reg(hw, window + 4 * i, value);
    }
}

void ReadWords(tesk_hw *hw, uint32_t window, uint8_t *bytes, uint32_t words)
{
    for (uint32_t i = 0; i < words; ++i) {
        const uint32_t value = tesk_read_reg(hw, window + 4 * i);
        for (uint32_t b = 0; b < 4; ++b) {
            bytes[4 * i + b] = static_cast<uint8_t>(value >> (8 * b));
        }
    }
}

void WriteDescriptor(tesk_hw *hw, const KEP_ADMINQ_DESCRIPTOR *desc)
{
    for (uint32_t i = 0; i < TESK_ACI_DESC_WORDS; ++i) {
        tesk_write_reg(hw, TESK_J63_CMD_DESC_WINDOW + 4 * i, tesk_aci_desc_word(desc, i));
    }
}

void ReadDescriptor(tesk_hw *hw, uint32_t window, KEP_ADMINQ_DESCRIPTOR *desc)
{
    for (uint32_t i = 0; i < TESK_ACI_DESC_WORDS; ++i) {
        tesk_aci_set_desc_word(desc, i, tesk_read_reg(hw, window + 4 * i));
    }
}

// Polls HICR after the start: for the answer (or the acceptance), then,
// when the firmware accepted the command, for its later completion. The
// last value read.
uint32_t WaitForAnswer(tesk_hw *hw)
{
    uint32_t hicr = tesk_read_reg(hw, TESK_J63_HICR);
    for (uint32_t reads = 1;
         (hicr & TESK_J63_HICR_C) != 0 && (hicr & TESK_J63_HICR_SV) == 0 && reads < TESK_ACI_SYNC_POLLS; ++reads) {
        KepDelayMilliseconds(1);
        hicr = tesk_read_reg(hw, TESK_J63_HICR);
    }
    if ((hicr & (TESK_J63_HICR_C | TESK_J63_HICR_SV)) == (TESK_J63_HICR_C | TESK_J63_HICR_SV)) {
        for (uint32_t reads = 0;
             (hicr & TESK_J63_HICR_C) != 0 && (hicr & TESK_J63_HICR_EV) == 0 && reads < TESK_ACI_ASYNC_POLLS; ++reads) {
            KepDelayMilliseconds(1);
            hicr = tesk_read_reg(hw, TESK_J63_HICR);
        }
    }
    return hicr;
}

} // namespace

uint32_t tesk_aci_desc_word(const KEP_ADMINQ_DESCRIPTOR *desc, uint32_t index)
{
    uint32_t value = 0;
    for (uint32_t b = 0; b < 4; ++b) {
        value |= static_cast<uint32_t>(desc->Bytes[4 * index + b]) << (8 * b);
    }
    return value;
}

void tesk_aci_set_desc_word(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t index, uint32_t value)
{
    for (uint32_t b = 0; b < 4; ++b) {
        desc->Bytes[4 * index + b] = static_cast<uint8_t>(value >> (8 * b));
    }
}

void tesk_aci_init_direct_desc(KEP_ADMINQ_DESCRIPTOR *desc, uint16_t opcode)
{
    if (desc == nullptr) {
        return;
    }
    std::memset(desc->Bytes, 0, sizeof(desc->Bytes));
    KepAdminQSetFlags(desc, TESK_ACI_FLAG_SI);
    KepAdminQSetOpcode(desc, opcode);
}

int32_t tesk_aci_send_cmd_execute(tesk_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr || desc == nullptr) {
        return TESK_ERR_PARAM;
    }
    hw->aci_last_status = TESK_ACI_RC_OK;
    const uint32_t start = tesk_read_reg(hw, TESK_J63_HICR);
    if ((start & TESK_J63_HICR_ENABLED) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: CSR mechanism is not enabled\n", __func__);
        return TESK_ERR_ACI_DISABLED;
    }
    if ((start & TESK_J63_HICR_C) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: CSR mechanism is busy\n", __func__);
        hw->aci_last_status = TESK_ACI_RC_EBUSY;
        return TESK_ERR_ACI_BUSY;
    }
    const uint16_t opcode = KepAdminQGetOpcode(desc);
    if (buf_size > TESK_ACI_MAX_BUFFER_SIZE) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: buf_size is too big\n", __func__);
        return TESK_ERR_PARAM;
    }
    AciStaging staging;
    if (buf != nullptr) {
        KepAdminQSetFlags(desc, KepAdminQGetFlags(desc) | TESK_ACI_FLAG_BUF);
        if (buf_size == 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error: Invalid argument buf or buf_size\n", __func__);
            return TESK_ERR_PARAM;
        }
        staging.rounded = RoundToWords(buf_size);
        staging.bytes.reset(new (std::nothrow) uint8_t[staging.rounded]);
        if (!staging.bytes) {
            return TESK_ERR_NO_MEMORY;
        }
        std::memset(staging.bytes.get(), 0xFF, staging.rounded);
        std::memcpy(staging.bytes.get(), buf, buf_size);
        KepAdminQSetDataLength(desc, buf_size);
        if (staging.rounded > TESK_ACI_LARGE_BUFFER_LIMIT) {
            KepAdminQSetFlags(desc, KepAdminQGetFlags(desc) | TESK_ACI_FLAG_LB);
        }
        if ((KepAdminQGetFlags(desc) & TESK_ACI_FLAG_RD) != 0) {
            WriteWords(hw, TESK_J63_BUFFER_WINDOW, staging.bytes.get(), staging.rounded / 4u);
        }
    } else if ((KepAdminQGetFlags(desc) & TESK_ACI_FLAG_BUF) != 0 && buf_size != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error: Invalid argument buf or buf_size\n", __func__);
        return TESK_ERR_PARAM;
    }
    tesk_aci_debug(hw, desc, staging.bytes.get(), staging.rounded);
    WriteDescriptor(hw, desc);
    uint32_t hicr = tesk_read_reg(hw, TESK_J63_HICR);
    hicr &= ~(TESK_J63_HICR_SV | TESK_J63_HICR_EV);
    hicr |= TESK_J63_HICR_C;
    tesk_write_reg(hw, TESK_J63_HICR, hicr);

    hicr = WaitForAnswer(hw);
    if ((hicr & TESK_J63_HICR_SV) != 0) {
        ReadDescriptor(hw, TESK_J63_CMD_DESC_WINDOW, desc);
        tesk_aci_debug(hw, desc, nullptr, 0);
    }
    if ((hicr & TESK_J63_HICR_EV) != 0 && (hicr & TESK_J63_HICR_C) == 0) {
        ReadDescriptor(hw, TESK_J63_EVENT_DESC_WINDOW, desc);
        tesk_aci_debug(hw, desc, nullptr, 0);
    }
    if ((hicr & TESK_J63_HICR_C) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error: Admin Command 0x%X command timeout\n", __func__,
                      static_cast<unsigned>(KepAdminQGetOpcode(desc)));
        return TESK_ERR_ACI_TIMEOUT;
    }
    if ((hicr & (TESK_J63_HICR_SV | TESK_J63_HICR_EV)) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error: Admin Command 0x%X invalid state of HICR register\n", __func__,
                      static_cast<unsigned>(KepAdminQGetOpcode(desc)));
        return TESK_ERR_ACI_ERROR;
    }
    if (opcode != TESK_ACI_OPC_GET_EVENT && KepAdminQGetOpcode(desc) != opcode) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error: Admin Command failed because of bad opcode was returned\n",
                      __func__);
        return TESK_ERR_ACI_ERROR;
    }
    const uint16_t retval = KepAdminQGetReturnValue(desc);
    if (retval != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error: Admin Command failed with error %x\n", __func__,
                      static_cast<unsigned>(retval));
        hw->aci_last_status = retval;
        return TESK_ERR_ACI_ERROR;
    }
    if (staging.bytes && (KepAdminQGetFlags(desc) & TESK_ACI_FLAG_BUF) != 0) {
        ReadWords(hw, TESK_J63_BUFFER_WINDOW, staging.bytes.get(), staging.rounded / 4u);
        std::memcpy(buf, staging.bytes.get(), buf_size);
        tesk_aci_debug(hw, desc, buf, buf_size);
    }
    return TESK_SUCCESS;
}

bool tesk_should_retry_aci_send_cmd_execute(uint16_t opcode)
{
    TESK_DEBUG_ENTER();
    switch (opcode) {
    case TESK_ACI_OPC_DISABLE_RXEN:
    case TESK_ACI_OPC_GET_PHY_CAPS:
    case TESK_ACI_OPC_GET_LINK_INFO:
    case TESK_ACI_OPC_GET_LINK_TOPO_HANDLE:
        return true;
    default:
        return false;
    }
}

int32_t tesk_aci_send_cmd_sc(tesk_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr || desc == nullptr) {
        return TESK_ERR_PARAM;
    }
    if (!tesk_should_retry_aci_send_cmd_execute(KepAdminQGetOpcode(desc))) {
        tesk_acquire_lock(&hw->aci_lock);
        const int32_t status = tesk_aci_send_cmd_execute(hw, desc, buf, buf_size);
        tesk_release_lock(&hw->aci_lock);
        return status;
    }
    // Each attempt starts from the descriptor and buffer as the caller gave
    // them: the firmware's answer overwrites both.
    std::unique_ptr<uint8_t[]> bufCopy;
    if (buf != nullptr && buf_size != 0) {
        bufCopy.reset(new (std::nothrow) uint8_t[buf_size]);
        if (!bufCopy) {
            return TESK_ERR_NO_MEMORY;
        }
        std::memcpy(bufCopy.get(), buf, buf_size);
    }
    const KEP_ADMINQ_DESCRIPTOR descCopy = *desc;
    int32_t status = TESK_SUCCESS;
    for (uint32_t attempt = 1; attempt <= TESK_ACI_SC_ATTEMPTS; ++attempt) {
        tesk_acquire_lock(&hw->aci_lock);
        status = tesk_aci_send_cmd_execute(hw, desc, buf, buf_size);
        const uint32_t last = hw->aci_last_status;
        tesk_release_lock(&hw->aci_lock);
        if (status == TESK_SUCCESS || (last != TESK_ACI_RC_EBUSY && status != TESK_ERR_ACI_ERROR)) {
            break;
        }
        if (attempt == TESK_ACI_SC_ATTEMPTS) {
            break;
        }
        if (bufCopy) {
            std::memcpy(buf, bufCopy.get(), buf_size);
        }
        *desc = descCopy;
        KepDelayMilliseconds(TESK_ACI_SC_RETRY_DELAY_MS);
    }
    return status;
}
