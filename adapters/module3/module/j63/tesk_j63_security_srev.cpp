// The security-revision check of one J63 module image: the image's SREV
// (in its CSS header) against the minimum the device keeps when the owner
// opted in, else against the module on the device; the netlist with its own
// rules for signed and unsigned images.
#include <vector>

#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_security.h"
#include "tesk_j63_security_i.h"

using namespace tesk_j63_security;

namespace {

// The PFA's minimum for a module: its value and whether the owner opted in.
struct Minimum {
    bool Readable = false;
    bool OptedIn = false;
    uint32_t Value = 0;
};

KEP_STATUS ReadMinimum(KEP_ADAPTER_HANDLE Handle, uint32_t Module, Minimum *Out)
{
    uint16_t size = 0;
    KEP_STATUS status = _KepJ63GetTlvMinSecRev(Handle, Module, &size, nullptr);
    if (status != KEP_SUCCESS) {
        return status;
    }
    std::vector<uint16_t> words(size, 0);
    status = _KepJ63GetTlvMinSecRev(Handle, Module, &size, words.data());
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t validBit = TESK_J63_MIN_SREV_NETLIST_VALID;
    uint32_t word = TESK_J63_MIN_SREV_NETLIST_WORD;
    if (Module == TESK_J63_MODULE_NVM) {
        validBit = TESK_J63_MIN_SREV_NVM_VALID;
        word = TESK_J63_MIN_SREV_NVM_WORD;
    } else if (Module == TESK_J63_MODULE_OPTION_ROM) {
        validBit = TESK_J63_MIN_SREV_OROM_VALID;
        word = TESK_J63_MIN_SREV_OROM_WORD;
    }
    Out->Readable = true;
    Out->OptedIn = (words[0] & validBit) != 0;
    Out->Value = Words32(&words[word]);
    return KEP_SUCCESS;
}

KEP_STATUS ReadDeviceSrev(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Header, uint32_t *Srev)
{
    const KEP_STATUS status = ReadDeviceModule32(Handle, Module, Header + TESK_J63_CSS_SREV, Srev);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read module %d Security Revision\n", status,
                      static_cast<int>(Module));
    }
    return status;
}

KEP_STATUS SecurityCheckState(KEP_ADAPTER_HANDLE Handle, bool *Disabled)
{
    const KEP_STATUS status = _KepJ63IsSecurityCheckDisabled(Handle, Disabled);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Cannot determine security check enablement\n");
    }
    return status;
}

// Step 5: the NVM module and the option ROM.
KEP_STATUS CheckSignedModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Header, uint32_t ImageSrev,
                             const Minimum &Min)
{
    uint32_t reference = 0;
    if (Min.OptedIn) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Image Security Revision will be compared with MinSecRev as it's valid\n");
        reference = Min.Value;
    } else {
        const KEP_STATUS status = ReadDeviceSrev(Handle, Module, Header, &reference);
        if (status != KEP_SUCCESS) {
            return status;
        }
        KepDebugPrint(KEP_DEBUG_FLASH,
                      "Image Security Revision will be compared with Security Revision from CSS header\n");
    }
    bool disabled = false;
    const KEP_STATUS status = SecurityCheckState(Handle, &disabled);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (ImageSrev >= reference) {
        return KEP_SUCCESS;
    }
    if (InRecoveryMode(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Image Security Revision - %d is lower than Security Revision on device - %d\n",
                      static_cast<int>(ImageSrev), static_cast<int>(reference));
        return KEP_STATUS_LOWER_SECURITY_REVISION;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Module %d has Security Revision lower than on device\n",
                  KEP_STATUS_LOWER_SECURITY_REVISION, static_cast<int>(Module));
    return disabled ? KEP_SUCCESS : KEP_STATUS_LOWER_SECURITY_REVISION;
}

