// The facts the 100-gigabit slot lists' conditions read, gathered at the
// start of each run of the operation installer, and the conditions over them.
#pragma once

#include <cstdint>

#include "kepmactypes.h"
#include "sivo_flash.h"
#include "sivo_i.h"
#include "sivo_phyfw.h"
#include "sivo_topology.h"

struct SIVO_FILL_FACTS {
    uint32_t InitFlags;
    uint32_t FlashMode;      // 0 normal, 1 debug, 4 blank, 5 global blank
    bool AltRam;             // InitFlags non-zero, and the firmware reachable
    bool WindowMapped;       // the flash window is mapped
    uint8_t PhyPartNumber;   // of the PHY node found at bring-up
    uint64_t MacType;
};

namespace sivo_slot_conditions {

inline bool Always(const SIVO_FILL_FACTS *) { return true; }
inline bool FirmwareQueues(const SIVO_FILL_FACTS *F) { return (F->InitFlags & SIVO_INIT_FLAGS_FIRMWARE_QUEUES) != 0; }
inline bool AltRam(const SIVO_FILL_FACTS *F) { return F->AltRam; }
inline bool TxRx(const SIVO_FILL_FACTS *F) { return (F->InitFlags & SIVO_INIT_FLAG_TXRX) != 0; }

inline bool BlankFlash(const SIVO_FILL_FACTS *F) { return F->FlashMode == SIVO_FLASH_MODE_BLANK; }
inline bool NormalOrDebugFlash(const SIVO_FILL_FACTS *F)
{
    return F->FlashMode == SIVO_FLASH_MODE_NORMAL || F->FlashMode == SIVO_FLASH_MODE_DEBUG;
}
// Debug and blank-flash mode reach the flash through the register SPI road.
inline bool RegisterSpiMode(const SIVO_FILL_FACTS *F)
{
    return F->FlashMode == SIVO_FLASH_MODE_DEBUG || F->FlashMode == SIVO_FLASH_MODE_BLANK;
}

inline bool ShadowRam(const SIVO_FILL_FACTS *F) { return (F->InitFlags & SIVO_INIT_FLAG_SHADOW_RAM) != 0; }
inline bool ShadowRamBlank(const SIVO_FILL_FACTS *F) { return ShadowRam(F) && BlankFlash(F); }
inline bool ShadowRamNotBlank(const SIVO_FILL_FACTS *F) { return ShadowRam(F) && !BlankFlash(F); }

inline bool Flash(const SIVO_FILL_FACTS *F) { return (F->InitFlags & SIVO_INIT_FLAG_FLASH) != 0; }
inline bool FlashNormalOrDebug(const SIVO_FILL_FACTS *F) { return Flash(F) && NormalOrDebugFlash(F); }
inline bool FlashSpiReads(const SIVO_FILL_FACTS *F) { return Flash(F) && !F->WindowMapped && RegisterSpiMode(F); }
inline bool FlashWindowReads(const SIVO_FILL_FACTS *F) { return Flash(F) && !FlashSpiReads(F); }
inline bool FlashRegisterSpi(const SIVO_FILL_FACTS *F) { return Flash(F) && RegisterSpiMode(F); }
inline bool FlashGlobalBlank(const SIVO_FILL_FACTS *F)
{
    return Flash(F) && F->FlashMode == SIVO_FLASH_MODE_GLOBAL_BLANK;
}

inline bool FirmwareQueuesNotBlank(const SIVO_FILL_FACTS *F) { return FirmwareQueues(F) && !BlankFlash(F); }
inline bool FirmwareQueuesBlankShadowRam(const SIVO_FILL_FACTS *F)
{
    return FirmwareQueues(F) && BlankFlash(F) && ShadowRam(F);
}

inline bool PhyTamsker(const SIVO_FILL_FACTS *F) { return F->PhyPartNumber == kSivoPartTamsker; }
inline bool PhyQeb(const SIVO_FILL_FACTS *F) { return F->PhyPartNumber == kSivoPartQeb; }
inline bool PhyMtd(const SIVO_FILL_FACTS *F) { return F->PhyPartNumber == kSivoMtdPhyPartNumber; }

inline bool MacW27(const SIVO_FILL_FACTS *F) { return F->MacType == KEP_MAC_TYPE_100G_W27; }

} // namespace sivo_slot_conditions
