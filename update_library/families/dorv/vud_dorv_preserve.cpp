// Preservation handlers of the 40-gigabit family.
#include "vud_dorv_preserve.h"

#include <cstring>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashquery.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "vud_device_runflags.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_nvm_location.h"
#include "vud_status.h"

#define VUD_DORV_PRESERVE_LOG_ERROR(callee, status) \
    KEP_LOG_FAILURE("adapters/vud_dorv_preserve.c", callee, status, VudDebugPrint)

namespace {

constexpr uint32_t kNvmStructureWord = 0x2B;
constexpr uint32_t kRulesModuleVersionWord = 1;
constexpr uint32_t kEmpEntryCount = 16;
constexpr uint32_t kEmpEntryWords = 12;
constexpr uint32_t kEmpDataWords = kEmpEntryCount * kEmpEntryWords;
constexpr uint32_t kEmpDataStart = 2;
constexpr uint32_t kPortCount = 4;
constexpr uint32_t kPfCount = 16;
constexpr uint32_t kPortMacRangeWords = 19;
constexpr uint32_t kMacAddressKindPort = 3;
constexpr uint32_t kMacAddressKindPf = 4;
constexpr uint32_t kPfEntryWords = 11;
constexpr uint16_t kPfEntryImageBits = 0x0FFF;
constexpr uint32_t kPfAllocationRulesFrom = 0x4000;
constexpr uint32_t kFeatureConfigPointer = 0x49;
constexpr uint32_t kPointerValueMask = 0x7FFF;
constexpr uint32_t kPointerInSectors = 0x8000;
constexpr uint32_t kSectorWords = 2048;
constexpr uint16_t kReadOnlySelectiveBit = 0x2000;
constexpr uint32_t kShadowRamModule = 0;
const VUD_NVM_LOCATION kPfPortTable = {VUD_LOCATION_PAIR_SUM, 0x07, 0x15, 0, 0};
const VUD_NVM_LOCATION kReadOnlyControlWord = {VUD_LOCATION_POINTER, 0x48, 4, 0, 0};

bool OemFlow3() { return VudIsFlagSet(VUD_RUN_OEM_FLOW3); }

VUD_NVM_LOCATION WordAt(uint32_t Offset) { return {VUD_LOCATION_WORD, Offset, 0, 0, 0}; }

uint32_t ReadEepromWord(KEP_ADAPTER_HANDLE Adapter, uint32_t WordOffset, uint16_t *Value)
{
    KEP_STATUS status = KepReadEeprom16(Adapter, WordOffset, Value);
    if (status != KEP_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("KepReadEeprom16", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t WriteImageWord(VUD_IMAGE_HANDLE *Image, uint32_t Offset, uint16_t Value)
{
    uint32_t status = _VudSetImageValue16(Image, Offset, Value);
    if (status != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudSetImageValue16", status);
    }
    return status;
}

// The rules of the PHY sections; each call works on its own copy, since
// the section copy fills in the saved words.
#define RULE(word, mask, threshold) {word, 0, mask, VUD_SECTION_RULE_RESTORE, 0, threshold}
const VUD_SECTION_WORD_RULE kPhyCapabilityRules[] = {
    RULE(0x01, 0x0080, 0),      RULE(0x0B, 0x0300, 0x2010), RULE(0x02, 0x0002, 0x2010),
    RULE(0x03, 0x0001, 0x2010), RULE(0x07, 0x00FF, 0x2010), RULE(0x07, 0x0C00, 0x4001),
    RULE(0x08, 0x2000, 0x2010), RULE(0x0B, 0x0001, 0x3010), RULE(0x08, 0x0400, 0x3010),
    RULE(0x08, 0x4000, 0x4000), RULE(0x0B, 0xFC00, 0x4000), RULE(0x0C, 0xFFFF, 0x4000),
};
const VUD_SECTION_WORD_RULE kPhyMappingRules[] = {
    RULE(0x02, 0x00C0, 0x2010),
    RULE(0x02, 0x00C0, 0x4000),
    RULE(0x02, 0x0300, 0x4000),
};
const VUD_SECTION_WORD_RULE kYthPhyCapabilityRules[] = {
    RULE(0x07, 0x0400, 0x1004),
};
#undef RULE

template <size_t N>
uint32_t SectionWithRules(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                          VUD_PRESERVE_RECORD *DeviceRecord, const VUD_SECTION_WORD_RULE (&Rules)[N])
{
    VUD_SECTION_WORD_RULE rules[N];
    std::memcpy(rules, Rules, sizeof(rules));
    uint32_t status = _VudPreserveSectionEx(Adapter, Image, ImageRecord, DeviceRecord, rules, N);
    if (status != VUD_SUCCESS && status != VUD_SIZE_MISMATCH) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudPreserveSectionEx", status);
    }
    return status;
}

uint32_t ReadPortNumber(const VUD_IMAGE_HANDLE *Image, KEP_ADAPTER_HANDLE Adapter, uint32_t Start, uint32_t Pf,
                        uint32_t *Port)
{
    uint16_t words[2] = {};
    for (uint32_t i = 0; i < 2; i++) {
        uint32_t status = Image == nullptr ? _VudReadDeviceNvmWord(Adapter, Start + 2 * Pf + i, &words[i])
                                           : _VudReadImageWord(Image, Start + 2 * Pf + i, &words[i]);
        if (status != VUD_SUCCESS) {
            VUD_DORV_PRESERVE_LOG_ERROR("PF port table", status);
            return status;
        }
    }
    *Port = static_cast<uint32_t>(words[1]) << 16 | words[0];
    return VUD_SUCCESS;
}

// One record of the read-only words: size 1, every bit.
VUD_PRESERVE_RECORD ReadOnlyRecord(uint32_t Id, VUD_NVM_LOCATION Location, VUD_PRESERVE_HANDLER Function)
{
    return {Location, 1, 0, 0, 0xFFFF, Id, 0, Function};
}

// Word 1 of the rules module of the device (Image null, from flash bytes;
// 8 when it cannot be read) or of an image; 102 when its pointer is not set.
uint32_t ReadRulesModuleVersion(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t *Version)
{
    VUD_NVM_LOCATION location = {};
    uint32_t start = 0;
    uint32_t status = _VudResolveNvmPreservationModule(Adapter, Image, &location, &start);
    if (status == VUD_NO_OPERATION_TABLE) {
        return status;
    }
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Pointer (0x%04X 0x%04X) to NVM preservation rules module in %s is invalid.\n",
                      location.Offset1, location.Offset2, Image == nullptr ? "device" : "image");
        return VUD_NO_OPERATION_TABLE;
    }
    if (status != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("NVM preservation rules module location", status);
        return status;
    }
    uint16_t word = 0;
    if (Image == nullptr) {
        if (_VudReadDeviceFlashWord(Adapter, start + kRulesModuleVersionWord, &word) != VUD_SUCCESS) {
            return VUD_DEVICE_ERROR;
        }
    } else if ((status = _VudReadImageWord(Image, start + kRulesModuleVersionWord, &word)) != VUD_SUCCESS) {
        return status;
    }
    *Version = word;
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudDorvPreserveModuleOuiBytes(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                        VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (OemFlow3()) {
        return VUD_SUCCESS;
    }
    VUD_NVM_OFFSET image = {};
    VUD_NVM_OFFSET device = {};
    uint32_t status = _VudGetNvmLocationFromBuffer(Adapter, Image, &image, ImageRecord->Location);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Image NVM location (0x%X 0x%X 0x%X) is not set.\n", ImageRecord->Location.Offset1,
                      ImageRecord->Location.Offset2, ImageRecord->Location.Offset3);
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
        return status;
    }
    if ((status = _VudGetNvmLocation(Adapter, &device, DeviceRecord->Location)) == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Device NVM location (0x%X 0x%X 0x%X) is not set.\n", DeviceRecord->Location.Offset1,
                      DeviceRecord->Location.Offset2, DeviceRecord->Location.Offset3);
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudGetNvmLocation", status);
        return status;
    }
    uint16_t imageLength = 0;
    uint16_t deviceLength = 0;
    if ((status = _VudReadImageWord(Image, image.Offset, &imageLength)) != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudReadDeviceFlashWord(Adapter, device.Offset, &deviceLength)) != VUD_SUCCESS) {
        return status;
    }
    if (imageLength <= kEmpDataWords) {
        VudDebugPrint("EMP Global Module Section length in image is incorrect (length: image=0x%X).\n", imageLength);
        return VUD_SIZE_MISMATCH;
    }
    if (deviceLength <= kEmpDataWords) {
        VudDebugPrint("EMP Global Module Section length on device is incorrect (length: image=0x%X).\n",
                      deviceLength);
        return VUD_SIZE_MISMATCH;
    }
    uint32_t imageStart = image.Offset + kEmpDataStart;
    uint32_t deviceStart = device.Offset + kEmpDataStart;
    if (_VudIsResolveOnlyPair(ImageRecord, DeviceRecord)) {
        ImageRecord->Location = WordAt(imageStart);
        ImageRecord->Size = kEmpDataWords;
        DeviceRecord->Location = WordAt(deviceStart);
        DeviceRecord->Size = kEmpDataWords;
        return VUD_SUCCESS;
    }
    uint16_t last = 0;
    if ((status = _VudReadImageWord(Image, imageStart + kEmpDataWords - 1, &last)) != VUD_SUCCESS) {
        return status;
    }
    VUD_IMAGE_HANDLE data = {};
    if ((status = _VudReadNvmBuffer(Adapter, {VUD_OFFSET_WORD, deviceStart}, kEmpDataWords, &data)) != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudReadNvmBuffer", status);
        _VudFreeNvmBuffer(&data);
        return status;
    }
    uint16_t mask = ImageRecord->Mask;
    for (uint32_t entry = 0; entry < kEmpEntryCount && status == VUD_SUCCESS; entry++) {
        for (uint32_t w = 0; w < 2 && status == VUD_SUCCESS; w++) {
            uint32_t i = entry * kEmpEntryWords + w;
            uint16_t deviceWord = 0;
            uint16_t imageWord = 0;
            if ((status = _VudGetImageValue16(&data, i, &deviceWord)) == VUD_SUCCESS &&
                (status = _VudReadImageWord(Image, imageStart + i, &imageWord)) == VUD_SUCCESS) {
                status = WriteImageWord(Image, imageStart + i,
                                        static_cast<uint16_t>((mask & deviceWord) | (~mask & imageWord)));
            }
        }
    }
    _VudFreeNvmBuffer(&data);
    return status;
}

