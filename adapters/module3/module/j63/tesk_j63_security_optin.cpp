// The J63 opt-in: raising the minimum security revisions the device keeps
// in its PFA TLVs to the revisions of the modules it now runs, so that no
// image of a lower revision can be written afterwards.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_security.h"
#include "tesk_j63_security_i.h"
#include "tesk_tools_aci.h"

using namespace tesk_j63_security;

namespace {

// The TLVs are written as modules from their first data byte.
constexpr uint32_t kTlvDataOffset = 2u;
// The SREV field of a module whose CSS header ends it, counted from the
// module's end.
constexpr uint32_t kTrailingSrevFromEnd = TESK_J63_CSS_HEADER_BYTES - TESK_J63_CSS_SREV;

// One minimum-revision TLV as read from the PFA.
struct Tlv {
    uint32_t Type;
    uint32_t Words;
    const char *SizeText;
    uint16_t Value[TESK_J63_TLV_MIN_SREV_WORDS];
};

KEP_STATUS ReadTlv(KEP_ADAPTER_HANDLE Handle, Tlv *T)
{
    uint32_t offset = 0;
    KEP_STATUS status = KepFindPfaSubmoduleOffset(Handle, T->Type, nullptr, 0, &offset);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read TLV offset for ID 0x%X\n", status, T->Type);
        return status;
    }
    uint32_t size = 0;
    status = KepGetPfaSubmoduleSize(Handle, T->Type, nullptr, 0, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read TLV size for ID 0x%X\n", status, T->Type);
        return status;
    }
    if (size != T->Words) {
        KepDebugPrint(KEP_DEBUG_FLASH, T->SizeText, T->Type);
        return KEP_STATUS_NVM_MINSECREV_NOT_UPDATED;
    }
    status = KepReadEepromBuffer16(Handle, offset, size, T->Value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read TLV value for ID 0x%X\n", status, T->Type);
    }
    return status;
}

// The SREV of a module on the device: at byte 40 of the NVM module, at its
// size - 1644 for the others.
KEP_STATUS ModuleSrev(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Srev)
{
    uint32_t offset = TESK_J63_CSS_SREV;
    if (Module != TESK_J63_MODULE_NVM) {
        uint32_t size = 0;
        const KEP_STATUS status = _KepJ63GetFlashModuleSize(Handle, Module, &size);
        if (status != KEP_SUCCESS || size < kTrailingSrevFromEnd) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read module %d size\n", status,
                          static_cast<int>(Module));
            return status != KEP_SUCCESS ? status : KEP_STATUS_FLASH_IMAGE_BAD;
        }
        offset = size - kTrailingSrevFromEnd;
    }
    const KEP_STATUS status = ReadDeviceModule32(Handle, Module, offset, Srev);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read module %d Security Revision\n", status,
                      static_cast<int>(Module));
    }
    return status;
}

// Raises one minimum of the TLV to the module's SREV when that is not
// lower; Raised says whether it did.
KEP_STATUS Raise(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint16_t ValidBit, uint32_t Word, Tlv *T, bool *Raised)
{
    uint32_t srev = 0;
    const KEP_STATUS status = ModuleSrev(Handle, Module, &srev);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (srev >= Words32(&T->Value[Word])) {
        KepDebugPrint(KEP_DEBUG_FLASH, "MinSecRev will be updated for module %d\n", static_cast<int>(Module));
        T->Value[0] = static_cast<uint16_t>(T->Value[0] | ValidBit);
        T->Value[Word] = static_cast<uint16_t>(srev);
        T->Value[Word + 1u] = static_cast<uint16_t>(srev >> 16);
        *Raised = true;
    }
    return KEP_SUCCESS;
}

// Writes the TLV's words behind its validity word and has the checksum
// updated.
KEP_STATUS WriteTlv(KEP_ADAPTER_HANDLE Handle, Tlv *T)
{
    tesk_hw *hw = HwOf(Handle);
    uint8_t bytes[2u * TESK_J63_TLV_MIN_SREV_WORDS] = {};
    for (uint32_t i = 0; i < T->Words; ++i) {
        bytes[2u * i] = static_cast<uint8_t>(T->Value[i]);
        bytes[2u * i + 1u] = static_cast<uint8_t>(T->Value[i] >> 8);
    }
    if (tesk_aci_update_nvm(hw, static_cast<uint16_t>(T->Type), kTlvDataOffset, static_cast<uint16_t>(2u * T->Words),
                            bytes, false, TESK_NVM_PRESERVED_FIELD_ARRAY_TLV) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Admin Queue command failed: %d (%s)\n", static_cast<int>(hw->aci_last_status),
                      _KepTeskGetLastAciStatusText(Handle));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    const KEP_STATUS status = KepUpdateEepromChecksum(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to update checksum\n");
    }
    return status;
}

