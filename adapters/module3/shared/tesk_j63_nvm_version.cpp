// The version records of a J63 bank: the NVM version (from the bank's
// Shadow-RAM copy and the bank's own security revision) and the netlist's
// identification block.
#include <new>

#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_nvm_le.h"

namespace {
int32_t tesk_read_bank_word(tesk_hw *hw, uint32_t bank, uint16_t module, uint32_t offset, uint16_t *value)
{
    uint8_t bytes[2] = {0, 0};
    const int32_t status = tesk_read_flash_module(hw, bank, module, offset, bytes, sizeof(bytes));
    if (status == TESK_SUCCESS) {
        *value = tesk_nvm_get_le16(bytes);
    }
    return status;
}
} // namespace

int32_t tesk_get_nvm_ver_info(tesk_hw *hw, uint32_t bank, tesk_nvm_ver_info *nvm)
{
    uint16_t version = 0;
    int32_t status = tesk_read_nvm_bank_sr_word(hw, bank, TESK_SR_NVM_DEV_STARTER_VER, &version);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read DEV starter version.\n", __func__);
        return status;
    }
    uint16_t eetrack_lo = 0;
    status = tesk_read_nvm_bank_sr_word(hw, bank, TESK_SR_NVM_EETRACK_LO, &eetrack_lo);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read EETRACK lo.\n", __func__);
        return status;
    }
    uint16_t eetrack_hi = 0;
    status = tesk_read_nvm_bank_sr_word(hw, bank, TESK_SR_NVM_EETRACK_HI, &eetrack_hi);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read EETRACK hi.\n", __func__);
        return status;
    }
    uint16_t srev_lo = 0;
    uint16_t srev_hi = 0;
    status = tesk_read_bank_word(hw, bank, TESK_NVM_MODULE_NVM_BANK, TESK_NVM_BANK_SREV_LOW, &srev_lo);
    if (status == TESK_SUCCESS) {
        status = tesk_read_bank_word(hw, bank, TESK_NVM_MODULE_NVM_BANK, TESK_NVM_BANK_SREV_HIGH, &srev_hi);
    }
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read NVM security revision.\n", __func__);
        return status;
    }
    nvm->major = static_cast<uint8_t>((version & TESK_NVM_VER_MAJOR_MASK) >> TESK_NVM_VER_MAJOR_SHIFT);
    nvm->minor = static_cast<uint8_t>(version & TESK_NVM_VER_MINOR_MASK);
    nvm->eetrack = static_cast<uint32_t>(eetrack_lo) | (static_cast<uint32_t>(eetrack_hi) << 16);
    nvm->srev = static_cast<uint32_t>(srev_lo) | (static_cast<uint32_t>(srev_hi) << 16);
    return TESK_SUCCESS;
}

int32_t tesk_get_active_nvm_ver(tesk_hw *hw, tesk_nvm_ver_info *nvm)
{
    return tesk_get_nvm_ver_info(hw, TESK_NVM_ACTIVE_BANK, nvm);
}

int32_t tesk_get_inactive_nvm_ver(tesk_hw *hw, tesk_nvm_ver_info *nvm)
{
    return tesk_get_nvm_ver_info(hw, TESK_NVM_INACTIVE_BANK, nvm);
}

int32_t tesk_get_netlist_info(tesk_hw *hw, uint32_t bank, tesk_netlist_info *netlist)
{
    uint16_t module_id = 0;
    int32_t status =
        tesk_read_bank_word(hw, bank, TESK_NVM_MODULE_NETLIST_BANK, TESK_NETLIST_MODULE_ID_OFFSET, &module_id);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (module_id != TESK_NETLIST_LINK_TOPO_MOD_ID) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Expected netlist module_id\n", __func__);
        return TESK_ERR_NVM_NETLIST_UNEXPECTED;
    }
    uint16_t length = 0;
    status = tesk_read_bank_word(hw, bank, TESK_NVM_MODULE_NETLIST_BANK, TESK_NETLIST_LENGTH_OFFSET, &length);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (length < TESK_NETLIST_MIN_LENGTH) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Netlist Link Topology module too small.\n", __func__);
        return TESK_ERR_NVM_NETLIST_UNEXPECTED;
    }
    uint16_t node_count = 0;
    status = tesk_read_bank_word(hw, bank, TESK_NVM_MODULE_NETLIST_BANK, TESK_NETLIST_NODE_COUNT_OFFSET, &node_count);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint32_t nodes = node_count & TESK_NETLIST_NODE_COUNT_MASK;
    uint8_t *block = new (std::nothrow) uint8_t[TESK_NETLIST_ID_BLOCK_SIZE];
    if (block == nullptr) {
        return TESK_ERR_NVM_NETLIST_NO_MEMORY;
    }
    const uint32_t block_offset = TESK_NETLIST_ID_BLOCK_NODE_BYTES * nodes + TESK_NETLIST_ID_BLOCK_BASE;
    status = tesk_read_flash_module(hw, bank, TESK_NVM_MODULE_NETLIST_BANK, block_offset, block,
                                    TESK_NETLIST_ID_BLOCK_SIZE);
    if (status == TESK_SUCCESS) {
        netlist->major = tesk_nvm_get_le32(block + TESK_NETLIST_ID_MAJOR);
        netlist->minor = tesk_nvm_get_le32(block + TESK_NETLIST_ID_MINOR);
        netlist->type = tesk_nvm_get_le32(block + TESK_NETLIST_ID_TYPE);
        netlist->rev = tesk_nvm_get_le32(block + TESK_NETLIST_ID_REV);
        netlist->hash = tesk_nvm_get_le32(block + TESK_NETLIST_ID_HASH);
        netlist->cust_ver = tesk_nvm_get_le16(block + TESK_NETLIST_ID_CUST_VER);
    }
    delete[] block;
    return status;
}

int32_t tesk_get_inactive_netlist_ver(tesk_hw *hw, tesk_netlist_info *netlist)
{
    return tesk_get_netlist_info(hw, TESK_NVM_INACTIVE_BANK, netlist);
}
