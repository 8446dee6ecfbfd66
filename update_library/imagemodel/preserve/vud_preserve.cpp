// Preservation arrays of a device and an image: the configuration record of
// a MAC type and NVM structure version, the preservation rules module that
// may override the default preserve records where the family has one, the
// minimal and exclude arrays, the structure-version check and the NVM CRC
// areas. What differs between families comes from the family's image rules.
//
// Arrays handed out through VUD_PRESERVE_ARRAY are always run-time copies
// (Allocated 1): callers mark records skipped or resolve them in place,
// which must not reach the static tables that the next device uses.
#include "vud_preserve.h"

#include <cstring>
#include <initializer_list>

#include "kepeepromcrc.h"
#include "kepflash.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_eepmap_file.h"
#include "vud_family_image_rules.h"
#include "vud_image_access.h"
#include "vud_nvm_location.h"
#include "vud_nvm_log.h"
#include "vud_status.h"

namespace {

constexpr uint32_t kRulesModulePointer = 0x70;
constexpr uint32_t kRulesFieldWords = 9;
constexpr uint32_t kRulesFirstField = 2;

// What a side (the device or an image) says about its versions.
struct SideVersions {
    bool HasVersion = false;  // false for MAC types without versions
    uint32_t Version = 0;
    bool HasModule = false;
    uint32_t ModuleVersion = 0;
    bool UsesModule() const { return HasVersion && HasModule && Version == ModuleVersion; }
};

// Reads both versions of the image (Image) or of the device (null).
// 102 from either reader means "none"; another failure of the structure
// read is returned, of the module read gives 35.
uint32_t ReadVersions(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, SideVersions *Side)
{
    uint32_t status = Image == nullptr ? _VudGetNvmStruct(Adapter, &Side->Version)
                                       : _VudGetNvmStructFromBuffer(Adapter, Image, &Side->Version);
    if (status == VUD_NO_OPERATION_TABLE) {
        Side->Version = 0;
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetNvmStruct", status);
        return status;
    }
    Side->HasVersion = true;
    status = Image == nullptr ? _VudGetNvmModuleStruct(Adapter, &Side->ModuleVersion)
                              : _VudGetNvmModuleStructFromBuffer(Adapter, Image, &Side->ModuleVersion);
    if (status == VUD_NO_OPERATION_TABLE) {
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetNvmModuleStruct", status);
        return VUD_PRESERVATION_RULES_DEVICE_ERROR;
    }
    Side->HasModule = true;
    return VUD_SUCCESS;
}

bool HasConfigRecord(KEP_ADAPTER_HANDLE Adapter, uint32_t Version)
{
    return _VudGetDeviceConfigRecord(Adapter, Version, nullptr) == VUD_SUCCESS;
}

// A new copy of Count records (null for none).
uint32_t CopyRecords(const VUD_PRESERVE_RECORD *Records, uint32_t Count, VUD_PRESERVE_RECORD **Copy)
{
    *Copy = nullptr;
    if (Count == 0) {
        return VUD_SUCCESS;
    }
    *Copy = static_cast<VUD_PRESERVE_RECORD *>(KEP_ALLOCATE(Count * sizeof(VUD_PRESERVE_RECORD)));
    if (*Copy == nullptr) {
        VUD_PRESERVE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    std::memcpy(*Copy, Records, Count * sizeof(VUD_PRESERVE_RECORD));
    return VUD_SUCCESS;
}

// The default preserve records of the version, as a copy.
uint32_t DefaultArray(KEP_ADAPTER_HANDLE Adapter, uint32_t Version, VUD_PRESERVE_ARRAY *Array, uint32_t *Count)
{
    const VUD_DEVICE_CONFIG_RECORD *config = nullptr;
    uint32_t status = _VudGetDeviceConfigRecord(Adapter, Version, &config);
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetDeviceConfigRecord", status);
        return status;
    }
    if ((status = CopyRecords(config->PreserveArray.Records, config->PreserveArraySize, &Array->Records)) !=
        VUD_SUCCESS) {
        return status;
    }
    Array->Allocated = 1;
    *Count = config->PreserveArraySize;
    return VUD_SUCCESS;
}

uint32_t ModuleArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_ARRAY *Array, uint32_t *Count)
{
    uint32_t status = _VudParseNvmPreservationModule(Adapter, Image, &Array->Records, Count);
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudParseNvmPreservationModule", status);
        return VUD_PRESERVATION_RULES_DEVICE_ERROR;
    }
    Array->Allocated = 1;
    return VUD_SUCCESS;
}

