// Admin commands of the 40-gigabit firmware for the switch and its
// traffic: switch configuration and elements, VSIs and VEBs, MAC/VLAN and
// VLAN filters, promiscuous modes, tags, statistics, control-packet and
// cloud filters, mirror rules, receive-control registers, transmit
// bandwidth and scheduler commands, DCB and LLDP, UDP tunnels and the RSS
// key and lookup table. Each wrapper takes the record first and optional
// command details last and returns 0 or a negative status; a firmware
// failure leaves the firmware's code in hw->aq.asq_last_status.
#pragma once

#include <cstdint>

#include "dorv_type.h"

// Opcodes.
#define DORV_AQC_OPC_GET_SWITCH_CONFIG 0x0200u
#define DORV_AQC_OPC_ADD_STATISTICS 0x0201u
#define DORV_AQC_OPC_REMOVE_STATISTICS 0x0202u
#define DORV_AQC_OPC_SET_PORT_PARAMETERS 0x0203u
#define DORV_AQC_OPC_GET_SWITCH_RESOURCE_ALLOC 0x0204u
#define DORV_AQC_OPC_SET_SWITCH_CONFIG 0x0205u
#define DORV_AQC_OPC_RX_CTL_REG_READ 0x0206u
#define DORV_AQC_OPC_RX_CTL_REG_WRITE 0x0207u
#define DORV_AQC_OPC_ADD_VSI 0x0210u
#define DORV_AQC_OPC_UPDATE_VSI_PARAMETERS 0x0211u
#define DORV_AQC_OPC_GET_VSI_PARAMETERS 0x0212u
#define DORV_AQC_OPC_ADD_PV 0x0220u
#define DORV_AQC_OPC_ADD_VEB 0x0230u
#define DORV_AQC_OPC_GET_VEB_PARAMETERS 0x0232u
#define DORV_AQC_OPC_DELETE_ELEMENT 0x0243u
#define DORV_AQC_OPC_ADD_MACVLAN 0x0250u
#define DORV_AQC_OPC_REMOVE_MACVLAN 0x0251u
#define DORV_AQC_OPC_ADD_VLAN 0x0252u
#define DORV_AQC_OPC_REMOVE_VLAN 0x0253u
#define DORV_AQC_OPC_SET_VSI_PROMISC_MODES 0x0254u
#define DORV_AQC_OPC_ADD_TAG 0x0255u
#define DORV_AQC_OPC_REMOVE_TAG 0x0256u
#define DORV_AQC_OPC_ADD_MULTICAST_ETAG 0x0257u
#define DORV_AQC_OPC_REMOVE_MULTICAST_ETAG 0x0258u
#define DORV_AQC_OPC_UPDATE_TAG 0x0259u
#define DORV_AQC_OPC_ADD_CONTROL_PACKET_FILTER 0x025Au
#define DORV_AQC_OPC_REMOVE_CONTROL_PACKET_FILTER 0x025Bu
#define DORV_AQC_OPC_ADD_CLOUD_FILTERS 0x025Cu
#define DORV_AQC_OPC_REMOVE_CLOUD_FILTERS 0x025Du
#define DORV_AQC_OPC_REPLACE_CLOUD_FILTERS 0x025Fu
#define DORV_AQC_OPC_ADD_MIRROR_RULE 0x0260u
#define DORV_AQC_OPC_DELETE_MIRROR_RULE 0x0261u
#define DORV_AQC_OPC_DCB_IGNORE_PFC 0x0301u
#define DORV_AQC_OPC_DCB_UPDATED 0x0302u
#define DORV_AQC_OPC_SET_DCB_PARAMETERS 0x0303u
#define DORV_AQC_OPC_CONFIGURE_VSI_BW_LIMIT 0x0400u
#define DORV_AQC_OPC_CONFIGURE_SWITCH_COMP_BW_LIMIT 0x0410u
#define DORV_AQC_OPC_RESUME_PORT_TX 0x041Cu
#define DORV_AQC_OPC_CONFIGURE_PARTITION_BW 0x041Du
#define DORV_AQC_OPC_LLDP_GET_MIB 0x0A00u
#define DORV_AQC_OPC_LLDP_UPDATE_MIB 0x0A01u
#define DORV_AQC_OPC_LLDP_ADD_TLV 0x0A02u
#define DORV_AQC_OPC_LLDP_UPDATE_TLV 0x0A03u
#define DORV_AQC_OPC_LLDP_DELETE_TLV 0x0A04u
#define DORV_AQC_OPC_LLDP_STOP 0x0A05u
#define DORV_AQC_OPC_LLDP_START 0x0A06u
#define DORV_AQC_OPC_GET_CEE_DCB_CFG 0x0A07u
#define DORV_AQC_OPC_LLDP_SET_LOCAL_MIB 0x0A08u
#define DORV_AQC_OPC_LLDP_STOP_START_SPEC_AGENT 0x0A09u
#define DORV_AQC_OPC_LLDP_RESTORE 0x0A0Au
#define DORV_AQC_OPC_ADD_UDP_TUNNEL 0x0B00u
#define DORV_AQC_OPC_DEL_UDP_TUNNEL 0x0B01u
#define DORV_AQC_OPC_SET_RSS_KEY 0x0B02u
#define DORV_AQC_OPC_SET_RSS_LUT 0x0B03u
#define DORV_AQC_OPC_GET_RSS_KEY 0x0B04u
#define DORV_AQC_OPC_GET_RSS_LUT 0x0B05u

