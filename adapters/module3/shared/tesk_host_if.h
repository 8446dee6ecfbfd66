// The host-interface command to the management firmware of the J46 and J47
// generations: a buffer written into the firmware's mailbox RAM, started
// through HICR, polled for completion and optionally read back.
#pragma once

#include <cstdint>

#include "tesk_type.h"

#define TESK_HICR 0x15F00u
#define TESK_HOST_EN 0x1u     // the interface is enabled
#define TESK_HICR_C 0x2u      // command pending: set by software, cleared by firmware on completion
#define TESK_HICR_SV 0x4u     // status valid
#define TESK_FLEX_MNG 0x15800u // mailbox RAM, dword i at TESK_FLEX_MNG + 4 * i
#define TESK_FWSTS 0x15F0Cu
#define TESK_FWSTS_BIT9 0x200u // written back as 1 before every command
#define TESK_HI_MAX_BLOCK_BYTE_LENGTH 1792u
#define TESK_HI_COMMAND_TIMEOUT_MS 500u

// The 4-byte header of a command and of its reply (the read replies of
// commands 0x30 and 0x31 have 12 bytes, the last 8 counted in their length).
#define TESK_HI_HDR_CMD 0u
#define TESK_HI_HDR_BUF_LEN 1u
#define TESK_HI_HDR_STATUS 2u // 0 on the way in; the firmware's status on the way out
#define TESK_HI_HDR_CHECKSUM 3u
#define TESK_HI_HDR_SIZE 4u
#define TESK_HI_READ_HDR_SIZE 12u
// Bits 5-7 of a read reply's status byte, shifted left by 3, are bits 8-10
// of its length.
#define TESK_HI_READ_LEN_HIGH_SHIFT 3u
#define TESK_HI_READ_LEN_HIGH_MASK 0xF00u

// Command codes and statuses the shared code knows.
#define TESK_HI_CMD_PHY_TOKEN 0x0Au
#define TESK_HI_CMD_FLASH_READ 0x30u
#define TESK_HI_CMD_SHADOW_RAM_READ 0x31u
#define TESK_HI_CMD_APPLY_UPDATE 0x38u // resets the firmware and never completes
#define TESK_HI_CHECKSUM_NONE 0xFFu
#define TESK_HI_STATUS_SUCCESS 0x01u
#define TESK_HI_STATUS_TOKEN_RETRY 0x80u
#define TESK_PHY_TOKEN_GET 0u
#define TESK_PHY_TOKEN_PUT 1u

// Byte i of a command buffer of little-endian dwords.
inline uint8_t tesk_hi_get_byte(const uint32_t *buffer, uint32_t i)
{
    return static_cast<uint8_t>((buffer[i / 4] >> (8 * (i % 4))) & 0xFFu);
}
inline void tesk_hi_set_byte(uint32_t *buffer, uint32_t i, uint8_t value)
{
    const uint32_t shift = 8 * (i % 4);
    buffer[i / 4] = (buffer[i / 4] & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
}

// The negated 8-bit sum of the bytes: 0 for a null buffer or a length of 0.
uint8_t tesk_calculate_checksum(const uint8_t *buffer, uint32_t length);
// The status byte of the mailbox's first dword: 0 when it is success.
int32_t tesk_get_hi_status(tesk_hw *hw, uint8_t *status);
// Writes and starts a command without a semaphore; the reply stays in the
// mailbox RAM.
int32_t tesk_hic_unlocked(tesk_hw *hw, uint32_t *buffer, uint32_t length, uint32_t timeout);
// The whole command under the management-firmware resource, the reply
// copied back into the buffer when asked.
int32_t tesk_host_interface_command(tesk_hw *hw, uint32_t *buffer, uint32_t length, uint32_t timeout,
                                    bool return_data);
