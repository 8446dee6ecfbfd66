// The NVM items behind the 100-gigabit settings of the port tool: the PFA
// TLVs of transmit balancing and of the cage power overrides, the S-IOV
// feature-configuration fields, the board data with the board power limit
// and the bank selection of NVM reads.
#pragma once

#include <cstdint>

#include "kord_devices.h"

constexpr uint32_t KORD_SIVO_SR_CONTROL = 0x00u;             // bit 5: second bank active
constexpr uint32_t KORD_SIVO_SR_BOARD_DATA_POINTER = 0x0Fu;  // NVM pointer to the board data
constexpr uint32_t KORD_SIVO_SR_PFA_POINTER = 0x40u;         // word address of the PFA area
constexpr uint32_t KORD_SIVO_SR_BANK_SIZE = 0x43u;           // bank size in 4 KB units
constexpr uint16_t KORD_SIVO_SECOND_BANK_ACTIVE = 0x20u;
constexpr uint32_t KORD_SIVO_BANK_UNIT_BYTES = 4096u;
constexpr uint32_t KORD_SIVO_BOARD_POWER_LIMIT_WORD = 13u;   // high byte, half-watts

constexpr uint16_t KORD_SIVO_TLV_TX_BALANCING = 0x14Bu;
constexpr uint16_t KORD_SIVO_TX_BALANCING_ENABLED = 0x10u;   // bit of data word 0
constexpr uint16_t KORD_SIVO_TLV_CAGE_POWER = 0x153u;        // one override word per cage
constexpr uint16_t KORD_SIVO_CAGE_POWER_MASK = 0x00FFu;
constexpr uint16_t KORD_SIVO_CAGE_OVERRIDE = 0x0100u;
constexpr uint16_t KORD_SIVO_CAGE_KEPT_BITS = 0xFE00u;

constexpr uint16_t KORD_SIVO_FEATURE_SIOV_FIRST = 21u;
constexpr uint16_t KORD_SIVO_FEATURE_SIOV_SECOND = 25u;

// A feature-configuration field as the access layer exchanges it: three
// 16-bit words, field ID, field options (0) and value.
constexpr uint32_t KORD_FEATURE_FIELD_WORDS = 3u;
constexpr uint32_t KORD_FEATURE_FIELD_ID = 0u;
constexpr uint32_t KORD_FEATURE_FIELD_VALUE = 2u;

// The word address of the device's PFA area.
KORD_STATUS _KordGetPfaOffset(KORD_DEVICE *Device, uint16_t *PfaAddress);
// A word of the device's active NVM bank read from flash.
KORD_STATUS _KordSivoReadNvmBank16(KORD_DEVICE *Device, uint32_t Address, uint16_t *Value);
