// The preserved field array of the 100-gigabit shadow RAM: the TLV walk and
// the part-number (PBA) string read from its PBA block.
#include "sivo_debug.h"
#include "sivo_nvm.h"
#include "sivo_osdep.h"

sivo_status sivo_get_pfa_module_tlv(sivo_hw *hw, uint16_t *module_tlv, uint16_t *module_tlv_len, uint16_t module_type)
{
    uint16_t pfa_ptr = 0;
    sivo_status status = sivo_read_sr_word(hw, SIVO_SR_PFA_PTR, &pfa_ptr);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Preserved Field Array pointer.\n");
        return status;
    }
    uint16_t pfa_len = 0;
    status = sivo_read_sr_word(hw, pfa_ptr, &pfa_len);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read PFA length.\n");
        return status;
    }
    const uint32_t end = static_cast<uint32_t>(pfa_ptr) + pfa_len - 1;
    if (static_cast<uint32_t>(pfa_ptr) + pfa_len < 1 || end > 0xFFFF) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "PFA starts at offset %u. PFA length of %u caused 16-bit arithmetic overflow.\n",
                         pfa_ptr, pfa_len);
        return SIVO_ERR_INVAL_SIZE;
    }
    uint32_t next_tlv = static_cast<uint32_t>(pfa_ptr) + 1;
    while (next_tlv < end) {
        uint16_t tlv_sub_module_type = 0;
        if (sivo_read_sr_word(hw, static_cast<uint16_t>(next_tlv), &tlv_sub_module_type) != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read TLV type.\n");
            return SIVO_ERR_DOES_NOT_EXIST;
        }
        uint16_t tlv_len = 0;
        if (sivo_read_sr_word(hw, static_cast<uint16_t>(next_tlv + 1), &tlv_len) != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read TLV length.\n");
            return SIVO_ERR_DOES_NOT_EXIST;
        }
        if (tlv_sub_module_type == module_type) {
            if (tlv_len == 0) {
                return SIVO_ERR_INVAL_SIZE;
            }
            *module_tlv = static_cast<uint16_t>(next_tlv);
            *module_tlv_len = tlv_len;
            return SIVO_SUCCESS;
        }
        const uint32_t following = next_tlv + tlv_len + 2;
        if (next_tlv > 0xFFFD || following > 0xFFFF) {
            sivo_debug_print(hw, SIVO_DBG_NVM,
                             "TLV of type %u and length 0x%04x caused 16-bit arithmetic overflow. The PFA starts at "
                             "0x%04x and has length of 0x%04x\n",
                             tlv_sub_module_type, tlv_len, pfa_ptr, pfa_len);
            return SIVO_ERR_INVAL_SIZE;
        }
        next_tlv = following;
    }
    return SIVO_ERR_DOES_NOT_EXIST;
}

sivo_status sivo_read_pba_string(sivo_hw *hw, uint8_t *pba_num, uint32_t pba_num_size)
{
    uint16_t pba_tlv = 0;
    uint16_t pba_tlv_len = 0;
    sivo_status status = sivo_get_pfa_module_tlv(hw, &pba_tlv, &pba_tlv_len, SIVO_SR_PBA_BLOCK_PTR);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read PBA Block TLV.\n");
        return status;
    }
    uint16_t pba_size = 0;
    status = sivo_read_sr_word(hw, static_cast<uint16_t>(pba_tlv + 2), &pba_size);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read PBA Section size.\n");
        return status;
    }
    if (pba_tlv_len < pba_size) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Invalid PBA Block TLV size.\n");
        return SIVO_ERR_INVAL_SIZE;
    }
    // The section size counts itself.
    const uint32_t words = pba_size ? pba_size - 1u : 0u;
    if (pba_num == nullptr || pba_num_size < 2 * words + 1) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "Buffer too small for PBA data.\n");
        return SIVO_ERR_PARAM;
    }
    for (uint32_t i = 0; i < words; i++) {
        uint16_t pba_word = 0;
        status = sivo_read_sr_word(hw, static_cast<uint16_t>(pba_tlv + 3 + i), &pba_word);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_NVM, "Failed to read PBA Block word %d.\n", i);
            return status;
        }
        pba_num[2 * i] = static_cast<uint8_t>(pba_word >> 8);
        pba_num[2 * i + 1] = static_cast<uint8_t>(pba_word & 0xFF);
    }
    pba_num[2 * words] = 0;
    return SIVO_SUCCESS;
}
