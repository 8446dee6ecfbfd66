// Loading a DDP package into a 100-gigabit device: the checks of the
// package against the device's MAC type and the package held in its NVM,
// the download in the signed or the unsigned form under the global
// configuration lock, the outcome as the device reports it, and the kept
// copy of the last package loaded.
#include "sivo_ddp.h"

#include <cstring>

#include "kepbytes.h"
#include "sivo_common.h"
#include "sivo_flex_pipe.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"
#include "sivo_tunnel.h"
#include "sivo_vlan.h"

namespace {

// Signing segment, behind its 44-byte header.
constexpr uint32_t kSignSegTypeField = 44;
constexpr uint32_t kSignTypeField = 48;
constexpr uint32_t kSignSignedSegField = 52;
constexpr uint32_t kSignFirstBufField = 56;
constexpr uint32_t kSignBufCountField = 60;
constexpr uint32_t kSignFlagsField = 64;
constexpr uint32_t kSignBufTableField = 108;
constexpr uint32_t kSignFlagsValid = 0x80000000u;
constexpr uint32_t kSignFlagsLast = 0x1u;
constexpr uint32_t kCountSize = 4;
// The active package of version 1.3 that a different package meets.
constexpr uint8_t kOtherActiveMajor = 1;
constexpr uint8_t kOtherActiveMinor = 3;
// Registers that receive a 48-bit mask of ones after a load.
constexpr uint32_t kPtypeMaskLowRegister = 0x20F0FC;
constexpr uint32_t kPtypeMaskHighRegister = 0x20F108;
constexpr uint32_t kPtypeMaskLow = 0xFFFFFFFFu;
constexpr uint32_t kPtypeMaskHigh = 0x0000FFFFu;

// The signature type a MAC type expects.
uint32_t SignatureType(uint32_t mac_type)
{
    switch (mac_type) {
    case SIVO_MAC_TYPE_3:
        return 3;
    case SIVO_MAC_TYPE_4:
        return 1;
    case SIVO_MAC_TYPE_5:
        return 2;
    case SIVO_MAC_TYPE_6:
        return 5;
    default:
        return 1;
    }
}

const uint8_t *SegmentAt(const uint8_t *pkg, uint32_t index)
{
    return pkg + KepGetLe32(pkg + SIVO_PKG_SEG_OFFSETS + 4 * index);
}

uint32_t SegmentCount(const uint8_t *pkg) { return KepGetLe32(pkg + 4); }

// A signing segment for the configuration segment and signature type the
// MAC type asks for.
bool IsMatchingSigningSegment(const sivo_hw *hw, const uint8_t *seg)
{
    return KepGetLe32(seg) == SIVO_SEG_ID_SIGNING && KepGetLe32(seg + kSignSegTypeField) == hw->cfg_seg_type &&
           KepGetLe32(seg + kSignTypeField) == hw->sig_type_expected;
}

bool HasMatchingSigningSegment(const sivo_hw *hw, const uint8_t *pkg)
{
    for (uint32_t i = 0; i < SegmentCount(pkg); i++) {
        if (IsMatchingSigningSegment(hw, SegmentAt(pkg, i))) {
            return true;
        }
    }
    return false;
}

// The buffer count of a segment's table and whether count buffers from the
// first lie inside the segment.
bool BuffersInside(const uint8_t *seg, const uint8_t *table, uint64_t first, uint64_t count)
{
    const uint64_t seg_size = KepGetLe32(seg + SIVO_PKG_SEG_SIZE_OFFSET);
    const uint64_t start = static_cast<uint64_t>(table - seg) + kCountSize;
    return start + (first + count) * SIVO_PKG_BUF_SIZE <= seg_size;
}

// Downloads the signed form: every matching signing segment's own buffers,
// then the buffers of the segment it signs. The lock is held.
sivo_status DownloadSigned(sivo_hw *hw, uint8_t *pkg)
{
    sivo_status state = SIVO_PKG_LOAD_FAILED;
    bool downloaded = false;
    for (uint32_t i = 0; i < SegmentCount(pkg); i++) {
        uint8_t *seg = pkg + KepGetLe32(pkg + SIVO_PKG_SEG_OFFSETS + 4 * i);
        if (!IsMatchingSigningSegment(hw, seg)) {
            continue;
        }
        uint8_t *sign_table = seg + kSignBufTableField;
        const uint32_t sign_count = KepGetLe32(sign_table);
        if (!BuffersInside(seg, sign_table, 0, sign_count)) {
            return SIVO_PKG_LOAD_FAILED;
        }
        state = sivo_download_buffers(hw, sign_table + kCountSize, 0, sign_count, false);
        if (state != SIVO_SUCCESS) {
            return state;
        }
        downloaded = true;
        const uint32_t count = KepGetLe32(seg + kSignBufCountField);
        if (count == 0) {
            continue;
        }
        const uint32_t signed_index = KepGetLe32(seg + kSignSignedSegField);
        const uint32_t first = KepGetLe32(seg + kSignFirstBufField);
        if (signed_index >= SegmentCount(pkg)) {
            return SIVO_PKG_LOAD_FAILED;
        }
        uint8_t *signed_seg = pkg + KepGetLe32(pkg + SIVO_PKG_SEG_OFFSETS + 4 * signed_index);
        const uint8_t *table = sivo_find_buf_table(signed_seg);
        if (table == nullptr) {
            return SIVO_PKG_LOAD_FAILED;
        }
        const uint64_t buffers = KepGetLe32(table);
        if (first >= buffers || static_cast<uint64_t>(first) + count > buffers ||
            !BuffersInside(signed_seg, table, first, count)) {
            return SIVO_PKG_LOAD_FAILED;
        }
        const uint32_t flags = KepGetLe32(seg + kSignFlagsField);
        const bool last = (flags & kSignFlagsValid) == 0 || (flags & kSignFlagsLast) != 0;
        uint8_t *bufs = signed_seg + (table - signed_seg) + kCountSize;
        state = sivo_download_buffers(hw, bufs, first, count, last);
        if (state != SIVO_SUCCESS) {
            return state;
        }
    }
    return downloaded ? state : SIVO_PKG_LOAD_FAILED;
}

// Takes the global configuration lock for writing; *taken tells whether it
// was. Gives 0 to download, the already-loaded result, or a failure.
sivo_status TakeLockForDownload(sivo_hw *hw, bool *taken, bool *already)
{
    const sivo_status status = sivo_take_global_cfg_lock(hw, SIVO_RES_WRITE);
    if (status == SIVO_SUCCESS) {
        *taken = true;
        return SIVO_SUCCESS;
    }
    if (status == SIVO_ERR_AQ_NO_WORK) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "package previously loaded - no work.\n");
        *already = true;
        return SIVO_SUCCESS;
    }
    return sivo_pkg_error_from_aq(hw);
}