uint32_t _VudDorvPreserveETrackId(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                                  VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudIsResolveOnlyPair(ImageRecord, DeviceRecord)) {
        ImageRecord->Location = WordAt(ImageRecord->Location.Offset1);
        ImageRecord->Size = 2;
        DeviceRecord->Location = WordAt(DeviceRecord->Location.Offset1);
        DeviceRecord->Size = 2;
        return VUD_SUCCESS;
    }
    uint16_t words[2] = {};
    uint32_t status = VUD_SUCCESS;
    for (uint32_t i = 0; i < 2; i++) {
        if ((status = ReadEepromWord(Adapter, DeviceRecord->Location.Offset1 + i, &words[i])) != VUD_SUCCESS) {
            return status;
        }
    }
    if ((words[0] == 0xFFFF && words[1] == 0xFFFF) || (words[0] == 0 && words[1] == 0)) {
        uint32_t etrack = 0;
        KEP_STATUS read = KepReadETrackId(Adapter, &etrack);
        if (read != KEP_SUCCESS) {
            VUD_DORV_PRESERVE_LOG_ERROR("KepReadETrackId", read);
            return VUD_UPDATE_ERROR;
        }
        words[0] = static_cast<uint16_t>(etrack);
        words[1] = static_cast<uint16_t>(etrack >> 16);
    }
    uint16_t last = 0;
    uint32_t at = ImageRecord->Location.Offset1;
    if ((status = _VudReadImageWord(Image, at + 1, &last)) != VUD_SUCCESS ||
        (status = WriteImageWord(Image, at, words[0])) != VUD_SUCCESS) {
        return status;
    }
    return WriteImageWord(Image, at + 1, words[1]);
}

