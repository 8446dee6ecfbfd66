// Link, PHY and MAC configuration commands of the 100-gigabit shared code
// that the hardware initialization sends.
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

sivo_status sivo_aq_get_phy_caps(sivo_port_info *pi, bool qual_mods, uint8_t report_mode, void *pcaps,
                                 sivo_cmd_details *cd);
sivo_status sivo_aq_get_link_info(sivo_port_info *pi, bool ena_lse, sivo_link_status *link, sivo_cmd_details *cd);
sivo_status sivo_aq_set_mac_cfg(sivo_hw *hw, uint16_t max_frame_size, bool auto_drop, sivo_cmd_details *cd);
