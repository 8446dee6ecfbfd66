// The host-interface command: the buffer goes into the firmware's mailbox
// RAM as little-endian dwords, HICR starts it and tells when the firmware
// is done, and the reply is read back from the same RAM.
#include "tesk_host_if.h"

#include "kepdebugcategories.h"
#include "tesk_common.h"

uint8_t tesk_calculate_checksum(const uint8_t *buffer, uint32_t length)
{
    TESK_DEBUG_ENTER();
    if (buffer == nullptr || length == 0) {
        return 0;
    }
    uint8_t sum = 0;
    for (uint32_t i = 0; i < length; i++) {
        sum = static_cast<uint8_t>(sum + buffer[i]);
    }
    return static_cast<uint8_t>(0u - sum);
}

int32_t tesk_get_hi_status(tesk_hw *hw, uint8_t *status)
{
    TESK_DEBUG_ENTER();
    const uint8_t value = static_cast<uint8_t>((tesk_read_reg(hw, TESK_FLEX_MNG) >> 16) & 0xFFu);
    if (status != nullptr) {
        *status = value;
    }
    if (value == TESK_HI_STATUS_SUCCESS) {
        return TESK_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Host interface error=%x.\n", __func__, value);
    return TESK_ERR_HOST_INTERFACE_COMMAND;
}

namespace {
bool LengthFits(uint32_t length) { return length >= 1 && length <= TESK_HI_MAX_BLOCK_BYTE_LENGTH; }

uint8_t CommandCode(const uint32_t *buffer) { return tesk_hi_get_byte(buffer, TESK_HI_HDR_CMD); }
} // namespace

int32_t tesk_hic_unlocked(tesk_hw *hw, uint32_t *buffer, uint32_t length, uint32_t timeout)
{
    TESK_DEBUG_ENTER();
    if (buffer == nullptr || !LengthFits(length)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Buffer length failure buffersize=%d.\n", __func__,
                      static_cast<int>(length));
        return TESK_ERR_HOST_INTERFACE_COMMAND;
    }
    tesk_write_reg(hw, TESK_FWSTS, tesk_read_reg(hw, TESK_FWSTS) | TESK_FWSTS_BIT9);
    const uint32_t hicr = tesk_read_reg(hw, TESK_HICR);
    if ((hicr & TESK_HOST_EN) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: TESK_HOST_EN bit disabled.\n", __func__);
        return TESK_ERR_HOST_INTERFACE_COMMAND;
    }
    if ((length % 4) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Buffer length failure, not aligned to dword", __func__);
        return TESK_ERR_INVALID_ARGUMENT;
    }
    for (uint32_t i = 0; i < length / 4; i++) {
        tesk_write_reg(hw, TESK_FLEX_MNG + 4 * i, buffer[i]);
    }
    tesk_write_reg(hw, TESK_HICR, hicr | TESK_HICR_C);

    bool pending = false;
    if (timeout != 0) {
        pending = true;
        for (uint32_t i = 0; i < timeout; i++) {
            if ((tesk_read_reg(hw, TESK_HICR) & TESK_HICR_C) == 0) {
                pending = false;
                break;
            }
            KepDelayMilliseconds(1);
        }
    }
    // The firmware-update apply command resets the firmware, which never
    // completes it: sent is done.
    if (CommandCode(buffer) == TESK_HI_CMD_APPLY_UPDATE) {
        return TESK_SUCCESS;
    }
    if (!pending && (tesk_read_reg(hw, TESK_HICR) & TESK_HICR_SV) != 0) {
        return TESK_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Command has failed with no status valid.\n\n", __func__);
    return TESK_ERR_HOST_INTERFACE_COMMAND;
}

int32_t tesk_host_interface_command(tesk_hw *hw, uint32_t *buffer, uint32_t length, uint32_t timeout,
                                    bool return_data)
{
    TESK_DEBUG_ENTER();
    if (buffer == nullptr || !LengthFits(length)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Buffer length failure buffersize=%d.\n", __func__,
                      static_cast<int>(length));
        return TESK_ERR_HOST_INTERFACE_COMMAND;
    }
    int32_t status = tesk_acquire_swfw_semaphore(hw, TESK_GSSR_SW_MNG_SM);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_hic_unlocked(hw, buffer, length, timeout);
    if (status == TESK_SUCCESS && return_data) {
        buffer[0] = tesk_read_reg(hw, TESK_FLEX_MNG);
        uint32_t header = TESK_HI_HDR_SIZE;
        uint32_t reply_length = tesk_hi_get_byte(buffer, TESK_HI_HDR_BUF_LEN);
        const uint8_t code = CommandCode(buffer);
        if (code == TESK_HI_CMD_FLASH_READ || code == TESK_HI_CMD_SHADOW_RAM_READ) {
            // The read replies carry a 12-byte header and a 12-bit length
            // whose high bits sit in bits 5-7 of the status byte.
            if (length < TESK_HI_READ_HDR_SIZE) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Buffer not large enough for reply message.\n", __func__);
                status = TESK_ERR_HOST_INTERFACE_COMMAND;
            } else {
                buffer[1] = tesk_read_reg(hw, TESK_FLEX_MNG + 4);
                buffer[2] = tesk_read_reg(hw, TESK_FLEX_MNG + 8);
                header = TESK_HI_READ_HDR_SIZE;
                reply_length = tesk_hi_get_byte(buffer, TESK_HI_HDR_BUF_LEN) |
                               ((static_cast<uint32_t>(tesk_hi_get_byte(buffer, TESK_HI_HDR_STATUS))
                                 << TESK_HI_READ_LEN_HIGH_SHIFT) &
                                TESK_HI_READ_LEN_HIGH_MASK);
            }
        }
        if (status == TESK_SUCCESS && reply_length != 0) {
            if (length < header + reply_length) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Buffer not large enough for reply message.\n", __func__);
                status = TESK_ERR_HOST_INTERFACE_COMMAND;
            } else {
                for (uint32_t i = header / 4; i <= (reply_length + 3) / 4; i++) {
                    buffer[i] = tesk_read_reg(hw, TESK_FLEX_MNG + 4 * i);
                }
            }
        }
    }
    tesk_release_swfw_semaphore(hw, TESK_GSSR_SW_MNG_SM);
    return status;
}
