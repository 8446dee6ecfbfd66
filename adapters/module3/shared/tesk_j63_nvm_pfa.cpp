// The Preserved Field Array of the J63 Shadow RAM: the walk over its TLVs
// (type word, length word, length words of value) and the part-number
// (PBA) string kept in TLV 0x16.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_nvm.h"

int32_t tesk_get_pfa_module_tlv(tesk_hw *hw, uint16_t *module_tlv, uint16_t *module_tlv_len, uint16_t module_type)
{
    TESK_DEBUG_ENTER();
    uint16_t pfa_ptr = 0;
    int32_t status = tesk_read_ee_aci_J63(hw, TESK_SR_PFA_PTR, &pfa_ptr);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Preserved Field Array pointer.\n", __func__);
        return status;
    }
    uint16_t pfa_len = 0;
    status = tesk_read_ee_aci_J63(hw, pfa_ptr, &pfa_len);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read PFA length.\n", __func__);
        return status;
    }
    // The end of the array in 16-bit word offsets. The walk position is
    // kept wider so that a TLV length that would wrap the 16-bit offset
    // ends the walk instead of starting it over.
    const uint16_t pfa_end = static_cast<uint16_t>(pfa_ptr + pfa_len);
    uint32_t next_tlv = static_cast<uint32_t>(pfa_ptr) + 1u;
    while (next_tlv < pfa_end) {
        uint16_t tlv_type = 0;
        status = tesk_read_ee_aci_J63(hw, static_cast<uint16_t>(next_tlv), &tlv_type);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read TLV type.\n", __func__);
            return status;
        }
        uint16_t tlv_len = 0;
        status = tesk_read_ee_aci_J63(hw, static_cast<uint16_t>(next_tlv + 1u), &tlv_len);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read TLV length.\n", __func__);
            return status;
        }
        if (tlv_type == module_type) {
            if (tlv_len == 0) {
                return TESK_ERR_NVM_TLV_INVALID;
            }
            *module_tlv = static_cast<uint16_t>(next_tlv);
            *module_tlv_len = tlv_len;
            return TESK_SUCCESS;
        }
        next_tlv += static_cast<uint32_t>(tlv_len) + 2u;
    }
    return TESK_ERR_NVM_TLV_NOT_FOUND;
}

int32_t tesk_read_pba_string_J63(tesk_hw *hw, uint8_t *pba_num, uint32_t pba_num_size)
{
    if (pba_num == nullptr) {
        return TESK_ERR_PARAM;
    }
    uint16_t pba_tlv = 0;
    uint16_t pba_tlv_len = 0;
    int32_t status = tesk_get_pfa_module_tlv(hw, &pba_tlv, &pba_tlv_len, TESK_SR_PBA_BLOCK_TLV);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read PBA Block TLV.\n", __func__);
        return status;
    }
    // The block: a size word s counting itself, then s - 1 words of two
    // characters each, high byte first.
    uint16_t pba_size = 0;
    status = tesk_read_ee_aci_J63(hw, static_cast<uint16_t>(pba_tlv + 2u), &pba_size);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read PBA Section size.\n", __func__);
        return status;
    }
    // A size of 0 cannot count its own word: the block is as bad as one
    // larger than its TLV.
    if (pba_size > pba_tlv_len || pba_size == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid PBA Block TLV size.\n", __func__);
        return TESK_ERR_NVM_TLV_INVALID;
    }
    const uint32_t string_words = pba_size - 1u;
    if (pba_num_size < 2u * string_words + 1u) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Buffer too small for PBA data.\n", __func__);
        return TESK_ERR_PARAM;
    }
    for (uint32_t k = 0; k < string_words; k++) {
        uint16_t word = 0;
        status = tesk_read_ee_aci_J63(hw, static_cast<uint16_t>(pba_tlv + 3u + k), &word);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read PBA Block word %d.\n", __func__,
                          static_cast<int>(k));
            return status;
        }
        pba_num[2u * k] = static_cast<uint8_t>(word >> 8);
        pba_num[2u * k + 1u] = static_cast<uint8_t>(word & 0xFFu);
    }
    pba_num[2u * string_words] = 0;
    return TESK_SUCCESS;
}
