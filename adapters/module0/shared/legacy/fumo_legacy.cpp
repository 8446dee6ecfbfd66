// The steps the PCI/PCI-X generations (MAC types 2 to 12) share.
#include "fumo_legacy_i.h"

#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_nvm.h"
#include "fumo_osdep.h"
#include "fumo_phy_link.h"
#include "kepdebugcategories.h"

namespace {

// The extra counters: the Q19 generation's eighteen, then three
// management counters that the Q13 and Q16 generations add.
constexpr uint32_t kLegacyCounters[] = {
    0x405C, 0x4060, 0x4064, 0x4068, 0x406C, 0x4070, 0x40D8, 0x40DC, 0x40E0, 0x40E4, 0x40E8,
    0x40EC, 0x4004, 0x400C, 0x4034, 0x403C, 0x40F8, 0x40FC, 0x40B4, 0x40B8, 0x40BC,
};
constexpr uint32_t kManagementCounters = 3;

constexpr uint32_t kTxdctlClear = 0x013F0000;  // bits 21-16 and 24
constexpr uint32_t kTxdctlSet = 0x01010000;    // bits 16 and 24

} // namespace

namespace fumo_legacy {

void SetLegacyMacDefaults(fumo_hw *hw)
{
    hw->mac.mta_reg_count = kMulticastTableSize;
    hw->mac.rar_entry_count = kReceiveAddresses;
    fumo_mac_ops &mac = hw->mac.ops;
    mac.get_bus_info = fumo_get_bus_info_pci_generic;
    mac.update_mc_addr_list = fumo_update_mc_addr_list_generic;
    mac.write_vfta = fumo_write_vfta_generic;
    mac.clear_vfta = fumo_clear_vfta_generic;
}

void SetEepromOps(fumo_hw *hw, int32_t (*read)(fumo_hw *, uint16_t, uint16_t, uint16_t *),
                  int32_t (*write)(fumo_hw *, uint16_t, uint16_t, uint16_t *))
{
    fumo_nvm_ops &ops = hw->nvm.ops;
    ops.read = read;
    ops.write = write;
    ops.update = fumo_update_nvm_checksum_generic;
    ops.validate = fumo_validate_nvm_checksum_generic;
    ops.valid_led_default = fumo_valid_led_default_generic;
}

void SetMicrowireNvm(fumo_hw *hw, bool large)
{
    fumo_nvm_part &nvm = hw->nvm;
    nvm.type = FUMO_NVM_EEPROM_MICROWIRE;
    nvm.delay_usec = kMicrowireDelayUs;
    nvm.opcode_bits = kMicrowireOpcodeBits;
    nvm.address_bits = large ? kMicrowireLargeAddressBits : kMicrowireSmallAddressBits;
    nvm.word_size = large ? kMicrowireLargeWords : kMicrowireSmallWords;
    SetEepromOps(hw, fumo_read_nvm_microwire, fumo_write_nvm_microwire);
}

void QuiesceForReset(fumo_hw *hw, const char *Function)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Masking off all interrupts\n", Function);
    fumo_write_reg(hw, kImc, kAllInterrupts);
    fumo_write_reg(hw, kRctl, 0);
    fumo_write_reg(hw, kTctl, kTctlPadShortPackets);
    fumo_write_flush(hw);
}

void ZeroMulticastTable(fumo_hw *hw, const char *Function)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Zeroing the MTA\n", Function);
    for (uint32_t i = 0; i < kMtaEntries; i++) {
        fumo_write_reg(hw, kMta + 4 * i, 0);
        fumo_write_flush(hw);
    }
}

void SetTransmitDescriptorControl(fumo_hw *hw)
{
    fumo_write_reg(hw, kTxdctl0, (fumo_read_reg(hw, kTxdctl0) & ~kTxdctlClear) | kTxdctlSet);
}

void ClearLegacyCounters(fumo_hw *hw, bool WithManagementCounters)
{
    fumo_clear_hw_cntrs_base_generic(hw);
    const uint32_t count = sizeof kLegacyCounters / sizeof kLegacyCounters[0] -
                           (WithManagementCounters ? 0 : kManagementCounters);
    for (uint32_t i = 0; i < count; i++) {
        static_cast<void>(fumo_read_reg(hw, kLegacyCounters[i]));
    }
}

void PowerDownUnlessManaged(fumo_hw *hw)
{
    if ((fumo_read_reg(hw, kManc) & kMancSmbusEnabled) == 0) {
        fumo_power_down_phy_copper(hw);
    }
}

void WriteControlThroughIoWindow(fumo_hw *hw, uint32_t Value)
{
    static_cast<void>(fumo_write_reg_io(hw->back, kCtrl, Value));
}

} // namespace fumo_legacy
