// Registers, bits and limits the Q36 generation's files share.
#pragma once

#include <cstdint>

#include "kepdebugcategories.h"
#include "kepos_debug.h"

#include "fumo_api.h"

namespace fumo_q36 {

// It is inline because several source files include this header; a plain definition would then be
// defined more than once at link time.
inline void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

constexpr uint32_t kCtrl = 0x00000;
constexpr uint32_t kCtrlSetLinkUp = 0x00000040;       // bit 6
constexpr uint32_t kCtrlFullDuplex = 0x00000001;      // bit 0
// Both speed bits are cleared together when the copper link is set up.
constexpr uint32_t kCtrlSpeedBits = 0x00001800;       // bits 12-11
constexpr uint32_t kCtrlGlobalReset = 0x04000000;     // bit 26
constexpr uint32_t kCtrlBit29 = 0x20000000;
constexpr uint32_t kStatus = 0x00008;
constexpr uint32_t kStatusLinkUp = 0x00000002;
constexpr uint32_t kEecd = 0x00010;
constexpr uint32_t kEecdAddressWidth = 0x00000400;    // bit 10: 16 address bits
// The field is a power of two less 6: EECD bits 0x1800 give 3, hence 2^(3 + 6) = 512 words.
constexpr uint32_t kEecdSizeShift = 11;               // bits 14-11
constexpr uint32_t kEecdSizeMask = 0x00007800;
// The test has to compare the masked value with this whole constant, since one of the two bits
// alone does not mean a flash-backed NVM.
constexpr uint32_t kEecdFlashBacked = 0x00018000;     // bits 16 and 15 both set
// Software sets the bit to start a commit and then polls until it reads as zero.
constexpr uint32_t kEecdFlashUpdate = 0x00080000;     // bit 19: flash commit
constexpr uint32_t kEecdBit20 = 0x00100000;
constexpr uint32_t kEecdReqGnt = 0x000000C0;          // bits 7-6
constexpr uint32_t kCtrlExt = 0x00018;
constexpr uint32_t kCtrlExtEeReset = 0x00002000;      // bit 13
constexpr uint32_t kCtrlExtBit19 = 0x00080000;
constexpr uint32_t kCtrlExtBit22 = 0x00400000;
constexpr uint32_t kCtrlExtBit23 = 0x00800000;
constexpr uint32_t kSerdesControl = 0x00024;
constexpr uint32_t kSerdesControlValue = 0x400;
constexpr uint32_t kIcr = 0x000C0;
constexpr uint32_t kImc = 0x000D8;
constexpr uint32_t kRctl = 0x00100;
constexpr uint32_t kTxcw = 0x00178;
constexpr uint32_t kTxcwAutoneg = 0x80000000;          // bit 31
constexpr uint32_t kRxcw = 0x00180;
constexpr uint32_t kRxcwInvalid = 0x08000000;          // bit 27
constexpr uint32_t kRxcwOrderedSets = 0x20000000;      // bit 29: /C/
// Synchronized alone is not enough for the SerDes state machine: it runs only while kRxcwInvalid
// is clear as well.
constexpr uint32_t kRxcwSynchronized = 0x40000000;     // bit 30
constexpr uint32_t kTctl = 0x00400;
constexpr uint32_t kTctlEnable = 0x00000002;          // bit 1
constexpr uint32_t kTctlBit28 = 0x10000000;
constexpr uint32_t kLedctl = 0x00E00;
constexpr uint32_t kExtcnfCtrl = 0x00F00;
constexpr uint32_t kExtcnfCtrlMdioSwOwnership = 0x00000020; // bit 5
constexpr uint32_t kPhyCtrl = 0x00F10;
constexpr uint32_t kPhyCtrlD0Lplu = 0x00000002;        // bit 1
constexpr uint32_t kPhyCtrlD3Lplu = 0x00000004;        // bit 2
constexpr uint32_t kEemngctl = 0x01010;
constexpr uint32_t kEemngctlCfgDone = 0x00040000;      // bit 18
constexpr uint32_t kFlop = 0x0103C;                    // flash opcode
// The opcode sits in bits 15-8, so a register value of 0xDB00 shifted right by 8 and masked with
// 0xFF yields 0xDB.
constexpr uint32_t kFlopOpcodeShift = 8;
constexpr uint32_t kFlopOpcodeDb = 0xDB;
constexpr uint32_t kReg1100 = 0x01100;
constexpr uint32_t kTxdctl0 = 0x03828;
constexpr uint32_t kTxdctl1 = 0x03928;
constexpr uint32_t kTxdctlBit22 = 0x00400000;
// The bits of kTxdctlSet (24, 22 and 16) all lie inside this mask, so clearing with it and then
// OR-ing the value sets the covered bits to exactly that value.
constexpr uint32_t kTxdctlClear = 0x017F0000;           // bits 22-16 and 24
constexpr uint32_t kTxdctlSet = 0x01410000;
constexpr uint32_t kTarc0 = 0x03840;
constexpr uint32_t kTarc1 = 0x03940;
constexpr uint32_t kReg5008 = 0x05008;
constexpr uint32_t kReg5008Bits = 0x00030000;           // bits 17-16
constexpr uint32_t kMta = 0x05200;
constexpr uint32_t kMtaEntries = 128;
constexpr uint32_t kVfta = 0x05600;
constexpr uint32_t kVftaEntries = 128;
constexpr uint32_t kGcr = 0x05B00;
constexpr uint32_t kGcrBit22 = 0x00400000;
constexpr uint32_t kGcrBit27 = 0x08000000;
constexpr uint32_t kSwsm = 0x05B50;
// SMBI is the first of the two semaphore stages and SWESMBI the second.
constexpr uint32_t kSwsmSmbi = 0x00000001;
constexpr uint32_t kSwsmSwesmbi = 0x00000002;
constexpr uint32_t kFwsm = 0x05B54;
// The mask is applied without a shift, so the result is only meaningful as zero or non-zero unless
// it is shifted right by 1.
constexpr uint32_t kFwsmModeMask = 0x0000000E;          // bits 3-1
constexpr uint32_t kFirstPortMark = 0x05B58;
constexpr uint32_t kFirstPortMarkBit = 0x00000002;
constexpr uint32_t kReg5B64 = 0x05B64;
constexpr uint32_t kHicr = 0x08F00;
// Step 1 is written before step 2, with a flush between them, ahead of a flash commit.
constexpr uint32_t kHicrFlashStep1 = 0x40;
constexpr uint32_t kHicrFlashStep2 = 0x80;

constexpr uint32_t kPollDelayUs = 50;                   // inter-port semaphore
constexpr uint32_t kMdioTries = 10;
constexpr uint32_t kMdioDelayMs = 2;
// With a 1 ms pause per try this bounds one wait for the flash to about two seconds.
constexpr uint32_t kFlashCommitTries = 2000;
// Also polled at 1 ms intervals, which makes about 100 ms.
constexpr uint32_t kCfgDoneTries = 100;

}  // namespace fumo_q36
