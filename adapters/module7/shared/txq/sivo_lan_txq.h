// LAN queues of the 100-gigabit shared code: the transmit-queue commands
// and their VSI-level wrappers, the context packer with the receive,
// completion-queue and doorbell-queue contexts, the RSS key and lookup
// table commands, the scheduler-tree dumps and the replay of a VSI's
// configuration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sivo_port.h"
#include "sivo_sched_bw_info.h"
#include "sivo_status.h"
#include "sivo_switch.h"
#include "sivo_type.h"

// One field of a context: where it sits in the record and in the hardware.
struct sivo_ctx_field {
    uint16_t offset; // in the source record
    uint16_t size_of; // bytes of the source field: 1, 2, 4 or 8
    uint16_t width;  // bits
    uint16_t lsb;    // least significant bit in the hardware context
};
#define SIVO_CTX_FIELD(record, field, width, lsb)                                                              \
    {static_cast<uint16_t>(offsetof(record, field)), static_cast<uint16_t>(sizeof(record::field)), width, lsb}

// Receive-queue context.
struct sivo_rlan_ctx {
    uint16_t head;
    uint16_t cpuid;
    uint64_t base;
    uint16_t qlen;
    uint16_t dbuf;
    uint16_t hbuf;
    uint16_t dtype;
    uint8_t dsize;
    uint8_t crcstrip;
    uint8_t l2tsel;
    uint8_t hsplit_0;
    uint8_t hsplit_1;
    uint8_t showiv;
    uint32_t rxmax;
    uint8_t tphrdesc_ena;
    uint8_t tphwdesc_ena;
    uint8_t tphdata_ena;
    uint8_t tphhead_ena;
    uint16_t lrxqthresh; // bits 198-200 cross a byte
    uint8_t prefena;
};

// Transmit LAN queue context, the 22 bytes of a queue entry of the add
// command: the ring base in 128-byte units, the port, the PF, the function
// type (2 for a PF), the source VSI, the ring length in descriptors and the
// completion queue the queue reports to.
struct sivo_tlan_ctx {
    uint64_t base;
    uint8_t port_num;
    uint8_t pf_num;
    uint8_t vmvf_type;
    uint16_t src_vsi;
    uint16_t qlen;
    uint8_t cmpq_ena;
    uint16_t cmpq_id;
};
constexpr uint8_t SIVO_TLAN_CTX_VMVF_TYPE_PF = 2;

// Completion-queue context: the base address and fields named by their
// first bit, and a 512-bit field the packer cannot take (64-byte source).
struct sivo_cmpltnq_ctx {
    uint64_t base;
    uint32_t field_64;
    uint8_t field_96;
    uint32_t field_97;
    uint8_t field_128;
    uint16_t field_131;
    uint8_t field_141;
    uint8_t field_160;
    uint16_t field_161;
    uint8_t field_192[64];
};

// Transmit doorbell-queue context.
struct sivo_txdrbell_ctx {
    uint64_t base;
    uint16_t field_64;
    uint8_t field_80;
    uint16_t field_84;
    uint8_t field_94;
    uint8_t field_96;
    uint8_t field_104;
    uint8_t field_108;
    uint8_t field_112;
    uint16_t field_128;
    uint16_t field_144;
};

constexpr uint32_t SIVO_RXQ_CTX_DWORDS = 8;
constexpr uint32_t SIVO_CMPLTNQ_CTX_DWORDS = 22;
constexpr uint32_t SIVO_TXDRBELL_CTX_DWORDS = 5;
constexpr uint32_t SIVO_MAX_RXQ = 2048;
constexpr uint32_t SIVO_MAX_CMPLTNQ = 512;
constexpr uint32_t SIVO_MAX_TXDRBELL = 256;

// Transmit-queue group of the add command: header and 48-byte queue entries.
constexpr uint32_t SIVO_TXQ_GRP_PARENT_TEID = 0;
constexpr uint32_t SIVO_TXQ_GRP_NUM_TXQS = 4;
constexpr uint32_t SIVO_TXQ_GRP_HDR_SIZE = 8;
constexpr uint32_t SIVO_TXQ_ENTRY_SIZE = 48;
constexpr uint32_t SIVO_TXQ_ENTRY_TXQ_ID = 0;
constexpr uint32_t SIVO_TXQ_ENTRY_Q_TEID = 4;
constexpr uint32_t SIVO_TXQ_ENTRY_CTX = 8;
constexpr uint32_t SIVO_TXQ_CTX_SIZE = 22;
constexpr uint32_t SIVO_TXQ_ENTRY_INFO = 32; // type, valid, generic, flags, CIR ID/weight, EIR ID/weight, SRL ID
constexpr uint32_t SIVO_MAX_TXQ_GRPS = 127;
// Disable group: parent TEID, queue count, reserved byte, queue IDs.
constexpr uint32_t SIVO_DIS_TXQ_GRP_NUM_QS = 4;
constexpr uint32_t SIVO_DIS_TXQ_GRP_Q_IDS = 6;

// Reset sources of the disable command.
constexpr uint8_t SIVO_NO_RESET = 0;
constexpr uint8_t SIVO_VM_RESET = 1;
constexpr uint8_t SIVO_VF_RESET = 2;

