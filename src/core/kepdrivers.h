// Names and versions of the drivers that reach an adapter: the network
// interface (vmnic) that owns a PCI function, the base drivers' versions
// and the version of the own kernel access driver (the Mox driver); and the
// requests a family module sends through the adapter's base driver in
// driverless mode (NVM, admin queue, registers and flash).
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepdevicelocation.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// Base-driver IDs of version queries (6 does not exist).
#define KEP_BASE_DRIVER_ID_XOLN 0u
#define KEP_BASE_DRIVER_ID_TESKN 1u
#define KEP_BASE_DRIVER_ID_TESKN_ENS 2u
#define KEP_BASE_DRIVER_ID_DORVN 3u
#define KEP_BASE_DRIVER_ID_DORVN_ENS 4u
#define KEP_BASE_DRIVER_ID_SIVON 5u
#define KEP_BASE_DRIVER_ID_NET_XOL 7u
#define KEP_BASE_DRIVER_ID_NET_TESK 8u
#define KEP_BASE_DRIVER_ID_NET_DORV 9u
#define KEP_BASE_DRIVER_ID_NET_SIVO 10u

// Length: the buffer's size in, the needed size out when it is too small.
[[nodiscard]] KEP_STATUS KepGetDeviceConnectionName(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length);

[[nodiscard]] KEP_STATUS KepGetBaseDriverVersionById(uint32_t Id, char *Buffer, uint32_t Size);
[[nodiscard]] KEP_STATUS KepGetBaseDriverVersionByLocation(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t Size);
[[nodiscard]] KEP_STATUS KepGetNativeBaseDriverVersionByLocation(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t Size);
[[nodiscard]] KEP_STATUS KepGetLegacyBaseDriverVersionByLocation(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t Size);
[[nodiscard]] KEP_STATUS KepGetBaseDriverVersion(KEP_ADAPTER_HANDLE Adapter, char *Buffer, uint32_t Size);

// Not implemented on this OS: log and return KEP_STATUS_NOT_IMPLEMENTED.
[[nodiscard]] KEP_STATUS KepGetBaseDriverCapabilities(KEP_ADAPTER_HANDLE Adapter, uint32_t *Capabilities);
[[nodiscard]] KEP_STATUS KepGetMoxDriverVersionFromService(char *Buffer, uint32_t Size);

// The Mox driver's version text; Text must hold at least 64 bytes.
[[nodiscard]] KEP_STATUS KepGetDriverVersion(char *Text);

// ---- Requests through the adapter's base driver (driverless mode) ------------------

// NVM module access of a transaction type; Flags: the 2-bit value for bits
// 13-12 of the configuration word.
[[nodiscard]] KEP_STATUS _KepOsSpecReadNvmViaBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Type, uint32_t Module,
                                          uint32_t Offset, void *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepOsSpecWriteNvmViaBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Type, uint32_t Flags,
                                           uint32_t Module, uint32_t Offset, const void *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepBaseDriverEraseNvmModule(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Module, uint32_t Length);
// Admin-queue commands and the read of a command's descriptor.
[[nodiscard]] KEP_STATUS _KepBaseDriverReadAqDescriptor(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t Opcode, void *Data,
                                          uint32_t Length);
[[nodiscard]] KEP_STATUS _KepBaseDriverSendAqCommand(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t Opcode, const void *Data,
                                       uint32_t Length);

// Register and flash access: stand-alone NVM requests, flash offsets
// shifted by the family's flash window size, where the flash starts in the
// driver's NVM space.
[[nodiscard]] KEP_STATUS _KepBaseDriverReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepTeskBaseDriverReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                            KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepBaseDriverVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t StartOffset, void *Image, uint32_t Count,
                                     uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress);
