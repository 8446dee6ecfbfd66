// The 40-gigabit module's link operations: link state and settings, link
// reset, media type, link change events, and the PHY types, link modes,
// link capabilities, physical layers and FEC modes the firmware's PHY
// abilities describe.
#pragma once

#include <cstdint>

#include "dorv_device_groups.h"
#include "dorv_link.h"
#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// Media codes of _KepDorvGetMediaType.
#define DORV_MEDIA_CODE_COPPER 0u
#define DORV_MEDIA_CODE_FIBER 1u
#define DORV_MEDIA_CODE_BACKPLANE 7u
#define DORV_MEDIA_CODE_DIRECT_ATTACH 6u
#define DORV_MEDIA_CODE_UNKNOWN 0xFFFFu

// FEC-mode codes of the access layer.
#define DORV_FEC_MODE_NONE 1u
#define DORV_FEC_MODE_AUTO 2u
#define DORV_FEC_MODE_KR 4u
#define DORV_FEC_MODE_RS 8u

// FEC byte of the PHY abilities and configuration.
#define DORV_PHY_FEC_ABILITY_KR 0x01u
#define DORV_PHY_FEC_ABILITY_RS 0x02u
#define DORV_PHY_FEC_REQUEST_KR 0x04u
#define DORV_PHY_FEC_REQUEST_RS 0x08u
#define DORV_PHY_FEC_REQUEST_AUTO 0x10u
#define DORV_PHY_FEC_REQUEST_MASK 0x1Cu

// Abilities bits that select autonegotiation (0x18) or a forced speed (0x08).
#define DORV_PHY_ABILITY_AUTONEG 0x18u
#define DORV_PHY_ABILITY_LINK_ENABLE 0x08u
#define DORV_PHY_ABILITY_PAUSE_MASK 0x03u

// Speed codes of the access layer.
#define DORV_SPEED_CODE_PORT_DEFAULT 0x80000000u
#define DORV_SPEED_CODE_40G 0x200u

// The link-state record's flow-control bits of the autonegotiation information.
#define DORV_AN_INFO_TX_PAUSE 0x20u
#define DORV_AN_INFO_RX_PAUSE 0x40u

// Firmware versions (major << 16 | minor) above which the first MAC
// generation takes the firmware's loopback command and keeps bit 4 of the
// abilities clear.
#define DORV_FW_VERSION_5_X_LAST 0x5FFFFu

// The first MAC generation with firmware above 5.x.
bool _KepDorvIsNewFirmwareGeneration1(KEP_ADAPTER_HANDLE Handle, uint32_t FirmwareVersion);
// The running firmware's version as major << 16 | minor.
uint32_t _KepDorvRunningFirmwareVersion(KEP_ADAPTER_HANDLE Handle);
// Register offset of this port's MAC registers: 4 x port in flash mode 0, else 0.
uint32_t _KepDorvPortRegisterOffset(KEP_ADAPTER_HANDLE Handle);
// Clears and sets bits of a register through the firmware-or-register pair.
KEP_STATUS _KepDorvAqModifyRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Clear, uint32_t Set);
// The FEC byte of a configuration: the abilities' byte with its request
// bits replaced by the request of an access-layer FEC-mode mask.
uint8_t _KepDorvFecRequestByte(uint8_t AbilitiesFec, uint32_t FecMode);

// ---- Link state and reset --------------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvGetLinkState(KEP_ADAPTER_HANDLE Handle, void *State);
[[nodiscard]] KEP_STATUS _KepDorvGetLinkSettings(KEP_ADAPTER_HANDLE Handle, void *Settings);
[[nodiscard]] KEP_STATUS _KepDorvResetLink(KEP_ADAPTER_HANDLE Handle, void *Settings, void *State);
bool _KepDorvHasLinkChanged(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepDorvGetMediaType(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvGetAutonegotiationMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode);
[[nodiscard]] KEP_STATUS _KepDorvSetAutonegotiationMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
// The speed code of a shared-code link speed.
uint32_t _KepDorvSpeedCodeOfLinkSpeed(uint32_t LinkSpeed);
// The PHY-configuration link-speed bits of a speed code.
uint8_t _KepDorvLinkSpeedBitsOfSpeedCode(KEP_ADAPTER_HANDLE Handle, uint32_t SpeedCode);

// ---- PHY types, link modes, capabilities and FEC ---------------------------------------------
uint32_t _KepDorvGetLinkMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvSetLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code);
[[nodiscard]] KEP_STATUS _KepDorvGetSupportedLinkModes(KEP_ADAPTER_HANDLE Handle, uint32_t *Codes, uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepDorvGetLinkCapabilities(KEP_ADAPTER_HANDLE Handle, void *Speeds);
[[nodiscard]] KEP_STATUS _KepDorvGetSupportedPhysicalLayer(KEP_ADAPTER_HANDLE Handle, uint64_t *Layers);
[[nodiscard]] KEP_STATUS _KepDorvGetFecCapabilities(KEP_ADAPTER_HANDLE Handle, void *Mask);
[[nodiscard]] KEP_STATUS _KepDorvGetFecMode(KEP_ADAPTER_HANDLE Handle, void *Code);
[[nodiscard]] KEP_STATUS _KepDorvSetFecMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code);
// The speed-code mask of a PHY-abilities link-speed byte.
uint32_t _KepDorvSpeedCodesOfAbilities(uint8_t LinkSpeed);
