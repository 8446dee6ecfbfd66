// Moving a 40-gigabit NVM between its flat and structured forms: the bank
// switch a flat image may ask for, the firmware-driven rearrangement of the
// flash, the transition firmware, and the device fields carried into the new
// layout.
#include <algorithm>
#include <vector>

#include "dorv_aq_cmds.h"
#include "dorv_flash.h"
#include "dorv_flash_update.h"
#include "dorv_basedriver.h"
#include "dorv_i.h"
#include "dorv_image_write.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_update.h"
#include "dorv_services.h"
#include "device_priv_i.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kRearrangeAttempts = 3;
constexpr uint32_t kRearrangeBudgetMs = 180000;
constexpr uint32_t kRearrangePollMs = 100;
constexpr uint32_t kRearrangeEventWaitMs = 2;
constexpr uint32_t kRearrangeRetryWaitMs = 2000;
constexpr uint16_t kControlSecondBank = 0x0020;
constexpr uint32_t kImageETrackByte = 90;
constexpr uint32_t kPfaDeviceWord = 0x6800;
constexpr uint16_t kTlvEnd = 0xFFFF;
constexpr uint16_t kTlvFeatures = 0x0000;
constexpr uint16_t kTlvImmediate = 0x0001;
constexpr uint16_t kTlvLanMacs = 0x000F;
constexpr uint16_t kTlvBmcMacs = 0x0010;
constexpr uint16_t kTlvSanMacs = 0x0011;

// The TLV of a type in the PFA words (from its length word): index of its type word.
bool FindTlv(const std::vector<uint16_t> &Pfa, uint16_t Type, uint32_t *At)
{
    for (uint32_t at = 1; at + 1u < Pfa.size();) {
        if (Pfa[at] == kTlvEnd) {
            return false;
        }
        if (Pfa[at] == Type) {
            *At = at;
            return true;
        }
        at += 2u + Pfa[at + 1u];
    }
    return false;
}

KEP_STATUS PutImmediateMac(KEP_ADAPTER_HANDLE Handle, std::vector<uint16_t> &Pfa, uint32_t Kind, uint32_t N)
{
    uint32_t tlv = 0;
    if (!FindTlv(Pfa, kTlvImmediate, &tlv)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "There is no such section in PFA.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint8_t mac[DORV_MAC_BYTES] = {};
    KEP_STATUS status = _KepDorvReadMacAddressFromEepromByIndex(Handle, Kind, mac, N);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t base = Kind == DORV_MAC_KIND_PORT ? DORV_IMMEDIATE_PORT_MAC_BASE : DORV_IMMEDIATE_SERIAL_MAC_BASE;
    uint32_t end = tlv + 2u + Pfa[tlv + 1u];
    for (uint32_t k = 0; k < DORV_MAC_WORDS; k++) {
        uint16_t id = _KepDorvImmediateMacFieldId(base, N, k);
        bool found = false;
        for (uint32_t at = tlv + 3u; at + 1u < end && at + 1u < Pfa.size(); at += 2) {
            if (Pfa[at] == kTlvEnd) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Immediate field area is not fully filled.\n");
                break;
            }
            if (Pfa[at] == id) {
                Pfa[at + 1u] = static_cast<uint16_t>(mac[2 * k] | mac[2 * k + 1] << 8);
                found = true;
                break;
            }
        }
        if (!found) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't find apropriate Immediate Field for MAC address.\n");
            return KEP_INVALID_PARAMETER;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS PutMacTable(KEP_ADAPTER_HANDLE Handle, std::vector<uint16_t> &Pfa, uint16_t Type, uint32_t Kind)
{
    uint32_t tlv = 0;
    if (!FindTlv(Pfa, Type, &tlv)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "There is no such section in PFA.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t first = 0;
    KEP_STATUS status = _KepDorvGetMacAddressOffset(Handle, Kind, 0, &first, nullptr, nullptr, 0);
    uint16_t length = 0;
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, first - 1u, &length);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t words = Pfa[tlv + 1u];
    if (words != length || tlv + 2u + words > Pfa.size()) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    return words == 0 ? KEP_SUCCESS : KepReadEepromBuffer16(Handle, first, words, Pfa.data() + tlv + 2u);
}

// The device's feature entries replace the values of the entries with the
// same id in the PFA's feature TLV (at Features): the TLV holds
// (length / 2 - 2) id/value pairs from its first data word on. A device
// without features leaves the TLV as it is.
KEP_STATUS _KepDorvCopyFeatureConfigFromDeviceToPfaBuffer(KEP_ADAPTER_HANDLE Handle, std::vector<uint16_t> &Pfa,
                                                          uint32_t Features)
{
    uint32_t deviceCount = 0;
    KEP_STATUS status = _KepDorvReadFeatureConfigFromDevice(Handle, nullptr, &deviceCount);
    if (status == KEP_SUCCESS && deviceCount != 0) {
        std::vector<DORV_FEATURE_ENTRY> device(deviceCount);
        status = _KepDorvReadFeatureConfigFromDevice(Handle, device.data(), &deviceCount);
        uint32_t entries = Pfa[Features + 1u] / 2u >= 2u ? Pfa[Features + 1u] / 2u - 2u : 0u;
        for (uint32_t i = 0; status == KEP_SUCCESS && i < entries; i++) {
            uint32_t word = Features + 2u + 2u * i;
            for (const DORV_FEATURE_ENTRY &entry : device) {
                if (word + 1u < Pfa.size() && Pfa[word] == static_cast<uint16_t>(entry.bytes[0] << 8 | entry.bytes[1])) {
                    Pfa[word + 1u] = static_cast<uint16_t>(entry.bytes[2] << 8 | entry.bytes[3]);
                }
            }
        }
    } else if (status == KEP_SUCCESS || status == KEP_STATUS_FEATURE_NOT_ENABLED) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "No features to preserve.\n");
        status = KEP_SUCCESS;
    }
    return status;
}

} // namespace