void FreeArray(VUD_PRESERVE_ARRAY *Array)
{
    if (Array != nullptr) {
        _VudFreeNvmPreserveArrays(Array, nullptr);
    }
}

// The version that selects a side's minimal array and CRC areas: 0 when the
// side carries a readable rules module.
uint32_t TableVersion(const SideVersions &Side) { return Side.HasModule ? 0 : Side.Version; }

uint32_t MinimalRecords(KEP_ADAPTER_HANDLE Adapter, uint32_t Version, VUD_PRESERVE_RECORD **Records, uint32_t *Count)
{
    const VUD_DEVICE_CONFIG_RECORD *config = nullptr;
    uint32_t status = _VudGetDeviceConfigRecord(Adapter, Version, &config);
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetDeviceConfigRecord", status);
        return status;
    }
    *Records = nullptr;
    *Count = 0;
    if (config->MinimalPreserveIdCount == 0) {
        return VUD_SUCCESS;
    }
    auto *records =
        static_cast<VUD_PRESERVE_RECORD *>(KEP_ALLOCATE(config->MinimalPreserveIdCount * sizeof(VUD_PRESERVE_RECORD)));
    if (records == nullptr) {
        VUD_PRESERVE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < config->MinimalPreserveIdCount; i++) {
        uint32_t j = 0;
        while (j < config->PreserveArraySize && config->PreserveArray.Records[j].Id != config->MinimalPreserveIds[i]) {
            j++;
        }
        if (j == config->PreserveArraySize) {
            VUD_PRESERVE_LOG_ERROR("j == DeviceConfig->PreserveArraySize", VUD_INVALID_PARAMETER);
            KEP_FREE(records);
            return VUD_INVALID_PARAMETER;
        }
        records[i] = config->PreserveArray.Records[j];
    }
    *Records = records;
    *Count = config->MinimalPreserveIdCount;
    return VUD_SUCCESS;
}

// Appends the map list's NVM entries of the section kind.
void AppendMapEntries(VUD_LIST *MapList, uint32_t Section, VUD_PRESERVE_RECORD *Out, uint32_t *Count)
{
    for (VUD_LIST_NODE *node = MapList == nullptr ? nullptr : VudListGetHead(MapList); node != nullptr;
         node = VudListGetNext(node)) {
        const auto *item = static_cast<const VUD_NVMMAP_ITEM *>(VudListGetItemData(node));
        if (item == nullptr || item->Id != Section || item->Type != VUD_NVMMAP_RECORD_NVM) {
            continue;
        }
        const VUD_NVMMAP_NVM_BODY &nvm = item->Body.Nvm;
        if (Out != nullptr) {
            VUD_PRESERVE_RECORD &record = Out[*Count];
            record = {};
            record.Location = {nvm.LocationKind, nvm.FirstOffset, nvm.SecondOffset, nvm.ThirdOffset, 0};
            record.Size = nvm.Size;
            record.HasValue = static_cast<uint8_t>(nvm.Overwrite);
            record.Value = nvm.OverwriteValue;
            record.Mask = static_cast<uint16_t>(nvm.Mask);
            record.Id = nvm.Id;
            record.Attribute = nvm.Attributes;
            record.Function = reinterpret_cast<VUD_PRESERVE_HANDLER>(nvm.Handler);
        }
        (*Count)++;
    }
}

// The answer of the reader Field of the adapter's family, called with the
// adapter and Values; VUD_NO_OPERATION_TABLE when the family has none.
template <typename Reader, typename... Arguments>
uint32_t AskFamily(KEP_ADAPTER_HANDLE Adapter, Reader VUD_FAMILY_IMAGE_RULES::*Field, Arguments... Values)
{
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRules(Adapter);
    return rules != nullptr && rules->*Field != nullptr ? (rules->*Field)(Adapter, Values...) : VUD_NO_OPERATION_TABLE;
}

}  // namespace

VUD_PRESERVE_HANDLER _VudGetPreserveHandlerByNumber(const VUD_FAMILY_IMAGE_RULES *Rules, uint32_t Number)
{
    return Rules != nullptr && Number >= 1 && Number <= Rules->RulesModuleHandlerCount
               ? Rules->RulesModuleHandlers[Number - 1]
               : nullptr;
}

