// Registers, bits and PHY codes that the server family's media, PHY and link
// routines share (fumo_q60_phy.h).
#pragma once

#include <cstdint>

namespace fumo_q60_phy_regs {

// Device control.
constexpr uint32_t kCtrl = 0x00000;
constexpr uint32_t kCtrlFullDuplex = 0x00000001;
constexpr uint32_t kCtrlSetLinkUp = 0x00000040;
constexpr uint32_t kCtrlSpeed1000 = 0x00000200;
constexpr uint32_t kCtrlForceSpeed = 0x00000800;
constexpr uint32_t kCtrlForceDuplex = 0x00001000;
// Forced 1000 Mb/s full duplex with the link set up.
constexpr uint32_t kCtrlForced1000Full = kCtrlFullDuplex | kCtrlSpeed1000 | kCtrlForceSpeed | kCtrlForceDuplex;
// The two software-definable pins Q60 and Q61 drive on a SerDes link.
constexpr uint32_t kCtrlSerdesPinsQ60 = 0x000C0000;

// Device status: bits 13-12 = 01 is a 2.5 Gb/s link on Q74.
constexpr uint32_t kStatus = 0x00008;
constexpr uint32_t kStatusSpeedMask = 0x00003000;
constexpr uint32_t kStatusSpeed2500 = 0x00001000;

// Extended device control.
constexpr uint32_t kCtrlExt = 0x00018;
constexpr uint32_t kCtrlExtSdp3Data = 0x00000080;   // SFP laser off while set
constexpr uint32_t kCtrlExtLinkModeMask = 0x00C00000;
constexpr uint32_t kCtrlExtLinkModeCopper = 0x00000000;
constexpr uint32_t kCtrlExtLinkMode1000BaseKx = 0x00400000;
constexpr uint32_t kCtrlExtLinkModeSgmii = 0x00800000;
constexpr uint32_t kCtrlExtLinkModeSerdes = 0x00C00000;
constexpr uint32_t kCtrlExtI2cEnable = 0x02000000;

// MDI control (Q60, Q61) and MDI configuration (Q64 and later): the external
// MDIO destination and the PHY address.
constexpr uint32_t kMdic = 0x00020;
constexpr uint32_t kMdicnfg = 0x00E04;
constexpr uint32_t kMdioDestinationExternal = 0x80000000;
constexpr uint32_t kMdioPhyAddressMask = 0x03E00000;
constexpr uint32_t kMdioPhyAddressShift = 21;

// PHY power management.
constexpr uint32_t kPhpm = 0x00E14;
constexpr uint32_t kPhpmSmartPowerDown = 0x00000001;
constexpr uint32_t kPhpmD0Lplu = 0x00000002;
constexpr uint32_t kPhpmD3Lplu = 0x00000004;
constexpr uint32_t kPhpmGoLinkDisconnect = 0x00000020;

// SerDes and PCS.
constexpr uint32_t kSerdesCtrl = 0x00024;
constexpr uint32_t kSerdesCtrlValue = 0x00000400;
constexpr uint32_t kPcsCfg = 0x04200;
constexpr uint32_t kPcsCfgEnable = 0x00000008;
constexpr uint32_t kPcsLctl = 0x04208;
constexpr uint32_t kPcsLctlForceFcAndLink = 0x0000000C;
constexpr uint32_t kPcsLctlAutonegKeepMask = 0x000100B1;   // cleared for autonegotiation
constexpr uint32_t kPcsLctlAutonegEnableRestart = 0x00030000;
constexpr uint32_t kPcsLctlForcedLowKeep = 0x000000CE;
constexpr uint32_t kPcsLctlForcedSpeedAndLink = 0x00000090;
constexpr uint32_t kPcsLctlForcedHighClear = 0x000100FF;
constexpr uint32_t kPcsLctlAutonegTimeout = 0x00040000;   // cleared for SGMII
constexpr uint32_t kPcsLstat = 0x0420C;
constexpr uint32_t kPcsLstatLinkOk = 0x00000001;
constexpr uint32_t kPcsLstatSpeed100 = 0x00000002;
constexpr uint32_t kPcsLstatSpeed1000 = 0x00000004;
constexpr uint32_t kPcsLstatFullDuplex = 0x00000008;
constexpr uint32_t kPcsAnadv = 0x04218;
constexpr uint32_t kPcsAnadvPauseMask = 0x00000180;
constexpr uint32_t kPcsAnadvAsymmetricPause = 0x00000100;
constexpr uint32_t kPcsAnadvBothPause = 0x00000180;

// NVM word 3 and the bit that turns SerDes autonegotiation off (Q60, Q61).
constexpr uint16_t kNvmCompatibilityWord = 0x0003;
constexpr uint16_t kNvmCompatibilityNoSerdesAutoneg = 0x4000;

// SFP module bytes and their codes.
constexpr uint16_t kSfpIdentifierByte = 0;
constexpr uint16_t kSfpEthernetComplianceByte = 6;
constexpr uint8_t kSfpIdentifierGbic = 2;
constexpr uint8_t kSfpIdentifierSfp = 3;
constexpr uint8_t kSfpCompliance1000BaseSxLx = 0x03;
constexpr uint8_t kSfpCompliance1000BaseT = 0x08;
constexpr uint8_t kSfpCompliance100BaseFx = 0x20;

// PHY types the family installs.
constexpr uint32_t kPhyTypeM88 = 2;
constexpr uint32_t kPhyTypeKyt3 = 6;
constexpr uint32_t kPhyTypeQ64Internal = 13;
constexpr uint32_t kPhyTypeM88Internal = 15;

// PHY registers.
constexpr uint32_t kPhyIdHigh = 2;         // vendor half of the identifier
constexpr uint32_t kPhyStatus = 1;
constexpr uint16_t kPhyStatusLinkUp = 0x0004;
constexpr uint32_t kPhyM88Page = 22;       // m88 page select
constexpr uint16_t kPhyM88PageCopper = 0;
constexpr uint16_t kPhyM88PageFiber = 1;
constexpr uint16_t kPhyM88PageMacControl = 2;
constexpr uint32_t kPhyM88MacControl = 16;  // page 2: MAC-specific control 1
constexpr uint16_t kPhyM88ModeMask = 0x0380;
constexpr uint16_t kPhyM88ModeShift = 7;
constexpr uint32_t kPhyM88ExtendedControl = 27;
constexpr uint16_t kPhyM88SgmiiReset = 0x8084;
constexpr uint32_t kPhyKytPowerManagement = 25;
constexpr uint16_t kPhyKytD0Lplu = 0x0002;
constexpr uint32_t kPhyKytPortConfig = 16;
constexpr uint16_t kPhyKytSmartSpeed = 0x0080;
constexpr uint32_t kPhyEmiAddress = 16;
constexpr uint32_t kPhyEmiData = 17;

// The highest register the SGMII (I2C) road takes, plus one.
constexpr uint32_t kSgmiiRegisterLimit = 256;
// The PHY addresses an SGMII PHY may answer at.
constexpr uint32_t kSgmiiFirstPhyAddress = 1;
constexpr uint32_t kSgmiiLastPhyAddress = 7;

// Advertised speed sets that allow D3 low-power link-up on Q64.
constexpr uint16_t kAdvertiseAllSpeeds = 0x2F;
constexpr uint16_t kAdvertise10And100 = 0x0F;
constexpr uint16_t kAdvertise10Only = 0x03;

} // namespace fumo_q60_phy_regs
