// The facts the 1-gigabit slot list's conditions read, gathered at the start
// of each run of the filler, and the conditions over them. The MAC-id sets
// are the module MAC ids (kepmactypes.h), compared as numbers.
#pragma once

#include <cstdint>

#include "kepmactypes.h"
#include "olvi_i.h"

struct OLVI_FILL_FACTS {
    uint32_t InitFlags;     // the filler's argument
    uint64_t MacId;         // the adapter record's MAC-type word
    uint16_t DeviceId;
    bool PciX;              // the device runs in PCI-X mode
    bool FlashMapped;       // the flash window is mapped
    bool RuntimeD3;         // the adapter record's runtime-D3 flag
    bool LegacyDriver;      // a legacy driver handle is open
    bool Driverless;        // driverless mode, not kernel mode
    uint32_t FlashMode;     // asked for MAC ids 69..72 only, else OLVI_FLASH_MODE_NONE
};

// Flash modes of MAC ids 70..72, and the answer for a family without one.
#define OLVI_FLASH_MODE_DISABLED 0u
#define OLVI_FLASH_MODE_VALID 1u
#define OLVI_FLASH_MODE_NO_FLASH 2u
#define OLVI_FLASH_MODE_NONE 3u
#define OLVI_FLASH_MODE_CORRUPTED 4u

