// Whether a J63 module image, or every signed module of a whole image, may
// be written: its security revision and the CSS header fields that must
// match the module on the device (LAD module ID, module size, device ID).
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_security.h"
#include "tesk_j63_security_i.h"
#include "tesk_tools_aci.h"

using namespace tesk_j63_security;

namespace {

// The last module number of the image walk.
constexpr uint32_t kLastModule = 27u;

// One CSS header field that the image and the device must share.
struct HeaderField {
    uint32_t Flag;
    uint32_t Offset;
    uint32_t Width; // 2 or 4 bytes
    const char *Beyond;
    const char *Unreadable;
    const char *Differs;
};
const HeaderField kHeaderFields[] = {
    {TESK_J63_VALIDATE_LAD_MODULE_ID, TESK_J63_CSS_LAD_MODULE_ID, 4u,
     "ERROR: Searching for LAD ModuleID beyond the buffer size\n",
     "ERROR 0x%X: Could not read LAD ModuleID for module %d\n",
     "ERROR 0x%X: LAD ModuleID for module %d do not match\n"},
    {TESK_J63_VALIDATE_MODULE_SIZE, TESK_J63_CSS_MODULE_SIZE, 4u,
     "ERROR: Searching for Module Size beyond the buffer size\n",
     "ERROR 0x%X: Could not read Module Size for module %d\n", "ERROR 0x%X: Module Size for module %d do not match\n"},
    {TESK_J63_VALIDATE_DEVICE_ID, TESK_J63_CSS_DEVICE_ID, 2u,
     "ERROR: Searching for Device ID beyond the buffer size\n", "ERROR 0x%X: Could not read DeviceID for module %d\n",
     "ERROR 0x%X: Device ID for module %d do not match\n"},
};

uint32_t FieldValue(const uint8_t *Bytes, uint32_t Width)
{
    return Width == 2u ? KepGetLe16(Bytes) : KepGetLe32(Bytes);
}

KEP_STATUS CompareField(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const uint8_t *Data, uint32_t Length,
                        uint32_t Header, const HeaderField &Field)
{
    const uint64_t at = static_cast<uint64_t>(Header) + Field.Offset;
    if (at + Field.Width > Length) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s", Field.Beyond);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint8_t device[4] = {};
    const KEP_STATUS status =
        KepReadFlashModule(Handle, Module, static_cast<uint32_t>(at), device, Field.Width);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, Field.Unreadable, status, static_cast<int>(Module));
        return status;
    }
    if (FieldValue(device, Field.Width) != FieldValue(Data + at, Field.Width)) {
        KepDebugPrint(KEP_DEBUG_FLASH, Field.Differs, KEP_STATUS_FLASH_IMAGE_BAD, static_cast<int>(Module));
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    return KEP_SUCCESS;
}

// Step 5: the header fields of a netlist are compared only when the image's
// netlist and the device's are both signed.
KEP_STATUS BothNetlistsSigned(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length, bool *Both)
{
    bool imageSigned = false;
    KEP_STATUS status = _KepJ63IsNetlistSigned(Handle, Data, Length, &imageSigned);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to verify whether Netlist from image is signed\n");
        return status;
    }
    bool deviceSigned = false;
    status = _KepJ63IsNetlistSigned(Handle, nullptr, 0, &deviceSigned);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to verify whether current Netlist on the device is signed\n");
        return status;
    }
    *Both = imageSigned && deviceSigned;
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63ValidateModuleForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Flags, void *Data,
                                          uint32_t Length)
{
    // Step 1.
    if (!_KepJ63IsFlashModuleSupported(Handle, Module) || Data == nullptr || Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (_KepJ63IsFlashOwned(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Releasing FLASH ownership\n");
        (void)KepReleaseFlashOwnership(Handle);
    }
    const bool netlist = Module == TESK_J63_MODULE_NETLIST;
    // Step 2.
    if (InRecoveryMode(Handle)) {
        if (netlist) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Skip security checks for Netlist as FW is in recovery mode.\n");
            return KEP_SUCCESS;
        }
    } else {
        const KEP_STATUS status = _KepTeskRefreshCapabilities(Handle);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (netlist && HwOf(Handle)->dev_caps.common_cap.netlist_auth == 0) {
            KepDebugPrint(KEP_DEBUG_FLASH,
                          "Skip security checks for Netlist as Netlist authentication is not supported\n");
            return KEP_SUCCESS;
        }
    }
    // Step 3.
    WriteHold hold(Handle);
    KEP_STATUS status = hold.Status();
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = CheckModuleLength(Handle, Module, Length);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint8_t *data = static_cast<const uint8_t *>(Data);
    const bool headerFirst = Module == TESK_J63_MODULE_NVM;
    if (!headerFirst && Length < TESK_J63_CSS_HEADER_BYTES) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Incorrect buffer size\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    const uint32_t header = headerFirst ? 0u : Length - TESK_J63_CSS_HEADER_BYTES;
    // Step 4.
    if ((Flags & TESK_J63_VALIDATE_SREV) != 0) {
        status = _KepJ63CheckSecurityRevision(Handle, Module, data, Length);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Security check failed\n", status);
            return status;
        }
    }
    // Step 5.
    if (netlist) {
        bool both = false;
        status = BothNetlistsSigned(Handle, data, Length, &both);
        if (status != KEP_SUCCESS || !both) {
            return status;
        }
    }
    // Steps 6 to 8; the hold gives back what step 3 took (step 9).
    for (const HeaderField &field : kHeaderFields) {
        if ((Flags & field.Flag) == 0) {
            continue;
        }
        status = CompareField(Handle, Module, data, Length, header, field);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63ValidateImageForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Flags, void *Image, uint32_t Size)
{
    // A netlist whose signature cannot be told is remembered, and the walk
    // goes on so that the other signed modules are still checked.
    KEP_STATUS unknown = KEP_SUCCESS;
    for (uint32_t module = 0; module <= kLastModule; ++module) {
        if (!_KepJ63IsFlashModuleSupported(Handle, module)) {
            continue;
        }
        const bool netlist = module == TESK_J63_MODULE_NETLIST;
        if (module == TESK_J63_MODULE_OPTION_ROM && (Flags & TESK_J63_VALIDATE_WITH_OROM) == 0) {
            continue;
        }
        if (!netlist && !_KepJ63IsFlashModuleSigned(Handle, module)) {
            continue;
        }
        void *start = nullptr;
        uint32_t length = 0;
        KEP_STATUS status = KepGetModuleFromComboImage(Handle, module, Image, Size, &start, &length);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Cannot get module %d from image\n", status,
                          static_cast<int>(module));
            return status;
        }
        status = _KepJ63ValidateModuleForUpdate(Handle, module, Flags, start, length);
        if (status == KEP_STATUS_NETLIST_SIGNATURE_UNKNOWN) {
            if (netlist) {
                KepDebugPrint(KEP_DEBUG_FLASH, "Cannot determine whether Netlist is signed\n");
            }
            unknown = status;
            continue;
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Module %x cannot be updated\n", status, module);
            return status;
        }
    }
    return unknown;
}
