// What a new 40-gigabit Shadow RAM image takes over from the device before it
// is written: the MAC addresses of every kind, the pointer words, the PF
// allocation and OEM words, and the feature configuration values.
#include <cstring>
#include <vector>

#include "device_priv_i.h"
#include "dorv_flash_program.h"
#include "dorv_i.h"
#include "dorv_image_write.h"
#include "dorv_nvm_fields.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "kepos_debug.h"

namespace {
constexpr uint16_t kCarriedPointers[] = {0x03, 0x04, 0x05, 0x09, 0x0B, 0x0C, 0x0E, 0x0F, 0x40, 0x46, 0x70, 0x71};
constexpr uint16_t kFirstGenerationOnly = 0x03;
constexpr uint16_t kPreservationRulesPointer = 0x70;
constexpr uint32_t kNoPf = DORV_MAC_PER_PF_COUNT;
constexpr uint32_t kOemWord = DORV_EMP_OEM_TECHNOLOGY_WORD;
constexpr uint32_t kPfAllocationPointer = 5;
// Offsets in the auto-generated pointers section of the four 40Gb MAC areas.
constexpr uint32_t kMacAreaOffsets[] = {0x2F, 0x31, 0x33, 0x35};

bool SameMac(const uint16_t *Words, const uint8_t *Mac)
{
    for (uint32_t k = 0; k < DORV_MAC_WORDS; k++) {
        if (Words[k] != static_cast<uint16_t>(Mac[2 * k] | Mac[2 * k + 1] << 8)) {
            return false;
        }
    }
    return true;
}

void MacOfWords(const uint16_t *Words, uint8_t *Mac)
{
    for (uint32_t k = 0; k < DORV_MAC_WORDS; k++) {
        Mac[2 * k] = static_cast<uint8_t>(Words[k]);
        Mac[2 * k + 1] = static_cast<uint8_t>(Words[k] >> 8);
    }
}

KEP_STATUS CopyPerPfAddresses(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount)
{
    KEP_STATUS status = _KepDorvWriteMacAddressToImageByIndex(Handle, DORV_MAC_KIND_PCIE_SERIAL, 0, ImageWords,
                                                              WordCount);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to preserve PCIe Serial MAC Address.\n");
        return status;
    }
    for (uint32_t pf = 0; pf < DORV_MAC_PER_PF_COUNT; pf++) {
        if ((status = _KepDorvWriteMacAddressToImageByIndex(Handle, DORV_MAC_KIND_LAN, pf, ImageWords, WordCount)) !=
            KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to preserve LAN MAC Address (index %d).\n", pf);
            return status;
        }
        if ((status = _KepDorvWriteMacAddressToImageByIndex(Handle, DORV_MAC_KIND_BMC, pf, ImageWords, WordCount)) !=
            KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to preserve BMC MAC Address.\n");
            return status;
        }
        if ((status = _KepDorvWriteMacAddressToImageByIndex(Handle, DORV_MAC_KIND_SAN, pf, ImageWords, WordCount)) !=
            KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to preserve SAN MAC Address.\n");
            return status;
        }
    }
    return KEP_SUCCESS;
}

// One 40Gb MAC area: its start and its length (bits 15-5 of the word before it).
KEP_STATUS MacArea(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Start, uint32_t *Length,
                   const uint16_t *ImageWords, uint32_t WordCount)
{
    uint16_t length = 0;
    KEP_STATUS status = _KepDorvReadSectionPair(Handle, Offset, Start, ImageWords, WordCount);
    if (status == KEP_SUCCESS) {
        status = _KepDorvReadNvmWord(Handle, *Start - 1u, &length, ImageWords, WordCount);
    }
    *Length = length >> 5;
    return status;
}

