// The preboot capability word and the PCI functions' setup words after an
// option-ROM update: word 0x33 names the preboot components present, and a
// setup word whose boot protocol is no longer offered is turned off, so the
// boot agent never starts a protocol the option ROM does not carry.
#include "wyxpreboot.h"

#include "kepdevicelocation.h"
#include "kepmactypefacts.h"
#include "wyxaccess_i.h"
#include "wyxeeprom.h"
#include "wyxorom.h"
#include "wyxeeprom_i.h"
#include "wyxpreboot_i.h"
#include "wyxstatus.h"

KEP_STATUS _WyxPrebootReadWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value)
{
    return WyxReadWord(Handle, Word, Value, nullptr, 0) == KEP_SUCCESS ? KEP_SUCCESS
                                                                       : WyxMakeStatus(WYX_CODE_EEPROM_READ_FAILED);
}

KEP_STATUS _WyxPrebootWriteWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t Value)
{
    return WyxWriteWord(Handle, Word, Value, nullptr, 0) == KEP_SUCCESS ? KEP_SUCCESS
                                                                        : WyxMakeStatus(WYX_CODE_EEPROM_WRITE_FAILED);
}

uint16_t _WyxPrebootCapabilityBits(uint16_t Capabilities)
{
    uint16_t bits = Capabilities;
    if ((bits & (WYX_CAPABILITY_UEFI_IA32 | WYX_CAPABILITY_UEFI_AARCH64)) != 0) {
        bits |= WYX_CAPABILITY_UEFI_X64;
    }
    return static_cast<uint16_t>(bits & WYX_PREBOOT_OWNED_BITS);
}

KEP_STATUS _WyxReadPrebootCapabilityWord(KEP_ADAPTER_HANDLE Handle, uint16_t *Word)
{
    KEP_STATUS status = _WyxPrebootReadWord(Handle, WYX_WORD_PREBOOT_CAPABILITY, Word);
    if (status == KEP_SUCCESS && (*Word & WYX_PREBOOT_VALID_MASK) != WYX_PREBOOT_VALID) {
        *Word = WYX_PREBOOT_VALID;
    }
    return status;
}

