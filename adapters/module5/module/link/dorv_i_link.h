// The 40-gigabit module's link state read from the MAC's link status
// register, and the link-state record it fills for the access layer.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// The access layer's 36-byte link-state record: 32-bit fields at these offsets.
#define DORV_LINK_STATE_SIZE 36u
#define DORV_LINK_STATE_OFFSET_SIZE 0u
#define DORV_LINK_STATE_OFFSET_LINK_UP 4u
#define DORV_LINK_STATE_OFFSET_SPEED 8u
#define DORV_LINK_STATE_OFFSET_FLOW_CONTROL 12u
#define DORV_LINK_STATE_OFFSET_LINK_INDICATOR 16u
#define DORV_LINK_STATE_OFFSET_MEDIA_TYPE 20u
#define DORV_LINK_STATE_OFFSET_LOOPBACK 24u
#define DORV_LINK_STATE_OFFSET_AUTONEG_MODE 28u
#define DORV_LINK_STATE_OFFSET_FEC_MODE 32u

// MAC link status register: bit 30 link up, bits 29-27 the speed.
#define DORV_MAC_LINK_STATUS 0x1E2420u
#define DORV_MAC_LINK_UP 0x40000000u
#define DORV_MAC_LINK_SPEED_SHIFT 27u
#define DORV_MAC_LINK_SPEED_MASK 0x7u

// The access layer's speed code of the register's speed field on the MAC type.
uint32_t _KepDorvSpeedCodeOfMacLinkSpeed(uint64_t MacType, uint32_t Field);
// Fills State (DORV_LINK_STATE_SIZE bytes, zeroed first) from the MAC link
// status register: link up and link indicator, speed, and the loopback mode
// in use when it can be read. Status: a failed register read, else 0.
[[nodiscard]] KEP_STATUS _KepDorvGetLinkStateFromRegisters(KEP_ADAPTER_HANDLE Handle, void *State);
