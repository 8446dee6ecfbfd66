// The protected write of a combined image on the integrated-NVM generations
// (the option ROM and the firmware on MAC id 70, the secured module on MAC
// id 72) and the shared write that adds the Shadow RAM portion. The new
// firmware goes where it fits in the free provisioning area, the free-area
// pointer and size words are moved around it, and the Shadow RAM portion is
// written last with the module pointer words the device now holds. An image
// longer than the flash is refused before anything is written.
#include <cstring>
#include <initializer_list>

#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "olvi_flash_update.h"
#include "olvi_flash_update_i.h"
#include "olvi_i.h"

namespace {

// The progress points of a combined write.
constexpr uint32_t kProgressStart = 0;
constexpr uint32_t kProgressOptionRomDone = 30;
constexpr uint32_t kProgressFirmwarePendingRom = 40;
constexpr uint32_t kProgressProtectedDone = 70;
constexpr uint32_t kProgressDone = 100;

void Report(KEP_PROGRESS_CALLBACK Progress, uint32_t Percent)
{
    if (Progress != nullptr) {
        Progress(Percent);
    }
}

// Where a new firmware module goes in the flash, and where the free area
// starts after it is written.
struct Placement {
    uint32_t Lowest;      // P
    uint32_t NewOffset;   // N
    uint32_t NextFree;    // the free area's offset after the write
};

// MAC id 70: the mDNS area's size a firmware module declares (word 0x29),
// 0 when the word is unset or the module too short to hold it.
uint32_t MdnsSize(const uint8_t *Firmware, uint32_t Size)
{
    if (Size < 2u * (OLVI_FIRMWARE_WORD_MDNS_SIZE + 1u)) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "mDNS size is incorrect\n");
        return 0;
    }
    const uint16_t mdns = OlviImageWord(Firmware, OLVI_FIRMWARE_WORD_MDNS_SIZE);
    if (mdns == OLVI_POINTER_EMPTY || mdns == OLVI_POINTER_ERASED) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "mDNS size is incorrect\n");
        return 0;
    }
    return mdns;
}

// Decides N for the module (Module: the device's module whose current size
// decides the fallback place). Firmware (MAC id 70, else null): the new
// firmware, whose mDNS area must fit behind it as well.
KEP_STATUS PlaceFirmware(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t CurrentOffset, uint32_t ImageModule,
                         uint32_t ImageFreeArea, uint32_t Size, const uint8_t *Firmware, Placement *Place)
{
    const uint32_t lowest = ImageModule < ImageFreeArea ? ImageModule : ImageFreeArea;
    Place->Lowest = lowest;
    // The new module fits below the running one.
    if (CurrentOffset >= lowest && CurrentOffset - lowest >= Size) {
        Place->NewOffset = lowest;
        Place->NextFree = lowest + Size;
        return KEP_SUCCESS;
    }
    uint32_t currentSize = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Handle, Module, &currentSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Could not get flash module size.\n");
        return status;
    }
    const uint64_t behindCurrent = static_cast<uint64_t>(CurrentOffset) + currentSize;
    // Above the running module the place is only taken when the module lies
    // wholly behind it: a place that overlaps it would overwrite the
    // firmware the device runs (a plain region write does not refuse it).
    if (lowest > CurrentOffset && lowest >= behindCurrent) {
        Place->NewOffset = lowest;
        Place->NextFree = lowest + Size;
        return KEP_SUCCESS;
    }
    const uint64_t behindImage = static_cast<uint64_t>(lowest) + Size;
    const uint64_t place = behindCurrent > behindImage ? behindCurrent : behindImage;
    uint32_t flashSize = 0;
    status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Could not get correct flash size\n");
        return status;
    }
    const uint32_t extra = Firmware != nullptr ? MdnsSize(Firmware, Size) : 0;
    if (place + Size + extra > flashSize) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Flash device too small\n");
        return KEP_STATUS_FLASH_TOO_SMALL;
    }
    Place->NewOffset = static_cast<uint32_t>(place);
    Place->NextFree = Place->NewOffset == lowest ? lowest + Size : lowest;
    return KEP_SUCCESS;
}

