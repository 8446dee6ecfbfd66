// The 40-gigabit module's loopback modes: the mode read from the firmware,
// the PHY or the MAC, and set through the firmware's loopback command, MAC
// register sequences, the Tamsker and QEB PHYs or the internal switch.
// (_KepDorvSetLoopbackMode and _KepDorvGetLoopbackMode: dorv_services.h.)
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// Loopback-mode codes.
#define DORV_LOOPBACK_NONE 0u
#define DORV_LOOPBACK_MAC 1u
#define DORV_LOOPBACK_PHY 2u
#define DORV_LOOPBACK_EXTERNAL 4u
#define DORV_LOOPBACK_SWITCH 6u
#define DORV_LOOPBACK_PHY_SECOND 7u

// Loopback types of the firmware's loopback command.
#define DORV_FW_LOOPBACK_OFF 0u
#define DORV_FW_LOOPBACK_MAC 1u
#define DORV_FW_LOOPBACK_PHY 5u
#define DORV_FW_LOOPBACK_EXTERNAL_101F 6u
#define DORV_FW_LOOPBACK_EXTERNAL 8u
#define DORV_FW_LOOPBACK_EXTERNAL_OFF 16u

// The firmware version (major << 16 | minor) above which boards 0x37D1
// and 0x37D2 take the external loopback types.
#define DORV_FW_VERSION_3_0 0x30000u

// MAC registers (+ the port offset).
#define DORV_MAC_CONFIGURATION 0x1E2000u
#define DORV_MAC_CONFIGURATION_LOOPBACK 0x8000u
#define DORV_MAC_ALTERNATE 0x1E3050u
#define DORV_MAC_ALTERNATE_LOOPBACK 0x1u
#define DORV_MAC_CONTROL 0x8C260u
#define DORV_LANE_CONTROL_PORT0 0x8E040u
#define DORV_LANE_CONTROL_PORT1 0x8E044u
#define DORV_LANE_INDIRECT_ADDRESS 0xA4038u
#define DORV_LANE_INDIRECT_DATA 0xA403Cu
#define DORV_LANE_INDIRECT_TARGET 0xF0009038u
#define DORV_LINE_LOOPBACK_FIRST 0x1E24E0u
#define DORV_LINE_LOOPBACK_FIRST_BIT 0x2u
#define DORV_LINE_LOOPBACK_SECOND 0x1E3550u
#define DORV_LINE_LOOPBACK_SECOND_BIT 0x1u

// The VSI switch word: a VEB under the VSI (bit 13), local loopback allowed (bit 14).
#define DORV_VSI_SWITCH_VEB 0x2000u
#define DORV_VSI_SWITCH_ALLOW_LOOPBACK 0x4000u

[[nodiscard]] KEP_STATUS _KepDorvSetLoopbackOnSwitch(KEP_ADAPTER_HANDLE Handle, uint32_t Mode, bool Enable);
bool _KepDorvSetLoopbackModeMac(KEP_ADAPTER_HANDLE Handle, bool Enable);
bool _KepDorvSetFpgaLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
[[nodiscard]] KEP_STATUS _KepDorvSetLineLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable);
// The firmware's loopback command; true when the firmware took it.
bool _KepDorvFirmwareLoopback(KEP_ADAPTER_HANDLE Handle, uint8_t Type, uint8_t Second, uint8_t Third);

// The Tamsker PHY (device 0x1589); true when done or found set.
bool _KepDorvEnablePhyLoopbackTmsk(KEP_ADAPTER_HANDLE Handle);
bool _KepDorvDisablePhyLoopbackTmsk(KEP_ADAPTER_HANDLE Handle);
bool _KepDorvIsPhyLoopbackTmskEnabled(KEP_ADAPTER_HANDLE Handle);
bool _KepDorvEnableExternalLoopbackTmsk(KEP_ADAPTER_HANDLE Handle);
bool _KepDorvDisableExternalLoopbackTmsk(KEP_ADAPTER_HANDLE Handle);
bool _KepDorvIsExternalLoopbackTmskEnabled(KEP_ADAPTER_HANDLE Handle);
