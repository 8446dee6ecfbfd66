// The PHY-type vocabulary of the 100-gigabit shared code: the link speed of
// a PHY type, the PHY types of a set of speeds and the link-speed table.
#pragma once

#include <cstdint>

// Link speed bits (16-bit).
constexpr uint16_t SIVO_AQ_LINK_SPEED_100MB = 0x0002;
constexpr uint16_t SIVO_AQ_LINK_SPEED_1000MB = 0x0004;
constexpr uint16_t SIVO_AQ_LINK_SPEED_2500MB = 0x0008;
constexpr uint16_t SIVO_AQ_LINK_SPEED_5GB = 0x0010;
constexpr uint16_t SIVO_AQ_LINK_SPEED_10GB = 0x0020;
constexpr uint16_t SIVO_AQ_LINK_SPEED_25GB = 0x0080;
constexpr uint16_t SIVO_AQ_LINK_SPEED_40GB = 0x0100;
constexpr uint16_t SIVO_AQ_LINK_SPEED_50GB = 0x0200;
constexpr uint16_t SIVO_AQ_LINK_SPEED_100GB = 0x0400;
constexpr uint16_t SIVO_AQ_LINK_SPEED_200GB = 0x0800;
constexpr uint16_t SIVO_AQ_LINK_SPEED_UNKNOWN = 0x8000;

// The speed of the one PHY type set in the two words; anything else (no bit
// or more than one) is undetermined.
uint16_t sivo_phy_type_to_link_speed(uint64_t phy_type_low, uint64_t phy_type_high);
// Sets every PHY type bit whose speed is in speeds.
void sivo_phy_types_for_speeds(uint16_t speeds, uint64_t *phy_type_low, uint64_t *phy_type_high);
// Mb/s of index 0-11 of the link-speed bits; 0 for any other index.
uint32_t sivo_link_speed_mbps(uint32_t index);