// Downloads the package in the form it has; *fresh or *already tell what
// happened when the result is 0.
sivo_status Download(sivo_hw *hw, uint8_t *pkg, uint8_t *seg, bool *taken, bool *already)
{
    if (HasMatchingSigningSegment(hw, pkg)) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Segment ID %d\n", hw->cfg_seg_type);
        sivo_debug_print(hw, SIVO_DBG_ALL, "Signature type %d\n", hw->sig_type_expected);
        sivo_status status = TakeLockForDownload(hw, taken, already);
        if (status != SIVO_SUCCESS || *already) {
            return status;
        }
        return DownloadSigned(hw, pkg);
    }
    const uint8_t *fmt = seg + SIVO_PKG_SEG_FMT_VER_OFFSET;
    sivo_debug_print(hw, SIVO_DBG_ALL, "Segment format version: %d.%d.%d.%d\n", fmt[0], fmt[1], fmt[2], fmt[3]);
    char name[SIVO_PKG_NAME_SIZE + 1] = {};
    std::memcpy(name, seg + SIVO_PKG_SEG_NAME_OFFSET, SIVO_PKG_NAME_SIZE);
    sivo_debug_print(hw, SIVO_DBG_ALL, "Seg: type 0x%X, size %d, name %s\n", KepGetLe32(seg),
                     KepGetLe32(seg + SIVO_PKG_SEG_SIZE_OFFSET), name);
    const uint8_t *table = sivo_find_buf_table(seg);
    const uint32_t count = table == nullptr ? 0 : KepGetLe32(table);
    sivo_debug_print(hw, SIVO_DBG_ALL, "Seg buf count: %d\n", count);
    if (count == 0 || !BuffersInside(seg, table, 0, count)) {
        return SIVO_PKG_LOAD_FAILED;
    }
    uint8_t *bufs = seg + (table - seg) + kCountSize;
    if (sivo_pkg_is_metadata_buffer(bufs)) {
        return SIVO_SUCCESS; // nothing to send: taken as a fresh download
    }
    sivo_status status = TakeLockForDownload(hw, taken, already);
    if (status != SIVO_SUCCESS || *already) {
        return status;
    }
    return sivo_download_buffers(hw, bufs, 0, count, true);
}

} // namespace

