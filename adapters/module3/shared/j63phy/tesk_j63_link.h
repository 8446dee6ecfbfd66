// The J63 PHY and link through the firmware: the link-level commands (PHY
// capabilities, PHY configuration, autonegotiation restart, link
// information, event mask) and the MAC and PHY operations the J63
// initializer installs on them. The shared code never touches a J63 PHY
// register itself.
#pragma once

#include <cstdint>

#include "tesk_type.h"

#define TESK_ACI_OPC_SET_PHY_CFG 0x0601u
#define TESK_ACI_OPC_RESTART_AN 0x0605u
#define TESK_ACI_OPC_SET_EVENT_MASK 0x0613u

// Report modes of the get-PHY-capabilities command.
#define TESK_ACI_REPORT_TOPO_CAP_NO_MEDIA 0u
#define TESK_ACI_REPORT_TOPO_CAP_MEDIA 2u
#define TESK_ACI_REPORT_ACTIVE_CFG 4u
#define TESK_ACI_REPORT_DFLT_CFG 8u

// The capabilities answer (560 bytes) and its fields.
#define TESK_ACI_PHY_CAPS_SIZE 560u
struct tesk_aci_get_phy_caps_data {
    uint64_t phy_type_low;
    uint64_t phy_type_high;
    uint8_t caps;
    uint8_t low_power_ctrl_an;
    uint16_t eee_cap;
    uint16_t eeer_value;
    uint32_t phy_id;
    uint16_t phy_fw_ver;  // answer bytes 26-27
    uint8_t link_fec_options;
    uint8_t module_compliance_enforcement;
    uint8_t extended_compliance_code;
    uint8_t module_type[3];
};

// The configuration request (24 bytes).
#define TESK_ACI_PHY_CFG_SIZE 24u
struct tesk_aci_set_phy_cfg_data {
    uint64_t phy_type_low;
    uint64_t phy_type_high;
    uint8_t caps;
    uint8_t low_power_ctrl_an;
    uint16_t eee_cap;
    uint16_t eeer_value;
    uint8_t link_fec_opt;
    uint8_t module_compliance_enforcement;
};

// Caps bits of a configuration.
#define TESK_ACI_PHY_ENA_TX_PAUSE_ABILITY 0x01u
#define TESK_ACI_PHY_ENA_RX_PAUSE_ABILITY 0x02u
#define TESK_ACI_PHY_ENA_LOW_POWER 0x04u
#define TESK_ACI_PHY_ENA_LINK 0x08u
#define TESK_ACI_PHY_CFG_INVALID_BIT 0x10u
#define TESK_ACI_PHY_ENA_AUTO_LINK_UPDT 0x20u
#define TESK_ACI_PHY_CFG_WRITE_BITS (TESK_ACI_PHY_ENA_LINK | TESK_ACI_PHY_ENA_AUTO_LINK_UPDT)

// Link-information bits.
#define TESK_ACI_LINK_UP 0x01u
#define TESK_ACI_MEDIA_AVAILABLE 0x40u
#define TESK_ACI_AN_COMPLETED 0x01u
#define TESK_ACI_LINK_PAUSE_TX 0x20u
#define TESK_ACI_LINK_PAUSE_RX 0x40u
#define TESK_ACI_LINK_TEMP_ALARM 0x01u
#define TESK_ACI_LINK_INFO_SIZE 56u

// The firmware's link-speed codes.
#define TESK_ACI_LINK_SPEED_10MB 0x01u
#define TESK_ACI_LINK_SPEED_100MB 0x02u
#define TESK_ACI_LINK_SPEED_1000MB 0x04u
#define TESK_ACI_LINK_SPEED_2500MB 0x08u
#define TESK_ACI_LINK_SPEED_5GB 0x10u
#define TESK_ACI_LINK_SPEED_10GB 0x20u

// The PHY type of a firmware-managed PHY.
#define TESK_PHY_TYPE_FW 28u
// SFP types the module identification gives.
#define TESK_SFP_TYPE_NO_MEDIA 0xFFFEu
// The device whose advertised speeds include 2.5 Gb/s by default.
#define TESK_DEV_ID_J63_2_5G 0x57B1u
// Shared-code statuses of this road (and TESK_ERR_OVERTEMP of tesk_type.h).
#define TESK_ERR_NO_MEDIA (-20)

