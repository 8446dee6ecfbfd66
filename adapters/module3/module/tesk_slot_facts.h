// The facts the 10-gigabit slot list's conditions read, gathered at the
// start of each run of the filler, and the conditions over them: the MAC
// generation, the register route of the filler's flags, the base-driver
// path, the driverless mode and OS descriptor, the J63 flash mode and
// flash window, the Tools-ACI mode and the device.
#pragma once

#include <cstdint>

#include "kepmactypes.h"
#include "tesk_i.h"

#define TESK_FLASH_MODE_NORMAL 0u
#define TESK_FLASH_MODE_DEBUG 1u
#define TESK_FLASH_MODE_BLANK 4u
#define TESK_FLASH_MODE_GLOBAL_BLANK 5u

// Device/function bytes from this one on carry no bypass controller.
#define TESK_BYPASS_DEVFN_LIMIT 32u

struct TESK_FILL_FACTS {
    uint64_t MacType;
    uint32_t FillerFlags;      // the flags the filler was run with
    uint32_t AdapterInitFlags; // the adapter record's flags
    uint16_t DeviceId;
    uint8_t PciRevision;       // the PCI revision byte
    uint8_t DeviceFunction;    // the location's device/function byte
    bool BaseDriverConnected;  // reached through a native driver
    bool Driverless;
    bool OsDescriptorOpen;
    uint32_t FlashMode;
    bool WindowMapped;
    bool ToolsAci;
};

namespace tesk_slot_conditions {

inline bool Always(const TESK_FILL_FACTS *) { return true; }

// Generations.
inline bool J21(const TESK_FILL_FACTS *F) { return F->MacType == KEP_MAC_TYPE_10G_J21; }
inline bool J23(const TESK_FILL_FACTS *F) { return F->MacType == KEP_MAC_TYPE_10G_J23; }
inline bool J46(const TESK_FILL_FACTS *F) { return F->MacType == KEP_MAC_TYPE_10G_J46; }
inline bool J47(const TESK_FILL_FACTS *F) { return F->MacType == KEP_MAC_TYPE_10G_J47; }
inline bool J47EmX(const TESK_FILL_FACTS *F) { return F->MacType == KEP_MAC_TYPE_10G_J47EM_X; }
inline bool J47EmA(const TESK_FILL_FACTS *F) { return F->MacType == KEP_MAC_TYPE_10G_J47EM_A; }
inline bool J63(const TESK_FILL_FACTS *F) { return F->MacType == KEP_MAC_TYPE_10G_J63; }
inline bool J21OrJ23(const TESK_FILL_FACTS *F) { return J21(F) || J23(F); }
inline bool J21ToJ46(const TESK_FILL_FACTS *F) { return J21OrJ23(F) || J46(F); }
inline bool J47Family(const TESK_FILL_FACTS *F) { return J47(F) || J47EmX(F) || J47EmA(F); }
inline bool J47EmXOrA(const TESK_FILL_FACTS *F) { return J47EmX(F) || J47EmA(F); }
inline bool J46OrJ47(const TESK_FILL_FACTS *F) { return J46(F) || J47(F); }
inline bool J47FamilyOrJ63(const TESK_FILL_FACTS *F) { return J47Family(F) || J63(F); }
inline bool J46AndLater(const TESK_FILL_FACTS *F) { return J46(F) || J47FamilyOrJ63(F); }
inline bool J23AndLater(const TESK_FILL_FACTS *F) { return J23(F) || J46AndLater(F); }
inline bool NotJ63(const TESK_FILL_FACTS *F) { return J21ToJ46(F) || J47Family(F); }
inline bool J46ToJ47EmA(const TESK_FILL_FACTS *F) { return J46(F) || J47Family(F); }
inline bool J23ToJ46(const TESK_FILL_FACTS *F) { return J23(F) || J46(F); }
inline bool J21J23J47EmXOrA(const TESK_FILL_FACTS *F) { return J21OrJ23(F) || J47EmXOrA(F); }
inline bool NotJ46(const TESK_FILL_FACTS *F) { return J21OrJ23(F) || J47FamilyOrJ63(F); }
inline bool J21ToJ47EmX(const TESK_FILL_FACTS *F) { return J21ToJ46(F) || J47(F) || J47EmX(F); }
// The first J21 parts (PCI revision 0) keep their descriptors inverted and
// program their pool filter their own way.
inline bool J21Rev0(const TESK_FILL_FACTS *F) { return J21(F) && F->PciRevision == 0; }

// Register routes of the filler's flags (bits 2-1).
inline uint32_t Route(const TESK_FILL_FACTS *F) { return F->FillerFlags & TESK_INIT_ROUTE_MASK; }
inline bool RoutePciIoAboveJ23(const TESK_FILL_FACTS *F)
{
    return Route(F) == TESK_INIT_ROUTE_PCI_IO && J46AndLater(F);
}
inline bool RouteIoPorts(const TESK_FILL_FACTS *F) { return Route(F) == TESK_INIT_ROUTE_IO_PORTS; }
// The serial flash reads and writes: J23 and J46 on a register route, and
// J21 to J46 when driverless without an open OS descriptor.
inline bool SerialFlash(const TESK_FILL_FACTS *F)
{
    return (J23ToJ46(F) && Route(F) != 0) || (J21ToJ46(F) && F->Driverless && !F->OsDescriptorOpen);
}
inline bool BaseDriver(const TESK_FILL_FACTS *F)
{
    return (F->FillerFlags & TESK_INIT_BASE_DRIVER) != 0 ||
           ((F->FillerFlags & TESK_INIT_BASE_DRIVER_IF_NATIVE) != 0 && F->BaseDriverConnected);
}

// J63 by flash mode, and its alternate RAM.
inline bool J63BlankFlash(const TESK_FILL_FACTS *F) { return J63(F) && F->FlashMode == TESK_FLASH_MODE_BLANK; }
inline bool J63NormalOrDebugFlash(const TESK_FILL_FACTS *F)
{
    return J63(F) && (F->FlashMode == TESK_FLASH_MODE_NORMAL || F->FlashMode == TESK_FLASH_MODE_DEBUG);
}
inline bool J63AltRam(const TESK_FILL_FACTS *F)
{
    return J63(F) && F->AdapterInitFlags != 0 && (!F->Driverless || F->ToolsAci);
}

// Devices.
inline bool Device15E4Or15E5(const TESK_FILL_FACTS *F) { return F->DeviceId == 0x15E4 || F->DeviceId == 0x15E5; }
inline bool PhyWithFlash(const TESK_FILL_FACTS *F) { return F->DeviceId == 0x15AD || F->DeviceId == 0x15C8; }
inline bool PhyWithI2cEeprom(const TESK_FILL_FACTS *F) { return F->DeviceId == 0x15AC || F->DeviceId == 0x15CE; }
inline bool Device15AC(const TESK_FILL_FACTS *F) { return F->DeviceId == 0x15AC; }
inline bool Device15CE(const TESK_FILL_FACTS *F) { return F->DeviceId == 0x15CE; }
inline bool BypassController(const TESK_FILL_FACTS *F)
{
    return (F->DeviceId == 0x155C || F->DeviceId == 0x155D) && F->DeviceFunction < TESK_BYPASS_DEVFN_LIMIT;
}
inline bool VirtualFunction(const TESK_FILL_FACTS *F) { return _KepTeskIsVfDeviceId(F->DeviceId); }

} // namespace tesk_slot_conditions

