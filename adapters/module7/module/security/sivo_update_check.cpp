// Security revisions, module signatures and update validation of the
// 100-gigabit module.
#include "sivo_update_check.h"

#include <cstring>
#include <vector>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "sivo_common.h"
#include "sivo_eeprom.h"
#include "sivo_fwsvc.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_service_cmds.h"
#include "sivo_status.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kAssignedDeviceIdRegister = 0xB611Cu;
constexpr uint16_t kTlvFlagNvmValid = 0x1;
constexpr uint16_t kTlvFlagOromValid = 0x2;
constexpr uint16_t kTlvFlagOptedIn = 0x1;
constexpr uint32_t kPfaPointerWord = 0x40;
constexpr uint8_t kTlvWriteFlags = 0x40;
constexpr uint32_t kFactoryTlvWords = 3;


uint32_t Get32(const uint8_t *Bytes, uint32_t Offset)
{
    return static_cast<uint32_t>(Bytes[Offset]) | (static_cast<uint32_t>(Bytes[Offset + 1]) << 8) |
           (static_cast<uint32_t>(Bytes[Offset + 2]) << 16) | (static_cast<uint32_t>(Bytes[Offset + 3]) << 24);
}

uint32_t Words32(const uint16_t *Words) { return static_cast<uint32_t>(Words[0]) | (static_cast<uint32_t>(Words[1]) << 16); }