namespace {

constexpr uint32_t kSetupWordCount = sizeof(kWyxSetupWordOfPort) / sizeof(kWyxSetupWordOfPort[0]);

// A setup word after the capabilities changed: an empty word takes the
// default, and a protocol no longer offered becomes "none".
uint16_t AdjustedSetupWord(uint16_t Word, uint16_t Capabilities)
{
    if (Word == 0 || Word == 0xFFFFu) {
        return WYX_SETUP_WORD_DEFAULT;
    }
    switch (Word & WYX_SETUP_PROTOCOL_MASK) {
    case WYX_SETUP_PROTOCOL_PXE:
        return (Capabilities & WYX_CAPABILITY_PXE) == WYX_CAPABILITY_PXE ? Word : WYX_SETUP_WORD_NO_PROTOCOL;
    case WYX_SETUP_PROTOCOL_FCOE:
        return (Capabilities & WYX_CAPABILITY_FCOE) != 0 ? Word : WYX_SETUP_WORD_NO_PROTOCOL;
    case WYX_SETUP_PROTOCOL_ISCSI:
    case WYX_SETUP_PROTOCOL_ISCSI_2:
        return (Capabilities & WYX_CAPABILITY_ISCSI) != 0 ? Word : WYX_SETUP_WORD_NO_PROTOCOL;
    default:
        return Word;
    }
}

// The setup word of one pass of the walk; false ends the walk with Status.
// Outside MAC family 16 a status left by the previous pass ends it too.
bool SetupWordOfPass(KEP_ADAPTER_HANDLE Handle, uint32_t Family, uint32_t Pass, uint32_t OwnFunction,
                     uint32_t *Word, KEP_STATUS *Status)
{
    if (Family == WYX_MAC_FAMILY_40G) {
        uint16_t base = 0;
        if (_WyxPrebootReadWord(Handle, WYX_WORD_SETUP_FUNCTION0, &base) != KEP_SUCCESS) {
            base = 0;
        }
        *Word = base + OwnFunction + 1u;
        return true;
    }
    if (*Status != KEP_SUCCESS) {
        return false;
    }
    if (Pass >= kSetupWordCount) {
        *Status = WyxMakeStatus(WYX_CODE_ADAPTER_NOT_SUPPORTED);
        return false;
    }
    *Word = kWyxSetupWordOfPort[Pass];
    return true;
}

// The iSCSI block that iSCSI needs: found, or created on MAC type 20. On
// other MAC types a missing block is left in Missing and the walk goes on;
// any other failure is returned and ends it.
KEP_STATUS EnsureIscsiBlock(KEP_ADAPTER_HANDLE Handle, KEP_STATUS *Missing)
{
    uint16_t offset = 0;
    uint16_t length = 0;
    KEP_STATUS status = WyxGetIscsiBootBlock(Handle, &offset, &length);
    if (status != KEP_SUCCESS || offset != WYX_ISCSI_NO_BLOCK) {
        return status;
    }
    if (KepMacTypeHasTraits(_WyxAccess()->GetMacType(Handle), KEP_MAC_TRAIT_DEFAULT_ISCSI_BLOCK)) {
        return _WyxWriteDefaultIscsiBlock(Handle);
    }
    *Missing = WyxMakeStatus(WYX_CODE_INVALID_ISCSI_CONFIG);
    return KEP_SUCCESS;
}

// Step 6: every PCI function's setup word, and the iSCSI block.
KEP_STATUS UpdateSetupWords(KEP_ADAPTER_HANDLE Handle, uint16_t Capabilities)
{
    const WYX_ACCESS *access = _WyxAccess();
    KEP_DEVICE_LOCATION location = {};
    uint32_t maxFunction = 0;
    if (access->GetAdapterLocation(Handle, &location) != KEP_SUCCESS ||
        access->GetPciMaxFunction(location, &maxFunction) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_INVALID_ADAPTER);
    }
    uint32_t family = WyxGetMacFamily(Handle);
    uint32_t ownFunction = KepLocationFunction(&location);
    KEP_STATUS left = KEP_SUCCESS;
    for (uint32_t pass = 0; pass <= maxFunction; pass++) {
        uint32_t word = 0;
        if (!SetupWordOfPass(Handle, family, pass, ownFunction, &word, &left)) {
            return left;
        }
        uint16_t value = 0;
        KEP_STATUS status = _WyxPrebootReadWord(Handle, word, &value);
        if (status != KEP_SUCCESS) {
            return status;
        }
        uint16_t adjusted = AdjustedSetupWord(value, Capabilities);
        if (adjusted != value) {
            status = _WyxPrebootWriteWord(Handle, word, adjusted);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
        if ((Capabilities & WYX_CAPABILITY_ISCSI) != 0) {
            status = EnsureIscsiBlock(Handle, &left);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
    }
    return left;
}

}  // namespace

KEP_STATUS WyxUpdateEpromPrebootWordsFromCombi(KEP_ADAPTER_HANDLE Handle, const WYX_IMAGE_TYPE_LIST *List)
{
    uint16_t capabilities = 0;
    KEP_STATUS status = WyxConvertCombiToCapabilities(&capabilities, List);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return WyxUpdateEepromPrebootWords(Handle, capabilities);
}

KEP_STATUS WyxUpdateEepromPrebootWords(KEP_ADAPTER_HANDLE Handle, uint16_t Capabilities)
{
    if (Handle == nullptr || Capabilities == 0) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint16_t capabilities = _WyxPrebootCapabilityBits(Capabilities);
    uint16_t old = 0;
    KEP_STATUS status = _WyxReadPrebootCapabilityWord(Handle, &old);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((old & WYX_PREBOOT_COMPARED_BITS) == capabilities) {
        return KEP_SUCCESS;
    }
    status = _WyxPrebootWriteWord(Handle, WYX_WORD_PREBOOT_CAPABILITY,
                                  static_cast<uint16_t>((old & WYX_PREBOOT_KEPT_BITS) | capabilities));
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = UpdateSetupWords(Handle, capabilities);
    KEP_STATUS checksum = _WyxFinishDeviceWrite(Handle, nullptr, true);
    return status != KEP_SUCCESS ? status : checksum;
}