// ---- Commands -----------------------------------------------------------------------
int32_t tesk_aci_get_phy_caps(tesk_hw *hw, bool qual_mods, uint8_t report_mode, tesk_aci_get_phy_caps_data *pcaps);
int32_t tesk_aci_set_phy_cfg(tesk_hw *hw, tesk_aci_set_phy_cfg_data *cfg);
int32_t tesk_aci_restart_an(tesk_hw *hw, bool ena_link);
int32_t tesk_aci_get_link_info(tesk_hw *hw, bool ena_lse, tesk_link_status *link);
int32_t tesk_aci_set_event_mask(tesk_hw *hw, uint8_t port_num, uint16_t mask);

// ---- Helpers ------------------------------------------------------------------------
void tesk_copy_phy_caps_to_cfg(const tesk_aci_get_phy_caps_data *caps, tesk_aci_set_phy_cfg_data *cfg);
bool tesk_phy_caps_match_cfg(const tesk_aci_set_phy_cfg_data *cfg, const tesk_aci_get_phy_caps_data *caps);
int32_t tesk_update_link_info(tesk_hw *hw);
int32_t tesk_get_link_status(tesk_hw *hw, bool *link_up);
int32_t tesk_configure_lse(tesk_hw *hw, bool activate, uint16_t mask);
// The family's speed bit of a firmware speed code (0 for an unknown one).
uint32_t tesk_j63_speed_of(uint16_t link_speed);
// The flow-control mode the autonegotiation byte reports (both pause bits
// full, transmit or receive pause alone, else none).
uint32_t tesk_j63_fc_mode_of(uint8_t an_info);

// ---- Operations of the J63 tables ---------------------------------------------------
int32_t tesk_init_phy_ops_J63(tesk_hw *hw);
int32_t tesk_identify_phy_J63(tesk_hw *hw);
int32_t tesk_identify_module_J63(tesk_hw *hw);
int32_t tesk_reset_phy_J63(tesk_hw *hw);
// The MAC reset (0, TESK_ERR_RESET_FAILED when the reset bits never
// cleared, TESK_ERR_SWFW_SYNC, or the stop's failure) and the bring-up.
int32_t tesk_reset_hw_J63(tesk_hw *hw);
int32_t tesk_bring_up_hw_J63(tesk_hw *hw);
int32_t tesk_setup_phy_link_J63(tesk_hw *hw);
int32_t tesk_get_phy_firmware_version_J63(tesk_hw *hw, uint16_t *firmware_version);
int32_t tesk_check_overtemp_J63(tesk_hw *hw);
int32_t tesk_switch_phy_power_J63(tesk_hw *hw, bool on);
int32_t tesk_enable_low_power_link_J63(tesk_hw *hw);
uint32_t tesk_get_media_type_J63(tesk_hw *hw);
uint64_t tesk_get_supported_physical_layer_J63(tesk_hw *hw);
int32_t tesk_link_setup_J63(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_check_link_J63(tesk_hw *hw, uint32_t *speed, bool *link_up, bool link_up_wait_to_complete);
int32_t tesk_get_link_capabilities_J63(tesk_hw *hw, uint32_t *speed, bool *autoneg);
void tesk_fc_autoneg_J63(tesk_hw *hw);
int32_t tesk_setup_eee_J63(tesk_hw *hw, bool enable);
bool tesk_get_state_bit_J63(tesk_hw *hw);
// Flow control: the pause bits of a configuration from a requested mode
// (1 receive, 2 transmit, 3 both, 4 as the topology reports, else none),
// and the MAC operation that writes them when they change.
int32_t tesk_cfg_phy_fc_J63(tesk_hw *hw, tesk_aci_set_phy_cfg_data *cfg, uint32_t req_mode);
int32_t tesk_setup_fc_J63(tesk_hw *hw);
// Installs the J63 MAC and PHY link operations above in the record's tables.
void tesk_init_link_ops_J63(tesk_hw *hw);
