// Generic MAC routines of the 1-gigabit shared code that the generations'
// initializers install or call: the multi-port LAN id, the VLAN filter
// table, the receive-address set-up, the base statistics clear, the default
// flow control and its watermarks, and the fiber speed and duplex.
// The array registers (receive addresses, multicast and VLAN tables) are
// addressed as their base plus the entry offset, the base translated to the
// oldest register layout below MAC type 2.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// The base of an array register for the record's register layout.
uint32_t fumo_array_register_base(const fumo_hw *hw, uint32_t base);

// LAN id from the status register's function bits on a multi-function
// device (PCI header type bit 7), else 0.
void fumo_set_lan_id_from_header(fumo_hw *hw);
// All 128 VLAN filter entries to 0 / one entry, each followed by a flush.
void fumo_clear_vfta_generic(fumo_hw *hw);
void fumo_write_vfta_generic(fumo_hw *hw, uint32_t offset, uint32_t value);
// Entry 0 from the current address, entries 1..rar_count-1 cleared, through
// the receive-address operation.
void fumo_init_rx_addrs_generic(fumo_hw *hw, uint16_t rar_count);
// Reads the clear-on-read base statistics.
void fumo_clear_hw_cntrs_base_generic(fumo_hw *hw);
// Requested flow-control mode from the NVM's control word; full on a read
// failure, which is returned.
int32_t fumo_set_default_fc_generic(fumo_hw *hw);
// Receive thresholds when transmit pause is on, else 0; returns 0.
int32_t fumo_set_fc_watermarks_generic(fumo_hw *hw);
// 1000 Mb/s, full duplex; returns 0.
int32_t fumo_get_speed_and_duplex_fiber_serdes_generic(fumo_hw *hw, uint16_t *speed, uint16_t *duplex);

// ---- Further generic MAC routines ------------------------------------------------------
// Installed by the generations' initializers or called by them directly.

// Bus type, speed and width from the device status register, then the LAN id.
int32_t fumo_get_bus_info_pci_generic(fumo_hw *hw);
// LAN id 0 on a single-function device.
void fumo_set_lan_id_single(fumo_hw *hw);
// Multicast filter from a list of six-byte addresses.
void fumo_update_mc_addr_list_generic(fumo_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count);
uint32_t fumo_hash_mc_addr_generic(fumo_hw *hw, uint8_t *mc_addr);
// The alternate MAC address of the port, when the NVM has one, into entry 0.
int32_t fumo_check_alt_mac_addr_generic(fumo_hw *hw);
void fumo_pcix_mmrbc_workaround_generic(fumo_hw *hw);

// Flow control and link.
int32_t fumo_setup_link_generic(fumo_hw *hw);
int32_t fumo_commit_fc_settings_generic(fumo_hw *hw);
int32_t fumo_force_mac_fc_generic(fumo_hw *hw);
int32_t fumo_config_fc_after_link_up_generic(fumo_hw *hw);
int32_t fumo_poll_fiber_serdes_link_generic(fumo_hw *hw);
int32_t fumo_setup_fiber_serdes_link_generic(fumo_hw *hw);
int32_t fumo_check_for_copper_link_generic(fumo_hw *hw);
// The end of a copper link check that found the link up: -3 without
// autonegotiation, else the collision distance and the flow control after
// link-up (a failure logged under the caller's name).
int32_t fumo_complete_copper_link_up(fumo_hw *hw, const char *caller);
int32_t fumo_check_for_fiber_link_generic(fumo_hw *hw);
int32_t fumo_check_for_serdes_link_generic(fumo_hw *hw);
int32_t fumo_get_speed_and_duplex_copper_generic(fumo_hw *hw, uint16_t *speed, uint16_t *duplex);
// Always 0.
int32_t fumo_validate_mdi_setting_crossover_generic(fumo_hw *hw);

// The software semaphore (SMBI, SWESMBI) and the automatic NVM read.
int32_t fumo_get_hw_semaphore_generic(fumo_hw *hw);
void fumo_put_hw_semaphore_generic(fumo_hw *hw);
int32_t fumo_get_auto_rd_done_generic(fumo_hw *hw);

// LEDs; fumo_valid_led_default_generic is an NVM operation.
int32_t fumo_valid_led_default_generic(fumo_hw *hw, uint16_t *data);
int32_t fumo_id_led_init_generic(fumo_hw *hw);
int32_t fumo_setup_led_generic(fumo_hw *hw);
int32_t fumo_cleanup_led_generic(fumo_hw *hw);
int32_t fumo_blink_led_generic(fumo_hw *hw);
int32_t fumo_led_on_generic(fumo_hw *hw);
int32_t fumo_led_off_generic(fumo_hw *hw);

// PCI Express bus-primary requests and no-snoop.
void fumo_set_pcie_no_snoop_generic(fumo_hw *hw, uint32_t no_snoop);
int32_t fumo_disable_pcie_primary_generic(fumo_hw *hw);
void fumo_enable_pcie_primary_generic(fumo_hw *hw);

// How a reset's quiescing stops the transmitter: only padding of short
// packets left on, or only the enable bit cleared.
enum fumo_tx_stop { FUMO_TX_STOP_PAD_ONLY, FUMO_TX_STOP_CLEAR_ENABLE };
// The first step of a PCI Express MAC's reset: bus-primary requests off,
// every interrupt masked, reception and transmission stopped, then a pause
// for what is in flight. Function names the reset in the debug messages.
void fumo_quiesce_pcie_for_reset_generic(fumo_hw *hw, const char *Function, fumo_tx_stop tx_stop);

// Adaptive inter-frame spacing.
void fumo_reset_adaptive_generic(fumo_hw *hw);
void fumo_update_adaptive_generic(fumo_hw *hw);

// An 8-bit value through an indirect control register (register, address, data).
int32_t fumo_write_8bit_ctrl_reg_generic(fumo_hw *hw, uint32_t reg, uint32_t offset, uint8_t data);
// Two's complement of the byte sum; 0 for a null buffer or length 0.
uint8_t fumo_calculate_checksum(uint8_t *buffer, uint32_t length);
// Masks interrupts and resets the MAC once (the flag remembers it).
int32_t fumo_stop_adapter(fumo_hw *hw, bool *adapter_stopped);

// The null receive-address routines no table installs.
int32_t fumo_null_rar_set(fumo_hw *hw, uint8_t *addr, uint32_t index);
void fumo_null_mac_addr(fumo_hw *hw, uint8_t *mac_addr);
