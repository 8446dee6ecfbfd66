// The J63 commands by which the shared code learns about its firmware and
// the device, and takes and gives back firmware-arbitrated resources:
// firmware and API version, driver version, PF context of the tools'
// window, resource request and release (with the polling acquire of the
// NVM), the device and function capability lists, receive disable, the
// firmware-log configuration; and the J63 EEPROM parameters and the
// Shadow RAM access check. Each command is built with
// tesk_aci_init_direct_desc and sent with tesk_aci_send_cmd.
#pragma once

#include <cstdint>

#include "tesk_j63_aci.h"
#include "tesk_mac_generic.h"
#include "tesk_fwlog_cfg.h"
#include "tesk_type.h"

// ---- Opcodes -----------------------------------------------------------------------------
#define TESK_ACI_OPC_GET_VER 0x0001u
#define TESK_ACI_OPC_DRIVER_VER 0x0002u
#define TESK_ACI_OPC_SET_PF_CONTEXT 0x0004u
#define TESK_ACI_OPC_REQ_RES 0x0008u
#define TESK_ACI_OPC_RELEASE_RES 0x0009u
#define TESK_ACI_OPC_LIST_FUNC_CAPS 0x000Au
#define TESK_ACI_OPC_LIST_DEV_CAPS 0x000Bu
#define TESK_ACI_OPC_FW_LOGS_CONFIG 0xFF30u
#define TESK_ACI_OPC_FW_LOGS_QUERY 0xFF32u

// ---- Resources ---------------------------------------------------------------------------
#define TESK_NVM_RES_ID 1u
#define TESK_RES_READ 1u
#define TESK_RES_WRITE 2u
// The wait between two requests of the polling acquire, and the release's
// retries of a timed-out release.
#define TESK_ACQUIRE_RES_DELAY_MS 10u
#define TESK_RELEASE_RES_RETRIES 10000u

// ---- Capability lists ----------------------------------------------------------------------
#define TESK_ACI_CAP_ELEM_SIZE 32u
#define TESK_ACI_CAPS_BUFFER_SIZE 4096u

#define TESK_ACI_CAPS_VALID_FUNCTIONS 0x0005u
#define TESK_ACI_CAPS_SRIOV 0x0012u
#define TESK_ACI_CAPS_VF 0x0013u
#define TESK_ACI_CAPS_QORVIX 0x0014u
#define TESK_ACI_CAPS_VSI 0x0017u
#define TESK_ACI_CAPS_DCB 0x0018u
#define TESK_ACI_CAPS_RSS 0x0040u
#define TESK_ACI_CAPS_RXQS 0x0041u
#define TESK_ACI_CAPS_TXQS 0x0042u
#define TESK_ACI_CAPS_MSIX 0x0043u
#define TESK_ACI_CAPS_FD 0x0045u
#define TESK_ACI_CAPS_1588 0x0046u
#define TESK_ACI_CAPS_MAX_MTU 0x0047u
#define TESK_ACI_CAPS_IWARP 0x0048u
#define TESK_ACI_CAPS_NVM_PENDING_UPDATE 0x0049u
#define TESK_ACI_CAPS_OROM_PENDING_UPDATE 0x004Bu
#define TESK_ACI_CAPS_NETLIST_PENDING_UPDATE 0x004Du
#define TESK_ACI_CAPS_PCIE_RESET_AVOIDANCE 0x0076u
#define TESK_ACI_CAPS_POST_UPDATE_RESET_RESTRICT 0x0077u
#define TESK_ACI_CAPS_NVM_MGMT 0x0080u
#define TESK_ACI_CAPS_EXT_TOPO_DEV_IMG0 0x0081u
#define TESK_ACI_CAPS_EXT_TOPO_DEV_IMG3 0x0084u
#define TESK_ACI_CAPS_OROM_RECOVERY_UPDATE 0x0090u
#define TESK_ACI_CAPS_NEXT_CLUSTER_ID 0x0096u
#define TESK_ACI_CAPS_PTP_BY_PHY 0x0097u
#define TESK_ACI_CAPS_FW_LOCKDOWN 0x00F2u

// The function list's guaranteed VSIs are shared among the functions.
#define TESK_MAX_VSI 768u
// The largest clock frequency index of the function's time-sync capability.
#define TESK_TIME_REF_FREQ_MAX 5u

// One element of a capability list, decoded from its 32 bytes.
struct tesk_aci_list_caps_elem {
    uint16_t cap;
    uint8_t major_ver;
    uint8_t minor_ver;
    uint32_t number;
    uint32_t logical_id;
    uint32_t phys_id;
};

