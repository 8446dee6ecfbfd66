// Writing one flash module on the integrated-NVM generations, and the
// firmware authentication handshake of a firmware module: the new image goes
// into the free provisioning area, the update is started in the firmware
// update status register, and the device sets the done bit when it has
// authenticated the image (with the rejected bit when it refused it). The
// running firmware is never written over.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_fw.h"
#include "olvi_flash_update.h"
#include "olvi_flash_update_i.h"
#include "olvi_i.h"

namespace {

bool IsFirmwareModule(uint32_t Module)
{
    return Module == OLVI_MODULE_FIRMWARE || Module == OLVI_MODULE_SECURED;
}

KEP_STATUS WriteRegion(KEP_ADAPTER_HANDLE Handle, uint32_t TargetOffset, void *Data, uint32_t Length)
{
    KEP_STATUS status = KepWriteFlashRegion(Handle, Data, Length, TargetOffset, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Writing flash region failed.\n");
    }
    return status;
}

// The device is ready for a new firmware update: the previous one succeeded
// and the previous EEPROM dump completed.
KEP_STATUS CheckReadyForUpdate(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t update = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, OLVI_REGISTER_FW_UPDATE, &update);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((update & OLVI_FW_UPDATE_DONE) == 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Previous FW update not succeeded.\n");
        return KEP_STATUS_FIRMWARE_AUTHENTICATION_FAILED;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Previous FW update succeeded.\n");
    uint32_t eecd = 0;
    status = KepReadMacRegister32(Handle, OLVI_REGISTER_EECD, &eecd);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((eecd & OLVI_EECD_DUMP_DONE) == 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Previous EEPROM dump not succeeded.\n");
        return OLVI_STATUS_EEPROM_DUMP_PENDING;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Previous EEPROM dump succeeded.\n");
    return KEP_SUCCESS;
}

// Starts the update and waits for the device's verdict.
KEP_STATUS TriggerAndAuthenticate(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_FAILURE, "Triggering the update\n");
    uint32_t update = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, OLVI_REGISTER_FW_UPDATE, &update);
    if (status == KEP_SUCCESS) {
        status = KepWriteMacRegister32(Handle, OLVI_REGISTER_FW_UPDATE,
                                       (update & ~OLVI_FW_UPDATE_DONE) | OLVI_FW_UPDATE_START);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDelayMilliseconds(OLVI_FW_UPDATE_START_WAIT_MS);
    KepDebugPrint(KEP_DEBUG_FAILURE, "Waiting for authentication\n");
    for (uint32_t poll = 0; poll < OLVI_FW_UPDATE_POLLS; poll++) {
        status = KepReadMacRegister32(Handle, OLVI_REGISTER_FW_UPDATE, &update);
        if (status == KEP_SUCCESS && (update & OLVI_FW_UPDATE_DONE) != 0) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "FW Image authentication finished.\n");
            if ((update & OLVI_FW_UPDATE_REJECTED) != 0) {
                KepDebugPrint(KEP_DEBUG_FAILURE, "Bad FW image!\n");
                return KEP_STATUS_FLASH_AUTHENTICATION_FAILED;
            }
            KepDebugPrint(KEP_DEBUG_FAILURE, "FW image authenticated.\n");
            return KEP_SUCCESS;
        }
        if (poll + 1 < OLVI_FW_UPDATE_POLLS) {
            KepDelayMilliseconds(OLVI_FW_UPDATE_POLL_MS);
        }
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "FW authentication timeout.\n");
    return KEP_STATUS_FIRMWARE_AUTHENTICATION_TIMEOUT;
}

