// Filter front ends of the 100-gigabit switch: lists of MAC, VLAN,
// MAC+VLAN and Ethernet-type filters added and removed, promiscuous modes
// of a VSI, the port's default VSI, every filter of a VSI removed, the port
// prune rule, marker and counter actions of MAC rules, and rule dumps.
// Each front end has a default form (first switch record, first port's
// logical port) and a per-port form (_on_port) taking a logical port.
#pragma once

#include <cstdint>

#include "sivo_port.h"
#include "sivo_status.h"
#include "sivo_switch_rule.h"
#include "sivo_type.h"

// Promiscuous mask bits.
constexpr uint32_t SIVO_PROMISC_UCAST_RX = 0x001;
constexpr uint32_t SIVO_PROMISC_UCAST_TX = 0x002;
constexpr uint32_t SIVO_PROMISC_MCAST_RX = 0x004;
constexpr uint32_t SIVO_PROMISC_MCAST_TX = 0x008;
constexpr uint32_t SIVO_PROMISC_BCAST_RX = 0x010;
constexpr uint32_t SIVO_PROMISC_BCAST_TX = 0x020;
constexpr uint32_t SIVO_PROMISC_VLAN_RX = 0x040;
constexpr uint32_t SIVO_PROMISC_VLAN_TX = 0x080;
constexpr uint32_t SIVO_PROMISC_UCAST_RX_LB = 0x100;
constexpr uint32_t SIVO_PROMISC_MAX_BIT = 8;
constexpr uint32_t SIVO_PROMISC_ALL_M = 0x1FF;

// Filter lists.
[[nodiscard]] sivo_status sivo_add_mac(sivo_hw *hw, sivo_list_head *m_list);
[[nodiscard]] sivo_status sivo_add_mac_on_port(sivo_hw *hw, sivo_list_head *m_list, uint8_t lport);
[[nodiscard]] sivo_status sivo_add_vlan(sivo_hw *hw, sivo_list_head *v_list);
[[nodiscard]] sivo_status sivo_add_vlan_on_port(sivo_hw *hw, sivo_list_head *v_list, uint8_t lport);
[[nodiscard]] sivo_status sivo_add_mac_vlan(sivo_hw *hw, sivo_list_head *mv_list);
[[nodiscard]] sivo_status sivo_add_mac_vlan_on_port(sivo_hw *hw, sivo_list_head *mv_list, uint8_t lport);
[[nodiscard]] sivo_status sivo_add_eth_mac(sivo_hw *hw, sivo_list_head *em_list);
[[nodiscard]] sivo_status sivo_add_eth_mac_on_port(sivo_hw *hw, sivo_list_head *em_list, uint8_t lport);
[[nodiscard]] sivo_status sivo_remove_mac(sivo_hw *hw, sivo_list_head *m_list);
[[nodiscard]] sivo_status sivo_remove_mac_on_port(sivo_hw *hw, sivo_list_head *m_list, uint8_t lport);
[[nodiscard]] sivo_status sivo_remove_vlan(sivo_hw *hw, sivo_list_head *v_list);
[[nodiscard]] sivo_status sivo_remove_vlan_on_port(sivo_hw *hw, sivo_list_head *v_list, uint8_t lport);
[[nodiscard]] sivo_status sivo_remove_mac_vlan(sivo_hw *hw, sivo_list_head *mv_list);
[[nodiscard]] sivo_status sivo_remove_mac_vlan_on_port(sivo_hw *hw, sivo_list_head *mv_list, uint8_t lport);
[[nodiscard]] sivo_status sivo_remove_eth_mac(sivo_hw *hw, sivo_list_head *em_list);
[[nodiscard]] sivo_status sivo_remove_eth_mac_on_port(sivo_hw *hw, sivo_list_head *em_list, uint8_t lport);

// List workers on one switch record.
[[nodiscard]] sivo_status sivo_add_vlan_rules(sivo_hw *hw, sivo_list_head *v_list, sivo_switch_info *sw);
[[nodiscard]] sivo_status sivo_add_mac_vlan_rules(sivo_hw *hw, sivo_list_head *mv_list, sivo_switch_info *sw,
                                                  uint8_t lport);
[[nodiscard]] sivo_status sivo_add_eth_mac_rules(sivo_hw *hw, sivo_list_head *em_list, sivo_switch_info *sw,
                                                 uint8_t lport);
[[nodiscard]] sivo_status sivo_remove_mac_rules(sivo_hw *hw, sivo_list_head *m_list, sivo_switch_info *sw);
[[nodiscard]] sivo_status sivo_remove_vlan_rules(sivo_hw *hw, sivo_list_head *v_list, sivo_switch_info *sw);
[[nodiscard]] sivo_status sivo_remove_mac_vlan_rules(sivo_hw *hw, sivo_list_head *mv_list, sivo_switch_info *sw);
[[nodiscard]] sivo_status sivo_remove_eth_mac_rules(sivo_hw *hw, sivo_list_head *em_list, sivo_switch_info *sw);
[[nodiscard]] sivo_status sivo_remove_promisc_rules(sivo_hw *hw, uint32_t recp_id, sivo_list_head *rule_head,
                                                    sivo_switch_info *sw);

