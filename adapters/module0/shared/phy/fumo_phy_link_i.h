// Register numbers, bits, PHY types and identifiers shared by the copper
// link routines, and the small PHY access helpers they use.
#pragma once

#include <cstdint>

#include "fumo_api.h"
#include "fumo_hw.h"
#include "fumo_phy.h"

namespace fumo_link {

// Clause-22 registers.
constexpr uint32_t kPhyControl = 0;
constexpr uint32_t kPhyStatus = 1;
constexpr uint32_t kAutonegAdv = 4;
constexpr uint32_t kGigControl = 9;
constexpr uint32_t kGigStatus = 10;

// Control register bits.
constexpr uint16_t kCtrlReset = 0x8000;
constexpr uint16_t kCtrlLoopback = 0x4000;
constexpr uint16_t kCtrlSpeed100 = 0x2000;
constexpr uint16_t kCtrlAutonegEnable = 0x1000;
constexpr uint16_t kCtrlPowerDown = 0x0800;
constexpr uint16_t kCtrlRestartAutoneg = 0x0200;
constexpr uint16_t kCtrlFullDuplex = 0x0100;
constexpr uint16_t kCtrlSpeed1000 = 0x0040;

// Status register bits.
constexpr uint16_t kStatusLink = 0x0004;
constexpr uint16_t kStatusAutonegComplete = 0x0020;

// Advertisement register bits.
constexpr uint16_t kAdv10Half = 0x0020;
constexpr uint16_t kAdv10Full = 0x0040;
constexpr uint16_t kAdv100Half = 0x0080;
constexpr uint16_t kAdv100Full = 0x0100;
constexpr uint16_t kAdvSpeedMask = 0x01E0;
constexpr uint16_t kAdvPause = 0x0400;
constexpr uint16_t kAdvAsmDir = 0x0800;

// 1000BASE-T control bits.
constexpr uint16_t kGig1000Half = 0x0100;
constexpr uint16_t kGig1000Full = 0x0200;
constexpr uint16_t kGigMsAuto = 0x1000;    // clear: master/slave resolved automatically
constexpr uint16_t kGigMsMaster = 0x0800;

// 1000BASE-T status bits.
constexpr uint16_t kGigLocalRxOk = 0x2000;
constexpr uint16_t kGigRemoteRxOk = 0x1000;

// MMD register of device 7 that advertises 2500 Mb/s on the GPY PHY.
constexpr uint16_t kMmd2500Control = 0x20;
constexpr uint8_t kMmdAutonegDevice = 7;
constexpr uint16_t kMmd2500Full = 0x0080;

// Advertisement and forced-speed bits of the record.
constexpr uint16_t kAdv10HalfBit = 0x01;
constexpr uint16_t kAdv10FullBit = 0x02;
constexpr uint16_t kAdv100HalfBit = 0x04;
constexpr uint16_t kAdv100FullBit = 0x08;
constexpr uint16_t kAdv1000HalfBit = 0x10;
constexpr uint16_t kAdv1000FullBit = 0x20;
constexpr uint16_t kAdv2500HalfBit = 0x40;
constexpr uint16_t kAdv2500FullBit = 0x80;

// MDI settings of the record.
constexpr uint8_t kMdiAuto = 0;
constexpr uint8_t kMdiForced = 1;
constexpr uint8_t kMdiXForced = 2;
constexpr uint8_t kMdiAutoGigOnly = 3;

// Master/slave settings.
constexpr uint8_t kMsForceMaster = 1;
constexpr uint8_t kMsForceSlave = 2;
constexpr uint8_t kMsAuto = 3;

// Smart-speed settings.
constexpr uint8_t kSmartSpeedOn = 1;
constexpr uint8_t kSmartSpeedOff = 2;

// Undefined cable length and receiver status.
constexpr uint8_t kUndefined = 255;

// PHY types the routines tell apart.
constexpr uint32_t kPhyTypeM88 = 2;
constexpr uint32_t kPhyTypeKyt = 3;
constexpr uint32_t kPhyTypeKyt2 = 4;
constexpr uint32_t kPhyType5 = 5;
constexpr uint32_t kPhyTypeKyt3 = 6;
constexpr uint32_t kPhyType8 = 8;
constexpr uint32_t kPhyTypeZbt = 9;
constexpr uint32_t kPhyTypeQ63A = 11;
constexpr uint32_t kPhyTypeQ63B = 12;
constexpr uint32_t kPhyTypeQ63C = 13;
constexpr uint32_t kPhyType15 = 15;

// PHY identifiers of the per-identifier branches.
constexpr uint32_t kPhyIdGpy = FUMO_PHY_ID_GPY;
constexpr uint32_t kPhyIdInternal = FUMO_PHY_ID_M88_INTERNAL;   // cable length in registers 0x10 + address and 0x15 of page 7
constexpr uint32_t kPhyIdPage5 = FUMO_PHY_ID_M88_0C90;      // cable length in page 5 register 26
constexpr uint32_t kPhyIdPage7A = FUMO_PHY_ID_M88_0DC0;     // the four with the page-7 cable length
constexpr uint32_t kPhyIdPage7B = FUMO_PHY_ID_M88E1512;
constexpr uint32_t kPhyIdPage7C = FUMO_PHY_ID_M88_0DF0;
constexpr uint32_t kPhyIdPage7D = FUMO_PHY_ID_M88E1543;
constexpr uint32_t kPhyIdType8Rev2 = FUMO_PHY_ID_M88_0CC0;  // the second revision of PHY type 8
constexpr uint32_t kPhyIdType2Rev2 = FUMO_PHY_ID_M88_0C50;  // the type-2 PHY with its own register 20 value at revision 2
constexpr uint32_t kPhyIdPreSilicon = FUMO_PHY_ID_M88_INTERNAL; // needs register 24 set after reset on an FPGA device

// The newer PHYs of the m88 family (the GPY among them).
bool IsNewerM88(uint32_t phy_id);

// The MAC device control and status registers and their bits.
constexpr uint32_t kDeviceControl = 0x00000u;
constexpr uint32_t kCtrlFd = 0x00000001u;
constexpr uint32_t kCtrlSpeedMask = 0x00000300u;
constexpr uint32_t kCtrlSpeed100Mac = 0x00000100u;
constexpr uint32_t kCtrlAsde = 0x00000020u;
constexpr uint32_t kCtrlFrcSpd = 0x00000800u;
constexpr uint32_t kCtrlFrcDpx = 0x00001000u;
constexpr uint32_t kCtrlPhyRst = 0x80000000u;

// Register access through the record's PHY operations; -3 without one.
int32_t Read(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t Write(fumo_hw *hw, uint32_t offset, uint16_t data);
// Read, clear, set, write.
int32_t Modify(fumo_hw *hw, uint32_t offset, uint16_t clear, uint16_t set);
// Waits of usec microseconds, 1000 and more as whole milliseconds.
void WaitMicroseconds(uint32_t usec);
// The forced set-up's link waits: 20 probes 100 ms apart, the family's
// message when still down, and 20 more.
int32_t WaitForcedLink(fumo_hw *hw, const char *func, const char *waiting_message, const char *late_message);
// Sets the collision distance through the MAC operation when installed.
void SetCollisionDistance(fumo_hw *hw);

}  // namespace fumo_link
