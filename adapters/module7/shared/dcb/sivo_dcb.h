// DCB and LLDP of the 100-gigabit shared code: the LLDP and DCB admin
// commands, the parser of an LLDP MIB into a DCB configuration, the
// builder of a local MIB from one, the conversion of the firmware's CEE
// answer, the start-up read of the current configuration, MIB-change
// events and the refresh of the scheduler's traffic-class nodes from the
// port's ETS answer.
#pragma once

#include <cstdint>

#include "sivo_dcb_cfg.h"
#include "sivo_port.h"
#include "sivo_status.h"
#include "sivo_type.h"

// Admin commands.
constexpr uint16_t SIVO_AQC_OPC_PFC_IGNORE = 0x0301;
constexpr uint16_t SIVO_AQC_OPC_QUERY_PFC_MODE = 0x0302;
constexpr uint16_t SIVO_AQC_OPC_SET_PFC_MODE = 0x0303;
constexpr uint16_t SIVO_AQC_OPC_SET_DCB_PARAMS = 0x0306;
constexpr uint16_t SIVO_AQC_OPC_QUERY_PORT_ETS = 0x040E;
constexpr uint16_t SIVO_AQC_OPC_LLDP_GET_MIB = 0x0A00;
constexpr uint16_t SIVO_AQC_OPC_LLDP_MIB_CHG_EV = 0x0A01;
constexpr uint16_t SIVO_AQC_OPC_LLDP_ADD_TLV = 0x0A02;
constexpr uint16_t SIVO_AQC_OPC_LLDP_UPDATE_TLV = 0x0A03;
constexpr uint16_t SIVO_AQC_OPC_LLDP_DELETE_TLV = 0x0A04;
constexpr uint16_t SIVO_AQC_OPC_LLDP_STOP = 0x0A05;
constexpr uint16_t SIVO_AQC_OPC_LLDP_START = 0x0A06;
constexpr uint16_t SIVO_AQC_OPC_GET_CEE_DCB_CFG = 0x0A07;
constexpr uint16_t SIVO_AQC_OPC_LLDP_START_STOP_DCBX = 0x0A09;

// MIB and bridge types.
constexpr uint8_t SIVO_AQ_LLDP_MIB_LOCAL = 0;
constexpr uint8_t SIVO_AQ_LLDP_MIB_REMOTE = 1;
constexpr uint8_t SIVO_AQ_LLDP_BRID_TYPE_NEAREST_BRID = 0;
// MIB type of a local MIB set while the applications are non-willing.
constexpr uint8_t SIVO_AQ_LLDP_MIB_CEE_NON_WILLING = 2;
// DCBX modes of a configuration.
constexpr uint8_t SIVO_DCBX_MODE_CEE = 1;
constexpr uint8_t SIVO_DCBX_MODE_IEEE = 2;
constexpr uint8_t SIVO_DCBX_APPS_NON_WILLING = 1;
// DCBX status (register 0x83000 bits 0-2) and the software-LLDP flag of
// the port's dcbx_status.
constexpr uint8_t SIVO_DCBX_STATUS_NOT_STARTED = 0;
constexpr uint8_t SIVO_DCBX_STATUS_IN_PROGRESS = 1;
constexpr uint8_t SIVO_DCBX_STATUS_DONE = 2;
constexpr uint8_t SIVO_DCBX_STATUS_DIS = 7;
constexpr uint8_t SIVO_DCBX_STATUS_M = 0x7;
constexpr uint8_t SIVO_DCBX_SW_LLDP = 0x8;
// Transmission selection algorithms.
constexpr uint8_t SIVO_IEEE_TSA_STRICT = 0;
constexpr uint8_t SIVO_IEEE_TSA_ETS = 2;
// The 1500-byte LLDP MIB; its TLVs start at byte 14.
constexpr uint32_t SIVO_LLDPDU_SIZE = 1500;
constexpr uint32_t SIVO_LLDP_TLV_START = 14;
// The CEE answer of 0x0A07 and the port ETS answer of 0x040E.
constexpr uint32_t SIVO_CEE_DCB_CFG_SIZE = 32;
constexpr uint32_t SIVO_PORT_ETS_TEIDS = 32; // eight 32-bit TEIDs from this byte
constexpr uint32_t SIVO_PORT_ETS_MIN_SIZE = SIVO_PORT_ETS_TEIDS + 4 * SIVO_MAX_USER_PRIORITY;
constexpr uint32_t SIVO_INVALID_TEID = 0xFFFFFFFF;
// PFC modes of the set command (above 2 refused).
constexpr uint8_t SIVO_AQC_PFC_MODE_MAX = 2;

