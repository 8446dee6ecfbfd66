// The port tool's 100-gigabit back end: the device's operation table, the
// base-driver and recovery checks, the firmware version, the per-port texts
// of the device view, and the port options the firmware offers, read with
// its get-port-options command and selected with its set-port-option
// command.
#pragma once

#include <cstdint>

#include "kepadminq.h"
#include "kord_devices.h"

// Port-option admin commands and their descriptor fields (parameter
// offsets, counted from descriptor byte 16).
constexpr uint16_t KORD_SIVO_OPC_GET_PORT_OPTIONS = 0x06EAu;
constexpr uint16_t KORD_SIVO_OPC_SET_PORT_OPTION = 0x06EBu;
constexpr uint16_t KORD_SIVO_GET_PORT_OPTIONS_FLAGS = 0x3000u;
constexpr uint16_t KORD_SIVO_SET_PORT_OPTION_FLAGS = 0x2000u;
constexpr uint32_t KORD_SIVO_PARAM_LPORT = 0u;
constexpr uint32_t KORD_SIVO_PARAM_LPORT_VALID = 1u;
constexpr uint32_t KORD_SIVO_PARAM_OPTION_COUNT = 2u;    // get: answer; set: the selected option
constexpr uint32_t KORD_SIVO_PARAM_PHY_INDEX = 3u;
constexpr uint32_t KORD_SIVO_PARAM_ACTIVE_OPTION = 4u;
constexpr uint32_t KORD_SIVO_PARAM_PENDING_OPTION = 5u;
constexpr uint8_t KORD_SIVO_OPTION_INDEX_MASK = 0x0Fu;
constexpr uint8_t KORD_SIVO_OPTION_FORCED = 0x40u;
constexpr uint8_t KORD_SIVO_OPTION_VALID = 0x80u;
// Option elements of the response buffer.
constexpr uint32_t KORD_SIVO_MAX_OPTIONS = 16u;
constexpr uint32_t KORD_SIVO_SHORT_ELEMENT_SIZE = 6u;  // firmware API below 1.7.7
constexpr uint32_t KORD_SIVO_LONG_ELEMENT_SIZE = 8u;
constexpr uint8_t KORD_SIVO_ELEMENT_PMD_MASK = 0x0Fu;
constexpr uint8_t KORD_SIVO_ELEMENT_INVALID = 0x10u;
constexpr uint8_t KORD_SIVO_ELEMENT_SPEED_MASK = 0x0Fu;
constexpr uint8_t KORD_SIVO_LANE_SPEED_IGNORED = 15u;  // lane speed not checked for consistency
// KepIsPendingUpdate's bit of an NVM update that waits for activation.
constexpr uint32_t KORD_SIVO_PENDING_NVM_UPDATE = 0x200000u;
constexpr uint32_t KORD_SIVO_RECOVERY_MODE = 6u;

// Slots 0 to 9 of the operation table.
KORD_STATUS _KordSivoCheckBaseDriverCapability(KORD_DEVICE *Device);
KORD_STATUS _KordSivoCheckFwRecoveryMode(KORD_DEVICE *Device);
KORD_STATUS _KordSivoGetPortOptions(KORD_DEVICE *Device);
KORD_STATUS _KordSivoSetPortOption(KORD_DEVICE *Device, const char *Option);
KORD_STATUS _KordSivoPrintPortOptions(KORD_DEVICE *Device);
KORD_STATUS _KordSivoGetFirmwareVersion(KORD_DEVICE *Device);
const char *_KordSivoGetConnectorType(KORD_DEVICE *Device, uint32_t PortIndex);
const char *_KordSivoGetPortSpeed(KORD_DEVICE *Device, uint32_t PortIndex);
const char *_KordSivoGetQuadCount(KORD_DEVICE *Device);
const char *_KordSivoGetLanesPerPfCount(KORD_DEVICE *Device, uint32_t PortIndex);

// Slots 10 to 15: transmit balancing, S-IOV (only MAC types 0x70001 and
// 0x70002) and the power of the module cages.
KORD_STATUS _KordSivoGetTxbalancing(KORD_DEVICE *Device);
KORD_STATUS _KordSivoSetTxbalancing(KORD_DEVICE *Device, uint32_t Mode);
KORD_STATUS _KordSivoGetSiovMode(KORD_DEVICE *Device);
KORD_STATUS _KordSivoSetSiovMode(KORD_DEVICE *Device, uint32_t Mode);
KORD_STATUS _KordSivoGetMaxPowerData(KORD_DEVICE *Device);
KORD_STATUS _KordSivoSetMaxPower(KORD_DEVICE *Device, const char *Power, uint32_t CageIndex);

KORD_STATUS _KordSivoGetLaneNumber(const KORD_DEVICE *Device, uint32_t PortIndex, uint32_t *Lane);
KORD_STATUS _KordSivoCommitShadowRam(KORD_DEVICE *Device);
// The first step of every change: 3 without an adapter handle or when the
// query fails, 24 while an NVM update waits for activation.
KORD_STATUS _KordSivoCheckPendingUpdate(KORD_DEVICE *Device);
// A change of transmit balancing or S-IOV: the pending-update guard, the
// check of the request (any non-zero result is returned, the setting
// already in effect included), the write and the commit.
typedef KORD_STATUS (*KORD_SIVO_SETTING_STEP)(KORD_DEVICE *Device, uint32_t Mode);
KORD_STATUS _KordSivoChangeSetting(KORD_DEVICE *Device, uint32_t Mode, KORD_SIVO_SETTING_STEP Validate,
                                   KORD_SIVO_SETTING_STEP Switch);

// Texts and codes of lane speeds.
uint32_t _KordSivoSpeedFromFirmware(uint8_t LaneSpeed);
const char *_KordSivoSpeedToString(uint32_t SpeedCode);
const char *_KordSivoLanesToString(uint32_t SpeedCode);
// Whether the device's firmware API (1.7.7 on) answers 8-byte elements.
bool _KordSivoHasLongPortOptionEntries(const KORD_DEVICE *Device);
// Builds every option's description and copies the active one's into the
// device's description.
void _KordSivoBuildOptionDescriptions(KORD_DEVICE *Device);
// Appends one speed group ("4x25" or "100") to Text, joined with "+".
void _KordSivoAppendSpeedGroup(char *Text, uint32_t TextSize, uint32_t Count, uint32_t SpeedCode);
