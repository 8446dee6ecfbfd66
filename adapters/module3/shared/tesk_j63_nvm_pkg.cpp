// The J63 NVM commands of a package update and of the sanitize: package
// data (0x070A), the component table (0x070B) and the sanitize (0x070C)
// with the clean operation's answer rules.
#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_nvm.h"

int32_t tesk_nvm_set_pkg_data(tesk_hw *hw, bool del_pkg_data_flag, uint8_t *data, uint16_t length)
{
    TESK_DEBUG_ENTER();
    if (length != 0 && data == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_NVM_PKG_DATA);
    KepAdminQSetFlags(&desc, KepAdminQGetFlags(&desc) | TESK_ACI_FLAG_RD);
    if (del_pkg_data_flag) {
        KepAdminQSetParameter8(&desc, TESK_NVM_PKG_PARAM_FLAGS, TESK_NVM_PKG_DELETE);
    }
    return tesk_aci_send_cmd(hw, &desc, data, length);
}

int32_t tesk_nvm_pass_component_tbl(tesk_hw *hw, uint8_t *data, uint16_t length, uint8_t transfer_flag,
                                    uint8_t *comp_response, uint8_t *comp_response_code)
{
    TESK_DEBUG_ENTER();
    if (data == nullptr || comp_response == nullptr || comp_response_code == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_NVM_PASS_COMPONENT_TBL);
    KepAdminQSetFlags(&desc, KepAdminQGetFlags(&desc) | TESK_ACI_FLAG_RD);
    KepAdminQSetParameter8(&desc, TESK_NVM_COMP_PARAM_TRANSFER_FLAG, transfer_flag);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, data, length);
    if (status == TESK_SUCCESS) {
        *comp_response = KepAdminQGetParameter8(&desc, TESK_NVM_COMP_PARAM_RESPONSE);
        *comp_response_code = KepAdminQGetParameter8(&desc, TESK_NVM_COMP_PARAM_RESPONSE_CODE);
    }
    return status;
}

int32_t tesk_nvm_sanitize(tesk_hw *hw, uint8_t cmd_flags, uint8_t *values)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_NVM_SANITIZE);
    KepAdminQSetParameter8(&desc, TESK_NVM_SANITIZE_PARAM_OPERATION, cmd_flags);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    // The status byte is what the firmware last wrote, also after a failure.
    if (values != nullptr) {
        *values = KepAdminQGetParameter8(&desc, TESK_NVM_SANITIZE_PARAM_STATUS);
    }
    return status;
}

int32_t tesk_nvm_sanitize_clean(tesk_hw *hw)
{
    uint8_t values = 0;
    const int32_t status = tesk_nvm_sanitize(hw, TESK_NVM_SANITIZE_CLEAN, &values);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // Done bits: the clean (bit 0) or the factory clean (bit 2) ran; each
    // that ran must also report its success bit.
    const bool clean_done = (values & TESK_NVM_SANITIZE_CLEAN_DONE) != 0;
    const bool factory_done = (values & TESK_NVM_SANITIZE_FACTORY_DONE) != 0;
    if (!clean_done && !factory_done) {
        return TESK_ERR_ACI_ERROR;
    }
    if (clean_done && (values & TESK_NVM_SANITIZE_CLEAN_SUCCESS) == 0) {
        return TESK_ERR_ACI_ERROR;
    }
    if (factory_done && (values & TESK_NVM_SANITIZE_FACTORY_SUCCESS) == 0) {
        return TESK_ERR_ACI_ERROR;
    }
    return TESK_SUCCESS;
}
