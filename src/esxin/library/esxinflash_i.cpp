// Register and flash access through the base driver: every access is one
// stand-alone NVM request (transaction type 9) of the base-driver channel.
// Only register access retries while the driver answers "Flash is busy.".
#include "esxinflash_i.h"

#include "device_priv_i.h"
#include "esxinbasedriver_i.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
const uint32_t kStandAlone = 9;
const uint32_t kRegisterSends = 1000;

KEP_STATUS ReadRequest(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Data, uint32_t Length)
{
    return _KepOsSpecReadNvmViaBaseDriver(_KepGetAdapterStructure(Handle), kStandAlone, 0, Offset, Data, Length);
}

KEP_STATUS WriteRequest(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const void *Data, uint32_t Length)
{
    return _KepOsSpecWriteNvmViaBaseDriver(_KepGetAdapterStructure(Handle), kStandAlone, 0, 0, Offset, Data, Length);
}

// Sends a register request again every 10 ms while the driver is busy, at
// most 1000 sends in all.
template <typename Send> KEP_STATUS RetryWhileBusy(Send send)
{
    KEP_STATUS status = send();
    for (uint32_t sends = 1; status == KEP_STATUS_FLASH_BUSY && sends < kRegisterSends; sends++) {
        KepDelayMilliseconds(10);
        status = send();
    }
    return status;
}

// The checks of a flash access of Width bytes; on success *Address is the
// offset in the driver's NVM space.
KEP_STATUS CheckFlashAccess(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Width, uint32_t *Address)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (size < Width || Offset > size - Width) {
        return KEP_INVALID_PARAMETER;
    }
    if ((Width == 2 && Offset % 4 == 3) || (Width == 4 && Offset % 4 != 0)) {
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    uint32_t base = 0;
    status = KepGetFlashWindowSize(Handle, &base);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Address = Offset + base;
    return KEP_SUCCESS;
}

template <typename Value> KEP_STATUS ReadFlash(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, Value *Out)
{
    uint32_t address = 0;
    KEP_STATUS status = CheckFlashAccess(Handle, Offset, sizeof(Value), &address);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Out == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t bytes[sizeof(Value)] = {};
    status = ReadRequest(Handle, address, bytes, sizeof(Value));
    Value value = 0;
    for (uint32_t i = 0; i < sizeof(Value); i++) {
        value = static_cast<Value>(value | static_cast<Value>(bytes[i]) << (8 * i));
    }
    *Out = value;
    return status;
}

template <typename Value> KEP_STATUS WriteFlash(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, Value In)
{
    uint32_t address = 0;
    KEP_STATUS status = CheckFlashAccess(Handle, Offset, sizeof(Value), &address);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t bytes[sizeof(Value)];
    for (uint32_t i = 0; i < sizeof(Value); i++) {
        bytes[i] = static_cast<uint8_t>(In >> (8 * i));
    }
    return WriteRequest(Handle, address, bytes, sizeof(Value));
}

bool OwnershipRefused(KEP_STATUS Status) { return Status != KEP_SUCCESS && Status != KEP_STATUS_NOT_IMPLEMENTED; }

// Gives flash ownership back for 5 ms so that the driver's other users and
// the firmware can reach the flash.
KEP_STATUS PauseOwnership(KEP_ADAPTER_HANDLE Handle)
{
    (void)KepReleaseFlashOwnership(Handle);
    KepDelayMilliseconds(5);
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, false);
    if (OwnershipRefused(status)) {
        KepDebugPrint(0x880000u, "Lost flash access!\n");
        return status;
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepBaseDriverReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t bytes[4] = {};
    KEP_STATUS status = RetryWhileBusy([&] { return ReadRequest(Handle, Offset, bytes, 4); });
    *Value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return status;
}

KEP_STATUS _KepBaseDriverWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint8_t bytes[4] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8),
                        static_cast<uint8_t>(Value >> 16), static_cast<uint8_t>(Value >> 24)};
    return RetryWhileBusy([&] { return WriteRequest(Handle, Offset, bytes, 4); });
}

KEP_STATUS _KepBaseDriverReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return ReadFlash(Handle, Offset, Value);
}

KEP_STATUS _KepBaseDriverReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return ReadFlash(Handle, Offset, Value);
}

