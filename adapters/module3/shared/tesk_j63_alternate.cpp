// The J63 alternate-structure commands: two address/value pairs in the
// descriptor's parameter bytes, no buffer.
#include "tesk_j63_alternate.h"

#include "kepadminq.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"

int32_t tesk_aci_alternate_write(tesk_hw *hw, uint32_t reg_addr0, uint32_t reg_val0, uint32_t reg_addr1,
                                 uint32_t reg_val1)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_ALTERNATE_WRITE);
    KepAdminQSetParameter32(&desc, TESK_ALTERNATE_PARAM_ADDRESS_A, reg_addr0);
    KepAdminQSetParameter32(&desc, TESK_ALTERNATE_PARAM_VALUE_A, reg_val0);
    KepAdminQSetParameter32(&desc, TESK_ALTERNATE_PARAM_ADDRESS_B, reg_addr1);
    KepAdminQSetParameter32(&desc, TESK_ALTERNATE_PARAM_VALUE_B, reg_val1);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_alternate_read(tesk_hw *hw, uint32_t reg_addr0, uint32_t *reg_val0, uint32_t reg_addr1,
                                uint32_t *reg_val1)
{
    TESK_DEBUG_ENTER();
    if (reg_val0 == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_ALTERNATE_READ);
    KepAdminQSetParameter32(&desc, TESK_ALTERNATE_PARAM_ADDRESS_A, reg_addr0);
    KepAdminQSetParameter32(&desc, TESK_ALTERNATE_PARAM_ADDRESS_B, reg_addr1);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status != TESK_SUCCESS) {
        return status;
    }
    *reg_val0 = KepAdminQGetParameter32(&desc, TESK_ALTERNATE_PARAM_VALUE_A);
    if (reg_val1 != nullptr) {
        *reg_val1 = KepAdminQGetParameter32(&desc, TESK_ALTERNATE_PARAM_VALUE_B);
    }
    return TESK_SUCCESS;
}

int32_t tesk_aci_alternate_write_done(tesk_hw *hw, uint8_t flags, bool *flag_out)
{
    TESK_DEBUG_ENTER();
    if (flag_out == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_ALTERNATE_WRITE_DONE);
    KepAdminQSetParameter8(&desc, 0, flags);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status == TESK_SUCCESS) {
        *flag_out = (KepAdminQGetParameter8(&desc, 0) & 0x2u) != 0;
    }
    return status;
}

int32_t tesk_aci_alternate_clear(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_ALTERNATE_CLEAR);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}