uint32_t _VudGetDeviceConfigRecord(KEP_ADAPTER_HANDLE Adapter, uint32_t Version, const VUD_DEVICE_CONFIG_RECORD **Record)
{
    uint64_t macType = KepGetMacType(Adapter);
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRulesOfMacType(macType);
    for (uint32_t i = 0; rules != nullptr && i < rules->ConfigRecordCount; i++) {
        const VUD_DEVICE_CONFIG_RECORD &config = rules->ConfigRecords[i];
        if (config.MacType == macType && (Version == 0 || config.NvmStructureVersion == Version)) {
            if (Record != nullptr) {
                *Record = &config;
            }
            return VUD_SUCCESS;
        }
    }
    return VUD_INVALID_PARAMETER;
}

uint32_t _VudGetPreserveRecord(KEP_ADAPTER_HANDLE Adapter, uint32_t Version, uint32_t Id, VUD_PRESERVE_RECORD *Record)
{
    if (Record == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const VUD_DEVICE_CONFIG_RECORD *config = nullptr;
    uint32_t status = _VudGetDeviceConfigRecord(Adapter, Version, &config);
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetDeviceConfigRecord", status);
        return status;
    }
    for (uint32_t i = 0; i < config->PreserveArraySize; i++) {
        if (config->PreserveArray.Records[i].Id == Id) {
            *Record = config->PreserveArray.Records[i];
            break;
        }
    }
    return VUD_SUCCESS;
}

bool _VudMarkPreserveRecordSkipped(VUD_PRESERVE_RECORD *Records, uint32_t Count, uint32_t Id)
{
    for (uint32_t i = 0; Records != nullptr && i < Count; i++) {
        if (Records[i].Id == Id) {
            Records[i].Attribute |= VUD_PRESERVE_ATTRIBUTE_SKIP;
            return true;
        }
    }
    return false;
}

uint32_t _VudGetNvmStruct(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version)
{
    return AskFamily(Adapter, &VUD_FAMILY_IMAGE_RULES::GetNvmStruct, Version);
}

uint32_t _VudGetNvmStructFromBuffer(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t *Version)
{
    return AskFamily(Adapter, &VUD_FAMILY_IMAGE_RULES::GetNvmStructFromBuffer, Image, Version);
}

uint32_t _VudGetNvmModuleStruct(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version)
{
    return AskFamily(Adapter, &VUD_FAMILY_IMAGE_RULES::GetNvmModuleStruct, Version);
}

uint32_t _VudGetNvmModuleStructFromBuffer(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t *Version)
{
    return AskFamily(Adapter, &VUD_FAMILY_IMAGE_RULES::GetNvmModuleStructFromBuffer, Image, Version);
}

