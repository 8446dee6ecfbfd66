// The generic preservation handlers: items whose length or format the NVM
// itself announces (modules, sections, the iSCSI and VLAN blocks, the part
// number, the VPD) and the feature configuration of a word image.
#include <algorithm>
#include <cstring>

#include "kepeeprom.h"
#include "kepos_memory.h"
#include "kepprivatetable.h"
#include "kepstatus.h"
#include "vud_device_image.h"
#include "vud_family_image_rules.h"
#include "vud_image_access.h"
#include "vud_nvm_location.h"
#include "vud_nvm_log.h"
#include "vud_preserve.h"
#include "vud_status.h"
#include "wyxvpd.h"

namespace {

constexpr uint32_t kModuleAttributeWord = 2;
constexpr uint32_t kModuleDataWord = 3;
constexpr uint16_t kIscsiSignature = 0x5369;  // "iS"
constexpr uint16_t kVlanSignature = 0x4C56;   // "VL"
constexpr uint16_t kPbaPointerFormat = 0xFAFA;
constexpr uint16_t kPbaMaxBlockWords = 6;
constexpr uint32_t kNvmStructureWord = 0x2B;

// Resolves both records' locations. A location that is not set prints the
// line of its side (Suffix completes it) and sets Skip; other failures are
// returned.
uint32_t ResolveBoth(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, const VUD_PRESERVE_RECORD *ImageRecord,
                     const VUD_PRESERVE_RECORD *DeviceRecord, VUD_NVM_OFFSET *ImageOffset,
                     VUD_NVM_OFFSET *DeviceOffset, const char *Suffix, bool *Skip)
{
    *Skip = false;
    uint32_t status = _VudGetNvmLocationFromBuffer(Adapter, Image, ImageOffset, ImageRecord->Location);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Image NVM location (0x%X 0x%X 0x%X) is not set.%s\n", ImageRecord->Location.Offset1,
                      ImageRecord->Location.Offset2, ImageRecord->Location.Offset3, Suffix);
        *Skip = true;
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
        return status;
    }
    status = _VudGetNvmLocation(Adapter, DeviceOffset, DeviceRecord->Location);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Device NVM location (0x%X 0x%X 0x%X) is not set.%s\n", DeviceRecord->Location.Offset1,
                      DeviceRecord->Location.Offset2, DeviceRecord->Location.Offset3, Suffix);
        *Skip = true;
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetNvmLocation", status);
    }
    return status;
}

uint32_t ReadDeviceWord(KEP_ADAPTER_HANDLE Adapter, uint32_t Offset, uint16_t *Value)
{
    uint32_t status = _VudReadDeviceNvmWord(Adapter, Offset, Value);
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudReadDeviceNvmWord", status);
    }
    return status;
}

uint32_t EepromWords(KEP_ADAPTER_HANDLE Adapter, uint32_t *Words)
{
    KEP_STATUS status = KepGetEepromSize(Adapter, Words);
    if (status != KEP_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("KepGetEepromSize", status);
        return VUD_UPDATE_ERROR;
    }
    return VUD_SUCCESS;
}

// The prologue of the iSCSI and VLAN blocks: both locations resolved (a
// location not set skips the item).
uint32_t ResolveBlock(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, const VUD_PRESERVE_RECORD *ImageRecord,
                      const VUD_PRESERVE_RECORD *DeviceRecord, VUD_NVM_OFFSET *ImageOffset,
                      VUD_NVM_OFFSET *DeviceOffset, bool *Skip)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return ResolveBoth(Adapter, Image, ImageRecord, DeviceRecord, ImageOffset, DeviceOffset, " Skipping.", Skip);
}

// 6 when the block's image offset lies beyond the device's EEPROM.
uint32_t CheckBlockInEeprom(KEP_ADAPTER_HANDLE Adapter, uint32_t ImageOffset, const char *Block)
{
    uint32_t eeprom = 0;
    uint32_t status = EepromWords(Adapter, &eeprom);
    if (status == VUD_SUCCESS && ImageOffset >= eeprom) {
        VudDebugPrint("Image %s offset exceeds image size (offset=0x%X, image size=0x%X).\n", Block, ImageOffset,
                      eeprom);
        status = VUD_UPDATE_ERROR;
    }
    return status;
}

