// The netlist module of two-bank devices: the netlist's identity read from
// the device's flash or its PHY ID NVM, the decision whether a configured
// netlist image updates it, the report after an update and the backup of
// the device's netlist module. The readers of netlist image files and the
// configuration check are in vud_netlist_validate.h.
#pragma once

#include <cstdint>

#include "vud_netlist_validate.h"

// Where the netlist is read from.
#define VUD_NETLIST_SOURCE_FLASH 0u
#define VUD_NETLIST_SOURCE_PHY_ID_NVM 1u

#define VUD_NETLIST_ID_BLOCK_BYTES 96u
// The flash module of the netlist's extended TLVs, and its smallest size.
#define VUD_NETLIST_FLASH_MODULE 13u
#define VUD_NETLIST_MIN_MODULE_SIZE 5u

// Byte, word (low byte first) and buffer reads of the netlist. 0; 101 for a
// null device, adapter or output or an unknown source; 8 for a failed read.
[[nodiscard]] uint32_t _VudReadNetlist8(VUD_DEVICE *Device, uint32_t Source, uint32_t Offset, uint8_t *Value);
[[nodiscard]] uint32_t _VudReadNetlist16(VUD_DEVICE *Device, uint32_t Source, uint32_t Offset, uint16_t *Value);
[[nodiscard]] uint32_t _VudReadNetlistBuffer(VUD_DEVICE *Device, uint32_t Source, uint32_t Offset, uint8_t *Buffer,
                                             uint32_t Length);
// The 96 bytes of the ID block of the netlist at NetlistOffset.
[[nodiscard]] uint32_t _VudReadNetlistIdBlock(VUD_DEVICE *Device, uint32_t Source, uint32_t NetlistOffset,
                                              uint8_t *IdBlock);
// The version record of the netlist at NetlistOffset: the map version, and
// from the ID block the version fields, or without one the revision only.
[[nodiscard]] uint32_t _VudReadNetlistIdentifier(VUD_DEVICE *Device, uint32_t Source, uint32_t NetlistOffset,
                                                 VUD_NETLIST_VERSION *Version);

// Whether the configured netlist image updates the device's netlist (its
// version read through slot 59). 0 with the answer; the read's status.
[[nodiscard]] uint32_t _VudCheckNetlistUpdateAvailability(VUD_DEVICE *Device, bool *Available);
// The netlist inventory after an update (slot 9 of the families that have
// a netlist). 0; 3 when the version cannot be read.
[[nodiscard]] uint32_t _VudInventoryDeviceNetlistPostUpdate(VUD_DEVICE *Device);
// Saves the device's netlist module (flash module 13) into the file (slot
// 67). 0; 8 for a failed read; 22 for a module too small or a failed save;
// 103.
[[nodiscard]] uint32_t _VudBackupDeviceNetlist(VUD_DEVICE *Device, const char *FilePath);
