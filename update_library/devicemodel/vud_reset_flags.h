// The reset-flag words of devices and functions: which resets an update
// leaves due.
#pragma once

#include <cstdint>

// Bits of a device's (or a function's) reset-flags word.
#define VUD_RESET_FLAG_PHY 0x01u
#define VUD_RESET_FLAG_HICR 0x02u
#define VUD_RESET_FLAG_BMC 0x04u
#define VUD_RESET_FLAG_REBOOT 0x08u
#define VUD_RESET_FLAG_DOUBLE_REBOOT 0x10u
#define VUD_RESET_FLAG_POWER 0x20u
#define VUD_RESET_FLAG_DELAYED_REBOOT 0x40u

// Adds the bits to the word; a null word is logged and changes nothing.
void VudSetResetFlag(uint32_t *Word, uint32_t Bits);
// Clears the bits of the word; a null word is logged and changes nothing.
void VudUnsetResetFlag(uint32_t *Word, uint32_t Bits);
// Whether any of the bits is set in the word.
bool VudIsResetFlagSet(uint32_t Word, uint32_t Bits);
