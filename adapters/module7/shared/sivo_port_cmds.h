// Port, topology and board-device commands of the 100-gigabit shared code:
// port options, port parameters, event mask, MAC loopback, recovered clock,
// link-topology nodes, I2C, MDIO, the port identification LED, GPIO,
// module EEPROM and topology-device NVM, and the port lookups. The link,
// PHY-capability and PHY-configuration commands are in sivo_link.h.
// Null outputs and out-of-range arguments are -1 before anything is sent.
#pragma once

#include <cstdint>

#include "sivo_port.h"
#include "sivo_status.h"
#include "sivo_type.h"

constexpr uint16_t SIVO_AQC_OPC_SET_PORT_PARAMS = 0x0203;
constexpr uint16_t SIVO_AQC_OPC_SET_EVENT_MASK = 0x0613;
constexpr uint16_t SIVO_AQC_OPC_SET_MAC_LB = 0x0620;
constexpr uint16_t SIVO_AQC_OPC_SET_PHY_REC_CLK_OUT = 0x0630;
constexpr uint16_t SIVO_AQC_OPC_GET_PHY_REC_CLK_OUT = 0x0631;
constexpr uint16_t SIVO_AQC_OPC_GET_LINK_TOPO = 0x06E0;
constexpr uint16_t SIVO_AQC_OPC_GET_LINK_TOPO_PIN = 0x06E1;
constexpr uint16_t SIVO_AQC_OPC_READ_I2C = 0x06E2;
constexpr uint16_t SIVO_AQC_OPC_WRITE_I2C = 0x06E3;
constexpr uint16_t SIVO_AQC_OPC_READ_MDIO = 0x06E4;
constexpr uint16_t SIVO_AQC_OPC_WRITE_MDIO = 0x06E5;
constexpr uint16_t SIVO_AQC_OPC_SET_PORT_ID_LED = 0x06E9;
constexpr uint16_t SIVO_AQC_OPC_GET_PORT_OPTIONS = 0x06EA;
constexpr uint16_t SIVO_AQC_OPC_SET_PORT_OPTION = 0x06EB;
constexpr uint16_t SIVO_AQC_OPC_SET_GPIO = 0x06EC;
constexpr uint16_t SIVO_AQC_OPC_GET_GPIO = 0x06ED;
constexpr uint16_t SIVO_AQC_OPC_SFF_EEPROM = 0x06EE;
constexpr uint16_t SIVO_AQC_OPC_PROG_TOPO_DEV_NVM = 0x06F2;
constexpr uint16_t SIVO_AQC_OPC_READ_TOPO_DEV_NVM = 0x06F3;

// Port options: at most 16 entries, selectable indexes 0..14.
constexpr uint8_t SIVO_AQC_PORT_OPT_MAX = 16;
constexpr uint8_t SIVO_AQC_PORT_OPT_COUNT_MIN = 15;
constexpr uint8_t SIVO_AQC_PORT_OPT_MAX_INDEX = 14;
constexpr uint32_t SIVO_AQC_I2C_READ_MAX = 15;
constexpr uint32_t SIVO_AQC_I2C_WRITE_MAX = 4;
constexpr uint32_t SIVO_AQC_MDIO_DEV_ADDR_MAX = 31;
constexpr uint16_t SIVO_AQC_SFF_MEM_ADDR_MAX = 0xFF;
constexpr uint32_t SIVO_AQC_TOPO_NVM_READ_MAX = 8;
constexpr uint32_t SIVO_LINK_TOPO_NODE_INDEXES = 10;

// One port option reduced to its PMD count and maximum lane speed.
struct sivo_aqc_get_port_options_elem {
    uint8_t pmd;
    uint8_t max_lane_speed;
};

// The 6-byte link-topology address.
struct sivo_aqc_link_topo_addr {
    uint8_t lport;
    uint8_t lport_valid;
    uint8_t node_type_ctx;
    uint8_t index;
    uint16_t handle;
};

// options: count entries in, the option count out (count at least 15).
[[nodiscard]] sivo_status sivo_aq_get_port_options(sivo_hw *hw, sivo_aqc_get_port_options_elem *options,
                                                   uint8_t *option_count, uint8_t lport, bool lport_valid,
                                                   uint8_t *active_option_idx, bool *active_option_valid,
                                                   uint8_t *pending_option_idx, bool *pending_option_valid);
[[nodiscard]] sivo_status sivo_aq_set_port_option(sivo_hw *hw, uint8_t lport, bool lport_valid, uint8_t new_option);

