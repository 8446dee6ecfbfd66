// The PFA area of a device's shadow RAM and the checks around it. The area
// starts at the word address P (shadow-RAM word 0x40): word P holds its
// length L in words (itself included), TLVs follow from P + 1, each
// {type, data word count N, N data words}, and the area ends before word
// P + L - 1 (in 16 bits). Also the check of an NVM pointer word and the
// firmware capability test of the 100-gigabit features.
#pragma once

#include <cstdint>

#include "kord_devices.h"

// Capability of the transmit scheduler topology, the only one the tool asks.
constexpr uint32_t KORD_CAPABILITY_TX_SCHED_TOPOLOGY = 0x85u;

// Bits of an NVM pointer word.
constexpr uint16_t KORD_NVM_POINTER_MASK = 0x7FFFu;
constexpr uint16_t KORD_NVM_POINTER_IN_SECTORS = 0x8000u;
constexpr uint32_t KORD_NVM_SECTOR_WORDS = 2048u;  // 4 KB

// Where the TLV of Type starts (its type word); 27 when the area has none.
KORD_STATUS _KordGetTlvOffset(KORD_DEVICE *Device, uint16_t PfaAddress, uint16_t Type, uint16_t *TlvAddress);
// Reads *Length data words of the TLV into Data (none when Data is null),
// then stores the TLV's data word count in *Length.
KORD_STATUS _KordReadTlv(KORD_DEVICE *Device, uint16_t PfaAddress, uint16_t Type, uint16_t *Data, uint16_t *Length);
// Rewrites the first Count data words of the TLV and makes Count its data
// word count; 28 when the TLV holds fewer than Count words.
KORD_STATUS _KordModifyTlv(KORD_DEVICE *Device, uint16_t PfaAddress, uint16_t Type, const uint16_t *Data,
                           uint16_t Count);
// Turns an NVM pointer word into a word address; 31 for 0 or 0x7FFF in its
// low 15 bits.
KORD_STATUS _KordValidateNvmPointer(uint32_t *Pointer);
// Whether the device's firmware reports the capability.
bool _KordIsCapabilitySet(KORD_DEVICE *Device, uint32_t Capability);
