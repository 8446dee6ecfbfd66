// The J63 NVM command wrappers, opcodes 0x0701 to 0x0709: each fills one
// descriptor (parameter bytes little-endian) and sends it through
// tesk_aci_send_cmd, which retries a busy firmware.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_nvm_le.h"

namespace {
// The parameters a read and a write share: the 24-bit offset, the command
// flags, the module and the length.
void SetNvmAccessParameters(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t offset, uint8_t cmd_flags, uint16_t module_typeid,
                            uint16_t length)
{
    KepAdminQSetParameter16(desc, TESK_NVM_PARAM_OFFSET_LOW, static_cast<uint16_t>(offset & 0xFFFFu));
    KepAdminQSetParameter8(desc, TESK_NVM_PARAM_OFFSET_HIGH, static_cast<uint8_t>((offset >> 16) & 0xFFu));
    KepAdminQSetParameter8(desc, TESK_NVM_PARAM_CMD_FLAGS, cmd_flags);
    KepAdminQSetParameter16(desc, TESK_NVM_PARAM_MODULE_TYPE, module_typeid);
    KepAdminQSetParameter16(desc, TESK_NVM_PARAM_LENGTH, length);
}
} // namespace

int32_t tesk_aci_read_nvm(tesk_hw *hw, uint16_t module_typeid, uint32_t offset, uint16_t length, void *data,
                          bool last_command, bool read_shadow_ram)
{
    TESK_DEBUG_ENTER();
    if (offset > TESK_NVM_MAX_OFFSET) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_NVM_READ);
    uint8_t cmd_flags = 0;
    // A read of the flat NVM that is not a Shadow-RAM read goes to the
    // flash itself.
    if (!read_shadow_ram && module_typeid == TESK_NVM_MODULE_FLAT) {
        cmd_flags |= TESK_NVM_FLASH_ONLY;
    }
    if (last_command) {
        cmd_flags |= TESK_NVM_LAST_CMD;
    }
    SetNvmAccessParameters(&desc, offset, cmd_flags, module_typeid, length);
    return tesk_aci_send_cmd(hw, &desc, data, length);
}

int32_t tesk_aci_erase_nvm(tesk_hw *hw, uint16_t module_typeid)
{
    TESK_DEBUG_ENTER();
    // The module's length is the Shadow-RAM word after its pointer word.
    uint8_t length_bytes[2] = {0, 0};
    const uint32_t length_offset = 2u * module_typeid + 2u;
    int32_t status = tesk_aci_read_nvm(hw, TESK_NVM_MODULE_FLAT, length_offset, sizeof(length_bytes), length_bytes,
                                       true, true);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint16_t length = tesk_nvm_get_le16(length_bytes);
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_NVM_ERASE);
    KepAdminQSetParameter16(&desc, TESK_NVM_PARAM_MODULE_TYPE, module_typeid);
    KepAdminQSetParameter16(&desc, TESK_NVM_PARAM_LENGTH, length);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_update_nvm(tesk_hw *hw, uint16_t module_typeid, uint32_t offset, uint16_t length, void *data,
                            bool last_command, uint8_t command_flags)
{
    TESK_DEBUG_ENTER();
    if ((offset & 0xFF000000u) != 0) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_NVM_WRITE);
    KepAdminQSetFlags(&desc, KepAdminQGetFlags(&desc) | TESK_ACI_FLAG_RD);
    uint8_t cmd_flags = command_flags;
    if (last_command) {
        cmd_flags |= TESK_NVM_LAST_CMD;
    }
    SetNvmAccessParameters(&desc, offset, cmd_flags, module_typeid, length);
    return tesk_aci_send_cmd(hw, &desc, data, length);
}

int32_t tesk_aci_read_nvm_cfg(tesk_hw *hw, uint8_t cmd_flags, uint16_t field_id, void *data, uint16_t buf_size,
                              uint16_t *elem_count)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_NVM_CFG_READ);
    KepAdminQSetParameter8(&desc, TESK_NVM_CFG_PARAM_FLAGS, cmd_flags);
    KepAdminQSetParameter16(&desc, TESK_NVM_CFG_PARAM_FIELD_ID, field_id);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, data, buf_size);
    if (status == TESK_SUCCESS && elem_count != nullptr) {
        *elem_count = KepAdminQGetParameter16(&desc, TESK_NVM_CFG_PARAM_COUNT);
    }
    return status;
}

int32_t tesk_aci_write_nvm_cfg(tesk_hw *hw, uint8_t cmd_flags, void *data, uint16_t buf_size, uint16_t elem_count)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_NVM_CFG_WRITE);
    KepAdminQSetFlags(&desc, KepAdminQGetFlags(&desc) | TESK_ACI_FLAG_RD);
    KepAdminQSetParameter8(&desc, TESK_NVM_CFG_PARAM_FLAGS, cmd_flags);
    KepAdminQSetParameter16(&desc, TESK_NVM_CFG_PARAM_COUNT, elem_count);
    return tesk_aci_send_cmd(hw, &desc, data, buf_size);
}

namespace {
// 0x0706 with one operation; the answered descriptor comes back.
int32_t tesk_nvm_checksum_cmd(tesk_hw *hw, uint8_t operation, KEP_ADMINQ_DESCRIPTOR *desc)
{
    tesk_aci_init_direct_desc(desc, TESK_ACI_OPC_NVM_CHECKSUM);
    KepAdminQSetParameter8(desc, TESK_NVM_CHECKSUM_PARAM_FLAGS, operation);
    return tesk_aci_send_cmd(hw, desc, nullptr, 0);
}
} // namespace

int32_t tesk_nvm_validate_checksum(tesk_hw *hw)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    const int32_t status = tesk_nvm_checksum_cmd(hw, TESK_NVM_CHECKSUM_VERIFY, &desc);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (KepAdminQGetParameter16(&desc, TESK_NVM_CHECKSUM_PARAM_RESULT) != TESK_NVM_CHECKSUM_CORRECT) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid Shadow Ram checksum\n", __func__);
        return TESK_ERR_NVM_CHECKSUM;
    }
    return TESK_SUCCESS;
}

int32_t tesk_nvm_recalculate_checksum(tesk_hw *hw)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    return tesk_nvm_checksum_cmd(hw, TESK_NVM_CHECKSUM_RECALC, &desc);
}

int32_t tesk_nvm_write_activate(tesk_hw *hw, uint16_t cmd_flags, uint8_t *response_flags)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_NVM_WRITE_ACTIVATE);
    KepAdminQSetParameter8(&desc, TESK_NVM_ACTIVATE_PARAM_FLAGS_HIGH, static_cast<uint8_t>(cmd_flags >> 8));
    KepAdminQSetParameter8(&desc, TESK_NVM_ACTIVATE_PARAM_FLAGS_LOW, static_cast<uint8_t>(cmd_flags & 0xFFu));
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status == TESK_SUCCESS && response_flags != nullptr) {
        *response_flags = KepAdminQGetParameter8(&desc, TESK_NVM_ACTIVATE_PARAM_RESPONSE);
    }
    return status;
}

int32_t tesk_update_eeprom_checksum_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->eeprom.type == 0) {
        const int32_t status = tesk_init_eeprom_params(hw);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    int32_t status = tesk_nvm_recalculate_checksum(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_nvm_write_activate(hw, TESK_NVM_ACTIVATE_SR_CHECKSUM_UPDATE, nullptr);
    return status;
}

int32_t tesk_nvm_save_factory_settings(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_NVM_SAVE_FACTORY_SETTINGS);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_nvm_update_empr(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_NVM_UPDATE_EMPR);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}
