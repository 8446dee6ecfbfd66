// The generic MAC services that identify and observe a port: the port LEDs,
// the link state and speed from LINKS, dual-rate optics brought up by trying
// 10 Gb/s and then 1 Gb/s, the module's soft rate select, the SAN MAC
// address, WWN prefixes and FCoE boot status from the NVM, the J23 board
// thermal sensor, the NVM version words and the serial interface of the
// bypass controller.
#pragma once

#include <cstdint>

#include "tesk_semaphore.h" // TESK_ESDP, the software-definable pins
#include "tesk_type.h"

// Registers.
#define TESK_LEDCTL 0x00200u
#define TESK_LINKS 0x042A4u
#define TESK_AUTOC_RESTART 0x00001000u // autonegotiation control: restart
#define TESK_AUTOC_FLU 0x00000001u     // autonegotiation control: force link up

// LEDs: four per port, each an 8-bit field of LEDCTL with a 4-bit mode and
// a blink bit.
#define TESK_LED_COUNT 4u
#define TESK_LED_MODE_ON 0xEu
#define TESK_LED_MODE_OFF 0xFu
#define TESK_LED_MODE_LINK_ACTIVE 0x4u
#define TESK_LED_MODE_MASK_BASE 0x0000000Fu
#define TESK_LED_BLINK_BASE 0x00000080u
#define TESK_LED_FIELD_SHIFT 8u

// STATUS bit 2: this function is port 1.
#define TESK_STATUS_LAN_ID_1 0x4u

// LINKS bits.
#define TESK_LINKS_UP 0x40000000u
#define TESK_LINKS_SPEED_SHIFT 28u
#define TESK_LINKS_SPEED_MASK 0x3u
#define TESK_LINKS_SPEED_10G 3u
#define TESK_LINKS_SPEED_1G 2u
#define TESK_LINKS_SPEED_100 1u
#define TESK_LINKS_SPEED_NON_STD 0x08000000u // 2.5 Gb/s instead of 10, 5 Gb/s instead of 100

// Media types of the PHY part.
#define TESK_MEDIA_TYPE_UNKNOWN 0u
#define TESK_MEDIA_TYPE_FIBER 1u
#define TESK_MEDIA_TYPE_FIBER_FIXED 2u
#define TESK_MEDIA_TYPE_FIBER_QSFP 3u
#define TESK_MEDIA_TYPE_COPPER_PHY 4u
#define TESK_MEDIA_TYPE_BACKPLANE 5u
#define TESK_MEDIA_TYPE_CX4 6u

// Physical-layer bits of the backplane and parallel 10-gigabit links (the
// copper and module bits are with the PHY and module code).
#define TESK_PHYSICAL_LAYER_10GBASE_KX4 0x0080u
#define TESK_PHYSICAL_LAYER_10GBASE_CX4 0x0100u
#define TESK_PHYSICAL_LAYER_1000BASE_KX 0x0200u
#define TESK_PHYSICAL_LAYER_1000BASE_BX 0x0400u
#define TESK_PHYSICAL_LAYER_10GBASE_KR 0x0800u
#define TESK_PHYSICAL_LAYER_10GBASE_XAUI 0x1000u

// Module presence pins.
#define TESK_ESDP_SDP2 0x4u // J23
#define TESK_ESDP_SDP0 0x1u // J47EM

// NVM words.
#define TESK_SAN_MAC_ADDR_PTR 0x28u
#define TESK_ALT_SAN_MAC_ADDR_BLK_PTR 0x27u
#define TESK_ALT_SAN_MAC_ADDR_CAPS_ALTWWN 0x1u
#define TESK_ALT_SAN_MAC_ADDR_WWNN_OFFSET 0x7u
#define TESK_ALT_SAN_MAC_ADDR_WWPN_OFFSET 0x8u
#define TESK_FCOE_IBA_CAPS_BLK_PTR 0x33u
#define TESK_FCOE_IBA_CAPS_FCOE 0x20u
#define TESK_ISCSI_FCOE_BLK_PTR 0x17u
#define TESK_FCOE_FLAGS_ENABLE 0x1u
#define TESK_FCOE_BOOT_STATUS_UNAVAILABLE 0xFFFFu
#define TESK_FCOE_BOOT_STATUS_ENABLED 1u
#define TESK_FCOE_BOOT_STATUS_DISABLED 0u
#define TESK_ETS_CFG 0x26u
#define TESK_NVM_VERSION_J21 0x2Au
#define TESK_NVM_VERSION_WORD 0x18u
#define TESK_NVM_VERSION_19 0x19u
#define TESK_NVM_VERSION_29 0x29u
#define TESK_NVM_VERSION_2A 0x2Au
#define TESK_ETRACK_LOW 0x2Du
#define TESK_ETRACK_HIGH 0x2Eu
#define TESK_OROM_BLOCK_PTR 0x17u
#define TESK_OEM_PRODUCT_VERSION_PTR 0x1Bu