uint32_t _VudDorvPreservePhyCapability(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                       VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (OemFlow3()) {
        return VUD_SUCCESS;
    }
    return SectionWithRules(Adapter, Image, ImageRecord, DeviceRecord, kPhyCapabilityRules);
}

uint32_t _VudYthPreservePhyCapability(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                      VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (OemFlow3()) {
        return VUD_SUCCESS;
    }
    return SectionWithRules(Adapter, Image, ImageRecord, DeviceRecord, kYthPhyCapabilityRules);
}

uint32_t _VudDorvPreservePhyMapping(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                    VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    return SectionWithRules(Adapter, Image, ImageRecord, DeviceRecord, kPhyMappingRules);
}

uint32_t _VudDorvPreservePfAllocations(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                       VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t version = 0;
    uint32_t status = _VudDorvGetNvmStructFromBuffer(Image, &version);
    if (status != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudDorvGetNvmStructFromBuffer", status);
        return status;
    }
    if (version < kPfAllocationRulesFrom) {
        return _VudPreserveSectionEx(Adapter, Image, ImageRecord, DeviceRecord, nullptr, 0);
    }
    VUD_NVM_OFFSET device = {};
    VUD_NVM_OFFSET image = {};
    uint16_t deviceLength = 0;
    uint16_t imageLength = 0;
    if ((status = _VudGetNvmLocation(Adapter, &device, DeviceRecord->Location)) != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudGetNvmLocation", status);
        return status;
    }
    if ((status = ReadEepromWord(Adapter, device.Offset, &deviceLength)) != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudGetNvmLocationFromBuffer(Adapter, Image, &image, ImageRecord->Location)) != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
        return status;
    }
    if ((status = _VudReadImageWord(Image, image.Offset, &imageLength)) != VUD_SUCCESS) {
        return status;
    }
    uint32_t smaller = deviceLength < imageLength ? deviceLength : imageLength;
    uint32_t count = smaller / kPfEntryWords;
    VUD_SECTION_WORD_RULE *rules = nullptr;
    if (count != 0) {
        rules = static_cast<VUD_SECTION_WORD_RULE *>(KEP_ALLOCATE(count * sizeof(VUD_SECTION_WORD_RULE)));
        if (rules == nullptr) {
            VUD_DORV_PRESERVE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
            return VUD_OUT_OF_MEMORY;
        }
        for (uint32_t i = 0; i < count; i++) {
            rules[i] = {kPfEntryWords * (i + 1), 0, kPfEntryImageBits, VUD_SECTION_RULE_RESTORE, 0, 0};
        }
    }
    status = _VudPreserveSectionEx(Adapter, Image, ImageRecord, DeviceRecord, rules, count);
    KEP_FREE(rules);
    return status;
}

