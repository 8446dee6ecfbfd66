// The 40-gigabit flash window: where BAR0 exposes the flash, its mapping and
// the flash identity found at bring-up, the idle test, and the window's
// reads and byte writes.
#include "dorv_flash.h"

#include "dorv_basedriver.h"
#include "dorv_flash_program.h"
#include "dorv_i.h"
#include "dorv_nvm.h"
#include "dorv_services.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "kepflashlayer.h"
#include "kepflashparts.h"
#include "kepflashspi.h"
#include "kepmactypes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kWindowAllSet = 7;
constexpr uint32_t kWindowPlaceFar = 2;
constexpr uint32_t kBarFlash2M = 0x200000;
constexpr uint32_t kBarFlash4M = 0x400000;
constexpr uint32_t kBarField2M = 5;
constexpr uint32_t kBarField4M = 6;
constexpr uint32_t kIdleTotalMs = 500;
constexpr uint32_t kIdleStepMs = 10;

uint32_t WindowSize(uint32_t Bar) { return DORV_FLASH_WINDOW_UNIT << ((Bar & DORV_BAR_WINDOW_SIZE_MASK) >> DORV_BAR_WINDOW_SIZE_SHIFT); }

bool BaseDriverFlash(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    const bool present = adapter->OsContext != nullptr && adapter->OsContext->BaseDriverInterface != nullptr;
    return (adapter->InitFlags & DORV_INIT_REGISTER_LESS) != 0 ||
           ((adapter->InitFlags & DORV_INIT_REGISTER_LESS_BASE) != 0 && present) || (KepIsDriverlessMode() && present);
}

bool Mapped(KEP_ADAPTER_HANDLE Handle)
{
    return _KepDorvHw(Handle)->flash_physical_address != 0 && _KepDorvAdapter(Handle)->FlashInfo.WindowBase != nullptr;
}

// The window writers: prepared, idle, then the accessor; multi-byte values
// lowest byte first.
KEP_STATUS WriteBytes(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value, uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        if (_KepDorvWaitForFlashIdle(Handle, 0, 0)) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "FLASH mem-mapped write failed - it seems the FLASH is busy.\n");
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
        KEP_STATUS status = KepMemWriteFlash8(Handle, Offset + i, static_cast<uint8_t>(Value >> (8 * i)));
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "8 bit FLASH mem-mapped write error on address 0x%x.\n", Offset + i);
            return status;
        }
    }
    return KEP_SUCCESS;
}

bool IdleForRead(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepDorvWaitForFlashIdle(Handle, 0, 0)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "FLASH mem-mapped read failed - it seems the FLASH is busy.\n");
        return false;
    }
    return true;
}
} // namespace

void _KepDorvStoreFlashAddress(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    const uint32_t bar = _KepDorvReadRegisterOrZero(Handle, DORV_GLGEN_CSR_BAR_CONTROL);
    if ((bar & DORV_BAR_FLASH_EXPOSED) == 0) {
        hw->flash_physical_address = 0;
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash Physical Address: 00000000'00000000 - we are in Protected Flash mode "
                                         "and Flash is not exposed via BAR0/1.\n");
        return;
    }
    const uint32_t size = (bar & DORV_BAR_WINDOW_SIZE_MASK) >> DORV_BAR_WINDOW_SIZE_SHIFT;
    const uint32_t place = (bar & DORV_BAR_WINDOW_PLACE_MASK) >> DORV_BAR_WINDOW_PLACE_SHIFT;
    const uint32_t offset = size == kWindowAllSet || place == kWindowPlaceFar ? DORV_FLASH_WINDOW_FAR : DORV_FLASH_WINDOW_NEAR;
    hw->flash_physical_address = adapter->RegisterPhysicalAddress + offset;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash Physical Address: %08X'%08X\n",
                  static_cast<uint32_t>(hw->flash_physical_address >> 32), static_cast<uint32_t>(hw->flash_physical_address));
}