// The valid bit of a SEID or VSI id in a command.
#define DORV_AQC_SEID_VALID 0x8000u
// MAC/VLAN entry: 16 bytes, flags word at byte 8; bit 0x10 marks a multicast address.
#define DORV_AQC_MACVLAN_ENTRY_SIZE 16u
#define DORV_AQC_MACVLAN_FLAGS_OFFSET 8u
#define DORV_AQC_MACVLAN_MULTICAST 0x0010u
#define DORV_AQC_VLAN_ENTRY_SIZE 8u
// Cloud filter entries and the fields the wrappers look at.
#define DORV_AQC_CLOUD_FILTER_SIZE 64u
#define DORV_AQC_CLOUD_FILTER_BB_SIZE 128u
#define DORV_AQC_CLOUD_FILTER_FLAGS_OFFSET 30u
#define DORV_AQC_CLOUD_FILTER_TENANT_OFFSET 32u
// The inner destination MAC address the entry matches, and the queue it
// steers to (the 16-bit word behind the tenant id).
#define DORV_AQC_CLOUD_FILTER_INNER_MAC_OFFSET 8u
#define DORV_AQC_CLOUD_FILTER_QUEUE_OFFSET 36u
#define DORV_AQC_CLOUD_TUNNEL_GENEVE 2u
// The RSS hash key of a VSI.
#define DORV_AQC_RSS_KEY_SIZE 52u

// Switch element types of the configuration reply.
#define DORV_AQ_SW_ELEM_TYPE_MAC 1u
#define DORV_AQ_SW_ELEM_TYPE_PF 2u
#define DORV_AQ_SW_ELEM_TYPE_VEB 17u
#define DORV_AQ_SW_ELEM_TYPE_VSI 19u
#define DORV_AQ_SW_CONFIG_HEADER_SIZE 16u
#define DORV_AQ_SW_CONFIG_ELEMENT_SIZE 16u
#define DORV_AQ_SW_CONFIG_BUFFER_SIZE 512u

// Receive-control registers the module reaches through dorv_read_rx_ctl.
#define DORV_PFQF_CTL_0 0x1C0AC0u
#define DORV_PFQF_HENA_0 0x245900u
#define DORV_PFQF_HENA_1 0x245980u
// Maximum FCoE filters; its low 16 bits bound the filter control.
#define DORV_GLHMC_FCOEFMAX 0xC20D0u

