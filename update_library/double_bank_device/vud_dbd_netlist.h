// The netlist module of a two-bank device: its banks' header, content
// verification, version, signature check and update.
#pragma once

#include "vud_device.h"

#define VUD_DBD_BANK_ACTIVE 0u
#define VUD_DBD_BANK_OTHER 1u

// The first four bytes of the active netlist bank.
[[nodiscard]] uint32_t _VudDoubleBankDeviceCopyNetlistHeaderFromActiveBank(VUD_DEVICE *Device, uint8_t *Header);
// 0 when the bank holds the netlist bytes; 115 at the first difference or
// a size that does not fit.
[[nodiscard]] uint32_t _VudDoubleBankDeviceVerifyNetlist(VUD_DEVICE *Device, const uint8_t *Netlist, uint32_t Length,
                                                         uint32_t Bank);
[[nodiscard]] uint32_t _VudDoubleBankDeviceReadNetlistVersion(VUD_DEVICE *Device, VUD_NETLIST_VERSION *Version);
[[nodiscard]] uint32_t _VudDoubleBankDeviceValidateNetlistSignature(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceUpdateNetlist(VUD_DEVICE *Device);
// Slot 8: the netlist module's action from the adapter's version and the
// configured netlist image (0, 3 when a version cannot be read, or the
// failure of a comparison or of the signature check).
[[nodiscard]] uint32_t _VudDoubleBankDeviceInventoryNetlist(VUD_DEVICE *Device);
// Slot 57: a two-bank device always has a netlist.
bool _VudDoubleBankDeviceIsNetlistSupported(VUD_DEVICE *Device);