// One 40Gb MAC area from the device into the image; in blank mode the
// device's words come from the flash of the valid Shadow RAM bank.
KEP_STATUS CopyMacArea(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *ImageWords, uint32_t WordCount,
                       bool FromFlash)
{
    uint32_t deviceStart = 0;
    uint32_t deviceLength = 0;
    uint32_t imageStart = 0;
    uint32_t imageLength = 0;
    KEP_STATUS status = MacArea(Handle, Offset, &deviceStart, &deviceLength, nullptr, 0);
    if (status == KEP_SUCCESS) {
        status = MacArea(Handle, Offset, &imageStart, &imageLength, ImageWords, WordCount);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t words = 2u * (deviceLength < imageLength ? deviceLength : imageLength);
    if (imageStart + words > WordCount) {
        return KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
    }
    if (words == 0) {
        return KEP_SUCCESS;
    }
    return FromFlash ? _KepDorvBlankFlashReadShadowRamBuffer(Handle, deviceStart, words, ImageWords + imageStart)
                     : KepReadEepromBuffer16(Handle, deviceStart, words, ImageWords + imageStart);
}

// Relative pointer at Word: the word's index plus its value.
KEP_STATUS PfAllocationStart(KEP_ADAPTER_HANDLE Handle, uint32_t Settings, uint32_t *Start,
                             const uint16_t *ImageWords, uint32_t WordCount)
{
    uint16_t relative = 0;
    uint32_t word = Settings + kPfAllocationPointer;
    if (ImageWords != nullptr && word >= WordCount) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Image offset (%08X) exceeds image size (%08X)\n", word, WordCount);
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    KEP_STATUS status = _KepDorvReadNvmWord(Handle, word, &relative, ImageWords, WordCount);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Reading EEPROM at %08x returned %08x\n", word, status);
        return status;
    }
    *Start = word + relative;
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvCopyLanMacArea(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *ImageWords, uint32_t WordCount)
{
    return CopyMacArea(Handle, Offset, ImageWords, WordCount, false);
}

KEP_STATUS _KepDorvBlankFlashCopyLanMacArea(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *ImageWords,
                                            uint32_t WordCount)
{
    return CopyMacArea(Handle, Offset, ImageWords, WordCount, true);
}

void _KepDorvWritePointersToImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount)
{
    bool rules = false;
    bool withRules = _KepDorvIsPreservationRulesModuleSupported(Handle, &rules) == KEP_SUCCESS && rules;
    bool second = _KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_2;
    for (uint16_t word : kCarriedPointers) {
        if ((second && word == kFirstGenerationOnly) || (!withRules && word >= kPreservationRulesPointer) ||
            word >= WordCount) {
            continue;
        }
        uint16_t value = 0;
        if (KepReadEeprom16(Handle, word, &value) == KEP_SUCCESS) {
            ImageWords[word] = value;
        }
    }
}

