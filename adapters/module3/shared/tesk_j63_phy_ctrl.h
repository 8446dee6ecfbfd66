// The J63 firmware's PHY-control command (0x0622), through which the host
// takes and gives back the PHY interface.
#pragma once

#include <cstdint>

#include "tesk_j63_aci.h"
#include "tesk_type.h"

#define TESK_ACI_OPC_SET_PHY_CONTROL 0x0622u

// Command bytes: take the PHY interface, and the extra flag beside it.
#define TESK_PHY_CONTROL_TAKE 0x10u
#define TESK_PHY_CONTROL_EXTRA 0x08u

// 0x0622: byte 16 the logical port, byte 18 the option, byte 19 the command.
int32_t tesk_aci_set_phy_control(tesk_hw *hw, uint8_t lport, uint8_t command, uint8_t option);

// ---- Link topology, I2C, MDIO, LED and module EEPROM -----------------------------
#define TESK_ACI_OPC_GET_NETLIST_NODE 0x06E1u
#define TESK_ACI_OPC_READ_I2C 0x06E2u
#define TESK_ACI_OPC_WRITE_I2C 0x06E3u
#define TESK_ACI_OPC_READ_MDIO 0x06E4u
#define TESK_ACI_OPC_WRITE_MDIO 0x06E5u
#define TESK_ACI_OPC_SET_PORT_ID_LED 0x06E9u
#define TESK_ACI_OPC_SFF_EEPROM 0x06EEu

// A node not found in the topology, or a topology command that failed.
#define TESK_ERR_NOT_FOUND (-45)

// The link-topology address of a node (6 bytes at descriptor bytes 16-21).
struct tesk_aci_link_topo_addr {
    uint8_t lport;
    uint8_t lport_valid;
    uint8_t node_type_ctx; // node type in bits 0-3, context in bits 4-7
    uint8_t index;
    uint16_t handle;
};
// Context 4: the node handle given; context 5: the port's own PHY.
#define TESK_TOPO_CTX_USE_HANDLE 0x40u
#define TESK_TOPO_CTX_PORT_PHY 0x50u
#define TESK_TOPO_PARAM_BYTES 16u
#define TESK_TOPO_SEARCH_INDEXES 10u

// Module EEPROM access word bits.
#define TESK_SFF_WRITE 0x8000u
#define TESK_SFF_BANK_SHIFT 11u
#define TESK_I2C_EEPROM_DEV_ADDR 0xA0u
#define TESK_I2C_EEPROM_DEV_ADDR2 0xA2u

// 0x06E0: the handle (bytes 20-21) and part number (byte 22) of the node
// the 16 parameter bytes select; any failure is TESK_ERR_NOT_FOUND.
int32_t tesk_aci_get_link_topo_handle(tesk_hw *hw, const uint8_t *params, uint8_t *part_number, uint16_t *handle);
// Searches node indexes 0-9 of a node type for a part number.
int32_t tesk_find_netlist_node(tesk_hw *hw, uint8_t node_type, uint8_t part_number, uint16_t *handle);
int32_t tesk_aci_read_i2c(tesk_hw *hw, const tesk_aci_link_topo_addr *addr, uint16_t bus_addr, uint16_t reg_addr,
                          uint8_t length, uint8_t *data);
int32_t tesk_aci_write_i2c(tesk_hw *hw, const tesk_aci_link_topo_addr *addr, uint16_t bus_addr, uint16_t reg_addr,
                           uint8_t length, const uint8_t *data);
int32_t tesk_aci_read_mdio(tesk_hw *hw, const tesk_aci_link_topo_addr *addr, uint8_t mdio_dev, bool mode,
                           uint16_t reg, uint16_t *value);
int32_t tesk_aci_write_mdio(tesk_hw *hw, const tesk_aci_link_topo_addr *addr, uint8_t mdio_dev, bool mode,
                            uint16_t reg, uint16_t value);
// 0x06E9: restore 0 starts the port-identification blinking, 1 ends it.
int32_t tesk_aci_set_port_id_led(tesk_hw *hw, bool restore);
// 0x06EE: bytes of the plugged module's EEPROM (length at most 255).
int32_t tesk_aci_sff_eeprom(tesk_hw *hw, uint16_t lport, uint8_t bus_addr, uint16_t mem_addr, uint8_t page,
                            uint8_t bank, uint8_t *data, uint8_t length, bool write);