[[nodiscard]] sivo_status sivo_aq_set_port_params(sivo_port_info *pi, uint16_t bad_frame_vsi, bool save_bad_pac,
                                                  bool pad_short_pac, bool double_vlan, uint16_t *value,
                                                  sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_set_event_mask(sivo_hw *hw, uint8_t port_num, uint16_t mask, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_set_mac_loopback(sivo_hw *hw, bool ena_lpbk, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_set_phy_rec_clk_out(sivo_hw *hw, uint8_t phy_output, bool enable, uint32_t *freq);
[[nodiscard]] sivo_status sivo_aq_get_phy_rec_clk_out(sivo_hw *hw, uint8_t phy_output, uint8_t *port_num,
                                                      uint8_t *flags, uint32_t *freq);

// node_ctx: the 16 parameter bytes of the query (bytes 16-31).
[[nodiscard]] sivo_status sivo_aq_get_link_topo_node(sivo_hw *hw, const uint8_t *node_ctx, uint16_t *handle,
                                                     uint8_t *part_number);
[[nodiscard]] sivo_status sivo_aq_get_link_topo_handle(sivo_hw *hw, uint8_t *node_ctx, uint16_t *handle);
// The handle of the first of node indexes 0..9 of a node type whose part
// number matches; -15 when none does.
[[nodiscard]] sivo_status sivo_find_link_topo_node(sivo_hw *hw, uint8_t node_type, uint8_t part_number,
                                                   uint16_t *handle);

[[nodiscard]] sivo_status sivo_aq_read_i2c(sivo_hw *hw, sivo_aqc_link_topo_addr addr, uint16_t bus_addr,
                                           uint16_t reg_addr, uint8_t length, uint8_t *data, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_write_i2c(sivo_hw *hw, sivo_aqc_link_topo_addr addr, uint16_t bus_addr,
                                            uint16_t reg_addr, uint8_t length, const uint8_t *data,
                                            sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_read_mdio(sivo_hw *hw, sivo_aqc_link_topo_addr addr, uint8_t dev_addr,
                                            bool clause45, uint16_t reg, uint16_t *value);
[[nodiscard]] sivo_status sivo_aq_write_mdio(sivo_hw *hw, sivo_aqc_link_topo_addr addr, uint8_t dev_addr,
                                             bool clause45, uint16_t reg, uint16_t value);
[[nodiscard]] sivo_status sivo_aq_set_port_id_led(sivo_port_info *pi, bool blink, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_set_gpio(sivo_hw *hw, uint16_t node_handle, uint8_t pin, bool value,
                                           sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_get_gpio(sivo_hw *hw, uint16_t node_handle, uint8_t pin, bool *value,
                                           sivo_cmd_details *cd);
// lport: bits 7-0 the logical port, bit 8 lport valid.
[[nodiscard]] sivo_status sivo_aq_sff_eeprom(sivo_hw *hw, uint16_t lport, uint8_t bus_addr, uint16_t mem_addr,
                                             uint8_t page, uint8_t set_page, uint8_t *data, uint8_t length,
                                             bool write, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_program_topology_device_nvm(sivo_hw *hw, const uint8_t *node_ctx,
                                                              sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_read_topology_device_nvm(sivo_hw *hw, const uint8_t *node_ctx,
                                                           uint32_t start_address, uint8_t *data, uint32_t data_size,
                                                           sivo_cmd_details *cd);

constexpr uint16_t SIVO_AQC_OPC_EXT_PHY_CTRL = 0x0622;
constexpr uint16_t SIVO_AQC_OPC_0632 = 0x0632;

[[nodiscard]] sivo_status sivo_aq_ext_phy_ctrl(sivo_port_info *pi, uint8_t value18, uint8_t value19,
                                               sivo_cmd_details *cd);
// The external PHY control of a port: flag 24, 16, 8 or 0 switches the
// PHY debug mode, 1 resets the PHY of that external PHY index.
[[nodiscard]] sivo_status sivo_aq_set_phy_control(sivo_hw *hw, uint8_t lport, uint8_t flag, uint8_t phy_index);
// out: answer bytes 16-23.
[[nodiscard]] sivo_status sivo_aq_opcode_0632(sivo_hw *hw, uint8_t value16, uint8_t value17, uint8_t *out);

// Board devices found in the link topology.
bool sivo_is_gps_in_netlist(sivo_hw *hw);
bool sivo_has_node_type_10(sivo_hw *hw);
bool sivo_has_node_type_9(sivo_hw *hw);
// MAC type 2 only (-8 elsewhere): on device 0x1592 the multiplexer node's
// handle 2 selects 0 and 3 selects 1; other devices 0.
[[nodiscard]] sivo_status sivo_get_mux_select(sivo_hw *hw, uint8_t *select);

// A port's link default override (PFA TLV 0x134, ten words per port).
struct sivo_link_override {
    uint8_t options;      // bits 5-0 of the options word
    uint8_t phy_config;   // bits 15-14 and 9-8 of the options word (mask 0xC3 of its high byte)
    uint16_t fec_options; // the FEC and PHY configuration word
    uint64_t phy_type_low;
    uint64_t phy_type_high;
};
[[nodiscard]] sivo_status sivo_read_link_override(sivo_hw *hw, sivo_link_override *ldo, uint8_t port);

// Sets the pause bits of the port's PHY configuration for its requested
// flow-control mode (0 none, 1 receive, 2 transmit, 3 both, 4 as the
// topology capabilities say); aq_failures gives the failing stage: 1 the
// capabilities, 2 the configuration, 3 the link refresh.
[[nodiscard]] sivo_status sivo_apply_flow_control(sivo_port_info *pi, uint8_t *aq_failures, bool ena_auto_link_update);
struct sivo_aqc_set_phy_cfg_data;
// True when a configuration record has caps bit 0x10 or any of bits 0x0E of byte 17.
bool sivo_phy_cfg_check_bits(const sivo_aqc_set_phy_cfg_data *cfg);
void sivo_dump_port_info(sivo_port_info *pi);

// Port lookups over ena_lports.
int sivo_find_port_index(sivo_hw *hw, uint8_t lport);
sivo_port_info *sivo_get_port_by_lport(sivo_hw *hw, uint8_t lport);
int sivo_get_nth_enabled_port(sivo_hw *hw, uint8_t n);
