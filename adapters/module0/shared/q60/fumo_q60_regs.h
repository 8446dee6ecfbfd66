// Registers and bits of the server family's parameters, semaphores, reset,
// initialization and switch controls, shared by the family's source files.
#pragma once

#include <cstdint>

namespace fumo_q60_regs {

constexpr uint32_t kCtrl = 0x00000;
constexpr uint32_t kCtrlGlobalReset = 0x04000000;
constexpr uint32_t kCtrlDeviceReset = 0x20000000;
constexpr uint32_t kStatus = 0x00008;
constexpr uint32_t kStatusDeviceResetDone = 0x00100000;  // written 1 to clear
constexpr uint32_t kEecd = 0x00010;
constexpr uint32_t kEecdPresent = 0x00000100;
constexpr uint32_t kEecdBitBangErrors = 0x00038000;      // bits 15-17
constexpr uint32_t kEecdQ64BitBangError = 0x00008000;    // bit 15, written 1 to clear
constexpr uint32_t kEecdBitBangErrorClear = 0x00040000;  // bit 18
constexpr uint32_t kIcr = 0x000C0;
constexpr uint32_t kImc = 0x000D8;
constexpr uint32_t kAllInterrupts = 0xFFFFFFFF;
constexpr uint32_t kRctl = 0x00100;
constexpr uint32_t kRctlEnable = 0x00000002;
constexpr uint32_t kRctlStoreBadPackets = 0x00000004;
constexpr uint32_t kRctlLongPackets = 0x00000020;
constexpr uint32_t kTctl = 0x00400;
constexpr uint32_t kTctlPadShortPackets = 0x00000008;
constexpr uint32_t kTctlExt = 0x00404;
constexpr uint32_t kTctlExtColdMask = 0x000FFC00;        // bits 19-10
constexpr uint32_t kTctlExtColdShift = 10;
constexpr uint32_t kCollisionDistance = 0x3F;
constexpr uint32_t kMdicnfg = 0x00E04;
constexpr uint32_t kMdicnfgExternalMdio = 0x80000000;
constexpr uint32_t kMdicnfgSharedMdio = 0x40000000;
constexpr uint32_t kEemngctl = 0x01010;
constexpr uint32_t kEemngctlCfgDonePort0 = 0x00040000;   // bit 18 + PCI function
constexpr uint32_t kSwFwSync = 0x05B5C;
constexpr uint32_t kSwFwSyncFirmwareShift = 16;
constexpr uint32_t kFwsm = 0x05B54;
constexpr uint32_t kFwsmModeMask = 0x0000000E;           // bits 3-1
constexpr uint32_t kGcr = 0x05B00;                       // PCIe control
constexpr uint32_t kGcrCompletionTimeoutMask = 0x0000F000;  // bits 12-15
constexpr uint32_t kGcrCompletionTimeout10ms = 0x00001000;
constexpr uint32_t kGcrCapabilityVersion2 = 0x00040000;     // bit 18
constexpr uint32_t kGcrCompletionTimeoutResend = 0x00010000;  // bit 16
constexpr uint32_t kMta = 0x05200;
constexpr uint32_t kUta = 0x0A000;
constexpr uint32_t kVfta = 0x05600;
constexpr uint32_t kVftaEntries = 128;
constexpr uint32_t kVftaWriteRepeats = 10;
constexpr uint32_t kDtxswcQ61 = 0x03500;
constexpr uint32_t kTxswcQ73 = 0x05ACC;
constexpr uint32_t kSwitchAntiSpoofMask = 0x0000FFFF;
constexpr uint32_t kSwitchLoopback = 0x80000000;
constexpr uint32_t kVtCtl = 0x0581C;
constexpr uint32_t kVtCtlReplication = 0x40000000;
constexpr uint32_t kRfctl = 0x05008;
constexpr uint32_t kRfctlIpv6ExtensionDisable = 0x00010000;  // bit 16
constexpr uint32_t kRfctlLengthErrorCheck = 0x00040000;      // bit 18
constexpr uint32_t kRlpml = 0x05004;
constexpr uint32_t kManc = 0x05820;
constexpr uint32_t kMancReceiveTco = 0x00020000;             // bit 17
constexpr uint32_t kRxdctl0 = 0x02828;
constexpr uint32_t kRxdctlStride = 0x100;
constexpr uint32_t kRxdctlQueueEnable = 0x02000000;          // bit 25
constexpr uint32_t kRxQueues = 4;
constexpr uint32_t kRocStatistic = 0x040AC;
constexpr uint32_t kRncStatistic = 0x040A0;
constexpr uint32_t kMpcStatistic = 0x04010;
constexpr uint32_t kSerdesStatistic = 0x04228;

// NVM words.
constexpr uint16_t kNvmMdicnfgWordPort0 = 0x0024;
constexpr uint16_t kNvmMdicnfgWordStride = 0x0040;
constexpr uint16_t kNvmMdicnfgWordOtherPorts = 0x0064;
constexpr uint16_t kNvmMdicnfgExternalMdio = 0x0004;  // bit 2
constexpr uint16_t kNvmMdicnfgSharedMdio = 0x0008;    // bit 3

}  // namespace fumo_q60_regs