KEP_STATUS _KepDorvMapAndIdFlash(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    KEP_FLASH_INFO &info = adapter->FlashInfo;
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (info.WindowBase != nullptr) {
        return KEP_SUCCESS;
    }
    const bool baseDriver = BaseDriverFlash(Handle);
    if (adapter->MacType == KEP_MAC_TYPE_40G_GENERATION_2) {
        // The size comes from probing: through base-driver reads without
        // our own driver, through the SPI controller on a blank flash.
        uint32_t size = 0;
        if (KepIsDriverlessMode()) {
            (void)_KepYthBaseDriverDiscoverFlashSize(Handle, &size);
            info.FlashSize = size;
        } else if (_KepDorvGetFlashMode(Handle) == DORV_FLASH_MODE_BLANK) {
            (void)_KepYthDiscoverFlashSize(Handle, &size);
            info.FlashSize = size;
        }
        info.FlashId = DORV_FLASH_ID_GENERIC;
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash ID: 0x%04X Size: 0x%08X; read using SPI controller.\n", info.FlashId,
                      info.FlashSize);
    } else if (baseDriver) {
        info.FlashId = DORV_FLASH_ID_GENERIC;
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash ID: 0x%04X (0x%04X) Size: 0x%08X; read using FLASHID register.\n",
                      info.FlashId, info.IdentifiedFlashId, info.FlashSize);
    } else if (_KepDorvGetFlashMode(Handle) == DORV_FLASH_MODE_BLANK) {
        (void)KepIdentifySerialFlash(adapter);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash ID: 0x%04X Size: 0x%08X; read using the serial interface.\n",
                      info.FlashId, info.FlashSize);
    } else {
        const uint32_t raw = _KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_FLASHID);
        uint16_t id = static_cast<uint16_t>((raw & 0xFF) << 8 | (raw >> 8 & 0xFF));
        info.IdentifiedFlashId = id;
        const KEP_FLASH_PART *part = nullptr;
        if (KepFindFlashPart(&id, &part)) {
            (void)KepApplyFlashPartInfo(adapter, part, part->FlashSize);
        }
        info.FlashId = DORV_FLASH_ID_GENERIC;
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash ID: 0x%04X (0x%04X) Size: 0x%08X; read using FLASHID register.\n",
                      info.FlashId, info.IdentifiedFlashId, info.FlashSize);
    }
    if (!baseDriver) {
        const uint32_t window = WindowSize(_KepDorvReadRegisterOrZero(Handle, DORV_GLGEN_CSR_BAR_CONTROL));
        if (info.FlashSize == 0 || window < info.FlashSize) {
            if (info.FlashSize == 0) {
                info.FlashSize = window;
            }
            info.WindowSize = window;
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Physical Flash size is larger than NVM setting or we could not read the "
                                             "real Flash size - setting flash size to 0x%08X (Flash BAR size).\n",
                          info.FlashSize);
        } else {
            info.WindowSize = window;
        }
    }
    if (hw->flash_physical_address == 0 || KepIsDriverlessMode()) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, KepIsDriverlessMode()
                                             ? "Flash was not mapped, due to Mox driverless mode. Flash will be accessed "
                                               "via OS driver.\n"
                                             : "Flash was not mapped, as it is not exposed on BAR0/1.\n");
        return KEP_SUCCESS;
    }
    if (adapter->MacType == KEP_MAC_TYPE_40G_GENERATION_1 && info.FlashSize < info.WindowSize) {
        if (info.FlashSize == kBarFlash2M || info.FlashSize == kBarFlash4M) {
            uint32_t bar = _KepDorvReadRegisterOrZero(Handle, DORV_GLGEN_CSR_BAR_CONTROL) & ~DORV_BAR_WINDOW_SIZE_MASK;
            bar |= (info.FlashSize == kBarFlash2M ? kBarField2M : kBarField4M) << DORV_BAR_WINDOW_SIZE_SHIFT;
            (void)_KepDorvWriteRegister32(Handle, DORV_GLGEN_CSR_BAR_CONTROL, bar);
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Physical Flash size (0x%08X) is smaller than BAR Flash size (0x%08X). Align "
                                             "BAR flash size to physical flash size to avoid MMIO flash access issues.\n",
                          info.FlashSize, info.WindowSize);
            info.WindowSize = info.FlashSize;
            _KepDorvStoreFlashAddress(Handle);
        } else {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Incorrect flash size.\n");
        }
    }
    void *window = nullptr;
    uint32_t length = info.WindowSize;
    KEP_STATUS status = KepMmapAddress(&window, hw->flash_physical_address, &length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Flash mapping failed. 0x%X\n", status);
        return status;
    }
    info.WindowBase = static_cast<uint8_t *>(window);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash was mapped.\n");
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetFlashWindow(KEP_ADAPTER_HANDLE Handle, uint8_t **Window, uint64_t *PhysicalAddress)
{
    if (Window == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!Mapped(Handle)) {
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    *Window = _KepDorvAdapter(Handle)->FlashInfo.WindowBase;
    if (PhysicalAddress != nullptr) {
        *PhysicalAddress = _KepDorvHw(Handle)->flash_physical_address;
    }
    return KEP_SUCCESS;
}

bool _KepDorvWaitForFlashIdle(KEP_ADAPTER_HANDLE Handle, uint32_t TotalMs, uint32_t StepMs)
{
    const uint32_t total = TotalMs != 0 ? TotalMs : kIdleTotalMs;
    const uint32_t step = StepMs != 0 ? StepMs : kIdleStepMs;
    const bool controller = _KepDorvAdapter(Handle)->MacType > KEP_MAC_TYPE_40G_GENERATION_1;
    const uint32_t busyAll = DORV_FLA_BUSY | DORV_FLA_ACCESS_GRANTED | DORV_FLA_ACCESS_REQUEST;
    for (uint32_t waited = 0;; waited += step) {
        const bool busy = controller ? (_KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_SPI_CONTROL) & DORV_SPI_CONTROL_BUSY) != 0
                                     : (_KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_FLA) & busyAll) == busyAll;
        if (!busy) {
            return false;
        }
        if (waited >= total) {
            return true;
        }
        KepDelayMilliseconds(step);
    }
}