// Decodes element index of a list buffer (little-endian fields).
tesk_aci_list_caps_elem tesk_aci_read_caps_elem(const uint8_t *buf, uint32_t index);

// ---- Driver version -------------------------------------------------------------------------
#define TESK_DRV_VER_STR_LEN 32u

struct tesk_driver_ver {
    uint8_t major_ver;
    uint8_t minor_ver;
    uint8_t build_ver;
    uint8_t subbuild_ver;
    uint8_t driver_string[TESK_DRV_VER_STR_LEN];
};

// ---- Firmware log configuration: tesk_fwlog_cfg.h ----------------------------------------

// ---- Shadow RAM and EEPROM parameters ------------------------------------------------------
#define TESK_J63_GLNVM_GENS 0xB6100u
#define TESK_J63_GLNVM_GENS_SR_SIZE_SHIFT 5u
#define TESK_J63_GLNVM_GENS_SR_SIZE_MASK 0xE0u
#define TESK_SR_WORDS_IN_1KB 512u
#define TESK_SR_SECTOR_SIZE_IN_WORDS 2048u
#define TESK_EEPROM_TYPE_FLASH 2u

// ---- Receive disable (receive control with the generic MAC code) --------------------------------
#define TESK_J63_PFLAN_RX_PAUSE 0x8220u
#define TESK_J63_PFLAN_RX_PAUSE_BIT 0x1u

// ---- Commands --------------------------------------------------------------------------------
int32_t tesk_aci_get_fw_ver(tesk_hw *hw);
int32_t tesk_aci_send_driver_ver(tesk_hw *hw, const tesk_driver_ver *dv);
// The J63 form of the driver version: the four bytes and at most 32 bytes
// of the string.
int32_t tesk_set_fw_drv_ver_J63(tesk_hw *hw, uint8_t maj, uint8_t min, uint8_t build, uint8_t sub, uint16_t len,
                                const char *driver_ver);
int32_t tesk_aci_set_pf_context(tesk_hw *hw, uint8_t pf_id);
// timeout: in, the hold time asked for (ms); out, the time the firmware
// grants (or the time the current owner may still hold the resource).
int32_t tesk_aci_req_res(tesk_hw *hw, uint16_t res, uint16_t access, uint32_t *timeout);
int32_t tesk_aci_release_res(tesk_hw *hw, uint16_t res);
// opc: TESK_ACI_OPC_LIST_FUNC_CAPS or TESK_ACI_OPC_LIST_DEV_CAPS; cap_count
// (may be null) receives the element count whatever the result.
int32_t tesk_aci_list_caps(tesk_hw *hw, void *buf, uint16_t buf_size, uint32_t *cap_count, uint16_t opc);
int32_t tesk_aci_disable_rx(tesk_hw *hw);
int32_t tesk_aci_fwlog_set(tesk_hw *hw, const tesk_fwlog_module_entry *entries, uint16_t num_entries,
                           uint16_t options, uint16_t log_resolution);
int32_t tesk_aci_fwlog_get(tesk_hw *hw, tesk_fwlog_cfg *cfg);

// ---- Higher operations -----------------------------------------------------------------------
// Requests the resource and polls while the firmware reports a holding
// time.
int32_t tesk_acquire_res(tesk_hw *hw, uint16_t res, uint16_t access, uint32_t timeout);
// Releases the resource, repeating a release that timed out.
int32_t tesk_release_res(tesk_hw *hw, uint16_t res);
// The device list, then (on success) the function list, into the hardware
// record.
int32_t tesk_get_caps(tesk_hw *hw);
int32_t tesk_read_dev_caps(tesk_hw *hw, tesk_hw_dev_caps *dev_p);
int32_t tesk_read_func_caps(tesk_hw *hw, tesk_hw_func_caps *func_p);
// Stores a common capability; false when the id is not a common one.
bool tesk_parse_common_caps(tesk_hw_common_caps *caps, const tesk_aci_list_caps_elem *elem, const char *prefix);
// The J63 MAC operation that disables reception.
void tesk_disable_rx_J63(tesk_hw *hw);
bool tesk_fwlog_valid_cfg(const tesk_fwlog_cfg *cfg);
bool tesk_fwlog_valid_module_entries(const tesk_fwlog_module_entry *entries, uint16_t num_entries);
// The J63 EEPROM init_params operation.
int32_t tesk_init_eeprom_params_J63(tesk_hw *hw);
// TESK_ERR_PARAM for a Shadow RAM run beyond the word size, longer than a
// sector or spread over two sectors.
int32_t tesk_check_sr_access_params(tesk_hw *hw, uint32_t offset, uint16_t words);
