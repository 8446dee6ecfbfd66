// The flash description's accessors of the 1-gigabit module (each maps and
// identifies first), the flash mode of MAC ids 70-72 and the EECD flash
// write enable.
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_fw.h"
#include "olvi_i.h"

namespace {

uint32_t Register(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

KEP_STATUS SetFlashWriteBits(KEP_ADAPTER_HANDLE Handle, uint32_t Bits)
{
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t eecd = (Register(Handle, OLVI_REGISTER_EECD) & ~OLVI_EECD_FLASH_WRITE_MASK) | Bits;
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_EECD, eecd);
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepOlviGetFlashBaseAddress(KEP_ADAPTER_HANDLE Handle, void *Window, uint64_t *Address)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Window == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)_KepOlviMapAndIdFlash(Handle);
    const KEP_FLASH_INFO &info = adapter->FlashInfo;
    if (info.FlashId == 0 || info.FlashId == OLVI_FLASH_ID_NONE || interface->FlashBarAddress == 0 ||
        info.WindowBase == nullptr) {
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    *static_cast<uint8_t **>(Window) = info.WindowBase;
    if (Address != nullptr) {
        *Address = interface->FlashBarAddress;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (interface->FlashIdentified == 0) {
        status = _KepOlviMapAndIdFlash(Handle);
        if (status == KEP_SUCCESS) {
            status = KepGetFlashPartName(adapter->FlashInfo.FlashId, nullptr);
            interface->FlashIdentified = status == KEP_SUCCESS ? 1 : 0;
        }
    }
    *Size = adapter->FlashInfo.WindowSize;
    return status;
}

KEP_STATUS _KepOlviGetFlashId(KEP_ADAPTER_HANDLE Handle, uint16_t *FlashId)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (FlashId == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)_KepOlviMapAndIdFlash(Handle);
    *FlashId = adapter->FlashInfo.FlashId;
    return KepGetFlashPartName(*FlashId, nullptr);
}

KEP_STATUS _KepOlviGetFlashInfo(KEP_ADAPTER_HANDLE Handle, KEP_FLASH_INFO *FlashInfo)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (FlashInfo == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)_KepOlviMapAndIdFlash(Handle);
    *FlashInfo = adapter->FlashInfo;
    return KepGetFlashPartName(FlashInfo->FlashId, nullptr);
}

uint32_t _KepOlviGetFlashMode(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return OLVI_FLASH_MODE_NO_FLASH;
    }
    if ((Register(Handle, OLVI_REGISTER_EECD) & OLVI_EECD_FLASH_COMMIT) == 0) {
        return OLVI_FLASH_MODE_NO_FLASH;
    }
    if ((Register(Handle, OLVI_REGISTER_FLA) & OLVI_FLA_MODE_BIT6) != 0) {
        return OLVI_FLASH_MODE_DISABLED;
    }
    uint32_t corrupted = 0;
    (void)_KepQ70GetFirmwareStatus(Handle, &corrupted);
    return corrupted != 0 ? OLVI_FLASH_MODE_CORRUPTED : OLVI_FLASH_MODE_VALID;
}

KEP_STATUS _KepOlviEnableFlashWrite(KEP_ADAPTER_HANDLE Handle)
{
    return SetFlashWriteBits(Handle, OLVI_EECD_FLASH_WRITE_ENABLE);
}

KEP_STATUS _KepOlviDisableFlashWrite(KEP_ADAPTER_HANDLE Handle)
{
    return SetFlashWriteBits(Handle, OLVI_EECD_FLASH_WRITE_DISABLE);
}
