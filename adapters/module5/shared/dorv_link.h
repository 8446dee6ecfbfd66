// The shared code's link, PHY-capability, loopback and PHY-activity
// commands (opcodes 0x06xx), the link information kept in dorv_hw, flow
// control and Energy-Efficient Ethernet built on them, the port and PHY
// LEDs and the low-power-idle status and counters.
#pragma once

#include <cstdint>

#include "dorv_adminq.h"
#include "dorv_type.h"

#define DORV_AQC_OPC_GET_PHY_CAPABILITIES 0x0600u
#define DORV_AQC_OPC_SET_PHY_CONFIG 0x0601u
#define DORV_AQC_OPC_SET_MAC_CONFIG 0x0603u
#define DORV_AQC_OPC_SET_LINK_RESTART_AN 0x0605u
#define DORV_AQC_OPC_GET_LINK_INFO 0x0607u
#define DORV_AQC_OPC_SET_PHY_INT_MASK 0x0613u
#define DORV_AQC_OPC_LOCAL_ADVT_REG 0x0614u
#define DORV_AQC_OPC_GET_PARTNER_ADVT 0x0616u
#define DORV_AQC_OPC_SET_LOOPBACK_MODES 0x0618u
#define DORV_AQC_OPC_RUN_PHY_ACTIVITY 0x0626u

// The PHY capability record's size (buffer of 0x0600).
#define DORV_PHY_CAPABILITIES_SIZE 536u

// Media types.
#define DORV_MEDIA_TYPE_UNKNOWN 0u
#define DORV_MEDIA_TYPE_FIBER 1u
#define DORV_MEDIA_TYPE_BASET 2u
#define DORV_MEDIA_TYPE_BACKPLANE 3u
#define DORV_MEDIA_TYPE_DA 5u

// Link info bits.
#define DORV_LINK_UP 0x01u
#define DORV_MEDIA_AVAILABLE 0x40u

// Abilities bits of the capability record and the PHY configuration.
#define DORV_PHY_ABILITY_TX_PAUSE 0x01u
#define DORV_PHY_ABILITY_RX_PAUSE 0x02u
#define DORV_PHY_ABILITY_LOW_POWER 0x10u
#define DORV_PHY_ABILITY_ATOMIC_LINK 0x20u

// Failure bits of dorv_set_fc.
#define DORV_SET_FC_AQ_FAIL_GET 0x02u
#define DORV_SET_FC_AQ_FAIL_SET 0x04u
#define DORV_SET_FC_AQ_FAIL_UPDATE 0x10u

// The fields of the PHY capability record the module uses.
struct dorv_phy_capabilities {
    uint32_t phy_type;
    uint8_t link_speed;
    uint8_t abilities;
    uint16_t eee_capability;
    uint32_t eeer_val; // bit 16 enables EEE
    uint8_t d3_lpan;   // low-power control
    uint8_t phy_type_ext;
    uint8_t fec_cfg;   // bit 4 automatic FEC, bits 3-2 FEC requests
    uint8_t module_type[3];
};

// The PHY configuration of 0x0601.
struct dorv_phy_config {
    uint32_t phy_type;
    uint8_t link_speed;
    uint8_t abilities;
    uint16_t eee_capability;
    uint32_t eeer;
    uint8_t low_power_ctrl;
    uint8_t phy_type_ext;
    uint8_t fec_config; // low 5 bits
};

// ---- Admin commands --------------------------------------------------------------------------
[[nodiscard]] dorv_status dorv_aq_get_phy_capabilities(struct dorv_hw *hw, bool qualified_modules, bool report_init,
                                                       struct dorv_phy_capabilities *abilities,
                                                       struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_phy_config(struct dorv_hw *hw, const struct dorv_phy_config *config,
                                                 struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_link_restart_an(struct dorv_hw *hw, bool enable_link,
                                                      struct dorv_asq_cmd_details *details);
// Reads the link status into hw->link_info (and *link when given).
[[nodiscard]] dorv_status dorv_aq_get_link_info(struct dorv_hw *hw, bool enable_lse, struct dorv_link_status *link,
                                                struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_get_local_advt_reg(struct dorv_hw *hw, uint64_t *advt_reg,
                                                     struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_local_advt_reg(struct dorv_hw *hw, uint64_t advt_reg,
                                                     struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_get_partner_advt(struct dorv_hw *hw, uint64_t *advt_reg,
                                                   struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_loopback_modes(struct dorv_hw *hw, uint8_t type, uint8_t level, uint8_t enable,
                                                     struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_run_phy_activity(struct dorv_hw *hw, uint16_t activity_id, uint32_t data,
                                                   uint32_t *cmd_status, uint32_t *data0, uint32_t *data1,
                                                   struct dorv_asq_cmd_details *details);
// enable is the command's enable byte (a loopback level of its own on
// some PHYs); the byte after it says whether it is non-zero.
// (dorv_aq_set_mac_config and dorv_aq_set_phy_int_mask: dorv_services.h.)

// ---- Link information --------------------------------------------------------------------------
uint32_t dorv_get_media_type(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_update_link_info(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_update_fec_and_module_type(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_get_link_status(struct dorv_hw *hw, bool *link_up);
uint32_t dorv_get_link_speed(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_set_fc(struct dorv_hw *hw, uint8_t *aq_failures, bool atomic_restart);
[[nodiscard]] dorv_status dorv_enable_eee(struct dorv_hw *hw, bool enable);

// ---- LEDs ------------------------------------------------------------------------------------------
[[nodiscard]] dorv_status dorv_blink_phy_link_led(struct dorv_hw *hw, uint32_t time, uint32_t interval);
[[nodiscard]] dorv_status dorv_read_phy_led_register(struct dorv_hw *hw, uint16_t led_addr, uint16_t *value);
[[nodiscard]] dorv_status dorv_write_phy_led_register(struct dorv_hw *hw, uint16_t led_addr, uint16_t value);
[[nodiscard]] dorv_status dorv_get_phy_led(struct dorv_hw *hw, uint16_t *led_addr, uint16_t *val);
[[nodiscard]] dorv_status dorv_led_set_phy(struct dorv_hw *hw, bool on, uint16_t led_addr, int32_t mode);
// The GPIO register of pin gpio when it drives this port's LED, else 0.
uint32_t dorv_led_owned(struct dorv_hw *hw, uint32_t gpio);
uint32_t dorv_led_get(struct dorv_hw *hw);
bool dorv_led_get_blink(struct dorv_hw *hw);
void dorv_led_set(struct dorv_hw *hw, uint32_t mode, bool blink);

// ---- Low-power idle -----------------------------------------------------------------------------
struct dorv_lpi_status {
    bool tx_lpi;
    bool rx_lpi;
};
[[nodiscard]] dorv_status dorv_get_phy_lpi_status(struct dorv_hw *hw, struct dorv_lpi_status *status);
[[nodiscard]] dorv_status dorv_get_lpi_counters(struct dorv_hw *hw, uint32_t *tx_counter, uint32_t *rx_counter,
                                                bool *is_by_register);
[[nodiscard]] dorv_status dorv_update_lpi_stats(struct dorv_hw *hw, bool *offset_loaded, uint64_t *tx_offset,
                                                uint64_t *tx_stat, uint64_t *rx_offset, uint64_t *rx_stat);
[[nodiscard]] dorv_status dorv_get_lpi_duration(struct dorv_hw *hw, const struct dorv_lpi_status *status,
                                                uint64_t *tx_duration, uint64_t *rx_duration);
