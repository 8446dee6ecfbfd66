// Registers and bits of the generic MAC routines (fumo_mac*.cpp), named once
// for all of them.
#pragma once

#include <cstdint>

namespace fumo_mac_regs {

// Device control and its bits.
constexpr uint32_t kCtrl = 0x00000;
constexpr uint32_t kCtrlFullDuplex = 0x00000001;
constexpr uint32_t kCtrlPrimaryDisable = 0x00000004;  // PCI Express bus-primary requests off
constexpr uint32_t kCtrlLinkReset = 0x00000008;
constexpr uint32_t kCtrlSetLinkUp = 0x00000040;       // link forced up
constexpr uint32_t kCtrlSwdPin0 = 0x00040000;
constexpr uint32_t kCtrlSwdPin1 = 0x00080000;         // signal detect on fiber
constexpr uint32_t kCtrlSwdPio0 = 0x00400000;         // pin 0 is an output
constexpr uint32_t kCtrlRxFlowControl = 0x08000000;
constexpr uint32_t kCtrlTxFlowControl = 0x10000000;

// Device status and its bits.
constexpr uint32_t kStatus = 0x00008;
constexpr uint32_t kStatusFullDuplex = 0x00000001;
constexpr uint32_t kStatusLinkUp = 0x00000002;
constexpr uint32_t kStatusSpeed100 = 0x00000040;
constexpr uint32_t kStatusSpeed1000 = 0x00000080;
constexpr uint32_t kStatusBus66 = 0x00000800;
constexpr uint32_t kStatusBus64 = 0x00001000;
constexpr uint32_t kStatusPcixMode = 0x00002000;
constexpr uint32_t kStatusPcixSpeedMask = 0x0000C000;
constexpr uint32_t kStatusPcixSpeedShift = 14;
constexpr uint32_t kStatusPrimaryEnable = 0x00080000;  // bus-primary requests still pending
constexpr uint32_t kStatusSpeed2500 = 0x00400000;      // on the 2.5-gigabit MAC

constexpr uint32_t kEecd = 0x00010;
constexpr uint32_t kEecdAutoReadDone = 0x00000200;

// Flow control.
constexpr uint32_t kFcal = 0x00028;
constexpr uint32_t kFcah = 0x0002C;
constexpr uint32_t kFct = 0x00030;
constexpr uint32_t kFcttv = 0x00170;
constexpr uint32_t kFlowControlAddressLow = 0x00C28001;
constexpr uint32_t kFlowControlAddressHigh = 0x00000100;
constexpr uint32_t kFlowControlType = 0x00008808;

// Transmit and receive configuration words of the fiber/SerDes link.
constexpr uint32_t kTxcw = 0x00178;
constexpr uint32_t kTxcwAutoneg = 0x80000000;
constexpr uint32_t kRxcw = 0x00180;
constexpr uint32_t kRxcwInvalidCodeWords = 0x08000000;
constexpr uint32_t kRxcwOrderedSets = 0x20000000;      // /C/ ordered sets received
constexpr uint32_t kRxcwSynchronized = 0x40000000;

constexpr uint32_t kImc = 0x000D8;                     // interrupt mask clear
constexpr uint32_t kAllInterrupts = 0xFFFFFFFF;
constexpr uint32_t kRctl = 0x00100;
constexpr uint32_t kTctl = 0x00400;
constexpr uint32_t kTctlEnable = 0x00000002;
constexpr uint32_t kTctlPadShortPackets = 0x00000008;
constexpr uint32_t kAit = 0x00458;                     // adaptive IFS throttle
constexpr uint32_t kLedctl = 0x00E00;

// PCS of the internal SerDes.
constexpr uint32_t kPcsControl = 0x04208;
constexpr uint32_t kPcsControlForceFlowControl = 0x00000080;
constexpr uint32_t kPcsStatus = 0x0420C;
constexpr uint32_t kPcsStatusAutonegComplete = 0x00010000;
constexpr uint32_t kPcsAdvertisement = 0x04218;
constexpr uint32_t kPcsPartnerAbility = 0x0421C;
constexpr uint32_t kPcsPause = 0x00000080;
constexpr uint32_t kPcsAsymmetricPause = 0x00000100;

constexpr uint32_t kMta = 0x05200;
constexpr uint32_t kSwsm = 0x05B50;
constexpr uint32_t kSwsmSmbi = 0x00000001;
constexpr uint32_t kSwsmSwesmbi = 0x00000002;
constexpr uint32_t kGcrNoSnoop = 0x05B00;
constexpr uint32_t kGcrNoSnoopMask = 0x0000003F;

// Copper PHY registers of flow-control resolution.
constexpr uint32_t kPhyStatus = 0x01;
constexpr uint16_t kPhyStatusAutonegComplete = 0x0020;
constexpr uint32_t kPhyAutonegAdvertisement = 0x04;
constexpr uint32_t kPhyPartnerAbility = 0x05;
constexpr uint16_t kPhyPause = 0x0400;
constexpr uint16_t kPhyAsymmetricPause = 0x0800;

} // namespace fumo_mac_regs
