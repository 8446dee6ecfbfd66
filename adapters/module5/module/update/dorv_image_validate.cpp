// Whether a 40-gigabit image or one signed module may replace what the
// device holds: sizes, the signed header's fields and the security revision.
// Nothing here writes to the device.
#include <cstring>
#include <vector>

#include "device_priv_i.h"
#include "dorv_i.h"
#include "dorv_nvm_update.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kApiWithShadowRevisionsOf16To19 = 0x1000B;
constexpr uint32_t kFirstHeaderRevisionModule = 16;
constexpr uint32_t kLastHeaderRevisionModule = 19;

// One header field of the device's module against the image's.
struct HeaderField {
    uint32_t check;
    uint32_t offset;
    uint32_t size;
    const char *readError;
    const char *mismatchError;
};
const HeaderField kFields[] = {
    {DORV_CHECK_MODULE_ID, DORV_HEADER_MODULE_ID, 4, "ERROR 0x%X: Could not read LAD ModuleID for module %d\n",
     "ERROR 0x%X: LAD ModuleID for module %d do not match\n"},
    {DORV_CHECK_MODULE_SIZE, DORV_HEADER_MODULE_SIZE, 4, "ERROR 0x%X: Could not read Module Size for module %d\n",
     "ERROR 0x%X: Module Size for module %d do not match\n"},
};
const HeaderField kLateFields[] = {
    {DORV_CHECK_DEVICE_ID, DORV_HEADER_DEVICE_ID, 2, "ERROR 0x%X: Could not read DeviceID for module %d\n",
     "ERROR 0x%X: Device ID for module %d do not match\n"},
    {DORV_CHECK_KEY_BLOCK, DORV_HEADER_KEY_BLOCK, DORV_HEADER_KEY_BLOCK_SIZE,
     "ERROR 0x%X: Could not read module %d RSA Private Key\n",
     "ERROR 0x%X: RSA Private Key for module %d do not match\n"},
};

KEP_STATUS CompareField(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Header, const uint8_t *Data,
                        const HeaderField &Field)
{
    std::vector<uint8_t> device(Field.size);
    KEP_STATUS status = KepReadFlashModule(Handle, Module, Header + Field.offset, device.data(), Field.size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, Field.readError, status, Module);
        return status;
    }
    if (std::memcmp(device.data(), Data + Header + Field.offset, Field.size) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, Field.mismatchError, KEP_STATUS_FLASH_IMAGE_BAD, Module);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    return KEP_SUCCESS;
}

KEP_STATUS CheckSecurityRevision(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Header, const uint8_t *Data)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    uint32_t api = static_cast<uint32_t>(hw->aq.api_maj_ver) << 16 | hw->aq.api_min_ver;
    bool headerOnly = Module >= kFirstHeaderRevisionModule && Module <= kLastHeaderRevisionModule;
    bool fromShadowRam = KepIsOptInSupported(Handle) &&
                         ((_KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_2 &&
                           api > kApiWithShadowRevisionsOf16To19) ||
                          !headerOnly);
    uint32_t deviceRevision = 0;
    KEP_STATUS status;
    if (fromShadowRam) {
        status = _KepDorvGetMinimalSecurityRevision(Handle, Module, &deviceRevision);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Could not read module %d Minimal Security Revision\n",
                          status, Module);
            return status;
        }
    } else {
        uint8_t bytes[4] = {};
        status = KepReadFlashModule(Handle, Module, Header + DORV_HEADER_SECURITY_REVISION, bytes, sizeof bytes);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Could not read module %d Security Revision\n", status,
                          Module);
            return status;
        }
        deviceRevision = KepGetLe32(bytes);
    }
    status = _KepDorvDiscoverCapabilities(Handle, false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool disabled = hw->dev_caps.sec_rev_disabled;
    uint32_t imageRevision = KepGetLe32(Data + Header + DORV_HEADER_SECURITY_REVISION);
    if (imageRevision < deviceRevision) {
        if (!disabled) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Module %d has Security Revision lower than one in running NVM\n",
                          KEP_STATUS_LOWER_SECURITY_REVISION, Module);
            return KEP_STATUS_LOWER_SECURITY_REVISION;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "NvmImageFieleValue<NvmValue\n, %d, %d", imageRevision, deviceRevision);
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, disabled ? "FW disables sec_rev check\n" : "FW enables sec_rev check\n");
    return KEP_SUCCESS;
}

