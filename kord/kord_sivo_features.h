// The steps of the 100-gigabit settings of the port tool (transmit
// balancing, S-IOV, cage power), each reachable on its own for the tests.
#pragma once

#include <cstdint>

#include "kord_devices.h"

// Transmit balancing.
KORD_STATUS _KordSivoModifyTxbalancingTlv(KORD_DEVICE *Device, uint16_t Value);
KORD_STATUS _KordSivoValidateTxbalancingRequest(KORD_DEVICE *Device, uint32_t Mode);
KORD_STATUS _KordSivoSwitchTxbalancingInDevice(KORD_DEVICE *Device, uint32_t Mode);

// S-IOV.
KORD_STATUS _KordSivoValidateSiovRequest(KORD_DEVICE *Device, uint32_t Mode);
KORD_STATUS _KordSivoSwitchSiovInDevice(KORD_DEVICE *Device, uint32_t Mode);

// Cage power, in the order the power data is read.
constexpr uint8_t KORD_SIVO_NODE_TYPE_CAGE = 6u;
constexpr uint16_t KORD_SIVO_LOW_POWER_MINIMUM = 2u;   // half-watts, parts 0x11 and 0x12
constexpr uint16_t KORD_SIVO_HIGH_POWER_MINIMUM = 3u;  // half-watts, parts 0x13 and 0x14
constexpr uint32_t KORD_SIVO_POWER_WHOLE_LIMIT = 32767u;

void _KordSivoDetermineCageAvailability(KORD_DEVICE *Device);
uint32_t _KordSivoDetermineNumberOfCages(const KORD_DEVICE *Device);
KORD_STATUS _KordSivoDetermineCagePartNumber(KORD_DEVICE *Device);
KORD_STATUS _KordSivoGetBoardMaxPowerLimit(KORD_DEVICE *Device);
KORD_STATUS _KordSivoGetMinPower(KORD_DEVICE *Device);
KORD_STATUS _KordSivoGetCurrentMaxPower(KORD_DEVICE *Device);
KORD_STATUS _KordSivoGetMaxAvailablePower(KORD_DEVICE *Device);
// A power text ("3", "3.5", "3.0") in half-watts; 1 for anything else.
KORD_STATUS _KordSivoTranslateMaxPowerValueToUint(KORD_DEVICE *Device, const char *Text, uint32_t CageIndex,
                                                 uint32_t *Value);
KORD_STATUS _KordSivoVerifyMaxPowerValue(KORD_DEVICE *Device, const char *Text, uint32_t CageIndex, uint32_t Value);
// Mode 1: the cage's override word takes Value and its override bit;
// mode 0: every cage's override bit is cleared.
constexpr uint32_t KORD_SIVO_OVERRIDE_CLEAR = 0u;
constexpr uint32_t KORD_SIVO_OVERRIDE_SET = 1u;
KORD_STATUS _KordSivoModifyCagePowerOverrideTlv(KORD_DEVICE *Device, uint32_t Mode, uint32_t CageIndex,
                                               uint32_t Value);
