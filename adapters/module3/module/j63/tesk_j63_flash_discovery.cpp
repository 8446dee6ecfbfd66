// The J63 flash size: found by probing (a binary search over twelve 32-bit
// reads, through the flash registers in blank flash and through the
// firmware otherwise), the usable size the register path works within
// (re-probed once in debug mode), and the J63 step of the flash mapping,
// which falls back to the flash the BAR exposes when probing fails.
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "tesk_flash_regs.h"
#include "tesk_i.h"
#include "tesk_i_functable.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_flash_regs.h"

namespace {

constexpr uint32_t kProbes = 12u;
constexpr uint32_t kFirstStep = 0x800000u;
// The flash ID a J63 reports: its part is never identified.
constexpr uint16_t kUnreportedFlashId = 0xFAFAu;

// The flash the BAR exposes, from bits 6-8 of the flash facts register
// and its whole-size bit.
constexpr uint32_t kBarSizeCodeShift = 6u;
constexpr uint32_t kBarSizeCodeMask = 0x7u;
constexpr uint32_t kBarWholeSizeBit = 0x4u;
constexpr uint32_t kBarSmallestCode = 5u;
constexpr uint32_t kBarLargestCode = 7u;
constexpr uint32_t kBarLargestWhole = 0xF00000u;
constexpr uint32_t kBarLargestShared = 0x700000u;
constexpr uint32_t kBarUnit = 0x10000u;
constexpr uint32_t kBarShare = 0x100000u;

// The size of the flash the BAR exposes, 0 for a code that names none.
uint32_t BarFlashSize(uint32_t Facts)
{
    const uint32_t code = (Facts >> kBarSizeCodeShift) & kBarSizeCodeMask;
    const bool whole = (Facts & kBarWholeSizeBit) != 0;
    if (code < kBarSmallestCode) {
        return 0;
    }
    if (code == kBarLargestCode) {
        return whole ? kBarLargestWhole : kBarLargestShared;
    }
    const uint32_t size = kBarUnit << code;
    return whole ? size : size - kBarShare;
}

KEP_STATUS MapBarFlash(KEP_ADAPTER_STRUCTURE *Adapter, uint64_t Physical)
{
    KEP_FLASH_INFO &info = Adapter->FlashInfo;
    KepDebugPrint(TESK_FLASH_DEBUG, "Trying to map flash exposed in BAR.\n");
    const uint32_t size = BarFlashSize(_KepTeskFlashRead(Adapter, TESK_REG_FLASH_FACTS_J47));
    if (size == 0) {
        KepDebugPrint(TESK_FLASH_DEBUG, "ERROR: Invalid size of the flash exposed in BAR.\n");
        info.FlashSize = 0;
        info.WindowSize = 0;
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    KepDebugPrint(TESK_FLASH_DEBUG, "Size of the flash exposed in BAR: 0x%08X\n", size);
    info.FlashSize = size;
    info.WindowSize = size;
    void *window = nullptr;
    uint32_t length = size;
    const KEP_STATUS status = KepMmapAddress(&window, Physical, &length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(TESK_FLASH_DEBUG, "ERROR: Flash mapping failed.\n");
        return status;
    }
    info.WindowBase = static_cast<uint8_t *>(window);
    KepDebugPrint(TESK_FLASH_DEBUG, "Flash was mapped.\n");
    _KepTeskFillFlashFunctionsJ63(Adapter);
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63DiscoverFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Step 1.
    const uint32_t mode = _KepJ63GetFlashMode(Handle);
    if (mode == TESK_J63_FLASH_MODE_GLOBAL_BLANK) {
        *Size = TESK_J63_FLASH_SECTOR_BYTES;
        return KEP_SUCCESS;
    }
    // Step 2.
    bool taken = false;
    const KEP_STATUS status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t probe = 0;
    uint32_t step = kFirstStep;
    bool good = true;
    for (uint32_t i = 0; i < kProbes; i++) {
        probe = good ? probe + step : probe - step;
        uint32_t value = 0;
        const KEP_STATUS read = mode == TESK_J63_FLASH_MODE_BLANK ? _KepJ63ReadFlash32ByRegisters(Handle, probe, &value)
                                                                  : _KepJ63ReadFlash32(Handle, probe, &value);
        good = read == KEP_SUCCESS;
        KepDebugPrint(KEP_DEBUG_FLASH, "%s (0x%X) 0x%X/0x%X\n", __func__, probe, step / 2u, read);
        step /= 2u;
    }
    // Step 3.
    if (good) {
        *Size = probe + TESK_J63_FLASH_SECTOR_BYTES;
    } else {
        *Size = probe == TESK_J63_FLASH_SECTOR_BYTES ? 0u : probe;
    }
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    // Step 4.
    KepDebugPrint(KEP_DEBUG_FLASH, "Estimated flash size: 0x%X\n", *Size);
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63SpiGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (Size == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (adapter == nullptr || interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_FLASH_INFO &info = adapter->FlashInfo;
    TESK_J63_NVM_FACTS &facts = interface->State.J63Nvm;
    if (facts.FlashSizeBit && !facts.FlashSizeDiscovered &&
        _KepJ63DiscoverFlashSize(Handle, &info.FlashSize) == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash size updated to: 0x%X (debug mode ON).\n", info.FlashSize);
        facts.FlashSizeDiscovered = true;
        const uint64_t physical = interface->State.FlashPhysicalAddress;
        if (info.WindowBase != nullptr) {
            (void)KepUnmapAddress(info.WindowBase, physical, info.WindowSize);
            info.WindowBase = nullptr;
            void *window = nullptr;
            uint32_t length = info.FlashSize;
            if (KepMmapAddress(&window, physical, &length) == KEP_SUCCESS) {
                info.WindowBase = static_cast<uint8_t *>(window);
            }
        }
        info.WindowSize = info.FlashSize;
        KepDebugPrint(KEP_DEBUG_FLASH, "%s: Flash was re-mapped.\n", __func__);
    }
    *Size = info.WindowSize;
    KepDebugPrint(KEP_DEBUG_FLASH, "Usable flash size: 0x%X\n", *Size);
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63MapAndIdFlash(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_FLASH_INFO &info = Adapter->FlashInfo;
    info.FlashId = kUnreportedFlashId;
    info.IdentifiedFlashId = kUnreportedFlashId;
    _KepTeskFillFlashFunctionsJ63(Adapter);
    const KEP_STATUS status = _KepJ63DiscoverFlashSize(Adapter, &info.FlashSize);
    if (status == KEP_SUCCESS) {
        info.WindowSize = info.FlashSize;
        KepDebugPrint(TESK_FLASH_DEBUG, "Flash was not mapped as there is no such necessity.\n");
        return KEP_SUCCESS;
    }
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Adapter);
    const uint64_t physical = interface->State.FlashPhysicalAddress;
    if (physical == 0 || !interface->State.J63Nvm.FlashMayBeMappedThroughBar) {
        return status;
    }
    return MapBarFlash(Adapter, physical);
}
