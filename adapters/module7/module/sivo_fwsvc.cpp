// Firmware services of the 100-gigabit family: version text, API check,
// capabilities and NVM feature configuration.
#include "sivo_fwsvc.h"

#include <cstdio>

#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "sivo_caps.h"
#include "sivo_common.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_svc_i.h"

namespace {

// Bit 0 of this register marks a debug firmware.
constexpr uint32_t kFlashModeRegister = 0x75750;
constexpr uint32_t kDebugFirmwareBit = 0x1;
// The API version this tool was written for, by shared-code MAC type.
constexpr uint8_t kSupportedApiMinorMac3 = 7;
constexpr uint8_t kSupportedApiMinor = 5;
// Command flags of the NVM configuration commands.
constexpr uint8_t kNvmCfgImmediate = 0x2;
constexpr uint8_t kNvmCfgAllFields = 0x1;

} // namespace

KEP_STATUS _KepSivoGetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Text)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    char *text = static_cast<char *>(Text);
    return _KepSivoUnderToolsQueue(Handle, [&] {
        const bool debugFirmware = (sivo_rd32(hw, kFlashModeRegister) & kDebugFirmwareBit) != 0;
        if (sivo_aq_get_fw_ver(hw, nullptr) != SIVO_SUCCESS) {
            text[0] = '\0';
            KepDebugPrint(kSivoModuleLog, "Failed to fetch firmware version\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        snprintf(text, SIVO_FW_VERSION_TEXT_SIZE, "FW:%d.%d API:%d.%d.%d %s", hw->fw_major, hw->fw_minor,
                 hw->api_major, hw->api_minor, hw->api_patch, debugFirmware ? "DBG" : "");
        KepDebugPrint(kSivoModuleLog, "%s\n", text);
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoCheckFwApiSupport(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    char *text = static_cast<char *>(KEP_ALLOCATE(SIVO_FW_VERSION_TEXT_SIZE));
    if (text == nullptr) {
        KepDebugPrint(kSivoModuleLog, "Could not allocate memory for the buffer.");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    KepDebugPrint(kSivoModuleLog, "Entering %s.\n", "_KepSivoCheckFwApiSupport");
    KEP_STATUS status = _KepSivoGetFirmwareVersion(Handle, text);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Could not get FW version.");
    } else {
        const uint8_t supportedMinor = hw->mac_type == SIVO_MAC_TYPE_3 ? kSupportedApiMinorMac3 : kSupportedApiMinor;
        KepDebugPrint(kSivoModuleLog, "Detected AQ API version: %d.%d, SW supported version: %d.%d.\n",
                      hw->api_major, hw->api_minor, SIVO_SUPPORTED_API_MAJOR, supportedMinor);
        if (hw->api_major > SIVO_SUPPORTED_API_MAJOR) {
            KepDebugPrint(kSivoModuleLog,
                          "The application for the device stopped because the NVM image is newer than the "
                          "expected.\nYou must install the most recent version of the network software.\n");
            status = KEP_STATUS_FW_MAJOR_API_NEWER;
        }
    }
    KEP_FREE(text);
    return status;
}

KEP_STATUS _KepSivoReadCapabilities(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        return sivo_get_caps(hw) == SIVO_SUCCESS ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
    });
}

KEP_STATUS _KepSivoWriteNvmConfig(KEP_ADAPTER_HANDLE Handle, void *Entries, uint16_t EntryCount, uint16_t FieldCount,
                                  bool Immediate)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Entries == nullptr || hw->flash_owned) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to acquire flash ownership\n");
        return status;
    }
    if (sivo_aq_write_nvm_cfg(hw, Immediate ? kNvmCfgImmediate : 0, Entries, EntryCount, FieldCount, nullptr) !=
        SIVO_SUCCESS) {
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)KepReleaseFlashOwnership(Handle);
    KepDebugPrint(kSivoModuleLog, "Releasing FLASH ownership\n");
    return status;
}

KEP_STATUS _KepSivoWriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Entries, uint16_t EntryCount,
                                         uint16_t FieldCount)
{
    return _KepSivoWriteNvmConfig(Handle, Entries, EntryCount, FieldCount, false);
}

KEP_STATUS _KepSivoWriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Entries, uint16_t EntryCount,
                                           uint16_t FieldCount)
{
    return _KepSivoWriteNvmConfig(Handle, Entries, EntryCount, FieldCount, true);
}

KEP_STATUS _KepSivoReadNvmConfig(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Entries, uint16_t EntryCount,
                                 uint16_t *Length, bool Immediate)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Entries == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t flags = Immediate ? kNvmCfgImmediate : 0;
    if (FieldId == 0) {
        flags |= kNvmCfgAllFields;
    }
    const uint16_t field = static_cast<uint16_t>(FieldId);
    if (hw->flash_owned) {
        if (sivo_aq_read_nvm_cfg(hw, flags, field, Entries, EntryCount, Length, nullptr) != SIVO_SUCCESS) {
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, false);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to acquire flash ownership\n");
        return status;
    }
    if (sivo_aq_read_nvm_cfg(hw, flags, field, Entries, EntryCount, Length, nullptr) != SIVO_SUCCESS) {
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)KepReleaseFlashOwnership(Handle);
    KepDebugPrint(kSivoModuleLog, "Releasing FLASH ownership\n");
    return status;
}

KEP_STATUS _KepSivoReadNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Entries,
                                        uint16_t EntryCount, uint16_t *Length)
{
    return _KepSivoReadNvmConfig(Handle, FieldId, Entries, EntryCount, Length, false);
}

KEP_STATUS _KepSivoReadNvmImmediateField(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Entries,
                                         uint16_t EntryCount, uint16_t *Length)
{
    return _KepSivoReadNvmConfig(Handle, FieldId, Entries, EntryCount, Length, true);
}