namespace olvi_slot_conditions {

inline bool Between(const OLVI_FILL_FACTS *F, uint64_t First, uint64_t Last) { return F->MacId >= First && F->MacId <= Last; }
inline bool Is(const OLVI_FILL_FACTS *F, uint64_t MacId) { return F->MacId == MacId; }

inline bool Always(const OLVI_FILL_FACTS *) { return true; }
inline bool Lom(const OLVI_FILL_FACTS *F) { return OlviIsLom(F->MacId); }
inline bool ServerOrNewer(const OLVI_FILL_FACTS *F) { return OlviIsServerOrNewer(F->MacId); }
// LOM MAC ids that live (54, 55, 57..62; 56 names no device).
inline bool LomFrom54(const OLVI_FILL_FACTS *F) { return Between(F, KEP_MAC_TYPE_1G_54, KEP_MAC_TYPE_1G_62); }
inline bool LomFrom55(const OLVI_FILL_FACTS *F) { return Between(F, KEP_MAC_TYPE_1G_55, KEP_MAC_TYPE_1G_62); }
inline bool LomFrom52(const OLVI_FILL_FACTS *F) { return Between(F, KEP_MAC_TYPE_1G_52, KEP_MAC_TYPE_1G_62); }

// ---- Single MAC ids and ranges -----------------------------------------------------------
inline bool Mac6PciX(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_6) && F->PciX; }
inline bool Mac13Or20(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_13) || Is(F, KEP_MAC_TYPE_1G_20); }
inline bool Mac13Or20OrServer(const OLVI_FILL_FACTS *F) { return Mac13Or20(F) || ServerOrNewer(F); }
inline bool NotMac13Or20(const OLVI_FILL_FACTS *F) { return !Mac13Or20(F); }
inline bool NotMac13Or20OrServer(const OLVI_FILL_FACTS *F) { return !Mac13Or20OrServer(F); }
inline bool Mac20Up(const OLVI_FILL_FACTS *F) { return F->MacId >= KEP_MAC_TYPE_1G_20; }
inline bool Mac31(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_31); }
inline bool Mac31OrServer(const OLVI_FILL_FACTS *F) { return Mac31(F) || ServerOrNewer(F); }
inline bool NotMac31(const OLVI_FILL_FACTS *F) { return !Mac31(F); }
inline bool Mac40(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_40); }
inline bool Mac52(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_52); }
inline bool Mac52OrServer(const OLVI_FILL_FACTS *F) { return Mac52(F) || ServerOrNewer(F); }
inline bool Mac52Above63(const OLVI_FILL_FACTS *F) { return Mac52(F) || F->MacId > KEP_MAC_TYPE_1G_63; }
inline bool Mac52Lom(const OLVI_FILL_FACTS *F) { return LomFrom52(F) && !Is(F, KEP_MAC_TYPE_1G_56); }
inline bool Mac52LomOrServer(const OLVI_FILL_FACTS *F) { return Mac52Lom(F) || ServerOrNewer(F); }
inline bool Mac54Lom(const OLVI_FILL_FACTS *F) { return LomFrom54(F) && !Is(F, KEP_MAC_TYPE_1G_56); }
inline bool Mac54LomOrServer(const OLVI_FILL_FACTS *F) { return Mac54Lom(F) || ServerOrNewer(F); }
inline bool Mac55LomOrServer(const OLVI_FILL_FACTS *F)
{
    return (LomFrom55(F) && !Is(F, KEP_MAC_TYPE_1G_56)) || ServerOrNewer(F);
}
inline bool Mac61(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_61); }
inline bool Mac64(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_64); }
inline bool Mac64Or66Up(const OLVI_FILL_FACTS *F) { return Mac64(F) || F->MacId >= KEP_MAC_TYPE_1G_66; }
inline bool Mac66Up(const OLVI_FILL_FACTS *F) { return F->MacId >= KEP_MAC_TYPE_1G_66; }
inline bool NotMac66Up(const OLVI_FILL_FACTS *F) { return !Mac66Up(F); }
inline bool Mac66To69(const OLVI_FILL_FACTS *F) { return Between(F, KEP_MAC_TYPE_1G_66, KEP_MAC_TYPE_1G_69); }
inline bool Mac66To71(const OLVI_FILL_FACTS *F) { return Between(F, KEP_MAC_TYPE_1G_66, KEP_MAC_TYPE_1G_71); }
inline bool Mac67(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_67); }
inline bool Mac67To69(const OLVI_FILL_FACTS *F) { return Between(F, KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_1G_69); }
inline bool Mac67To71(const OLVI_FILL_FACTS *F) { return Between(F, KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_1G_71); }
inline bool Mac67To72(const OLVI_FILL_FACTS *F) { return Between(F, KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_1G_72); }
inline bool Mac69(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_69); }
inline bool NotMac69(const OLVI_FILL_FACTS *F) { return !Mac69(F); }
inline bool Mac67To72But69(const OLVI_FILL_FACTS *F) { return Mac67To72(F) && !Mac69(F); }
inline bool Mac70(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_70); }
inline bool Mac70Or71(const OLVI_FILL_FACTS *F) { return Mac70(F) || Is(F, KEP_MAC_TYPE_1G_71); }
inline bool Mac70To72(const OLVI_FILL_FACTS *F) { return Between(F, KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_1G_72); }
inline bool NotMac70To72(const OLVI_FILL_FACTS *F) { return !Mac70To72(F); }
inline bool Mac71(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_71); }
inline bool NotMac71(const OLVI_FILL_FACTS *F) { return !Mac71(F); }
inline bool Mac72(const OLVI_FILL_FACTS *F) { return Is(F, KEP_MAC_TYPE_1G_72); }
inline bool NotMac72(const OLVI_FILL_FACTS *F) { return !Mac72(F); }
inline bool Mac66To71OnlyWrite(const OLVI_FILL_FACTS *F) { return Mac66To71(F); }
inline bool Mac31_52_64(const OLVI_FILL_FACTS *F) { return Mac31(F) || Mac52(F) || Mac64(F); }
inline bool Timesync(const OLVI_FILL_FACTS *F) { return Mac31_52_64(F) || Mac66Up(F); }
inline bool TimesyncTo69(const OLVI_FILL_FACTS *F) { return Mac31_52_64(F) || Mac66To69(F); }
inline bool Mac63To72(const OLVI_FILL_FACTS *F) { return ServerOrNewer(F); }
inline bool Mac31Or63Up(const OLVI_FILL_FACTS *F) { return Mac31OrServer(F); }
inline bool SerialEraseMacs(const OLVI_FILL_FACTS *F)
{
    return Is(F, KEP_MAC_TYPE_1G_7) || Is(F, KEP_MAC_TYPE_1G_11) || Is(F, KEP_MAC_TYPE_1G_13) ||
           Is(F, KEP_MAC_TYPE_1G_20) || Is(F, KEP_MAC_TYPE_1G_30) || Is(F, KEP_MAC_TYPE_1G_40);
}
inline bool ParallelFlashMacs(const OLVI_FILL_FACTS *F)
{
    return Is(F, KEP_MAC_TYPE_1G_1) || Is(F, KEP_MAC_TYPE_1G_3) || Is(F, KEP_MAC_TYPE_1G_6) ||
           Is(F, KEP_MAC_TYPE_1G_8);
}

