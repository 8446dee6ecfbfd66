// Link, PHY and pluggable-module operations of the 100-gigabit module: link
// capabilities and their speed bits, the link-mode name, SFP type and PHY
// kind, MDIO access to the external PHY and byte access to the pluggable
// module's EEPROM and the I2C devices of the link topology, the PHY
// interface and PHY flash ownership, the LED, MAC loopback and link events.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepfunctiontable.h"
#include "kepstatus.h"

// Access-layer speed bits.
inline constexpr uint32_t kSivoSpeed100M = 0x8;
inline constexpr uint32_t kSivoSpeed1G = 0x20;
inline constexpr uint32_t kSivoSpeed2500M = 0x400;
inline constexpr uint32_t kSivoSpeed5G = 0x800;
inline constexpr uint32_t kSivoSpeed10G = 0x80;
inline constexpr uint32_t kSivoSpeed25G = 0x1000;
inline constexpr uint32_t kSivoSpeed40G = 0x200;
inline constexpr uint32_t kSivoSpeed50G = 0x2000;
inline constexpr uint32_t kSivoSpeed100G = 0x4000;
inline constexpr uint32_t kSivoSpeed200G = 0x8000;
// What an FPGA device answers for its link capabilities.
inline constexpr uint32_t kSivoFpgaLinkCapabilities = 0x28;

// Link capabilities and PHY types.
[[nodiscard]] KEP_STATUS _KepSivoGetLinkCapabilities(KEP_ADAPTER_HANDLE Handle, void *Capabilities);
void _KepSivoMaskMinSupportedSpeeds(KEP_ADAPTER_HANDLE Handle, uint32_t *Capabilities);
bool _KepSivoPhyTypesIntersect(const uint64_t *First, const uint64_t *Second);
bool _KepSivoIsCopperOnlyPhy(KEP_ADAPTER_HANDLE Handle);
// The link-mode code of a port's PHY type pair (exactly one bit) and its text.
uint32_t _KepSivoLinkModeOfPhyType(uint64_t PhyTypeLow, uint64_t PhyTypeHigh, const char **Text);
uint32_t _KepSivoGetLinkMode(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepSivoGetSfpType(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepSivoGetPhyType(KEP_ADAPTER_HANDLE Handle);

// MDIO and I2C.
[[nodiscard]] KEP_STATUS _KepSivoReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t MdioDevice, uint32_t Register,
                                                     uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoWritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t MdioDevice,
                                                      uint32_t Register, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepSivoWritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepSivoReadI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t BusAddress,
                                             uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoWriteI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t BusAddress,
                                              uint8_t Value);
[[nodiscard]] KEP_STATUS _KepSivoReadI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoWriteI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t Value);

// The PHY interface (the firmware's link management stands aside while it
// is held) and the PHY debug mode behind it: flag 24 for (A, B), 16 for B
// alone, 8 for A alone, 0 for neither.
[[nodiscard]] KEP_STATUS _KepSivoSetPhyDebugMode(KEP_ADAPTER_HANDLE Handle, bool A, bool B);
[[nodiscard]] KEP_STATUS _KepSivoAcquirePhyInterface(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoReleasePhyInterface(KEP_ADAPTER_HANDLE Handle);
// PHY flash ownership: the tools queue, flash write ownership and the PHY interface.
[[nodiscard]] KEP_STATUS _KepSivoAcquirePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoReleasePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle);
// Programmable when an external topology device image of the PHY node's
// part number may be programmed; Programmable is left alone otherwise.
[[nodiscard]] KEP_STATUS _KepSivoIsPhyProgrammable(KEP_ADAPTER_HANDLE Handle, bool *Programmable);
bool _KepSivoCanUpdatePhyFirmware(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepSivoGetPortNumber(KEP_ADAPTER_HANDLE Handle);
// Blinks the port identification LED for Seconds (the period is not used).
[[nodiscard]] KEP_STATUS _KepSivoBlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t Period);
[[nodiscard]] KEP_STATUS _KepSivoSetMacLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable);
bool _KepSivoHasLinkChanged(KEP_ADAPTER_HANDLE Handle);


// GPIO pins of topology nodes.
[[nodiscard]] KEP_STATUS _KepSivoGetGpioNode(KEP_ADAPTER_HANDLE Handle, uint16_t NodeHandle, uint8_t NodeTypeContext,
                                             uint8_t IoFunction, void *ControllerHandle, void *Pin);
[[nodiscard]] KEP_STATUS _KepSivoGetGpioPinValue(KEP_ADAPTER_HANDLE Handle, uint16_t ControllerHandle, uint8_t Pin,
                                                 bool *Value);
[[nodiscard]] KEP_STATUS _KepSivoSetGpioPinValue(KEP_ADAPTER_HANDLE Handle, uint16_t ControllerHandle, uint8_t Pin,
                                                 uint8_t Value);

// The PHY ID NVM (the ID EEPROM of an external PHY's board).
[[nodiscard]] KEP_STATUS _KepSivoReadPhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Count,
                                                   KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoWritePhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Count,
                                                    KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoReadPhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoWritePhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
