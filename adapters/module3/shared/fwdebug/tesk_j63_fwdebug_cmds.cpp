// The J63 debug-dump and firmware-log command wrappers of the shared code.
// Descriptor parameters are numbered from 0 (descriptor byte 16).
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_fwdebug.h"

namespace {
constexpr uint32_t kParam0 = 0;
constexpr uint32_t kParam1 = 1;
constexpr uint32_t kParam2 = 2;
constexpr uint32_t kParam4 = 4;
constexpr uint8_t kFlagBit = 0x01u;
constexpr uint8_t kMoreDataBit = 0x02u;
constexpr uint8_t kRegister = 1u;
constexpr uint8_t kUnregister = 0u;

// The register command: sets or clears the registered option on success.
int32_t Registration(tesk_hw *hw, uint8_t value, const char *caller)
{
    if (hw->fwlog_support_ena == 0) {
        return TESK_ERR_NOT_SUPPORTED_FW;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_FW_LOGS_REGISTER);
    KepAdminQSetParameter8(&desc, kParam0, value);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to %s firmware logging events over ARQ\n", caller,
                      value == kRegister ? "register for" : "unregister from");
        return status;
    }
    if (value == kRegister) {
        hw->fwlog_cfg.options |= TESK_FWLOG_OPTION_IS_REGISTERED;
    } else {
        hw->fwlog_cfg.options &= static_cast<uint16_t>(~TESK_FWLOG_OPTION_IS_REGISTERED);
    }
    return TESK_SUCCESS;
}
} // namespace

int32_t tesk_aci_get_fw_debug_dump(tesk_hw *hw, uint16_t cluster_id, uint16_t table_id, uint32_t start, void *buf,
                                   uint16_t buf_size, uint16_t *ret_len, uint16_t *next_cluster_id,
                                   uint16_t *next_table_id, uint32_t *next_start)
{
    TESK_DEBUG_ENTER();
    if (buf == nullptr || buf_size == 0) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_FW_DEBUG_DUMP);
    KepAdminQSetParameter16(&desc, kParam0, cluster_id);
    KepAdminQSetParameter16(&desc, kParam2, table_id);
    KepAdminQSetParameter32(&desc, kParam4, start);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, buf, buf_size);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (ret_len != nullptr) {
        *ret_len = KepAdminQGetDataLength(&desc);
    }
    if (next_cluster_id != nullptr) {
        *next_cluster_id = KepAdminQGetParameter16(&desc, kParam0);
    }
    if (next_table_id != nullptr) {
        *next_table_id = KepAdminQGetParameter16(&desc, kParam2);
    }
    if (next_start != nullptr) {
        *next_start = KepAdminQGetParameter32(&desc, kParam4);
    }
    return TESK_SUCCESS;
}

int32_t tesk_fwlog_set_support_ena(tesk_hw *hw)
{
    hw->fwlog_support_ena = 0;
    tesk_fwlog_cfg cfg;
    const int32_t status = tesk_aci_fwlog_get(hw, &cfg);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                      "%s: tesk_fwlog_get failed, FW logging is not supported on this version of FW, status %d\n",
                      __func__, status);
        return status;
    }
    hw->fwlog_support_ena = 1;
    return TESK_SUCCESS;
}

bool tesk_fwlog_supported(const tesk_hw *hw) { return hw->fwlog_support_ena != 0; }

int32_t tesk_fwlog_set_config(tesk_hw *hw, const tesk_fwlog_cfg *cfg)
{
    if (hw->fwlog_support_ena == 0) {
        return TESK_ERR_NOT_SUPPORTED_FW;
    }
    if (!tesk_fwlog_valid_cfg(cfg)) {
        return TESK_ERR_PARAM;
    }
    const int32_t status =
        tesk_aci_fwlog_set(hw, cfg->module_entries, TESK_FWLOG_MODULE_ENTRIES, cfg->options, cfg->log_resolution);
    if (status == TESK_SUCCESS) {
        hw->fwlog_cfg = *cfg;
    }
    return status;
}

int32_t tesk_fwlog_get_config(tesk_hw *hw, tesk_fwlog_cfg *cfg)
{
    if (hw->fwlog_support_ena == 0) {
        return TESK_ERR_NOT_SUPPORTED_FW;
    }
    if (cfg == nullptr) {
        return TESK_ERR_PARAM;
    }
    const int32_t status = tesk_aci_fwlog_get(hw, cfg);
    if (status == TESK_SUCCESS) {
        hw->fwlog_cfg = *cfg;
    }
    return status;
}

int32_t tesk_fwlog_register(tesk_hw *hw)
{
    return Registration(hw, kRegister, __func__);
}

int32_t tesk_fwlog_unregister(tesk_hw *hw)
{
    return Registration(hw, kUnregister, __func__);
}

int32_t tesk_aci_fwlog_get_data(tesk_hw *hw, bool flag, void *buf, uint16_t *len, uint8_t *more)
{
    TESK_DEBUG_ENTER();
    if (buf == nullptr || len == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_FW_LOGS_GET);
    KepAdminQSetParameter8(&desc, kParam0, flag ? kFlagBit : 0u);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, buf, *len);
    if (status != TESK_SUCCESS) {
        return status;
    }
    *len = KepAdminQGetDataLength(&desc);
    if (more != nullptr) {
        *more = (KepAdminQGetParameter8(&desc, kParam1) & kMoreDataBit) != 0 ? 1u : 0u;
    }
    return TESK_SUCCESS;
}

int32_t tesk_fwlog_acquire(tesk_hw *hw, bool flag, void *buf, uint16_t *len, uint8_t *more)
{
    if (hw->fwlog_support_ena == 0) {
        return TESK_ERR_NOT_SUPPORTED_FW;
    }
    const int32_t status = tesk_aci_fwlog_get_data(hw, flag, buf, len, more);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to obtain FW logs over ACI\n", __func__);
    }
    return status;
}

int32_t tesk_fwlog_clear(tesk_hw *hw, bool flag)
{
    if (hw->fwlog_support_ena == 0) {
        return TESK_ERR_NOT_SUPPORTED_FW;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_FW_LOGS_CLEAR);
    KepAdminQSetParameter8(&desc, kParam0, flag ? kFlagBit : 0u);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to clear FW log over ACI\n", __func__);
    }
    return status;
}
