// The package admin commands of the 100-gigabit shared code (download a
// package buffer, upload sections, update the package, get the package info
// list), the buffer download and package update runs, the global
// configuration lock and the change lock, the query of the package the
// device runs and the check of a package's format against the package its
// NVM holds.
#include <cstring>

#include "kepadminq.h"
#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_ddp.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"

namespace {

// Parameter byte 0 of a download.
constexpr uint32_t kPkgFlagsParameter = 16;
// What the firmware writes into a refused buffer.
constexpr uint32_t kErrorOffsetField = 0;
constexpr uint32_t kErrorInfoField = 4;
// The data end of a command buffer: the first free byte after its sections.
constexpr uint32_t kBufDataEndField = 2;
constexpr uint32_t kListCountField = 0;
constexpr uint32_t kListEntries = 4;

// The flags a package command carries: the buffer is input to the firmware;
// with the tool's own queue the buffer flag is set explicitly.
void SetPackageBufferFlags(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, bool input)
{
    uint16_t flags = input ? SIVO_AQ_FLAG_RD : 0;
    if (hw->tools_q_mode != 0) {
        flags |= SIVO_AQ_FLAG_BUF;
    }
    sivo_desc_set_rd(desc, flags);
}

uint32_t LockTimeout(const sivo_hw *hw, uint32_t normal, uint32_t haps)
{
    return hw->platform_type == SIVO_PLATFORM_HAPS ? haps : normal;
}

// Sends one package buffer of length bytes with opcode, the last-buffer
// flag on the last one; a refusal is logged as "<what> failed" with the
// error offset and information the firmware wrote into the buffer.
sivo_status SendPackageBuffer(sivo_hw *hw, uint16_t opcode, uint8_t *buf, uint16_t length, bool last, const char *what)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, opcode);
    SetPackageBufferFlags(hw, &desc, true);
    if (last) {
        sivo_desc_set8(&desc, kPkgFlagsParameter, SIVO_PKG_LAST_BUF);
    }
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, length, nullptr);
    if (status != SIVO_SUCCESS) {
        uint32_t offset = 0;
        uint32_t info = 0;
        if (status == SIVO_ERR_AQ_ERROR) {
            offset = KepGetLe32(buf + kErrorOffsetField);
            info = KepGetLe32(buf + kErrorInfoField);
        }
        sivo_debug_print(hw, SIVO_DBG_ALL, "%s failed: err %d off %d inf %d\n", what, status, offset, info);
    }
    return status;
}

sivo_status DownloadOneBuffer(sivo_hw *hw, uint8_t *buf, bool last)
{
    return SendPackageBuffer(hw, SIVO_AQC_OPC_DOWNLOAD_PKG, buf, SIVO_PKG_BUF_SIZE, last, "Pkg download");
}

// The package info list in a new block (freed by the caller) with the
// number of its entries that lie inside it; null when it cannot be had.
uint8_t *QueryInfoList(sivo_hw *hw, uint32_t *count)
{
    auto *list = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_PKG_INFO_LIST_SIZE));
    if (list == nullptr) {
        return nullptr;
    }
    if (sivo_aq_pkg_info_list(hw, list) != SIVO_SUCCESS) {
        sivo_free(hw, list);
        return nullptr;
    }
    *count = KepGetLe32(list + kListCountField);
    if (*count > SIVO_PKG_INFO_MAX_ENTRIES) {
        *count = SIVO_PKG_INFO_MAX_ENTRIES;
    }
    return list;
}

} // namespace

sivo_status sivo_pkg_error_from_aq(sivo_hw *hw)
{
    const uint32_t rc = hw->adminq.sq_last_status;
    if (rc >= SIVO_AQ_RC_ENOSEC && rc <= SIVO_AQ_RC_EBADBUF) {
        return SIVO_PKG_AQ_SECURITY_BASE - static_cast<int32_t>(rc);
    }
    return SIVO_PKG_LOAD_FAILED;
}

sivo_status sivo_aq_pkg_info_list(sivo_hw *hw, uint8_t *buf)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_PKG_INFO_LIST);
    SetPackageBufferFlags(hw, &desc, false);
    return sivo_aq_send_cmd(hw, &desc, buf, SIVO_PKG_INFO_LIST_SIZE, nullptr);
}

sivo_status sivo_aq_upload_section(sivo_hw *hw, void *buf, uint16_t buf_size, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_UPLOAD_SECTION);
    SetPackageBufferFlags(hw, &desc, true);
    return sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
}