// The image's offsets of the firmware-like module and of the free area.
KEP_STATUS ImageOffsets(KEP_ADAPTER_HANDLE Handle, bool Q71, uint32_t Module, const void *Image, uint32_t Length,
                        uint32_t *ModuleOffset, uint32_t *FreeAreaOffset)
{
    auto offsetOf = Q71 ? _KepQ71GetModuleOffsetFromBuffer : _KepQ70GetModuleOffsetFromBuffer;
    KEP_STATUS status = offsetOf(Handle, Module, Image, Length, ModuleOffset);
    if (status == KEP_SUCCESS) {
        status = offsetOf(Handle, OLVI_MODULE_FREE_AREA, Image, Length, FreeAreaOffset);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Could not get flash module offset from buffer.\n");
    }
    return status;
}

// Points the free area at the new module, writes it (staged and
// authenticated) with Update, then moves the free area behind or before it.
KEP_STATUS WritePlacedModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Data, uint32_t Size,
                             const Placement &Place,
                             KEP_STATUS (*Update)(KEP_ADAPTER_HANDLE, uint32_t, uint32_t, void *, uint32_t))
{
    KepDebugPrint(KEP_DEBUG_FAILURE, "New FW pointer: %x\n", Place.NewOffset);
    KEP_STATUS status =
        KepWriteEeprom16(Handle, OLVI_WORD_FREE_AREA_POINTER, OlviEncodeFlashModulePointer(Place.NewOffset));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "New FPA pointer write failed.\n");
        return status;
    }
    status = Update(Handle, Module, 0, Data, Size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Problem updating module %x\n", Module);
        return status;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "New FPA pointer: %x\n", Place.NextFree);
    status = KepWriteEeprom16(Handle, OLVI_WORD_FREE_AREA_POINTER, OlviEncodeFlashModulePointer(Place.NextFree));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Writing FPA pointer failed.\n");
        return status;
    }
    status = KepWriteEeprom16(Handle, OLVI_WORD_FREE_AREA_SIZE, static_cast<uint16_t>(Size >> 12));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Writing new FPA size failed.\n");
    }
    return status;
}

// Takes Module (the firmware of MAC id 70, the secured module of 72) out of
// the combined image, places it against the module the device holds now
// and writes it there. Empty is set when the image's module pointer is
// empty; nothing is written then and the caller decides what that means.
KEP_STATUS WriteModuleFromImage(KEP_ADAPTER_HANDLE Handle, bool Q71, uint32_t Module, void *Image, uint32_t Length,
                                bool *Empty)
{
    void *data = nullptr;
    uint32_t size = 0;
    KEP_STATUS status = KepGetModuleFromComboImage(Handle, Module, Image, Length, &data, &size);
    if (status == KEP_STATUS_FLASH_REGION_EMPTY) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Warning: Empty module pointer %x\n", Module);
        *Empty = true;
        return status;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Problem getting module %x from combo image\n", Module);
        return status;
    }
    uint32_t current = 0;
    status = KepGetFlashModuleOffset(Handle, Module, &current);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Could not get flash module offset.\n");
        return status;
    }
    uint32_t imageModule = 0;
    uint32_t imageFreeArea = 0;
    status = ImageOffsets(Handle, Q71, Module, Image, Length, &imageModule, &imageFreeArea);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // MAC id 70's firmware bytes go along to size its placement; the
    // secured module of 72 is placed by its offsets alone.
    Placement place = {};
    status = PlaceFirmware(Handle, Module, current, imageModule, imageFreeArea, size,
                           Q71 ? nullptr : static_cast<const uint8_t *>(data), &place);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return WritePlacedModule(Handle, Module, data, size, place,
                             Q71 ? _KepQ71UpdateFlashModule : _KepQ70UpdateFlashModule);
}

// MAC id 70's option ROM before the firmware: written at once when it fits
// the device's, left pending when it is larger.
KEP_STATUS WriteOptionRomFirst(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, bool *Done, bool *Pending,
                               void **Rom, uint32_t *RomSize)
{
    KEP_STATUS status = KepGetModuleFromComboImage(Handle, OLVI_MODULE_OPTION_ROM, Image, Length, Rom, RomSize);
    if (status == KEP_STATUS_FLASH_REGION_EMPTY) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Warning: Empty module pointer %x\n", OLVI_MODULE_OPTION_ROM);
        *Done = true;
        return KEP_SUCCESS;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Problem getting module %x from combo image\n",
                      OLVI_MODULE_OPTION_ROM);
        return status;
    }
    uint32_t deviceSize = 0;
    status = KepGetFlashModuleSize(Handle, OLVI_MODULE_OPTION_ROM, &deviceSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Could not get module size: %x\n", OLVI_MODULE_OPTION_ROM);
        return status;
    }
    if (*RomSize > deviceSize) {
        *Pending = true;
        return KEP_SUCCESS;
    }
    status = _KepQ70UpdateFlashModule(Handle, OLVI_MODULE_OPTION_ROM, 0, *Rom, *RomSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Problem updating module %x\n", OLVI_MODULE_OPTION_ROM);
        return status;
    }
    *Done = true;
    return KEP_SUCCESS;
}

