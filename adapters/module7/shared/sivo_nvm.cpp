// The NVM admin commands of the 100-gigabit shared code and what is built
// directly on them: flat reads split at 4 KB sectors, shadow-RAM words and
// buffers, shadow-RAM writes within one sector, the NVM ownership lock, the
// checksums, write-activate, the minimum security revisions, factory
// settings, package data, the component table, sanitization and the SPDM
// commands.
#include "sivo_nvm.h"

#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"

namespace {
constexpr uint32_t kNvmLockTimeoutMs = 180000;
constexpr uint32_t kNvmLockTimeoutSlowPlatformMs = 360000;
constexpr uint32_t kMinsrevRecordSize = 12;
constexpr uint16_t kSrSumChunkWords = SIVO_SR_SECTOR_SIZE_IN_WORDS;

// A command of the NVM family with no buffer, sent as is.
sivo_status sivo_nvm_send_plain(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc)
{
    return sivo_aq_send_cmd(hw, desc, nullptr, 0, nullptr);
}
} // namespace

sivo_status sivo_aq_read_nvm(sivo_hw *hw, uint16_t module_typeid, uint32_t offset, uint16_t length, void *data,
                             bool last_command, bool read_shadow_ram, sivo_cmd_details *cd)
{
    if (offset > SIVO_AQC_NVM_MAX_OFFSET) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_READ);
    uint8_t cmd_flags = 0;
    if (!read_shadow_ram && module_typeid == SIVO_SR_MODULE_START) {
        cmd_flags |= SIVO_AQC_NVM_FLASH_ONLY;
    }
    if (last_command) {
        cmd_flags |= SIVO_AQC_NVM_LAST_CMD;
    }
    sivo_desc_set16(&desc, 16, static_cast<uint16_t>(offset & 0xFFFF));
    sivo_desc_set8(&desc, 18, static_cast<uint8_t>((offset >> 16) & 0xFF));
    sivo_desc_set8(&desc, 19, cmd_flags);
    sivo_desc_set16(&desc, 20, module_typeid);
    sivo_desc_set16(&desc, 22, length);
    return sivo_aq_send_cmd(hw, &desc, data, length, cd);
}

sivo_status sivo_read_flat_nvm(sivo_hw *hw, uint32_t offset, uint32_t *length, uint8_t *data, bool read_shadow_ram)
{
    const uint32_t inlen = *length;
    *length = 0;
    if (read_shadow_ram && offset + inlen > 2u * hw->flash.sr_words) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "NVM error: requested data is beyond Shadow RAM limit\n");
        return SIVO_ERR_PARAM;
    }
    uint32_t bytes_read = 0;
    while (bytes_read < inlen) {
        const uint32_t sector_room = SIVO_AQ_MAX_BUF_LEN - (offset % SIVO_AQ_MAX_BUF_LEN);
        const uint32_t wanted = inlen - bytes_read;
        const uint32_t chunk = sector_room < wanted ? sector_room : wanted;
        const bool last_cmd = bytes_read + chunk >= inlen;
        const sivo_status status = sivo_aq_read_nvm(hw, SIVO_SR_MODULE_START, offset, static_cast<uint16_t>(chunk),
                                                    data + bytes_read, last_cmd, read_shadow_ram, nullptr);
        if (status != SIVO_SUCCESS) {
            *length = bytes_read;
            return status;
        }
        bytes_read += chunk;
        offset += chunk;
    }
    *length = bytes_read;
    return SIVO_SUCCESS;
}

sivo_status sivo_aq_update_nvm(sivo_hw *hw, uint16_t module_typeid, uint32_t offset, uint16_t length, void *data,
                               bool last_command, uint8_t command_flags, sivo_cmd_details *cd)
{
    if ((offset & 0xFF000000u) != 0) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_WRITE);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set16(&desc, 16, static_cast<uint16_t>(offset & 0xFFFF));
    sivo_desc_set8(&desc, 18, static_cast<uint8_t>((offset >> 16) & 0xFF));
    sivo_desc_set8(&desc, 19, static_cast<uint8_t>(command_flags | (last_command ? SIVO_AQC_NVM_LAST_CMD : 0)));
    sivo_desc_set16(&desc, 20, module_typeid);
    sivo_desc_set16(&desc, 22, length);
    return sivo_aq_send_cmd(hw, &desc, data, length, cd);
}

