// The Q16 generation's initializers: the copper MAC part, the KYT PHY part
// and the NVM part chosen by EECD bits 13 and 10 (SPI sized from NVM word
// 18, or Microwire), and the settings callers change.
#include "fumo_q16.h"
#include "fumo_q16_i.h"

#include "fumo_generic.h"
#include "fumo_legacy_i.h"
#include "fumo_mac.h"
#include "fumo_nvm.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "kepdebugcategories.h"

using namespace fumo_legacy;
using fumo_q16::FirstRevision;

namespace {

constexpr uint32_t kEecdSpi = 0x00002000;          // bit 13: SPI part
constexpr uint32_t kEecdAddressBits = 0x00000400;  // bit 10: 16-bit SPI / 8-bit Microwire
constexpr uint16_t kSpiDelayUs = 1;
constexpr uint16_t kSpiOpcodeBits = 8;
constexpr uint16_t kSpiSmallAddressBits = 8;
constexpr uint16_t kSpiSmallPage = 8;
constexpr uint16_t kSpiLargeAddressBits = 16;
constexpr uint16_t kSpiLargePage = 32;
constexpr uint16_t kSpiDefaultWords = 64;
// NVM word 18: bits 12-10 the size, 2^(size + 7) words.
constexpr uint16_t kNvmSizeWord = 18;
constexpr uint16_t kNvmSizeMask = 0x1C00;
constexpr uint32_t kNvmSizeShift = 10;
constexpr uint32_t kNvmSizeBase = 7;

bool IsKyt(const fumo_hw *hw) { return hw->phy.type == FUMO_PHY_TYPE_KYT; }

bool KytOnly(fumo_hw *hw, const char *Function)
{
    if (IsKyt(hw)) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Supported only on KYT (Rev 1) PHY.\n", Function);
    return false;
}

typedef uint32_t fumo_dev_spec_Q16::*KytSetting;

void SetKytSetting(fumo_hw *hw, KytSetting setting, uint32_t value, const char *Function)
{
    if (KytOnly(hw, Function)) {
        hw->dev_spec._Q16.*setting = value;
    }
}

void GetKytSetting(fumo_hw *hw, KytSetting setting, uint32_t *value, const char *Function)
{
    if (KytOnly(hw, Function) && value != nullptr) {
        *value = hw->dev_spec._Q16.*setting;
    }
}

} // namespace

void fumo_init_function_pointers_Q16(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.ops.init_mac_params = fumo_init_mac_params_Q16;
    hw->nvm.ops.init_nvm_params = fumo_init_nvm_params_Q16;
    hw->phy.ops.init_phy_params = fumo_init_phy_params_Q16;
}

int32_t fumo_init_mac_params_Q16(fumo_hw *hw)
{
    Trace(__func__);
    hw->phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    hw->mac.asf_firmware_present = 1;
    SetLegacyMacDefaults(hw);
    fumo_mac_ops &mac = hw->mac.ops;
    mac.set_lan_id = fumo_set_lan_id_single;
    mac.reset_hw = fumo_reset_hw_Q16;
    mac.init_hw = fumo_init_hw_Q16;
    mac.setup_physical_interface = fumo_setup_copper_link_Q16;
    mac.check_for_link = fumo_check_for_link_Q16;
    mac.get_link_up_info = fumo_get_link_up_info_Q16;
    mac.setup_led = fumo_setup_led_Q16;
    mac.cleanup_led = fumo_cleanup_led_Q16;
    mac.clear_hw_cntrs = fumo_clear_hw_cntrs_Q16;
    mac.setup_link = fumo_setup_link_generic;
    mac.id_led_init = fumo_id_led_init_generic;
    mac.led_on = fumo_led_on_generic;
    mac.led_off = fumo_led_off_generic;
    return FUMO_SUCCESS;
}

