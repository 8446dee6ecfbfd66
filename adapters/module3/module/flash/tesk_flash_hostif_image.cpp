// Single flash values and whole-flash reads of the J47 family through the
// host interface: a value is read as the four bytes at its offset and
// written as its own bytes, low byte first; the whole flash is read through
// the host interface as far as its window reaches and serially beyond.
#include <algorithm>

#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepflashspi.h"
#include "kepos_debug.h"
#include "tesk_api.h"
#include "tesk_flash.h"
#include "tesk_flash_hostif.h"
#include "tesk_i.h"

namespace {


constexpr uint32_t kValueReadBytes = 4;
constexpr uint32_t kWholeScale = 100;

// The host interface's flash window: 64 KB shifted left by bits 6-8 of the
// flash facts register, less 256 KB when bit 2 is clear.
constexpr uint32_t kWindowUnit = 0x10000u;
constexpr uint32_t kWindowShiftPosition = 6;
constexpr uint32_t kWindowShiftMask = 0x7u;
constexpr uint32_t kWindowWholeBit = 0x4u;
constexpr uint32_t kWindowTakenOff = 0x40000u;

template <typename T> KEP_STATUS ReadValue(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, T *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t bytes[kValueReadBytes] = {};
    const KEP_STATUS status = _KepTeskHostIfReadFlashData(Handle, Offset, kValueReadBytes, bytes, nullptr,
                                                          kWholeScale);
    if (status != KEP_SUCCESS) {
        return status;
    }
    T value = 0;
    for (uint32_t i = 0; i < sizeof(T); i++) {
        value = static_cast<T>(value | (static_cast<T>(bytes[i]) << (8 * i)));
    }
    *Value = value;
    return KEP_SUCCESS;
}

template <typename T> KEP_STATUS WriteValue(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, T Value)
{
    uint8_t bytes[sizeof(T)];
    for (uint32_t i = 0; i < sizeof(T); i++) {
        bytes[i] = static_cast<uint8_t>(Value >> (8 * i));
    }
    return _KepTeskHostIfWriteFlashData(Handle, Offset, sizeof(T), bytes, nullptr);
}

uint32_t HostIfWindow(tesk_hw *Hw)
{
    const uint32_t facts = tesk_read_reg(Hw, TESK_REG_FLASH_FACTS_J47);
    const uint32_t window = kWindowUnit << ((facts >> kWindowShiftPosition) & kWindowShiftMask);
    if ((facts & kWindowWholeBit) != 0) {
        return window;
    }
    // A window no larger than what is taken off leaves nothing for the
    // host interface.
    return window > kWindowTakenOff ? window - kWindowTakenOff : 0;
}

} // namespace

KEP_STATUS _KepJ47ReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return ReadValue(Handle, Offset, Value);
}

KEP_STATUS _KepJ47ReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return ReadValue(Handle, Offset, Value);
}

KEP_STATUS _KepJ47ReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return ReadValue(Handle, Offset, Value);
}

KEP_STATUS _KepJ47WriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return WriteValue(Handle, Offset, Value);
}

KEP_STATUS _KepJ47WriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    return WriteValue(Handle, Offset, Value);
}

KEP_STATUS _KepJ47WriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return WriteValue(Handle, Offset, Value);
}

KEP_STATUS _KepJ47ReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Count,
                                 KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepJ47ReadFlashImage\n");
    if (Count == nullptr || Buffer == nullptr || _KepTeskHostIfAdapter(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Getting Flash size failed\n");
        return status;
    }
    if (*Count < flashSize) {
        *Count = flashSize;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    const uint32_t hostIf = std::min(HostIfWindow(_KepTeskGetHw(Handle)), flashSize);
    // The share of the progress the host-interface part stands for (at
    // least 1, the lowest share a read takes).
    const uint32_t scale =
        flashSize == 0 ? kWholeScale
                       : std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t{hostIf} * kWholeScale / flashSize));
    KepDebugPrint(KEP_DEBUG_FLASH, "Setting data size to read via Host IF to 0x%x\n", hostIf);
    status = _KepTeskHostIfReadFlashData(Handle, 0, hostIf, bytes, Progress, scale);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Reading via Host Interface failed\n");
        return status;
    }
    if (hostIf < flashSize) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting data size to read via serial Flash IF to 0x%x\n", flashSize - hostIf);
        status = KepSerialReadFlashImageFromOffset(Handle, flashSize - hostIf, bytes + hostIf, hostIf, Progress,
                                                   scale);
        if (status != KEP_SUCCESS) {
            return status;
        }
    } else {
        KepDebugPrint(KEP_DEBUG_FLASH, "All Flash is read\n");
    }
    *Count = flashSize;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskHostIfReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Count,
                                        KEP_PROGRESS_CALLBACK Progress)
{
    if (Count == nullptr || Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    const KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (*Count < flashSize) {
        *Count = flashSize;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    // A buffer larger than the flash takes the whole flash.
    *Count = flashSize;
    return _KepTeskHostIfReadFlashData(Handle, 0, flashSize, Buffer, Progress, kWholeScale);
}