sivo_status sivo_aq_erase_nvm(sivo_hw *hw, uint16_t module_typeid, sivo_cmd_details *cd)
{
    // The module's length word follows its pointer word in the shadow RAM.
    uint8_t len_bytes[2] = {};
    sivo_status status = sivo_aq_read_nvm(hw, SIVO_SR_MODULE_START, 2u * module_typeid + 2, sizeof(len_bytes),
                                          len_bytes, true, true, nullptr);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_ERASE);
    sivo_desc_set16(&desc, 20, module_typeid);
    sivo_desc_set16(&desc, 22, KepGetLe16(len_bytes));
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
}

sivo_status sivo_aq_read_nvm_cfg(sivo_hw *hw, uint8_t cmd_flags, uint16_t field_id, void *data, uint16_t buf_size,
                                 uint16_t *elem_count, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_CFG_READ);
    sivo_desc_set8(&desc, 16, cmd_flags);
    sivo_desc_set16(&desc, 20, field_id);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, data, buf_size, cd);
    if (status == SIVO_SUCCESS && elem_count != nullptr) {
        *elem_count = sivo_desc_get16(&desc, 18);
    }
    return status;
}

sivo_status sivo_aq_write_nvm_cfg(sivo_hw *hw, uint8_t cmd_flags, void *data, uint16_t buf_size, uint16_t elem_count,
                                  sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_CFG_WRITE);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set8(&desc, 16, cmd_flags);
    sivo_desc_set16(&desc, 18, elem_count);
    return sivo_aq_send_cmd(hw, &desc, data, buf_size, cd);
}

// ---- Shadow RAM ----------------------------------------------------------------

sivo_status sivo_read_sr_word_aq(sivo_hw *hw, uint16_t offset, uint16_t *data)
{
    uint8_t bytes[2] = {};
    uint32_t length = sizeof(bytes);
    const sivo_status status = sivo_read_flat_nvm(hw, 2u * offset, &length, bytes, true);
    if (status == SIVO_SUCCESS) {
        *data = KepGetLe16(bytes);
    }
    return status;
}

sivo_status sivo_read_sr_buf_aq(sivo_hw *hw, uint16_t offset, uint16_t *words, uint16_t *data)
{
    uint32_t bytes = 2u * *words;
    uint8_t *raw = reinterpret_cast<uint8_t *>(data);
    const sivo_status status = sivo_read_flat_nvm(hw, 2u * offset, &bytes, raw, true);
    *words = static_cast<uint16_t>(bytes / 2);
    for (uint32_t i = 0; i < *words; i++) {
        data[i] = KepGetLe16(raw + 2 * i);
    }
    return status;
}

sivo_status sivo_read_sr_word(sivo_hw *hw, uint16_t offset, uint16_t *data)
{
    sivo_status status = sivo_acquire_nvm(hw, SIVO_RES_READ);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = sivo_read_sr_word_aq(hw, offset, data);
    sivo_release_nvm(hw);
    return status;
}

sivo_status sivo_read_sr_buf(sivo_hw *hw, uint16_t offset, uint16_t *words, uint16_t *data)
{
    sivo_status status = sivo_acquire_nvm(hw, SIVO_RES_READ);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = sivo_read_sr_buf_aq(hw, offset, words, data);
    sivo_release_nvm(hw);
    return status;
}

sivo_status sivo_write_sr_aq(sivo_hw *hw, uint32_t offset, uint16_t words, const uint16_t *data, bool last_command)
{
    if (offset + words > hw->flash.sr_words) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "NVM error: offset beyond SR lmt.\n");
        return SIVO_ERR_PARAM;
    }
    if (words > SIVO_SR_SECTOR_SIZE_IN_WORDS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "NVM error: tried to access %d words, limit is %d.\n", words,
                         SIVO_SR_SECTOR_SIZE_IN_WORDS);
        return SIVO_ERR_PARAM;
    }
    if (words != 0 && offset / SIVO_SR_SECTOR_SIZE_IN_WORDS != (offset + words - 1) / SIVO_SR_SECTOR_SIZE_IN_WORDS) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "NVM error: cannot spread over two sectors.\n");
        return SIVO_ERR_PARAM;
    }
    // The firmware only reads an update's buffer.
    return sivo_aq_update_nvm(hw, SIVO_SR_MODULE_START, 2 * offset, static_cast<uint16_t>(2u * words),
                              const_cast<uint16_t *>(data), last_command, 0, nullptr);
}