uint32_t _VudDorvPreserveCustom3(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                                 VUD_PRESERVE_RECORD *DeviceRecord)
{
    return OemFlow3() ? _VudPreserveNvmRecord(Adapter, Image, ImageRecord, DeviceRecord) : VUD_SUCCESS;
}

uint32_t _VudDorvPreserveNvmRecord(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                   VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    return OemFlow3() ? VUD_SUCCESS : _VudPreserveNvmRecord(Adapter, Image, ImageRecord, DeviceRecord);
}

uint32_t _VudDorvPreserveGuardedRecord(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                       VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    return _VudDorvPreserveNvmRecord(Adapter, Image, ImageRecord, DeviceRecord);
}

uint32_t _VudDorvPreservePortMacAddress(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                        VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = VUD_SUCCESS;
    if (_VudIsResolveOnlyPair(ImageRecord, DeviceRecord)) {
        VUD_NVM_OFFSET image = {};
        VUD_NVM_OFFSET device = {};
        if ((status = _VudGetNvmLocationFromBuffer(Adapter, Image, &image, ImageRecord->Location)) != VUD_SUCCESS ||
            (status = _VudGetNvmLocation(Adapter, &device, DeviceRecord->Location)) != VUD_SUCCESS) {
            VUD_DORV_PRESERVE_LOG_ERROR("_VudGetNvmLocation", status);
            return status;
        }
        ImageRecord->Location = WordAt(image.Offset);
        ImageRecord->Size = kPortMacRangeWords;
        DeviceRecord->Location = WordAt(device.Offset);
        DeviceRecord->Size = kPortMacRangeWords;
        return VUD_SUCCESS;
    }
    uint8_t ports[kPortCount][6] = {};
    uint8_t pfs[kPfCount][6] = {};
    for (uint32_t i = 0; i < kPortCount + kPfCount; i++) {
        bool port = i < kPortCount;
        KEP_STATUS read = KepReadMacAddressFromEepromByIndex(Adapter, port ? kMacAddressKindPort : kMacAddressKindPf,
                                                             port ? ports[i] : pfs[i - kPortCount],
                                                             port ? i : i - kPortCount);
        if (read != KEP_SUCCESS) {
            VUD_DORV_PRESERVE_LOG_ERROR("KepReadMacAddressFromEepromByIndex", read);
            return VUD_DEVICE_ERROR;
        }
    }
    const uint32_t none = kPfCount;
    uint32_t firstPf[kPortCount] = {none, none, none, none};
    uint32_t imagePort[kPfCount] = {};
    for (uint32_t pf = 0; pf < kPfCount; pf++) {
        uint32_t port = 0;
        if ((status = _VudDorvReadPfPortNumFromEeprom(Adapter, pf, &port)) != VUD_SUCCESS) {
            return status;
        }
        if (port < kPortCount && firstPf[port] == none) {
            firstPf[port] = pf;
        }
        if ((status = _VudDorvReadPfPortNumFromBuffor(Adapter, Image, pf, &imagePort[pf])) != VUD_SUCCESS) {
            return status;
        }
    }
    bool deviceDone[kPortCount] = {};
    bool imageDone[kPortCount] = {};
    for (uint32_t j = 0; j < kPortCount; j++) {
        uint32_t f = firstPf[j];
        if (f == none || imagePort[f] >= kPortCount) {
            continue;
        }
        const uint8_t *address = ports[j];
        for (uint32_t pf = 0; pf < kPfCount; pf++) {
            if (pf != f && std::memcmp(ports[j], pfs[pf], 6) == 0) {
                address = pfs[f];
                break;
            }
        }
        uint32_t c = imagePort[f];
        if ((status = _VudDorvWritePortMacAddressToImage(Adapter, Image, ImageRecord, c, address)) != VUD_SUCCESS) {
            return status;
        }
        deviceDone[j] = true;
        imageDone[c] = true;
    }
    uint32_t result = VUD_SUCCESS;
    for (uint32_t j = 0; j < kPortCount; j++) {
        if (deviceDone[j]) {
            continue;
        }
        for (uint32_t c = 0; c < kPortCount; c++) {
            if (imageDone[c]) {
                continue;
            }
            if ((status = _VudDorvWritePortMacAddressToImage(Adapter, Image, ImageRecord, c, ports[j])) !=
                VUD_SUCCESS) {
                VUD_DORV_PRESERVE_LOG_ERROR("_VudDorvWritePortMacAddressToImage", status);
                result = status;
            }
            imageDone[c] = true;
            deviceDone[j] = true;
            break;
        }
    }
    return result;
}