KEP_STATUS RaiseUnderHold(KEP_ADAPTER_HANDLE Handle, uint32_t Flags)
{
    bool raised = false;
    // Step 3.
    Tlv main = {TESK_J63_TLV_MIN_SREV, TESK_J63_TLV_MIN_SREV_WORDS, "ERROR: Incorrect TLV size for ID 0x%X\n", {}};
    if ((Flags & (TESK_J63_MIN_SREV_RAISE_NVM | TESK_J63_MIN_SREV_RAISE_OROM)) != 0) {
        KEP_STATUS status = ReadTlv(Handle, &main);
        if (status == KEP_SUCCESS && (Flags & TESK_J63_MIN_SREV_RAISE_NVM) != 0) {
            status = Raise(Handle, TESK_J63_MODULE_NVM, TESK_J63_MIN_SREV_NVM_VALID, TESK_J63_MIN_SREV_NVM_WORD, &main,
                           &raised);
        }
        if (status == KEP_SUCCESS && (Flags & TESK_J63_MIN_SREV_RAISE_OROM) != 0) {
            status = Raise(Handle, TESK_J63_MODULE_OPTION_ROM, TESK_J63_MIN_SREV_OROM_VALID,
                           TESK_J63_MIN_SREV_OROM_WORD, &main, &raised);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    // Step 4.
    bool netlistRaised = false;
    if ((Flags & TESK_J63_MIN_SREV_RAISE_NETLIST) != 0) {
        Tlv netlist = {TESK_J63_TLV_NETLIST_MIN_SREV, TESK_J63_TLV_NETLIST_MIN_SREV_WORDS,
                       "ERROR: Incorrect TlvSize for ID 0x%X\n", {}};
        KEP_STATUS status = ReadTlv(Handle, &netlist);
        if (status == KEP_SUCCESS) {
            status = Raise(Handle, TESK_J63_MODULE_NETLIST, TESK_J63_MIN_SREV_NETLIST_VALID,
                           TESK_J63_MIN_SREV_NETLIST_WORD, &netlist, &netlistRaised);
        }
        if (status == KEP_SUCCESS && netlistRaised) {
            if (HwOf(Handle)->dev_caps.common_cap.netlist_auth == 0) {
                KepDebugPrint(KEP_DEBUG_FLASH, "Error updating MinSrev: Netlist authentication is not supported\n");
                return KEP_STATUS_NVM_MINSECREV_NOT_UPDATED;
            }
            status = WriteTlv(Handle, &netlist);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    // Step 5.
    if (raised) {
        const KEP_STATUS status = WriteTlv(Handle, &main);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    // Step 6.
    if (!raised && !netlistRaised) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Security Revision won't be updated for any module\n");
        return KEP_STATUS_NVM_MINSECREV_NOT_UPDATED;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63UpdateMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, void *Modules)
{
    if (HwOf(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // Step 1.
    uint32_t flags = 0;
    if (Modules != nullptr) {
        std::memcpy(&flags, Modules, sizeof(flags));
    }
    if ((flags & ~TESK_J63_MIN_SREV_RAISE_ALL) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Modules passed to function as an argument are not supported\n");
        return KEP_INVALID_PARAMETER;
    }
    if (flags == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "None of supported modules was passed to function as an argument\n");
        return KEP_INVALID_PARAMETER;
    }
    // Step 2.
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return status;
    }
    bool taken = false;
    status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
    if (status == KEP_SUCCESS) {
        // Steps 3 to 6.
        status = RaiseUnderHold(Handle, flags);
    }
    // Step 7.
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    KepDebugPrint(KEP_DEBUG_FLASH, "Releasing Tools Q\n");
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

bool _KepJ63IsOptInSupported(KEP_ADAPTER_HANDLE Handle)
{
    if (HwOf(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s invalid handle passed\n", __func__);
        KepDebugPrint(KEP_DEBUG_FLASH, "%s returns %s \n", __func__, "FALSE");
        return false;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "%s returns %s \n", __func__, "TRUE");
    return true;
}
