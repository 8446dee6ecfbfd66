// The J63 firmware's debug dump and firmware-log commands of the shared
// code: one chunk of the internal-state dump, and the log configuration,
// event registration, polled acquisition and clear.
#pragma once

#include <cstdint>

#include "tesk_j63_fw.h"
#include "tesk_type.h"

#define TESK_ACI_OPC_FW_DEBUG_DUMP 0xFF08u
#define TESK_ACI_OPC_FW_LOGS_REGISTER 0xFF31u
#define TESK_ACI_OPC_FW_LOGS_EVENT 0xFF33u
#define TESK_ACI_OPC_FW_LOGS_GET 0xFF34u
#define TESK_ACI_OPC_FW_LOGS_CLEAR 0xFF35u

// The answer of the dump: the end of a table, of a cluster's tables and of
// the clusters.
#define TESK_DEBUG_DUMP_END_OF_TABLE 0xFFFFFFFFu
#define TESK_DEBUG_DUMP_LAST_TABLE 0xFFFFu
#define TESK_DEBUG_DUMP_LAST_CLUSTER 0xFFFFu

// Firmware logging is not supported by this firmware.
#define TESK_ERR_NOT_SUPPORTED_FW (-45)

// One chunk of the dump at (cluster, table, start): the bytes written to
// buf (*ret_len) and the next position. A null buffer or a zero length is
// TESK_ERR_PARAM; the outs may be null.
int32_t tesk_aci_get_fw_debug_dump(tesk_hw *hw, uint16_t cluster_id, uint16_t table_id, uint32_t start, void *buf,
                                   uint16_t buf_size, uint16_t *ret_len, uint16_t *next_cluster_id,
                                   uint16_t *next_table_id, uint32_t *next_start);

// Firmware logging, gated by the support byte decided at initialisation.
int32_t tesk_fwlog_set_support_ena(tesk_hw *hw);
bool tesk_fwlog_supported(const tesk_hw *hw);
int32_t tesk_fwlog_set_config(tesk_hw *hw, const tesk_fwlog_cfg *cfg);
int32_t tesk_fwlog_get_config(tesk_hw *hw, tesk_fwlog_cfg *cfg);
int32_t tesk_fwlog_register(tesk_hw *hw);
int32_t tesk_fwlog_unregister(tesk_hw *hw);
// The polled log data: flag selects the log (bit 0 of parameter byte 0);
// *len in: capacity, out: bytes returned; *more (may be null): more waits.
int32_t tesk_aci_fwlog_get_data(tesk_hw *hw, bool flag, void *buf, uint16_t *len, uint8_t *more);
int32_t tesk_fwlog_acquire(tesk_hw *hw, bool flag, void *buf, uint16_t *len, uint8_t *more);
int32_t tesk_fwlog_clear(tesk_hw *hw, bool flag);
