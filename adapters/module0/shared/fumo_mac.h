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
