// The operations of a 10-gigabit virtual function: reset through the PF by
// mailbox, link state from the VF link register and the PF's messages, the
// MAC address, unicast, multicast and VLAN filters requested from the PF,
// stopping the queues; and the translation of a VF register offset into
// the PF register that serves it for VF n.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// Word 0 of a PF/VF message: type in bits 15-0, argument in bits 23-16,
// clear-to-send (bit 29), refused (bit 30), acknowledged (bit 31).
#define TESK_VT_MSGINFO_SHIFT 16u
#define TESK_VT_MSGINFO_MASK 0x00FF0000u
#define TESK_VT_MSGTYPE_NACK 0x40000000u
#define TESK_VT_MSGTYPE_ACK 0x80000000u
#define TESK_VF_RESET 0x01u
#define TESK_VF_SET_MAC_ADDR 0x02u
#define TESK_VF_SET_MULTICAST 0x03u
#define TESK_VF_SET_VLAN 0x04u
#define TESK_VF_SET_LPE 0x05u
#define TESK_VF_SET_MACVLAN 0x06u
#define TESK_VF_GET_LINK_STATE 0x10u
// The reset answer: its words.
#define TESK_VF_PERMADDR_MSG_LEN 4u
#define TESK_VF_MC_TYPE_WORD 3u
// A multicast list carries at most this many hashes.
#define TESK_VF_MAX_MC_ADDRS 30u

// VF registers the shared code names.
#define TESK_VFCTRL 0x00000u
#define TESK_VFCTRL_RST 0x04000000u
#define TESK_VFSTATUS 0x00008u
#define TESK_VFLINKS 0x00010u
#define TESK_VFLINKS_UP 0x40000000u
#define TESK_VFLINKS_SPEED_SHIFT 28u
#define TESK_VFLINKS_SPEED_MASK 0x30000000u
#define TESK_VFLINKS_ALTERNATE 0x08000000u
#define TESK_VFEICR 0x00100u
#define TESK_VFEIMC 0x0010Cu
#define TESK_VFPSRTYPE 0x00300u
#define TESK_VFRDH(q) (0x01010u + 64u * (q))
#define TESK_VFRDT(q) (0x01018u + 64u * (q))
#define TESK_VFRXDCTL(q) (0x01028u + 64u * (q))
#define TESK_VFSRRCTL(q) (0x01014u + 64u * (q))
#define TESK_VFDCA_RXCTRL(q) (0x0100Cu + 64u * (q))
#define TESK_VFTDH(q) (0x02010u + 64u * (q))
#define TESK_VFTDT(q) (0x02018u + 64u * (q))
#define TESK_VFTXDCTL(q) (0x02028u + 64u * (q))
#define TESK_VFTDWBAL(q) (0x02038u + 64u * (q))
#define TESK_VFTDWBAH(q) (0x0203Cu + 64u * (q))
#define TESK_VFDCA_TXCTRL(q) (0x0200Cu + 64u * (q))
#define TESK_VF_QUEUE_ENABLE 0x02000000u   // bit 25 of a queue control
#define TESK_VF_TX_SOFT_FLUSH 0x04000000u  // bit 26 of a transmit queue control
#define TESK_VF_SRRCTL_RESET 0x00000402u
#define TESK_VF_DCA_RXCTRL_RESET 0x0000A200u
#define TESK_VF_DCA_TXCTRL_RESET 0x00002A00u
// Queues the reset clears.
#define TESK_VF_RESET_QUEUES 7u
// Polls of the reset indication after a reset, 5 µs apart.
#define TESK_VF_INIT_TIMEOUT 200u

int32_t tesk_init_ops_vf(tesk_hw *hw);
int32_t tesk_vf_init_hw(tesk_hw *hw);
int32_t tesk_reset_hw_vf(tesk_hw *hw);
int32_t tesk_vf_start(tesk_hw *hw);
int32_t tesk_vf_get_perm_addr(tesk_hw *hw, uint8_t *mac_addr);
int32_t tesk_vf_stop_adapter(tesk_hw *hw);
int32_t tesk_vf_setup_link(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_vf_check_link(tesk_hw *hw, uint32_t *speed, bool *link_up, bool autoneg_wait_to_complete);
int32_t tesk_vf_set_rar(tesk_hw *hw, uint32_t index, uint8_t *addr, uint32_t vmdq, uint32_t enable_addr);
int32_t tesk_vf_set_extra_uc_addr(tesk_hw *hw, uint32_t index, uint8_t *addr);
// The MAC slot's form: an extra unicast address at index 0.
int32_t tesk_vf_set_uc_addr(tesk_hw *hw, uint8_t *addr);
int32_t tesk_update_mc_addr_list_vf(tesk_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count,
                                    tesk_mc_addr_itr next, bool clear);
int32_t tesk_vf_set_vlan(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, bool vlvf_bypass);
// Messages nothing installs: the maximum frame size and the link state.
int32_t tesk_vf_set_rlpml(tesk_hw *hw, uint16_t max_size);
int32_t tesk_vf_get_link_state(tesk_hw *hw, bool *link_up);

// Writes the message on record 0, then polls for a reply of the same size.
int32_t tesk_vf_send_and_read_reply(tesk_hw *hw, uint32_t *msg, uint32_t *reply, uint16_t size);

// The PF register that serves VF register `reg` for VF n.
uint32_t tesk_translate_vf_register(uint32_t reg, uint32_t n);

// The J46 media type: always copper.
uint32_t tesk_media_type_copper_J46(tesk_hw *hw);