// The switch record a per-port front end works on; null (with -1) when the
// logical port has no port record.
sivo_switch_info *sivo_switch_of_lport(sivo_hw *hw, uint8_t lport);

// Default VSI.
[[nodiscard]] sivo_status sivo_cfg_default_vsi(sivo_port_info *pi, uint16_t vsi_handle, bool set, uint8_t direction);
bool sivo_is_default_vsi(sivo_port_info *pi, uint16_t vsi_handle, bool *rule_exists);

// Promiscuous modes.
[[nodiscard]] sivo_status _sivo_set_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t promisc_mask,
                                                uint16_t vid, uint8_t lport, sivo_switch_info *sw);
[[nodiscard]] sivo_status _sivo_clear_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t promisc_mask,
                                                  uint16_t vid, sivo_switch_info *sw);
[[nodiscard]] sivo_status _sivo_get_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask,
                                                uint16_t *vid, sivo_switch_info *sw, uint32_t lkup);
[[nodiscard]] sivo_status _sivo_set_vlan_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t promisc_mask,
                                                     bool rm_vlan_promisc, uint8_t lport, sivo_switch_info *sw);
[[nodiscard]] sivo_status sivo_set_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask,
                                               uint16_t vid);
[[nodiscard]] sivo_status sivo_set_vsi_promisc_on_port(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask,
                                                       uint16_t vid, uint8_t lport);
[[nodiscard]] sivo_status sivo_clear_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask,
                                                 uint16_t vid);
[[nodiscard]] sivo_status sivo_clear_vsi_promisc_on_port(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask,
                                                         uint16_t vid, uint8_t lport);
[[nodiscard]] sivo_status sivo_get_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask,
                                               uint16_t *vid);
[[nodiscard]] sivo_status sivo_get_vsi_promisc_on_port(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask,
                                                       uint16_t *vid, uint8_t lport);
[[nodiscard]] sivo_status sivo_get_vsi_vlan_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask,
                                                    uint16_t *vid);
[[nodiscard]] sivo_status sivo_get_vsi_vlan_promisc_on_port(sivo_hw *hw, uint16_t vsi_handle,
                                                            uint32_t *promisc_mask, uint16_t *vid, uint8_t lport);
[[nodiscard]] sivo_status sivo_set_vlan_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t promisc_mask,
                                                    bool rm_vlan_promisc);
[[nodiscard]] sivo_status sivo_set_vlan_vsi_promisc_on_port(sivo_hw *hw, uint16_t vsi_handle, uint32_t promisc_mask,
                                                            bool rm_vlan_promisc, uint8_t lport);
void sivo_rule_promisc_mask(const sivo_fltr_info *fi, uint32_t *promisc_mask);

// Every filter of a VSI.
void sivo_remove_vsi_fltr(sivo_hw *hw, uint16_t vsi_handle);
void sivo_remove_vsi_fltr_on_port(sivo_hw *hw, uint16_t vsi_handle, uint8_t lport);
void sivo_remove_vsi_fltr_rule(sivo_hw *hw, uint16_t vsi_handle, sivo_switch_info *sw);
void sivo_remove_vsi_lkup_rules(sivo_hw *hw, uint16_t vsi_handle, uint32_t lkup, sivo_switch_info *sw);

// Port prune rule.
[[nodiscard]] sivo_status sivo_add_port_prune_rule(sivo_hw *hw, sivo_port_info *pi);
[[nodiscard]] sivo_status sivo_remove_port_prune_rule(sivo_hw *hw, sivo_port_info *pi);
[[nodiscard]] sivo_status sivo_add_vsi_to_port_prune(sivo_hw *hw, uint16_t vsi_handle, sivo_port_info *pi);
[[nodiscard]] sivo_status sivo_remove_vsi_from_port_prune(sivo_hw *hw, uint16_t vsi_handle, sivo_port_info *pi);

// Marker and counter actions of MAC rules.
[[nodiscard]] sivo_status sivo_add_mac_with_marker(sivo_hw *hw, sivo_fltr_info *f_info, uint16_t sw_marker);
[[nodiscard]] sivo_status sivo_add_mac_with_counter(sivo_hw *hw, sivo_fltr_info *f_info);
[[nodiscard]] sivo_status sivo_alloc_counter(sivo_hw *hw, uint16_t *counter_id);
[[nodiscard]] sivo_status sivo_free_counter(sivo_hw *hw, uint16_t counter_id);
[[nodiscard]] sivo_status sivo_refresh_tx_mac_rules(sivo_hw *hw, uint8_t port_index);

// Rule dumps.
void sivo_dump_port_rules(sivo_hw *hw, uint32_t lkup);
void sivo_dump_lkup_rules(sivo_hw *hw, sivo_switch_info *sw, uint32_t lkup);
