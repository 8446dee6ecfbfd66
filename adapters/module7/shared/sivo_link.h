// Link, PHY and MAC configuration commands of the 100-gigabit shared code:
// those the hardware initialization sends, and the link information, PHY
// capabilities, PHY configuration and auto-negotiation restart that the
// module's link operations use.
#pragma once

#include <cstdint>

#include "sivo_port.h"
#include "sivo_status.h"
#include "sivo_type.h"

// PHY capabilities report modes.
constexpr uint8_t SIVO_AQC_REPORT_TOPO_CAP_NO_MEDIA = 0;
constexpr uint8_t SIVO_AQC_REPORT_TOPO_CAP_MEDIA = 2;
constexpr uint32_t SIVO_AQC_GET_PHY_CAPS_BUF_SIZE = 560;
constexpr uint16_t SIVO_AQ_SET_MAC_FRAME_SIZE_MAX = 9728;

// pcaps: the 560-byte answer (SIVO_AQC_GET_PHY_CAPS_BUF_SIZE).
sivo_status sivo_aq_get_phy_caps(sivo_port_info *pi, bool qual_mods, uint8_t report_mode, void *pcaps,
                                 sivo_cmd_details *cd);
sivo_status sivo_aq_get_link_info(sivo_port_info *pi, bool ena_lse, sivo_link_status *link, sivo_cmd_details *cd);
sivo_status sivo_aq_set_mac_cfg(sivo_hw *hw, uint16_t max_frame_size, bool auto_drop, sivo_cmd_details *cd);

// ---- Link information, PHY capabilities and configuration ----------------------------

constexpr uint16_t SIVO_AQC_OPC_GET_PHY_CAPS = 0x0600;
constexpr uint16_t SIVO_AQC_OPC_SET_PHY_CFG = 0x0601;
constexpr uint16_t SIVO_AQC_OPC_SET_MAC_CFG = 0x0603;
constexpr uint16_t SIVO_AQC_OPC_RESTART_AN = 0x0605;
constexpr uint16_t SIVO_AQC_OPC_GET_LINK_STATUS = 0x0607;

// Report modes of the PHY-capabilities command.
constexpr uint8_t SIVO_AQC_REPORT_ACTIVE_CFG = 4;
constexpr uint8_t SIVO_AQC_REPORT_DFLT_CFG = 8;

// Caps byte of the capabilities and of the configuration.
constexpr uint8_t SIVO_AQC_PHY_EN_TX_LINK_PAUSE = 0x01;
constexpr uint8_t SIVO_AQC_PHY_EN_RX_LINK_PAUSE = 0x02;
constexpr uint8_t SIVO_AQC_PHY_EN_LINK = 0x08;
constexpr uint8_t SIVO_AQC_PHY_CAPS_INVALID_BIT = 0x10;
constexpr uint8_t SIVO_AQC_PHY_EN_AUTO_LINK_UPDT = 0x20;
constexpr uint8_t SIVO_AQC_PHY_EN_AUTO_FEC = 0x80;

// Link-information bits.
constexpr uint8_t SIVO_AQ_MEDIA_AVAILABLE = 0x40;
constexpr uint8_t SIVO_AQ_LINK_PAUSE_TX = 0x20;
constexpr uint8_t SIVO_AQ_LINK_PAUSE_RX = 0x40;
constexpr uint8_t SIVO_AQ_MEDIA_CONFLICT_UNSUPPORTED_MODULE = 0x80;

// Sizes of the command buffers.
constexpr uint16_t SIVO_AQC_PHY_CFG_BUF_SIZE = 24;
constexpr uint16_t SIVO_AQC_LINK_STATUS_BUF_SIZE = 32;
constexpr uint16_t SIVO_AQC_LINK_STATUS_BUF_SIZE_MAC3 = 56;

// Media types of the port.
enum : uint32_t {
    SIVO_MEDIA_NONE = 0,
    SIVO_MEDIA_UNKNOWN = 1,
    SIVO_MEDIA_FIBER = 2,
    SIVO_MEDIA_BASET = 3,
    SIVO_MEDIA_BACKPLANE = 4,
    SIVO_MEDIA_DA = 5,
    SIVO_MEDIA_AUI = 6,
};

// The fields of the 560-byte PHY-capabilities answer that the module uses.
struct sivo_aqc_get_phy_caps_data {
    uint64_t phy_type_low;
    uint64_t phy_type_high;
    uint8_t caps;
    uint8_t low_power_ctrl_an;
    uint16_t eee_cap;
    uint16_t eeer_value;
    uint8_t link_fec_options;
    uint8_t module_compliance_enforcement;
    uint8_t extended_compliance_code;
    uint8_t module_type[3];
};

// The 24-byte set-PHY-configuration record.
struct sivo_aqc_set_phy_cfg_data {
    uint64_t phy_type_low;
    uint64_t phy_type_high;
    uint8_t caps;
    uint8_t low_power_ctrl_an;
    uint16_t eee_cap;
    uint16_t eeer_value;
    uint8_t link_fec_opt;
    uint8_t module_compliance_enforcement;
};

[[nodiscard]] sivo_status sivo_update_link_info(sivo_port_info *pi);
[[nodiscard]] sivo_status sivo_get_link_status(sivo_port_info *pi, bool *link_up);
// The fields of a 560-byte PHY-capabilities answer.
void sivo_parse_phy_caps(const void *pcaps, sivo_aqc_get_phy_caps_data *caps);
void sivo_copy_phy_caps_to_cfg(sivo_port_info *pi, const sivo_aqc_get_phy_caps_data *caps,
                               sivo_aqc_set_phy_cfg_data *cfg);
[[nodiscard]] sivo_status sivo_aq_set_phy_cfg(sivo_hw *hw, sivo_port_info *pi, sivo_aqc_set_phy_cfg_data *cfg,
                                              sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_set_link_restart_an(sivo_port_info *pi, bool ena_link, sivo_cmd_details *cd);
// The port's media type from its PHY types and link information.
uint32_t sivo_get_media_type(const sivo_port_info *pi);