sivo_status __sivo_write_sr_word(sivo_hw *hw, uint32_t offset, const uint16_t *data)
{
    uint8_t bytes[2];
    KepPutLe16(bytes, *data);
    return sivo_write_sr_aq(hw, offset, 1, reinterpret_cast<const uint16_t *>(bytes), false);
}

sivo_status __sivo_write_sr_buf(sivo_hw *hw, uint32_t offset, uint16_t words, const uint16_t *data)
{
    uint8_t *vmem = static_cast<uint8_t *>(sivo_calloc(hw, words ? words : 1, sizeof(uint16_t)));
    if (vmem == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    for (uint32_t i = 0; i < words; i++) {
        KepPutLe16(vmem + 2 * i, data[i]);
    }
    const sivo_status status =
        sivo_write_sr_aq(hw, offset, words, reinterpret_cast<const uint16_t *>(vmem), false);
    sivo_free(hw, vmem);
    return status;
}

// ---- NVM lock ---------------------------------------------------------------------

sivo_status sivo_acquire_nvm(sivo_hw *hw, uint32_t access)
{
    if (hw->flash.blank_nvm_mode) {
        return SIVO_SUCCESS;
    }
    const uint32_t timeout =
        hw->platform_type == SIVO_PLATFORM_HAPS ? kNvmLockTimeoutSlowPlatformMs : kNvmLockTimeoutMs;
    return sivo_acquire_res(hw, SIVO_NVM_RES_ID, access, timeout);
}

void sivo_release_nvm(sivo_hw *hw)
{
    if (hw->flash.blank_nvm_mode) {
        return;
    }
    sivo_release_res(hw, SIVO_NVM_RES_ID);
}

// ---- Checksums ----------------------------------------------------------------------

sivo_status sivo_calc_sr_checksum(sivo_hw *hw, uint16_t *checksum)
{
    uint16_t vpd_module = 0;
    sivo_status status = sivo_read_sr_word_aq(hw, SIVO_SR_VPD_PTR, &vpd_module);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint16_t pcie_alt_module = 0;
    status = sivo_read_sr_word_aq(hw, SIVO_SR_PCIE_ALT_AUTO_LOAD_PTR, &pcie_alt_module);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint16_t *chunk = static_cast<uint16_t *>(sivo_calloc(hw, kSrSumChunkWords, sizeof(uint16_t)));
    if (chunk == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    uint16_t sum = 0;
    const uint32_t sr_words = hw->flash.sr_words;
    for (uint32_t base = 0; base < sr_words && status == SIVO_SUCCESS; base += kSrSumChunkWords) {
        uint16_t words = static_cast<uint16_t>(sr_words - base < kSrSumChunkWords ? sr_words - base : kSrSumChunkWords);
        status = sivo_read_sr_buf_aq(hw, static_cast<uint16_t>(base), &words, chunk);
        for (uint32_t j = 0; status == SIVO_SUCCESS && j < words; j++) {
            const uint32_t word = base + j;
            if (word == SIVO_SR_SW_CHECKSUM_WORD) {
                continue;
            }
            if (word >= vpd_module && word < static_cast<uint32_t>(vpd_module) + SIVO_SR_VPD_SIZE_WORDS) {
                continue;
            }
            if (word >= pcie_alt_module && word < static_cast<uint32_t>(pcie_alt_module) + SIVO_SR_PCIE_ALT_SIZE_WORDS) {
                continue;
            }
            sum = static_cast<uint16_t>(sum + chunk[j]);
        }
    }
    sivo_free(hw, chunk);
    if (status == SIVO_SUCCESS) {
        *checksum = static_cast<uint16_t>(SIVO_AQC_NVM_CHECKSUM_CORRECT - sum);
    }
    return status;
}

sivo_status sivo_update_sr_checksum(sivo_hw *hw)
{
    uint16_t checksum = 0;
    const sivo_status status = sivo_calc_sr_checksum(hw, &checksum);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint8_t bytes[2];
    KepPutLe16(bytes, checksum);
    return sivo_write_sr_aq(hw, SIVO_SR_SW_CHECKSUM_WORD, 1, reinterpret_cast<const uint16_t *>(bytes), true);
}

sivo_status sivo_validate_sr_checksum(sivo_hw *hw, uint16_t *checksum)
{
    sivo_status status = sivo_acquire_nvm(hw, SIVO_RES_READ);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint16_t computed = 0;
    status = sivo_calc_sr_checksum(hw, &computed);
    sivo_release_nvm(hw);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint16_t stored = 0;
    status = sivo_read_sr_word(hw, SIVO_SR_SW_CHECKSUM_WORD, &stored);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (checksum != nullptr) {
        *checksum = computed;
    }
    return computed == stored ? SIVO_SUCCESS : SIVO_ERR_NVM_CHECKSUM;
}

sivo_status sivo_nvm_validate_checksum(sivo_hw *hw)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_CHECKSUM);
    sivo_desc_set8(&desc, 16, SIVO_AQC_NVM_CHECKSUM_VERIFY);
    const sivo_status status = sivo_nvm_send_plain(hw, &desc);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    return sivo_desc_get16(&desc, 18) == SIVO_AQC_NVM_CHECKSUM_CORRECT ? SIVO_SUCCESS : SIVO_ERR_NVM_CHECKSUM;
}

