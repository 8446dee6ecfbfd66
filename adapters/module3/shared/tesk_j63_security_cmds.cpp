// The J63 fuse command wrappers: one descriptor each, sent through
// tesk_aci_send_cmd.
#include "tesk_j63_security_cmds.h"

#include "tesk_common.h"
#include "tesk_j63_aci.h"

int32_t tesk_aci_program_fuse_bits(tesk_hw *hw, uint32_t fuse_address, bool flag, const void *data, uint16_t length)
{
    TESK_DEBUG_ENTER();
    if (data == nullptr || length == 0) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_PROGRAM_FUSE_BITS);
    KepAdminQSetFlags(&desc, KepAdminQGetFlags(&desc) | TESK_ACI_FLAG_RD);
    KepAdminQSetParameter32(&desc, TESK_FUSE_PARAM_ADDRESS, fuse_address);
    KepAdminQSetParameter8(&desc, TESK_FUSE_PARAM_FLAGS, flag ? TESK_FUSE_FLAG_SET : 0u);
    // The send path takes a writable buffer; the data is only read from it.
    return tesk_aci_send_cmd(hw, &desc, const_cast<void *>(data), length);
}

int32_t tesk_aci_read_fuse_bits(tesk_hw *hw, uint32_t fuse_address, bool *flag1, bool *flag2, uint16_t *value,
                                void *data, uint16_t length)
{
    TESK_DEBUG_ENTER();
    if (data == nullptr || length == 0) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_READ_FUSE_BITS);
    KepAdminQSetParameter32(&desc, TESK_FUSE_PARAM_ADDRESS, fuse_address);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, data, length);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint8_t flags = KepAdminQGetParameter8(&desc, TESK_FUSE_PARAM_FLAGS);
    if (flag1 != nullptr) {
        *flag1 = (flags & TESK_FUSE_ANSWER_FLAG1) != 0;
    }
    if (flag2 != nullptr) {
        *flag2 = (flags & TESK_FUSE_ANSWER_FLAG2) != 0;
    }
    if (value != nullptr) {
        *value = KepAdminQGetParameter16(&desc, TESK_FUSE_PARAM_VALUE);
    }
    return TESK_SUCCESS;
}
