// The PF and VF sides of the 1-gigabit mailbox and the VF's MAC operations,
// which reach the hardware only through messages to the PF.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// PF side.
int32_t fumo_init_mbx_params_pf(fumo_hw *hw);
// msg must have room for size dwords, at most 16. Neither call waits for the VF's side; the posted
// versions do.
int32_t fumo_read_mbx_pf(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number);
int32_t fumo_write_mbx_pf(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number);
// The three checks consume what they report, so a caller that gets 0 must handle the event at
// once.
int32_t fumo_check_for_msg_pf(fumo_hw *hw, uint16_t vf_number);
int32_t fumo_check_for_ack_pf(fumo_hw *hw, uint16_t vf_number);
int32_t fumo_check_for_rst_pf(fumo_hw *hw, uint16_t vf_number);
// There is no matching unlock: the read and write end with a control write that leaves PFU clear.
int32_t fumo_obtain_mbx_lock_pf(fumo_hw *hw, uint16_t vf_number);

// VF side.
int32_t fumo_init_mbx_params_vf(fumo_hw *hw);
// mbx_id has no effect on the VF side, which has a single mailbox.
int32_t fumo_read_mbx_vf(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
int32_t fumo_write_mbx_vf(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
int32_t fumo_check_for_msg_vf(fumo_hw *hw, uint16_t mbx_id);
int32_t fumo_check_for_ack_vf(fumo_hw *hw, uint16_t mbx_id);
int32_t fumo_check_for_rst_vf(fumo_hw *hw, uint16_t mbx_id);
int32_t fumo_obtain_mbx_lock_vf(fumo_hw *hw);
// May change the sticky bits as it reads.
uint32_t fumo_read_v2p_mailbox(fumo_hw *hw);

// VF MAC (MAC types 39 and 40).
void fumo_init_function_pointers_vf(fumo_hw *hw);
int32_t fumo_init_mac_params_vf(fumo_hw *hw);
int32_t fumo_init_nvm_params_vf(fumo_hw *hw);
int32_t fumo_init_phy_params_vf(fumo_hw *hw);
// Has to succeed before posted requests can work, since it sets their poll limit.
int32_t fumo_reset_hw_vf(fumo_hw *hw);
int32_t fumo_init_hw_vf(fumo_hw *hw);
int32_t fumo_check_for_link_vf(fumo_hw *hw);
int32_t fumo_get_link_up_info_vf(fumo_hw *hw, uint16_t *speed, uint16_t *duplex);
int32_t fumo_get_bus_info_pcie_vf(fumo_hw *hw);
int32_t fumo_setup_link_vf(fumo_hw *hw);
void fumo_update_mc_addr_list_vf(fumo_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count);
uint32_t fumo_hash_mc_addr_vf(fumo_hw *hw, const uint8_t *mc_addr);
// Returns 0 even if the PF refuses the address or does not answer; index is ignored.
int32_t fumo_rar_set_vf(fumo_hw *hw, uint8_t *addr, uint32_t index);
void fumo_vfta_set_vf(fumo_hw *hw, uint16_t vid, bool set);
void fumo_rlpml_set_vf(fumo_hw *hw, uint16_t max_size);
// Unlike the requests above, it reports a refusal by the PF.
int32_t fumo_promisc_set_vf(fumo_hw *hw, uint32_t type);
void fumo_write_msg_read_ack(fumo_hw *hw, uint32_t *msg, uint16_t size);
