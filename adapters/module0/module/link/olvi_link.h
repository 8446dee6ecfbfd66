// Link control and link state of the 1-gigabit module: the link settings
// the access layer keeps and their copy in the shared code's record, the
// link reset, the link state report, link capabilities and link modes, and
// the power features (K1, EEE, the jumbo-frame workaround, the flow-control
// timer, the PHY-reset-blocked bit).
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "olvi_i.h"

// Speed/duplex bits of the link settings and the link state.
#define OLVI_SPEED_10_HALF 0x1u
#define OLVI_SPEED_10_FULL 0x2u
#define OLVI_SPEED_100_HALF 0x4u
#define OLVI_SPEED_100_FULL 0x8u
#define OLVI_SPEED_1000_HALF 0x10u
#define OLVI_SPEED_1000_FULL 0x20u
#define OLVI_SPEED_2500_FULL 0x400u
#define OLVI_SPEED_MAXIMUM 0x80000000u     // external loopback only
#define OLVI_SPEED_NONE 0xFFFFFFFFu
#define OLVI_ADVERTISE_COPPER 0x2Fu
#define OLVI_ADVERTISE_COPPER_Q71 0x42Fu
#define OLVI_ADVERTISE_COPPER_Q71_TRALLOW 0x40Fu
// The shared-code record codes 2.5 Gb/s as 0x80.
#define OLVI_HW_ADVERTISE_Q71 0xAFu
#define OLVI_HW_ADVERTISE_Q71_TRALLOW 0x8Fu

// Loopback modes of the settings and the state.
#define OLVI_LOOPBACK_NONE 0u
#define OLVI_LOOPBACK_MAC 1u
#define OLVI_LOOPBACK_PHY 2u
#define OLVI_LOOPBACK_TRANSCEIVER 3u
#define OLVI_LOOPBACK_EXTERNAL 4u
#define OLVI_LOOPBACK_MPHY 5u
#define OLVI_LOOPBACK_UNCHANGED 0xFFFFu

#define OLVI_LINK_SETTINGS_SIZE 36u

// Link mode codes.
#define OLVI_LINK_MODE_UNKNOWN 0u
#define OLVI_LINK_MODE_COPPER 2u
#define OLVI_LINK_MODE_SGMII 3u
#define OLVI_LINK_MODE_SERDES 4u
#define OLVI_LINK_MODE_1000BASE_KX 5u
#define OLVI_LINK_MODE_2500BASE_KX 26u

// The settings' wait-for-link flag (the record's first reserved word).
inline uint32_t &OlviWaitForLink(KEP_LINK_SETTINGS &Settings) { return Settings.Reserved0; }

// ---- Link settings --------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviSetDefaultLinkSettings(KEP_ADAPTER_STRUCTURE *Adapter, KEP_LINK_SETTINGS *Settings);
void _KepOlviApplyLinkSettings(const KEP_LINK_SETTINGS *Settings, KEP_OLVI_ADAPTER_INTERFACE *Interface);
uint32_t _KepOlviReadBackLinkSettings(const KEP_OLVI_ADAPTER_INTERFACE *Interface, KEP_LINK_SETTINGS *Settings);
uint32_t _KepOlviReadForcedSpeedDuplex(const KEP_OLVI_ADAPTER_INTERFACE *Interface, KEP_LINK_SETTINGS *Settings);
[[nodiscard]] KEP_STATUS _KepOlviGetLinkSettings(KEP_ADAPTER_HANDLE Handle, void *Destination);
[[nodiscard]] KEP_STATUS _KepOlviReadFlowControlTimer(KEP_ADAPTER_HANDLE Handle, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviSetFlowControlTimer(KEP_ADAPTER_HANDLE Handle, uint32_t Value);

// ---- Link reset and state ---------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviResetLink(KEP_ADAPTER_HANDLE Handle, void *NewSettings, void *LinkState);
[[nodiscard]] KEP_STATUS _KepOlviGetLinkState(KEP_ADAPTER_HANDLE Handle, void *LinkState);
void _KepOlviGetLoopbackMode(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t *Mode, uint32_t MediaType);
bool _KepOlviHasLinkChanged(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetMediaType(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetSfpType(KEP_ADAPTER_HANDLE Handle);
bool _KepOlviIsSfpModulePlugged(KEP_ADAPTER_HANDLE Handle);

// ---- Capabilities and link modes ----------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviGetSupportedLinkModes(KEP_ADAPTER_HANDLE Handle, void *Mask);
uint32_t _KepOlviGetLinkMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviSetLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code);
[[nodiscard]] KEP_STATUS _KepOlviGetSupportedLinkModeList(KEP_ADAPTER_HANDLE Handle, uint32_t *Codes, uint32_t *Count);
// Registers the family's link mode names.
void _KepOlviRegisterLinkModeNames(void);

// ---- Power features ---------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviConfigureK1(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepOlviSetEeeEnabled(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepOlviSetEeeParameter(KEP_ADAPTER_HANDLE Handle, uint32_t Field, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepOlviGetEeeParameter(KEP_ADAPTER_HANDLE Handle, uint32_t Field, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviSetDefaultEeeParameters(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviIsEeeAdvertised(KEP_ADAPTER_HANDLE Handle, bool *Advertised);
[[nodiscard]] KEP_STATUS _KepOlviSetJumboFrameWorkaround(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepOlviSetControlBit16(KEP_ADAPTER_HANDLE Handle, uint8_t Set);
bool _KepOlviIsPhyResetBlocked(KEP_ADAPTER_HANDLE Handle);
