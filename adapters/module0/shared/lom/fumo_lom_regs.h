// Registers, bits, PHY pages and device models of the LAN-on-motherboard
// MACs' MAC and PHY code (fumo_lom_mac*.cpp, fumo_lom_phy*.cpp), named once.
#pragma once

#include <cstdint>

#include "fumo_phy.h"

namespace fumo_lom_regs {

// ---- MAC registers ---------------------------------------------------------------------
constexpr uint32_t kCtrl = 0x00000;
constexpr uint32_t kCtrlFrcSpd = 0x00000800;      // bits 12-11: forced speed/duplex
constexpr uint32_t kCtrlFrcDpx = 0x00001000;
constexpr uint32_t kCtrlSlu = 0x00000040;         // set link up
constexpr uint32_t kCtrlSpeedBits = 0x00000300;   // the MAC's speed field
constexpr uint32_t kCtrlForceSpeed = 0x00000800;
constexpr uint32_t kCtrlLanPhyPcOverride = 0x00010000;
constexpr uint32_t kCtrlLanPhyPcValue = 0x00020000;
constexpr uint32_t kCtrlLanPhyPcBits = 0x00030000;
constexpr uint32_t kCtrlGioDisableAfterReset = 0x00080000;
constexpr uint32_t kCtrlReset = 0x04000000;
constexpr uint32_t kCtrlPhyReset = 0x80000000;

constexpr uint32_t kStatus = 0x00008;
constexpr uint32_t kStatusFullDuplex = 0x00000001;
constexpr uint32_t kStatusLinkUp = 0x00000002;
constexpr uint32_t kStatusLanInitDone = 0x00000200;
constexpr uint32_t kStatusPhyResetAsserted = 0x00000400;
constexpr uint32_t kStatusType19Clear = 0x80000000;

constexpr uint32_t kStrap = 0x0000C;
constexpr uint32_t kStrapSmbusAddressMask = 0x00FE0000;  // bits 23-17
constexpr uint32_t kStrapSmbusAddressShift = 17;
constexpr uint32_t kStrapSmbusFrequencyMask = 0x00003000;  // bits 13-12
constexpr uint32_t kStrapSmbusFrequencyShift = 12;

constexpr uint32_t kExtension10 = 0x00010;  // EECD on MAC types 19 and 20
constexpr uint32_t kEecdBankDetectMask = 0x00000100;  // bit 8: set when the NVM tells the bank
constexpr uint32_t kExtension10K1Bits = 0x00000300;
constexpr uint32_t kExtension10Bit8 = 0x00000100;
constexpr uint32_t kExtension10Bit9 = 0x00000200;
constexpr uint32_t kExtension10Bit31 = 0x80000000;
constexpr uint32_t kCtrlExt = 0x00018;
constexpr uint32_t kCtrlExtLpcd = 0x00000004;          // LANPHYPC done
constexpr uint32_t kCtrlExtForceSmbus = 0x00000800;
constexpr uint32_t kCtrlExtSpeedBypass = 0x00008000;
constexpr uint32_t kCtrlExtBit17 = 0x00020000;
constexpr uint32_t kCtrlExtDmaDynamicClock = 0x00400000;
constexpr uint32_t kCtrlExtBits22Up = 0x00500000;
constexpr uint32_t kReg24 = 0x00024;
constexpr uint32_t kReg24LowBits = 0x00000007;
constexpr uint32_t kReg28 = 0x00028;
constexpr uint32_t kReg28LcdMaskLate = 0x08000000;     // bit 27
constexpr uint32_t kReg28LcdMaskEarly = 0x00000001;    // bit 0
constexpr uint32_t kReg3C = 0x0003C;
constexpr uint32_t kReg3CKeep = 0xF3FFFFFF;
constexpr uint32_t kReg3CSet = 0x08000000;

constexpr uint32_t kIcr = 0x000C0;
constexpr uint32_t kImc = 0x000D8;
constexpr uint32_t kAllInterrupts = 0xFFFFFFFF;
constexpr uint32_t kObffControl = 0x000F0;
constexpr uint32_t kObffControlEnable = 0x00001001;
constexpr uint32_t kObffThreshold = 0x000F4;
constexpr uint32_t kObffThresholdMask = 0x0000001F;
constexpr uint32_t kLtrValue = 0x000F8;
constexpr uint32_t kLtrRequirement = 0x40000000;       // bit 30
constexpr uint32_t kLtrSnoopAndNoSnoop = 0x80008000;   // bits 31 and 15
constexpr uint32_t kRctl = 0x00100;
constexpr uint32_t kRctlSecrc = 0x04000000;            // bit 26
constexpr uint32_t kFcttv = 0x00170;
constexpr uint32_t kTctl = 0x00400;
constexpr uint32_t kTctlPadShortPackets = 0x00000008;
constexpr uint32_t kTctlBit28 = 0x10000000;
constexpr uint32_t kTipg = 0x00410;
constexpr uint32_t kTipgIpgtMask = 0x000003FF;
constexpr uint32_t kLedctl = 0x00E00;
constexpr uint32_t kExtcnfCtrl = 0x00F00;
constexpr uint32_t kExtcnfSwFlag = 0x00000020;
constexpr uint32_t kExtcnfGatePhyCfg = 0x00000080;
constexpr uint32_t kExtcnfOemWriteEnable = 0x00000008;
constexpr uint32_t kExtcnfLcdWriteEnable = 0x00000001;
constexpr uint32_t kExtcnfPointerMask = 0x0FFF0000;    // bits 27-16
constexpr uint32_t kExtcnfPointerShift = 16;
constexpr uint32_t kExtcnfSize = 0x00F08;
constexpr uint32_t kExtcnfSizeLengthMask = 0x00FF0000; // bits 23-16
constexpr uint32_t kExtcnfSizeLengthShift = 16;
constexpr uint32_t kPhyCtrl = 0x00F10;
constexpr uint32_t kPhyCtrlD0Lplu = 0x00000002;
constexpr uint32_t kPhyCtrlNonD0Lplu = 0x00000004;
constexpr uint32_t kPhyCtrlNonD0GbeDisable = 0x00000008;
constexpr uint32_t kPhyCtrlGbeDisable = 0x00000040;
constexpr uint32_t kReg0F18 = 0x00F18;
constexpr uint32_t kPba = 0x01000;
constexpr uint32_t kPbaRxMask = 0x0000FFFF;
constexpr uint32_t kPbs = 0x01008;
constexpr uint32_t kReg100C = 0x0100C;
constexpr uint32_t kReg3004 = 0x03004;
constexpr uint32_t kReg3004Bits = 0x00050000;
constexpr uint32_t kTxdctl0 = 0x03828;
constexpr uint32_t kTxdctl1 = 0x03928;
constexpr uint32_t kTxdctlKeep = 0xFEC0FFC0;
constexpr uint32_t kTxdctlSet = 0x0101001F;
constexpr uint32_t kTxdctlCount = 0x00400000;
constexpr uint32_t kTarc0 = 0x03840;
constexpr uint32_t kTarc1 = 0x03940;
constexpr uint32_t kTarc1Bit28 = 0x10000000;
constexpr uint32_t kRfctl = 0x05008;
constexpr uint32_t kMta = 0x05200;
constexpr uint32_t kRal = 0x05400;
constexpr uint32_t kRah = 0x05404;
constexpr uint32_t kRahValid = 0x80000000;
constexpr uint32_t kShral = 0x05438;
constexpr uint32_t kFwsm = 0x05B54;
constexpr uint32_t kFwsmFwValid = 0x00008000;
constexpr uint32_t kFwsmResetAllowed = 0x00000040;     // PHY reset not blocked
constexpr uint32_t kFwsmRarLockMask = 0x00000380;      // bits 9-7
constexpr uint32_t kFwsmRarLockShift = 7;
constexpr uint32_t kFwsmMngModeMaskEarly = 0x0000800E;
constexpr uint32_t kFwsmMngModeMaskLate = 0x00008004;
constexpr uint32_t kFwsmMngModeValue = 0x00008004;
constexpr uint32_t kReg5F04 = 0x05F04;
constexpr uint32_t kReg5F04JumboClear = 0x00004000;
constexpr uint32_t kReg5F04JumboSet = 0x00038000;
constexpr uint32_t kReg5F04JumboOffMask = 0x0003C000;
constexpr uint32_t kReg5F04Bit12 = 0x00001000;
constexpr uint32_t kFcrtv = 0x05F40;
constexpr uint32_t kRaiCrc = 0x05F50;
constexpr uint32_t kRaiCrcVoglanValue = 0x65656565;

// ---- PHY registers (paged addresses) -------------------------------------------------
constexpr uint32_t Paged(uint32_t page, uint32_t reg) { return fumo_phy_paged_address(page, reg); }
constexpr uint32_t kPhyControlReg = 0;
constexpr uint32_t kPhyPartnerBasePage = 5;
constexpr uint16_t kPhyPartner100Full = 0x0100;
constexpr uint32_t kPhyEmiAddress = 16;
constexpr uint32_t kPhyEmiData = 17;
constexpr uint32_t kPhyReg17 = 17;
constexpr uint32_t kPhyReg26 = 26;
constexpr uint32_t kPhyPageSelect = 31;
constexpr uint32_t kLedConfig = Paged(768, 30);
constexpr uint32_t kOemBits = Paged(768, 25);
constexpr uint16_t kOemGbeDisable = 0x0040;
constexpr uint16_t kOemLplu = 0x0004;
constexpr uint16_t kOemRestartAn = 0x0400;
constexpr uint32_t kSmbusAddressReg = Paged(768, 26);
constexpr uint16_t kSmbusAddressMask = 0x007F;
constexpr uint16_t kSmbusAddressValid = 0x0080;
constexpr uint16_t kSmbusAddressPec = 0x0200;
constexpr uint16_t kSmbusFrequencyLow = 0x0100;
constexpr uint16_t kSmbusFrequencyHigh = 0x1000;
constexpr uint32_t kPortGeneralConfig = Paged(769, 16);
constexpr uint16_t kMdioSlowMode = 0x0400;
constexpr uint16_t kJumboBit13 = 0x2000;
constexpr uint32_t kPortControl769_17 = Paged(769, 17);
constexpr uint16_t kBit4 = 0x0010;
constexpr uint32_t kPhyCtrl769_20 = Paged(769, 20);
constexpr uint16_t kBit14 = 0x4000;
constexpr uint32_t kLockedAccess = Paged(769, 23);
constexpr uint32_t kReg769_25 = Paged(769, 25);
constexpr uint32_t kPauseTimeReg = Paged(769, 27);
constexpr uint32_t kReg769_28 = Paged(769, 28);
constexpr uint32_t kReg770_16 = Paged(770, 16);
constexpr uint32_t kReg770_17 = Paged(770, 17);
constexpr uint32_t kReg770_18 = Paged(770, 18);
constexpr uint32_t kReg770_19 = Paged(770, 19);
constexpr uint32_t kLpiControl = Paged(772, 20);
constexpr uint32_t kReg772_18 = Paged(772, 18);
constexpr uint32_t kReg772_26 = Paged(772, 26);
constexpr uint32_t kReg772_28 = Paged(772, 28);
constexpr uint32_t kReg772_29 = Paged(772, 29);
constexpr uint32_t kReg776_18 = Paged(776, 18);
constexpr uint32_t kReg776_20 = Paged(776, 20);
constexpr uint32_t kReg776_23 = Paged(776, 23);
constexpr uint32_t kStatsPage = 778;
constexpr uint32_t kReg2_30 = Paged(2, 30);
constexpr uint32_t kReg3_9 = Paged(3, 9);
constexpr uint32_t kWakeupPage = 800;

// ---- Trallow registers ----------------------------------------------------------------
constexpr uint32_t kTrlwReg1 = 1;
constexpr uint32_t kTrlwReg3 = 3;
constexpr uint16_t kTrlwDownshiftBit = 0x1000;
constexpr uint32_t kTrlwReg4 = 4;
constexpr uint32_t kTrlwK1 = 7;
constexpr uint16_t kTrlwK1Enable = 0x0002;
constexpr uint32_t kTrlwReg9 = 9;
constexpr uint32_t kTrlwReg16 = 16;

// ---- EMI registers --------------------------------------------------------------------
constexpr uint16_t kEmiVog2Emi = 0x3412;
constexpr uint16_t kEmiLateEmi = 0xB20C;
constexpr uint16_t kEmiZbt0887 = 0x0887;
constexpr uint16_t kEmiBrn084F = 0x084F;
constexpr uint16_t kEmiBrn2411 = 0x2411;
constexpr uint16_t kEmiVog2_4805 = 0x4805;
constexpr uint16_t kEmiEeeAdvType11 = 0x040E;
constexpr uint16_t kEmiEeeAdvType12 = 0x8001;
constexpr uint16_t kEmiPcsStatusType11 = 0x182E;
constexpr uint16_t kEmiPcsStatusType12 = 0x9401;
constexpr uint16_t kEmi4412 = 0x4412;

// ---- Device models (PCI device IDs) ---------------------------------------------------
// The FPGA platforms of the first LOM generations: no flash controller of
// their own, no identification LEDs.
constexpr uint16_t kPreSiliconDeviceIds[] = {0x1E26, 0x1E3B};
// The first generation's boards whose LCD configuration is enabled by bit 0
// of register 0x28 instead of bit 27.
constexpr uint16_t kLcdMaskBit0DeviceIds[] = {0x1E24, 0x1E25};
// The VOG board that needs the ZBT PHY tuning after every PHY reset.
constexpr uint16_t kZbtTuningDeviceId = 0x1E55;
// The two pairs of later boards that run the K1 link-power workaround.
constexpr uint16_t kK1LinkPowerDeviceIds[] = {0x1E74, 0x1E75, 0x1E86, 0x1E87};

// ---- Waits and counts ----------------------------------------------------------------
constexpr uint32_t kSwFlagFreeReads = 100;
constexpr uint32_t kSwFlagSetReads = 1000;
constexpr uint32_t kResetBlockReads = 31;
constexpr uint32_t kResetBlockDelayMs = 10;
constexpr uint32_t kLanInitDoneReads = 1500;
constexpr uint32_t kLanInitDoneDelayUs = 100;

} // namespace fumo_lom_regs
