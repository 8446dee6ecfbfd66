// The 100-gigabit family's link operations: link state and link reset, FEC
// capabilities and mode, the firmware-lockdown queries, the transmit-
// topology flag, the alternate-RAM MAC address, the old-firmware flag set at
// bring-up and the report-mode-4 test of the firmware.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// Offsets of the 36-byte link-state record as this family fills it.
inline constexpr uint32_t SIVO_LINK_STATE_SIZE = 36;
inline constexpr uint32_t SIVO_LINK_STATE_OFFSET_SIZE = 0;
inline constexpr uint32_t SIVO_LINK_STATE_OFFSET_LINK_UP = 4;
inline constexpr uint32_t SIVO_LINK_STATE_OFFSET_SPEED = 8;
inline constexpr uint32_t SIVO_LINK_STATE_OFFSET_FLOW_CONTROL = 12;
inline constexpr uint32_t SIVO_LINK_STATE_OFFSET_MEDIA_AVAILABLE = 16;
inline constexpr uint32_t SIVO_LINK_STATE_OFFSET_MEDIA_TYPE = 20;
inline constexpr uint32_t SIVO_LINK_STATE_OFFSET_LOOPBACK = 24;

// Speed code of the access layer for loopback.
inline constexpr uint32_t SIVO_SPEED_CODE_LOOPBACK = 0x4000;
// Speed-mask bit that asks for every speed.
inline constexpr uint32_t SIVO_SPEED_MASK_ALL = 0x80000000u;
// Loopback state of the link settings.
inline constexpr uint32_t SIVO_LOOPBACK_ON = 1;

// FEC codes of the access layer.
inline constexpr uint32_t SIVO_FEC_CODE_NONE = 1;
inline constexpr uint32_t SIVO_FEC_CODE_AUTO = 2;
inline constexpr uint32_t SIVO_FEC_CODE_BASE_R = 4;
inline constexpr uint32_t SIVO_FEC_CODE_RS = 8;
inline constexpr uint32_t SIVO_FEC_CODE_CAPABLE = 5;

// The access layer's speed code of a shared-code link-speed bit.
uint32_t _KepSivoSpeedCodeOfLinkSpeed(uint16_t LinkSpeed);
// The old-firmware rule of a MAC type and firmware version.
bool _KepSivoIsOldFirmware(uint64_t MacType, uint8_t Major, uint8_t Minor, uint8_t Patch);
// FEC codes of the PHY capabilities' caps and FEC options bytes.
uint32_t _KepSivoFecCapabilitiesOf(uint8_t FecOptions);
uint32_t _KepSivoFecModeOf(uint8_t Caps, uint8_t FecOptions);
// Applies SetFecMode flags to a configuration's caps and FEC options bytes.
void _KepSivoApplyFecFlags(uint32_t Flags, uint8_t *Caps, uint8_t *FecOptions);

[[nodiscard]] KEP_STATUS _KepSivoGetLinkState(KEP_ADAPTER_HANDLE Handle, void *State);
[[nodiscard]] KEP_STATUS _KepSivoResetLink(KEP_ADAPTER_HANDLE Handle, void *Settings, void *State);
[[nodiscard]] KEP_STATUS _KepSivoGetFecCapabilities(KEP_ADAPTER_HANDLE Handle, void *Code);
[[nodiscard]] KEP_STATUS _KepSivoGetFecMode(KEP_ADAPTER_HANDLE Handle, void *Code);
[[nodiscard]] KEP_STATUS _KepSivoSetFecMode(KEP_ADAPTER_HANDLE Handle, uint32_t Flags);
[[nodiscard]] KEP_STATUS _KepSivoGetFwLockdownStatus(KEP_ADAPTER_HANDLE Handle, uint8_t *Status);
[[nodiscard]] KEP_STATUS _KepSivoGetFwLockdownSupport(KEP_ADAPTER_HANDLE Handle, bool *Supported);
[[nodiscard]] KEP_STATUS _KepSivoIsTxTopoSchedEnabled(KEP_ADAPTER_HANDLE Handle, bool *Enabled);
[[nodiscard]] KEP_STATUS _KepSivoReadAltRamMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac);
void _KepSivoSetInternalFlags(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepIsMode4ReportingModeSupported(KEP_ADAPTER_HANDLE Handle, uint8_t *Supported);
