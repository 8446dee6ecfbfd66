// Generic OTP operations of the families with one-time-programmable memory:
// the size from the family's OTP description, whole-OTP reads and writes
// built on the word and lock-bit entry points, and the length of the first
// run of free space. The geometry is the OTP information that the family's
// detection operation fills.
#include <cstring>

#include "device_entry_i.h"
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepphynvm.h"

namespace {

constexpr uint32_t kOtpWordBytes = 4;
// The last bytes of the OTP are not offered as free space.
constexpr uint32_t kOtpReservedTail = 16;

KEP_STATUS Finish(KEP_STATUS Status) { return _KepFinishOtpCall(Status); }

const KEP_OTP_INFO &Geometry(KEP_ADAPTER_HANDLE Handle)
{
    return _KepGetAdapterStructure(Handle)->ApiState.OtpInfo;
}

// Bytes of one lock block (0: the OTP has no lock bits).
uint32_t BlockBytes(const KEP_OTP_INFO &Info)
{
    return static_cast<uint32_t>(Info.AccessUnitSizeInBytes) * Info.AccessUnitsPerLockBit;
}

uint32_t BlocksIn(uint32_t Bytes, uint32_t BlockLength)
{
    return BlockLength == 0 ? 0 : (Bytes + BlockLength - 1) / BlockLength;
}

// The byte walk of a whole-OTP read; Bytes and Locks count what was stored.
KEP_STATUS ReadBytes(KEP_ADAPTER_HANDLE Handle, uint8_t *Buffer, uint32_t Size, uint8_t *LockBuffer,
                     uint32_t *Bytes, uint32_t *Locks)
{
    const KEP_OTP_INFO &info = Geometry(Handle);
    const uint32_t wordSize = info.AccessUnitSizeInBytes;
    const uint32_t blockBytes = BlockBytes(info);
    uint32_t word = 0;
    for (uint32_t position = 0; position < Size; position++) {
        if (position % kOtpWordBytes == 0) {
            if (wordSize != kOtpWordBytes) {
                return KEP_STATUS_FEATURE_NOT_ENABLED;
            }
            KEP_STATUS status = KepReadOtp32(Handle, position, &word);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
        if (LockBuffer != nullptr && blockBytes != 0 && position % blockBytes == 0) {
            bool locked = false;
            KEP_STATUS status = KepGetOtpLockBit(Handle, position, &locked);
            if (status != KEP_SUCCESS) {
                return status;
            }
            LockBuffer[(*Locks)++] = locked ? 1 : 0;
        }
        Buffer[position] = static_cast<uint8_t>(word >> (8 * (position % kOtpWordBytes)));
        *Bytes = position + 1;
    }
    return KEP_SUCCESS;
}

// The byte walk of a whole-OTP write: every completed word is written, and
// after the last byte of each block its lock flag (while flags remain).
KEP_STATUS WriteBytes(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length, const uint8_t *LockFlags,
                      uint32_t LockFlagCount, uint32_t *Bytes, uint32_t *Locks)
{
    const uint32_t blockBytes = BlockBytes(Geometry(Handle));
    uint32_t word = 0;
    for (uint32_t position = 0; position < Length; position++) {
        word |= static_cast<uint32_t>(Data[position]) << (8 * (position % kOtpWordBytes));
        if (position % kOtpWordBytes == kOtpWordBytes - 1) {
            // The guarded word write: a word already stored is not written
            // again and no programmed bit is ever asked to clear.
            KEP_STATUS status = KepWriteOtp32(Handle, position + 1 - kOtpWordBytes, word);
            if (status != KEP_SUCCESS) {
                return status;
            }
            word = 0;
            *Bytes = position + 1;
        }
        if (LockFlags != nullptr && blockBytes != 0 && (position + 1) % blockBytes == 0 && *Locks < LockFlagCount) {
            KEP_STATUS status = KepSetOtpLockBit(Handle, position + 1 - blockBytes, LockFlags[*Locks] != 0);
            if (status != KEP_SUCCESS) {
                return status;
            }
            (*Locks)++;
        }
    }
    return KEP_SUCCESS;
}

// Length of the first run of all-zero words in unlocked blocks before
// Limit.
uint32_t FirstFreeRun(const uint8_t *Data, uint32_t Size, const uint8_t *Locks, uint32_t BlockLength,
                      uint32_t WordSize, uint32_t Limit)
{
    bool running = false;
    uint32_t start = 0;
    uint32_t position = 0;
    for (; position < Limit; position += WordSize) {
        const bool locked = Locks != nullptr && BlockLength != 0 && Locks[position / BlockLength] != 0;
        bool zero = true;
        for (uint32_t i = position; i < position + WordSize && i < Size; i++) {
            zero = zero && Data[i] == 0;
        }
        if (running && (locked || !zero)) {
            break;
        }
        if (!running && !locked && zero) {
            running = true;
            start = position;
        }
    }
    if (!running) {
        return 0;
    }
    return (position < Limit ? position : Limit) - start;
}

KEP_STATUS AvailableSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    uint32_t size = 0;
    if (KepGetOtpSize(Handle, &size) != KEP_SUCCESS || size == 0) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    const KEP_OTP_INFO &info = Geometry(Handle);
    const uint32_t blockLength = static_cast<uint8_t>(BlockBytes(info));
    uint32_t lockCount = BlocksIn(size, blockLength);
    auto *data = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    auto *locks = lockCount == 0 ? nullptr : static_cast<uint8_t *>(KEP_ALLOCATE(lockCount));
    if (data == nullptr || (lockCount != 0 && locks == nullptr)) {
        KEP_FREE(data);
        KEP_FREE(locks);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memset(data, 0xFF, size);
    if (locks != nullptr) {
        std::memset(locks, 1, lockCount);
    }
    uint32_t length = size;
    KEP_STATUS status = KepReadOtp(Handle, data, &length, locks, locks == nullptr ? nullptr : &lockCount);
    if (status == KEP_SUCCESS) {
        const uint32_t limit = size > kOtpReservedTail ? size - kOtpReservedTail : 0;
        const uint32_t wordSize = info.AccessUnitSizeInBytes == 0 ? 1 : info.AccessUnitSizeInBytes;
        *Size = FirstFreeRun(data, size, locks, blockLength, wordSize, limit);
    }
    KEP_FREE(data);
    KEP_FREE(locks);
    return status;
}

} // namespace

KEP_STATUS _KepGetOtpSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter _KepGetOtpSize funtion\n");
    if (!KepIsAdapterHandleValid(Handle) || Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto detect = _KepSlotFunction<KEP_SLOT_OF(DetectOtp)>(Handle);
    if (detect == nullptr) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    KEP_STATUS status = detect(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const KEP_OTP_INFO &info = Geometry(Handle);
    const uint32_t size = static_cast<uint32_t>(info.AccessUnitSizeInBytes) * info.SizeInAccessUnits;
    if (size == 0) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    *Size = size;
    return KEP_SUCCESS;
}

KEP_STATUS _KepReadOtp(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Size, void *LockBuffer,
                       uint32_t *LockCount)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter _KepReadOtp funtion\n");
    if (!KepIsAdapterHandleValid(Handle) || Buffer == nullptr || Size == nullptr ||
        (LockBuffer != nullptr && LockCount == nullptr)) {
        return Finish(KEP_INVALID_PARAMETER);
    }
    uint32_t size = 0;
    uint32_t bytes = 0;
    uint32_t locks = 0;
    KEP_STATUS status = KepGetOtpSize(Handle, &size);
    if (status == KEP_SUCCESS) {
        // The buffers must hold the whole OTP and a lock byte per block.
        const bool lockRoom =
            LockBuffer == nullptr || *LockCount >= BlocksIn(size, BlockBytes(Geometry(Handle)));
        status = *Size >= size && lockRoom
                     ? ReadBytes(Handle, static_cast<uint8_t *>(Buffer), size, static_cast<uint8_t *>(LockBuffer),
                                 &bytes, &locks)
                     : KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    *Size = bytes;
    if (LockCount != nullptr) {
        *LockCount = locks;
    }
    return Finish(status);
}

KEP_STATUS _KepWriteOtp(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t *Size, void *LockFlags,
                        uint32_t *LocksWritten)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter _KepWriteOtp funtion\n");
    if (!KepIsAdapterHandleValid(Handle) || Data == nullptr || Size == nullptr ||
        (LockFlags != nullptr && LocksWritten == nullptr)) {
        return Finish(KEP_INVALID_PARAMETER);
    }
    uint32_t size = 0;
    uint32_t bytes = 0;
    uint32_t locks = 0;
    KEP_STATUS status = KepGetOtpSize(Handle, &size);
    if (status == KEP_SUCCESS && size != 0) {
        if (Geometry(Handle).AccessUnitSizeInBytes != kOtpWordBytes) {
            status = KEP_STATUS_FEATURE_NOT_ENABLED;
        } else {
            const uint32_t length = *Size < size ? *Size : size;
            const uint32_t flagCount = LockFlags != nullptr ? *LocksWritten : 0;
            status = WriteBytes(Handle, static_cast<const uint8_t *>(Data), length,
                                static_cast<const uint8_t *>(LockFlags), flagCount, &bytes, &locks);
        }
    }
    *Size = bytes;
    if (LocksWritten != nullptr) {
        *LocksWritten = locks;
    }
    return Finish(status);
}

KEP_STATUS _KepGetAvailableOtpSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "_Enter KepGetAvailableOtpSize funtion\n");
    if (!KepIsAdapterHandleValid(Handle) || Size == nullptr) {
        return Finish(KEP_INVALID_PARAMETER);
    }
    *Size = 0;
    KEP_STATUS status = AvailableSize(Handle, Size);
    if (status != KEP_SUCCESS) {
        *Size = 0;
    }
    return Finish(status);
}