KEP_STATUS _KepDorvWriteMacAddressToImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount)
{
    KEP_STATUS status = CopyPerPfAddresses(Handle, ImageWords, WordCount);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t lanAt[DORV_MAC_PER_PF_COUNT] = {};
    uint32_t imagePortOf[DORV_MAC_PER_PF_COUNT] = {};
    uint32_t lowestPf[DORV_MAC_PORT_COUNT] = {kNoPf, kNoPf, kNoPf, kNoPf};
    for (uint32_t pf = 0; pf < DORV_MAC_PER_PF_COUNT; pf++) {
        if (_KepDorvGetMacAddressOffset(Handle, DORV_MAC_KIND_LAN, pf, &lanAt[pf], nullptr, ImageWords, WordCount) !=
            KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to read LAN MAC Address offset.\n");
            return KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
        }
        if (lanAt[pf] + DORV_MAC_WORDS >= WordCount) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Illegal value of LAN MAC Address offset.\n");
            return KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
        }
        uint32_t devicePort = 0;
        if ((status = _KepDorvMapPfToPort(Handle, pf, &devicePort, nullptr, 0)) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to read PF Port Num (EEPROM).\n");
            return status;
        }
        if (devicePort < DORV_MAC_PORT_COUNT && lowestPf[devicePort] == kNoPf) {
            lowestPf[devicePort] = pf;
        }
        if ((status = _KepDorvMapPfToPort(Handle, pf, &imagePortOf[pf], ImageWords, WordCount)) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to read PF Port Num (NVM image).\n");
            return status;
        }
    }
    uint8_t deviceMac[DORV_MAC_PORT_COUNT][DORV_MAC_BYTES] = {};
    bool deviceDone[DORV_MAC_PORT_COUNT] = {};
    bool imageDone[DORV_MAC_PORT_COUNT] = {};
    for (uint32_t port = 0; port < DORV_MAC_PORT_COUNT; port++) {
        if ((status = _KepDorvReadMacAddressFromEepromByIndex(Handle, DORV_MAC_KIND_PORT, deviceMac[port], port)) !=
            KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to read Port MAC address.\n");
            return status;
        }
        uint32_t pf = lowestPf[port];
        if (pf >= kNoPf || imagePortOf[pf] >= DORV_MAC_PORT_COUNT || imageDone[imagePortOf[pf]]) {
            continue;
        }
        for (uint32_t other = 0; other < DORV_MAC_PER_PF_COUNT; other++) {
            if (other != pf && SameMac(ImageWords + lanAt[other], deviceMac[port])) {
                MacOfWords(ImageWords + lanAt[pf], deviceMac[port]);
                break;
            }
        }
        if ((status = _KepDorvWritePortMacAddress(Handle, deviceMac[port], imagePortOf[pf], ImageWords, WordCount)) !=
            KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to write Port MAC address to image.\n");
            return status;
        }
        deviceDone[port] = true;
        imageDone[imagePortOf[pf]] = true;
    }
    for (uint32_t port = 0; port < DORV_MAC_PORT_COUNT; port++) {
        for (uint32_t free = 0; !deviceDone[port] && free < DORV_MAC_PORT_COUNT; free++) {
            if (imageDone[free]) {
                continue;
            }
            if ((status = _KepDorvWritePortMacAddress(Handle, deviceMac[port], free, ImageWords, WordCount)) !=
                KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to write Port MAC address to image.\n");
                return status;
            }
            deviceDone[port] = true;
            imageDone[free] = true;
        }
    }
    if (_KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1 &&
        (status = _KepDorvPreserve40GbMacAddresses(Handle, ImageWords, WordCount)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to preserve 40Gb MAC addresses.\n");
        return status;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvPreserve40GbMacAddresses(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount)
{
    uint32_t deviceMap = 0;
    uint32_t imageMap = 0;
    if (_KepDorvGetNvmMapVersion(Handle, &deviceMap, nullptr, nullptr, 0) != KEP_SUCCESS ||
        _KepDorvGetNvmMapVersion(Handle, &imageMap, nullptr, ImageWords, WordCount) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Can not retrieve NVM image Map Version.\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (deviceMap <= DORV_MAP_VERSION_2_47 || imageMap <= DORV_MAP_VERSION_2_47) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: 40Gb MAC addresses not supported.\n");
        return KEP_SUCCESS;
    }
    for (uint32_t area = 0; area < sizeof kMacAreaOffsets / sizeof kMacAreaOffsets[0]; area++) {
        KEP_STATUS status = _KepDorvHw(Handle)->nvm.blank_nvm_mode
                                ? _KepDorvBlankFlashCopyLanMacArea(Handle, kMacAreaOffsets[area], ImageWords, WordCount)
                                : _KepDorvCopyLanMacArea(Handle, kMacAreaOffsets[area], ImageWords, WordCount);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: failed to preserve 40Gb MAC filed %d.\n", area);
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvPreservePfAllocation(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount,
                                        void *WholeImage, uint32_t Enable)
{
    if (Handle == nullptr || ImageWords == nullptr || WholeImage == nullptr || WordCount == 0 || Enable == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw->nvm.blank_nvm_mode) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: MFP configuration preservation not supported in Flash Blank mode.\n");
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Preserving PF Allocation and OEM Technology fields.\n");
    if (WordCount <= DORV_SR_EMP_SETTINGS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Image offset (%08X) exceeds image size (%08X)\n",
                      DORV_SR_EMP_SETTINGS, WordCount);
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint32_t imageSettings = ImageWords[DORV_SR_EMP_SETTINGS];
    uint16_t deviceSettings = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, DORV_SR_EMP_SETTINGS, &deviceSettings);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "There was error during reading from Eeprom %08X\n", DORV_SR_EMP_SETTINGS);
        return status;
    }
    bool keepsOem = _KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1 &&
                    hw->subsystem_vendor_id == DORV_PCI_SUBSYSTEM_VENDOR_KEEPS_OEM;
    if (!keepsOem) {
        uint32_t imageOem = imageSettings + kOemWord;
        if (imageOem >= WordCount) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Image offset (%08X) exceeds image size (%08X)\n", imageOem,
                          WordCount);
            return KEP_STATUS_EEPROM_IMAGE_BAD;
        }
        uint16_t oem = 0;
        if ((status = KepReadEeprom16(Handle, deviceSettings + kOemWord, &oem)) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "There was error during reading from Eeprom %08X\n",
                          deviceSettings + kOemWord);
            return status;
        }
        ImageWords[imageOem] = oem;
    }
    uint32_t imageStart = 0;
    uint32_t deviceStart = 0;
    if ((status = PfAllocationStart(Handle, imageSettings, &imageStart, ImageWords, WordCount)) != KEP_SUCCESS ||
        (status = PfAllocationStart(Handle, deviceSettings, &deviceStart, nullptr, 0)) != KEP_SUCCESS) {
        return status;
    }
    if (imageStart >= WordCount) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Image offset (%08X) exceeds image size (%08X)\n", imageStart,
                      WordCount);
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint16_t imageLength = ImageWords[imageStart];
    if (imageStart + 1u + imageLength > WordCount) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Incorrect pointer to PF allocations.\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint16_t deviceLength = 0;
    if ((status = KepReadEeprom16(Handle, deviceStart, &deviceLength)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Reading EEPROM at %08x returned %08x\n", deviceStart, status);
        return status;
    }
    if (deviceLength != imageLength) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not preserve PF allocations, size mismatch.\n");
        return KEP_SUCCESS;
    }
    if (imageLength != 0 &&
        (status = KepReadEepromBuffer16(Handle, deviceStart + 1u, imageLength, ImageWords + imageStart + 1u)) !=
            KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Reading EEPROM buffer at %08x size %u - returned %08X\n",
                      deviceStart + 1u, imageLength, status);
    }
    return status;
}