KEP_STATUS WriteFirmwareModule(KEP_ADAPTER_HANDLE Handle, uint64_t MacId, uint32_t TargetOffset, void *Data,
                               uint32_t Length)
{
    KepDebugPrint(KEP_DEBUG_FAILURE, "Upgrading EMP Image - redirecting writes to 1st free area\n");
    KEP_STATUS status = CheckReadyForUpdate(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Storing current MAC address.\n");
    uint8_t macAddress[OLVI_MAC_ADDRESS_BYTES] = {};
    status = KepReadMacAddressFromEeprom(Handle, 0, macAddress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Cannot read MAC address!\n");
        return status;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Writing new image to free area\n");
    status = WriteRegion(Handle, TargetOffset, Data, Length);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = TriggerAndAuthenticate(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (MacId == KEP_MAC_TYPE_1G_70) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Reverting MAC Address\n");
        status = KepWriteMacAddressToEeprom(Handle, 0, macAddress);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KepUpdateEepromChecksumAndCrc(Handle);
}

// The buffer a module update writes: the data alone, or (at an offset
// inside the module) the current module with the data merged in.
KEP_STATUS PrepareModuleBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, const void *Data,
                               uint32_t Length, OlviFlashUpdateBuffer *Buffer)
{
    if (Offset == 0) {
        if (!Buffer->Allocate(Length)) {
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        std::memcpy(Buffer->Data(), Data, Length);
        return KEP_SUCCESS;
    }
    uint32_t moduleSize = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Handle, Module, &moduleSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error reading module size.\n");
        return status;
    }
    // The offset must lie inside the module; a patch may well be shorter
    // than the offset it goes to.
    if (Offset >= moduleSize) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Requested Offset is bigger than BufferSize.\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint64_t end = static_cast<uint64_t>(Offset) + Length;
    const uint64_t total = end > moduleSize ? end : moduleSize;
    if (total > UINT32_MAX) {
        return KEP_INVALID_PARAMETER;
    }
    if (!Buffer->Allocate(static_cast<uint32_t>(total), 0xFF)) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    status = moduleSize == 0 ? KEP_SUCCESS : KepReadFlashModule(Handle, Module, 0, Buffer->Data(), moduleSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error reading module %d.\n", Module);
        return status;
    }
    std::memcpy(Buffer->Data() + Offset, Data, Length);
    return KEP_SUCCESS;
}

KEP_STATUS UpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Data,
                             uint32_t Length)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!KepIsFlashModuleSupported(Handle, Module)) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Flash module not supported.\n");
        return KEP_INVALID_PARAMETER;
    }
    // Nothing to copy from: refused before any buffer is made.
    if (Data == nullptr || Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    OlviFlashUpdateBuffer buffer;
    KEP_STATUS status = PrepareModuleBuffer(Handle, Module, Offset, Data, Length, &buffer);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // A firmware image is staged in the free area, never over the running one.
    const bool staged = Module == OLVI_MODULE_FIRMWARE ||
                        (adapter->MacType == KEP_MAC_TYPE_1G_72 && Module == OLVI_MODULE_SECURED);
    uint32_t target = 0;
    status = KepGetFlashModuleOffset(Handle, staged ? OLVI_MODULE_FREE_AREA : Module, &target);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Could not get flash module offset.\n");
    } else {
        status = _KepQ70WriteFlashModule(Handle, Module, target, buffer.Data(), buffer.Size());
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Error writing module %d.\n", Module);
        }
    }
    return status;
}

} // namespace

KEP_STATUS _KepQ70WriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t TargetOffset, void *Data,
                                   uint32_t Length)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (!KepIsFlashModuleSupported(Handle, Module) || Data == nullptr || Length == 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Flash module not supported.\n");
        status = KEP_INVALID_PARAMETER;
    } else if (!IsFirmwareModule(Module)) {
        status = WriteRegion(Handle, TargetOffset, Data, Length);
    } else {
        status = WriteFirmwareModule(Handle, adapter->MacType, TargetOffset, Data, Length);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: _KepQ70WriteFlashModule returned %x\n", status);
    }
    return status;
}

KEP_STATUS _KepQ70UpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Data,
                                    uint32_t Length)
{
    KEP_STATUS status = UpdateFlashModule(Handle, Module, Offset, Data, Length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: _KepQ70UpdateFlashModule returned %x\n", status);
    }
    return status;
}

KEP_STATUS _KepQ71UpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Data,
                                    uint32_t Length)
{
    KEP_STATUS status = UpdateFlashModule(Handle, Module, Offset, Data, Length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: _KepQ71UpdateFlashModule returned %x\n", status);
    }
    return status;
}
