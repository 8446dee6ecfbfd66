// The step the flash writers run before a new NVM image on devices whose
// configuration entry asks for a double reboot through a GPIO: when the
// image's security headers differ from the device's, the GPIO is armed and
// the double-reboot request is added.
#include "kepeeprom.h"
#include "kepregister.h"
#include "vud_device_log.h"
#include "vud_image_access.h"
#include "vud_nvm_location.h"
#include "vud_reset.h"
#include "vud_update_log.h"
#include "vud_update_steps.h"

namespace {

// The FEATURES bits that ask for a double reboot, one per GPIO, and the
// register each arms.
constexpr uint32_t kDoubleRebootFeatures = 0x3Fu;
constexpr uint32_t kGpioRegisters[] = {0x88100, 0x88104, 0x88108, 0x8810C, 0x88150, 0x88154};
constexpr uint32_t kGpioArmValue = 0x80078u;
// The largest reset-flags word to which the double-reboot request is added.
constexpr uint32_t kLastPlainResetWord = 0x0Fu;

// The NVM pointer words that lead to the two compared modules.
constexpr uint32_t kCssPointerWords[] = {3, 4};
constexpr uint32_t kPointerKind = 1;
// Distance from a module's start to its compared header, and its length.
constexpr uint32_t kCssHeaderDistance = 195;
constexpr uint32_t kCssHeaderWords = 128;

// One device word: from the Shadow RAM below its size in words, else from
// flash as two bytes, low byte first.
uint32_t ReadDeviceWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t *Value)
{
    uint32_t word = 0;
    uint32_t status = _VudReadNvmPointer(Handle, Index, false, &word);
    if (status != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("_VudReadNvmPointer", status);
        return VUD_DEVICE_ERROR;
    }
    *Value = static_cast<uint16_t>(word);
    return VUD_SUCCESS;
}

// The word index of a resolved location.
uint32_t WordIndex(const VUD_NVM_OFFSET &Offset)
{
    return Offset.Type == VUD_OFFSET_WORD ? Offset.Offset : Offset.Offset / 2;
}

}  // namespace

uint32_t _VudCompareModuleCss(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_NVM_LOCATION Location)
{
    // The Shadow RAM's size decides where each device word is read from.
    uint32_t words = 0;
    KEP_STATUS kepStatus = KepGetEepromSize(Handle, &words);
    if (kepStatus != KEP_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("KepGetEepromSize", kepStatus);
        return VUD_DEVICE_ERROR;
    }
    VUD_NVM_OFFSET imageOffset = {};
    VUD_NVM_OFFSET deviceOffset = {};
    uint16_t imagePointer = 0;
    uint16_t devicePointer = 0;
    uint32_t status = _VudGetNvmLocationFromBuffer(Handle, Image, &imageOffset, Location);
    if (status == VUD_SUCCESS) {
        status = _VudGetImageValue16(Image, WordIndex(imageOffset), &imagePointer);
    }
    if (status == VUD_SUCCESS) {
        status = _VudGetNvmLocation(Handle, &deviceOffset, Location);
    }
    // Device words below the Shadow RAM's size come from the Shadow RAM and
    // are compared like the ones read from flash.
    if (status == VUD_SUCCESS) {
        status = ReadDeviceWord(Handle, WordIndex(deviceOffset), &devicePointer);
    }
    if (status != VUD_SUCCESS) {
        return status;
    }
    uint32_t imageFirst = WordIndex(imageOffset) + imagePointer + kCssHeaderDistance;
    uint32_t deviceFirst = WordIndex(deviceOffset) + devicePointer + kCssHeaderDistance;
    for (uint32_t k = 0; k < kCssHeaderWords; k++) {
        uint16_t imageWord = 0;
        uint16_t deviceWord = 0;
        if ((status = _VudGetImageValue16(Image, imageFirst + k, &imageWord)) != VUD_SUCCESS ||
            (status = ReadDeviceWord(Handle, deviceFirst + k, &deviceWord)) != VUD_SUCCESS) {
            return status;
        }
        if (imageWord != deviceWord) {
            return VUD_MODULE_HEADERS_DIFFER;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudPrepareFlashUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t features = Device->Features & kDoubleRebootFeatures;
    if (features == 0) {
        return VUD_SUCCESS;
    }
    if (Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_UPDATE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint32_t status = VUD_SUCCESS;
    for (uint32_t pointer : kCssPointerWords) {
        VUD_NVM_LOCATION location = {kPointerKind, pointer, 0, 0, 0};
        status = _VudCompareModuleCss(handle, Image, location);
        if (status != VUD_SUCCESS) {
            break;
        }
    }
    if (status == VUD_SUCCESS) {
        return VUD_SUCCESS;
    }
    if (status != VUD_MODULE_HEADERS_DIFFER) {
        VUD_UPDATE_LOG_ERROR("_VudCompareModuleCss", status);
        return status;
    }
    uint32_t gpio = static_cast<uint32_t>(__builtin_ctz(features));
    KEP_STATUS written = KepWriteMacRegister32(handle, kGpioRegisters[gpio], kGpioArmValue);
    if (written != KEP_SUCCESS) {
        // An unarmed GPIO would leave the new image without its second
        // reboot: the step fails before the flash is written.
        VUD_UPDATE_LOG_ERROR("KepWriteMacRegister32", written);
        return VUD_DEVICE_ERROR;
    }
    if (Device->ResetType <= kLastPlainResetWord) {
        VudSetResetFlag(&Device->ResetType, VUD_RESET_FLAG_DOUBLE_REBOOT);
    }
    return VUD_SUCCESS;
}