uint32_t _VudDorvWritePortMacAddressToImage(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                            const VUD_PRESERVE_RECORD *Record, uint32_t Port,
                                            const uint8_t MacAddress[6])
{
    if (Image == nullptr || Record == nullptr || MacAddress == nullptr || Port >= kPortCount) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_OFFSET first = {};
    VUD_NVM_OFFSET second = {};
    VUD_NVM_LOCATION location = Record->Location;
    uint32_t status = _VudGetNvmLocationFromBuffer(Adapter, Image, &first, location);
    if (status == VUD_SUCCESS) {
        location.Offset2 += 2;
        status = _VudGetNvmLocationFromBuffer(Adapter, Image, &second, location);
    }
    if (status != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
        return status;
    }
    uint16_t check = 0;
    if ((status = _VudReadImageWord(Image, first.Offset + 2 * Port + 1, &check)) != VUD_SUCCESS ||
        (status = _VudReadImageWord(Image, second.Offset + 2 * Port, &check)) != VUD_SUCCESS) {
        return status;
    }
    auto pair = [MacAddress](uint32_t i) { return static_cast<uint16_t>(MacAddress[i + 1] << 8 | MacAddress[i]); };
    if ((status = WriteImageWord(Image, first.Offset + 2 * Port, pair(0))) != VUD_SUCCESS ||
        (status = WriteImageWord(Image, first.Offset + 2 * Port + 1, pair(2))) != VUD_SUCCESS) {
        return status;
    }
    return WriteImageWord(Image, second.Offset + 2 * Port, pair(4));
}