int32_t fumo_init_phy_params_Q16(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_part &phy = hw->phy;
    phy.type = FUMO_PHY_TYPE_KYT;
    phy.addr = kPhyAddress;
    phy.reset_delay_us = kPhyResetDelayUs;
    phy.autoneg_mask = kAutonegMask;
    fumo_phy_ops &ops = phy.ops;
    ops.check_polarity = fumo_check_polarity_kyt;
    ops.force_speed_duplex = fumo_phy_force_speed_duplex_kyt;
    ops.get_info = fumo_get_phy_info_kyt;
    ops.read_reg = fumo_read_phy_reg_kyt;
    ops.write_reg = fumo_write_phy_reg_kyt;
    ops.get_cable_length = fumo_get_cable_length_kyt_Q16;
    ops.get_cfg_done = fumo_get_cfg_done_generic;
    ops.reset = fumo_phy_hw_reset_Q16;
    ops.set_d3_lplu_state = fumo_set_d3_lplu_state_Q16;
    ops.power_up = fumo_power_up_phy_copper;
    ops.power_down = fumo_power_down_phy_copper_Q16;
    const int32_t status = fumo_get_phy_id(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return phy.id == FUMO_PHY_ID_KYT ? FUMO_SUCCESS : FUMO_ERR_PHY;
}

int32_t fumo_init_nvm_params_Q16(fumo_hw *hw)
{
    Trace(__func__);
    fumo_nvm_part &nvm = hw->nvm;
    const uint32_t eecd = fumo_read_reg(hw, kEecd);
    const bool wide = (eecd & kEecdAddressBits) != 0;
    nvm.ops.acquire = fumo_acquire_nvm_generic;
    nvm.ops.release = fumo_release_nvm_generic;
    if ((eecd & kEecdSpi) == 0) {
        // Microwire whatever else: bit 10 only picks its size.
        SetMicrowireNvm(hw, wide);
        return FUMO_SUCCESS;
    }
    nvm.type = FUMO_NVM_EEPROM_SPI;
    nvm.delay_usec = kSpiDelayUs;
    nvm.opcode_bits = kSpiOpcodeBits;
    nvm.address_bits = wide ? kSpiLargeAddressBits : kSpiSmallAddressBits;
    nvm.page_size = wide ? kSpiLargePage : kSpiSmallPage;
    SetEepromOps(hw, fumo_read_nvm_spi, fumo_write_nvm_spi);
    // The part's size is in its own word 18, read with the 64 words every
    // SPI part has.
    nvm.word_size = kSpiDefaultWords;
    uint16_t word = 0;
    const int32_t status = fumo_read_nvm(hw, kNvmSizeWord, 1, &word);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    const uint32_t size = static_cast<uint32_t>(word & kNvmSizeMask) >> kNvmSizeShift;
    if (size != 0) {
        nvm.word_size = static_cast<uint16_t>(1u << (size + kNvmSizeBase));
    }
    return FUMO_SUCCESS;
}

// ---- Settings --------------------------------------------------------------------------------

void fumo_init_script_state_Q16(fumo_hw *hw, bool state)
{
    Trace(__func__);
    if (!IsKyt(hw)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Initialization script not necessary.\n", __func__);
        return;
    }
    hw->dev_spec._Q16.phy_init_script = state ? 1 : 0;
}

void fumo_set_dsp_config_Q16(fumo_hw *hw, uint32_t value)
{
    Trace(__func__);
    SetKytSetting(hw, &fumo_dev_spec_Q16::dsp_config, value, __func__);
}

void fumo_get_dsp_config_Q16(fumo_hw *hw, uint32_t *value)
{
    Trace(__func__);
    GetKytSetting(hw, &fumo_dev_spec_Q16::dsp_config, value, __func__);
}

void fumo_set_ffe_config_Q16(fumo_hw *hw, uint32_t value)
{
    Trace(__func__);
    SetKytSetting(hw, &fumo_dev_spec_Q16::ffe_config, value, __func__);
}

void fumo_get_ffe_config_Q16(fumo_hw *hw, uint32_t *value)
{
    Trace(__func__);
    GetKytSetting(hw, &fumo_dev_spec_Q16::ffe_config, value, __func__);
}

void fumo_set_ttl_workaround_state_Q16(fumo_hw *hw, bool state)
{
    Trace(__func__);
    if (FirstRevision(hw)) {
        hw->dev_spec._Q16.ttl_workaround = state ? 1 : 0;
    }
}

bool fumo_ttl_workaround_enabled_Q16(fumo_hw *hw)
{
    Trace(__func__);
    return FirstRevision(hw) && hw->dev_spec._Q16.ttl_workaround != 0;
}