uint32_t _VudSetNvmPreservationModuleLocation(KEP_ADAPTER_HANDLE Adapter, VUD_NVM_LOCATION *Location)
{
    if (Location == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRules(Adapter);
    if (rules == nullptr || rules->HasRulesModule == nullptr || !rules->HasRulesModule(Adapter)) {
        return VUD_NO_OPERATION_TABLE;
    }
    *Location = {VUD_LOCATION_POINTER, kRulesModulePointer, 0, 0, 0};
    return VUD_SUCCESS;
}

uint32_t _VudResolveNvmPreservationModule(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                          VUD_NVM_LOCATION *Location, uint32_t *WordOffset)
{
    if (Location == nullptr || WordOffset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudSetNvmPreservationModuleLocation(Adapter, Location);
    if (status != VUD_SUCCESS) {
        return status;
    }
    VUD_NVM_OFFSET offset = {};
    status = Image == nullptr ? _VudGetNvmLocation(Adapter, &offset, *Location)
                              : _VudGetNvmLocationFromBuffer(Adapter, Image, &offset, *Location);
    *WordOffset = offset.Offset;
    return status;
}

uint32_t _VudParseNvmPreservationModule(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                        VUD_PRESERVE_RECORD **Records, uint32_t *Count)
{
    if (Records == nullptr || Count == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Records = nullptr;
    *Count = 0;
    VUD_NVM_LOCATION location = {};
    uint32_t start = 0;
    uint32_t status = _VudResolveNvmPreservationModule(Adapter, Image, &location, &start);
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudResolveNvmPreservationModule", status);
        return status;
    }
    auto read = [&](uint32_t Index, uint16_t *Value) -> uint32_t {
        if (Image != nullptr) {
            return _VudGetImageValue16(Image, start + Index, Value);
        }
        return _VudReadDeviceFlashWord(Adapter, start + Index, Value);
    };
    uint16_t length = 0;
    if ((status = read(0, &length)) != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("Rules module length", status);
        return status;
    }
    uint32_t fields = length == 0 ? 0 : (length - 1u) / kRulesFieldWords;
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRules(Adapter);
    if (fields == 0) {
        return VUD_SUCCESS;
    }
    auto *records = static_cast<VUD_PRESERVE_RECORD *>(KEP_ALLOCATE(fields * sizeof(VUD_PRESERVE_RECORD)));
    if (records == nullptr) {
        VUD_PRESERVE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    for (uint32_t f = 0; f < fields; f++) {
        uint16_t w[kRulesFieldWords] = {};
        for (uint32_t i = 0; i < kRulesFieldWords; i++) {
            if ((status = read(kRulesFirstField + f * kRulesFieldWords + i, &w[i])) != VUD_SUCCESS) {
                VUD_PRESERVE_LOG_ERROR("Rules module field", status);
                KEP_FREE(records);
                return status;
            }
        }
        VUD_PRESERVE_RECORD &record = records[f];
        record = {};
        record.Location = {w[0], w[1], w[2], w[3], 0};
        record.Size = w[4];
        record.Mask = w[5];
        record.Id = w[6];
        record.Attribute = w[7];
        record.Function = _VudGetPreserveHandlerByNumber(rules, w[8]);
    }
    *Records = records;
    *Count = fields;
    return VUD_SUCCESS;
}

uint32_t _VudGetNvmPreserveArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_ARRAY *ImageArray,
                                 uint32_t *ImageCount, VUD_PRESERVE_ARRAY *DeviceArray, uint32_t *DeviceCount)
{
    if (Image == nullptr || (ImageArray == nullptr) != (ImageCount == nullptr) ||
        (DeviceArray == nullptr) != (DeviceCount == nullptr)) {
        return VUD_INVALID_PARAMETER;
    }
    SideVersions image;
    uint32_t status = ReadVersions(Adapter, Image, &image);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (!image.UsesModule() && !HasConfigRecord(Adapter, image.Version)) {
        VUD_PRESERVE_LOG_ERROR("_VudGetDeviceConfigRecord", VUD_UNSUPPORTED_NVM);
        return VUD_UNSUPPORTED_NVM;
    }
    VUD_PRESERVE_ARRAY imageArray = {};
    uint32_t imageCount = 0;
    if (ImageArray != nullptr) {
        status = image.UsesModule() ? ModuleArray(Adapter, Image, &imageArray, &imageCount)
                                    : DefaultArray(Adapter, image.Version, &imageArray, &imageCount);
        if (status != VUD_SUCCESS) {
            return status;
        }
    }
    VUD_PRESERVE_ARRAY deviceArray = {};
    uint32_t deviceCount = 0;
    if (DeviceArray != nullptr) {
        SideVersions device;
        if ((status = ReadVersions(Adapter, nullptr, &device)) == VUD_SUCCESS) {
            if (device.UsesModule()) {
                status = ModuleArray(Adapter, nullptr, &deviceArray, &deviceCount);
            } else if (HasConfigRecord(Adapter, device.Version)) {
                status = DefaultArray(Adapter, device.Version, &deviceArray, &deviceCount);
            } else if (image.UsesModule() && device.Version == image.Version) {
                status = ModuleArray(Adapter, Image, &deviceArray, &deviceCount);
            } else {
                VUD_PRESERVE_LOG_ERROR("Device preservation rules", VUD_PRESERVATION_RULES_DEVICE_ERROR);
                status = VUD_PRESERVATION_RULES_DEVICE_ERROR;
            }
        }
        if (status != VUD_SUCCESS) {
            FreeArray(&imageArray);
            return status;
        }
    }
    if (ImageArray != nullptr) {
        *ImageArray = imageArray;
        *ImageCount = imageCount;
    }
    if (DeviceArray != nullptr) {
        *DeviceArray = deviceArray;
        *DeviceCount = deviceCount;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetDefaultNvmPreserveArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                        VUD_PRESERVE_ARRAY *ImageArray, uint32_t *ImageCount,
                                        VUD_PRESERVE_ARRAY *DeviceArray, uint32_t *DeviceCount)
{
    return _VudGetNvmPreserveArray(Adapter, Image, ImageArray, ImageCount, DeviceArray, DeviceCount);
}

uint32_t _VudGetMinNvmPreserveArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                    VUD_PRESERVE_RECORD **ImageRecords, uint32_t *ImageCount,
                                    VUD_PRESERVE_RECORD **DeviceRecords, uint32_t *DeviceCount)
{
    if (Image == nullptr || (ImageRecords == nullptr) != (ImageCount == nullptr) ||
        (DeviceRecords == nullptr) != (DeviceCount == nullptr)) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = VUD_SUCCESS;
    VUD_PRESERVE_RECORD *image = nullptr;
    uint32_t imageCount = 0;
    if (ImageRecords != nullptr) {
        SideVersions side;
        if ((status = ReadVersions(Adapter, Image, &side)) != VUD_SUCCESS ||
            (status = MinimalRecords(Adapter, TableVersion(side), &image, &imageCount)) != VUD_SUCCESS) {
            return status;
        }
    }
    if (DeviceRecords != nullptr) {
        SideVersions side;
        VUD_PRESERVE_RECORD *device = nullptr;
        uint32_t deviceCount = 0;
        if ((status = ReadVersions(Adapter, nullptr, &side)) != VUD_SUCCESS ||
            (status = MinimalRecords(Adapter, TableVersion(side), &device, &deviceCount)) != VUD_SUCCESS) {
            KEP_FREE(image);
            return status;
        }
        *DeviceRecords = device;
        *DeviceCount = deviceCount;
    }
    if (ImageRecords != nullptr) {
        *ImageRecords = image;
        *ImageCount = imageCount;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetDefaultNvmExcludeArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                       VUD_PRESERVE_RECORD **ImageArray, uint32_t *ImageCount,
                                       VUD_PRESERVE_RECORD **DeviceArray, uint32_t *DeviceCount)
{
    if (Image == nullptr || (ImageArray == nullptr) != (ImageCount == nullptr) ||
        (DeviceArray == nullptr) != (DeviceCount == nullptr)) {
        return VUD_INVALID_PARAMETER;
    }
    for (bool imageSide : {true, false}) {
        VUD_PRESERVE_RECORD **array = imageSide ? ImageArray : DeviceArray;
        uint32_t *count = imageSide ? ImageCount : DeviceCount;
        if (array == nullptr) {
            continue;
        }
        SideVersions side;
        const VUD_DEVICE_CONFIG_RECORD *config = nullptr;
        uint32_t status = ReadVersions(Adapter, imageSide ? Image : nullptr, &side);
        if (status == VUD_SUCCESS) {
            status = _VudGetDeviceConfigRecord(Adapter, side.Version, &config);
        }
        if (status != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudGetDeviceConfigRecord", status);
            return status;
        }
        *array = config->ExcludeArray;
        *count = config->ExcludeArraySize;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetNvmExcludeArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_LIST *MapList,
                                VUD_PRESERVE_RECORD **Array, uint32_t *Count, uint32_t Flags)
{
    if (Image == nullptr || Array == nullptr || Count == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Array = nullptr;
    *Count = 0;
    uint32_t status = VUD_SUCCESS;
    VUD_PRESERVE_RECORD *preserved = nullptr;
    uint32_t preservedCount = 0;
    VUD_PRESERVE_ARRAY full = {};
    if ((Flags & VUD_EXCLUDE_PRESERVED) != 0) {
        if ((Flags & VUD_EXCLUDE_MINIMAL) != 0) {
            status = _VudGetMinNvmPreserveArray(Adapter, Image, &preserved, &preservedCount, nullptr, nullptr);
        } else if ((status = _VudGetNvmPreserveArray(Adapter, Image, &full, &preservedCount, nullptr, nullptr)) ==
                   VUD_SUCCESS) {
            preserved = full.Records;
            full.Records = nullptr;
        }
        if (status != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("Preserved words", status);
            return status;
        }
    }
    VUD_PRESERVE_RECORD *defaults = nullptr;
    uint32_t defaultCount = 0;
    if ((Flags & VUD_EXCLUDE_DEFAULT) != 0 &&
        (status = _VudGetDefaultNvmExcludeArray(Adapter, Image, &defaults, &defaultCount, nullptr, nullptr)) !=
            VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetDefaultNvmExcludeArray", status);
        KEP_FREE(preserved);
        return status;
    }
    uint32_t preserveEntries = 0;
    uint32_t excludeEntries = 0;
    if ((Flags & VUD_EXCLUDE_PRESERVED) != 0) {
        AppendMapEntries(MapList, VUD_NVMMAP_ID_PRESERVE, nullptr, &preserveEntries);
    }
    if ((Flags & VUD_EXCLUDE_DEFAULT) != 0) {
        AppendMapEntries(MapList, VUD_NVMMAP_ID_EXCLUDE, nullptr, &excludeEntries);
    }
    uint32_t total = preservedCount + preserveEntries + defaultCount + excludeEntries;
    if (total == 0) {
        KEP_FREE(preserved);
        return VUD_SUCCESS;
    }
    auto *out = static_cast<VUD_PRESERVE_RECORD *>(KEP_ALLOCATE(total * sizeof(VUD_PRESERVE_RECORD)));
    if (out == nullptr) {
        VUD_PRESERVE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        KEP_FREE(preserved);
        return VUD_OUT_OF_MEMORY;
    }
    uint32_t n = 0;
    if (preservedCount != 0) {
        std::memcpy(out, preserved, preservedCount * sizeof(VUD_PRESERVE_RECORD));
        n = preservedCount;
    }
    if ((Flags & VUD_EXCLUDE_PRESERVED) != 0) {
        AppendMapEntries(MapList, VUD_NVMMAP_ID_PRESERVE, out, &n);
    }
    if (defaultCount != 0) {
        std::memcpy(out + n, defaults, defaultCount * sizeof(VUD_PRESERVE_RECORD));
        n += defaultCount;
    }
    if ((Flags & VUD_EXCLUDE_DEFAULT) != 0) {
        AppendMapEntries(MapList, VUD_NVMMAP_ID_EXCLUDE, out, &n);
    }
    KEP_FREE(preserved);
    *Array = out;
    *Count = n;
    return VUD_SUCCESS;
}

void _VudFreeNvmPreserveArrays(VUD_PRESERVE_ARRAY *PreserveArray, VUD_PRESERVE_ARRAY *ExcludeArray)
{
    for (VUD_PRESERVE_ARRAY *array : {PreserveArray, ExcludeArray}) {
        if (array != nullptr && array->Allocated != 0) {
            KEP_FREE(array->Records);
            array->Records = nullptr;
            array->Allocated = 0;
        }
    }
}

uint32_t _VudGetDefaultCrcCalculationArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                           VUD_NVM_LOCATION **Array, uint32_t *Count)
{
    if (Image == nullptr || Array == nullptr || Count == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    SideVersions side;
    const VUD_DEVICE_CONFIG_RECORD *config = nullptr;
    uint32_t status = ReadVersions(Adapter, Image, &side);
    if (status == VUD_SUCCESS) {
        status = _VudGetDeviceConfigRecord(Adapter, TableVersion(side), &config);
    }
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetDeviceConfigRecord", status);
        return status;
    }
    *Array = config->CrcArray;
    *Count = config->CrcArraySize;
    return VUD_SUCCESS;
}

uint8_t _VudCrc8OfWords(const uint16_t *Words, uint32_t Count)
{
    // Each word low byte first, through the access layer's SMBus CRC-8.
    uint8_t crc = 0;
    for (uint32_t i = 0; i < Count; i++) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(Words[i]), static_cast<uint8_t>(Words[i] >> 8)};
        crc = _KepCrc8(crc, bytes, sizeof(bytes));
    }
    return crc;
}

uint32_t _VudCalculateNvmCrc(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, const VUD_NVM_LOCATION *Locations,
                             uint32_t Count)
{
    if (Locations == nullptr || Count == 0) {
        VudDebugPrint("No Module CRC array defined\n");
        return VUD_SUCCESS;
    }
    if (Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint64_t macType = KepGetMacType(Adapter);
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRulesOfMacType(macType);
    for (uint32_t i = 0; i < Count; i++) {
        const VUD_NVM_LOCATION &location = Locations[i];
        VUD_NVM_OFFSET offset = {};
        uint32_t status = _VudGetNvmLocationFromBuffer(Adapter, Image, &offset, location);
        if (status == VUD_POINTER_NOT_SET) {
            VudDebugPrint("Image NVM location (%d: 0x%04X 0x%04X 0x%04X) is not used. Skipping.\n", location.Type,
                          location.Offset1, location.Offset2, location.Offset3);
            continue;
        }
        if (status != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
            return status;
        }
        uint16_t length = 0;
        if ((status = _VudGetImageValue16(Image, offset.Offset, &length)) != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudGetImageValue16", status);
            return status;
        }
        // Read the area and the CRC word first, so that an area running past
        // the image changes nothing.
        uint16_t old = 0;
        if ((status = _VudGetImageValue16(Image, offset.Offset + length, &old)) != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudGetImageValue16", status);
            return status;
        }
        auto *words = static_cast<uint16_t *>(KEP_ALLOCATE(length == 0 ? 2u : 2u * length));
        if (words == nullptr) {
            VUD_PRESERVE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
            return VUD_OUT_OF_MEMORY;
        }
        if (length != 0 && (status = _VudGetImageBuffer16(Image, offset.Offset, length, words)) != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudGetImageBuffer16", status);
            KEP_FREE(words);
            return status;
        }
        uint8_t crc = _VudCrc8OfWords(words, length);
        KEP_FREE(words);
        uint16_t updated = 0;
        status = rules != nullptr && rules->PrepareCrcWord != nullptr
                     ? rules->PrepareCrcWord(macType, crc, old, &updated)
                     : VUD_NO_OPERATION_TABLE;
        if (status != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudPrepareCalculatedNvmCrc", status);
            return status;
        }
        if ((status = _VudSetImageValue16(Image, offset.Offset + length, updated)) != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudSetImageValue16", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudValidateNvmStructureVersion(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image)
{
    if (Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (VudIsFlagSet(VUD_RUN_RESET_DEFAULTS)) {
        return VUD_SUCCESS;
    }
    SideVersions image;
    uint32_t status = ReadVersions(Adapter, Image, &image);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (!image.HasVersion) {
        return VUD_SUCCESS;
    }
    if (image.UsesModule()) {
        VudDebugPrint("Preservation rules module is supported in the image and NVM Structure Version in Shadow RAM "
                      "[0x%X] matches with version in the module [0x%X].\n",
                      image.Version, image.ModuleVersion);
    } else if (!HasConfigRecord(Adapter, image.Version)) {
        VudLogMessage(VUD_LOG_WARNING, "Not supported NVM structure in image [0x%X].\n", image.Version);
        return VUD_UNSUPPORTED_NVM;
    }
    SideVersions device;
    if ((status = ReadVersions(Adapter, nullptr, &device)) != VUD_SUCCESS) {
        return status;
    }
    if (!device.HasVersion) {
        return VUD_SUCCESS;
    }
    if (device.UsesModule()) {
        VudDebugPrint("Preservation rules module is supported in the device and NVM Structure Version in Shadow RAM "
                      "[0x%X] matches with version in the module [0x%X].\n",
                      device.Version, device.ModuleVersion);
        return VUD_SUCCESS;
    }
    if (HasConfigRecord(Adapter, device.Version)) {
        return VUD_SUCCESS;
    }
    if (image.UsesModule() && device.Version == image.Version) {
        VudLogMessage(VUD_LOG_INFO, "Preservation rules module in the device is broken. The tool will use the "
                                       "module from the image for preservation process needs.\n");
        return VUD_SUCCESS;
    }
    VudLogMessage(VUD_LOG_WARNING, "Not supported NVM structure on device [0x%X].\n", device.Version);
    return VUD_PRESERVATION_RULES_DEVICE_ERROR;
}

uint32_t _VudGetMaxVpdSize(KEP_ADAPTER_HANDLE Adapter, uint32_t *Size)
{
    if (Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_PRESERVE_RECORD record = {};
    uint32_t status = _VudGetPreserveRecord(Adapter, 0, VUD_PRESERVE_ID_VPD, &record);
    if (status != VUD_SUCCESS) {
        return status;
    }
    // A MAC type without a VPD record has no VPD area to size.
    if (record.Id != VUD_PRESERVE_ID_VPD) {
        return VUD_NOT_SUPPORTED;
    }
    bool bytes = record.Location.Type == VUD_LOCATION_FLASH_BYTE || record.Location.Type == VUD_LOCATION_FLASH_POINTER24;
    *Size = bytes ? record.Size : 2 * record.Size;
    return VUD_SUCCESS;
}
