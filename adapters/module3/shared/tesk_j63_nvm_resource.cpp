// The J63 NVM resource (resource 1 of the firmware's resource ownership),
// and the minimum security revisions of module 0x130 that are read and
// raised under it.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_fw.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_nvm_le.h"

namespace {
// The flash is in use (bit 6 of the NVM flash-access register); in blank
// mode there is no resource to take.
bool tesk_nvm_resource_exists(tesk_hw *hw)
{
    return (tesk_read_reg(hw, TESK_J63_NVM_FLASH_ACCESS) & TESK_J63_NVM_FLASH_ACCESS_ENABLED) != 0;
}
} // namespace

int32_t tesk_acquire_nvm(tesk_hw *hw, uint16_t access)
{
    TESK_DEBUG_ENTER();
    if (!tesk_nvm_resource_exists(hw)) {
        return TESK_SUCCESS;
    }
    return tesk_acquire_res(hw, TESK_NVM_RES_ID, access, TESK_NVM_RES_TIMEOUT_MS);
}

void tesk_release_nvm(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (!tesk_nvm_resource_exists(hw)) {
        return;
    }
    (void)tesk_release_res(hw, TESK_NVM_RES_ID);
}

int32_t tesk_get_nvm_minsrevs(tesk_hw *hw, tesk_minsrev_info *minsrevs)
{
    TESK_DEBUG_ENTER();
    if (minsrevs == nullptr) {
        return TESK_ERR_PARAM;
    }
    int32_t status = tesk_acquire_nvm(hw, TESK_NVM_RES_READ);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint8_t data[TESK_NVM_MINSREV_LENGTH] = {};
    status = tesk_aci_read_nvm(hw, TESK_NVM_MODULE_MINSREV, 0, sizeof(data), data, true, false);
    tesk_release_nvm(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint16_t validity = tesk_nvm_get_le16(data + TESK_NVM_MINSREV_VALIDITY);
    if ((validity & TESK_NVM_MINSREV_NVM_VALID) != 0) {
        minsrevs->nvm = tesk_nvm_get_le32(data + TESK_NVM_MINSREV_NVM);
        minsrevs->flags |= TESK_NVM_MINSREV_NVM_VALID;
    }
    if ((validity & TESK_NVM_MINSREV_OROM_VALID) != 0) {
        minsrevs->orom = tesk_nvm_get_le32(data + TESK_NVM_MINSREV_OROM);
        minsrevs->flags |= TESK_NVM_MINSREV_OROM_VALID;
    }
    return TESK_SUCCESS;
}

int32_t tesk_update_nvm_minsrevs(tesk_hw *hw, tesk_minsrev_info *minsrevs)
{
    TESK_DEBUG_ENTER();
    if (minsrevs == nullptr) {
        return TESK_ERR_PARAM;
    }
    if ((minsrevs->flags & (TESK_NVM_MINSREV_NVM_VALID | TESK_NVM_MINSREV_OROM_VALID)) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: At least one of NVM and OROM MinSrev must be valid", __func__);
        return TESK_ERR_PARAM;
    }
    int32_t status = tesk_acquire_nvm(hw, TESK_NVM_RES_WRITE);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint8_t data[TESK_NVM_MINSREV_LENGTH] = {};
    status = tesk_aci_read_nvm(hw, TESK_NVM_MODULE_MINSREV, 0, sizeof(data), data, true, false);
    if (status == TESK_SUCCESS) {
        uint16_t validity = tesk_nvm_get_le16(data + TESK_NVM_MINSREV_VALIDITY);
        if ((minsrevs->flags & TESK_NVM_MINSREV_NVM_VALID) != 0) {
            validity |= TESK_NVM_MINSREV_NVM_VALID;
            tesk_nvm_set_le32(data + TESK_NVM_MINSREV_NVM, minsrevs->nvm);
        }
        if ((minsrevs->flags & TESK_NVM_MINSREV_OROM_VALID) != 0) {
            validity |= TESK_NVM_MINSREV_OROM_VALID;
            tesk_nvm_set_le32(data + TESK_NVM_MINSREV_OROM, minsrevs->orom);
        }
        tesk_nvm_set_le16(data + TESK_NVM_MINSREV_VALIDITY, validity);
        status = tesk_aci_update_nvm(hw, TESK_NVM_MODULE_MINSREV, 0, sizeof(data), data, false,
                                     TESK_NVM_PRESERVED_FIELD_ARRAY_TLV);
    }
    if (status == TESK_SUCCESS) {
        status = tesk_nvm_write_activate(hw, 0, nullptr);
    }
    tesk_release_nvm(hw);
    return status;
}
