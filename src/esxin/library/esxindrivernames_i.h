// Names and versions of the base drivers: which network interface (vmnic)
// and which driver own a PCI function, the drivers' versions, and bringing
// an adapter's interface up and down. Facts come from ESXi's esxcli
// listings, /etc/vmware/esx.conf, the VIB descriptions and the native
// drivers' information callback.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kepadapter.h"
#include "kepdevicelocation.h"
#include "kepdrivers.h"
#include "kepstatus.h"

// Buffer size for an interface (vmnic) name.
#define KEP_INTERFACE_NAME_SIZE 32

// One row of the driver-ID table; Slot is the interface-table slot of a
// native driver, KEP_BASE_DRIVER_NO_SLOT for a legacy one.
#define KEP_BASE_DRIVER_NO_SLOT 0xFFFFFFFFu
typedef struct {
    uint32_t Id;
    const char *Name;
    bool Native;
    uint32_t Slot;
} KEP_BASE_DRIVER_ID_ENTRY;

// The table in ID order and its row count.
const KEP_BASE_DRIVER_ID_ENTRY *_KepOsSpecGetBaseDriverIdTable(uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepOsSpecGetBaseDriverId(const char *Name, uint32_t *Id);

// True when a name read from ESXi may go into a shell command or a path:
// letters, digits, '_', '-', '.', ':', starting with a letter or digit.
bool _KepOsSpecIsSafeName(const char *Name);

// ---- Names --------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOsSpecFindInterfaceName(const KEP_DEVICE_LOCATION *Location, char *Name, size_t Size);
[[nodiscard]] KEP_STATUS _KepOsSpecFindInterfaceNameInEsxConf(const KEP_DEVICE_LOCATION *Location, char *Name, size_t Size);
[[nodiscard]] KEP_STATUS _KepOsSpecFindBaseDriverName(const KEP_DEVICE_LOCATION *Location, char *Buffer, size_t Size);

// ---- Versions -------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOsSpecGetBaseDriverVersionFromSysFs(const char *Name, char *Buffer, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepOsSpecGetBaseDriverVersionViaCommand(const char *Name, char *Buffer, uint32_t Size);

// ---- Interface up and down -----------------------------------------------------

[[nodiscard]] KEP_STATUS _KepStartBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepStopBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter);
bool _KepIsBaseDriverStopped(KEP_ADAPTER_STRUCTURE *Adapter);