KEP_STATUS _KepDorvPreserveFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount, void *)
{
    uint32_t deviceCount = 0;
    KEP_STATUS status = _KepDorvReadFeatureConfigFromDevice(Handle, nullptr, &deviceCount);
    if (status == KEP_STATUS_FEATURE_NOT_ENABLED) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Info: Feature Configuration pointer not set on device.\n");
        return status;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Read of Feature Configuration on device fail.\n");
        return status;
    }
    if (deviceCount == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Warning: Empty list of Feature Configuration on device.\n");
        return KEP_SUCCESS;
    }
    std::vector<DORV_FEATURE_ENTRY> device(deviceCount);
    if ((status = _KepDorvReadFeatureConfigFromDevice(Handle, device.data(), &deviceCount)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Cannot read ANVM Feature Configuration from device.\n");
        return status;
    }
    uint32_t imageCount = 0;
    status = _KepDorvReadFeatureConfigFromImage(Handle, ImageWords, WordCount, nullptr, &imageCount);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "No preservation of Feature Configuration in image.\n");
        if (_KepDorvHw(Handle)->nvm_structure_transition == 0) {
            return status;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "But there can be no such feature during transition.\n");
        return KEP_SUCCESS;
    }
    std::vector<DORV_FEATURE_ENTRY> image(imageCount);
    if (imageCount != 0 && (status = _KepDorvReadFeatureConfigFromImage(Handle, ImageWords, WordCount, image.data(),
                                                                        &imageCount)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Cannot read ANVM Feature Configuration from image.\n");
        return status;
    }
    for (const DORV_FEATURE_ENTRY &entry : device) {
        for (DORV_FEATURE_ENTRY &target : image) {
            if (std::memcmp(target.bytes, entry.bytes, 2) == 0) {
                std::memcpy(target.bytes + 2, entry.bytes + 2, 2);
                break;
            }
        }
    }
    status = _KepDorvWriteFeatureConfigToImage(Handle, ImageWords, WordCount, image.data(), imageCount);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Feature Configuration preservation failed.\n");
    }
    return status;
}

KEP_STATUS _KepDorvPreserveFieldsInTransitionToStructured(KEP_ADAPTER_HANDLE Handle, uint32_t Flags,
                                                          uint16_t *ImageWords, uint32_t WordCount)
{
    if ((Flags & 0x2u) != 0) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepDorvWriteMacAddressToImage(Handle, ImageWords, WordCount);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Can not update image to write\n", __func__);
    }
    return status;
}