// Copies an item through copies of the two records with the given
// locations and sizes; in resolve-only mode the callers' records receive
// the ranges the copies resolved to.
uint32_t CopyThrough(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                     VUD_PRESERVE_RECORD *DeviceRecord, VUD_NVM_LOCATION ImageLocation, uint32_t ImageSize,
                     VUD_NVM_LOCATION DeviceLocation, uint32_t DeviceSize)
{
    VUD_PRESERVE_RECORD image = *ImageRecord;
    VUD_PRESERVE_RECORD device = *DeviceRecord;
    image.Location = ImageLocation;
    image.Size = ImageSize;
    image.Function = nullptr;
    device.Location = DeviceLocation;
    device.Size = DeviceSize;
    device.Function = nullptr;
    uint32_t status = _VudPreserveNvmRecord(Adapter, Image, &image, &device);
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudPreserveNvmRecord", status);
        return status;
    }
    if (_VudIsResolveOnlyPair(ImageRecord, DeviceRecord)) {
        ImageRecord->Location = image.Location;
        ImageRecord->Size = image.Size;
        DeviceRecord->Location = device.Location;
        DeviceRecord->Size = device.Size;
    }
    return VUD_SUCCESS;
}

VUD_NVM_LOCATION WordAt(uint32_t Offset) { return {VUD_LOCATION_WORD, Offset, 0, 0, 0}; }

// A module's length in words from its attribute word.
uint32_t ModuleLength(uint16_t Attribute)
{
    uint32_t units = Attribute >> 5;
    uint32_t kind = Attribute & 0x7u;
    return units * (kind == 0 ? 2u : kind == 1 ? 4u : 16u);
}

// Where a module lies on both sides and its attribute words.
struct ModuleSides {
    VUD_NVM_OFFSET Image = {};
    VUD_NVM_OFFSET Device = {};
    uint16_t ImageAttribute = 0;
    uint16_t DeviceAttribute = 0;
    bool Skip = false;
};

uint32_t ResolveModule(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, const VUD_PRESERVE_RECORD *ImageRecord,
                       const VUD_PRESERVE_RECORD *DeviceRecord, ModuleSides *Sides)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status =
        ResolveBoth(Adapter, Image, ImageRecord, DeviceRecord, &Sides->Image, &Sides->Device, "", &Sides->Skip);
    if (status != VUD_SUCCESS || Sides->Skip) {
        return status;
    }
    status = ReadDeviceWord(Adapter, Sides->Device.Offset + kModuleAttributeWord, &Sides->DeviceAttribute);
    if (status == VUD_SUCCESS) {
        status = _VudReadImageWord(Image, Sides->Image.Offset + kModuleAttributeWord, &Sides->ImageAttribute);
    }
    return status;
}

uint32_t AttributesDiffer(const ModuleSides &Sides)
{
    VudDebugPrint("Image and device module attributes differ (attributes: image=0x%X, device=0x%X).\n",
                  Sides.ImageAttribute, Sides.DeviceAttribute);
    return VUD_SIZE_MISMATCH;
}

bool IsWordOffset(const VUD_NVM_OFFSET &Offset) { return Offset.Type == VUD_OFFSET_WORD; }

bool InvalidSectionLength(uint16_t Length) { return Length == 0 || Length == 0xFFFF; }

// The location one word further, for sections whose data follows the
// length word.
bool NextWord(VUD_NVM_LOCATION *Location)
{
    switch (Location->Type) {
    case VUD_LOCATION_WORD:
        Location->Offset1++;
        return true;
    case VUD_LOCATION_POINTER:
        Location->Offset2++;
        return true;
    case VUD_LOCATION_SUBMODULE:
        Location->Offset3++;
        return true;
    case VUD_LOCATION_SUBSUBMODULE:
        Location->Offset4++;
        return true;
    default:
        return false;
    }
}

// Whether a rule is in force for the two structure versions.
bool RuleApplies(const VUD_SECTION_WORD_RULE &Rule, uint16_t DeviceVersion, uint16_t ImageVersion)
{
    return Rule.Threshold == 0 || ((DeviceVersion < Rule.Threshold) != (ImageVersion < Rule.Threshold));
}

}  // namespace

uint32_t _VudPreserveModule2(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                             VUD_PRESERVE_RECORD *DeviceRecord)
{
    ModuleSides sides;
    uint32_t status = ResolveModule(Adapter, Image, ImageRecord, DeviceRecord, &sides);
    if (status != VUD_SUCCESS || sides.Skip) {
        return status;
    }
    if (sides.ImageAttribute != sides.DeviceAttribute) {
        return AttributesDiffer(sides);
    }
    uint32_t length = ModuleLength(sides.DeviceAttribute);
    return CopyThrough(Adapter, Image, ImageRecord, DeviceRecord, WordAt(sides.Image.Offset + kModuleDataWord), length,
                       WordAt(sides.Device.Offset + kModuleDataWord), length);
}