// RSS.
constexpr uint32_t SIVO_AQC_GET_SET_RSS_KEY_DATA_SIZE = 52;
constexpr uint8_t SIVO_LUT_VSI = 0;
constexpr uint8_t SIVO_LUT_PF = 1;
constexpr uint8_t SIVO_LUT_GLOBAL = 2;
constexpr uint16_t SIVO_LUT_VSI_SIZE = 64;
constexpr uint16_t SIVO_LUT_GLOBAL_SIZE = 512;
constexpr uint16_t SIVO_LUT_PF_SIZE = 2048;
constexpr uint16_t SIVO_LUT_SMALL_SIZE = 128;

struct sivo_aq_get_set_rss_lut_params {
    uint16_t vsi_handle;
    uint16_t lut_size;
    uint8_t lut_type;
    uint8_t *lut;
    uint8_t global_lut_id;
};

// ---- Context packer and the receive-side contexts ---------------------------------
sivo_status sivo_set_ctx(sivo_hw *hw, const uint8_t *src_ctx, uint8_t *dest_ctx, const sivo_ctx_field *ce_info);
sivo_status sivo_unpack_ctx(const uint8_t *src_ctx, uint8_t *dest_ctx, const sivo_ctx_field *ce_info);
sivo_status sivo_write_rxq_context(sivo_hw *hw, sivo_rlan_ctx *rlan_ctx, uint32_t rxq_index);
sivo_status sivo_read_rxq_context(sivo_hw *hw, sivo_rlan_ctx *rlan_ctx, uint32_t rxq_index);
sivo_status sivo_clear_rxq_context(sivo_hw *hw, uint32_t rxq_index);
sivo_status sivo_write_cmpltnq_context(sivo_hw *hw, sivo_cmpltnq_ctx *ctx, uint32_t index);
sivo_status sivo_clear_cmpltnq_context(sivo_hw *hw, uint32_t index);
sivo_status sivo_write_txdrbell_context(sivo_hw *hw, sivo_txdrbell_ctx *ctx, uint32_t index);
sivo_status sivo_clear_txdrbell_context(sivo_hw *hw, uint32_t index);
extern const sivo_ctx_field sivo_rlan_ctx_info[];
extern const sivo_ctx_field sivo_tlan_ctx_info[];
extern const sivo_ctx_field sivo_cmpltnq_ctx_info[];
extern const sivo_ctx_field sivo_txdrbell_ctx_info[];

// ---- Transmit queues ------------------------------------------------------------------
uint16_t sivo_txq_grp_size(const uint8_t *group);
sivo_status sivo_aq_add_lan_txq(sivo_hw *hw, uint8_t num_qgrps, uint8_t *qg_list, uint16_t buf_size,
                                sivo_cmd_details *cd);
sivo_status sivo_aq_dis_lan_txq(sivo_hw *hw, uint8_t num_qgrps, uint8_t *qg_list, uint16_t buf_size,
                                uint8_t rst_src, uint16_t vmvf_num, sivo_cmd_details *cd);
sivo_status sivo_aq_opcode_0c32(sivo_hw *hw, uint8_t flags, uint8_t num_qs, uint8_t timeout, uint8_t *buf,
                                uint16_t buf_size, uint8_t *num_handled, uint32_t *value, sivo_cmd_details *cd);
sivo_lan_q_ctx *sivo_find_lan_q_ctx(sivo_hw *hw, uint16_t vsi_handle, uint8_t tc, uint16_t q_handle);
sivo_status sivo_enable_vsi_txq(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint16_t q_handle,
                                uint8_t num_qgrps, uint8_t *buf, uint16_t buf_size, sivo_cmd_details *cd);
sivo_status sivo_disable_vsi_txq(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint8_t num_queues,
                                 const uint16_t *q_handles, const uint16_t *q_ids, const uint32_t *q_teids,
                                 uint8_t rst_src, uint16_t vmvf_num, sivo_cmd_details *cd);
sivo_status sivo_cfg_vsi_lan(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc_bitmap, const uint16_t *max_lanqs);

// ---- RSS ----------------------------------------------------------------------------------
sivo_status sivo_aq_read_rss_key(sivo_hw *hw, uint16_t vsi_handle, uint8_t *keys);
sivo_status sivo_aq_write_rss_key(sivo_hw *hw, uint16_t vsi_handle, const uint8_t *keys);
sivo_status sivo_aq_read_rss_lut(sivo_hw *hw, sivo_aq_get_set_rss_lut_params *params);
sivo_status sivo_aq_write_rss_lut(sivo_hw *hw, sivo_aq_get_set_rss_lut_params *params);

// ---- Dumps and replay -----------------------------------------------------------------------
sivo_status sivo_dump_sched_topology(sivo_port_info *pi);
void sivo_dump_sched_node(sivo_hw *hw, struct sivo_sched_node *node);
void sivo_dump_port_sched_tree(sivo_port_info *pi);
sivo_status sivo_replay_vsi_cfg(sivo_hw *hw, uint16_t vsi_handle, uint8_t lport);
sivo_status sivo_replay_prepare(sivo_hw *hw, sivo_switch_info *sw);
void sivo_replay_finish(sivo_hw *hw);