// Conditions of the flash fillers' lists.
namespace tesk_slot_conditions {
inline bool NotJ47EmXOrA(const TESK_FILL_FACTS *F) { return !J47EmXOrA(F); }
inline bool NormalFlashOrJ47EmA(const TESK_FILL_FACTS *F)
{
    return F->FlashMode == TESK_FLASH_MODE_NORMAL || J47EmA(F);
}
inline bool FixedFlash(const TESK_FILL_FACTS *F) { return !NormalFlashOrJ47EmA(F); }
inline bool FixedFlashBlank(const TESK_FILL_FACTS *F) { return FixedFlash(F) && F->FlashMode == TESK_FLASH_MODE_BLANK; }
inline bool FixedFlashNotBlank(const TESK_FILL_FACTS *F) { return FixedFlash(F) && !FixedFlashBlank(F); }
inline bool DebugOrBlankFlash(const TESK_FILL_FACTS *F)
{
    return F->FlashMode == TESK_FLASH_MODE_DEBUG || F->FlashMode == TESK_FLASH_MODE_BLANK;
}
inline bool NoModuleTable(const TESK_FILL_FACTS *F)
{
    return F->FlashMode >= 2u && F->FlashMode <= TESK_FLASH_MODE_GLOBAL_BLANK;
}
inline bool BlankFlashMode(const TESK_FILL_FACTS *F) { return F->FlashMode == TESK_FLASH_MODE_BLANK; }
inline bool GlobalBlankFlash(const TESK_FILL_FACTS *F) { return F->FlashMode == TESK_FLASH_MODE_GLOBAL_BLANK; }
inline bool WindowMapped(const TESK_FILL_FACTS *F) { return F->WindowMapped; }
} // namespace tesk_slot_conditions