bool sivo_pkg_load_succeeded(sivo_status state)
{
    return state == SIVO_SUCCESS || state == SIVO_PKG_ALREADY_LOADED || state == SIVO_PKG_OTHER_ACTIVE;
}

sivo_status sivo_set_vlan_mode_after_download(sivo_hw *hw)
{
    const sivo_status vlan = sivo_set_vlan_mode(hw);
    if (vlan != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Failed to set VLAN mode: err %d\n", vlan);
        return SIVO_PKG_LOAD_FAILED;
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_load_pkg(sivo_hw *hw, uint8_t *buf, uint32_t len)
{
    if (buf == nullptr || len == 0) {
        return SIVO_PKG_LOAD_FAILED;
    }
    sivo_status state = sivo_check_pkg_layout(buf, len);
    if (state != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "failed to verify pkg (err: %d)\n", state);
        return state;
    }
    hw->cfg_seg_type = sivo_get_pkg_segment_id(hw->mac_type);
    hw->sig_type_expected = SignatureType(hw->mac_type);
    sivo_debug_print(hw, SIVO_DBG_ALL, "Pkg using segment id: 0x%08X\n", hw->cfg_seg_type);

    const uint8_t *found = sivo_find_pkg_segment(hw, hw->cfg_seg_type, buf);
    if (found == nullptr) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Did not find sivo segment in driver package\n");
        return SIVO_PKG_BAD;
    }
    sivo_pkg_iter iter = {};
    const uint8_t *meta = sivo_pkg_next_section_of_type(found, &iter, SIVO_SID_METADATA);
    if (meta == nullptr) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Did not find sivo metadata section in package\n");
        return SIVO_PKG_BAD;
    }
    hw->file_pkg_ver = {meta[0], meta[1], meta[2], meta[3]};
    std::memset(hw->file_pkg_name, 0, sizeof hw->file_pkg_name);
    std::memcpy(hw->file_pkg_name, meta + SIVO_PKG_META_NAME_OFFSET, SIVO_PKG_META_NAME_SIZE);
    sivo_debug_print(hw, SIVO_DBG_ALL, "Pkg: %d.%d.%d.%d, %s\n", meta[0], meta[1], meta[2], meta[3],
                     hw->file_pkg_name);
    const uint8_t *fmt = found + SIVO_PKG_SEG_FMT_VER_OFFSET;
    hw->file_seg_fmt_ver = {fmt[0], fmt[1], fmt[2], fmt[3]};
    std::memcpy(hw->file_seg_name, found + SIVO_PKG_SEG_NAME_OFFSET, SIVO_PKG_SEG_NAME_COPY);
    char seg_name[SIVO_PKG_SEG_NAME_COPY + 1] = {};
    std::memcpy(seg_name, hw->file_seg_name, SIVO_PKG_SEG_NAME_COPY);
    sivo_debug_print(hw, SIVO_DBG_ALL, "Sivo Seg: %d.%d.%d.%d, %s\n", fmt[0], fmt[1], fmt[2], fmt[3], seg_name);

    uint8_t *seg = const_cast<uint8_t *>(sivo_find_pkg_segment(hw, hw->cfg_seg_type, buf));
    if (seg == nullptr) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "no sivo segment in package.\n");
        return SIVO_PKG_BAD;
    }
    state = sivo_check_pkg_nvm_compat(hw);
    if (state != SIVO_SUCCESS) {
        return state;
    }
    // The tunnel entries the package's labels name, each linked to its
    // boost TCAM entry in this image. A failed load gives the earlier
    // package's entries back, so that none points into an image that is
    // not kept.
    sivo_tunnel_slot earlier_tnl[SIVO_TUNNEL_MAX_ENTRIES];
    std::memcpy(earlier_tnl, hw->tnl_tbl, sizeof earlier_tnl);
    const uint16_t earlier_tnl_count = hw->tnl_count;
    sivo_init_tunnel_hints(hw, seg);

    bool taken = false;
    bool already = false;
    state = Download(hw, buf, seg, &taken, &already);
    if (state == SIVO_SUCCESS && !already) {
        state = sivo_set_vlan_mode_after_download(hw);
    }
    if (taken) {
        sivo_give_global_cfg_lock(hw);
    }
    sivo_read_vlan_mode(hw);

    if (state == SIVO_SUCCESS) {
        state = sivo_get_pkg_info(hw);
        if (state == SIVO_SUCCESS) {
            const bool same = std::memcmp(&hw->dev_pkg_ver, &hw->file_pkg_ver, sizeof hw->dev_pkg_ver) == 0 &&
                              std::memcmp(hw->dev_pkg_name, hw->file_pkg_name, SIVO_PKG_NAME_SIZE) == 0;
            if (same) {
                state = already ? SIVO_PKG_ALREADY_LOADED : SIVO_SUCCESS;
            } else if (hw->dev_pkg_ver.major == kOtherActiveMajor && hw->dev_pkg_ver.minor == kOtherActiveMinor) {
                state = SIVO_PKG_OTHER_ACTIVE;
            } else {
                state = SIVO_PKG_LOAD_FAILED;
            }
        }
    }
    if (sivo_pkg_load_succeeded(state)) {
        hw->seg = reinterpret_cast<sivo_seg *>(seg);
        sivo_wr32(hw, kPtypeMaskLowRegister, kPtypeMaskLow);
        sivo_wr32(hw, kPtypeMaskHighRegister, kPtypeMaskHigh);
        sivo_fill_pipe_tables(hw);
        sivo_switch_record_max_profile(hw);
    } else {
        sivo_debug_print(hw, SIVO_DBG_ALL, "package load failed, %d\n", state);
        std::memcpy(hw->tnl_tbl, earlier_tnl, sizeof earlier_tnl);
        hw->tnl_count = earlier_tnl_count;
    }
    return state;
}

sivo_status sivo_load_pkg_copy(sivo_hw *hw, const uint8_t *buf, uint32_t len)
{
    if (buf == nullptr || len == 0) {
        return SIVO_PKG_LOAD_FAILED;
    }
    auto *copy = static_cast<uint8_t *>(sivo_memdup(hw, buf, len, SIVO_NONDMA_TO_NONDMA));
    if (copy == nullptr) {
        return SIVO_PKG_LOAD_FAILED;
    }
    const sivo_status state = sivo_load_pkg(hw, copy, len);
    if (sivo_pkg_load_succeeded(state)) {
        if (hw->pkg_image != nullptr && hw->pkg_image != copy) {
            sivo_free(hw, hw->pkg_image);
        }
        hw->pkg_image = copy;
        hw->pkg_image_len = len;
    } else {
        sivo_free(hw, copy);
    }
    return state;
}

void sivo_free_pkg_copy(sivo_hw *hw)
{
    if (hw->pkg_image != nullptr) {
        sivo_free(hw, hw->pkg_image);
    }
    hw->pkg_image = nullptr;
    hw->pkg_image_len = 0;
    hw->seg = nullptr;
}
