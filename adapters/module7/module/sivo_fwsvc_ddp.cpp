// The DDP package operations of the 100-gigabit module: download, read-back
// of the selected package, the download-and-compare test, and the package
// information of the device or of a package file.
#include <cstring>

#include "kepbytes.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "sivo_ddp.h"
#include "sivo_fwsvc.h"
#include "sivo_i.h"
#include "sivo_sendpolicy.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kCountSize = 4;
constexpr uint32_t kSectionOffsetField = 4;
// The metadata section as the package information reads it: version, a
// 32-character name and the 32-bit value behind it.
constexpr uint32_t kMetaNameOffset = 4;
constexpr uint32_t kMetaValueOffset = 36;
constexpr uint32_t kMetaSize = 40;

KEP_STATUS MapLoadResult(sivo_status state)
{
    switch (state) {
    case SIVO_SUCCESS:
        return KEP_SUCCESS;
    case SIVO_PKG_LOAD_FAILED:
        return KEP_INVALID_PARAMETER;
    case SIVO_ERR_PARAM:
    case SIVO_PKG_ALREADY_LOADED:
    case SIVO_PKG_OTHER_ACTIVE:
        return KEP_STATUS_DDP_ALREADY_LOADED;
    default:
        if (state >= SIVO_PKG_ERR_SECURITY_FIRST && state <= SIVO_PKG_ERR_SECURITY_LAST) {
            return KEP_STATUS_DDP_SECURITY_ERROR;
        }
        return KEP_STATUS_DDP_NOT_LOADED;
    }
}

// Uploads the device's sections into the caller's buffers; the tools queue
// is held.
KEP_STATUS ReadSelected(sivo_hw *hw, uint8_t *pkg, uint32_t size)
{
    const sivo_status check = sivo_check_pkg_header(pkg, size);
    if (check != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "%s: failed to verify pkg (ddp state err: %d)\n",
                      "_KepSivoReadDdpPackageSelected", check);
        return KEP_STATUS_DDP_PACKAGE_BAD;
    }
    uint8_t *seg = const_cast<uint8_t *>(sivo_find_pkg_segment(hw, sivo_get_pkg_segment_id(hw->mac_type), pkg));
    const uint8_t *table = seg == nullptr ? nullptr : sivo_find_buf_table(seg);
    if (table == nullptr) {
        return KEP_STATUS_DDP_PACKAGE_BAD;
    }
    uint8_t *bufs = seg + (table - seg) + kCountSize;
    if (!sivo_pkg_buffer_valid(bufs)) {
        return KEP_STATUS_DDP_PACKAGE_BAD;
    }
    const sivo_status lock = sivo_take_global_cfg_lock(hw, SIVO_RES_READ);
    if (lock != SIVO_SUCCESS && lock != SIVO_ERR_AQ_NO_WORK) {
        return KEP_STATUS_GLOBAL_CONFIG_LOCK_FAILED;
    }
    // Only the buffers inside the segment are walked.
    const uint64_t room = (KepGetLe32(seg + SIVO_PKG_SEG_SIZE_OFFSET) - (table - seg) - kCountSize) /
                          SIVO_PKG_BUF_SIZE;
    uint64_t count = KepGetLe32(table);
    if (count > room) {
        count = room;
    }
    KEP_STATUS status = KEP_SUCCESS;
    sivo_status last = SIVO_SUCCESS;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t *buf = bufs + static_cast<uint64_t>(SIVO_PKG_BUF_SIZE) * i;
        if (i > 0 && !sivo_pkg_buffer_valid(buf)) {
            break;
        }
        const uint32_t type = KepGetLe32(buf + SIVO_PKG_SECTION_TABLE);
        last = sivo_aq_upload_section(hw, buf, SIVO_PKG_BUF_SIZE, nullptr);
        KepDebugPrint(kSivoModuleLog, "%s: Buffer %d, Section Type: %x %s\n", "_KepSivoReadDdpPackageSelected", i,
                      type, _KepSivoGetSharedCodeStatusText(last));
        if (last != SIVO_SUCCESS) {
            status = KEP_STATUS_DDP_READ_FAILED;
            break;
        }
    }
    if (lock == SIVO_SUCCESS) {
        sivo_give_global_cfg_lock(hw);
    }
    KepDebugPrint(kSivoModuleLog, "%s: %s\n", "_KepSivoReadDdpPackageSelected", _KepSivoGetSharedCodeStatusText(last));
    return status;
}