uint32_t _VudPreserveModule2DataLow(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                    VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    ModuleSides sides;
    uint32_t status = ResolveModule(Adapter, Image, ImageRecord, DeviceRecord, &sides);
    if (status != VUD_SUCCESS || sides.Skip) {
        return status;
    }
    uint32_t imageStart = sides.Image.Offset + kModuleDataWord;
    uint32_t deviceStart = sides.Device.Offset + kModuleDataWord;
    if (_VudIsResolveOnlyPair(ImageRecord, DeviceRecord)) {
        ImageRecord->Location = WordAt(imageStart);
        ImageRecord->Size = ModuleLength(sides.ImageAttribute);
        DeviceRecord->Location = WordAt(deviceStart);
        DeviceRecord->Size = ModuleLength(sides.DeviceAttribute);
        return VUD_SUCCESS;
    }
    if (sides.ImageAttribute != sides.DeviceAttribute) {
        return AttributesDiffer(sides);
    }
    uint32_t length = ModuleLength(sides.DeviceAttribute);
    if (length == 0) {
        VudDebugPrint("Skipping preserve:: Id: %d, Device: Offset=0x%X, Size=%d [0x%X]; Buffer: Offset=0x%X, "
                      "Size=%d [0x%X]\n",
                      DeviceRecord->Id, deviceStart, length, length, imageStart, length, length);
        return VUD_SUCCESS;
    }
    uint16_t last = 0;
    if ((status = _VudReadImageWord(Image, imageStart + length - 1, &last)) != VUD_SUCCESS) {
        return status;
    }
    VUD_IMAGE_HANDLE data = {};
    VUD_NVM_OFFSET from = {VUD_OFFSET_WORD, deviceStart};
    if ((status = _VudReadNvmBuffer(Adapter, from, length, &data)) != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudReadNvmBuffer", status);
        _VudFreeNvmBuffer(&data);
        return status;
    }
    for (uint32_t i = 0; i < length && status == VUD_SUCCESS; i += 2) {
        uint16_t deviceWord = 0;
        uint16_t imageWord = 0;
        if ((status = _VudGetImageValue16(&data, i, &deviceWord)) == VUD_SUCCESS &&
            (status = _VudReadImageWord(Image, imageStart + i, &imageWord)) == VUD_SUCCESS) {
            uint16_t mask = ImageRecord->Mask;
            status = _VudSetImageValue16(Image, imageStart + i,
                                         static_cast<uint16_t>((mask & deviceWord) | (~mask & imageWord)));
        }
        if (status != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudSetImageValue16", status);
        }
    }
    _VudFreeNvmBuffer(&data);
    return status;
}

uint32_t _VudPreserveIscsi(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                           VUD_PRESERVE_RECORD *DeviceRecord)
{
    VUD_NVM_OFFSET image = {};
    VUD_NVM_OFFSET device = {};
    bool skip = false;
    uint32_t status = ResolveBlock(Adapter, Image, ImageRecord, DeviceRecord, &image, &device, &skip);
    if (status != VUD_SUCCESS || skip || (status = CheckBlockInEeprom(Adapter, image.Offset, "iSCSI")) != VUD_SUCCESS) {
        return status;
    }
    uint16_t deviceSignature = 0;
    uint16_t imageSignature = 0;
    uint16_t deviceBytes = 0;
    uint16_t imageBytes = 0;
    if (ReadDeviceWord(Adapter, device.Offset, &deviceSignature) != VUD_SUCCESS ||
        deviceSignature != kIscsiSignature) {
        VudDebugPrint("Device iSCSI block signature incorrect.\n");
        return VUD_UPDATE_ERROR;
    }
    if (_VudReadImageWord(Image, image.Offset, &imageSignature) != VUD_SUCCESS || imageSignature != kIscsiSignature) {
        VudDebugPrint("Image iSCSI block signature incorrect.\n");
        return VUD_UPDATE_ERROR;
    }
    if (ReadDeviceWord(Adapter, device.Offset + 1, &deviceBytes) != VUD_SUCCESS ||
        _VudReadImageWord(Image, image.Offset + 1, &imageBytes) != VUD_SUCCESS) {
        return VUD_UPDATE_ERROR;
    }
    if (imageBytes < deviceBytes) {
        VudDebugPrint("Image iSCSI block size to small (image block size=%d, adapter=%d).\n", imageBytes, deviceBytes);
        return VUD_UPDATE_ERROR;
    }
    return CopyThrough(Adapter, Image, ImageRecord, DeviceRecord, ImageRecord->Location, imageBytes / 2u,
                       DeviceRecord->Location, deviceBytes / 2u);
}

