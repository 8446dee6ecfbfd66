// Whole-flash erases of the 1-gigabit module: by the flash access
// register's erase bit (plain, and the checked form that refuses a shared
// or protected part), and MAC id 31's erase of everything above its Shadow
// RAM.
#include "kepdebugcategories.h"
#include "kepflashspi.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kErasePolls = 100000;
constexpr uint32_t kCheckedEraseWaitMs = 3000;

uint32_t Register(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

} // namespace

KEP_STATUS _KepOlviEraseFlashByFla(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t eecd = Register(Handle, OLVI_REGISTER_EECD);
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_EECD, eecd & ~OLVI_EECD_FLASH_WRITE_MASK);
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_FLA, OLVI_FLA_ERASE);
    for (uint32_t poll = 0; poll < kErasePolls; poll++) {
        if ((Register(Handle, OLVI_REGISTER_FLA) & OLVI_FLA_BUSY) == 0) {
            (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_EECD, eecd);
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(1);
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "FLA bit indicates flash is busy and is not clearing. Erase did not succeed.\n");
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_EECD, eecd);
    return KEP_STATUS_FLASH_WRITE_FAILED;
}

KEP_STATUS _KepOlviEraseFlashByFlaChecked(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)_KepOlviMapAndIdFlash(Handle);
    const uint16_t id = adapter->FlashInfo.FlashId;
    if (id == OLVI_FLASH_ID_SHARED_PROTECTED || (Register(Handle, OLVI_REGISTER_EECD) & OLVI_EECD_SERIAL_FLASH) == 0) {
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    if (id != OLVI_FLASH_ID_PROTECTED_PMC && id != OLVI_FLASH_ID_PROTECTED_SST && id != OLVI_FLASH_ID_PROTECTED_ATMEL) {
        return KepSerialEraseFlashImage(Handle);
    }
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_EECD,
                                Register(Handle, OLVI_REGISTER_EECD) & ~OLVI_EECD_FLASH_WRITE_MASK);
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_FLA, Register(Handle, OLVI_REGISTER_FLA) | OLVI_FLA_ERASE);
    KepDelayMilliseconds(kCheckedEraseWaitMs);
    return _KepOlviDisableFlashWrite(Handle);
}

KEP_STATUS _KepOlviEraseFlashAboveShadowRam(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t size = adapter->FlashInfo.FlashSize;
    if (size <= OLVI_SHADOW_RAM_BYTES) {
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    return KepSerialEraseFlashSectors(Handle, OLVI_SHADOW_RAM_BYTES, size - OLVI_SHADOW_RAM_BYTES);
}