bool AllZero(const uint8_t *Bytes, uint32_t Length)
{
    for (uint32_t i = 0; i < Length; i++) {
        if (Bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

sivo_hw *HwOf(KEP_ADAPTER_HANDLE Handle) { return _KepSivoGetHw(Handle); }

// The header's place in a module of a given length.
uint32_t HeaderOffset(uint32_t Module, uint32_t Length, const SIVO_CSS_LAYOUT &Css)
{
    return Module == SIVO_MODULE_NVM ? 0 : Length - Css.HeaderSize;
}

// The image of a module must have the module's length; Header receives
// the place of its signing header.
KEP_STATUS ModuleHeaderOf(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Length, const SIVO_CSS_LAYOUT &Css,
                          uint32_t *Header)
{
    uint32_t size = 0;
    const KEP_STATUS status = KepGetFlashModuleSize(Handle, Module, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Length != size || (Module != SIVO_MODULE_NVM && Length < Css.HeaderSize)) {
        SIVO_MODULE_LOG("Incorrect buffer size");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    *Header = HeaderOffset(Module, Length, Css);
    return KEP_SUCCESS;
}

// The security revision in the device's own module header.
KEP_STATUS DeviceSrev(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const SIVO_CSS_LAYOUT &Css, uint32_t *Srev)
{
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Handle, Module, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Module != SIVO_MODULE_NVM && size < Css.HeaderSize) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint8_t bytes[4] = {};
    status = KepReadFlashModule(Handle, Module, HeaderOffset(Module, size, Css) + SIVO_CSS_SREV, bytes, sizeof(bytes));
    if (status == KEP_SUCCESS) {
        *Srev = Get32(bytes, 0);
    }
    return status;
}

// The firmware's manageability error records after a refused downgrade.
void LogManageabilityErrors(sivo_hw *hw)
{
    uint64_t first = 0;
    uint64_t last = 0;
    if (sivo_aq_get_mgblty_error_code_resp(hw, 0, &first, &last) != SIVO_SUCCESS) {
        return;
    }
    SIVO_MODULE_LOG("Downgrade not permitted. Reponse from AQ 0xFF12:");
    SIVO_MODULE_LOG("First Error Code - Flags: %d, Command Code: %d, Response code: %d", static_cast<int>(first & 0xFF),
        static_cast<int>((first >> 8) & 0xFF), static_cast<int>((first >> 16) & 0xFFFF));
    SIVO_MODULE_LOG("Last Error Code - Flags: %d, Command Code: %d, Response code: %d", static_cast<int>(last & 0xFF),
        static_cast<int>((last >> 8) & 0xFF), static_cast<int>((last >> 16) & 0xFFFF));
}

// Option ROM and NVM: the image's revision against the TLV minimum, or the
// device's own header when the TLV value is not valid.
KEP_STATUS CheckSignedModuleSrev(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t ImageSrev,
                                 const SIVO_CSS_LAYOUT &Css)
{
    if (!_KepSivoIsOptInSupported(Handle)) {
        SIVO_MODULE_LOG("OPT-IN is not supported");
        return KEP_STATUS_NVM_UPDATE_FAILED;
    }
    uint16_t tlv[SIVO_TLV_MINSREV_WORDS] = {};
    uint32_t size = SIVO_TLV_MINSREV_WORDS;
    if (_KepSivoGetTlvMinSecRev(Handle, Module, &size, tlv) != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Could not get min sec rev from PFA");
        return KEP_STATUS_NVM_UPDATE_FAILED;
    }
    const uint16_t validBit = Module == SIVO_MODULE_NVM ? kTlvFlagNvmValid : kTlvFlagOromValid;
    uint32_t reference = 0;
    if ((tlv[0] & validBit) != 0) {
        reference = Words32(&tlv[Module == SIVO_MODULE_NVM ? 1 : 3]);
        SIVO_MODULE_LOG("Image Security Revision will be compared with MinSecRev as it's valid");
    } else {
        SIVO_MODULE_LOG("Image Security Revision will be compared with Security Revision from CSS header");
        const KEP_STATUS status = DeviceSrev(Handle, Module, Css, &reference);
        if (status != KEP_SUCCESS) {
            SIVO_MODULE_LOG("ERROR 0x%X: Could not read module %d Security Revision", status, Module);
            return status;
        }
    }
    if (ImageSrev >= reference) {
        return KEP_SUCCESS;
    }
    bool disabled = false;
    if (!_KepSivoIsFwRecoveryMode(Handle) && _KepSivoIsSecurityCheckDisabled(Handle, &disabled) == KEP_SUCCESS &&
        disabled) {
        SIVO_MODULE_LOG("ERROR 0x%X: Module %d has Security Revision lower than on device", 0, Module);
        return KEP_SUCCESS;
    }
    SIVO_MODULE_LOG("Image Security Revision - %d is lower than Security Revision on device - %d", ImageSrev, reference);
    return KEP_STATUS_LOWER_SECURITY_REVISION;
}

KEP_STATUS CheckNetlistSrev(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Length, uint32_t ImageSrev,
                            const SIVO_CSS_LAYOUT &Css)
{
    const uint32_t module = SIVO_MODULE_NETLIST;
    bool tlvRead = false;
    bool optedIn = false;
    uint32_t minimum = 0;
    uint32_t deviceSrev = 0;
    if (_KepSivoIsOptInSupported(Handle)) {
        uint16_t tlv[SIVO_TLV_NETLIST_MINSREV_WORDS] = {};
        uint32_t size = SIVO_TLV_NETLIST_MINSREV_WORDS;
        if (_KepSivoGetTlvMinSecRev(Handle, module, &size, tlv) == KEP_SUCCESS) {
            tlvRead = true;
            optedIn = (tlv[0] & kTlvFlagOptedIn) != 0;
            minimum = Words32(&tlv[1]);
            (void)DeviceSrev(Handle, module, Css, &deviceSrev);
        }
    }
    const bool recovery = _KepSivoIsFwRecoveryMode(Handle);
    bool disabled = false;
    if (_KepSivoIsSecurityCheckDisabled(Handle, &disabled) != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Cannot determine security check enablement");
    }
    bool imageSigned = false;
    if (_KepSivoIsNetlistSigned(Handle, Image, Length, &imageSigned) != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Failed to verify whether Netlist is signed");
    }
    bool deviceSigned = false;
    if (imageSigned) {
        if (recovery && !tlvRead) {
            if (ImageSrev < deviceSrev) {
                SIVO_MODULE_LOG("ERROR 0x%X: Reject update, Module %d has Security Revision lower than one on device",
                    KEP_STATUS_NVM_UPDATE_FAILED, module);
                return KEP_STATUS_NVM_UPDATE_FAILED;
            }
            return KEP_SUCCESS;
        }
        if (!optedIn) {
            SIVO_MODULE_LOG("Accept updated. Normal mode, signed Netlist, not opted in");
            return KEP_SUCCESS;
        }
        if (disabled) {
            SIVO_MODULE_LOG("Accept updated. Both modes, signed Netlist, security version check disabled");
            return KEP_SUCCESS;
        }
        uint32_t reference = minimum;
        (void)_KepSivoIsNetlistSigned(Handle, nullptr, 0, &deviceSigned);
        if (deviceSigned) {
            reference = deviceSrev < minimum ? deviceSrev : minimum;
        } else {
            uint32_t factory = 0;
            if (_KepSivoGetFactoryNetlistMinSecRev(Handle, &factory) != KEP_SUCCESS) {
                SIVO_MODULE_LOG("Failed to get min srev from factory settings, SREV is skipped");
                return KEP_SUCCESS;
            }
            reference = factory < minimum ? factory : minimum;
        }
        if (ImageSrev < reference) {
            SIVO_MODULE_LOG("ERROR 0x%X: Module %d has Security Revision lower than one on device",
                KEP_STATUS_LOWER_SECURITY_REVISION, module);
            return KEP_STATUS_LOWER_SECURITY_REVISION;
        }
        return KEP_SUCCESS;
    }
    if (recovery && !tlvRead) {
        (void)_KepSivoIsNetlistSigned(Handle, nullptr, 0, &deviceSigned);
        if (deviceSigned) {
            SIVO_MODULE_LOG("ERROR: Recovery mode, PFA cannot be parsed, trying to program unsigned netlist while current one is "
                "signed");
            return KEP_STATUS_UNSIGNED_MODULE;
        }
        return KEP_SUCCESS;
    }
    if (optedIn) {
        SIVO_MODULE_LOG("ERROR: Reject update, opted but unsigned");
        return KEP_STATUS_UNSIGNED_MODULE;
    }
    return KEP_SUCCESS;
}

// One field of the image header compared with the same bytes of the device's module.
struct FieldCheck {
    uint32_t Flag;
    uint32_t Offset; // from the header
    uint32_t Length;
    const char *Beyond;
    const char *ReadFailed;
    const char *Mismatch;
};

KEP_STATUS CompareField(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const uint8_t *Image, uint32_t Length,
                        uint32_t Header, const FieldCheck &Field)
{
    const uint64_t end = static_cast<uint64_t>(Header) + Field.Offset + Field.Length;
    if (end > Length) {
        SIVO_MODULE_LOG("%s", Field.Beyond);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    std::vector<uint8_t> device(Field.Length);
    const KEP_STATUS status = KepReadFlashModule(Handle, Module, Header + Field.Offset, device.data(), Field.Length);
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG(Field.ReadFailed, status, Module);
        return status;
    }
    if (std::memcmp(device.data(), Image + Header + Field.Offset, Field.Length) != 0) {
        SIVO_MODULE_LOG(Field.Mismatch, KEP_STATUS_FLASH_IMAGE_BAD, Module);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    return KEP_SUCCESS;
}

bool IsSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module) { return KepIsFlashModuleSupported(Handle, Module); }

// Writes a minimum-security-revision TLV back and recomputes the checksum.
KEP_STATUS WriteTlv(KEP_ADAPTER_HANDLE Handle, sivo_hw *hw, uint16_t Id, uint16_t *Words, uint32_t Count)
{
    const int32_t status = sivo_aq_update_nvm(hw, Id, 2, static_cast<uint16_t>(Count * 2), Words, false,
                                              kTlvWriteFlags, nullptr);
    if (status != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("Admin Queue command failed: %s (%s)", _KepSivoGetSharedCodeStatusText(status),
            _KepSivoGetAqErrorText(hw->adminq.sq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    const KEP_STATUS checksum = KepUpdateEepromChecksum(Handle);
    if (checksum != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Failed to update checksum ");
    }
    return checksum;
}

} // namespace

SIVO_CSS_LAYOUT _KepSivoCssLayout(uint32_t SharedMacType)
{
    switch (SharedMacType) {
    case SIVO_MAC_TYPE_6:
        return {916, 388, 516, 384, 900};
    case SIVO_MAC_TYPE_3:
        return {1684, 0, 0, 0, 1668};
    default:
        return {660, 260, 388, 256, 644};
    }
}

bool _KepSivoIsOptInSupported(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return false;
    }
    if (hw->mac_type == SIVO_MAC_TYPE_3 || hw->mac_type == SIVO_MAC_TYPE_6) {
        SIVO_MODULE_LOG("OPT-IN available");
        return true;
    }
    char text[SIVO_FW_VERSION_TEXT_SIZE] = {};
    if (_KepSivoGetFirmwareVersion(Handle, text) != KEP_SUCCESS) {
        SIVO_MODULE_LOG("Could not get FW version.");
        return false;
    }
    const bool supported = hw->fw_major >= 3 || (hw->fw_major == 2 && hw->fw_minor != 0);
    SIVO_MODULE_LOG("%s return %s ", __func__, supported ? "TRUE" : "FALSE");
    return supported;
}

bool _KepSivoIsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    if (!IsSupported(Handle, Module)) {
        return false;
    }
    if (Module == SIVO_MODULE_NVM || Module == SIVO_MODULE_OROM) {
        return true;
    }
    if (Module == SIVO_MODULE_NETLIST) {
        bool isSigned = false;
        return _KepSivoIsNetlistSigned(Handle, nullptr, 0, &isSigned) == KEP_SUCCESS && isSigned;
    }
    return false;
}

KEP_STATUS _KepSivoIsNetlistSigned(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Length, bool *Signed)
{
    sivo_hw *hw = HwOf(Handle);
    if (hw == nullptr || Signed == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    *Signed = false;
    const SIVO_CSS_LAYOUT css = _KepSivoCssLayout(hw->mac_type);
    std::vector<uint8_t> header(css.HeaderSize);
    if (Image != nullptr) {
        if (Length < css.HeaderSize) {
            SIVO_MODULE_LOG("ERROR 0x%X: Buffer does not seem to contain CSS", KEP_STATUS_FLASH_IMAGE_BAD);
            return KEP_SUCCESS;
        }
        std::memcpy(header.data(), Image + Length - css.HeaderSize, css.HeaderSize);
    } else {
        uint32_t size = 0;
        KEP_STATUS status = KepGetFlashModuleSize(Handle, SIVO_MODULE_NETLIST, &size);
        if (status != KEP_SUCCESS) {
            SIVO_MODULE_LOG("ERROR: Could get flash module Netlist size");
            return status;
        }
        if (size < css.HeaderSize) {
            SIVO_MODULE_LOG("ERROR 0x%X: Netlist module does not seem to contain CSS", KEP_STATUS_FLASH_IMAGE_BAD);
            return KEP_SUCCESS;
        }
        status = KepReadFlashModule(Handle, SIVO_MODULE_NETLIST, size - css.HeaderSize, header.data(), css.HeaderSize);
        if (status != KEP_SUCCESS) {
            SIVO_MODULE_LOG("ERROR 0x%X: Could not read CSS header from netlist module", status);
            return status;
        }
    }
    uint32_t assigned = 0;
    const KEP_STATUS status = _KepSivoReadMacRegister32(Handle, kAssignedDeviceIdRegister, &assigned);
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR 0x%X: Could not read assigned Device ID", status);
        return KEP_STATUS_NETLIST_SIGNATURE_UNKNOWN;
    }
    const uint16_t deviceId = static_cast<uint16_t>(header[css.DeviceIdOffset] | (header[css.DeviceIdOffset + 1] << 8));
    if (deviceId != (assigned & 0xFFFFu)) {
        SIVO_MODULE_LOG("NVM Blank Device ID is different than Assigned Device ID");
        return KEP_SUCCESS;
    }
    if (Get32(header.data(), SIVO_CSS_LAD_MODULE_ID) != SIVO_CSS_NETLIST_LAD_ID) {
        SIVO_MODULE_LOG("lad_module_id is different than 8");
        return KEP_SUCCESS;
    }
    if (hw->mac_type == SIVO_MAC_TYPE_3) {
        SIVO_MODULE_LOG("Netlist module is signed");
        *Signed = true;
        return KEP_SUCCESS;
    }
    if (AllZero(header.data() + SIVO_CSS_RSA_KEY, css.RsaKeyLength)) {
        SIVO_MODULE_LOG("RSA Key is zero");
        return KEP_SUCCESS;
    }
    if (AllZero(header.data() + css.HashOffset, css.HashLength)) {
        SIVO_MODULE_LOG("Hash is zero");
        return KEP_SUCCESS;
    }
    *Signed = true;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoIsSecurityCheckDisabled(KEP_ADAPTER_HANDLE Handle, bool *Disabled)
{
    sivo_hw *hw = HwOf(Handle);
    if (hw == nullptr || Disabled == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)KepReleaseFlashOwnership(Handle);
    KEP_STATUS status = KEP_SUCCESS;
    if (!_KepSivoIsFwRecoveryMode(Handle) && (status = _KepSivoReadCapabilities(Handle)) != KEP_SUCCESS) {
        SIVO_MODULE_LOG("Cannot discover device capabilities");
    }
    const KEP_STATUS owned = KepAcquireFlashOwnership(Handle, true);
    if (owned != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Failed to acquire flash ownership");
        return owned;
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Disabled = hw->dev_caps.common_cap.sec_rev_disabled != 0;
    SIVO_MODULE_LOG(*Disabled ? "Security check disabled" : "Security check enabled");
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetTlvMinSecRev(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size, uint16_t *Words)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const bool netlist = Module == SIVO_MODULE_NETLIST;
    const uint32_t id = netlist ? SIVO_TLV_NETLIST_MINSREV : SIVO_TLV_MINSREV;
    const uint32_t expected = netlist ? SIVO_TLV_NETLIST_MINSREV_WORDS : SIVO_TLV_MINSREV_WORDS;
    uint32_t size = 0;
    KEP_STATUS status = KepGetPfaSubmoduleSize(Handle, id, nullptr, 0, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (size != expected) {
        SIVO_MODULE_LOG("ERROR: Incorrect TlvSize for ID 0x%X", id);
        return KEP_STATUS_TLV_PARSE_FAILED;
    }
    if (Words == nullptr) {
        *Size = size;
        return KEP_SUCCESS;
    }
    if (*Size != size) {
        SIVO_MODULE_LOG("ERROR 0x%X: Given size is different than size of TLV field", KEP_STATUS_TLV_PARSE_FAILED);
        return KEP_STATUS_TLV_PARSE_FAILED;
    }
    uint32_t offset = 0;
    if ((status = KepFindPfaSubmoduleOffset(Handle, id, nullptr, 0, &offset)) != KEP_SUCCESS) {
        return status;
    }
    return KepReadEepromBuffer16(Handle, offset, size, Words);
}

KEP_STATUS _KepSivoGetFactoryNetlistMinSecRev(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    uint32_t offset = 0;
    KEP_STATUS status = _KepSivoFindFactorySettingsTlvOffset(Handle, SIVO_TLV_NETLIST_MINSREV, &offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t words[1 + kFactoryTlvWords] = {};
    // The size word before the TLV data, then its three words.
    if ((status = KepReadFlashBuffer(Handle, offset - 2, words, sizeof(words))) != KEP_SUCCESS) {
        return status;
    }
    if (words[0] != kFactoryTlvWords) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    *Value = Words32(&words[2]);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoCheckSecurityRevision(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const uint8_t *Image,
                                         uint32_t Length)
{
    sivo_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!IsSupported(Handle, Module) || Image == nullptr || Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (Module != SIVO_MODULE_NETLIST && !_KepSivoIsFlashModuleSigned(Handle, Module)) {
        return KEP_INVALID_PARAMETER;
    }
    const SIVO_CSS_LAYOUT css = _KepSivoCssLayout(hw->mac_type);
    return _KepSivoUnderToolsQueueAndOwnership(Handle, true, [&]() -> KEP_STATUS {
        uint32_t header = 0;
        KEP_STATUS status = ModuleHeaderOf(Handle, Module, Length, css, &header);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (header + SIVO_CSS_SREV + 4 > Length) {
            SIVO_MODULE_LOG("ERROR: Searching for Security Revision beyond the buffer size");
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        const uint32_t imageSrev = Get32(Image, header + SIVO_CSS_SREV);
        status = Module == SIVO_MODULE_NETLIST ? CheckNetlistSrev(Handle, Image, Length, imageSrev, css)
                                               : CheckSignedModuleSrev(Handle, Module, imageSrev, css);
        if (status == KEP_STATUS_LOWER_SECURITY_REVISION || status == KEP_STATUS_NVM_UPDATE_FAILED) {
            LogManageabilityErrors(hw);
        }
        SIVO_MODULE_LOG("Releasing Tools Q");
        return status;
    });
}

KEP_STATUS _KepSivoValidateModuleForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Flags, void *Image,
                                           uint32_t Length)
{
    sivo_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!IsSupported(Handle, Module) || Image == nullptr || Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (hw->flash_owned != 0) {
        (void)KepReleaseFlashOwnership(Handle);
    }
    const bool recovery = _KepSivoIsFwRecoveryMode(Handle);
    if (!recovery) {
        const KEP_STATUS status = _KepSivoReadCapabilities(Handle);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    if (Module == SIVO_MODULE_NETLIST) {
        if (recovery) {
            SIVO_MODULE_LOG("Skip security checks for Netlist as FW is in recovery mode.");
            return KEP_SUCCESS;
        }
        if (hw->dev_caps.common_cap.netlist_auth == 0) {
            SIVO_MODULE_LOG("Skip security checks for Netlist as Netlist authentication is not supported");
            return KEP_SUCCESS;
        }
    }
    const uint8_t *image = static_cast<const uint8_t *>(Image);
    SIVO_CSS_LAYOUT css = _KepSivoCssLayout(hw->mac_type);
    if (hw->mac_type == SIVO_MAC_TYPE_3) {
        Flags &= ~SIVO_VALIDATE_RSA_KEY;
    }
    return _KepSivoUnderToolsQueueAndOwnership(Handle, true, [&]() -> KEP_STATUS {
        uint32_t header = 0;
        KEP_STATUS status = ModuleHeaderOf(Handle, Module, Length, css, &header);
        if (status != KEP_SUCCESS) {
            return status;
        }
        SIVO_MODULE_LOG("Calculated CSS header offset %X", header);
        SIVO_MODULE_LOG("Calculated RSA key size %X", css.RsaKeyLength / 2);
        SIVO_MODULE_LOG("Calculated device ID offset %X", css.DeviceIdOffset);
        if ((Flags & SIVO_VALIDATE_SREV) != 0) {
            status = _KepSivoCheckSecurityRevision(Handle, Module, image, Length);
            if (status != KEP_SUCCESS) {
                SIVO_MODULE_LOG("ERROR 0x%X: Security check failed", status);
                return status;
            }
        }
        if (Module == SIVO_MODULE_NETLIST) {
            bool imageSigned = false;
            bool deviceSigned = false;
            if ((status = _KepSivoIsNetlistSigned(Handle, image, Length, &imageSigned)) != KEP_SUCCESS) {
                SIVO_MODULE_LOG("ERROR: Failed to verify whether Netlist from image is signed");
                return status;
            }
            if ((status = _KepSivoIsNetlistSigned(Handle, nullptr, 0, &deviceSigned)) != KEP_SUCCESS) {
                SIVO_MODULE_LOG("ERROR: Failed to verify whether current Netlist on the device is signed");
                return status;
            }
            if (!imageSigned || !deviceSigned) {
                return KEP_SUCCESS;
            }
        }
        const FieldCheck fields[] = {
            {SIVO_VALIDATE_LAD_MODULE_ID, SIVO_CSS_LAD_MODULE_ID, 4,
             "ERROR: Searching for LAD ModuleID beyond the buffer size",
             "ERROR 0x%X: Could not read LAD ModuleID for module %d", "ERROR 0x%X: LAD ModuleID for module %d do not match"},
            {SIVO_VALIDATE_MODULE_SIZE, SIVO_CSS_MODULE_SIZE, 4,
             "ERROR: Searching for Module Size beyond the buffer size",
             "ERROR 0x%X: Could not read Module Size for module %d", "ERROR 0x%X: Module Size for module %d do not match"},
            {SIVO_VALIDATE_DEVICE_ID, css.DeviceIdOffset, 2, "ERROR: Searching for Device ID beyond the buffer size",
             "ERROR 0x%X: Could not read DeviceID for module %d", "ERROR 0x%X: Device ID for module %d do not match"},
            {SIVO_VALIDATE_RSA_KEY, SIVO_CSS_RSA_KEY, css.RsaKeyLength,
             "ERROR: Searching for Signing Key beyond the buffer size",
             "ERROR 0x%X: Could not read module %d RSA Public Key", "ERROR 0x%X: RSA Public Key for module %d do not match"},
        };
        for (const FieldCheck &field : fields) {
            if ((Flags & field.Flag) == 0 || field.Length == 0) {
                continue;
            }
            status = CompareField(Handle, Module, image, Length, header, field);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoValidateImageForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Flags, void *Image, uint32_t Size)
{
    if (HwOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    for (uint32_t module = 0; module <= SIVO_MODULE_LAST; module++) {
        if (!IsSupported(Handle, module)) {
            continue;
        }
        if (module != SIVO_MODULE_NETLIST) {
            if (!_KepSivoIsFlashModuleSigned(Handle, module)) {
                continue;
            }
            if (module == SIVO_MODULE_OROM && (Flags & SIVO_VALIDATE_WITH_OROM) == 0) {
                continue;
            }
        }
        void *start = nullptr;
        uint32_t length = 0;
        KEP_STATUS status = KepGetModuleFromComboImage(Handle, module, Image, Size, &start, &length);
        if (status != KEP_SUCCESS) {
            SIVO_MODULE_LOG("ERROR 0x%X: Cannot get module %d from image", status, module);
            return status;
        }
        status = _KepSivoValidateModuleForUpdate(Handle, module, Flags, start, length);
        if (status == KEP_STATUS_NETLIST_SIGNATURE_UNKNOWN) {
            if (module == SIVO_MODULE_NETLIST) {
                SIVO_MODULE_LOG("Cannot determine whether Netlist is signed");
            }
            return status;
        }
        if (status != KEP_SUCCESS) {
            SIVO_MODULE_LOG("ERROR 0x%X: Module %x cannot be updated", status, module);
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoUpdateMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, void *Modules)
{
    sivo_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid handle");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t flags = Modules != nullptr ? *static_cast<const uint32_t *>(Modules) : 0;
    constexpr uint32_t kKnown = SIVO_MINSREV_NVM | SIVO_MINSREV_NETLIST | SIVO_MINSREV_OROM;
    if ((flags & ~kKnown) != 0) {
        SIVO_MODULE_LOG("Modules passed to function as an argument are not supported ");
        return KEP_INVALID_PARAMETER;
    }
    if (flags == 0) {
        SIVO_MODULE_LOG("Any of supported modules weren't passed to function as an argument");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Could not acquire Tools Q ");
        return status;
    }
    bool taken = false;
    status = _KepSivoTakeFlashOwnership(Handle, true, &taken);
    const SIVO_CSS_LAYOUT css = _KepSivoCssLayout(hw->mac_type);
    bool changed130 = false;
    bool changedAny = false;
    uint16_t tlv[SIVO_TLV_MINSREV_WORDS] = {};
    if (status == KEP_SUCCESS && (flags & (SIVO_MINSREV_NVM | SIVO_MINSREV_OROM)) != 0) {
        uint32_t size = 0;
        uint32_t offset = 0;
        status = KepFindPfaSubmoduleOffset(Handle, SIVO_TLV_MINSREV, nullptr, 0, &offset);
        if (status == KEP_SUCCESS) {
            status = KepGetPfaSubmoduleSize(Handle, SIVO_TLV_MINSREV, nullptr, 0, &size);
        }
        if (status == KEP_SUCCESS && size < SIVO_TLV_MINSREV_WORDS) {
            SIVO_MODULE_LOG("ERROR: Incorrect TlvSize for ID 0x%X", SIVO_TLV_MINSREV);
            status = KEP_STATUS_NVM_MINSECREV_NOT_UPDATED;
        }
        if (status == KEP_SUCCESS) {
            status = KepReadEepromBuffer16(Handle, offset, SIVO_TLV_MINSREV_WORDS, tlv);
        }
        struct Item {
            uint32_t Flag, Module;
            uint16_t ValidBit;
            uint32_t Word;
        } items[] = {{SIVO_MINSREV_NVM, SIVO_MODULE_NVM, kTlvFlagNvmValid, 1},
                     {SIVO_MINSREV_OROM, SIVO_MODULE_OROM, kTlvFlagOromValid, 3}};
        for (const Item &item : items) {
            if (status != KEP_SUCCESS || (flags & item.Flag) == 0) {
                continue;
            }
            uint32_t deviceSrev = 0;
            status = DeviceSrev(Handle, item.Module, css, &deviceSrev);
            if (status == KEP_SUCCESS && deviceSrev >= Words32(&tlv[item.Word])) {
                SIVO_MODULE_LOG("MinSecRev will be updated for module %d", item.Module);
                tlv[0] |= item.ValidBit;
                tlv[item.Word] = static_cast<uint16_t>(deviceSrev);
                tlv[item.Word + 1] = static_cast<uint16_t>(deviceSrev >> 16);
                changed130 = true;
            }
        }
    }
    if (status == KEP_SUCCESS && (flags & SIVO_MINSREV_NETLIST) != 0) {
        uint16_t pfaPointer = 0;
        uint16_t pfaSize = 0;
        uint32_t eepromSize = 0;
        status = KepReadEepromBuffer16(Handle, kPfaPointerWord, 1, &pfaPointer);
        if (status == KEP_SUCCESS && (pfaPointer == 0 || pfaPointer == 0xFFFF)) {
            SIVO_MODULE_LOG("ERROR: PFA pointer is not set");
            status = KEP_STATUS_EEPROM_IMAGE_BAD;
        }
        if (status == KEP_SUCCESS) {
            status = KepReadEepromBuffer16(Handle, pfaPointer, 1, &pfaSize);
        }
        if (status == KEP_SUCCESS) {
            (void)KepGetEepromSize(Handle, &eepromSize);
            if (pfaSize == 0 || pfaSize == 0xFFFF || pfaSize > eepromSize) {
                SIVO_MODULE_LOG("ERROR: PFA size is improper.");
                status = KEP_STATUS_EEPROM_IMAGE_BAD;
            }
        }
        uint32_t size = 0;
        uint32_t offset = 0;
        uint16_t netlist[SIVO_TLV_NETLIST_MINSREV_WORDS] = {};
        if (status == KEP_SUCCESS) {
            status = KepGetPfaSubmoduleSize(Handle, SIVO_TLV_NETLIST_MINSREV, nullptr, 0, &size);
        }
        if (status == KEP_SUCCESS && size > pfaSize) {
            SIVO_MODULE_LOG("ERROR: Netlist minSrev TLV size is greater than PFA size.");
            status = KEP_STATUS_EEPROM_IMAGE_BAD;
        }
        if (status == KEP_SUCCESS && size < SIVO_TLV_NETLIST_MINSREV_WORDS) {
            status = KEP_STATUS_NVM_MINSECREV_NOT_UPDATED;
        }
        if (status == KEP_SUCCESS &&
            (status = KepFindPfaSubmoduleOffset(Handle, SIVO_TLV_NETLIST_MINSREV, nullptr, 0, &offset)) == KEP_SUCCESS) {
            status = KepReadEepromBuffer16(Handle, offset, SIVO_TLV_NETLIST_MINSREV_WORDS, netlist);
        }
        uint32_t deviceSrev = 0;
        if (status == KEP_SUCCESS) {
            status = DeviceSrev(Handle, SIVO_MODULE_NETLIST, css, &deviceSrev);
        }
        if (status == KEP_SUCCESS && deviceSrev >= Words32(&netlist[1])) {
            SIVO_MODULE_LOG("MinSecRev will be updated for module %d", SIVO_MODULE_NETLIST);
            netlist[0] |= kTlvFlagOptedIn;
            netlist[1] = static_cast<uint16_t>(deviceSrev);
            netlist[2] = static_cast<uint16_t>(deviceSrev >> 16);
            if (hw->dev_caps.common_cap.netlist_auth == 0) {
                SIVO_MODULE_LOG("Error updating MinSrev: Netlist authentication is not supported");
                status = KEP_STATUS_NVM_MINSECREV_NOT_UPDATED;
            } else {
                status = WriteTlv(Handle, hw, SIVO_TLV_NETLIST_MINSREV, netlist, SIVO_TLV_NETLIST_MINSREV_WORDS);
                changedAny = status == KEP_SUCCESS;
            }
        }
    }
    if (status == KEP_SUCCESS && changed130) {
        status = WriteTlv(Handle, hw, SIVO_TLV_MINSREV, tlv, SIVO_TLV_MINSREV_WORDS);
        changedAny = changedAny || status == KEP_SUCCESS;
    }
    if (status == KEP_SUCCESS && !changedAny) {
        SIVO_MODULE_LOG("Sec Rev won't be updated for any module");
        status = KEP_STATUS_NVM_MINSECREV_NOT_UPDATED;
    }
    if (taken) {
        SIVO_MODULE_LOG("Releasing FLASH ownership");
    }
    _KepSivoGiveFlashOwnership(Handle, taken);
    SIVO_MODULE_LOG("Releasing Tools Q");
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

KEP_STATUS _KepSivoSanitizeOperate(KEP_ADAPTER_HANDLE Handle, uint8_t)
{
    sivo_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        SIVO_MODULE_LOG("Invalid adapter handle!");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepSivoUnderToolsQueue(Handle, [&]() -> KEP_STATUS {
        const int32_t status = sivo_nvm_sanitize_clean(hw);
        if (status == SIVO_ERR_AQ_ERROR) {
            SIVO_MODULE_LOG("ERROR: Clean operation has failed");
        } else if (status != SIVO_SUCCESS) {
            SIVO_MODULE_LOG("ERROR: NVM sanitization admin command failed: %d (%s)", status,
                _KepSivoGetAqErrorText(hw->adminq.sq_last_status));
        }
        return status == SIVO_SUCCESS ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
    });
}