KEP_STATUS _KepDorvSwitchNvmBank(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = KEP_SUCCESS;
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint16_t control = 0;
    if ((status = KepReadEeprom16(Handle, DORV_SR_CONTROL_WORD, &control)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read NVM control word from device.\n");
        return status;
    }
    if ((control & kControlSecondBank) == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Correct NVM bank, we can procede with transition.\n");
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Switching NVM banks.\n");
    uint32_t size = 0;
    uint32_t flash = 0;
    if ((status = KepGetFlashModuleSize(Handle, DORV_MODULE_NVM_BANK, &size)) != KEP_SUCCESS ||
        (status = _KepDorvGetFlashSize(Handle, &flash)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read NVM bank size.\n");
    } else if (size == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "NVM bank size cannot be 0.\n");
        status = KEP_STATUS_FLASH_IMAGE_BAD;
    } else if (size > flash) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: NVM bank size 0x%X exceeds flash size 0x%X.\n", size, flash);
        status = KEP_STATUS_FLASH_IMAGE_BAD;
    } else {
        std::vector<uint8_t> bank(size);
        if ((status = KepReadFlashModule(Handle, DORV_MODULE_NVM_BANK, 0, bank.data(), size)) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read NVM bank.\n");
        } else if ((status = _KepDorvUpdateFlashModuleOfRoad(Handle, DORV_MODULE_NVM_BANK, 0, bank.data(), size)) !=
                   KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "NVM bank update failed.\n");
        } else if ((status = KepReadEeprom16(Handle, DORV_SR_CONTROL_WORD, &control)) == KEP_SUCCESS) {
            if ((control & kControlSecondBank) != 0) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "NVM bank, is still incorrect, can't continue transition.\n");
                status = KEP_STATUS_FLASH_WRITE_FAILED;
            } else {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Correct NVM bank, switching bank succeeded.\n");
            }
        }
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Exiting %s - status 0x%08X\n", __func__, status);
    return status;
}

