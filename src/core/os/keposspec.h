// The OS-specific services the access core calls, one implementation per
// operating system (src/esxin/library on ESXi): PCI enumeration and
// configuration space along the access route, the OS side of an adapter
// record and of its interrupts, device DMA memory, the route queries and
// the PCI Express configuration base that the OS-layer state caches.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepadapter.h"
#include "kepstatus.h"

#define KEP_PCI_CONFIG_DWORDS 64u
#define KEP_PCI_EX_CONFIG_DWORDS 1024u

// InitFlags bits the life cycle reads.
#define KEP_INIT_FLAG_TXRX 0x80000000u
#define KEP_INIT_FLAG_READ_MAC_ADDRESS 0x20000000u
#define KEP_INIT_FLAG_STOP_BASE_DRIVER 0x10000000u
#define KEP_INIT_FLAG_FORCE_BASE_DRIVER 0x2000u
#define KEP_INIT_FLAG_REFUSE_EXCLUSIVE_BAR 0x1000u

// ---- Enumeration and configuration space ------------------------------------------

// With an array, Count is its capacity on entry and the number of functions
// on return (which may exceed the capacity); with a null array only the
// number is returned.
[[nodiscard]] KEP_STATUS _KepOsSpecReadDeviceLocations(KEP_DEVICE_LOCATION *Locations, uint16_t *Count);
uint16_t _KepOsSpecGetDeviceLocationsCount(void);

// Configuration space (dwords, little-endian; index = byte offset / 4).
[[nodiscard]] KEP_STATUS _KepFillPciConfigSpec(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords, uint32_t DwordCount);
[[nodiscard]] KEP_STATUS _KepOsSpecReadPciConfigDword(const KEP_DEVICE_LOCATION *Location, uint32_t DwordIndex, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOsSpecReadPciExConfigDword(KEP_DEVICE_LOCATION Location, uint32_t DwordIndex, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOsSpecWritePciConfigDword(const KEP_DEVICE_LOCATION *Location, uint32_t DwordIndex, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepOsSpecWritePciConfigDwordByValue(KEP_DEVICE_LOCATION Location, uint32_t DwordIndex, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepOsSpecWritePciConfigMasked(const KEP_DEVICE_LOCATION *Location, uint32_t DwordIndex,
                                          uint8_t ByteEnableMask, uint32_t Value);

// The PCI Express configuration base found by firmware-table discovery,
// kept in the OS-layer state (zero-filled at every bring-up): false until
// one was stored; the stored base may be 0 (no table found).
bool _KepOsSpecGetCachedPciExpressBase(uint64_t *Base);
void _KepOsSpecSetCachedPciExpressBase(uint64_t Base);

// ---- The OS side of an adapter record ------------------------------------------------

[[nodiscard]] KEP_STATUS _KepInitializeAdapterOs(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                   KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags);
[[nodiscard]] KEP_STATUS _KepReleaseAdapterOs(KEP_ADAPTER_STRUCTURE *Adapter);
// Own-driver mode: hands the 24-byte kernel-mode context to the driver.
[[nodiscard]] KEP_STATUS _KepCompleteAdapterInitializationOs(KEP_ADAPTER_STRUCTURE *Adapter);
// On this OS: always KEP_STATUS_NOT_SUPPORTED_IN_MODE, the out value untouched.
[[nodiscard]] KEP_STATUS _KepIsMemoryBarExclusive(const KEP_DEVICE *Device, uint8_t *Exclusive);
// The OS part of the runtime D3 power state request; this OS has none.
[[nodiscard]] KEP_STATUS _KepOsSpecSetRuntimeD3State(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t State);

// OS parts of the interrupt entry points: the own kernel access driver's
// interrupt set-up (request 1) and tear-down (request 3) with the address of
// the kernel-mode context, and the interrupt-occurred byte read back from it
// (0 when the record or its OS context is missing).
[[nodiscard]] KEP_STATUS _KepOsSpecInitializeInterrupts(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOsSpecUninitializeInterrupts(KEP_ADAPTER_STRUCTURE *Adapter);
uint8_t _KepOsSpecHasInterruptOccurred(KEP_ADAPTER_STRUCTURE *Adapter);

void *_KepOsSpecAllocateDeviceDmaMemory(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Size, uint32_t Alignment,
                                        uint64_t *PhysicalAddress);
void _KepOsSpecFreeDeviceDmaMemory(KEP_ADAPTER_STRUCTURE *Adapter, void *Address);

// Marks a function in use (or free) with the Mox driver.
bool _KepMoxMarkDevice(const KEP_DEVICE_LOCATION *Location, uint8_t InUse);

// ---- Route queries -----------------------------------------------------------------

bool _KepOsSpecIsDriverlessMode(void);
bool _KepIsMoxDriverConnected(void);
// Current own-driver flag := the flag chosen at bring-up.
void _KepOsSpecRestoreDriverModeFlag(void);
