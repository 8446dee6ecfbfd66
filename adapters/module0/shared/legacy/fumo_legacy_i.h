// Registers, bits and steps that the PCI/PCI-X generations (Q19, Q13, Q16
// and Q33: MAC types 2 to 12) share: the device control pins, the reset's
// quiescing of the MAC, the multicast table clear, the queue-0 transmit
// descriptor set-up, the extra clear-on-read statistics and the power-down
// that manageability can veto.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fumo_api.h"
#include "fumo_hw.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace fumo_legacy {

inline void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Device control (0x0) and its bits.
constexpr uint32_t kCtrl = 0x00000;
constexpr uint32_t kCtrlFullDuplex = 0x00000001;      // bit 0
constexpr uint32_t kCtrlLinkReset = 0x00000008;       // bit 3
constexpr uint32_t kCtrlSetLinkUp = 0x00000040;       // bit 6
constexpr uint32_t kCtrlInvertLoss = 0x00000080;      // bit 7: invert loss of signal
constexpr uint32_t kCtrlSpeed100 = 0x00000100;        // bit 8
constexpr uint32_t kCtrlSpeed1000 = 0x00000200;       // bit 9
constexpr uint32_t kCtrlSpeedBits = 0x00000300;       // bits 9-8
constexpr uint32_t kCtrlForceBits = 0x00001800;       // bits 12-11: force speed and duplex
constexpr uint32_t kCtrlNoSignal = 0x00080000;        // bit 19: the fiber optics see no signal
constexpr uint32_t kCtrlLedPin = 0x00040000;          // bit 18: software pin 0
constexpr uint32_t kCtrlLedPinOutput = 0x00400000;    // bit 22: its direction
constexpr uint32_t kCtrlMdioData = 0x00100000;        // bit 20: software pin 2
constexpr uint32_t kCtrlMdioClock = 0x00200000;       // bit 21: software pin 3
constexpr uint32_t kCtrlMdioDataOutput = 0x01000000;  // bit 24
constexpr uint32_t kCtrlMdioClockOutput = 0x02000000; // bit 25
constexpr uint32_t kCtrlGlobalReset = 0x04000000;     // bit 26
constexpr uint32_t kCtrlPhyReset = 0x80000000;        // bit 31
// The later revisions' duplicate of the control register (memory space).
constexpr uint32_t kCtrlDuplicate = 0x00004;
constexpr uint32_t kStatus = 0x00008;
constexpr uint32_t kStatusLinkUp = 0x00000002;
constexpr uint32_t kEecd = 0x00010;
constexpr uint32_t kCtrlExt = 0x00018;
constexpr uint32_t kVlanEtherType = 0x00038;
constexpr uint32_t kIcr = 0x000C0;
constexpr uint32_t kIcs = 0x000C8;
constexpr uint32_t kIms = 0x000D0;
constexpr uint32_t kImc = 0x000D8;
constexpr uint32_t kAllInterrupts = 0xFFFFFFFF;
constexpr uint32_t kRctl = 0x00100;
constexpr uint32_t kRctlStoreBadPackets = 0x00000004; // bit 2
constexpr uint32_t kTxcw = 0x00178;
constexpr uint32_t kTxcwAutoneg = 0x80000000;         // bit 31
constexpr uint32_t kRxcw = 0x00180;
constexpr uint32_t kRxcwOrderedSets = 0x20000000;     // bit 29: /C/ ordered sets
constexpr uint32_t kTctl = 0x00400;
constexpr uint32_t kTctlEnable = 0x00000002;          // bit 1
constexpr uint32_t kTctlPadShortPackets = 0x00000008;
constexpr uint32_t kLedctl = 0x00E00;
constexpr uint32_t kPba = 0x01000;                    // packet buffer allocation
constexpr uint32_t kTxdctl0 = 0x03828;
constexpr uint32_t kMta = 0x05200;
constexpr uint32_t kMtaEntries = 128;
constexpr uint32_t kVfta = 0x05600;
constexpr uint32_t kManc = 0x05820;
constexpr uint32_t kMancSmbusEnabled = 0x00000001;    // bit 0: manageability keeps the PHY up
constexpr uint32_t kMancArpEnabled = 0x00002000;      // bit 13: cleared after a reset

// The PHY these generations carry: address, reset time and advertisement mask.
constexpr uint32_t kPhyAddress = 1;
constexpr uint32_t kPhyResetDelayUs = 10000;
constexpr uint16_t kAutonegMask = 0x2F;
constexpr uint16_t kMulticastTableSize = 128;
constexpr uint16_t kReceiveAddresses = 15;

// The Microwire parts: bit delay, opcode bits, and the two sizes.
constexpr uint16_t kMicrowireDelayUs = 50;
constexpr uint16_t kMicrowireOpcodeBits = 3;
constexpr uint16_t kMicrowireSmallWords = 64;
constexpr uint16_t kMicrowireSmallAddressBits = 6;
constexpr uint16_t kMicrowireLargeWords = 256;
constexpr uint16_t kMicrowireLargeAddressBits = 8;

// Whether a device ID is one of a board list.
template <size_t N> bool Listed(const uint16_t (&ids)[N], uint16_t id)
{
    for (uint16_t listed : ids) {
        if (listed == id) {
            return true;
        }
    }
    return false;
}

// The MAC part every generation here shares: 128 multicast registers, 15
// receive addresses, the PCI bus facts, the generic multicast list and VLAN
// filter table.
void SetLegacyMacDefaults(fumo_hw *hw);

// A serial EEPROM's word access with the generic checksum and LED default;
// acquire and release are left as they are.
void SetEepromOps(fumo_hw *hw, int32_t (*read)(fumo_hw *, uint16_t, uint16_t, uint16_t *),
                  int32_t (*write)(fumo_hw *, uint16_t, uint16_t, uint16_t *));
// A Microwire NVM part of the given size (SetEepromOps with the Microwire
// protocol).
void SetMicrowireNvm(fumo_hw *hw, bool large);

// Step one of every reset: all interrupts masked, receiver off, transmitter
// off (padding kept), flushed.
void QuiesceForReset(fumo_hw *hw, const char *Function);
// "Zeroing the MTA" and the 128 multicast table registers to 0, each flushed.
void ZeroMulticastTable(fumo_hw *hw, const char *Function);
// Queue 0's transmit descriptor control: thresholds 1 and granularity 1.
void SetTransmitDescriptorControl(fumo_hw *hw);
// The generation's counters beyond the base set (clear on read); the Q19
// generation reads the first eighteen, the later ones three more.
void ClearLegacyCounters(fumo_hw *hw, bool WithManagementCounters);
// Powers the copper PHY down unless manageability (MANC bit 0) needs it.
void PowerDownUnlessManaged(fumo_hw *hw);
// The control register through the PCI I/O window; the write's status is
// not looked at (an adapter without an I/O base still resets "fine").
void WriteControlThroughIoWindow(fumo_hw *hw, uint32_t Value);

} // namespace fumo_legacy