uint32_t _VudDorvPreserveFeatureConfig(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                       VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Image == nullptr || Image->Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    void *start = nullptr;
    uint32_t size = 0;
    KEP_STATUS found = KepGetModuleFromComboImage(Adapter, kShadowRamModule, Image->Data, Image->DataSize, &start, &size);
    if (found != KEP_SUCCESS || start == nullptr) {
        VUD_DORV_PRESERVE_LOG_ERROR("KepGetModuleFromComboImage", found);
        return VUD_FLASH_BAD_IMAGE;
    }
    auto *words = static_cast<uint16_t *>(start);
    uint32_t count = size / 2;
    _VudConvertWordsFromLittleEndian(words, count);
    uint32_t status = _VudPreserveFeatureConfig(Adapter, words, count, ImageRecord, DeviceRecord);
    _VudConvertWordsToLittleEndian(words, count);
    if (status != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudPreserveFeatureConfig", status);
    }
    return status;
}

uint32_t _VudDorvGetFeatureConfigParameters(KEP_ADAPTER_HANDLE Adapter, const uint16_t *Words, uint32_t WordCount,
                                            VUD_PRESERVE_RECORD *Record)
{
    if (Record == nullptr || (Adapter == nullptr && Words == nullptr)) {
        return VUD_INVALID_PARAMETER;
    }
    auto read = [&](uint32_t Offset, uint16_t *Value) -> uint32_t {
        if (Words != nullptr) {
            if (Offset >= WordCount) {
                VUD_DORV_PRESERVE_LOG_ERROR("Feature configuration offset", VUD_INDEX_OUT_OF_RANGE);
                return VUD_INDEX_OUT_OF_RANGE;
            }
            *Value = Words[Offset];
            return VUD_SUCCESS;
        }
        return ReadEepromWord(Adapter, Offset, Value);
    };
    Record->Location = WordAt(0);
    uint16_t pointer = 0;
    uint32_t status = read(kFeatureConfigPointer, &pointer);
    if (status != VUD_SUCCESS || (pointer & kPointerValueMask) == kPointerValueMask) {
        return status;
    }
    uint32_t start = (pointer & kPointerInSectors) != 0 ? (pointer & kPointerValueMask) * kSectorWords : pointer;
    uint16_t size = 0;
    if ((status = read(start, &size)) != VUD_SUCCESS) {
        return status;
    }
    Record->Location.Offset1 = start;
    Record->Size = size;
    return VUD_SUCCESS;
}

