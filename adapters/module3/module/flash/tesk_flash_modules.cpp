// The module steps the J46 and J47 roads share: reading a module, updating
// part of a module by merging the new bytes into the module read back, and
// writing every module of a combined image in turn.
#include <cstring>

#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_flash_road.h"
#include "tesk_i.h"

namespace {

constexpr uint8_t kErasedByte = 0xFF;

uint32_t AdapterFlashSize(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    return adapter == nullptr ? 0 : adapter->FlashInfo.FlashSize;
}

KEP_STATUS Failed(const char *Name, KEP_STATUS Status)
{
    KepDebugPrint(kTeskFlashLog, "Error: %s returned %x\n", Name, Status);
    return Status;
}

// The modules among 1 to 27 the adapter supports, in ascending order.
std::vector<uint32_t> SupportedModules(KEP_ADAPTER_HANDLE Handle)
{
    std::vector<uint32_t> modules;
    for (uint32_t module = TESK_FLASH_MODULE_LOOP_FIRST; module <= TESK_FLASH_MODULE_LOOP_LAST; module++) {
        if (KepIsFlashModuleSupported(Handle, module)) {
            modules.push_back(module);
        }
    }
    return modules;
}

// The failure the write-all loop answers for a module it could not cut out.
KEP_STATUS ExtractionFailure(const TESK_FLASH_ROAD &Road, uint32_t Module)
{
    return Road.ExtractionFailureNamesModule ? (KEP_STATUS_MODULE_UPDATE_FAILED_BASE | Module)
                                             : KEP_STATUS_FLASH_IMAGE_BAD;
}

KEP_STATUS LoopFailed(const TESK_FLASH_ROAD &Road, uint32_t Module, KEP_STATUS Status)
{
    KepDebugPrint(kTeskFlashLog, "Error: Problem updating module %x\n", Module);
    return Failed(Road.WriteAllName, Status);
}

} // namespace

KEP_STATUS _KepTeskReadFlashModule(const TESK_FLASH_ROAD &Road, KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                   uint32_t Offset, void *Buffer, uint32_t Length)
{
    uint32_t size = 0;
    if (Buffer == nullptr || !KepIsFlashModuleSupported(Handle, Module) ||
        KepGetFlashModuleSize(Handle, Module, &size) != KEP_SUCCESS || Offset >= size) {
        return Failed(Road.ReadModuleName, KEP_INVALID_PARAMETER);
    }
    std::memset(Buffer, kErasedByte, Length);
    if (Length > size - Offset) {
        Length = size - Offset;
        KepDebugPrint(kTeskFlashLog, "Warning: Requested Offset+BufferSize overlaps module size.\nRead size reduced to %d\n",
                      Length);
    }
    uint32_t moduleOffset = 0;
    KEP_STATUS status = KepGetFlashModuleOffset(Handle, Module, &moduleOffset);
    if (status != KEP_SUCCESS) {
        return Failed(Road.ReadModuleName, status);
    }
    const uint64_t start = static_cast<uint64_t>(moduleOffset) + Offset;
    KepDebugPrint(kTeskFlashLog, "Requested to read Module=%d of size=0x%X from offset=0x%X\n", Module, Length,
                  static_cast<uint32_t>(start));
    if (start + Length > AdapterFlashSize(Handle)) {
        KepDebugPrint(kTeskFlashLog, "Error: Requested read region overlaps flash size!\n");
        return Failed(Road.ReadModuleName, KEP_INVALID_PARAMETER);
    }
    status = Road.ReadFlash(Handle, static_cast<uint32_t>(start), Length, static_cast<uint8_t *>(Buffer));
    return status == KEP_SUCCESS ? status : Failed(Road.ReadModuleName, status);
}

