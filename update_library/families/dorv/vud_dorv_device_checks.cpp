// The 40-gigabit checks before an update (base-driver version, readiness of
// the device for the configured image) and the PHY entries: the settled
// PHY register read, the PHY access and firmware API checks and the PHY
// NVM action of limited PHY access.
#include <cstdio>

#include "kepdrivers.h"
#include "kepbytes.h"
#include "kepdevicelocation.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "kepmactypes.h"
#include "vud_device_init.h"
#include "vud_dorv_device.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_nvm_location.h"
#include "vud_phy_validate.h"
#include "vud_preserve.h"
#include "vud_shadow_ram_checksum.h"
#include "vud_update_steps.h"

namespace {

constexpr uint32_t kPhyReadAttempts = 3;
constexpr uint32_t kPhyReadWaitMilliseconds = 500;
constexpr uint32_t kBaseDriverVersionSize = 32;
// Firmware API versions above 1.8 reach the PHY.
constexpr unsigned kPhyApiMajor = 1;
constexpr unsigned kPhyApiMinor = 8;
constexpr VUD_NVM_LOCATION kFwApiLocation = {VUD_LOCATION_POINTER, 0x0B, 0x1E6, 0, 0};

struct BASE_DRIVER_ROW {
    uint64_t MacType;
    const char *Minimum;
};
constexpr BASE_DRIVER_ROW kMinimumBaseDrivers[] = {
    {KEP_MAC_TYPE_40G_GENERATION_1, "1.3.21"},
    {KEP_MAC_TYPE_40G_GENERATION_2, "2.0.6"},
};

struct VERSION {
    int Parts[4];
    int Count;
};

bool ParseVersion(const char *Text, VERSION *Version)
{
    *Version = {};
    Version->Count = std::sscanf(Text, "%d.%d.%d.%d", &Version->Parts[0], &Version->Parts[1], &Version->Parts[2],
                                 &Version->Parts[3]);
    return Version->Count == 3 || Version->Count == 4;
}

// The Shadow RAM words an image must keep consistent before it may be
// written: the software checksum (vud_shadow_ram_checksum.h), the VPD area
// and the PBA block the update carries over from the device.
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint32_t kVpdPointerWord = 0x2F;
constexpr uint32_t kSkippedAreaWords = 512;
constexpr uint32_t kPbaFlagsWord = 0x15;
constexpr uint32_t kPbaBlockPointerWord = 0x16;
constexpr uint16_t kPbaBlockPresent = 0xFAFA;
// Pointer values that name no area.
constexpr uint16_t kPointerNotSetLow = 0x0000;
constexpr uint16_t kPointerNotSetHigh = 0xFFFF;
// The Shadow RAM's own fixed words, where no area may start.
constexpr uint32_t kFixedWords = 0x40;

bool PointerSet(uint16_t Pointer) { return Pointer != kPointerNotSetLow && Pointer != kPointerNotSetHigh; }

// Whether an area of Words words at Pointer lies inside a Shadow RAM of
// Count words, beyond its fixed words.
bool AreaFits(uint16_t Pointer, uint32_t Words, uint32_t Count)
{
    return Pointer >= kFixedWords && Words != 0 && static_cast<uint32_t>(Pointer) + Words <= Count;
}

struct SHADOW_RAM_VIEW {
    const uint8_t *Bytes;
    uint32_t Words;
    uint16_t Word(uint32_t Index) const { return Index < Words ? KepGetLe16(Bytes + 2 * Index) : 0; }
};

// Whether the device keeps a VPD area and a PBA block the image has no
// usable place for: either would be lost by writing the image.
uint32_t CheckKeptAreas(KEP_ADAPTER_HANDLE Handle, const SHADOW_RAM_VIEW &Image)
{
    uint32_t deviceWords = 0;
    uint16_t deviceVpd = kPointerNotSetLow;
    uint16_t devicePbaFlags = 0;
    uint16_t devicePba = kPointerNotSetLow;
    uint16_t devicePbaLength = 0;
    if (KepGetEepromSize(Handle, &deviceWords) != KEP_SUCCESS ||
        KepReadEeprom16(Handle, kVpdPointerWord, &deviceVpd) != KEP_SUCCESS ||
        KepReadEeprom16(Handle, kPbaFlagsWord, &devicePbaFlags) != KEP_SUCCESS ||
        KepReadEeprom16(Handle, kPbaBlockPointerWord, &devicePba) != KEP_SUCCESS) {
        VudDebugPrint("Cannot read the device's VPD and PBA pointers.\n");
        return VUD_DEVICE_ERROR;
    }
    const bool deviceHasPba = devicePbaFlags == kPbaBlockPresent && PointerSet(devicePba) &&
                              KepReadEeprom16(Handle, devicePba, &devicePbaLength) == KEP_SUCCESS &&
                              AreaFits(devicePba, devicePbaLength, deviceWords);
    const bool deviceHasVpd = PointerSet(deviceVpd) && AreaFits(deviceVpd, kSkippedAreaWords, deviceWords);
    const uint16_t imageVpd = Image.Word(kVpdPointerWord);
    if ((deviceHasVpd || PointerSet(imageVpd)) && !AreaFits(imageVpd, kSkippedAreaWords, Image.Words)) {
        VudDebugPrint("Image VPD pointer 0x%X is unusable.\n", imageVpd);
        return VUD_FLASH_BAD_IMAGE;
    }
    // The VPD is carried to where the image's pointer names it, while the
    // device keeps its own pointer word: another place would lose the VPD.
    if (deviceHasVpd && imageVpd != deviceVpd) {
        VudDebugPrint("Image VPD pointer 0x%X differs from the device's 0x%X.\n", imageVpd, deviceVpd);
        return VUD_FLASH_BAD_IMAGE;
    }
    const bool imagePbaBlock = Image.Word(kPbaFlagsWord) == kPbaBlockPresent;
    const uint16_t imagePba = Image.Word(kPbaBlockPointerWord);
    if (imagePbaBlock || deviceHasPba) {
        const bool usable = imagePbaBlock && PointerSet(imagePba) && imagePba < Image.Words &&
                            AreaFits(imagePba, Image.Word(imagePba), Image.Words);
        // The device's block is carried into the image's: it must be as long.
        if (!usable || (deviceHasPba && Image.Word(imagePba) != devicePbaLength)) {
            VudDebugPrint("Image PBA block pointer 0x%X is unusable.\n", imagePba);
            return VUD_FLASH_BAD_IMAGE;
        }
    }
    return VUD_SUCCESS;
}

bool ApiAbove(unsigned short Major, unsigned short Minor)
{
    return Major > kPhyApiMajor || (Major == kPhyApiMajor && Minor > kPhyApiMinor);
}

}  // namespace

