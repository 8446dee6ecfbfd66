// Shared-code initialization of the 40-gigabit family: MAC type, port and
// PF identity, the capability flags word, resets and hardware quiescing,
// and the register-only set-up operations.
#pragma once

#include <cstdint>

#include "dorv_type.h"

// Registers of this part.
#define DORV_PFGEN_PORTNUM 0x1C0480u
#define DORV_PF_FUNC_RID 0x9C000u
#define DORV_GLPCI_CAPSUP 0xBE4A8u
#define DORV_GLGEN_RSTCTL 0xB8180u
#define DORV_GLGEN_RSTAT 0xB8188u
#define DORV_GLGEN_RTRIG 0xB8190u
#define DORV_GLNVM_ULD 0xB6008u
#define DORV_PFGEN_CTRL 0x92400u
#define DORV_GLGEN_FPGA_CTRL 0x78E8Cu

[[nodiscard]] dorv_status dorv_init_shared_code(struct dorv_hw *hw);
dorv_status dorv_set_mac_type(struct dorv_hw *hw);
void dorv_set_hw_flags(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_pf_reset(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_poll_globr(struct dorv_hw *hw, uint32_t retry_limit);
void dorv_clear_hw(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_configure_hw(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_init_mfp_altram(struct dorv_hw *hw, uint32_t model);
[[nodiscard]] dorv_status dorv_configure_alternate_structure(struct dorv_hw *hw, uint32_t pf_count);
void dorv_set_pci_config_data(struct dorv_hw *hw, uint16_t link_status);
void dorv_pre_tx_queue_cfg(struct dorv_hw *hw, uint32_t queue, bool enable);
[[nodiscard]] dorv_status dorv_validate_mac_addr(const uint8_t *mac_addr);
// Logs every entry of the receive packet-type table whose low 8 bits are
// not its own index.
void dorv_internally_validate_ptype_table(void);
// The packet-type table's entry of a receive packet type: bit 8 marks a
// known type, bit 9 an outer IP header.
uint32_t dorv_ptype_lookup(uint8_t ptype);
#define DORV_PTYPE_KNOWN 0x100u
#define DORV_PTYPE_OUTER_IP 0x200u
