// The manageability firmware's host interface of the 1-gigabit shared code:
// commands written into the firmware's RAM behind HICR, the firmware load,
// the DHCP information write, the manageability mode checks, transmit packet
// filtering and pass-through, and the flex (FLEX) RAM reads and writes.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// ---- Registers and bits ------------------------------------------------------------------

#define FUMO_HOST_IF 0x08800u                // host-interface RAM, 1792 bytes
#define FUMO_HI_MAX_DATA_LENGTH 1792u        // bytes of a command
#define FUMO_HI_MAX_BLOCK_BYTE_LENGTH 1792u
#define FUMO_HI_MAX_WRITE_END 1784u          // a RAM write ends at most here (bytes)
#define FUMO_HI_COMMAND_TIMEOUT_MS 500u      // polls of a command, 1 ms apart
#define FUMO_HI_PREVIOUS_TIMEOUT_MS 10u      // polls for a previous command to finish
#define FUMO_HI_COOKIE_OFFSET 0x06F0u        // the manageability cookie in the RAM
#define FUMO_HICR 0x08F00u
#define FUMO_HICR_EN 0x00000001u             // host interface enabled
#define FUMO_HICR_C 0x00000002u              // command pending (the firmware clears it)
#define FUMO_HICR_SV 0x00000004u             // status valid
#define FUMO_HICR_FW_RESET_ENABLE 0x00000040u
#define FUMO_HICR_FW_RESET 0x00000080u
#define FUMO_HICR_MEMORY_BASE_EN 0x00000200u
#define FUMO_HIBBA 0x08F40u                  // RAM page select of the firmware load
#define FUMO_FWSTS 0x01500u                  // firmware reset status (clear on read)
#define FUMO_FWSTS_FWRI 0x00040000u          // the firmware was reset
#define FUMO_FWSM 0x05B54u
#define FUMO_FWSM_MODE_MASK 0x0000000Eu
#define FUMO_FWSM_MODE_SHIFT 1u
#define FUMO_FWSM_FW_VALID 0x00008000u
#define FUMO_MANC 0x05820u
#define FUMO_MANC_SMBUS_EN 0x00000001u       // flex manageability enabled / SMBus
#define FUMO_MANC_ASF_EN 0x00000002u
#define FUMO_MANC_RCV_TCO_EN 0x00020000u
#define FUMO_MANC_FLEX_BUSY 0x40000000u      // the flex window is busy
#define FUMO_FACTPS 0x05B30u
#define FUMO_FACTPS_MNGCG 0x20000000u        // manageability clock gated

// Firmware modes of FWSM bits 3-1.
#define FUMO_FWSM_MODE_PT 2u                 // pass-through
#define FUMO_FWSM_MODE_IAMT 3u               // manageability
#define FUMO_FWSM_MODE_LOADING 4u            // the firmware waits for a new image

// The firmware load: the largest image, the dwords of one RAM page, and the
// page register's value for page p: (p + 64) * 1024.
#define FUMO_FW_LOAD_MAX_LENGTH 65536u
#define FUMO_FW_LOAD_PAGE_DWORDS 256u
#define FUMO_FW_LOAD_PAGE_BASE 64u
#define FUMO_FW_LOAD_PAGE_UNIT 1024u
#define FUMO_FW_RESET_POLLS 1000u            // 1 ms apart

// The DHCP information message.
#define FUMO_MNG_DHCP_TX_PAYLOAD_CMD 0x40u
#define FUMO_MNG_DHCP_COMMAND_OFFSET 8u      // the data follow the 8-byte header
#define FUMO_MNG_CMD_HEADER_SIZE 8u

// The manageability cookie: offset 0 signature (u32), 4 status, 15 checksum.
// The signature is this firmware's "KMNG" (little-endian).
#define FUMO_IAMT_SIGNATURE 0x474E4D4Bu
#define FUMO_MNG_COOKIE_STATUS 4u
#define FUMO_MNG_COOKIE_CHECKSUM 15u
#define FUMO_MNG_COOKIE_TX_FILTER 0x01u

// The flex window: 2048 bytes of the RAM, each byte after the busy bit
// cleared (10 polls, 5 ms apart).
#define FUMO_FLEX_WINDOW_SIZE 2048u
#define FUMO_FLEX_BUSY_POLLS 10u
#define FUMO_FLEX_BUSY_POLL_MS 5u

// NVM word whose bits 14-13 read 10 when the Q39 generation passes traffic through.
#define FUMO_NVM_INIT_CONTROL2_REG 0x000Fu
#define FUMO_NVM_INIT_CTRL2_MNGM 0x6000u
#define FUMO_NVM_INIT_CTRL2_MNGM_PT 0x4000u

// A command of length bytes from buffer; the firmware's reply is read back
// into the same buffer.
int32_t fumo_host_interface_command(fumo_hw *hw, uint32_t *buffer, uint32_t length);
int32_t fumo_load_firmware(fumo_hw *hw, uint32_t *buffer, uint32_t length);
int32_t fumo_mng_enable_host_if_generic(fumo_hw *hw);
int32_t fumo_mng_write_cmd_header_generic(fumo_hw *hw, uint8_t *hdr);
int32_t fumo_mng_host_if_write_generic(fumo_hw *hw, uint8_t *buffer, uint16_t length, uint16_t offset, uint8_t *sum);
int32_t fumo_mng_write_dhcp_info_generic(fumo_hw *hw, uint8_t *buffer, uint16_t length);
bool fumo_check_mng_mode_generic(fumo_hw *hw);
bool fumo_enable_tx_pkt_filtering_generic(fumo_hw *hw);
bool fumo_enable_mng_pass_thru(fumo_hw *hw);
int32_t fumo_flex_read(fumo_hw *hw, uint32_t offset, uint8_t *data, uint32_t length);
int32_t fumo_flex_write(fumo_hw *hw, uint32_t offset, uint8_t *data, uint32_t length);