uint32_t _VudDorvValidateBaseDriverVersion(VUD_DEVICE *Device, uint64_t)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudDorvDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_DEVICE_LOCATION location = {};
    KEP_STATUS status = KepGetAdapterLocation(handle, &location);
    if (status != KEP_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR, "KepGetAdapterLocation error [0x%X].", status);
    } else if (KepLocationIsNative(&location)) {
        return VUD_SUCCESS;
    }
    const uint64_t macType = KepGetMacType(handle);
    const BASE_DRIVER_ROW *row = nullptr;
    for (const BASE_DRIVER_ROW &candidate : kMinimumBaseDrivers) {
        if (candidate.MacType == macType) {
            row = &candidate;
        }
    }
    if (row == nullptr) {
        VudDebugPrint("Verification of base driver version skipped [MAC type: 0x%lX]\n",
                      static_cast<unsigned long>(macType));
        return VUD_SUCCESS;
    }
    VERSION minimum;
    if (!ParseVersion(row->Minimum, &minimum)) {
        return VUD_BASE_DRIVER_ERROR;
    }
    char text[kBaseDriverVersionSize] = {};
    status = KepGetBaseDriverVersion(handle, text, kBaseDriverVersionSize);
    if (status == KEP_STATUS_NOT_IMPLEMENTED) {
        return VUD_SUCCESS;
    }
    text[kBaseDriverVersionSize - 1] = '\0';
    VERSION driver;
    if (status != KEP_SUCCESS || !ParseVersion(text, &driver)) {
        return VUD_BASE_DRIVER_ERROR;
    }
    uint8_t have[4];
    uint8_t need[4];
    for (int i = 0; i < 4; i++) {
        have[i] = static_cast<uint8_t>(driver.Parts[i]);
        need[i] = static_cast<uint8_t>(minimum.Parts[i]);
    }
    if (driver.Count == 3 || minimum.Count == 3) {
        have[3] = 0;
        need[3] = 0;
    }
    bool older = false;
    for (int i = 0; i < 4; i++) {
        if (have[i] != need[i]) {
            older = have[i] < need[i];
            break;
        }
    }
    if (!older) {
        return VUD_SUCCESS;
    }
    if (driver.Count == 3) {
        VudLogMessage(VUD_LOG_WARNING, "Unsupported base driver version %d.%d.%d (min required %d.%d.%d).\n",
                      have[0], have[1], have[2], need[0], need[1], need[2]);
    } else {
        VudLogMessage(VUD_LOG_WARNING,
                      "Unsupported base driver version %d.%d.%d.%d (min required %d.%d.%d.%d).\n", have[0],
                      have[1], have[2], have[3], need[0], need[1], need[2], need[3]);
    }
    return VUD_BASE_DRIVER_ERROR;
}

