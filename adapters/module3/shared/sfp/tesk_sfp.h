// Identification of the plugged SFP+ or QSFP+ module from its ID EEPROM
// (page A0h) over the module I2C bus: the module type, whether it needs a
// new PHY initialisation, whether it is a dual-speed optic, its vendor
// group and whether it is supported; the physical-layer bits of the module;
// and the J21 generation's module PHY reset with the initialisation script
// the NVM keeps per module type.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// ---- Media types the identification tells apart ------------------------------------
#define TESK_MEDIA_TYPE_FIBER 1u
#define TESK_MEDIA_TYPE_FIBER_QSFP 3u

// ---- Module (SFP) types -------------------------------------------------------------
// J21 numbering.
#define TESK_SFP_TYPE_DA_CU 0u
#define TESK_SFP_TYPE_SR 1u
#define TESK_SFP_TYPE_LR 2u
// Later MACs: the first value for port 0, the next for port 1.
#define TESK_SFP_TYPE_DA_CU_CORE0 3u
#define TESK_SFP_TYPE_DA_CU_CORE1 4u
#define TESK_SFP_TYPE_SRLR_CORE0 5u
#define TESK_SFP_TYPE_SRLR_CORE1 6u
#define TESK_SFP_TYPE_DA_ACT_LMT_CORE0 7u
#define TESK_SFP_TYPE_DA_ACT_LMT_CORE1 8u
#define TESK_SFP_TYPE_1G_CU_CORE0 9u
#define TESK_SFP_TYPE_1G_CU_CORE1 10u
#define TESK_SFP_TYPE_1G_SX_CORE0 11u
#define TESK_SFP_TYPE_1G_SX_CORE1 12u
#define TESK_SFP_TYPE_1G_LX_CORE0 13u
#define TESK_SFP_TYPE_1G_LX_CORE1 14u
#define TESK_SFP_TYPE_ER_CORE0 15u
#define TESK_SFP_TYPE_ER_CORE1 16u
// (TESK_SFP_TYPE_NOT_PRESENT and TESK_SFP_TYPE_UNKNOWN are with the hardware record.)

// ---- PHY types of modules -------------------------------------------------------------
#define TESK_PHY_TYPE_SFP_PASSIVE_TYCO 13u   // passive direct-attach from OUI 00-40-76
#define TESK_PHY_TYPE_SFP_PASSIVE_UNKNOWN 14u
#define TESK_PHY_TYPE_SFP_ACTIVE_UNKNOWN 15u
#define TESK_PHY_TYPE_SFP_AVAGO 16u          // OUI 00-17-6A
#define TESK_PHY_TYPE_SFP_FTL 17u            // OUI 00-90-65
#define TESK_PHY_TYPE_SFP_FTL_ACTIVE 18u     // OUI 00-90-65, active direct-attach
#define TESK_PHY_TYPE_SFP_UNKNOWN 19u
#define TESK_PHY_TYPE_SFP_OWN 20u            // the maker's own OUI 00-1B-21
#define TESK_PHY_TYPE_QSFP_PASSIVE 21u
#define TESK_PHY_TYPE_QSFP_ACTIVE 22u
#define TESK_PHY_TYPE_QSFP_OWN 23u
#define TESK_PHY_TYPE_QSFP_UNKNOWN 24u
#define TESK_PHY_TYPE_SFP_UNSUPPORTED 25u

// ---- ID EEPROM bytes (page A0h) ----------------------------------------------------------
#define TESK_SFF_IDENTIFIER 0x00u
#define TESK_SFF_IDENTIFIER_SFP 0x03u
#define TESK_SFF_IDENTIFIER_QSFP_PLUS 0x0Du
#define TESK_SFF_10GBE_COMP_CODES 0x03u
#define TESK_SFF_1GBE_COMP_CODES 0x06u
#define TESK_SFF_CABLE_TECHNOLOGY 0x08u
#define TESK_SFF_VENDOR_OUI_BYTE0 0x25u // 37-39
#define TESK_SFF_CABLE_SPEC_COMP 0x3Cu  // 60
#define TESK_SFF_QSFP_CONNECTOR 0x82u   // 130
#define TESK_SFF_QSFP_10GBE_COMP 0x83u  // 131
#define TESK_SFF_QSFP_1GBE_COMP 0x86u   // 134
#define TESK_SFF_QSFP_CABLE_LENGTH 0x92u // 146
#define TESK_SFF_QSFP_DEVICE_TECH 0x93u  // 147
#define TESK_SFF_QSFP_VENDOR_OUI_BYTE0 0xA5u // 165-167

