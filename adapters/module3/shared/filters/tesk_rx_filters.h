// The receive filters of the 10-gigabit MACs: the receive-address table
// (RAR) with its Qorvix pool bits, the multicast table array (MTA) addressed
// by a 12-bit hash of the destination, the VLAN filter table (VFTA) with its
// 64 VLAN pool filters (VLVF), the unicast hash table (UTA) and the per-pool
// anti-spoofing and source-pruning bits.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// Registers.
#define TESK_RAL_LOW_BLOCK 0x05400u  // entries 0-15, 8 bytes apart
#define TESK_RAL_HIGH_BLOCK 0x0A200u // entries 16 and up
#define TESK_RAL_LOW_ENTRIES 16u
#define TESK_RAL(i) ((i) < TESK_RAL_LOW_ENTRIES ? TESK_RAL_LOW_BLOCK + 8u * (i) : TESK_RAL_HIGH_BLOCK + 8u * (i))
#define TESK_RAH(i) (TESK_RAL(i) + 4u)
#define TESK_MPSAR_LO(i) (0x0A600u + 8u * (i))
#define TESK_MPSAR_HI(i) (0x0A604u + 8u * (i))
#define TESK_MTA(i) (0x05200u + 4u * (i))
#define TESK_MCSTCTRL 0x05090u
#define TESK_FCTRL 0x05080u
#define TESK_VFTA(i) (0x0A000u + 4u * (i))
#define TESK_VLVF(i) (0x0F100u + 4u * (i))
#define TESK_VLVFB(i) (0x0F200u + 4u * (i)) // two per slot: pools 0-31 at 2 * slot, 32-63 at 2 * slot + 1
#define TESK_VT_CTL 0x051B0u
#define TESK_UTA_FIRST 0x0F400u
#define TESK_UTA_LAST 0x0F5FCu
#define TESK_SPOOF(g) (0x08200u + 4u * (g))
#define TESK_PFFLP 0x050B0u // source-address pruning, pools 0-31
#define TESK_PFFLPH 0x050B4u // pools 32-63

// Bits.
#define TESK_RAH_AV 0x80000000u       // the entry's address is valid
#define TESK_RAH_KEPT 0x7FFF0000u     // bits the address writes leave alone
#define TESK_RAH_ADDR 0x0000FFFFu
#define TESK_MCSTCTRL_MFE 0x4u        // multicast filter enable
#define TESK_FCTRL_UPE 0x200u         // unicast promiscuous
#define TESK_VLVF_VIEN 0x80000000u    // the slot is in use
#define TESK_VLVF_VLANID 0x00000FFFu
#define TESK_VT_CTL_VT_ENABLE 0x1u
#define TESK_VLVF_ENTRIES 64u
#define TESK_MAX_VLAN 4095u
#define TESK_MAX_POOL 63u
#define TESK_CLEAR_ALL_POOLS 0xFFFFFFFFu
#define TESK_SPOOF_POOLS_PER_REG 8u
#define TESK_SPOOF_VLAN_SHIFT 8u
#define TESK_SPOOF_ETHERTYPE_SHIFT 16u

int32_t tesk_validate_mac_addr(const uint8_t *mac_addr);

int32_t tesk_set_rar_generic(tesk_hw *hw, uint32_t index, uint8_t *addr, uint32_t vmdq, uint32_t enable_addr);
int32_t tesk_clear_rar_generic(tesk_hw *hw, uint32_t index);
int32_t tesk_init_rx_addrs_generic(tesk_hw *hw);
void tesk_add_uc_addr(tesk_hw *hw, uint8_t *addr, uint32_t vmdq);
int32_t tesk_update_uc_addr_list_generic(tesk_hw *hw, uint8_t *addr_list, uint32_t addr_count, tesk_mc_addr_itr next);
int32_t tesk_insert_mac_addr_generic(tesk_hw *hw, uint8_t *addr, uint32_t vmdq);
int32_t tesk_set_qorvix_generic(tesk_hw *hw, uint32_t rar, uint32_t vmdq);
int32_t tesk_clear_qorvix_generic(tesk_hw *hw, uint32_t rar, uint32_t vmdq);
int32_t tesk_set_qorvix_san_mac_generic(tesk_hw *hw, uint32_t vmdq);

uint32_t tesk_mta_vector(tesk_hw *hw, const uint8_t *mc_addr);
void tesk_set_mta(tesk_hw *hw, const uint8_t *mc_addr);
int32_t tesk_update_mc_addr_list_generic(tesk_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count,
                                         tesk_mc_addr_itr next, bool clear);
int32_t tesk_enable_mc_generic(tesk_hw *hw);
int32_t tesk_disable_mc_generic(tesk_hw *hw);

int32_t tesk_init_uta_tables_generic(tesk_hw *hw);
int32_t tesk_clear_vfta_generic(tesk_hw *hw);
// The slot of a VLAN, an empty slot for it, or TESK_ERR_NO_SPACE.
int32_t tesk_find_vlvf_slot(tesk_hw *hw, uint32_t vlan, bool vlvf_bypass);
int32_t tesk_set_vlvf_generic(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, uint32_t *vfta_delta,
                              uint32_t vfta, bool vlvf_bypass);
int32_t tesk_set_vfta_generic(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, bool vlvf_bypass);

void tesk_set_pool_mac_spoof_check_generic(tesk_hw *hw, bool enable, uint32_t pool);
void tesk_set_pool_vlan_spoof_check_generic(tesk_hw *hw, bool enable, uint32_t pool);
void tesk_set_ethertype_anti_spoofing_J47(tesk_hw *hw, bool enable, uint32_t pool);
void tesk_set_pool_source_filter_J47(tesk_hw *hw, bool enable, uint32_t pool);

// Installs the generic receive-address and multicast operations, and the
// pool, VLAN and anti-spoofing operations of the generations that have them.
void tesk_init_rx_filter_ops_generic(tesk_hw *hw);
void tesk_init_pool_filter_ops(tesk_hw *hw);