sivo_status sivo_nvm_recalculate_checksum(sivo_hw *hw)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_CHECKSUM);
    sivo_desc_set8(&desc, 16, SIVO_AQC_NVM_CHECKSUM_RECALC);
    return sivo_nvm_send_plain(hw, &desc);
}

// ---- Activation and security revisions ------------------------------------------------

sivo_status sivo_nvm_write_activate(sivo_hw *hw, uint16_t cmd_flags, uint8_t *response_flags)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_WRITE_ACTIVATE);
    sivo_desc_set8(&desc, 18, static_cast<uint8_t>(cmd_flags >> 8));
    sivo_desc_set8(&desc, 19, static_cast<uint8_t>(cmd_flags & 0xFF));
    const sivo_status status = sivo_nvm_send_plain(hw, &desc);
    if (status == SIVO_SUCCESS && response_flags != nullptr) {
        *response_flags = sivo_desc_get8(&desc, 19);
    }
    return status;
}

sivo_status sivo_get_nvm_minsrevs(sivo_hw *hw, sivo_minsrev_info *minsrevs)
{
    uint8_t data[kMinsrevRecordSize] = {};
    sivo_status status = sivo_acquire_nvm(hw, SIVO_RES_READ);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = sivo_aq_read_nvm(hw, SIVO_AQC_NVM_MINSREV_MOD_ID, 0, sizeof(data), data, true, false, nullptr);
    sivo_release_nvm(hw);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    const uint16_t validity = KepGetLe16(data + 2);
    minsrevs->valid = 0;
    if (validity & SIVO_MINSREV_NVM_VALID) {
        minsrevs->nvm = KepGetLe32(data + 4);
        minsrevs->valid |= SIVO_MINSREV_NVM_VALID;
    }
    if (validity & SIVO_MINSREV_OROM_VALID) {
        minsrevs->orom = KepGetLe32(data + 8);
        minsrevs->valid |= SIVO_MINSREV_OROM_VALID;
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_update_nvm_minsrevs(sivo_hw *hw, sivo_minsrev_info *minsrevs)
{
    if ((minsrevs->valid & (SIVO_MINSREV_NVM_VALID | SIVO_MINSREV_OROM_VALID)) == 0) {
        sivo_debug_print(hw, SIVO_DBG_NVM, "At least one of NVM and OROM MinSrev must be valid");
        return SIVO_ERR_PARAM;
    }
    sivo_status status = sivo_acquire_nvm(hw, SIVO_RES_WRITE);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint8_t data[kMinsrevRecordSize] = {};
    status = sivo_aq_read_nvm(hw, SIVO_AQC_NVM_MINSREV_MOD_ID, 0, sizeof(data), data, true, false, nullptr);
    if (status == SIVO_SUCCESS) {
        uint16_t validity = KepGetLe16(data + 2);
        if (minsrevs->valid & SIVO_MINSREV_NVM_VALID) {
            validity |= SIVO_MINSREV_NVM_VALID;
            KepPutLe32(data + 4, minsrevs->nvm);
        }
        if (minsrevs->valid & SIVO_MINSREV_OROM_VALID) {
            validity |= SIVO_MINSREV_OROM_VALID;
            KepPutLe32(data + 8, minsrevs->orom);
        }
        KepPutLe16(data + 2, validity);
        status = sivo_aq_update_nvm(hw, SIVO_AQC_NVM_MINSREV_MOD_ID, 0, sizeof(data), data, false,
                                    SIVO_AQC_NVM_MINSREV_WRITE_FLAGS, nullptr);
    }
    if (status == SIVO_SUCCESS) {
        status = sivo_nvm_write_activate(hw, 0, nullptr);
    }
    sivo_release_nvm(hw);
    return status;
}

sivo_status sivo_aq_nvm_update_empr(sivo_hw *hw)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_UPDATE_EMPR);
    return sivo_nvm_send_plain(hw, &desc);
}