// Step 6: the netlist.
KEP_STATUS CheckNetlist(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length, uint32_t Header,
                        uint32_t ImageSrev, const Minimum &Min)
{
    const uint32_t module = TESK_J63_MODULE_NETLIST;
    uint32_t deviceSrev = 0;
    KEP_STATUS status = ReadDeviceSrev(Handle, module, Header, &deviceSrev);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool disabled = false;
    status = SecurityCheckState(Handle, &disabled);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool imageSigned = false;
    status = _KepJ63IsNetlistSigned(Handle, Data, Length, &imageSigned);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to verify whether Netlist is signed\n");
        return status;
    }
    if (InRecoveryMode(Handle) && !Min.Readable) {
        if (!imageSigned) {
            bool deviceSigned = false;
            status = _KepJ63IsNetlistSigned(Handle, nullptr, 0, &deviceSigned);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to verify whether current Netlist is signed\n");
                return status;
            }
            if (deviceSigned) {
                KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Recovery mode, PFA cannot be parsed, trying to program unsigned "
                                            "netlist while current one is signed\n");
                return KEP_STATUS_UNSIGNED_MODULE;
            }
            return KEP_SUCCESS;
        }
        if (ImageSrev < deviceSrev) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Reject update, Module %d has Security Revision lower than one on "
                                        "device\n",
                          KEP_STATUS_NVM_UPDATE_FAILED, static_cast<int>(module));
            return KEP_STATUS_NVM_UPDATE_FAILED;
        }
        return KEP_SUCCESS;
    }
    if (!imageSigned) {
        if (Min.OptedIn) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Reject update, opted but unsigned\n");
            return KEP_STATUS_UNSIGNED_MODULE;
        }
        return KEP_SUCCESS;
    }
    if (!Min.OptedIn) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Accept updated. Normal mode, signed Netlist, not opted in\n");
        return KEP_SUCCESS;
    }
    if (disabled) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Accept updated. Both modes, signed Netlist, security version check disabled\n");
        return KEP_SUCCESS;
    }
    bool deviceSigned = false;
    status = _KepJ63IsNetlistSigned(Handle, nullptr, 0, &deviceSigned);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to verify whether current Netlist is signed\n");
        return status;
    }
    uint32_t other = deviceSrev;
    if (!deviceSigned && _KepJ63GetFactoryNetlistMinSecRev(Handle, &other) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to get min srev from factory settings, SREV is skipped\n");
        return KEP_SUCCESS;
    }
    const uint32_t reference = Min.Value < other ? Min.Value : other;
    if (ImageSrev < reference) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Module %d has Security Revision lower than one on device\n",
                      KEP_STATUS_LOWER_SECURITY_REVISION, static_cast<int>(module));
        return KEP_STATUS_LOWER_SECURITY_REVISION;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63CheckSecurityRevision(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const uint8_t *Data,
                                        uint32_t Length)
{
    // Step 1.
    if (!_KepJ63IsFlashModuleSupported(Handle, Module) || Data == nullptr || Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    const bool netlist = Module == TESK_J63_MODULE_NETLIST;
    if (!netlist && !_KepJ63IsFlashModuleSigned(Handle, Module)) {
        return KEP_INVALID_PARAMETER;
    }
    // Step 2.
    WriteHold hold(Handle);
    KEP_STATUS status = hold.Status();
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = CheckModuleLength(Handle, Module, Length);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // Step 3. A module too short for the header it ends with has no SREV
    // field inside it.
    const bool headerFirst = Module == TESK_J63_MODULE_NVM;
    const uint32_t header = headerFirst ? 0u : Length - TESK_J63_CSS_HEADER_BYTES;
    Minimum min;
    status = ReadMinimum(Handle, Module, &min);
    if (status != KEP_SUCCESS && !netlist) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not get min sec rev from PFA\n");
        return KEP_STATUS_NVM_UPDATE_FAILED;
    }
    // Step 4.
    if ((!headerFirst && Length < TESK_J63_CSS_HEADER_BYTES) ||
        static_cast<uint64_t>(header) + TESK_J63_CSS_SREV + 4u > Length) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Searching for Security Revision beyond the buffer size\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    const uint32_t imageSrev = Le32(Data + header + TESK_J63_CSS_SREV);
    // Steps 5 and 6; the hold gives back what step 2 took (step 7).
    return netlist ? CheckNetlist(Handle, Data, Length, header, imageSrev, min)
                   : CheckSignedModule(Handle, Module, header, imageSrev, min);
}