uint32_t _VudPreserveVPD(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                         VUD_PRESERVE_RECORD *DeviceRecord)
{
    auto *vpd = static_cast<VPD_IMAGE *>(KEP_ALLOCATE(sizeof(VPD_IMAGE)));
    if (vpd == nullptr) {
        VUD_PRESERVE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    std::memset(vpd, 0, sizeof(*vpd));
    uint16_t loaded = LoadVPD(Adapter, vpd);
    KEP_FREE(vpd);
    if (loaded != VPD_SUCCESS) {
        VudDebugPrint("LoadVPD warning.\n");
        return VUD_PRESERVE_SKIP;
    }
    return _VudPreserveNvmRecord(Adapter, Image, ImageRecord, DeviceRecord);
}

uint32_t _VudPreserveVlanConf(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                              VUD_PRESERVE_RECORD *DeviceRecord)
{
    VUD_NVM_OFFSET image = {};
    VUD_NVM_OFFSET device = {};
    bool skip = false;
    uint32_t status = ResolveBlock(Adapter, Image, ImageRecord, DeviceRecord, &image, &device, &skip);
    if (status != VUD_SUCCESS || skip) {
        return status;
    }
    if (!IsWordOffset(image)) {
        VudDebugPrint("ImageOffset.Type != VUD_OFFSET_WORD error\n");
        return VUD_INVALID_PARAMETER;
    }
    if (!IsWordOffset(device)) {
        VudDebugPrint("DeviceOffset.Type != VUD_OFFSET_WORD error\n");
        return VUD_INVALID_PARAMETER;
    }
    if (image.Offset == 0 || device.Offset == 0) {
        return VUD_SUCCESS;
    }
    if ((status = CheckBlockInEeprom(Adapter, image.Offset, "VLAN Configuration")) != VUD_SUCCESS) {
        return status;
    }
    uint16_t words[4] = {};  // device signature, image signature, device size, image size
    if ((status = ReadDeviceWord(Adapter, device.Offset, &words[0])) != VUD_SUCCESS ||
        (status = _VudReadImageWord(Image, image.Offset, &words[1])) != VUD_SUCCESS) {
        return status;
    }
    if (words[0] != kVlanSignature) {
        if (words[1] == kVlanSignature) {
            VudDebugPrint("VLAN Configuration block signature incorrect in device. Skipping VLAN preservation.\n");
            return VUD_SUCCESS;
        }
        VudDebugPrint("VLAN Configuration block signature incorrect in device and in image to update.\n");
        return VUD_UPDATE_ERROR;
    }
    if ((status = ReadDeviceWord(Adapter, device.Offset + 1, &words[2])) != VUD_SUCCESS ||
        (status = _VudReadImageWord(Image, image.Offset + 1, &words[3])) != VUD_SUCCESS) {
        return status;
    }
    uint32_t deviceBytes = words[2] >> 8;
    uint32_t imageBytes = words[3] >> 8;
    if (imageBytes < deviceBytes) {
        VudDebugPrint("Image VLAN Configuration block size to small (image block size=%d, adapter=%d).\n", imageBytes,
                      deviceBytes);
        return VUD_UPDATE_ERROR;
    }
    return CopyThrough(Adapter, Image, ImageRecord, DeviceRecord, ImageRecord->Location, imageBytes >> 1,
                       DeviceRecord->Location, deviceBytes >> 1);
}

uint32_t _VudPreserveAltMacAddress(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                   VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_OFFSET image = {};
    VUD_NVM_OFFSET device = {};
    bool skip = false;
    static_cast<void>(ResolveBoth(Adapter, Image, ImageRecord, DeviceRecord, &image, &device, " Skipping.", &skip));
    return _VudPreserveNvmRecord(Adapter, Image, ImageRecord, DeviceRecord);
}

uint32_t _VudPreservePba(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                         VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t image[2] = {};
    uint16_t device[2] = {};
    uint32_t status = VUD_SUCCESS;
    for (uint32_t i = 0; i < 2; i++) {
        if ((status = _VudReadImageWord(Image, ImageRecord->Location.Offset1 + i, &image[i])) != VUD_SUCCESS) {
            return status;
        }
        if (ReadDeviceWord(Adapter, DeviceRecord->Location.Offset1 + i, &device[i]) != VUD_SUCCESS) {
            return VUD_UPDATE_ERROR;
        }
    }
    VUD_PRESERVE_RECORD imageRecord = *ImageRecord;
    VUD_PRESERVE_RECORD deviceRecord = *DeviceRecord;
    bool imagePointer = image[0] == kPbaPointerFormat;
    bool devicePointer = device[0] == kPbaPointerFormat;
    if (imagePointer) {
        uint16_t length = 0;
        if ((status = _VudReadImageWord(Image, image[1], &length)) != VUD_SUCCESS) {
            return status;
        }
        imageRecord.Location = WordAt(image[1]);
        imageRecord.Size = length;
        imageRecord.Function = nullptr;
    }
    if (devicePointer) {
        uint16_t length = 0;
        if (ReadDeviceWord(Adapter, device[1], &length) != VUD_SUCCESS) {
            return VUD_UPDATE_ERROR;
        }
        deviceRecord.Location = WordAt(device[1]);
        deviceRecord.Size = length;
        deviceRecord.Function = nullptr;
        if (length > kPbaMaxBlockWords) {
            VudDebugPrint("Can't preserve PBA. Device PBA size is incorrect.\n");
            return VUD_SUCCESS;
        }
    }
    if (imagePointer != devicePointer) {
        VudDebugPrint("Can't preserve PBA. PBA format does not match.\n");
        return VUD_SUCCESS;
    }
    if (imageRecord.Size != deviceRecord.Size) {
        VudDebugPrint("Can't preserve PBA. PBA size does not match (Device PBA size: %d, Buffer PBA size: %d).\n",
                      deviceRecord.Size, imageRecord.Size);
        return VUD_SUCCESS;
    }
    return _VudPreserveNvmRecord(Adapter, Image, &imageRecord, &deviceRecord);
}

uint32_t _VudPreserveSectionEx(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                               VUD_PRESERVE_RECORD *DeviceRecord, VUD_SECTION_WORD_RULE *Rules, uint32_t RuleCount)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr || (Rules == nullptr && RuleCount != 0)) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_OFFSET image = {};
    VUD_NVM_OFFSET device = {};
    bool skip = false;
    uint32_t status = ResolveBoth(Adapter, Image, ImageRecord, DeviceRecord, &image, &device, "", &skip);
    if (status != VUD_SUCCESS || skip) {
        return status;
    }
    if (!IsWordOffset(image) || !IsWordOffset(device)) {
        VUD_PRESERVE_LOG_ERROR("VUD_NVM_OFFSET.Type", VUD_INVALID_PARAMETER);
        return VUD_INVALID_PARAMETER;
    }
    uint16_t deviceLength = 0;
    uint16_t imageLength = 0;
    if ((status = ReadDeviceWord(Adapter, device.Offset, &deviceLength)) != VUD_SUCCESS ||
        (status = _VudReadImageWord(Image, image.Offset, &imageLength)) != VUD_SUCCESS) {
        return status;
    }
    VUD_NVM_LOCATION imageLocation = ImageRecord->Location;
    VUD_NVM_LOCATION deviceLocation = DeviceRecord->Location;
    uint32_t imageSize = 0;
    uint32_t deviceSize = 0;
    if (ImageRecord->Attribute == VUD_PRESERVE_ATTRIBUTE_DATA_AFTER_LENGTH) {
        if (!NextWord(&imageLocation) || !NextWord(&deviceLocation)) {
            VUD_PRESERVE_LOG_ERROR("VUD_NVM_LOCATION.Type", VUD_INVALID_PARAMETER);
            return VUD_INVALID_PARAMETER;
        }
        imageSize = imageLength;
        deviceSize = deviceLength;
    } else if (ImageRecord->Attribute == VUD_PRESERVE_ATTRIBUTE_LARGER_LENGTH) {
        bool imageInvalid = InvalidSectionLength(imageLength);
        bool deviceInvalid = InvalidSectionLength(deviceLength);
        if (imageInvalid && deviceInvalid) {
            return VUD_SUCCESS;
        }
        uint32_t length = imageInvalid    ? deviceLength
                          : deviceInvalid ? imageLength
                                          : std::max(imageLength, deviceLength);
        imageSize = deviceSize = length + 1;
    } else if (imageLength != deviceLength) {
        if (_VudIsResolveOnlyPair(ImageRecord, DeviceRecord)) {
            ImageRecord->Location = WordAt(image.Offset);
            ImageRecord->Size = imageLength + 1u;
            DeviceRecord->Location = WordAt(device.Offset);
            DeviceRecord->Size = deviceLength + 1u;
        }
        return VUD_SIZE_MISMATCH;
    } else {
        imageSize = deviceSize = deviceLength + 1u;
    }
    bool applyRules = RuleCount != 0 && !_VudIsResolveOnlyPair(ImageRecord, DeviceRecord);
    if (applyRules) {
        uint16_t deviceVersion = 0;
        uint16_t imageVersion = 0;
        if (ReadDeviceWord(Adapter, kNvmStructureWord, &deviceVersion) != VUD_SUCCESS) {
            return VUD_DEVICE_ERROR;
        }
        if ((status = _VudReadImageWord(Image, kNvmStructureWord, &imageVersion)) != VUD_SUCCESS) {
            return status;
        }
        for (uint32_t i = 0; i < RuleCount; i++) {
            VUD_SECTION_WORD_RULE &rule = Rules[i];
            rule.Applies = 0;
            if (!RuleApplies(rule, deviceVersion, imageVersion)) {
                continue;
            }
            if (rule.Action == VUD_SECTION_RULE_RESTORE) {
                if ((status = _VudReadImageWord(Image, image.Offset + rule.WordOffset, &rule.SavedValue)) != VUD_SUCCESS) {
                    return status;
                }
                rule.Applies = 1;
            } else if (rule.Action == VUD_SECTION_RULE_INVERT) {
                rule.Applies = 1;
            }
        }
    }
    if ((status = CopyThrough(Adapter, Image, ImageRecord, DeviceRecord, imageLocation, imageSize, deviceLocation,
                              deviceSize)) != VUD_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; applyRules && i < RuleCount; i++) {
        const VUD_SECTION_WORD_RULE &rule = Rules[i];
        if (rule.Applies == 0) {
            continue;
        }
        uint16_t word = 0;
        uint32_t at = image.Offset + rule.WordOffset;
        if ((status = _VudReadImageWord(Image, at, &word)) != VUD_SUCCESS) {
            return status;
        }
        word = rule.Action == VUD_SECTION_RULE_RESTORE
                   ? static_cast<uint16_t>((word & ~rule.Mask) | (rule.Mask & rule.SavedValue))
                   : static_cast<uint16_t>(word ^ rule.Mask);
        if ((status = _VudSetImageValue16(Image, at, word)) != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudSetImageValue16", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudPreserveSection(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                             VUD_PRESERVE_RECORD *DeviceRecord)
{
    return _VudPreserveSectionEx(Adapter, Image, ImageRecord, DeviceRecord, nullptr, 0);
}

uint32_t _VudPreserveFeatureConfig(KEP_ADAPTER_HANDLE Adapter, uint16_t *Words, uint32_t WordCount,
                                   VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Words == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = VUD_SUCCESS;
    KEP_STATUS status = _KepPreserveFeatureConfig(Adapter, Words, WordCount, DeviceRecord);
    if (status != KEP_SUCCESS && status != KEP_STATUS_FEATURE_NOT_ENABLED) {
        VUD_PRESERVE_LOG_ERROR("_KepPreserveFeatureConfig", status);
        result = VUD_FLASH_BAD_IMAGE;
    }
    if (!_VudIsResolveOnlyPair(ImageRecord, DeviceRecord)) {
        return result;
    }
    uint32_t parameters = _VudGetFeatureConfigParameters(Adapter, Words, WordCount, ImageRecord);
    if (parameters == VUD_SUCCESS) {
        parameters = _VudGetFeatureConfigParameters(Adapter, nullptr, 0, DeviceRecord);
    }
    return parameters;
}

uint32_t _VudGetFeatureConfigParameters(KEP_ADAPTER_HANDLE Adapter, const uint16_t *Words, uint32_t WordCount,
                                        VUD_PRESERVE_RECORD *Record)
{
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRules(Adapter);
    if (rules == nullptr || rules->GetFeatureConfigParameters == nullptr) {
        return VUD_NO_OPERATION_TABLE;
    }
    return rules->GetFeatureConfigParameters(Adapter, Words, WordCount, Record);
}