uint32_t _VudDorvValidateDeviceUpdateReadiness(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    uint32_t status = _VudReadImageFromFile(Device, Device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, nullptr, &size);
    if (status != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    uint8_t *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    if (buffer == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    VUD_IMAGE_HANDLE image = {};
    if ((status = _VudReadImageFromFile(Device, Device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, buffer, &size)) !=
        VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudReadImageFromFile", status);
        KEP_FREE(buffer);
        return status;
    }
    // The handle takes the buffer over.
    if ((status = _VudInitializeImageHandle(Device, VUD_IMAGE_BANKED_NVM, buffer, size, &image)) != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudInitializeImageHandle", status);
        _VudFreeImageHandle(&image);
        return status;
    }
    status = _VudValidateNvmStructureVersion(_VudGetDeviceAdapterHandle(Device), &image);
    if (status != VUD_SUCCESS) {
        _VudFreeImageHandle(&image);
        VudLogMessage(VUD_LOG_WARNING, "NVM structure version not supported. Skipping update.\n");
        return status;
    }
    // An image that is not whole and consistent is never written.
    status = _VudDorvCheckImageConsistency(Device, &image);
    _VudFreeImageHandle(&image);
    if (status == VUD_FLASH_BAD_IMAGE) {
        VudLogMessage(VUD_LOG_ERROR, "Incorrect image %s.\n", Device->Nvm.ImagePath);
    }
    if (status != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudGetBaseDriverStatus(Device)) != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR, "Communication with base driver failed. Please verify base driver presence.\n");
    }
    return status;
}

