// The bit-banged road of the 40-gigabit flash: software access to the SPI
// lines of the flash control register (requested, granted, given back), the
// adapter's SPI description and the byte, word and dword reads over it.
#include "dorv_flash.h"
#include "dorv_flash_program.h"
#include "dorv_nvm.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepflashspi.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kGrantPolls = 10;
constexpr uint32_t kGrantPollUs = 10;

void BeforeSerialAccess(void *Adapter)
{
    auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(Adapter);
    (void)_KepDorvRequestFlashAccess(adapter);
    _KepSerialFlashSetChipSelect(adapter, 1);
    _KepSerialFlashSetDataOut(adapter, 0);
    _KepSerialFlashLowerClock(adapter);
}

void AfterSerialAccess(void *Adapter) { _KepDorvReleaseFlashAccess(static_cast<KEP_ADAPTER_STRUCTURE *>(Adapter)); }

// Runs one serial read with the lines granted for it.
template <typename T, typename Read>
KEP_STATUS GrantedRead(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, T *Value, Read read)
{
    if (_KepDorvRequestFlashAccess(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "FLASH bit banging read failed - FLASH access was not granted.\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    KEP_STATUS status = read(Handle, Offset, Value);
    _KepDorvReleaseFlashAccess(Handle);
    return status;
}
} // namespace

KEP_STATUS _KepDorvRequestFlashAccess(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepDorvGetFlashMode(Handle) == DORV_FLASH_MODE_NORMAL) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t fla = _KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_FLA);
    (void)_KepDorvWriteRegister32(Handle, DORV_GLNVM_FLA, fla | DORV_FLA_ACCESS_REQUEST);
    for (uint32_t poll = 0; poll < kGrantPolls; poll++) {
        if ((_KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_FLA) & DORV_FLA_ACCESS_GRANTED) != 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(kGrantPollUs);
    }
    return KEP_STATUS_RESOURCE_UNAVAILABLE;
}

void _KepDorvReleaseFlashAccess(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t fla = _KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_FLA);
    (void)_KepDorvWriteRegister32(Handle, DORV_GLNVM_FLA, fla & ~DORV_FLA_ACCESS_REQUEST);
}

void _KepDorvSetSerialFlashInterface(KEP_ADAPTER_HANDLE Handle)
{
    KEP_FLASH_INFO &info = _KepDorvAdapter(Handle)->FlashInfo;
    info.BitBangControlRegister = DORV_GLNVM_FLA;
    info.BitBangDataRegister = DORV_GLNVM_FLA;
    info.ClockMask = DORV_FLA_CLOCK;
    info.ChipSelectMask = DORV_FLA_CHIP_SELECT;
    info.DataOutMask = DORV_FLA_DATA_OUT;
    info.DataInMask = DORV_FLA_DATA_IN;
    info.DataInShift = DORV_FLA_DATA_IN_SHIFT;
    info.BeforeAccess = BeforeSerialAccess;
    info.AfterAccess = AfterSerialAccess;
}

KEP_STATUS _KepDorvSerialReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return GrantedRead(Handle, Offset, Value, KepSerialReadFlash8);
}

KEP_STATUS _KepDorvSerialReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return GrantedRead(Handle, Offset, Value, KepSerialReadFlash16);
}

KEP_STATUS _KepDorvSerialReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return GrantedRead(Handle, Offset, Value, KepSerialReadFlash32);
}
