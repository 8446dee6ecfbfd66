// Admin commands of the 40-gigabit firmware for versions, resources (the
// NVM lock), capabilities, NVM read, erase and update, MAC addresses, PXE,
// wake-up filters, messages to virtual functions, alternate RAM and the
// firmware's register access. Each fills a default descriptor, sets its
// parameter bytes and sends it with dorv_aq_send_cmd.
#pragma once

#include <cstdint>

#include "dorv_type.h"

// Opcodes.
#define DORV_AQC_OPC_GET_VERSION 0x0001u
#define DORV_AQC_OPC_DRIVER_VERSION 0x0002u
#define DORV_AQC_OPC_QUEUE_SHUTDOWN 0x0003u
#define DORV_AQC_OPC_SET_PF_CONTEXT 0x0004u
#define DORV_AQC_OPC_REQUEST_RESOURCE 0x0008u
#define DORV_AQC_OPC_RELEASE_RESOURCE 0x0009u
#define DORV_AQC_OPC_LIST_FUNC_CAPABILITIES 0x000Au
#define DORV_AQC_OPC_LIST_DEV_CAPABILITIES 0x000Bu
#define DORV_AQC_OPC_SET_ARP_PROXY_ENTRY 0x0104u
#define DORV_AQC_OPC_SET_NS_PROXY_ENTRY 0x0105u
#define DORV_AQC_OPC_MAC_ADDRESS_READ 0x0107u
#define DORV_AQC_OPC_MAC_ADDRESS_WRITE 0x0108u
#define DORV_AQC_OPC_CLEAR_PXE_MODE 0x0110u
#define DORV_AQC_OPC_SET_WOL_FILTER 0x0120u
#define DORV_AQC_OPC_GET_WAKE_REASON 0x0121u
#define DORV_AQC_OPC_CLEAR_ALL_WOL_FILTERS 0x025Eu
#define DORV_AQC_OPC_NVM_READ 0x0701u
#define DORV_AQC_OPC_NVM_ERASE 0x0702u
#define DORV_AQC_OPC_NVM_UPDATE 0x0703u
#define DORV_AQC_OPC_NVM_CONFIG_READ 0x0704u
#define DORV_AQC_OPC_NVM_CONFIG_WRITE 0x0705u
#define DORV_AQC_OPC_NVM_UPDATE_IN_PROCESS 0x0706u
#define DORV_AQC_OPC_MIN_ROLLBACK_REV_UPDATE 0x0707u
#define DORV_AQC_OPC_OEM_POST_UPDATE 0x0720u
#define DORV_AQC_OPC_SEND_MSG_TO_VF 0x0802u
#define DORV_AQC_OPC_ALTERNATE_WRITE 0x0900u
#define DORV_AQC_OPC_ALTERNATE_WRITE_INDIRECT 0x0901u
#define DORV_AQC_OPC_ALTERNATE_READ 0x0902u
#define DORV_AQC_OPC_ALTERNATE_READ_INDIRECT 0x0903u
#define DORV_AQC_OPC_ALTERNATE_WRITE_DONE 0x0904u
#define DORV_AQC_OPC_ALTERNATE_SET_MODE 0x0905u
#define DORV_AQC_OPC_ALTERNATE_CLEAR_PORT 0x0906u
#define DORV_AQC_OPC_DEBUG_READ_REG 0xFF03u
#define DORV_AQC_OPC_DEBUG_WRITE_REG 0xFF04u
#define DORV_AQC_OPC_DEBUG_MODIFY_REG 0xFF07u
#define DORV_AQC_OPC_DEBUG_DUMP_INTERNALS 0xFF08u

// Shared resources and their access types.
#define DORV_NVM_RESOURCE_ID 1u
#define DORV_RESOURCE_READ 1u
#define DORV_RESOURCE_WRITE 2u