KEP_STATUS _KepTeskUpdateFlashModule(const TESK_FLASH_ROAD &Road, KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                     uint32_t Offset, void *Data, uint32_t Length)
{
    if (_KepTeskGetAdapter(Handle) == nullptr || Length == 0 || Data == nullptr) {
        KepDebugPrint(kTeskFlashLog, "ERROR: Invalid parameters.\n");
        return Failed(Road.UpdateModuleName, KEP_INVALID_PARAMETER);
    }
    if (!KepIsFlashModuleSupported(Handle, Module)) {
        return Failed(Road.UpdateModuleName, Road.UnsupportedUpdateStatus);
    }
    uint32_t size = 0;
    if (KepGetFlashModuleSize(Handle, Module, &size) != KEP_SUCCESS || size == 0) {
        KepDebugPrint(kTeskFlashLog, "Error reading module size.\n");
        return Failed(Road.UpdateModuleName, KEP_STATUS_FLASH_DOES_NOT_EXIST);
    }
    const uint32_t flashSize = AdapterFlashSize(Handle);
    if (size > flashSize) {
        KepDebugPrint(kTeskFlashLog, "ERROR: Module size 0x%X exceeds flash size 0x%X\n", size, flashSize);
        return Failed(Road.UpdateModuleName, KEP_STATUS_FLASH_IMAGE_BAD);
    }
    if (Offset >= size || Length > size - Offset) {
        KepDebugPrint(kTeskFlashLog, "Error: Requested Offset+BufferSize overlaps module size.\n");
        return Failed(Road.UpdateModuleName, KEP_STATUS_FLASH_IMAGE_BAD);
    }
    std::vector<uint8_t> merged;
    void *data = Data;
    uint32_t length = Length;
    if (Offset != 0) {
        merged.assign(size, kErasedByte);
        if (KepReadFlashModule(Handle, Module, 0, merged.data(), size) != KEP_SUCCESS) {
            KepDebugPrint(kTeskFlashLog, "Error reading module %d.\n", Module);
            return Failed(Road.UpdateModuleName, KEP_STATUS_FLASH_READ_FAILED);
        }
        std::memcpy(merged.data() + Offset, Data, Length);
        data = merged.data();
        length = size;
    }
    if (Road.WriteModule(Handle, Module, data, &length) != KEP_SUCCESS) {
        KepDebugPrint(kTeskFlashLog, "Error writing module %d.\n", Module);
        return Failed(Road.UpdateModuleName, KEP_STATUS_FLASH_WRITE_FAILED);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskCheckComboImage(const TESK_FLASH_ROAD &Road, KEP_ADAPTER_HANDLE Handle, void *Image,
                                   uint32_t Size, uint32_t Flags)
{
    for (uint32_t module : SupportedModules(Handle)) {
        if (module == TESK_FLASH_MODULE_OPTION_ROM && (Flags & TESK_IMAGE_FLAG_SKIP_OPTION_ROM) != 0) {
            continue;
        }
        void *data = nullptr;
        uint32_t length = 0;
        const KEP_STATUS status = _KepTeskGetModuleFromComboImage(Road, Handle, module, Image, Size, &data, &length);
        if (status != KEP_SUCCESS && status != KEP_STATUS_FLASH_REGION_EMPTY) {
            return LoopFailed(Road, module, ExtractionFailure(Road, module));
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteProtectedFlashImageEx(const TESK_FLASH_ROAD &Road, KEP_ADAPTER_HANDLE Handle, void *Image,
                                              uint32_t Size, uint32_t Flags, KEP_PROGRESS_CALLBACK Progress)
{
    const std::vector<uint32_t> modules = SupportedModules(Handle);
    if (modules.empty()) {
        return Failed(Road.WriteAllName, KEP_INVALID_PARAMETER);
    }
    if (Progress != nullptr) {
        Progress(0);
    }
    // Every module is cut out before the first is written, so that an image
    // that cannot be taken apart leaves the flash as it was.
    KEP_STATUS status = _KepTeskCheckComboImage(Road, Handle, Image, Size, Flags);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const auto count = static_cast<uint32_t>(modules.size());
    for (uint32_t index = 0; index < count; index++) {
        const uint32_t module = modules[index];
        if (module == TESK_FLASH_MODULE_OPTION_ROM && (Flags & TESK_IMAGE_FLAG_SKIP_OPTION_ROM) != 0) {
            continue;
        }
        void *data = nullptr;
        uint32_t length = 0;
        status = _KepTeskGetModuleFromComboImage(Road, Handle, module, Image, Size, &data, &length);
        if (status == KEP_STATUS_FLASH_REGION_EMPTY) {
            KepDebugPrint(kTeskFlashLog, "Warning: Empty module pointer %x\n", module);
            continue;
        }
        if (status != KEP_SUCCESS) {
            return LoopFailed(Road, module, ExtractionFailure(Road, module));
        }
        if (_KepTeskUpdateFlashModule(Road, Handle, module, 0, data, length) != KEP_SUCCESS) {
            return LoopFailed(Road, module, KEP_STATUS_MODULE_UPDATE_FAILED_BASE | module);
        }
        if (Progress != nullptr) {
            Progress((index + 1) * 100 / count);
        }
    }
    return KEP_SUCCESS;
}
