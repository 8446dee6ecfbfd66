// Checking a J47 image before it is written: the free provisioning area's
// size against the device's, and, for every signed module, the fields of
// its signature header against the module the device runs (LAD module id,
// module size, security revision, device ID, key).
#include <cstring>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "tesk_flash_road.h"

namespace {

constexpr uint32_t kOptionRomHeaderFromEnd = 660;
constexpr uint8_t kBehaviorAllowsLowerRevision = 3;
constexpr uint32_t kMaxFieldBytes = 260;

enum class FieldCheck { Equal, NotLower };

struct HeaderField {
    uint32_t Flag;
    uint32_t Offset; // from the signature header
    uint32_t Length;
    FieldCheck Check;
    const char *Mismatch;
    const char *ReadFailed;
};

// In the order the fields are compared.
constexpr HeaderField kHeaderFields[] = {
    {TESK_VALIDATE_LAD_MODULE_ID, 60, 4, FieldCheck::Equal, "ERROR 0x%X: LAD ModuleID for module %d do not match\n",
     "ERROR 0x%X: Could not read LAD ModuleID for module %d\n"},
    {TESK_VALIDATE_MODULE_SIZE, 24, 4, FieldCheck::Equal, "ERROR 0x%X: Module Size for module %d do not match\n",
     "ERROR 0x%X: Could not read Module Size for module %d\n"},
    {TESK_VALIDATE_SECURITY_REVISION, 40, 4, FieldCheck::NotLower,
     "ERROR 0x%X: Module %d has Security Revision lower than one in running NVM\n",
     "ERROR 0x%X: Could not read module %d Security Revision\n"},
    {TESK_VALIDATE_DEVICE_ID, 644, 2, FieldCheck::Equal, "ERROR 0x%X: Device ID for module %d do not match\n",
     "ERROR 0x%X: Could not read DeviceID for module %d\n"},
    {TESK_VALIDATE_KEY, 128, kMaxFieldBytes, FieldCheck::Equal,
     "ERROR 0x%X: RSA Private Key for module %d do not match\n",
     "ERROR 0x%X: Could not read module %d RSA Private Key\n"},
};

uint32_t LittleEndian32(const uint8_t *Bytes)
{
    return static_cast<uint32_t>(Bytes[0]) | (static_cast<uint32_t>(Bytes[1]) << 8) |
           (static_cast<uint32_t>(Bytes[2]) << 16) | (static_cast<uint32_t>(Bytes[3]) << 24);
}

// The revision the image's module must not fall below: the device's
// minimal security revision where the device keeps one (opt-in), else the
// revision of the module it runs.
KEP_STATUS DeviceRevision(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t HeaderOffset, uint32_t *Revision)
{
    if (KepIsOptInSupported(Handle)) {
        const KEP_STATUS status = KepGetSecurityRevisionInfo(Handle, Module, nullptr, Revision, nullptr);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kTeskFlashLog, "ERROR 0x%X: Could not read module %d Minimal Security Revision\n", status,
                          Module);
        }
        return status;
    }
    uint8_t bytes[4] = {};
    const KEP_STATUS status = KepReadFlashModule(Handle, Module, HeaderOffset + 40, bytes, sizeof(bytes));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kTeskFlashLog, "ERROR 0x%X: Could not read module %d Security Revision\n", status, Module);
        return status;
    }
    *Revision = LittleEndian32(bytes);
    return KEP_SUCCESS;
}

KEP_STATUS CheckField(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const uint8_t *ImageHeader, uint32_t HeaderOffset,
                      const HeaderField &Field)
{
    const uint8_t *image = ImageHeader + Field.Offset;
    if (Field.Check == FieldCheck::NotLower) {
        uint32_t device = 0;
        const KEP_STATUS status = DeviceRevision(Handle, Module, HeaderOffset, &device);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (LittleEndian32(image) < device && _KepTeskReadUpdateBehavior(Handle) != kBehaviorAllowsLowerRevision) {
            KepDebugPrint(kTeskFlashLog, Field.Mismatch, KEP_STATUS_LOWER_SECURITY_REVISION, Module);
            return KEP_STATUS_LOWER_SECURITY_REVISION;
        }
        return KEP_SUCCESS;
    }
    uint8_t device[kMaxFieldBytes] = {};
    const KEP_STATUS status = KepReadFlashModule(Handle, Module, HeaderOffset + Field.Offset, device, Field.Length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kTeskFlashLog, Field.ReadFailed, status, Module);
        return status;
    }
    if (std::memcmp(device, image, Field.Length) != 0) {
        KepDebugPrint(kTeskFlashLog, Field.Mismatch, KEP_STATUS_FLASH_IMAGE_BAD, Module);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    return KEP_SUCCESS;
}