// Bit 0 of the NVM commands' byte 16: the last command of a sequence.
#define DORV_AQ_NVM_LAST_CMD 0x01u
// Highest byte offset of the NVM commands.
#define DORV_AQ_NVM_MAX_OFFSET 0xFFFFFFu
// Preservation choices of dorv_aq_update_nvm (second generation), the
// numbers of the module's preservation modes: selected fields 1, all 2.
#define DORV_NVM_PRESERVATION_NONE 0u
#define DORV_NVM_PRESERVATION_SELECTED 1u
#define DORV_NVM_PRESERVATION_ALL 2u
// Flags of dorv_aq_rearrange_nvm.
#define DORV_AQ_NVM_REARRANGE_TO_FLAT 0x20u
#define DORV_AQ_NVM_REARRANGE_TO_STRUCT 0x40u

// Capability element of the list buffer.
#define DORV_AQC_CAP_ELEMENT_SIZE 32u
// MAC address buffer of 0x0107 and its valid bits.
#define DORV_AQC_MAC_ADDRESS_BUFFER_SIZE 24u
#define DORV_AQC_LAN_ADDR_VALID 0x10u
#define DORV_AQC_PORT_ADDR_VALID 0x40u

// The driver version sent with 0x0002.
struct dorv_driver_version {
    uint8_t major_version;
    uint8_t minor_version;
    uint8_t build_version;
    uint8_t subbuild_version;
    uint8_t driver_string[32];
};