KEP_STATUS _KepDorvRearrangeFlash(KEP_ADAPTER_HANDLE Handle, uint8_t Kind)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    uint32_t spentMs = 0;
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t attempt = 0; attempt < kRearrangeAttempts; attempt++) {
        if ((status = KepAcquireFlashOwnership(Handle, true)) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't acquire flash ownership for write.\n");
            return status;
        }
        if (dorv_aq_rearrange_nvm(hw, Kind, nullptr) != DORV_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error during execution of rearrangement command.\n");
            (void)KepReleaseFlashOwnership(Handle);
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
        bool done = false;
        status = KEP_STATUS_TIMEOUT;
        do {
            // Through the base driver the driver's status tells the end of
            // the rearrangement; otherwise its completion event does.
            KEP_STATUS event = KEP_SUCCESS;
            if (_KepDorvIsBaseDriverMode(Handle)) {
                event = _KepDorvBaseDriverGetDriverStatus(Handle);
                if (event == KEP_STATUS_FLASH_BUSY) {
                    event = KEP_STATUS_NO_RECEIVE_PENDING;
                }
            } else {
                KepDelayMilliseconds(kRearrangeEventWaitMs);
                event = _KepDorvWaitForAqEvent(Handle, DORV_AQC_OPC_NVM_UPDATE, kRearrangeEventWaitMs, nullptr, 0);
            }
            if (event == KEP_SUCCESS) {
                done = true;
                status = KEP_SUCCESS;
                break;
            }
            if (event != KEP_STATUS_NO_RECEIVE_PENDING && event != KEP_STATUS_TIMEOUT) {
                status = event;
                break;
            }
            KepDelayMilliseconds(kRearrangePollMs);
            spentMs += kRearrangePollMs;
            uint8_t progress = 0;
            if (dorv_aq_nvm_progress(hw, &progress, nullptr) == DORV_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash rearrangemet progress: %d%%.\n", progress);
            } else {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read rearrangemet progress.\n");
            }
        } while (spentMs < kRearrangeBudgetMs);
        (void)KepReleaseFlashOwnership(Handle);
        if (done) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash rearrangement finished successfully.\n");
            return KEP_SUCCESS;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash rearrangement failed, %d attempts left.\n", attempt);
        if (attempt + 1u < kRearrangeAttempts) {
            KepDelayMilliseconds(kRearrangeRetryWaitMs);
        }
    }
    return status;
}