#define TESK_SFF_10GBASESR_CAPABLE 0x10u
#define TESK_SFF_10GBASELR_CAPABLE 0x20u
#define TESK_SFF_10GBASEER_CAPABLE 0x80u
#define TESK_SFF_1GBASESX_CAPABLE 0x01u
#define TESK_SFF_1GBASELX_CAPABLE 0x02u
#define TESK_SFF_1GBASET_CAPABLE 0x08u
#define TESK_SFF_DA_PASSIVE_CABLE 0x04u
#define TESK_SFF_DA_ACTIVE_CABLE 0x08u
#define TESK_SFF_DA_SPEC_ACTIVE_LIMITING 0x04u
#define TESK_SFF_QSFP_DA_ACTIVE_CABLE 0x01u
#define TESK_SFF_QSFP_DA_PASSIVE_CABLE 0x08u
#define TESK_SFF_QSFP_CONNECTOR_NOT_SEPARABLE 0x23u
#define TESK_SFF_QSFP_TRANSMITTER_TECH_MASK 0xF0u

// Vendor OUIs (bytes 37-39 or 165-167, first byte highest).
#define TESK_SFF_VENDOR_OUI_TYCO 0x00407600u
#define TESK_SFF_VENDOR_OUI_FTL 0x00906500u
#define TESK_SFF_VENDOR_OUI_AVAGO 0x00176A00u
#define TESK_SFF_VENDOR_OUI_OWN 0x001B2100u

// Device-capabilities bit that accepts any module.
#define TESK_DEVICE_CAPS_ALLOW_ANY_SFP 0x1u

// Physical-layer bits of a module.
#define TESK_PHYSICAL_LAYER_SFP_PLUS_CU 0x0008u
#define TESK_PHYSICAL_LAYER_10GBASE_LR 0x0010u
#define TESK_PHYSICAL_LAYER_10GBASE_SR 0x0040u
#define TESK_PHYSICAL_LAYER_SFP_ACTIVE_DA 0x2000u
#define TESK_PHYSICAL_LAYER_1000BASE_SX 0x4000u
// (TESK_PHYSICAL_LAYER_1000BASE_T is with the PHY code.)

// ---- The NVM module list and its initialisation scripts ----------------------------------
#define TESK_PHY_INIT_OFFSET_NL 0x002Bu // word that points to the list
#define TESK_PHY_INIT_END_NL 0xFFFFu
#define TESK_CONTROL_MASK_NL 0xF000u
#define TESK_DATA_MASK_NL 0x0FFFu
#define TESK_CONTROL_SHIFT_NL 12u
#define TESK_DELAY_NL 0u
#define TESK_DATA_NL 1u
#define TESK_CONTROL_NL 0xFu
#define TESK_CONTROL_EOL_NL 0x0FFFu
#define TESK_CONTROL_SOL_NL 0x0000u
#define TESK_DEV_ID_NO_DA_J21 0x10E1u // device whose direct-attach cables have no script
#define TESK_PHY_RESET_NL_POLLS 100u
#define TESK_PHY_RESET_NL_POLL_MS 10u

// ---- Routines -------------------------------------------------------------------------
int32_t tesk_identify_module_generic(tesk_hw *hw);
int32_t tesk_identify_sfp_module_generic(tesk_hw *hw);
int32_t tesk_identify_qsfp_module_generic(tesk_hw *hw);
uint64_t tesk_get_supported_phy_sfp_layer_generic(tesk_hw *hw);
int32_t tesk_get_sfp_init_sequence_offsets(tesk_hw *hw, uint16_t *list_offset, uint16_t *data_offset);
int32_t tesk_reset_phy_nl(tesk_hw *hw);
// True while a module is being probed for: device 0xA0, offset 0, module
// type TESK_SFP_TYPE_NOT_PRESENT.
bool tesk_module_probe_pending(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr);