uint32_t _VudDorvPreserveReadOnlyWords(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image)
{
    if (Image == nullptr || Image->Buffer == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_OFFSET control = {};
    uint16_t word = 0;
    bool disabled = false;
    uint32_t status = _VudGetNvmLocation(Adapter, &control, kReadOnlyControlWord);
    if (status == VUD_SUCCESS) {
        status = _VudReadDeviceNvmWord(Adapter, control.Offset, &word);
    }
    KEP_STATUS security = status == VUD_SUCCESS ? KepIsSecurityCheckDisabled(Adapter, &disabled) : KEP_SUCCESS;
    if (status != VUD_SUCCESS || security != KEP_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("Read-only words control", status != VUD_SUCCESS ? status : security);
        return VUD_DEVICE_ERROR;
    }
    VUD_PRESERVE_RECORD records[14];
    uint32_t count = 0;
    auto add = [&](uint32_t Id, VUD_NVM_LOCATION Location, VUD_PRESERVE_HANDLER Function) {
        records[count++] = ReadOnlyRecord(Id, Location, Function);
    };
    auto section = [](uint32_t Pointer) { return VUD_NVM_LOCATION{VUD_LOCATION_POINTER, Pointer, 0, 0, 0}; };
    add(158, WordAt(0), nullptr);
    add(160, WordAt(1), nullptr);
    add(161, WordAt(2), nullptr);
    if ((word & kReadOnlySelectiveBit) != 0 && disabled) {
        VudDebugPrint("Selective skip read-only words update activated.\n");
        add(137, section(0x3E), _VudPreserveSection);
        add(176, WordAt(0x3E), nullptr);
    } else {
        VudDebugPrint("Full skip read-only words update activated.\n");
        add(133, section(0x06), _VudPreserveSection);
        add(134, section(0x0A), _VudPreserveSection);
        add(135, section(0x0D), _VudPreserveSection);
        add(136, section(0x3A), _VudPreserveSection);
        add(137, section(0x3E), _VudPreserveSection);
        add(165, WordAt(0x06), nullptr);
        add(167, WordAt(0x0A), nullptr);
        add(170, WordAt(0x0D), nullptr);
        add(12, WordAt(0x2F), nullptr);
        add(174, WordAt(0x3A), nullptr);
        add(176, WordAt(0x3E), nullptr);
    }
    if ((status = _VudPreserveNvm(Adapter, Image, records, count, nullptr, 0)) != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudPreserveNvm", status);
    }
    return status;
}

uint32_t _VudDorvGetNvmStruct(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version)
{
    if (Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t word = 0;
    uint32_t status = ReadEepromWord(Adapter, kNvmStructureWord, &word);
    if (status == VUD_SUCCESS) {
        *Version = word;
    }
    return status;
}

uint32_t _VudDorvGetNvmStructFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t *Version)
{
    if (Image == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t word = 0;
    uint32_t status = _VudReadImageWord(Image, kNvmStructureWord, &word);
    if (status == VUD_SUCCESS) {
        *Version = word;
    }
    return status;
}

uint32_t _VudDorvGetNvmModuleStruct(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version)
{
    return Version == nullptr ? VUD_INVALID_PARAMETER : ReadRulesModuleVersion(Adapter, nullptr, Version);
}

uint32_t _VudDorvGetNvmModuleStructFromBuffer(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t *Version)
{
    return Image == nullptr || Version == nullptr ? VUD_INVALID_PARAMETER
                                                  : ReadRulesModuleVersion(Adapter, Image, Version);
}

uint32_t _VudDorvReadPfPortNumFromEeprom(KEP_ADAPTER_HANDLE Adapter, uint32_t Pf, uint32_t *Port)
{
    if (Port == nullptr || Pf >= kPfCount) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_OFFSET table = {};
    uint32_t status = _VudGetNvmLocation(Adapter, &table, kPfPortTable);
    if (status != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudGetNvmLocation", status);
        return status;
    }
    return ReadPortNumber(nullptr, Adapter, table.Offset, Pf, Port);
}

uint32_t _VudDorvReadPfPortNumFromBuffor(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t Pf,
                                         uint32_t *Port)
{
    if (Image == nullptr || Port == nullptr || Pf >= kPfCount) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_OFFSET table = {};
    uint32_t status = _VudGetNvmLocationFromBuffer(Adapter, Image, &table, kPfPortTable);
    if (status != VUD_SUCCESS) {
        VUD_DORV_PRESERVE_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
        return status;
    }
    return ReadPortNumber(Image, Adapter, table.Offset, Pf, Port);
}

uint32_t _VudDorvPrepareCalculatedNvmCrc(uint8_t Crc, uint16_t OldWord, uint16_t *NewWord)
{
    if (NewWord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *NewWord = static_cast<uint16_t>((OldWord & 0xFF00u) | Crc);
    return VUD_SUCCESS;
}