KEP_STATUS _KepDorvPreserveFieldsInTransitionToFlat(KEP_ADAPTER_HANDLE Handle, uint32_t Flags, uint16_t *ImageWords,
                                                    uint32_t ImageSize)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t count = ImageSize / 2u;
    if (ImageWords == nullptr || count <= DORV_SR_PFA_POINTER) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t at = ImageWords[DORV_SR_PFA_POINTER];
    if (at >= count || at + 1u + ImageWords[at] > count) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    std::vector<uint16_t> pfa(ImageWords + at, ImageWords + at + 1u + ImageWords[at]);
    KEP_STATUS status = KEP_SUCCESS;
    if ((Flags & DORV_FLAG_KEEP_IMAGE_MACS) == 0) {
        if ((status = PutImmediateMac(Handle, pfa, DORV_MAC_KIND_PCIE_SERIAL, 0)) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't preserve Serial MAC address.\n");
            return status;
        }
        for (uint32_t port = 0; port < DORV_MAC_PORT_COUNT; port++) {
            if ((status = PutImmediateMac(Handle, pfa, DORV_MAC_KIND_PORT, port)) != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't preserve Port MAC addresses.\n");
                return status;
            }
        }
        const struct {
            uint16_t type;
            uint32_t kind;
            const char *error;
        } tables[] = {{kTlvLanMacs, DORV_MAC_KIND_LAN, "Can't preserve PF MAC addresses.\n"},
                      {kTlvBmcMacs, DORV_MAC_KIND_BMC, "Can't preserve Manageability MAC addresses.\n"},
                      {kTlvSanMacs, DORV_MAC_KIND_SAN, "Can't preserve SAN MAC addresses.\n"}};
        for (const auto &table : tables) {
            if ((status = PutMacTable(Handle, pfa, table.type, table.kind)) != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", table.error);
                return status;
            }
        }
    }
    uint32_t features = 0;
    if ((Flags & DORV_FLAG_KEEP_IMAGE_FEATURES) == 0 && FindTlv(pfa, kTlvFeatures, &features)) {
        status = _KepDorvCopyFeatureConfigFromDeviceToPfaBuffer(Handle, pfa, features);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't preserve Feature Configuration.\n");
            return status;
        }
    }
    uint16_t devicePfa = 0;
    if ((status = KepReadEeprom16(Handle, DORV_SR_PFA_POINTER, &devicePfa)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read PFA offset from device.\n");
        return status;
    }
    if ((status = KepWriteEepromBuffer16(Handle, kPfaDeviceWord, static_cast<uint32_t>(pfa.size()), pfa.data())) !=
        KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't write PFA to Shadow RAM.\n");
        return status;
    }
    if ((status = KepUpdateEepromChecksum(Handle)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't commit Shadowe RAM with PFA to flash.\n");
    }
    return status;
}

KEP_STATUS _KepDorvTransitionToFlatNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t Flags,
                                       KEP_PROGRESS_CALLBACK Progress)
{
    KEP_STATUS status = KEP_SUCCESS;
    if (_KepDorvIsTransitionFwLoaded(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Transition to flat FW is already loaded.\n");
    } else {
        uint32_t bankSize = 0;
        uint32_t pointer = 0;
        if ((status = KepGetFlashModuleSizeFromBuffer(Handle, DORV_MODULE_NVM_BANK, Image, ImageSize, &bankSize)) !=
                KEP_SUCCESS ||
            (status = KepGetFlashModulePointerOffset(Handle, DORV_MODULE_NVM_BANK, &pointer)) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read NVM bank module size from image.\n");
            return status;
        }
        const uint8_t *bytes = static_cast<const uint8_t *>(Image);
        uint32_t bankStart = (KepGetLe16(bytes + 2u * pointer) & DORV_POINTER_NOT_SET) * DORV_NVM_SECTOR_SIZE;
        uint32_t secondCopy = bankStart + bankSize;
        if (secondCopy + bankSize > ImageSize) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "NVM bank 2 is beyond NVM size.\n");
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        uint32_t empSize = 0;
        if ((status = KepGetFlashModuleSize(Handle, DORV_MODULE_EMP_IMAGE, &empSize)) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read EMP image module size.\n");
            return status;
        }
        uint32_t transitionFirmware = secondCopy + bankSize;
        if (transitionFirmware + empSize > ImageSize) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "NVM bank 2 is beyond NVM size.\n");
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        if ((status = _KepDorvUpdateFlashModuleOfRoad(Handle, DORV_MODULE_EMP_IMAGE, 0,
                                           static_cast<uint8_t *>(Image) + transitionFirmware, empSize)) !=
            KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't write transition FW during transition to flat NVM.\n");
            return status;
        }
    }
    _KepDorvReportProgress(Progress, 5);
    bool flat = false;
    if ((status = _KepDorvIsFlatNvm(Handle, &flat, nullptr, 0)) != KEP_SUCCESS) {
        return status;
    }
    if (!flat && (status = _KepDorvRearrangeFlash(Handle, DORV_REARRANGE_TO_FLAT)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash rearrangement failed.\n");
        return status;
    }
    _KepDorvReportProgress(Progress, 10);
    if ((status = KepAcquireFlashOwnership(Handle, true)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't acquire flash ownership for write.\n");
        return status;
    }
    std::vector<uint16_t> words = _KepDorvImageWords(Image, ImageSize);
    if ((status = _KepDorvPreserveFieldsInTransitionToFlat(Handle, Flags, words.data(), ImageSize)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't create PFA during transition to flat.\n");
    } else {
        _KepDorvReportProgress(Progress, 15);
        if ((status = _KepDorvWriteFlatFlashImage(Handle, Image, ImageSize, Flags, Progress)) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't write flat NVM during transition to flat.\n");
        }
    }
    uint32_t deviceETrack = 0;
    if (status == KEP_SUCCESS && (status = KepReadETrackId(Handle, &deviceETrack)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read ETrack ID from device.\n");
    }
    if (status == KEP_SUCCESS) {
        uint32_t imageETrack = KepGetLe32(static_cast<const uint8_t *>(Image) + kImageETrackByte);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device Etrack ID %#X, Image Etrack ID %#X.\n", deviceETrack, imageETrack);
        if (deviceETrack != imageETrack) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device Etrack Id doesn't mach with image ETrack Id - update failed.\n");
            status = KEP_STATUS_FLASH_WRITE_FAILED;
        }
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}

KEP_STATUS _KepDorvTransitionToStructuredNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                             uint32_t Flags, KEP_PROGRESS_CALLBACK Progress)
{
    if (!_KepDorvIsTransitionFwLoaded(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error. TFW is not loaded, transition can't be completed.\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    bool flat = false;
    KEP_STATUS status = _KepDorvIsFlatNvm(Handle, &flat, nullptr, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (flat && (status = _KepDorvRearrangeFlash(Handle, DORV_REARRANGE_TO_STRUCTURED)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash rearrangement failed in transition to structured NVM.\n");
        return status;
    }
    void *shadowRam = nullptr;
    uint32_t shadowRamSize = 0;
    if ((Flags & DORV_FLAG_KEEP_IMAGE_MACS) == 0) {
        status = KepGetModuleFromComboImage(Handle, DORV_MODULE_SHADOW_RAM, Image, ImageSize, &shadowRam,
                                            &shadowRamSize);
        if (status == KEP_SUCCESS) {
            uint8_t *bytes = static_cast<uint8_t *>(shadowRam);
            std::vector<uint16_t> words = _KepDorvImageWords(shadowRam, shadowRamSize);
            status = _KepDorvPreserveFieldsInTransitionToStructured(Handle, Flags, words.data(),
                                                                    static_cast<uint32_t>(words.size()));
            for (uint32_t i = 0; status == KEP_SUCCESS && i < words.size(); i++) {
                KepPutLe16(bytes + 2u * i, words[i]);
            }
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Preservation faild in transition to structured NVM.\n");
            return status;
        }
    }
    status = _KepDorvWriteStructuredFlashImage(Handle, Image, ImageSize, Flags | DORV_FLAGS_TO_STRUCTURED, Progress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "Structured to structured update failed during transition to structured NVM.\n");
    }
    return status;
}

KEP_STATUS _KepDorvKeepConfigInTransitionToFlat(KEP_ADAPTER_HANDLE Handle, uint32_t Flags, uint16_t *ImageWords,
                                                uint32_t WordCount, const uint16_t *DeviceCopy)
{
    if ((Flags & DORV_FLAG_KEEP_PXE_WOZ) == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Don't preserve PXE version and WOZ capabilities.\n");
        return KEP_SUCCESS;
    }
    if (ImageWords == nullptr || WordCount <= DORV_SR_PFA_POINTER) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t at = ImageWords[DORV_SR_PFA_POINTER];
    if (at >= WordCount || at + 1u + ImageWords[at] > WordCount) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    std::vector<uint16_t> pfa(ImageWords + at, ImageWords + at + 1u + ImageWords[at]);
    uint32_t tlv = 0;
    if (!FindTlv(pfa, kTlvImmediate, &tlv)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't find Immediate field in specified PFA module.\n");
        return KEP_INVALID_PARAMETER;
    }
    const struct {
        uint16_t id;
        uint32_t word;
        const char *error;
    } fields[] = {{DORV_IMMEDIATE_PXE_VERSION, DORV_SR_PXE_VERSION, "Can't read PXE version from device.\n"},
                  {DORV_IMMEDIATE_WOZ_CAPABILITIES, DORV_SR_WOZ_CAPABILITIES,
                   "Can't read WOZ capabilities from device.\n"}};
    const uint32_t end = std::min<uint32_t>(tlv + 2u + pfa[tlv + 1u], static_cast<uint32_t>(pfa.size()));
    for (const auto &field : fields) {
        uint16_t value = 0;
        if (DeviceCopy != nullptr) {
            value = DeviceCopy[field.word];
        } else {
            KEP_STATUS status = KepReadEeprom16(Handle, field.word, &value);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", field.error);
                return status;
            }
        }
        // An id the image does not carry is left out.
        for (uint32_t pair = tlv + 3u; pair + 1u < end && pfa[pair] != kTlvEnd; pair += 2) {
            if (pfa[pair] == field.id) {
                pfa[pair + 1u] = value;
                break;
            }
        }
    }
    std::copy(pfa.begin(), pfa.end(), ImageWords + at);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvCopyMfpConfigFromDeviceToPfaBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Pfa, uint32_t Words)
{
    if (Pfa == nullptr || Words == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    std::vector<uint16_t> pfa(Pfa, Pfa + Words);
    uint32_t tlv = 0;
    if (!FindTlv(pfa, kTlvImmediate, &tlv)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't find Feature Config in PFA from image.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (pfa[tlv + 1u] == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid Immediate Field data.\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t end = std::min<uint32_t>(tlv + 2u + pfa[tlv + 1u], Words);
    uint32_t field = 0;
    for (uint32_t pair = tlv + 3u; field == 0 && pair + 1u < end && pfa[pair] != kTlvEnd; pair += 2) {
        if (pfa[pair] == DORV_IMMEDIATE_OEM_TECHNOLOGY) {
            field = pair + 1u;
        }
    }
    if (field == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't find apropriate Immediate Field for MAC address.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t settings = 0;
    uint16_t oem = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, DORV_SR_EMP_SETTINGS, &settings);
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, settings + DORV_EMP_OEM_TECHNOLOGY_WORD, &oem);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    Pfa[field] = oem;
    return KEP_SUCCESS;
}