uint32_t _VudDorvReadPhyRegister(VUD_FUNCTION *Function, uint32_t Page, uint32_t Register, uint16_t *Value)
{
    if (Function == nullptr || Value == nullptr || Function->AdapterNode == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Function->AdapterNode->AdapterHandle;
    if (handle == nullptr) {
        VUD_DORV_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    const uint32_t attempts = _VudGetPhyType(Function) == VUD_PHY_TYPE_FAMILY ? kPhyReadAttempts : 1;
    uint16_t values[kPhyReadAttempts] = {};
    for (uint32_t read = 0; read < attempts; read++) {
        KEP_STATUS status = KepReadPhyRegister16Ex(handle, Page, Register, &values[read]);
        if (status != KEP_SUCCESS) {
            VUD_DORV_LOG_ERROR("KepReadPhyRegister16Ex", status);
            return VUD_DEVICE_ERROR;
        }
        if (attempts == 1) {
            *Value = values[0];
            return VUD_SUCCESS;
        }
        for (uint32_t earlier = 0; earlier < read; earlier++) {
            for (uint32_t other = earlier + 1; other <= read; other++) {
                if (values[earlier] == values[other]) {
                    *Value = values[earlier];
                    return VUD_SUCCESS;
                }
            }
        }
        KepDelayMilliseconds(kPhyReadWaitMilliseconds);
    }
    return VUD_DEVICE_ERROR;
}

bool _VudDorvCheckPhyAccessPossibility(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = Device != nullptr ? _VudGetDeviceAdapterHandle(Device) : nullptr;
    unsigned short major = 0;
    unsigned short minor = 0;
    return _VudDorvReadFirmwareApiVersion(handle, &major, &minor) && ApiAbove(major, minor);
}

uint32_t _VudDorvCheckFwApiVersion(VUD_DEVICE *Device, bool *Newer)
{
    if (Device == nullptr || Newer == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Device->Nvm.ImagePath[0] == '\0') {
        return VUD_SUCCESS;
    }
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudCreateImage(Device, Device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, &image);
    VUD_NVM_OFFSET offset = {};
    if (status != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudCreateImage", status);
    } else if ((status = _VudGetNvmLocationFromBuffer(_VudGetDeviceAdapterHandle(Device), &image, &offset,
                                                      kFwApiLocation)) != VUD_SUCCESS) {
        if (status == VUD_POINTER_NOT_SET) {
            VudLogMessage(VUD_LOG_INFO, "Image NVM location (0x%X 0x%X 0x%X) is not set. Skipping.\n",
                          kFwApiLocation.Offset1, kFwApiLocation.Offset2, kFwApiLocation.Offset3);
        }
    } else {
        uint16_t major = 0;
        uint16_t minor = 0;
        status = _VudGetImageValue16(&image, offset.Offset, &major);
        if (status == VUD_SUCCESS) {
            status = _VudGetImageValue16(&image, offset.Offset + 1, &minor);
        }
        if (status == VUD_SUCCESS) {
            VudDebugPrint("Image API: %hu.%hu\n", major, minor);
            if (ApiAbove(major, minor)) {
                *Newer = true;
            }
        }
    }
    _VudFreeImageHandle(&image);
    return status;
}

uint32_t _VudDorvSetUpdateActionForLimitedPhy(VUD_FUNCTION *Function)
{
    if (Function == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudGetPhyType(Function) > VUD_PHY_TYPE_DOTTED3 || Function->Phy == nullptr) {
        return VUD_SUCCESS;
    }
    bool newer = false;
    const uint32_t status = _VudCheckImageFwApiVersion(Function->Device, &newer);
    if (status != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudCheckImageFwApiVersion", status);
    }
    const bool withImage = newer && Function->Phy->ImagePath[0] != '\0';
    Function->Phy->Action.Action = withImage ? VUD_UPDATE_PENDING : VUD_UPDATE_PENDING_LIMITED;
    return status;
}

uint32_t _VudDorvCheckImageConsistency(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr || Image->Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudDorvDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    // A flash image is whole words and no longer than the device's flash.
    uint32_t flashSize = 0;
    if (Image->DataSize % 2 != 0) {
        VudDebugPrint("Image size 0x%X is not a whole number of words.\n", Image->DataSize);
        return VUD_FLASH_BAD_IMAGE;
    }
    if (KepGetFlashSize(handle, &flashSize) == KEP_SUCCESS && Image->DataSize > flashSize) {
        VudDebugPrint("Image size 0x%X exceeds the flash size 0x%X.\n", Image->DataSize, flashSize);
        return VUD_FLASH_BAD_IMAGE;
    }
    void *start = nullptr;
    uint32_t size = 0;
    KEP_STATUS cut = KepGetModuleFromComboImage(handle, VUD_FLASH_MODULE_SHADOW_RAM, Image->Data, Image->DataSize,
                                                &start, &size);
    if (cut != KEP_SUCCESS || start == nullptr || size < 2 * (kChecksumWord + 1)) {
        VudDebugPrint("Cannot find the Shadow RAM in the image [0x%X].\n", cut);
        return VUD_FLASH_BAD_IMAGE;
    }
    const SHADOW_RAM_VIEW ram = {static_cast<const uint8_t *>(start), size / 2};
    if (!_VudShadowRamChecksumHolds(ram.Bytes, ram.Words)) {
        VudDebugPrint("Image Shadow RAM checksum is wrong.\n");
        return VUD_FLASH_BAD_IMAGE;
    }
    // Every module the update writes must lie within the image where its
    // pointer word places it.
    const uint32_t within = _VudGenCheckModulesWithinImage(handle, Image, VUD_FIRST_IMAGE_MODULE, VUD_LAST_IMAGE_MODULE);
    if (within != VUD_SUCCESS) {
        return within;
    }
    return CheckKeptAreas(handle, ram);
}

VUD_IMAGE_IDENTITY _VudDorvReadImageIdentity(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image)
{
    constexpr uint32_t kEmpModule = 21;
    constexpr uint32_t kHeaderModuleIdByte = 60;
    constexpr uint32_t kHeaderDeviceIdByte = 644;
    VUD_IMAGE_IDENTITY identity = _VudNoImageIdentity();
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr || Image == nullptr || Image->Data == nullptr) {
        return identity;
    }
    void *start = nullptr;
    uint32_t size = 0;
    if (KepGetModuleFromComboImage(handle, kEmpModule, Image->Data, Image->DataSize, &start, &size) != KEP_SUCCESS ||
        start == nullptr || size < kHeaderDeviceIdByte + 2) {
        return identity;
    }
    // Only a header of the device's own kind (its signer's module ID) names
    // a device: where a damaged pointer finds other bytes, the content
    // checks refuse the image as damaged, not as another device's.
    const auto *header = static_cast<const uint8_t *>(start);
    uint8_t own[4] = {};
    if (KepReadFlashModule(handle, kEmpModule, kHeaderModuleIdByte, own, sizeof own) != KEP_SUCCESS ||
        KepGetLe32(own) != KepGetLe32(header + kHeaderModuleIdByte)) {
        return identity;
    }
    identity.DeviceId = KepGetLe16(header + kHeaderDeviceIdByte);
    return identity;
}