sivo_status sivo_download_buffers(sivo_hw *hw, uint8_t *bufs, uint32_t start, uint32_t count, bool indicate_last)
{
    if (bufs == nullptr || count == 0) {
        return SIVO_PKG_LOAD_FAILED;
    }
    uint8_t *first = bufs + static_cast<uint64_t>(SIVO_PKG_BUF_SIZE) * start;
    if (sivo_pkg_is_metadata_buffer(first)) {
        return SIVO_SUCCESS;
    }
    for (uint32_t i = 0; i < count; i++) {
        uint8_t *buf = first + static_cast<uint64_t>(SIVO_PKG_BUF_SIZE) * i;
        bool last = false;
        if (indicate_last) {
            last = i + 1 == count || sivo_pkg_is_metadata_buffer(buf + SIVO_PKG_BUF_SIZE);
        }
        if (DownloadOneBuffer(hw, buf, last) != SIVO_SUCCESS) {
            return sivo_pkg_error_from_aq(hw);
        }
        if (last) {
            break;
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_send_update_buffers(sivo_hw *hw, uint8_t *bufs, uint32_t count)
{
    if (bufs == nullptr && count != 0) {
        return SIVO_ERR_PARAM;
    }
    for (uint32_t i = 0; i < count; i++) {
        uint8_t *buf = bufs + static_cast<uint64_t>(SIVO_PKG_BUF_SIZE) * i;
        // The command carries the buffer up to its data end, which a buffer
        // of its own builder keeps inside it.
        const uint16_t length = KepGetLe16(buf + kBufDataEndField);
        if (length > SIVO_PKG_BUF_SIZE) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "Update pkg failed: err %d off %d inf %d\n", SIVO_ERR_PARAM, 0, 0);
            return SIVO_ERR_PARAM;
        }
        const sivo_status status = SendPackageBuffer(hw, SIVO_AQC_OPC_UPDATE_PKG, buf, length, i + 1 == count, "Update pkg");
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_update_pkg_locked(sivo_hw *hw, uint8_t *bufs, uint32_t count)
{
    const sivo_status lock = sivo_take_change_lock(hw, SIVO_RES_WRITE);
    if (lock != SIVO_SUCCESS) {
        return lock;
    }
    const sivo_status status = sivo_send_update_buffers(hw, bufs, count);
    sivo_give_change_lock(hw);
    return status;
}

sivo_status sivo_take_global_cfg_lock(sivo_hw *hw, uint16_t access)
{
    const sivo_status status =
        sivo_acquire_res(hw, SIVO_GLOBAL_CFG_LOCK_RES_ID, access,
                         LockTimeout(hw, SIVO_GLOBAL_CFG_LOCK_TIMEOUT, SIVO_GLOBAL_CFG_LOCK_TIMEOUT_HAPS));
    if (status == SIVO_ERR_AQ_NO_WORK) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Global config lock: No work to do\n");
    }
    return status;
}

void sivo_give_global_cfg_lock(sivo_hw *hw) { sivo_release_res(hw, SIVO_GLOBAL_CFG_LOCK_RES_ID); }

sivo_status sivo_take_change_lock(sivo_hw *hw, uint16_t access)
{
    return sivo_acquire_res(hw, SIVO_CHANGE_LOCK_RES_ID, access,
                            LockTimeout(hw, SIVO_CHANGE_LOCK_TIMEOUT, SIVO_CHANGE_LOCK_TIMEOUT_HAPS));
}

void sivo_give_change_lock(sivo_hw *hw) { sivo_release_res(hw, SIVO_CHANGE_LOCK_RES_ID); }

sivo_status sivo_check_pkg_nvm_compat(sivo_hw *hw)
{
    uint32_t count = 0;
    uint8_t *list = QueryInfoList(hw, &count);
    if (list == nullptr) {
        return SIVO_PKG_LOAD_FAILED;
    }
    sivo_status status = SIVO_SUCCESS;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *entry = list + kListEntries + SIVO_PKG_INFO_ENTRY_SIZE * i;
        if (entry[SIVO_PKG_INFO_IN_NVM_OFFSET] == 0) {
            continue;
        }
        if (entry[0] != hw->file_seg_fmt_ver.major || hw->file_seg_fmt_ver.minor > entry[1]) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "OS package is not compatible with NVM.\n");
            status = SIVO_PKG_NVM_INCOMPATIBLE;
        }
        break;
    }
    sivo_free(hw, list);
    return status;
}

sivo_status sivo_get_pkg_info(sivo_hw *hw)
{
    uint32_t count = 0;
    uint8_t *list = QueryInfoList(hw, &count);
    if (list == nullptr) {
        return SIVO_PKG_LOAD_FAILED;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *entry = list + kListEntries + SIVO_PKG_INFO_ENTRY_SIZE * i;
        const bool active = entry[SIVO_PKG_INFO_ACTIVE_OFFSET] != 0;
        if (active) {
            hw->dev_pkg_ver = {entry[0], entry[1], entry[2], entry[3]};
            hw->dev_pkg_ident = KepGetLe32(entry + SIVO_PKG_INFO_IDENT_OFFSET);
            std::memset(hw->dev_pkg_name, 0, sizeof hw->dev_pkg_name);
            std::memcpy(hw->dev_pkg_name, entry + SIVO_PKG_INFO_NAME_OFFSET, SIVO_PKG_META_NAME_SIZE);
            hw->dev_pkg_in_nvm = entry[SIVO_PKG_INFO_IN_NVM_OFFSET];
        }
        char flags[5] = {};
        uint32_t n = 0;
        if (active) {
            flags[n++] = 'A';
        }
        if (entry[SIVO_PKG_INFO_ACTIVE_NEXT_OFFSET] != 0) {
            flags[n++] = 'B';
        }
        if (entry[SIVO_PKG_INFO_MODIFIED_OFFSET] != 0) {
            flags[n++] = 'M';
        }
        if (entry[SIVO_PKG_INFO_IN_NVM_OFFSET] != 0) {
            flags[n++] = 'N';
        }
        char name[SIVO_PKG_META_NAME_SIZE + 1] = {};
        std::memcpy(name, entry + SIVO_PKG_INFO_NAME_OFFSET, SIVO_PKG_META_NAME_SIZE);
        sivo_debug_print(hw, SIVO_DBG_ALL, "Pkg[%d]: %d.%d.%d.%d,%s,%s\n", i, entry[0], entry[1], entry[2], entry[3],
                         name, flags);
    }
    sivo_free(hw, list);
    return SIVO_SUCCESS;
}
