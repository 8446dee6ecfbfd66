// The LAN-on-motherboard chipsets' flash (MAC ids 50-62) through the shared
// code's NVM flash entry points: byte and word accesses, dwords as two
// words, and erasing both NVM banks.
#include "fumo_lom_nvm.h"
#include "olvi_flash.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kSector = 4096;

// The shared-code record of a valid handle, or null.
fumo_hw *HwOf(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    return interface != nullptr ? &interface->Hw : nullptr;
}

KEP_STATUS WriteResult(int32_t Result) { return Result == 0 ? KEP_SUCCESS : KEP_STATUS_FLASH_WRITE_FAILED; }

KEP_STATUS EraseBothBanks(fumo_hw *Hw)
{
    if (fumo_erase_flash_bank_rux8lan(Hw, 0) != 0 || fumo_erase_flash_bank_rux8lan(Hw, 1) != 0) {
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepOlviReadLomFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return fumo_read_flash_byte_lom(hw, Offset, Value) == 0 ? KEP_SUCCESS : KEP_STATUS_FLASH_WRITE_FAILED;
}

KEP_STATUS _KepOlviReadLomFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return fumo_read_flash_word_rux8lan(hw, Offset, Value) == 0 ? KEP_SUCCESS : KEP_STATUS_FLASH_READ_FAILED;
}

KEP_STATUS _KepOlviReadLomFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    KEP_STATUS status = _KepOlviReadLomFlash16(Handle, Offset, &low);
    if (status == KEP_SUCCESS) {
        status = _KepOlviReadLomFlash16(Handle, Offset + 2, &high);
    }
    if (status == KEP_SUCCESS) {
        *Value = static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
    }
    return status;
}

KEP_STATUS _KepOlviWriteLomFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    fumo_hw *hw = HwOf(Handle);
    return hw == nullptr ? KEP_INVALID_PARAMETER : WriteResult(fumo_write_flash_byte_rux8lan(hw, Offset, Value));
}

KEP_STATUS _KepOlviWriteLomFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    fumo_hw *hw = HwOf(Handle);
    return hw == nullptr ? KEP_INVALID_PARAMETER : WriteResult(fumo_write_flash_word_rux8lan(hw, Offset, Value));
}

KEP_STATUS _KepOlviWriteLomFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // A failed low word is not hidden behind a successful high word.
    const KEP_STATUS low = WriteResult(fumo_write_flash_word_rux8lan(hw, Offset, static_cast<uint16_t>(Value)));
    const KEP_STATUS high = WriteResult(fumo_write_flash_word_rux8lan(hw, Offset + 2, static_cast<uint16_t>(Value >> 16)));
    return low != KEP_SUCCESS ? low : high;
}

KEP_STATUS _KepOlviEraseLomFlash(KEP_ADAPTER_HANDLE Handle)
{
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)_KepOlviMapAndIdFlash(Handle);
    return EraseBothBanks(hw);
}

KEP_STATUS _KepOlviEraseLomFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size)
{
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)_KepOlviMapAndIdFlash(Handle);
    const uint64_t start = Offset & ~static_cast<uint64_t>(kSector - 1);
    const uint64_t length = (static_cast<uint64_t>(Size) + kSector - 1) & ~static_cast<uint64_t>(kSector - 1);
    if (start + length > _KepOlviAdapter(Handle)->FlashInfo.WindowSize) {
        return KEP_INVALID_PARAMETER;
    }
    return EraseBothBanks(hw);
}
