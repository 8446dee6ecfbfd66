// Registers and bits of the server chipset LAN MAC that its source files share.
#pragma once

#include <cstdint>

namespace fumo_q66lan_regs {

constexpr uint32_t kCtrl = 0x00000;
constexpr uint32_t kCtrlSetLinkUp = 0x00000040;
constexpr uint32_t kCtrlForcedSpeedDuplex = 0x00001800;  // bits 12-11
constexpr uint32_t kCtrlReset = 0x04000000;
constexpr uint32_t kEecd = 0x00010;
constexpr uint32_t kEecdAddressBits16 = 0x00000400;      // bit 10
constexpr uint32_t kEecdSizeShift = 11;                  // bits 14-11
constexpr uint32_t kEecdSizeMask = 0x0000000F;
constexpr uint32_t kCtrlExt = 0x00018;
constexpr uint32_t kCtrlExtLinkMode = 0x00C00000;        // bits 23-22
constexpr uint32_t kIcr = 0x000C0;
constexpr uint32_t kImc = 0x000D8;
constexpr uint32_t kAllInterrupts = 0xFFFFFFFF;
constexpr uint32_t kRctl = 0x00100;
constexpr uint32_t kTctl = 0x00400;
constexpr uint32_t kTctlPadShortPackets = 0x00000008;
constexpr uint32_t kTctlMultipleRequests = 0x10000000;   // bit 28
constexpr uint32_t kTctlRetransmitOnLateCollision = 0x01000000; // bit 24
constexpr uint32_t kTctlExt = 0x00404;
constexpr uint32_t kTctlExtColdMask = 0x000FFC00;        // bits 19-10
constexpr uint32_t kTctlExtCold = 0x00010000;            // field value 64
constexpr uint32_t kTipg = 0x00410;
constexpr uint32_t kTipgIpgtMask = 0x000003FF;           // bits 9-0
constexpr uint32_t kTipgIpgt1000 = 8;
constexpr uint32_t kTipgIpgt10100 = 9;
constexpr uint32_t kEemngctl = 0x01010;
constexpr uint32_t kEemngctlCfgDonePort0 = 0x00040000;   // bit 18
constexpr uint32_t kEemngctlCfgDonePort1 = 0x00080000;   // bit 19
constexpr uint32_t kTxdctl0 = 0x03828;
constexpr uint32_t kTxdctl1 = 0x03928;
constexpr uint32_t kTxdctlBit22 = 0x00400000;
constexpr uint32_t kTxdctlWritebackMask = 0x017F0000;    // bits 22-16 and 24
constexpr uint32_t kTxdctlWriteback = 0x01410000;
constexpr uint32_t kTarc0 = 0x03840;
constexpr uint32_t kTarc0Bits30To27 = 0x78000000;
constexpr uint32_t kTarc0Bit20 = 0x00100000;
constexpr uint32_t kTarc1 = 0x03940;
constexpr uint32_t kTarc1Bit28 = 0x10000000;
constexpr uint32_t kReg5008 = 0x05008;
constexpr uint32_t kReg5008Bits17To16 = 0x00030000;
constexpr uint32_t kMta = 0x05200;
constexpr uint32_t kReg5F04 = 0x05F04;
constexpr uint32_t kReg5F04Bit20 = 0x00100000;
constexpr uint32_t kFwsm = 0x05B54;
constexpr uint32_t kFwsmModeMask = 0x0000000E;           // bits 3-1

// Trallow interconnect registers and bits.
constexpr uint32_t kTrlw0 = 0;
constexpr uint16_t kTrlw0Value = 0x0808;
constexpr uint32_t kTrlw2 = 2;
constexpr uint16_t kTrlw2Bit4 = 0x0010;
constexpr uint32_t kTrlw4 = 4;
constexpr uint16_t kTrlw4Value = 0xFFFF;
constexpr uint32_t kTrlwLoopback = 9;
constexpr uint16_t kTrlwFarEndLoopbackOff = 0x0200;      // bit 9
constexpr uint16_t kTrlw9Bits5To0 = 0x003F;
constexpr uint32_t kTrlw16 = 16;
constexpr uint16_t kTrlw16TenHundred = 0x0004;
constexpr uint16_t kTrlw16Gigabit = 0;
constexpr uint32_t kTrlw31 = 31;
constexpr uint16_t kTrlw31Bit13 = 0x2000;
constexpr uint16_t kTrlw31PageCheckMask = 0x000C;        // bits 3-2
constexpr uint16_t kTrlw31PageCheckOff = 0x0004;         // 01: no page-select check

} // namespace fumo_q66lan_regs
