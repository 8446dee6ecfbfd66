// The 1-gigabit NVM's version text by MAC-id range, its ETrack ID and the
// integrated NVM's version text.
#include <cstdio>

#include "fumo_nvm.h"
#include "fumo_q70.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "olvi_fw.h"
#include "olvi_i.h"

namespace {

constexpr uint16_t kNoVersion = 0xFFFF;
constexpr uint16_t kCompatVersionForm = 0x0800;  // word 3 bit 11: words 8/9 hold a version

fumo_hw *HwOf(KEP_ADAPTER_HANDLE Handle, KEP_ADAPTER_STRUCTURE **Adapter)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (Adapter != nullptr) {
        *Adapter = adapter;
    }
    return interface != nullptr ? &interface->Hw : nullptr;
}

// The word-5 form of MAC ids 11-66: "major.minor" in decimal.
KEP_STATUS DecimalVersion(uint16_t Word5, char *Buffer)
{
    if (Word5 == kNoVersion) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    std::snprintf(Buffer, OLVI_NVM_VERSION_TEXT_SIZE, "%d.%d", (Word5 >> 12) & 7, (Word5 >> 4) & 0xFF);
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepOlviGetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Buffer)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    if (HwOf(Handle, &adapter) == nullptr || Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t compat = 0;
    uint16_t pba0 = 0;
    uint16_t pba1 = 0;
    uint16_t version = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, OLVI_NVM_WORD_COMPAT, &compat);
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, OLVI_NVM_WORD_PBA_0, &pba0);
    }
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, OLVI_NVM_WORD_PBA_1, &pba1);
    }
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, OLVI_NVM_WORD_VERSION, &version);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint64_t macId = adapter->MacType;
    if (macId >= KEP_MAC_TYPE_1G_67) {
        if (version == kNoVersion) {
            return KEP_STATUS_NOT_IMPLEMENTED;
        }
        // The 2.5-gigabit MAC keeps a 12-bit minor number, the others 8 bits.
        const uint32_t minorMask = macId == KEP_MAC_TYPE_1G_72 ? 0xFFFu : 0xFFu;
        std::snprintf(Buffer, OLVI_NVM_VERSION_TEXT_SIZE, "%X.%X", version >> 12, version & minorMask);
        return KEP_SUCCESS;
    }
    if (macId >= KEP_MAC_TYPE_1G_50) {
        return DecimalVersion(version, Buffer);
    }
    if (macId >= KEP_MAC_TYPE_1G_11) {
        if ((compat & kCompatVersionForm) == 0) {
            std::snprintf(Buffer, OLVI_NVM_VERSION_TEXT_SIZE, "%04X%04X", pba0, pba1);
            return KEP_SUCCESS;
        }
        if ((pba0 & pba1) != kNoVersion) {
            std::snprintf(Buffer, OLVI_NVM_VERSION_TEXT_SIZE, "%d.%d.%d", pba0 >> 12, (pba0 >> 4) & 0xFF, pba0 & 0xF);
            return KEP_SUCCESS;
        }
        return DecimalVersion(version, Buffer);
    }
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepOlviReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *ETrackId)
{
    fumo_hw *hw = HwOf(Handle, nullptr);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (ETrackId == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    fumo_fw_version version = {};
    fumo_get_fw_version(hw, &version);
    *ETrackId = version.etrack_id;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWriteETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t ETrackId)
{
    if (KepWriteEeprom16(Handle, OLVI_NVM_WORD_ETRACK_LOW, static_cast<uint16_t>(ETrackId)) == KEP_SUCCESS) {
        (void)KepWriteEeprom16(Handle, OLVI_NVM_WORD_ETRACK_HIGH, static_cast<uint16_t>(ETrackId >> 16));
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetInvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Buffer)
{
    fumo_hw *hw = HwOf(Handle, nullptr);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    fumo_fw_version version = {};
    if (fumo_read_invm_version(hw, &version) != FUMO_SUCCESS) {
        // No version record in the integrated NVM.
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    std::snprintf(Buffer, OLVI_NVM_VERSION_TEXT_SIZE, "%d%d.%d-%d", version.invm_major >> 4, version.invm_major & 0xF,
                  version.invm_minor, version.invm_img_type);
    return KEP_SUCCESS;
}
