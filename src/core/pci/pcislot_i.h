// PCI Express hot-plug slot operations: the bridge above a device, its slot
// register set, presence, hot-plug capability, indicators, slot power with
// the saving and restoring of configuration spaces, the process-wide
// configuration-space store and the Max Payload alignment between a device
// and its bridge. No program calls the slot operations; they are offered to
// callers as they are.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepstatus.h"

// The PCI Express capability register set (28 bytes from the capability).
#define KEP_PCIE_REGISTER_SET_SIZE 28u
#define KEP_PCIE_SLOT_CAPABILITIES 20u
#define KEP_PCIE_SLOT_CONTROL 24u
#define KEP_PCIE_SLOT_STATUS 26u
#define KEP_PCIE_DEVICE_CONTROL 8u

#define KEP_CONFIG_STORE_ENTRIES 32u

[[nodiscard]] KEP_STATUS KepFindVirtualBridgeAssociatedWithTheSlot(KEP_DEVICE_LOCATION Location, uint8_t *Bus,
                                                     uint8_t *DeviceFunction);
[[nodiscard]] KEP_STATUS KepGetPciExpCapRegSetOfVBridge(KEP_DEVICE_LOCATION Location, bool SkipOwnCheck,
                                          uint8_t RegisterSet[KEP_PCIE_REGISTER_SET_SIZE],
                                          KEP_DEVICE_LOCATION *Bridge, uint32_t *CapabilityOffset);
bool KepIsCardPresent(KEP_DEVICE_LOCATION Location);
bool KepIsHotplugCapable(KEP_DEVICE_LOCATION Location, KEP_DEVICE_LOCATION *Bridge);
[[nodiscard]] KEP_STATUS KepInitHotPlug(KEP_DEVICE_LOCATION Location);
[[nodiscard]] KEP_STATUS KepFlashSlotLeds(KEP_DEVICE_LOCATION Location);
[[nodiscard]] KEP_STATUS KepPowerOffSlot(KEP_DEVICE_LOCATION Location, bool SaveConfigSpaces);
[[nodiscard]] KEP_STATUS KepPowerOnSlot(KEP_DEVICE_LOCATION Location, bool RestoreConfigSpaces);

// The bridge above a device: a bridge-class function with the PCI Express
// capability whose secondary bus is the device's bus.
[[nodiscard]] KEP_STATUS _KepFindUpstreamBridge(KEP_DEVICE_LOCATION Location, KEP_DEVICE_LOCATION *Bridge);
// The first hot-plug capable slot above a device (saving the configuration
// spaces on the way when asked).
[[nodiscard]] KEP_STATUS _KepFindHotPlugSlot(KEP_DEVICE_LOCATION Location, bool Save, KEP_DEVICE_LOCATION *Bridge,
                               uint32_t *CapabilityOffset, uint8_t RegisterSet[KEP_PCIE_REGISTER_SET_SIZE]);
// Reads or writes the 28-byte register set at a capability offset.
[[nodiscard]] KEP_STATUS _KepReadPciExpressRegisterSet(KEP_DEVICE_LOCATION Location, uint32_t Offset,
                                         uint8_t RegisterSet[KEP_PCIE_REGISTER_SET_SIZE]);
[[nodiscard]] KEP_STATUS _KepWritePciExpressRegisterSet(KEP_DEVICE_LOCATION Location, uint32_t Offset,
                                          const uint8_t RegisterSet[KEP_PCIE_REGISTER_SET_SIZE]);

// Configuration-space store.
int32_t KepFindStorageForConfigSpace(KEP_DEVICE_LOCATION Location, uint8_t *IsNew);
[[nodiscard]] KEP_STATUS _KepStoreConfigSpace(KEP_DEVICE_LOCATION Location);
[[nodiscard]] KEP_STATUS _KepRestoreConfigSpace(KEP_DEVICE_LOCATION Location);
// Empties the slot-path list.
void _KepClearSlotPath(void);
// Empties the store and the slot-path list (tests).
void _KepResetConfigSpaceStoreStateForTest(void);
uint32_t _KepGetSlotPathCountForTest(void);

[[nodiscard]] KEP_STATUS KepAlignMaxPayloadSize(KEP_DEVICE_LOCATION Location);