// The package information of a package file; the tools queue is held.
KEP_STATUS InfoFromBuffer(sivo_hw *hw, const uint8_t *pkg, uint32_t size, SIVO_DDP_PACKAGE_INFO *info)
{
    if (size < SIVO_PKG_HDR_SIZE) {
        return KEP_INVALID_PARAMETER;
    }
    const uint64_t count = KepGetLe32(pkg + 4);
    if (count == 0) {
        return KEP_STATUS_DDP_PACKAGE_BAD;
    }
    if (size < SIVO_PKG_SEG_OFFSETS + 4 * count) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint64_t i = 0; i < count; i++) {
        const uint64_t offset = KepGetLe32(pkg + SIVO_PKG_SEG_OFFSETS + 4 * i);
        if (offset + SIVO_PKG_SEG_HDR_SIZE > size ||
            offset + KepGetLe32(pkg + offset + SIVO_PKG_SEG_SIZE_OFFSET) > size) {
            return KEP_INVALID_PARAMETER;
        }
    }
    const uint8_t *seg = sivo_find_pkg_segment(hw, sivo_get_pkg_segment_id(hw->mac_type), pkg);
    const uint8_t *table = seg == nullptr ? nullptr : sivo_find_buf_table(seg);
    if (table != nullptr) {
        const uint64_t room = (KepGetLe32(seg + SIVO_PKG_SEG_SIZE_OFFSET) - (table - seg) - kCountSize) /
                              SIVO_PKG_BUF_SIZE;
        uint64_t buffers = KepGetLe32(table);
        if (buffers > room) {
            buffers = room;
        }
        for (uint32_t b = 0; b < buffers; b++) {
            const uint8_t *buf = table + kCountSize + static_cast<uint64_t>(SIVO_PKG_BUF_SIZE) * b;
            uint32_t sections = KepGetLe16(buf);
            KepDebugPrint(kSivoModuleLog, "%s: Buffer %d, num sections %d (at %ld)\n",
                          "_KepSivoGetDdpPackageInfoFromBuffer", b, sections, static_cast<long>(buf - pkg));
            if (sections > SIVO_PKG_MAX_SECTIONS) {
                sections = SIVO_PKG_MAX_SECTIONS;
            }
            for (uint32_t s = 0; s < sections; s++) {
                const uint8_t *entry = buf + SIVO_PKG_SECTION_TABLE + SIVO_PKG_SECTION_ENTRY_SIZE * s;
                const uint32_t type = KepGetLe32(entry);
                const uint32_t at = KepGetLe16(entry + kSectionOffsetField);
                KepDebugPrint(kSivoModuleLog, "%s: Section %d, Type: 0x%X, (at %ld)\n",
                              "_KepSivoGetDdpPackageInfoFromBuffer", s, type, static_cast<long>(at));
                if (type != SIVO_SID_METADATA) {
                    continue;
                }
                if (at + kMetaSize > SIVO_PKG_BUF_SIZE) {
                    continue; // a metadata section that would reach past its buffer is not read
                }
                KepDebugPrint(kSivoModuleLog, "Found metadata section at offset: %ld\n", static_cast<long>(at));
                const uint8_t *meta = buf + at;
                info->Major = meta[0];
                info->Minor = meta[1];
                info->Update = meta[2];
                info->Draft = meta[3];
                std::memset(info->Name, 0, sizeof info->Name);
                std::memcpy(info->Name, meta + kMetaNameOffset, sizeof info->Name);
                info->Name[sizeof info->Name - 1] = '\0';
                info->Value = KepGetLe32(meta + kMetaValueOffset);
                return KEP_SUCCESS;
            }
        }
    }
    KepDebugPrint(kSivoModuleLog, "No found metadata section in SIVO segment\n");
    return KEP_STATUS_DDP_PACKAGE_BAD;
}

} // namespace