KEP_STATUS WriteProtectedQ70(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint32_t Flags,
                             KEP_PROGRESS_CALLBACK Progress)
{
    bool romDone = true;
    bool romPending = false;
    void *rom = nullptr;
    uint32_t romSize = 0;
    Report(Progress, kProgressStart);
    if (KepIsFlashModuleSupported(Handle, OLVI_MODULE_OPTION_ROM) && (Flags & OLVI_IMAGE_WRITE_KEEP_OPTION_ROM) == 0) {
        romDone = false;
        KEP_STATUS status = WriteOptionRomFirst(Handle, Image, Length, &romDone, &romPending, &rom, &romSize);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    if (romDone) {
        Report(Progress, kProgressOptionRomDone);
    }
    bool empty = false;
    KEP_STATUS status = WriteModuleFromImage(Handle, false, OLVI_MODULE_FIRMWARE, Image, Length, &empty);
    if (empty) {
        return KEP_SUCCESS;
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    Report(Progress, romPending ? kProgressFirmwarePendingRom : kProgressProtectedDone);
    if (romPending) {
        status = _KepQ70UpdateFlashModule(Handle, OLVI_MODULE_OPTION_ROM, 0, rom, romSize);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Problem updating module %x\n", OLVI_MODULE_OPTION_ROM);
            return status;
        }
        Report(Progress, kProgressProtectedDone);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WriteProtectedQ71(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, KEP_PROGRESS_CALLBACK Progress)
{
    Report(Progress, kProgressStart);
    uint32_t imageSize = 0;
    KEP_STATUS status = KepGetFlashModuleSizeFromBuffer(Handle, OLVI_MODULE_SECURED, Image, Length, &imageSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Could not get secured module size from buffer.\n");
        return status;
    }
    uint32_t deviceSize = 0;
    status = KepGetFlashModuleSize(Handle, OLVI_MODULE_SECURED, &deviceSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Could not get module size: %x\n", OLVI_MODULE_SECURED);
        return status;
    }
    if (imageSize != deviceSize) {
        KepDebugPrint(KEP_DEBUG_FAILURE,
                      "Error: Secured module size from buffer does not match Current secured module size\n");
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    Report(Progress, kProgressOptionRomDone);
    bool empty = false;
    status = WriteModuleFromImage(Handle, true, OLVI_MODULE_SECURED, Image, Length, &empty);
    if (empty) {
        return KEP_STATUS_NVM_UPDATE_FAILED;
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    Report(Progress, kProgressProtectedDone);
    return KEP_SUCCESS;
}

// The Shadow RAM portion of a shared write: the image's valid bank as words,
// with the module pointer words the device holds now: the free-area pointer
// and size just written, and the firmware pointer the firmware moved to the
// image it accepted. The image's own firmware pointer names where the image
// keeps its firmware, which is where the device runs it only when the new
// firmware went to that very place; written over the moved one it would
// name the old firmware (or an empty module) while the free area points at
// the same place.
KEP_STATUS WriteShadowRamPortion(KEP_ADAPTER_HANDLE Handle, bool Q71, void *Image, uint32_t Length, uint32_t Flags)
{
    void *bank = nullptr;
    uint32_t bankSize = 0;
    KEP_STATUS status = KepGetModuleFromComboImage(Handle, OLVI_MODULE_SHADOW_RAM, Image, Length, &bank, &bankSize);
    if (status == KEP_STATUS_FLASH_REGION_EMPTY) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Warning: Empty module pointer %x\n", OLVI_MODULE_SHADOW_RAM);
        return status;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Problem updating module %x\n", OLVI_MODULE_SHADOW_RAM);
        return status;
    }
    const uint32_t wordCount = bankSize / 2u;
    OlviFlashUpdateBuffer words(wordCount * 2u);
    if (!words.Ok()) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    auto *wordData = reinterpret_cast<uint16_t *>(words.Data());
    const auto *bytes = static_cast<const uint8_t *>(bank);
    for (uint32_t i = 0; i < wordCount; i++) {
        wordData[i] = OlviImageWord(bytes, i);
    }
    for (uint32_t word : {OLVI_WORD_FIRMWARE_POINTER, OLVI_WORD_FREE_AREA_POINTER, OLVI_WORD_FREE_AREA_SIZE}) {
        if (word >= wordCount) {
            continue;
        }
        status = KepReadEeprom16(Handle, word, &wordData[word]);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Writing EEPROM portion of shared flash image.\n");
    const uint8_t writeMac = (Flags & OLVI_IMAGE_WRITE_MAC_ADDRESSES) != 0 ? 1u : 0u;
    status = KepWriteEepromImage(Handle, wordData, wordCount, writeMac, nullptr);
    if (status != KEP_SUCCESS) {
        if (Q71) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Problem updating module %x\n", OLVI_MODULE_SHADOW_RAM);
        } else {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Problem updating module %x Status %08X\n",
                          OLVI_MODULE_SHADOW_RAM, status);
        }
    }
    return status;
}

KEP_STATUS WriteShared(KEP_ADAPTER_HANDLE Handle, bool Q71, void *Image, uint32_t Length, uint32_t Flags,
                       KEP_PROGRESS_CALLBACK Progress)
{
    if (_KepOlviValidAdapter(Handle) == nullptr || Image == nullptr) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Invalid input\n");
        return KEP_INVALID_PARAMETER;
    }
    // The verification after the write refuses an image longer than the
    // flash: it is refused here, before the firmware and the Shadow RAM
    // are written.
    KEP_STATUS status = OlviCheckImageFitsFlash(Handle, Image, Length);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Q71 ? _KepQ71WriteProtectedFlashImageEx(Handle, Image, Length, Flags, Progress)
                            : _KepQ70WriteProtectedFlashImageEx(Handle, Image, Length, Flags, Progress);
    if (status != KEP_SUCCESS) {
        if (Q71) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "_KepQ71WriteProtectedFlashImageEx failed - %08X\n", status);
        } else {
            KepDebugPrint(KEP_DEBUG_FAILURE, "_KepQ70WriteProtectedFlashImageEx failed - %08X\n", status);
        }
        return status;
    }
    status = WriteShadowRamPortion(Handle, Q71, Image, Length, Flags);
    if (status == KEP_SUCCESS) {
        Report(Progress, kProgressDone);
    }
    return status;
}

} // namespace