KEP_STATUS _KepDorvMemReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return IdleForRead(Handle) ? KepMemReadFlash8(Handle, Offset, Value) : KEP_STATUS_FLASH_READ_FAILED;
}

KEP_STATUS _KepDorvMemReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return IdleForRead(Handle) ? KepMemReadFlash16(Handle, Offset, Value) : KEP_STATUS_FLASH_READ_FAILED;
}

KEP_STATUS _KepDorvMemReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return IdleForRead(Handle) ? KepMemReadFlash32(Handle, Offset, Value) : KEP_STATUS_FLASH_READ_FAILED;
}

KEP_STATUS _KepDorvMemWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return WriteBytes(Handle, Offset, Value, 1);
}

KEP_STATUS _KepDorvMemWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    return WriteBytes(Handle, Offset, Value, 2);
}

KEP_STATUS _KepDorvMemWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return WriteBytes(Handle, Offset, Value, 4);
}

KEP_STATUS _KepDorvGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (!Mapped(Handle) && !KepIsDriverlessMode()) {
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    *Size = _KepDorvAdapter(Handle)->FlashInfo.FlashSize;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetFlashId(KEP_ADAPTER_HANDLE Handle, uint16_t *Id)
{
    if (!Mapped(Handle) && !KepIsDriverlessMode()) {
        return KEP_STATUS_FLASH_NOT_MAPPED;
    }
    *Id = _KepDorvAdapter(Handle)->FlashInfo.FlashId;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetFlashInfo(KEP_ADAPTER_HANDLE Handle, KEP_FLASH_INFO *Info)
{
    if (!Mapped(Handle) && !KepIsDriverlessMode()) {
        return KEP_STATUS_FLASH_NOT_MAPPED;
    }
    *Info = _KepDorvAdapter(Handle)->FlashInfo;
    return KEP_SUCCESS;
}
