// The J63 link-topology commands that the clock unit and the satellite
// receiver use: the node lookup in the firmware's netlist, I2C transfers to
// a node, and the PHY's recovered-clock output.
#pragma once

#include <cstdint>

#include "tesk_type.h"

#define TESK_ACI_OPC_SET_PHY_REC_CLK_OUT 0x0630u
#define TESK_ACI_OPC_GET_PHY_REC_CLK_OUT 0x0631u
#define TESK_ACI_OPC_READ_I2C 0x06E2u
#define TESK_ACI_OPC_WRITE_I2C 0x06E3u

// A node or a netlist entry the firmware does not have.
#define TESK_ERR_NOT_FOUND (-45)

// Node indexes tried by the lookup.
#define TESK_NETLIST_NODE_INDEXES 10u
// The node-type-and-context byte that addresses a node by its handle.
#define TESK_LINK_TOPO_BY_HANDLE 0x40u
// The most bytes one I2C read carries, and one write.
#define TESK_I2C_READ_MAX 15u
#define TESK_I2C_WRITE_MAX 4u

// The link-topology address of a command (6 bytes).
struct tesk_link_topo_addr {
    uint8_t lport;
    uint8_t lport_valid;
    uint8_t node_type_ctx; // node type in bits 0-3, context in bits 4-7
    uint8_t index;
    uint16_t handle;
};

// The 16 parameter bytes as given; handle and part number out (each may be
// null). Any failure is TESK_ERR_NOT_FOUND.
int32_t tesk_aci_get_link_topo_handle(tesk_hw *hw, const uint8_t params[16], uint8_t *part_number,
                                      uint16_t *handle);
// The node of this type and part number among the first ten indexes.
int32_t tesk_find_netlist_node(tesk_hw *hw, uint8_t node_type, uint8_t part_number, uint16_t *handle);
// (length & 0xF) bytes (at most 15) of the node's register.
int32_t tesk_aci_read_i2c(tesk_hw *hw, const tesk_link_topo_addr *addr, uint16_t bus_addr, uint16_t reg_addr,
                          uint8_t length, uint8_t *data);
// (length & 0xF) bytes, at most 4, to the node's register.
int32_t tesk_aci_write_i2c(tesk_hw *hw, const tesk_link_topo_addr *addr, uint16_t bus_addr, uint16_t reg_addr,
                           uint8_t length, const uint8_t *data);
int32_t tesk_aci_set_phy_recovered_clock(tesk_hw *hw, uint8_t output, uint8_t enable, uint32_t *value);
// port: in, the port asked about; out, the port answered.
int32_t tesk_aci_get_phy_recovered_clock(tesk_hw *hw, uint8_t output, uint8_t *port, uint8_t *status,
                                         uint32_t *value);