// The image's free-area size word against the device's.
KEP_STATUS CheckFpaSize(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size)
{
    void *bank = nullptr;
    uint32_t bankSize = 0;
    KEP_STATUS status =
        _KepJ47GetModuleFromComboImage(Handle, TESK_FLASH_MODULE_SHADOW_RAM, Image, Size, &bank, &bankSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kTeskFlashLog, "ERROR 0x%X: Cannot get module %d from image\n", status,
                      TESK_FLASH_MODULE_SHADOW_RAM);
        return KEP_SUCCESS;
    }
    uint32_t pointerWord = 0;
    uint16_t device = 0;
    status = KepGetFlashModulePointerOffset(Handle, TESK_FLASH_MODULE_FPA, &pointerWord);
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, pointerWord + 1, &device);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kTeskFlashLog, "ERROR 0x%X: Cannot get FPA module %d size\n", status, TESK_FLASH_MODULE_FPA);
        return KEP_SUCCESS;
    }
    const std::vector<uint16_t> words = _KepTeskBytesToWords(static_cast<const uint8_t *>(bank), bankSize);
    if (pointerWord + 1 < words.size() && words[pointerWord + 1] != device) {
        KepDebugPrint(kTeskFlashLog, "ERROR 0x%X: FPA Module %d size mismatch\n", KEP_STATUS_FLASH_IMAGE_BAD,
                      TESK_FLASH_MODULE_FPA);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ47ValidateImageForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Flags, void *Image, uint32_t Size)
{
    KepDebugPrint(kTeskFlashLog, "Entering %s\n", "_KepJ47ValidateImageForUpdate");
    if (Image == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if ((Flags & TESK_VALIDATE_FPA_SIZE) != 0) {
        const KEP_STATUS status = CheckFpaSize(Handle, Image, Size);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    for (uint32_t module = TESK_FLASH_MODULE_LOOP_FIRST; module <= TESK_FLASH_MODULE_LOOP_LAST; module++) {
        if (!KepIsFlashModuleSupported(Handle, module) || !KepIsFlashModuleSigned(Handle, module)) {
            continue;
        }
        void *data = nullptr;
        uint32_t length = 0;
        KEP_STATUS status = _KepJ47GetModuleFromComboImage(Handle, module, Image, Size, &data, &length);
        if (status == KEP_STATUS_FLASH_REGION_EMPTY) {
            continue;
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kTeskFlashLog, "ERROR 0x%X: Cannot get module %d from image\n", status, module);
            return status;
        }
        if (module == TESK_FLASH_MODULE_J47_SMALL_22) {
            continue;
        }
        const uint32_t headerOffset = module == TESK_FLASH_MODULE_OPTION_ROM ? length - kOptionRomHeaderFromEnd : 0;
        // A module too short to hold its signature header has none to compare.
        if (length < kOptionRomHeaderFromEnd || headerOffset > length - kOptionRomHeaderFromEnd) {
            KepDebugPrint(kTeskFlashLog, "ERROR 0x%X: Cannot get module %d from image\n", KEP_STATUS_FLASH_IMAGE_BAD,
                          module);
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        const uint8_t *header = static_cast<const uint8_t *>(data) + headerOffset;
        for (const HeaderField &field : kHeaderFields) {
            if ((Flags & field.Flag) == 0) {
                continue;
            }
            status = CheckField(Handle, module, header, headerOffset, field);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
    }
    return KEP_SUCCESS;
}