// ---- Switch, VSIs and VEBs ---------------------------------------------------------------
[[nodiscard]] dorv_status dorv_aq_get_switch_config(struct dorv_hw *hw, void *buf, uint16_t buf_size,
                                                    uint16_t *start_seid, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_add_statistics(struct dorv_hw *hw, uint16_t seid, uint16_t vlan_id,
                                                 uint16_t *stat_index, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_remove_statistics(struct dorv_hw *hw, uint16_t seid, uint16_t vlan_id,
                                                    uint16_t stat_index, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_get_switch_resource_alloc(struct dorv_hw *hw, uint8_t *num_entries, void *buf,
                                                            uint16_t count, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_switch_config(struct dorv_hw *hw, uint16_t flags, uint16_t valid_flags,
                                                    uint8_t mode, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_rx_ctl_read_register(struct dorv_hw *hw, uint32_t reg_addr, uint32_t *reg_val,
                                                       struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_rx_ctl_write_register(struct dorv_hw *hw, uint32_t reg_addr, uint32_t reg_val,
                                                        struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_add_vsi(struct dorv_hw *hw, struct dorv_vsi_info *vsi_ctx,
                                          struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_add_port_virtualizer(struct dorv_hw *hw, uint16_t flags, uint16_t second_seid,
                                                       uint16_t uplink_seid, uint16_t *pv_seid,
                                                       struct dorv_asq_cmd_details *details);

// ---- MAC/VLAN and VLAN filters, promiscuous modes ----------------------------------------
// Count and SEID words and buffer flags of an add (entries marked multicast) or remove.
void dorv_prepare_add_macvlan(uint16_t count, void *entries, uint16_t seid, KEP_ADMINQ_DESCRIPTOR *desc,
                              bool mark_multicast);
[[nodiscard]] dorv_status dorv_aq_add_macvlan(struct dorv_hw *hw, uint16_t seid, void *entries, uint16_t count,
                                              struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_add_macvlan_status(struct dorv_hw *hw, uint16_t seid, void *entries,
                                                     uint16_t count, uint32_t *aq_status,
                                                     struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_remove_macvlan(struct dorv_hw *hw, uint16_t seid, void *entries, uint16_t count,
                                                 struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_remove_macvlan_status(struct dorv_hw *hw, uint16_t seid, void *entries,
                                                        uint16_t count, uint32_t *aq_status,
                                                        struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_add_vlan(struct dorv_hw *hw, uint16_t seid, void *entries, uint8_t count,
                                           struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_remove_vlan(struct dorv_hw *hw, uint16_t seid, void *entries, uint8_t count,
                                              struct dorv_asq_cmd_details *details);

[[nodiscard]] dorv_status dorv_aq_set_default_vsi(struct dorv_hw *hw, uint16_t seid,
                                                  struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_clear_default_vsi(struct dorv_hw *hw, uint16_t seid,
                                                    struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_vsi_unicast_promiscuous(struct dorv_hw *hw, uint16_t seid, bool set,
                                                              struct dorv_asq_cmd_details *details,
                                                              bool rx_only_promisc);
[[nodiscard]] dorv_status dorv_aq_set_vsi_multicast_promiscuous(struct dorv_hw *hw, uint16_t seid, bool set,
                                                                struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_vsi_full_promiscuous(struct dorv_hw *hw, uint16_t seid, bool set,
                                                           struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_vsi_mc_promisc_on_vlan(struct dorv_hw *hw, uint16_t seid, bool enable,
                                                             uint16_t vid, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_vsi_uc_promisc_on_vlan(struct dorv_hw *hw, uint16_t seid, bool enable,
                                                             uint16_t vid, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_vsi_bc_promisc_on_vlan(struct dorv_hw *hw, uint16_t seid, bool enable,
                                                             uint16_t vid, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_vsi_broadcast(struct dorv_hw *hw, uint16_t seid, bool set_filter,
                                                    struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_vsi_vlan_promisc(struct dorv_hw *hw, uint16_t seid, bool enable,
                                                       struct dorv_asq_cmd_details *details);

// ---- Tags, statistics, control-packet, cloud filters and mirror rules --------------------
[[nodiscard]] dorv_status dorv_aq_add_tag(struct dorv_hw *hw, bool direct_to_queue, uint16_t vsi_seid, uint16_t tag,
                                          uint16_t queue_num, uint16_t *tags_used, uint16_t *tags_free,
                                          struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_remove_tag(struct dorv_hw *hw, uint16_t vsi_seid, uint16_t tag, uint16_t *tags_used,
                                             uint16_t *tags_free, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_add_mcast_etag(struct dorv_hw *hw, uint16_t pv_seid, uint16_t etag, uint8_t num_tags,
                                                 void *buf, uint16_t *tags_used, uint16_t *tags_free,
                                                 struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_remove_mcast_etag(struct dorv_hw *hw, uint16_t pv_seid, uint16_t etag,
                                                    uint16_t *tags_used, uint16_t *tags_free,
                                                    struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_update_tag(struct dorv_hw *hw, uint16_t vsi_seid, uint16_t old_tag,
                                             uint16_t new_tag, uint16_t *tags_used, uint16_t *tags_free,
                                             struct dorv_asq_cmd_details *details);
// mac_addr optional; stats (optional) receives the 8 bytes the firmware answers.
[[nodiscard]] dorv_status dorv_aq_add_rem_control_packet_filter(struct dorv_hw *hw, const uint8_t *mac_addr,
                                                                uint16_t ethtype, uint16_t flags, uint16_t vsi_seid,
                                                                uint16_t queue, bool is_add, uint8_t *stats,
                                                                struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_add_cloud_filters(struct dorv_hw *hw, uint16_t seid, void *filters,
                                                    uint8_t filter_count);
[[nodiscard]] dorv_status dorv_aq_remove_cloud_filters(struct dorv_hw *hw, uint16_t seid, void *filters,
                                                       uint8_t filter_count);
[[nodiscard]] dorv_status dorv_aq_add_cloud_filters_bb(struct dorv_hw *hw, uint16_t seid, void *filters,
                                                       uint8_t filter_count);
[[nodiscard]] dorv_status dorv_aq_rem_cloud_filters_bb(struct dorv_hw *hw, uint16_t seid, void *filters,
                                                       uint8_t filter_count);
// request: 32-bit word then one byte; buffer: 64 bytes.
[[nodiscard]] dorv_status dorv_aq_replace_cloud_filters(struct dorv_hw *hw, const uint8_t *request, uint8_t *buffer);
// Tunnel-type bits of a cloud filter entry's flags word: Geneve tenant ids move up 8 bits.
void dorv_fix_up_geneve_vni(uint8_t *filters, uint8_t filter_count, uint32_t entry_size);
[[nodiscard]] dorv_status dorv_aq_add_mirror_rule(struct dorv_hw *hw, uint16_t sw_seid, uint16_t rule_type,
                                                  uint16_t dest_vsi, uint16_t count, uint16_t *mr_list,
                                                  struct dorv_asq_cmd_details *details, uint16_t *rule_id,
                                                  uint16_t *rules_used, uint16_t *rules_free);
[[nodiscard]] dorv_status dorv_aq_delete_mirror_rule(struct dorv_hw *hw, uint16_t sw_seid, uint16_t rule_type,
                                                     uint16_t rule_id, uint16_t count, uint16_t *mr_list,
                                                     struct dorv_asq_cmd_details *details, uint16_t *rules_used,
                                                     uint16_t *rules_free);

// ---- Receive control, filter control and the flow-control drop filter ---------------------
struct dorv_filter_control_settings;
// dorv_read_rx_ctl / dorv_write_rx_ctl: dorv_rx_ctl.h.
[[nodiscard]] dorv_status dorv_validate_filter_settings(struct dorv_hw *hw,
                                                        struct dorv_filter_control_settings *settings);
void dorv_add_filter_to_drop_tx_flow_control_frames(struct dorv_hw *hw, uint16_t seid);

// ---- Bandwidth, scheduler, DCB, LLDP -------------------------------------------------------
[[nodiscard]] dorv_status dorv_aq_config_vsi_bw_limit(struct dorv_hw *hw, uint16_t seid, uint16_t credit,
                                                      uint8_t max_credit, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_config_switch_comp_bw_limit(struct dorv_hw *hw, uint16_t seid, uint16_t credit,
                                                              uint8_t max_bw, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_tx_sched_cmd(struct dorv_hw *hw, uint16_t seid, void *buff, uint16_t buff_size,
                                               uint16_t opcode, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_resume_port_tx(struct dorv_hw *hw, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_configure_partition_bw(struct dorv_hw *hw, void *bw_data,
                                                         struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_read_bw_from_alt_ram(struct dorv_hw *hw, uint32_t *max_bw, uint32_t *min_bw,
                                                    bool *min_valid, bool *max_valid);
[[nodiscard]] dorv_status dorv_aq_dcb_ignore_pfc(struct dorv_hw *hw, uint8_t tcmap, bool request, uint8_t *tcmap_ret,
                                                 struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_dcb_updated(struct dorv_hw *hw, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_dcb_parameters(struct dorv_hw *hw, bool dcb_enable,
                                                     struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_get_lldp_mib(struct dorv_hw *hw, uint8_t bridge_type, uint8_t mib_type, void *buff,
                                               uint16_t buff_size, uint16_t *local_len, uint16_t *remote_len,
                                               struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_cfg_lldp_mib_change_event(struct dorv_hw *hw, bool enable_update,
                                                            struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_add_lldp_tlv(struct dorv_hw *hw, uint8_t bridge_type, void *buff,
                                               uint16_t buff_size, uint16_t tlv_len, uint16_t *mib_len,
                                               struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_update_lldp_tlv(struct dorv_hw *hw, uint8_t bridge_type, void *buff,
                                                  uint16_t buff_size, uint16_t old_len, uint16_t new_len,
                                                  uint16_t offset, uint16_t *mib_len,
                                                  struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_delete_lldp_tlv(struct dorv_hw *hw, uint8_t bridge_type, void *buff,
                                                  uint16_t buff_size, uint16_t tlv_len, uint16_t *mib_len,
                                                  struct dorv_asq_cmd_details *details);
// dorv_aq_stop_lldp: dorv_services.h.
[[nodiscard]] dorv_status dorv_aq_start_lldp(struct dorv_hw *hw, bool persist, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_get_cee_dcb_config(struct dorv_hw *hw, void *buff, uint16_t buff_size,
                                                     struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_lldp_mib(struct dorv_hw *hw, uint8_t mib_type, void *buff, uint16_t buff_size,
                                               struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_start_stop_dcbx(struct dorv_hw *hw, bool start_agent,
                                                  struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_restore_lldp(struct dorv_hw *hw, uint8_t *setting, bool restore,
                                               struct dorv_asq_cmd_details *details);

// ---- UDP tunnels and RSS -------------------------------------------------------------------
[[nodiscard]] dorv_status dorv_aq_add_udp_tunnel(struct dorv_hw *hw, uint16_t udp_port, uint8_t protocol_index,
                                                 uint8_t *filter_index, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_del_udp_tunnel(struct dorv_hw *hw, uint8_t index,
                                                 struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_set_rss_key(struct dorv_hw *hw, uint16_t vsi_id, uint8_t *key);
[[nodiscard]] dorv_status dorv_aq_get_rss_key(struct dorv_hw *hw, uint16_t vsi_id, uint8_t *key);
[[nodiscard]] dorv_status dorv_aq_set_rss_lut(struct dorv_hw *hw, uint16_t vsi_id, bool pf_lut, uint8_t *lut,
                                              uint16_t lut_size);
[[nodiscard]] dorv_status dorv_aq_get_rss_lut(struct dorv_hw *hw, uint16_t vsi_id, bool pf_lut, uint8_t *lut,
                                              uint16_t lut_size);