KEP_STATUS CompareFpaSizes(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize)
{
    void *shadowRam = nullptr;
    uint32_t shadowRamSize = 0;
    KEP_STATUS status =
        KepGetModuleFromComboImage(Handle, DORV_MODULE_SHADOW_RAM, Image, ImageSize, &shadowRam, &shadowRamSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot get module %d from image\n", status, 0);
        return status;
    }
    for (uint32_t module : {DORV_MODULE_FPA_FIRST, DORV_MODULE_FPA_SECOND}) {
        if (!KepIsFlashModuleSupported(Handle, module)) {
            continue;
        }
        uint32_t pointer = 0;
        status = KepGetFlashModulePointerOffset(Handle, module, &pointer);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot get FPA module %d pointer offset\n", status, module);
            return status;
        }
        uint16_t deviceSize = 0;
        status = KepReadEeprom16(Handle, pointer + 1u, &deviceSize);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot get FPA module %d size\n", status, module);
            return status;
        }
        uint32_t byte = 2u * (pointer + 1u);
        uint16_t imageSize = byte + 2u <= shadowRamSize ? KepGetLe16(static_cast<uint8_t *>(shadowRam) + byte) : 0;
        if (imageSize != deviceSize) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: FPA Module %d size mismatch\n", KEP_STATUS_FLASH_IMAGE_BAD,
                          module);
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvValidateModuleForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Checks, void *Data,
                                           uint32_t Size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid adapter handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!KepIsFlashModuleSupported(Handle, Module) || Data == nullptr || Size == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t deviceSize = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Handle, Module, &deviceSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to get flash module size.\n");
        return status;
    }
    if (Size != deviceSize || Size < DORV_SIGNED_HEADER_SIZE) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Module %u has unexpected size %u instead of %u\n",
                      KEP_STATUS_FLASH_IMAGE_BAD, Module, Size, deviceSize);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint32_t header = Module == DORV_MODULE_EMP_IMAGE ? 0 : Size - DORV_SIGNED_HEADER_SIZE;
    const uint8_t *data = static_cast<const uint8_t *>(Data);
    for (const HeaderField &field : kFields) {
        if ((Checks & field.check) != 0 && (status = CompareField(Handle, Module, header, data, field)) != KEP_SUCCESS) {
            return status;
        }
    }
    if ((Checks & DORV_CHECK_SECURITY_REVISION) != 0 &&
        (status = CheckSecurityRevision(Handle, Module, header, data)) != KEP_SUCCESS) {
        return status;
    }
    for (const HeaderField &field : kLateFields) {
        if ((Checks & field.check) != 0 && (status = CompareField(Handle, Module, header, data, field)) != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvValidateImageForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Checks, void *Image, uint32_t ImageSize)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    KEP_STATUS status = KEP_SUCCESS;
    if ((Checks & DORV_CHECK_FPA_SIZES) != 0 && (status = CompareFpaSizes(Handle, Image, ImageSize)) != KEP_SUCCESS) {
        return status;
    }
    for (uint32_t module = 0; module <= DORV_MODULE_LAST_UPDATED; module++) {
        if (!KepIsFlashModuleSupported(Handle, module) || !KepIsFlashModuleSigned(Handle, module)) {
            continue;
        }
        void *start = nullptr;
        uint32_t size = 0;
        status = KepGetModuleFromComboImage(Handle, module, Image, ImageSize, &start, &size);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot get module %d from image\n", status, module);
            return status;
        }
        status = KepValidateModuleForUpdate(Handle, module, Checks, start, size);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Module %x cannot be updated\n", status, module);
            return status;
        }
    }
    return KEP_SUCCESS;
}