KEP_STATUS _KepSivoWriteDdpPackage(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Size)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        const sivo_status state = sivo_load_pkg_copy(hw, static_cast<const uint8_t *>(Data), Size);
        KepDebugPrint(kSivoModuleLog, "%s, ddp state err: %d\n", "_KepSivoWriteDdpPackage", state);
        return MapLoadResult(state);
    });
}

KEP_STATUS _KepSivoReadDdpPackageSelected(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t Size)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Package == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueue(
        Handle, [&] { return ReadSelected(hw, static_cast<uint8_t *>(Package), Size); });
}

KEP_STATUS _KepSivoTestDdpPackage(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Size)
{
    if (_KepSivoGetHw(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Data == nullptr || Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    auto *copy = static_cast<uint8_t *>(KEP_ALLOCATE(Size));
    if (copy == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memcpy(copy, Data, Size);
    KEP_STATUS status = _KepSivoWriteDdpPackage(Handle, Data, Size);
    // A package that another function loaded already is on the device all
    // the same: it is read back and compared.
    if (status != KEP_SUCCESS && status != KEP_STATUS_DDP_ALREADY_LOADED) {
        KepDebugPrint(kSivoModuleLog, "%s: failed to write pkg - err: %x\n", "_KepSivoTestDdpPackage", status);
    } else {
        status = _KepSivoReadDdpPackageSelected(Handle, copy, Size);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "%s: failed to read pkg - err: %x\n", "_KepSivoTestDdpPackage", status);
        } else {
            const auto *original = static_cast<const uint8_t *>(Data);
            for (uint32_t i = 0; i < Size; i++) {
                if (copy[i] != original[i]) {
                    KepDebugPrint(kSivoModuleLog, "%s: failed on %d byte\n", "_KepSivoTestDdpPackage", i);
                    status = KEP_STATUS_DDP_READ_FAILED;
                    break;
                }
            }
        }
    }
    KepDebugPrint(kSivoModuleLog, "%s: %s\n", "_KepSivoTestDdpPackage", KepGetStatusCodeText(status));
    KEP_FREE(copy);
    return status;
}

KEP_STATUS _KepSivoGetDdpPackageInfo(KEP_ADAPTER_HANDLE Handle, void *Info)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Info == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *info = static_cast<SIVO_DDP_PACKAGE_INFO *>(Info);
    return _KepSivoUnderToolsQueue(Handle, [&] {
        const sivo_status state = sivo_get_pkg_info(hw);
        KepDebugPrint(kSivoModuleLog, "%s, ddp state err: %d\n", "_KepSivoGetDdpPackageInfo", state);
        if (state != SIVO_SUCCESS) {
            return KEP_STATUS_DEVICE_INFORMATION_UNAVAILABLE;
        }
        info->Major = hw->dev_pkg_ver.major;
        info->Minor = hw->dev_pkg_ver.minor;
        info->Update = hw->dev_pkg_ver.update;
        info->Draft = hw->dev_pkg_ver.draft;
        std::memcpy(info->Name, hw->dev_pkg_name, sizeof info->Name);
        info->Value = hw->dev_pkg_ident;
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoGetDdpPackageInfoFromBuffer(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size, void *Info)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Info == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        const KEP_STATUS status = InfoFromBuffer(hw, static_cast<const uint8_t *>(Buffer), Size,
                                                 static_cast<SIVO_DDP_PACKAGE_INFO *>(Info));
        KepDebugPrint(kSivoModuleLog, "%s: %s\n", "_KepSivoGetDdpPackageInfoFromBuffer",
                      KepGetStatusCodeText(status));
        return status;
    });
}