int32_t tesk_read_i2c_sff8472_J63(tesk_hw *hw, uint8_t byte_offset, uint8_t *data);
int32_t tesk_read_i2c_eeprom_J63(tesk_hw *hw, uint8_t byte_offset, uint8_t *data);
int32_t tesk_write_i2c_eeprom_J63(tesk_hw *hw, uint8_t byte_offset, uint8_t data);

// ---- SPDM certificates -----------------------------------------------------------
#define TESK_ACI_OPC_GET_SPDM_URL 0xDD02u
#define TESK_ACI_OPC_PROGRAM_SPDM_CERT 0xDD03u
#define TESK_SPDM_CERT_SLOTS 4u
int32_t tesk_get_distribution_point_url_J63(tesk_hw *hw, uint8_t *buffer, uint16_t length, uint16_t *url_length);
int32_t tesk_program_spdm_cert_slot_J63(tesk_hw *hw, uint8_t slot, const uint8_t *buffer, uint16_t length);

// ---- PHY loopback, cable test, recovered clock, GPIO, topology-device NVM -------
#define TESK_ACI_OPC_SET_PHY_LOOPBACK 0x0619u
#define TESK_ACI_OPC_SET_TDR_TEST 0x0624u
#define TESK_ACI_OPC_GET_TDR_TEST_RESULTS 0x0625u
#define TESK_ACI_OPC_SET_PHY_REC_CLK_OUT 0x0630u
#define TESK_ACI_OPC_GET_PHY_REC_CLK_OUT 0x0631u
#define TESK_ACI_OPC_SET_0634 0x0634u
#define TESK_ACI_OPC_GET_0635 0x0635u
#define TESK_ACI_OPC_SET_GPIO 0x06ECu
#define TESK_ACI_OPC_GET_GPIO 0x06EDu
#define TESK_ACI_OPC_PROG_TOPO_DEV_NVM 0x06F2u
#define TESK_ACI_OPC_READ_TOPO_DEV_NVM 0x06F3u
#define TESK_TDR_PAIRS 4u
#define TESK_TDR_DONE 1u
#define TESK_TOPO_DEV_NVM_MAX 8u

int32_t tesk_aci_set_phy_loopback(tesk_hw *hw, bool enable);
int32_t tesk_aci_set_tdr_test(tesk_hw *hw, bool option_a, bool option_b);
// Status 1 (done) copies the four pair codes and lengths to the outputs
// given; another status leaves them untouched.
int32_t tesk_aci_get_tdr_test_results(tesk_hw *hw, uint8_t *status, uint8_t *pair_codes, uint8_t *pair_lengths);
int32_t tesk_aci_set_phy_recovered_clock(tesk_hw *hw, uint8_t output, uint8_t enable, uint32_t *value);
int32_t tesk_aci_get_phy_recovered_clock(tesk_hw *hw, uint8_t output, uint8_t *port, uint8_t *status,
                                         uint32_t *value);
int32_t tesk_aci_set_0634(tesk_hw *hw, uint8_t a, uint8_t b);
int32_t tesk_aci_get_0635(tesk_hw *hw, uint8_t *a, uint8_t *b, uint16_t *c);
// 0x06E1: the handle (bytes 20-21) of the node the 16 parameter bytes
// select; any failure is TESK_ERR_NOT_FOUND.
int32_t tesk_aci_get_netlist_node(tesk_hw *hw, const uint8_t *params, uint16_t *handle);
int32_t tesk_aci_set_gpio(tesk_hw *hw, uint16_t handle, uint8_t pin, uint8_t value);
int32_t tesk_aci_get_gpio(tesk_hw *hw, uint16_t handle, uint8_t pin, bool *value);
int32_t tesk_aci_prog_topo_dev_nvm(tesk_hw *hw, const uint8_t *address);
int32_t tesk_aci_read_topo_dev_nvm(tesk_hw *hw, const uint8_t *address, uint32_t start, uint8_t *data,
                                   uint32_t length);