// Soft rate select of an SFP+ module (diagnostic page, I2C address 0xA2).
#define TESK_I2C_SFF8472_ADDR 0xA2u
#define TESK_SFF_SOFT_RS_SELECT_MASK 0x8u
#define TESK_SFF_SOFT_RS_SELECT_10G 0x8u
#define TESK_SFF_SOFT_RS_SELECT_1G 0x0u
#define TESK_SFF_SFF_8472_OSCB 110u // RS0
#define TESK_SFF_SFF_8472_ESCB 118u // RS1

// Thermal sensor of the J23 boards: an I2C sensor at device 0xF8.
#define TESK_ETS_I2C_ADDR 0xF8u

// The NVM version record.
struct tesk_nvm_version {
    uint32_t etk_id;
    uint8_t nvm_major;
    uint16_t nvm_minor;
    uint8_t nvm_id;
    bool oem_valid;
    uint8_t oem_major;
    uint8_t oem_minor;
    uint16_t oem_release;
    bool or_valid;
    uint8_t or_major;
    uint16_t or_build;
    uint8_t or_patch;
    uint8_t word19_major;
    uint16_t word19_minor;
    uint8_t word19_patch;
    uint8_t word29_high;
    uint8_t word29_low;
    uint16_t word2a;
    uint8_t phy_fw_maj;
    uint8_t phy_fw_min;
};

// LEDCTL only (no flush): the LED's mode cleared and its blink bit set;
// and the LED back to showing link activity, not blinking.
void tesk_ledctl_blink(tesk_hw *hw, uint32_t index);
void tesk_ledctl_link_activity(tesk_hw *hw, uint32_t index);

int32_t tesk_led_on_generic(tesk_hw *hw, uint32_t index);
int32_t tesk_led_off_generic(tesk_hw *hw, uint32_t index);
int32_t tesk_blink_led_start_generic(tesk_hw *hw, uint32_t index);
int32_t tesk_blink_led_stop_generic(tesk_hw *hw, uint32_t index);
int32_t tesk_find_link_activity_led_generic(tesk_hw *hw);
int32_t tesk_led_on_t_J47em(tesk_hw *hw, uint32_t index);
int32_t tesk_led_off_t_J47em(tesk_hw *hw, uint32_t index);

int32_t tesk_check_mac_link_generic(tesk_hw *hw, uint32_t *speed, bool *link_up, bool link_up_wait_to_complete);
bool tesk_media_is_fiber(tesk_hw *hw);
// The link speed of a LINKS value on this MAC type (TESK_LINK_SPEED_*).
uint32_t tesk_links_speed(tesk_hw *hw, uint32_t links);
// How a MAC generation reads LINKS' speed field: whether the non-standard
// bit turns 10 Gb/s into 2.5 and 100 Mb/s into 5, and whether the "other"
// speed is 10 Mb/s (otherwise unknown).
struct tesk_links_speed_rules {
    bool alternate_2_5g;
    bool alternate_5g;
    bool other_is_10m;
};
uint32_t tesk_links_speed_by_rules(uint32_t links, const tesk_links_speed_rules &rules);

int32_t tesk_setup_mac_link_multispeed_fiber(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
void tesk_set_soft_rate_select_speed(tesk_hw *hw, uint32_t speed);

int32_t tesk_get_san_mac_addr_offset(tesk_hw *hw, uint16_t *san_mac_offset);
int32_t tesk_get_san_mac_addr_generic(tesk_hw *hw, uint8_t *san_mac_addr);
int32_t tesk_set_san_mac_addr_generic(tesk_hw *hw, uint8_t *san_mac_addr);
int32_t tesk_get_wwn_prefix_generic(tesk_hw *hw, uint16_t *wwnn_prefix, uint16_t *wwpn_prefix);
int32_t tesk_get_fcoe_boot_status_generic(tesk_hw *hw, uint16_t *bs);

int32_t tesk_get_thermal_sensor_data_generic(tesk_hw *hw);
int32_t tesk_init_thermal_sensor_thresh_generic(tesk_hw *hw);

void tesk_get_nvm_version(tesk_hw *hw, tesk_nvm_version *nvm_ver);
void tesk_get_etrack_words(tesk_hw *hw, tesk_nvm_version *nvm_ver);
void tesk_get_orom_version_words(tesk_hw *hw, tesk_nvm_version *nvm_ver);
void tesk_get_oem_version_words(tesk_hw *hw, tesk_nvm_version *nvm_ver);

int32_t tesk_bypass_rw_generic(tesk_hw *hw, uint32_t cmd, uint32_t *status);
bool tesk_bypass_valid_rd_generic(uint32_t in_reg, uint32_t out_reg);
int32_t tesk_bypass_set_generic(tesk_hw *hw, uint32_t cmd, uint32_t event, uint32_t action);
int32_t tesk_bypass_rd_eep_generic(tesk_hw *hw, uint32_t addr, uint8_t *value);

// Installs the LED operations of every generation, and the link check and
// identity services of J23 and J46 and later.
void tesk_init_led_ops_generic(tesk_hw *hw);
void tesk_init_port_service_ops(tesk_hw *hw);