KEP_STATUS _KepQ70WriteProtectedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                             uint32_t Flags, KEP_PROGRESS_CALLBACK Progress)
{
    KEP_STATUS status = _KepOlviValidAdapter(Handle) == nullptr ? KEP_STATUS_ADAPTER_HANDLE_INVALID
                        : Image == nullptr                       ? KEP_INVALID_PARAMETER
                                            : WriteProtectedQ70(Handle, Image, Length, Flags, Progress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: _KepQ70WriteProtectedFlashImageEx returned %x\n", status);
    }
    return status;
}

KEP_STATUS _KepQ71WriteProtectedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                             uint32_t /*Flags*/, KEP_PROGRESS_CALLBACK Progress)
{
    KEP_STATUS status = _KepOlviValidAdapter(Handle) == nullptr ? KEP_STATUS_ADAPTER_HANDLE_INVALID
                        : Image == nullptr                       ? KEP_INVALID_PARAMETER
                                            : WriteProtectedQ71(Handle, Image, Length, Progress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: _KepQ71WriteProtectedFlashImageEx returned %x\n", status);
    }
    return status;
}

KEP_STATUS _KepQ70WriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint32_t Flags,
                                          KEP_PROGRESS_CALLBACK Progress)
{
    KEP_STATUS status = WriteShared(Handle, false, Image, Length, Flags, Progress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: _KepQ70WriteSharedFlashImageEx returned %x\n", status);
    }
    return status;
}

KEP_STATUS _KepQ71WriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint32_t Flags,
                                          KEP_PROGRESS_CALLBACK Progress)
{
    KEP_STATUS status = WriteShared(Handle, true, Image, Length, Flags, Progress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: _KepQ71WriteSharedFlashImageEx returned %x\n", status);
    }
    return status;
}
