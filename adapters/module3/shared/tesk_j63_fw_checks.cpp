// The J63 receive disable (a MAC operation), the checks of a firmware-log
// configuration, the J63 EEPROM parameters and the Shadow RAM access check.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j47_features.h"
#include "tesk_j63_fw.h"

void tesk_disable_rx_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr) {
        return;
    }
    tesk_disable_rx_through_firmware(hw, tesk_aci_disable_rx);
}

bool tesk_fwlog_valid_module_entries(const tesk_fwlog_module_entry *entries, uint16_t num_entries)
{
    if (entries == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Null tesk_fwlog_module_entry array\n", __func__);
        return false;
    }
    if (num_entries == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: num_entries must be non-zero\n", __func__);
        return false;
    }
    bool valid = true;
    for (uint32_t i = 0; i < num_entries; ++i) {
        if (entries[i].module_id > TESK_FWLOG_MAX_MODULE_ID) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid module_id %u, max valid module_id is %u\n", __func__,
                          static_cast<unsigned>(entries[i].module_id), TESK_FWLOG_MAX_MODULE_ID);
            valid = false;
        }
        if (entries[i].log_level > TESK_FWLOG_MAX_LOG_LEVEL) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid log_level %u, max valid log_level is %u\n", __func__,
                          static_cast<unsigned>(entries[i].log_level), TESK_FWLOG_MAX_LOG_LEVEL);
            valid = false;
        }
    }
    return valid;
}

bool tesk_fwlog_valid_cfg(const tesk_fwlog_cfg *cfg)
{
    if (cfg == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Null tesk_fwlog_cfg\n", __func__);
        return false;
    }
    if (cfg->log_resolution < TESK_FWLOG_MIN_RESOLUTION || cfg->log_resolution > TESK_FWLOG_MAX_RESOLUTION) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unsupported log_resolution %u, must be between %u and %u\n", __func__,
                      static_cast<unsigned>(cfg->log_resolution), TESK_FWLOG_MIN_RESOLUTION,
                      TESK_FWLOG_MAX_RESOLUTION);
        return false;
    }
    return tesk_fwlog_valid_module_entries(cfg->module_entries, TESK_FWLOG_MODULE_ENTRIES);
}

int32_t tesk_init_eeprom_params_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr) {
        return TESK_ERR_PARAM;
    }
    if (hw->eeprom.type != 0) {
        return TESK_SUCCESS;
    }
    hw->eeprom.type = TESK_EEPROM_TYPE_FLASH;
    const uint32_t gens = tesk_read_reg(hw, TESK_J63_GLNVM_GENS);
    const uint32_t shift = (gens & TESK_J63_GLNVM_GENS_SR_SIZE_MASK) >> TESK_J63_GLNVM_GENS_SR_SIZE_SHIFT;
    hw->eeprom.word_size = static_cast<uint16_t>(TESK_SR_WORDS_IN_1KB << shift);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Eeprom params: type = %d, size = %d\n", __func__,
                  static_cast<int>(hw->eeprom.type), static_cast<int>(hw->eeprom.word_size));
    return TESK_SUCCESS;
}

int32_t tesk_check_sr_access_params(tesk_hw *hw, uint32_t offset, uint16_t words)
{
    if (hw == nullptr) {
        return TESK_ERR_PARAM;
    }
    if (static_cast<uint64_t>(offset) + words > hw->eeprom.word_size) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM error: offset beyond SR lmt.\n", __func__);
        return TESK_ERR_PARAM;
    }
    if (words > TESK_SR_SECTOR_SIZE_IN_WORDS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM error: tried to access %d words, limit is %d.\n", __func__,
                      static_cast<int>(words), static_cast<int>(TESK_SR_SECTOR_SIZE_IN_WORDS));
        return TESK_ERR_PARAM;
    }
    if (words != 0 && offset / TESK_SR_SECTOR_SIZE_IN_WORDS != (offset + words - 1) / TESK_SR_SECTOR_SIZE_IN_WORDS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM error: cannot spread over two sectors.\n", __func__);
        return TESK_ERR_PARAM;
    }
    return TESK_SUCCESS;
}