// Output pointers of dorv_aq_get_fw_ver are optional.
[[nodiscard]] dorv_status dorv_aq_get_fw_ver(struct dorv_hw *hw, uint16_t *fw_major_version,
                                             uint16_t *fw_minor_version, uint32_t *fw_build,
                                             uint16_t *api_major_version, uint16_t *api_minor_version,
                                             struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_send_driver_version(struct dorv_hw *hw, const struct dorv_driver_version *dv,
                                                      struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_pf_context(struct dorv_hw *hw, uint8_t pf_id,
                                                 struct dorv_asq_cmd_details *details);
// timeout (optional) receives the firmware's time left in milliseconds.
[[nodiscard]] dorv_status dorv_aq_request_resource(struct dorv_hw *hw, uint16_t resource, uint16_t access,
                                                   uint32_t sdp_number, uint64_t *timeout,
                                                   struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_release_resource(struct dorv_hw *hw, uint16_t resource, uint32_t sdp_number,
                                                   struct dorv_asq_cmd_details *details);
// data_size receives the size the firmware needs; list_type_opc is 0x000A or 0x000B.
[[nodiscard]] dorv_status dorv_aq_discover_capabilities(struct dorv_hw *hw, void *buff, uint16_t buff_size,
                                                        uint16_t *data_size, uint16_t list_type_opc,
                                                        struct dorv_asq_cmd_details *details);
void dorv_parse_capabilities(struct dorv_hw *hw, const void *buff, uint32_t cap_count, uint16_t list_type_opc);

[[nodiscard]] dorv_status dorv_aq_set_arp_proxy_config(struct dorv_hw *hw, const void *proxy_config,
                                                       struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_ns_proxy_table_entry(struct dorv_hw *hw, const void *ns_proxy_table_entry,
                                                           struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_mac_address_read(struct dorv_hw *hw, uint16_t *flags, void *addrs,
                                                   struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_mac_address_write(struct dorv_hw *hw, uint16_t flags, const uint8_t *mac_addr,
                                                    struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_clear_pxe_mode(struct dorv_hw *hw, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_clear_wol_filter(struct dorv_hw *hw, uint8_t filter_index, const void *filter,
                                                       bool set_filter, bool no_wol_tco, bool filter_valid,
                                                       bool no_wol_tco_valid, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_get_wake_event_reason(struct dorv_hw *hw, uint16_t *wake_reason,
                                                        struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_clear_all_wol_filters(struct dorv_hw *hw, struct dorv_asq_cmd_details *details);

[[nodiscard]] dorv_status dorv_aq_read_nvm(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset,
                                           uint16_t length, void *data, bool last_command,
                                           struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_erase_nvm(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset,
                                            uint16_t length, bool last_command,
                                            struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_update_nvm(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset,
                                             uint16_t length, void *data, bool last_command,
                                             uint8_t preservation_flags, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_rearrange_nvm(struct dorv_hw *hw, uint8_t rearrange_nvm,
                                                struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_read_nvm_config(struct dorv_hw *hw, uint8_t cmd_flags, uint32_t field_id,
                                                  void *data, uint16_t buf_size, uint16_t *element_count,
                                                  struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_write_nvm_config(struct dorv_hw *hw, uint8_t cmd_flags, void *data,
                                                   uint16_t buf_size, uint16_t element_count,
                                                   struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_nvm_update_in_process(struct dorv_hw *hw, bool update_flow_state,
                                                        struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_nvm_progress(struct dorv_hw *hw, uint8_t *progress,
                                               struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_min_rollback_rev_update(struct dorv_hw *hw, uint8_t first, uint8_t second,
                                                          uint32_t value, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_oem_post_update(struct dorv_hw *hw, struct dorv_asq_cmd_details *details);

[[nodiscard]] dorv_status dorv_aq_send_msg_to_vf(struct dorv_hw *hw, uint16_t vfid, uint32_t v_opcode,
                                                 uint32_t v_retval, uint8_t *msg, uint16_t msglen,
                                                 struct dorv_asq_cmd_details *details);

[[nodiscard]] dorv_status dorv_aq_alternate_write(struct dorv_hw *hw, uint32_t reg_addr0, uint32_t reg_val0,
                                                  uint32_t reg_addr1, uint32_t reg_val1,
                                                  struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_alternate_write_indirect(struct dorv_hw *hw, uint32_t addr, uint32_t dw_count,
                                                           void *buffer, struct dorv_asq_cmd_details *details);
// reg_val0 is required, reg_val1 optional.
[[nodiscard]] dorv_status dorv_aq_alternate_read(struct dorv_hw *hw, uint32_t reg_addr0, uint32_t *reg_val0,
                                                 uint32_t reg_addr1, uint32_t *reg_val1,
                                                 struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_alternate_read_indirect(struct dorv_hw *hw, uint32_t addr, uint32_t dw_count,
                                                          void *buffer, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_alternate_write_done(struct dorv_hw *hw, uint8_t bios_mode, bool *reset_needed,
                                                       struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_oem_mode(struct dorv_hw *hw, uint8_t oem_mode,
                                               struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_alternate_clear(struct dorv_hw *hw, struct dorv_asq_cmd_details *details);

[[nodiscard]] dorv_status dorv_aq_debug_read_register(struct dorv_hw *hw, uint32_t reg_addr, uint64_t *reg_val,
                                                      struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_debug_write_register(struct dorv_hw *hw, uint32_t reg_addr, uint64_t reg_val,
                                                       struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_debug_modify_register(struct dorv_hw *hw, uint32_t reg_addr, uint32_t first,
                                                        uint32_t second, uint32_t *result,
                                                        struct dorv_asq_cmd_details *details);
// Optional outputs: the returned length, the next table id and the next index.
[[nodiscard]] dorv_status dorv_aq_debug_dump(struct dorv_hw *hw, uint8_t cluster_id, uint8_t table_id,
                                             uint32_t start_index, uint16_t buff_size, void *buff,
                                             uint16_t *ret_buff_size, uint8_t *ret_next_table,
                                             uint32_t *ret_next_index, struct dorv_asq_cmd_details *details);

[[nodiscard]] dorv_status dorv_get_mac_addr(struct dorv_hw *hw, uint8_t *mac_addr);
[[nodiscard]] dorv_status dorv_get_port_mac_addr(struct dorv_hw *hw, uint8_t *mac_addr);
void dorv_clear_pxe_mode(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_read_pba_string(struct dorv_hw *hw, uint8_t *pba_num, uint32_t pba_num_size);