KEP_STATUS _KepBaseDriverReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return ReadFlash(Handle, Offset, Value);
}

KEP_STATUS _KepBaseDriverWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return WriteFlash(Handle, Offset, Value);
}

KEP_STATUS _KepBaseDriverWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    return WriteFlash(Handle, Offset, Value);
}

KEP_STATUS _KepBaseDriverWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return WriteFlash(Handle, Offset, Value);
}

KEP_STATUS _KepTeskBaseDriverReadFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count,
                                           uint32_t *Buffer, KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(0x80000u, "Entering _KepTeskBaseDriverReadFlashData\n");
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(0x80000u, "Invalid adapter handle!");
        return KEP_INVALID_PARAMETER;
    }
    uint64_t end = static_cast<uint64_t>(Offset) + Count;
    if (Buffer == nullptr || end > _KepGetAdapterStructure(Handle)->FlashInfo.FlashSize) {
        KepDebugPrint(0x80000u, "Trying to read beyond flash size!");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (size < end) {
        if (Offset >= size) {
            KepDebugPrint(0x80000u, "FlashSize lower then offset %x\n", static_cast<uint32_t>(end));
            return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
        }
        KepDebugPrint(0x80000u, "FlashSize %x\n", size);
        end = size;
    }
    status = KepAcquireFlashOwnership(Handle, false);
    if (OwnershipRefused(status)) {
        return status;
    }
    if (end == Offset) {
        (void)KepReleaseFlashOwnership(Handle);
        return status;
    }
    uint32_t dwords = 0;
    for (uint64_t position = Offset; position < end; position += 4) {
        status = KepReadFlash32(Handle, static_cast<uint32_t>(position), &Buffer[dwords]);
        if (status != KEP_SUCCESS) {
            break;
        }
        dwords++;
        if (dwords % 4096 == 0) {
            if (Progress != nullptr) {
                Progress(static_cast<uint32_t>(static_cast<uint64_t>(dwords) * 400 / Count));
            }
            KEP_STATUS again = PauseOwnership(Handle);
            if (again != KEP_SUCCESS) {
                return again;
            }
        }
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}

KEP_STATUS _KepTeskBaseDriverReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                            KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(0x80000u, "Entering _KepTeskBaseDriverReadFlashImage\n");
    if (!KepIsAdapterHandleValid(Handle) || Buffer == nullptr || Length == nullptr) {
        KepDebugPrint(0x80000u, "Invalid adapter handle!");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = _KepGetAdapterStructure(Handle)->FlashInfo.FlashSize;
    if (*Length > flashSize) {
        *Length = flashSize;
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (*Length < size) {
        *Length = size;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    return _KepTeskBaseDriverReadFlashData(Handle, 0, *Length, static_cast<uint32_t *>(Buffer), Progress);
}

KEP_STATUS _KepBaseDriverVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t, void *Image, uint32_t Count,
                                     uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t chipSize = 0;
    status = KepGetFlashChipSize(Handle, &chipSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Image == nullptr || MismatchOffset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Count != size) {
        KepDebugPrint(0x880000u, "There is a mismatch between flash and file sizes\n");
        return KEP_INVALID_PARAMETER;
    }
    status = KepAcquireFlashOwnership(Handle, false);
    if (OwnershipRefused(status)) {
        return status;
    }
    const uint8_t *image = static_cast<const uint8_t *>(Image);
    status = KEP_SUCCESS;
    for (uint32_t i = 0; i < Count; i++) {
        if (Progress != nullptr && i % 1000 == 0) {
            Progress(static_cast<uint32_t>(static_cast<uint64_t>(i) * 100 / Count));
        }
        uint8_t byte = 0;
        if (KepReadFlash8(Handle, i, &byte) != KEP_SUCCESS) {
            status = KEP_STATUS_FLASH_READ_FAILED;
        } else if (byte != image[i]) {
            status = KEP_STATUS_FLASH_IMAGE_BAD;
        }
        if (status != KEP_SUCCESS) {
            *MismatchOffset = i;
            break;
        }
        if ((i + 1) % 4096 == 0) {
            KEP_STATUS again = PauseOwnership(Handle);
            if (again != KEP_SUCCESS) {
                return again;
            }
        }
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}
