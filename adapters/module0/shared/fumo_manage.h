// The manageability firmware's host interface of the 1-gigabit shared code:
// commands written into the firmware's RAM behind HICR, the firmware load,
// the DHCP information write, the manageability mode checks, transmit packet
// filtering and pass-through, and the flex (FLEX) RAM reads and writes.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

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
