// The Q16 generation of the 1-gigabit family (MAC types 9 and 10, Q16, and
// 11 and 12, Q33; 9 and 11 the first revisions): copper-only, single-port
// MACs with the first-generation KYT PHY, whose DSP and feed-forward
// equalizer are tuned after link changes, and an SPI or Microwire EEPROM
// that EECD bits 13 and 10 describe. Q33 (MAC type 11) also has a transmit
// FIFO whose pointers must not wrap inside a packet. fumo_setup_init_funcs
// runs fumo_init_function_pointers_Q16 for these MAC types.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// fumo_dev_spec_Q16.dsp_config
#define FUMO_Q16_DSP_DISABLED 0u
#define FUMO_Q16_DSP_ENABLED 1u
#define FUMO_Q16_DSP_ACTIVATED 2u
// fumo_dev_spec_Q16.ffe_config (anything else turns the FFE tuning off)
#define FUMO_Q16_FFE_ENABLED 0u
#define FUMO_Q16_FFE_ACTIVE 1u

// KYT registers the tuning uses (addresses as the KYT register access takes them).
#define FUMO_KYT_REG_FFE 0x1F35u
#define FUMO_KYT_REG_TX_CONTROL 0x2F5Bu
#define FUMO_KYT_REG_TTL 0x1F33u
#define FUMO_KYT_DSP_CHANNELS 4u
extern const uint32_t fumo_kyt_dsp_registers_Q16[FUMO_KYT_DSP_CHANNELS];
extern const uint32_t fumo_kyt_agc_registers_Q16[FUMO_KYT_DSP_CHANNELS];
// The FFE values: the tuned one after too many idle errors, the default.
#define FUMO_KYT_FFE_TUNED 0x0069u
#define FUMO_KYT_FFE_DEFAULT 0x002Au
// Cable lengths (metres) by AGC index, 128 entries.
#define FUMO_KYT_CABLE_LENGTH_ENTRIES 128u
extern const uint8_t fumo_kyt_cable_length_table_Q16[FUMO_KYT_CABLE_LENGTH_ENTRIES];

void fumo_init_function_pointers_Q16(fumo_hw *hw);
int32_t fumo_init_mac_params_Q16(fumo_hw *hw);
int32_t fumo_init_phy_params_Q16(fumo_hw *hw);
int32_t fumo_init_nvm_params_Q16(fumo_hw *hw);

// ---- MAC and PHY ---------------------------------------------------------------------------
int32_t fumo_reset_hw_Q16(fumo_hw *hw);
int32_t fumo_init_hw_Q16(fumo_hw *hw);
int32_t fumo_setup_copper_link_Q16(fumo_hw *hw);
int32_t fumo_check_for_link_Q16(fumo_hw *hw);
int32_t fumo_setup_led_Q16(fumo_hw *hw);
int32_t fumo_cleanup_led_Q16(fumo_hw *hw);
int32_t fumo_phy_hw_reset_Q16(fumo_hw *hw);
int32_t fumo_get_cable_length_kyt_Q16(fumo_hw *hw);
int32_t fumo_phy_init_script_Q16(fumo_hw *hw);
int32_t fumo_get_link_up_info_Q16(fumo_hw *hw, uint16_t *speed, uint16_t *duplex);
int32_t fumo_set_d3_lplu_state_Q16(fumo_hw *hw, bool active);
int32_t fumo_config_dsp_after_link_change_Q16(fumo_hw *hw, bool link_up);
void fumo_clear_hw_cntrs_Q16(fumo_hw *hw);
void fumo_power_down_phy_copper_Q16(fumo_hw *hw);

// ---- Settings for callers (PHY type 3 only) ------------------------------------------------
void fumo_init_script_state_Q16(fumo_hw *hw, bool state);
void fumo_set_dsp_config_Q16(fumo_hw *hw, uint32_t value);
void fumo_get_dsp_config_Q16(fumo_hw *hw, uint32_t *value);
void fumo_set_ffe_config_Q16(fumo_hw *hw, uint32_t value);
void fumo_get_ffe_config_Q16(fumo_hw *hw, uint32_t *value);
// MAC types 9 and 11 only.
void fumo_set_ttl_workaround_state_Q16(fumo_hw *hw, bool state);
bool fumo_ttl_workaround_enabled_Q16(fumo_hw *hw);

// ---- Transmit path of Q33 ------------------------------------------------------------------
int32_t fumo_fifo_workaround_Q33(fumo_hw *hw, uint16_t length);
void fumo_update_tx_fifo_head_Q33(fumo_hw *hw, uint32_t length);
int32_t fumo_kyt_ttl_workaround_Q33(fumo_hw *hw);
