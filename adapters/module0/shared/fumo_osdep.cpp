// The 1-gigabit shared code's OS glue over the access layer.
#include "fumo_osdep.h"

#include "device_priv_i.h"
#include "fumo_api.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_io.h"
#include "kepos_time.h"
#include "pci_i.h"

namespace {

// Bytes 0-1 and bytes 2-3 of a configuration dword.
constexpr uint8_t kLowWordBytes = 0x3;
constexpr uint8_t kHighWordBytes = 0xC;
constexpr uint32_t kPciConfigLimit = 256;

// The tolerant software flag's checks and polls, 1 ms apart.
constexpr uint32_t kSwFlagFreeChecks = 100;
constexpr uint32_t kSwFlagSetPolls = 200;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// The adapter record of a valid handle with a mapped flash window, or null.
KEP_ADAPTER_STRUCTURE *FlashWindowAdapter(KEP_ADAPTER_HANDLE Handle, const uint8_t *FlashBase)
{
    if (FlashBase == nullptr || !KepIsAdapterHandleValid(Handle)) {
        return nullptr;
    }
    return _KepGetAdapterStructure(Handle);
}

void WriteCommandWord(fumo_hw *hw, uint16_t Command)
{
    if ((hw->back->InitFlags & FUMO_INIT_FLAG_PCI_CONFIG_WRITES) == 0) {
        return;
    }
    fumo_write_pci_cfg(hw, FUMO_PCI_COMMAND_REGISTER, &Command);
}

} // namespace

// ---- PCI configuration ----------------------------------------------------------------

void fumo_write_pci_cfg(fumo_hw *hw, uint32_t reg, uint16_t *value)
{
    if (hw == nullptr || value == nullptr || hw->back == nullptr) {
        return;
    }
    static_cast<void>(KepWritePciConfigWord(hw->back->DeviceLocation, reg, *value));
}

void fumo_read_pci_cfg(fumo_hw *hw, uint32_t reg, uint16_t *value)
{
    if (hw == nullptr || value == nullptr || hw->back == nullptr || reg > kPciConfigLimit) {
        return;
    }
    const bool low = (reg % 4) == 0;
    uint32_t dword = 0;
    // A failed read (the 256th byte has no dword) leaves the word as it was.
    if (KepReadPciConfigDwordMasked(hw->back->DeviceLocation, reg / 4, low ? kLowWordBytes : kHighWordBytes, &dword) !=
        KEP_SUCCESS) {
        return;
    }
    *value = static_cast<uint16_t>(low ? dword : dword >> 16);
}

void fumo_pci_set_mwi(fumo_hw *hw)
{
    if (hw == nullptr || hw->back == nullptr) {
        return;
    }
    WriteCommandWord(hw, static_cast<uint16_t>(hw->bus.pci_cmd_word | FUMO_PCI_COMMAND_MWI));
}

void fumo_pci_clear_mwi(fumo_hw *hw)
{
    if (hw == nullptr || hw->back == nullptr) {
        return;
    }
    WriteCommandWord(hw, static_cast<uint16_t>(hw->bus.pci_cmd_word & ~FUMO_PCI_COMMAND_MWI));
}

// ---- Raw ports ----------------------------------------------------------------------------

void fumo_io_write_port32(uint32_t io_base, uint32_t port, uint32_t value)
{
    if (io_base != 0) {
        KepWritePort32(port, value);
    }
}

uint32_t fumo_io_read_port32(uint32_t io_base, uint32_t port) { return io_base != 0 ? KepReadPort32(port) : 0; }

// ---- Flash window ---------------------------------------------------------------------

uint32_t fumo_read_flash_reg32(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset)
{
    KEP_ADAPTER_STRUCTURE *adapter = FlashWindowAdapter(handle, flash_base);
    return adapter != nullptr ? KepReadRegister32Ex(adapter, flash_base + offset) : 0;
}

uint16_t fumo_read_flash_reg16(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset)
{
    KEP_ADAPTER_STRUCTURE *adapter = FlashWindowAdapter(handle, flash_base);
    return adapter != nullptr ? KepReadRegister16Ex(adapter, flash_base + offset) : 0;
}

uint8_t fumo_read_flash_reg8(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset)
{
    KEP_ADAPTER_STRUCTURE *adapter = FlashWindowAdapter(handle, flash_base);
    return adapter != nullptr ? KepReadRegister8Ex(adapter, flash_base + offset) : 0;
}

void fumo_write_flash_reg32(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset, uint32_t value)
{
    KEP_ADAPTER_STRUCTURE *adapter = FlashWindowAdapter(handle, flash_base);
    if (adapter != nullptr) {
        static_cast<void>(KepWriteRegister32Ex(adapter, flash_base + offset, value));
    }
}

void fumo_write_flash_reg16(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset, uint16_t value)
{
    KEP_ADAPTER_STRUCTURE *adapter = FlashWindowAdapter(handle, flash_base);
    if (adapter != nullptr) {
        static_cast<void>(KepWriteRegister16Ex(adapter, flash_base + offset, value));
    }
}

void fumo_write_flash_reg8(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset, uint8_t value)
{
    KEP_ADAPTER_STRUCTURE *adapter = FlashWindowAdapter(handle, flash_base);
    if (adapter != nullptr) {
        static_cast<void>(KepWriteRegister8Ex(adapter, flash_base + offset, value));
    }
}

// ---- Tolerant LOM software flag -------------------------------------------------------
// The PHY semaphore of the LOM MACs: a flag held too long by firmware, or one
// that does not read back set, is logged and the PHY access goes on.

int32_t fumo_acquire_swflag_rux8lan_mox(fumo_hw *hw)
{
    Trace(__func__);
    for (uint32_t check = 0; check < kSwFlagFreeChecks; check++) {
        uint32_t extcnf = fumo_read_reg(hw, FUMO_EXTCNF_CTRL);
        if ((extcnf & FUMO_EXTCNF_CTRL_SWFLAG) != 0) {
            KepDelayMilliseconds(1);
            continue;
        }
        fumo_write_reg(hw, FUMO_EXTCNF_CTRL, extcnf | FUMO_EXTCNF_CTRL_SWFLAG);
        for (uint32_t poll = 0; poll < kSwFlagSetPolls; poll++) {
            extcnf = fumo_read_reg(hw, FUMO_EXTCNF_CTRL);
            if ((extcnf & FUMO_EXTCNF_CTRL_SWFLAG) != 0) {
                return FUMO_SUCCESS;
            }
            KepDelayMilliseconds(1);
        }
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to acquire the semaphore. Ignoring anyway\n", __func__);
        return FUMO_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                  "%s: SW/FW/HW has locked the resource for too long, ignoring. Flag is set, leaving it set.\n",
                  __func__);
    return FUMO_SUCCESS;
}

void fumo_release_swflag_rux8lan_mox(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, FUMO_EXTCNF_CTRL, fumo_read_reg(hw, FUMO_EXTCNF_CTRL) & ~FUMO_EXTCNF_CTRL_SWFLAG);
}
