// 40-gigabit module reads: from the device through the NVM read command in
// pieces that never cross a 4 KB boundary, and out of a whole flash image
// with bounds checks.
#include <cstring>

#include "dorv_aq_cmds.h"
#include "dorv_i.h"
#include "dorv_nvm_layout.h"
#include "dorv_services.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint8_t kErasedByte = 0xFF;
constexpr uint32_t kBusyRetryMs = 50;
constexpr uint32_t kBusyLimitMs = 8000;
constexpr uint32_t kSecondCopyWord = DORV_SR_OPTION_ROM_POINTER;

// One piece read under read ownership, busy answers retried.
KEP_STATUS ReadPiece(KEP_ADAPTER_HANDLE Handle, uint8_t Pointer, uint32_t Offset, uint16_t Length, uint8_t *Data,
                     bool Last)
{
    uint32_t busyMs = 0;
    for (;;) {
        if (KepAcquireFlashOwnership(Handle, false) != KEP_SUCCESS) {
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        dorv_status shared = dorv_aq_read_nvm(_KepDorvHw(Handle), Pointer, Offset, Length, Data, Last, nullptr);
        (void)KepReleaseFlashOwnership(Handle);
        if (shared == DORV_ERR_NOT_READY) {
            KepDelayMilliseconds(kBusyRetryMs);
            busyMs += kBusyRetryMs;
            if (busyMs < kBusyLimitMs) {
                continue;
            }
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device was busy for %d ms.\n", kBusyLimitMs);
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        if (shared != DORV_SUCCESS) {
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        if (busyMs != 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device was busy for %d ms.\n", busyMs);
        }
        return KEP_SUCCESS;
    }
}

KEP_STATUS ReadHeld(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Offset, uint8_t *Buffer, uint32_t Length)
{
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Handle, ModuleId, &size);
    if (status != KEP_SUCCESS || Offset >= size) {
        return status;
    }
    if (Length > size - Offset) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Requested Offset+BufferSize overlaps module size.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t pointer = 0;
    if (ModuleId == DORV_MODULE_SHADOW_RAM) {
        uint32_t bank = 0;
        status = _KepDorvGetFlashModuleOffset(Handle, ModuleId, &bank);
        Offset += bank;
    } else {
        status = _KepDorvGetFlashModulePointerOffset(Handle, ModuleId, &pointer);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    std::memset(Buffer, kErasedByte, Length);
    for (uint32_t done = 0; done < Length;) {
        const uint32_t room = DORV_NVM_SECTOR_SIZE - (Offset + done) % DORV_NVM_SECTOR_SIZE;
        const uint32_t piece = Length - done < room ? Length - done : room;
        status = ReadPiece(Handle, static_cast<uint8_t>(pointer), Offset + done, static_cast<uint16_t>(piece),
                           Buffer + done, done + piece == Length);
        if (status != KEP_SUCCESS) {
            return status;
        }
        done += piece;
    }
    return KEP_SUCCESS;
}

uint16_t ImageWord(const uint8_t *Image, uint32_t Bank, uint32_t Word) { return KepGetLe16(Image + Bank + 2 * Word); }
} // namespace

KEP_STATUS _KepDorvReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Offset, void *Buffer,
                                   uint32_t Length)
{
    if (!KEP_IS_ADAPTER_VALID(_KepDorvAdapter(Handle))) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid adapter handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Length == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepDorvIsFlashModuleSupported(Handle, ModuleId)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Module is not supported.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (ModuleId == DORV_MODULE_RO_UPDATE) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Read of RO Update Module from Flash not supported.\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status == KEP_SUCCESS) {
        status = ReadHeld(Handle, ModuleId, Offset, static_cast<uint8_t *>(Buffer), Length);
        (void)_KepDorvReleaseToolsAq(Handle);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: _KepDorvReadFlashModule returned %x\n", status);
    }
    return status;
}

KEP_STATUS _KepDorvGetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, void *Image,
                                           uint32_t ImageSize, void **Module, uint32_t *Length)
{
    if (!KEP_IS_ADAPTER_VALID(_KepDorvAdapter(Handle))) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr || ImageSize == 0 || Module == nullptr || Length == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid parameters.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepDorvIsFlashModuleSupported(Handle, ModuleId)) {
        return KEP_INVALID_PARAMETER;
    }
    if (ModuleId == DORV_MODULE_RO_UPDATE) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Read of RO Update Module from combo image not supported\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    const auto *image = static_cast<const uint8_t *>(Image);
    uint32_t bank = 0;
    if (ImageSize >= 2 && _KepDorvIsBankControlValid(ImageWord(image, 0, 0))) {
        bank = 0;
    } else if (ImageSize >= DORV_SR_SECOND_BANK_OFFSET + 2 &&
               _KepDorvIsBankControlValid(ImageWord(image, DORV_SR_SECOND_BANK_OFFSET, 0))) {
        bank = DORV_SR_SECOND_BANK_OFFSET;
    } else {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Both SR basic banks are invalid. Status: %x\n", 1);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Handle, ModuleId, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t offset = bank;
    if (ModuleId != DORV_MODULE_SHADOW_RAM) {
        uint32_t pointer = 0;
        if (_KepDorvGetFlashModulePointerOffset(Handle, ModuleId, &pointer) == KEP_SUCCESS) {
            if (bank + 2 * pointer + 2 > ImageSize) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Module offset exceeds buffer size. Status: %x\n", 1);
                return KEP_INVALID_PARAMETER;
            }
            const uint16_t word = ImageWord(image, bank, pointer);
            if (!_KepDorvIsPointerValid(word)) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid module pointer. Status: %x\n",
                              KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE);
                return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
            }
            offset = _KepDorvPointerToOffset(word);
            const uint16_t control = ImageWord(image, bank, 0);
            bool flat = false;
            (void)_KepDorvIsFlatNvm(Handle, &flat, Image, ImageSize);
            if ((ModuleId == DORV_MODULE_NVM_BANK && (control & DORV_NVM_CONTROL_SECOND_BANK) != 0) ||
                (ModuleId == DORV_MODULE_OPTION_ROM && flat && ImageWord(image, bank, kSecondCopyWord) != word)) {
                offset += size;
            }
        }
    }
    if (offset > ImageSize) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Module offset exceeds buffer size. Status: %x\n", 1);
        return KEP_INVALID_PARAMETER;
    }
    if (size > ImageSize || size > ImageSize - offset) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Module size 0x%X exceeds image size 0x%X\n", size, ImageSize);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    *Module = static_cast<uint8_t *>(Image) + offset;
    *Length = size;
    return KEP_SUCCESS;
}
