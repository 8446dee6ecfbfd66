// Names and versions of the drivers that reach an adapter: the network
// interface (vmnic) that owns a PCI function, the base drivers' versions
// and the version of the own kernel access driver (the Mox driver).
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepdevicelocation.h"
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