sivo_status sivo_nvm_save_factory_settings(sivo_hw *hw)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_SAVE_FACTORY_SETTINGS);
    return sivo_nvm_send_plain(hw, &desc);
}

sivo_status sivo_nvm_set_pkg_data(sivo_hw *hw, bool del_pkg_data_flag, uint8_t *data, uint16_t length,
                                  sivo_cmd_details *cd)
{
    if (length != 0 && data == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_PKG_DATA);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set8(&desc, 19, del_pkg_data_flag ? 0x01 : 0x00);
    return sivo_aq_send_cmd(hw, &desc, data, length, cd);
}

sivo_status sivo_nvm_pass_component_tbl(sivo_hw *hw, uint8_t *data, uint16_t length, uint8_t transfer_flag,
                                        uint8_t *comp_response, uint8_t *comp_response_code, sivo_cmd_details *cd)
{
    if (data == nullptr || comp_response == nullptr || comp_response_code == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_PASS_COMPONENT_TBL);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set8(&desc, 19, transfer_flag);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, data, length, cd);
    if (status == SIVO_SUCCESS) {
        *comp_response = sivo_desc_get8(&desc, 16);
        *comp_response_code = sivo_desc_get8(&desc, 17);
    }
    return status;
}

sivo_status sivo_nvm_sanitize(sivo_hw *hw, uint8_t cmd_flags, uint8_t *values)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_NVM_SANITIZE);
    sivo_desc_set8(&desc, 16, cmd_flags);
    const sivo_status status = sivo_nvm_send_plain(hw, &desc);
    if (values != nullptr) {
        *values = sivo_desc_get8(&desc, 17);
    }
    return status;
}

sivo_status sivo_nvm_sanitize_clean(sivo_hw *hw)
{
    uint8_t values = 0;
    const sivo_status status = sivo_nvm_sanitize(hw, SIVO_AQC_NVM_SANITIZE_REQ_CLEAN, &values);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    const bool host_done = values & SIVO_AQC_NVM_SANITIZE_OPERATE_HOST_CLEAN_DONE;
    const bool host_ok = values & SIVO_AQC_NVM_SANITIZE_OPERATE_HOST_CLEAN_SUCCESS;
    const bool bmc_done = values & SIVO_AQC_NVM_SANITIZE_OPERATE_BMC_CLEAN_DONE;
    const bool bmc_ok = values & SIVO_AQC_NVM_SANITIZE_OPERATE_BMC_CLEAN_SUCCESS;
    if (!host_done && !bmc_done) {
        return SIVO_ERR_AQ_ERROR;
    }
    if ((host_done && !host_ok) || (bmc_done && !bmc_ok)) {
        return SIVO_ERR_AQ_ERROR;
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_get_distribution_point_url(sivo_hw *hw, char *buf, uint16_t size, uint16_t *returned_len)
{
    if (buf == nullptr || size == 0 || returned_len == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_SPDM_URL);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, size, nullptr);
    if (status == SIVO_SUCCESS) {
        *returned_len = KepAdminQGetDataLength(&desc);
    }
    return status;
}

sivo_status sivo_program_spdm_cert_slot(sivo_hw *hw, uint8_t slot, uint8_t *data, uint16_t size)
{
    constexpr uint8_t kSpdmCertSlots = 4;
    if (slot >= kSpdmCertSlots || size == 0 || data == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_PROGRAM_SPDM_CERT);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set8(&desc, 16, slot);
    sivo_desc_set8(&desc, 17, 0);
    return sivo_aq_send_cmd(hw, &desc, data, size, nullptr);
}