// ---- Admin commands ----------------------------------------------------------------
[[nodiscard]] sivo_status sivo_aq_get_lldp_mib(sivo_hw *hw, uint8_t bridge_type, uint8_t mib_type, void *buf,
                                               uint16_t buf_size, uint16_t *local_len, uint16_t *remote_len,
                                               sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_cfg_lldp_mib_change(sivo_hw *hw, bool ena_update, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_add_delete_lldp_tlv(sivo_hw *hw, uint8_t bridge_type, bool add_lldp_tlv, void *buf,
                                                      uint16_t buf_size, uint16_t tlv_len, uint16_t *mib_len,
                                                      sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_update_lldp_tlv(sivo_hw *hw, uint8_t bridge_type, void *buf, uint16_t buf_size,
                                                  uint16_t old_len, uint16_t new_len, uint16_t offset,
                                                  uint16_t *mib_len, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_stop_lldp(sivo_hw *hw, bool shutdown_lldp_agent, bool persist, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_start_lldp(sivo_hw *hw, bool persist, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_get_cee_dcb_cfg(sivo_hw *hw, uint8_t *buf, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_start_stop_dcbx(sivo_hw *hw, bool start_dcbx_agent, bool *dcbx_agent_status,
                                                  sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_pfc_ignore(sivo_hw *hw, uint8_t tcmap, bool request, uint8_t *tcmap_ret,
                                             sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_query_pfc_mode(sivo_hw *hw, uint8_t *pfcmode_ret, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_set_pfc_mode(sivo_hw *hw, uint8_t pfc_mode, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_set_dcb_params(sivo_hw *hw, bool dcb_enable, sivo_cmd_details *cd);
// Bits 0-2 of the DCBX status register.
uint8_t sivo_get_dcbx_status(sivo_hw *hw);

// ---- MIB parser and builder, CEE conversion --------------------------------------------
// Parses the TLVs of a 1500-byte MIB into the record; the fields the MIB
// does not carry keep their values. 0, or -1 for a null argument.
[[nodiscard]] sivo_status sivo_lldp_to_dcb_cfg(const uint8_t *lldpmib, sivo_dcbx_cfg *dcbcfg);
// Builds a local MIB from the record into a zeroed 1500-byte buffer; the
// length is the bytes written.
void sivo_dcb_cfg_to_lldp(uint8_t *lldpmib, uint16_t *miblen, const sivo_dcbx_cfg *dcbcfg);
// Converts a 32-byte CEE answer into the port's local configuration.
void sivo_cee_to_dcb_cfg(const uint8_t *cee_cfg, sivo_port_info *pi);

// ---- Configuration ----------------------------------------------------------------
[[nodiscard]] sivo_status sivo_aq_get_dcb_cfg(sivo_hw *hw, uint8_t mib_type, uint8_t bridgetype,
                                              sivo_dcbx_cfg *dcbcfg);
[[nodiscard]] sivo_status sivo_get_ieee_or_cee_dcb_cfg(sivo_port_info *pi, uint8_t dcbx_mode);
[[nodiscard]] sivo_status sivo_get_dcb_cfg(sivo_port_info *pi);
[[nodiscard]] sivo_status sivo_init_dcb(sivo_hw *hw, bool enable_mib_change);
[[nodiscard]] sivo_status sivo_cfg_lldp_mib_change(sivo_hw *hw, bool ena_mib);
void sivo_dcb_mib_change_event(sivo_port_info *pi, const sivo_ctrlq_event *event);
[[nodiscard]] sivo_status sivo_set_dcb_cfg(sivo_port_info *pi);
// Sends the port ETS query and refreshes the traffic-class layer of the
// port's scheduler tree from its eight TEIDs.
[[nodiscard]] sivo_status sivo_query_port_ets(sivo_port_info *pi, uint8_t *buf, uint16_t buf_size,
                                              sivo_cmd_details *cd);
