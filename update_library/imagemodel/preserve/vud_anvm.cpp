// ANVM feature configuration: the metadata module's parsers and the
// preservation of the device's feature bits into a new image.
#include "vud_anvm.h"

#include <cstring>
#include <vector>

#include "kepflash.h"
#include "kepstatus.h"
#include "vud_image_access.h"
#include "vud_nvm_location.h"
#include "vud_nvm_log.h"
#include "vud_status.h"

namespace {

constexpr uint32_t kMetadataPointer = 0x4D;
constexpr uint32_t kFeatureConfigPointer = 0x49;
constexpr uint32_t kImmediateFieldsPointer = 0x4E;
constexpr uint32_t kShadowRamModule = 0;
constexpr uint32_t kSuperFeatureOffsetWord = 1;
constexpr uint32_t kFeatureCountWord = 4;
constexpr uint32_t kFirstFeatureHeader = 5;
constexpr uint32_t kFeatureHeaderWords = 7;
constexpr uint32_t kSuperFeatureWords = 6;

// The module's words, little-endian, read one by one.
struct Words {
    const uint8_t *Bytes;
    uint32_t Count;
    uint16_t operator[](uint32_t I) const { return static_cast<uint16_t>(Bytes[2 * I] | Bytes[2 * I + 1] << 8); }
};

// What names the failed check, " error" included.
uint32_t Fail(const char *What, uint32_t *Count, uint32_t Reached)
{
    KEP_LOG_FAILURE_TEXT(VUD_PRESERVE_LOG_TAG, "_VudAnvmMetadata", What, VUD_INDEX_OUT_OF_RANGE, VudDebugPrint);
    *Count = Reached;
    return VUD_INDEX_OUT_OF_RANGE;
}

bool PointerValid(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t Word, uint32_t *Value)
{
    uint32_t status = Image == nullptr ? _VudReadNvmPointer(Adapter, Word, true, Value)
                                       : _VudReadNvmPointerFromBuffer(Adapter, Image, Word, true, Value);
    return status == VUD_SUCCESS;
}

// A parsed list with its storage: counts first, then fills.
template <typename T, typename F>
uint32_t Collect(F Parse, std::vector<T> *Out)
{
    uint32_t count = 0;
    uint32_t status = Parse(static_cast<T *>(nullptr), &count);
    if (status != VUD_SUCCESS) {
        return status;
    }
    Out->assign(count, T{});
    return Parse(Out->data(), &count);
}

uint32_t ReadModule(KEP_ADAPTER_HANDLE Adapter, uint32_t Module, std::vector<uint8_t> *Bytes)
{
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Adapter, Module, &size);
    if (status != KEP_SUCCESS || size == 0) {
        VUD_PRESERVE_LOG_ERROR("KepGetFlashModuleSize", status);
        return VUD_DEVICE_ERROR;
    }
    Bytes->assign(size, 0);
    if ((status = KepReadFlashModule(Adapter, Module, 0, Bytes->data(), size)) != KEP_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("KepReadFlashModule", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

}  // namespace

bool _VudCheckAnvmPreserveConditions(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image)
{
    if (Image == nullptr || Image->Data == nullptr) {
        return false;
    }
    uint32_t devicePointer = 0;
    uint32_t imagePointer = 0;
    uint32_t other = 0;
    if (!PointerValid(Adapter, nullptr, kMetadataPointer, &devicePointer) ||
        !PointerValid(Adapter, Image, kMetadataPointer, &imagePointer)) {
        VUD_PRESERVE_LOG_ERROR("Metadata module pointer", VUD_POINTER_NOT_SET);
        return false;
    }
    if ((!PointerValid(Adapter, nullptr, kFeatureConfigPointer, &other) &&
         !PointerValid(Adapter, nullptr, kImmediateFieldsPointer, &other)) ||
        (!PointerValid(Adapter, Image, kFeatureConfigPointer, &other) &&
         !PointerValid(Adapter, Image, kImmediateFieldsPointer, &other))) {
        return false;
    }
    uint16_t first = 0;
    if (KepReadFlash16(Adapter, 2 * devicePointer, &first) != KEP_SUCCESS || first == 0) {
        return false;
    }
    void *start = nullptr;
    uint32_t size = 0;
    KEP_STATUS found =
        KepGetModuleFromComboImage(Adapter, VUD_ANVM_METADATA_MODULE, Image->Data, Image->DataSize, &start, &size);
    if (found != KEP_SUCCESS || start == nullptr || size < 2) {
        VUD_PRESERVE_LOG_ERROR("KepGetModuleFromComboImage", found);
        return false;
    }
    return Words{static_cast<const uint8_t *>(start), size / 2}[0] != 0;
}

uint32_t _VudGetValidMetadataFcids(const uint8_t *Metadata, uint32_t Length, uint16_t *Fcids, uint32_t *Count)
{
    if (Metadata == nullptr || Count == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t capacity = *Count;
    Words w = {Metadata, Length / 2};
    if (Length < 3 || w.Count <= kSuperFeatureOffsetWord) {
        return Fail("VUD_METADATA_SUPER_FEATURE_OFFSET offset error", Count, 0);
    }
    uint32_t s = w[kSuperFeatureOffsetWord];
    if (s >= w.Count) {
        return Fail("Super-Feature Header Array offset error", Count, 0);
    }
    uint32_t k = w[s];
    if (s + 1 + kSuperFeatureWords * k > w.Count) {
        return Fail("Super-Feature record offset error", Count, 0);
    }
    uint32_t count = 0;
    uint32_t result = VUD_SUCCESS;
    for (uint32_t r = 0; r < k; r++) {
        uint32_t record = s + 1 + kSuperFeatureWords * r;
        uint32_t m = w[record + 4];
        uint32_t block = w[record + 5];
        if (block + 2 >= w.Count) {
            return Fail("Metadata offset error", Count, count);
        }
        uint32_t list = w[block + 2];
        for (uint32_t i = 0; i < m; i++) {
            if (list + 2 * i >= w.Count) {
                VUD_PRESERVE_LOG_ERROR("Features Data Array offset", VUD_INDEX_OUT_OF_RANGE);
                result = VUD_INDEX_OUT_OF_RANGE;
                break;
            }
            if (Fcids != nullptr && count >= capacity) {
                VUD_PRESERVE_LOG_ERROR("FcidArray out of range", VUD_INDEX_OUT_OF_RANGE);
                result = VUD_INDEX_OUT_OF_RANGE;
                break;
            }
            if (Fcids != nullptr) {
                Fcids[count] = w[list + 2 * i];
            }
            count++;
        }
    }
    *Count = count;
    return result;
}

uint32_t _VudParseNvmMetadataFeatures(const uint8_t *Metadata, uint32_t Length, VUD_ANVM_FEATURE_WORD *Records,
                                      uint32_t *Count)
{
    if (Metadata == nullptr || Count == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t capacity = *Count;
    Words w = {Metadata, Length / 2};
    if (Length < 9) {
        return Fail("Features Header Array offset error", Count, 0);
    }
    uint32_t features = w[kFeatureCountWord];
    uint32_t count = 0;
    for (uint32_t f = 0; f < features; f++) {
        uint32_t header = kFirstFeatureHeader + kFeatureHeaderWords * f;
        if (header + kFeatureHeaderWords > w.Count) {
            return Fail("Feature record offset error", Count, count);
        }
        uint16_t fcid = w[header];
        uint16_t flags = w[header + 2];
        uint32_t n = w[header + 4];
        uint32_t table = w[header + 6];
        bool wide = (flags & VUD_ANVM_FLAG_32BIT) != 0;
        uint32_t size = wide ? 6 : 3;
        for (uint32_t d = 0; d < n; d++) {
            uint32_t at = table + size * d;
            if (at + size > w.Count || (Records != nullptr && count >= capacity)) {
                return Fail("Feature descriptor offset error", Count, count);
            }
            if (Records != nullptr) {
                VUD_ANVM_FEATURE_WORD &record = Records[count];
                record.Fcid = fcid;
                record.Flags = flags;
                record.WordOffset = static_cast<uint32_t>(w[at + 1]) << 16 | w[at];
                record.Mask = wide ? static_cast<uint32_t>(w[at + 3]) << 16 | w[at + 2] : w[at + 2];
            }
            count++;
        }
    }
    *Count = count;
    return VUD_SUCCESS;
}

uint32_t _VudAlignFcidConfig(uint16_t Fcid, const VUD_ANVM_FEATURE_WORD *ImageRecords, uint32_t ImageCount,
                             const VUD_ANVM_FEATURE_WORD *DeviceRecords, uint32_t DeviceCount,
                             const VUD_IMAGE_HANDLE *DeviceShadowRam, VUD_IMAGE_HANDLE *Target)
{
    if (DeviceShadowRam == nullptr || Target == nullptr || (ImageRecords == nullptr && ImageCount != 0) ||
        (DeviceRecords == nullptr && DeviceCount != 0)) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = VUD_SUCCESS;
    auto merge = [&](uint32_t Offset, uint16_t Mask) {
        uint16_t device = 0;
        uint16_t target = 0;
        uint32_t status = _VudGetImageValue16(DeviceShadowRam, Offset, &device);
        if (status == VUD_SUCCESS) {
            status = _VudGetImageValue16(Target, Offset, &target);
        }
        if (status == VUD_SUCCESS) {
            status = _VudSetImageValue16(Target, Offset, static_cast<uint16_t>((Mask & device) | (~Mask & target)));
        }
        if (status != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("Feature word", status);
            result = status;
        }
    };
    for (uint32_t i = 0; i < ImageCount; i++) {
        const VUD_ANVM_FEATURE_WORD &image = ImageRecords[i];
        if (image.Fcid != Fcid) {
            continue;
        }
        for (uint32_t j = 0; j < DeviceCount; j++) {
            const VUD_ANVM_FEATURE_WORD &device = DeviceRecords[j];
            if (device.Fcid != Fcid || device.WordOffset != image.WordOffset) {
                continue;
            }
            merge(image.WordOffset, static_cast<uint16_t>(image.Mask));
            if ((image.Flags & VUD_ANVM_FLAG_32BIT) != 0) {
                merge(image.WordOffset + 1, static_cast<uint16_t>(image.Mask >> 16));
            }
        }
    }
    return result;
}

uint32_t _VudPreserveAnvmConfig(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                                VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (!_VudCheckAnvmPreserveConditions(Adapter, Image)) {
        return VUD_SUCCESS;
    }
    std::vector<uint8_t> deviceMetadata;
    uint32_t status = ReadModule(Adapter, VUD_ANVM_METADATA_MODULE, &deviceMetadata);
    if (status != VUD_SUCCESS) {
        return status;
    }
    const uint8_t *deviceBytes = deviceMetadata.data();
    auto deviceLength = static_cast<uint32_t>(deviceMetadata.size());
    std::vector<uint16_t> fcids;
    std::vector<VUD_ANVM_FEATURE_WORD> deviceWords;
    if ((status = Collect<uint16_t>([&](uint16_t *A, uint32_t *N) {
             return _VudGetValidMetadataFcids(deviceBytes, deviceLength, A, N);
         }, &fcids)) != VUD_SUCCESS ||
        (status = Collect<VUD_ANVM_FEATURE_WORD>([&](VUD_ANVM_FEATURE_WORD *A, uint32_t *N) {
             return _VudParseNvmMetadataFeatures(deviceBytes, deviceLength, A, N);
         }, &deviceWords)) != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("Device metadata", status);
        return status;
    }
    void *start = nullptr;
    uint32_t size = 0;
    KEP_STATUS found =
        KepGetModuleFromComboImage(Adapter, VUD_ANVM_METADATA_MODULE, Image->Data, Image->DataSize, &start, &size);
    if (found != KEP_SUCCESS || start == nullptr) {
        VUD_PRESERVE_LOG_ERROR("KepGetModuleFromComboImage", found);
        return VUD_IMAGE_NOT_USABLE;
    }
    const auto *imageBytes = static_cast<const uint8_t *>(start);
    std::vector<VUD_ANVM_FEATURE_WORD> imageWords;
    if ((status = Collect<VUD_ANVM_FEATURE_WORD>([&](VUD_ANVM_FEATURE_WORD *A, uint32_t *N) {
             return _VudParseNvmMetadataFeatures(imageBytes, size, A, N);
         }, &imageWords)) != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("Image metadata", status);
        return status;
    }
    std::vector<uint8_t> shadowRam;
    if ((status = ReadModule(Adapter, kShadowRamModule, &shadowRam)) != VUD_SUCCESS) {
        return status;
    }
    VUD_IMAGE_HANDLE device = {};
    device.Kind = VUD_IMAGE_FLASH;
    device.Buffer = device.Data = shadowRam.data();
    device.BufferSize = device.DataSize = static_cast<uint32_t>(shadowRam.size());
    for (uint16_t fcid : fcids) {
        status = _VudAlignFcidConfig(fcid, imageWords.data(), static_cast<uint32_t>(imageWords.size()),
                                     deviceWords.data(), static_cast<uint32_t>(deviceWords.size()), &device, Image);
        if (status != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudPreserveFcidConfig", status);
            break;
        }
    }
    if (_VudIsResolveOnlyPair(ImageRecord, DeviceRecord)) {
        ImageRecord->Location = {VUD_LOCATION_WORD, imageWords.empty() ? 0 : imageWords[0].WordOffset, 0, 0, 0};
        ImageRecord->Size = static_cast<uint32_t>(imageWords.size());
        DeviceRecord->Location = {VUD_LOCATION_WORD, deviceWords.empty() ? 0 : deviceWords[0].WordOffset, 0, 0, 0};
        DeviceRecord->Size = static_cast<uint32_t>(deviceWords.size());
    }
    return status;
}