// ---- Init flags and the register route ---------------------------------------------------
inline uint32_t Route(const OLVI_FILL_FACTS *F) { return F->InitFlags & OLVI_INIT_ROUTE_MASK; }
inline bool RoutePortIo(const OLVI_FILL_FACTS *F) { return Route(F) == OLVI_INIT_ROUTE_PORT_IO; }
// The PCI I/O configuration window, for the MACs that have one.
inline bool RoutePciIoWindow(const OLVI_FILL_FACTS *F)
{
    return Route(F) == OLVI_INIT_ROUTE_PCI_IO && (Mac54Lom(F) || Mac66Up(F));
}
inline bool BaseDriverRoute(const OLVI_FILL_FACTS *F)
{
    return (F->InitFlags & OLVI_INIT_BASE_DRIVER) != 0 || ((F->InitFlags & OLVI_INIT_BASE_DRIVER_D3) != 0 && F->RuntimeD3);
}
inline bool VirtualFunction(const OLVI_FILL_FACTS *F) { return _KepOlviIsVirtualFunctionDeviceId(F->DeviceId); }
inline bool Nvm(const OLVI_FILL_FACTS *F) { return (F->InitFlags & OLVI_INIT_NVM) != 0; }
inline bool Mac70To72Nvm(const OLVI_FILL_FACTS *F) { return Mac70To72(F) && Nvm(F); }

// ---- Flash byte, word and dword access, in the order the rules apply ---------------------
inline bool FlashSerialRoute(const OLVI_FILL_FACTS *F)
{
    return Route(F) == OLVI_INIT_ROUTE_PCI_IO || Route(F) == OLVI_INIT_ROUTE_PORT_IO;
}
inline bool FlashPortIo(const OLVI_FILL_FACTS *F)
{
    return !FlashSerialRoute(F) && ((F->InitFlags & OLVI_INIT_FLASH_BY_PORT_IO) != 0 || Mac6PciX(F));
}
inline bool FlashMemory(const OLVI_FILL_FACTS *F) { return !FlashSerialRoute(F) && !FlashPortIo(F) && F->FlashMapped; }
// No flash access at all for the newest MACs without a mapped window.
inline bool FlashNone(const OLVI_FILL_FACTS *F)
{
    return !FlashSerialRoute(F) && !FlashPortIo(F) && !F->FlashMapped && F->MacId > KEP_MAC_TYPE_1G_69;
}
inline bool FlashSerialFallback(const OLVI_FILL_FACTS *F)
{
    return !FlashSerialRoute(F) && !FlashPortIo(F) && !F->FlashMapped && F->MacId <= KEP_MAC_TYPE_1G_69;
}
inline bool FlashSerial(const OLVI_FILL_FACTS *F) { return FlashSerialRoute(F) || FlashSerialFallback(F); }
inline bool DriverlessFlash(const OLVI_FILL_FACTS *F)
{
    return F->Driverless && F->MacId <= KEP_MAC_TYPE_1G_69 && !F->RuntimeD3;
}
inline bool DriverlessLegacyFlash(const OLVI_FILL_FACTS *F) { return DriverlessFlash(F) && F->LegacyDriver; }
inline bool EraseByFla(const OLVI_FILL_FACTS *F) { return ServerOrNewer(F) || FlashNone(F); }

// ---- Flash mode of MAC ids 69..72 ---------------------------------------------------------
inline bool NoFlash(const OLVI_FILL_FACTS *F)
{
    return Between(F, KEP_MAC_TYPE_1G_69, KEP_MAC_TYPE_1G_72) && F->FlashMode == OLVI_FLASH_MODE_NO_FLASH;
}

} // namespace olvi_slot_conditions
