// The boot agent's per-port setup and customization words: where they are
// for each MAC family, their bit setters, and the older capability update
// that sets the adapter's own setup word together with word 0x33.
#include "wyxpreboot.h"

#include "kepmactypefacts.h"
#include "wyxaccess_i.h"
#include "wyxeeprom.h"
#include "wyxeeprom_i.h"
#include "wyxorom.h"
#include "wyxpreboot_i.h"
#include "wyxstatus.h"

namespace {

// Customization words of ports 0 to 3, beside their setup words, outside the
// families that point at theirs; any other port uses words 0x30 and 0x31.
constexpr uint32_t kCustomizationWordOfPort[] = {0x31u, 0x35u, 0x39u, 0x3Bu};
constexpr uint32_t kPortWordCount = sizeof(kWyxSetupWordOfPort) / sizeof(kWyxSetupWordOfPort[0]);

// A pointer word whose low 15 bits are all set points nowhere.
constexpr uint16_t kPointerMask = 0x7FFFu;

// Bits 12-10 of the setup word: the boot mode.
constexpr uint16_t kSetupModeMask = 0x1C00u;
constexpr uint32_t kMediaCopper = 0u;

struct MODE_BITS {
    uint32_t Mode;
    uint16_t Bits;
};
constexpr MODE_BITS kSetupModes[] = {{1u, 0x0400u}, {2u, 0x1400u}, {4u, 0x0800u}, {8u, 0x1800u}};

uint32_t WordOffset(KEP_ADAPTER_HANDLE Handle, uint32_t PointerWord, const uint32_t *PortWords)
{
    uint32_t port = 0;
    if (WyxGetPortNumber(Handle, &port) != KEP_SUCCESS) {
        return 0;
    }
    WYX_ADAPTER_KIND kind = _WyxGetAdapterKind(Handle);
    bool pointed = kind.Family == WYX_MAC_FAMILY_40G || kind.Family == WYX_MAC_FAMILY_100G ||
                   KepMacTypeHasTraits(kind.MacType, KEP_MAC_TRAIT_SETUP_WORD_POINTED);
    if (pointed) {
        uint16_t base = 0;
        if (_WyxReadPointerWord(Handle, PointerWord, &base) != KEP_SUCCESS) {
            return 0;
        }
        return base + port + (kind.Family == WYX_MAC_FAMILY_40G ? 1u : 0u);
    }
    return port < kPortWordCount ? PortWords[port] : PortWords[0];
}

// Reads the word at Offset, changes it and writes it back, then the
// checksum (always, or while the switch is on).
template <typename Change>
KEP_STATUS ChangeWord(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, bool AlwaysChecksum, Change Apply)
{
    uint16_t value = 0;
    if (Offset == 0 || _WyxPrebootReadWord(Handle, Offset, &value) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_EEPROM_READ_FAILED);
    }
    KEP_STATUS status = _WyxPrebootWriteWord(Handle, Offset, Apply(value));
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _WyxFinishDeviceWrite(Handle, nullptr, AlwaysChecksum);
}

// A customization bit that the argument true clears (or, when SetOnTrue, sets).
KEP_STATUS SetCustomizationBit(KEP_ADAPTER_HANDLE Handle, uint16_t Bit, bool Value, bool SetOnTrue)
{
    bool set = Value == SetOnTrue;
    return ChangeWord(Handle, _WyxGetCustomizationWordOffset(Handle), false, [&](uint16_t Word) {
        return static_cast<uint16_t>(set ? Word | Bit : Word & ~Bit);
    });
}

// The protocol the older update chooses from the capabilities.
uint16_t ChosenProtocol(uint16_t Capabilities)
{
    switch (Capabilities & 0x0433u) {
    case WYX_CAPABILITY_PXE:
        return WYX_SETUP_PROTOCOL_PXE;
    case WYX_CAPABILITY_FCOE:
        return WYX_SETUP_PROTOCOL_FCOE;
    default:
        return WYX_SETUP_PROTOCOL_NONE;
    }
}

}  // namespace

KEP_STATUS _WyxReadPointerWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Pointer)
{
    uint16_t value = 0;
    if (Pointer == nullptr || _WyxPrebootReadWord(Handle, Word, &value) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_EEPROM_READ_FAILED);
    }
    if ((value & kPointerMask) == kPointerMask) {
        return WyxMakeStatus(WYX_CODE_WYX_ERROR);
    }
    *Pointer = value;
    return KEP_SUCCESS;
}

uint32_t _WyxGetSetupWordOffset(KEP_ADAPTER_HANDLE Handle)
{
    return WordOffset(Handle, WYX_WORD_SETUP_FUNCTION0, kWyxSetupWordOfPort);
}

uint32_t _WyxGetCustomizationWordOffset(KEP_ADAPTER_HANDLE Handle)
{
    return WordOffset(Handle, WYX_WORD_CUSTOMIZATION_PORT0, kCustomizationWordOfPort);
}

KEP_STATUS WyxSetCustomizationBit0(KEP_ADAPTER_HANDLE Handle, bool Value)
{
    return SetCustomizationBit(Handle, 0x0001u, Value, false);
}

KEP_STATUS WyxSetCustomizationBit1(KEP_ADAPTER_HANDLE Handle, bool Value)
{
    return SetCustomizationBit(Handle, 0x0002u, Value, false);
}

KEP_STATUS WyxSetCustomizationBit2(KEP_ADAPTER_HANDLE Handle, bool Value)
{
    return SetCustomizationBit(Handle, 0x0004u, Value, false);
}

KEP_STATUS WyxSetCustomizationBit3(KEP_ADAPTER_HANDLE Handle, bool Value)
{
    return SetCustomizationBit(Handle, 0x0008u, Value, false);
}

KEP_STATUS WyxSetCustomizationBit11(KEP_ADAPTER_HANDLE Handle, bool Value)
{
    return SetCustomizationBit(Handle, 0x0800u, Value, true);
}

KEP_STATUS WyxSetSetupWordMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    uint32_t family = WyxGetMacFamily(Handle);
    if (family == WYX_MAC_FAMILY_10G || family == WYX_MAC_FAMILY_40G || family == WYX_MAC_FAMILY_10G_X550 ||
        _WyxAccess()->GetMediaType(Handle) != kMediaCopper) {
        return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
    }
    uint16_t bits = 0;
    for (const MODE_BITS &row : kSetupModes) {
        if (row.Mode == Mode) {
            bits = row.Bits;
        }
    }
    return ChangeWord(Handle, _WyxGetSetupWordOffset(Handle), false, [&](uint16_t Word) {
        return static_cast<uint16_t>((Word & ~kSetupModeMask) | bits);
    });
}

KEP_STATUS WyxResetSetupWords(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t setup = _WyxGetSetupWordOffset(Handle);
    uint32_t customization = _WyxGetCustomizationWordOffset(Handle);
    if (setup == 0 || customization == 0) {
        return WyxMakeStatus(WYX_CODE_EEPROM_READ_FAILED);
    }
    KEP_STATUS status = _WyxPrebootWriteWord(Handle, setup, WYX_SETUP_WORD_DEFAULT);
    if (status == KEP_SUCCESS) {
        status = _WyxPrebootWriteWord(Handle, customization, WYX_CUSTOMIZATION_WORD_DEFAULT);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _WyxFinishDeviceWrite(Handle, nullptr, false);
}

// These two bits belong to a MAC family that none of the supported adapters
// has, so every adapter is the wrong one for them.
KEP_STATUS WyxSetSetupWordBit9(KEP_ADAPTER_HANDLE, bool) { return WyxMakeStatus(WYX_CODE_INVALID_ADAPTER); }

KEP_STATUS WyxSetCustomizationWordBit4(KEP_ADAPTER_HANDLE, bool) { return WyxMakeStatus(WYX_CODE_INVALID_ADAPTER); }

bool _WyxIsSetupProtocolOffered(KEP_ADAPTER_HANDLE Handle, uint16_t Capabilities, uint16_t CapabilityWord)
{
    uint32_t offset = _WyxGetSetupWordOffset(Handle);
    uint16_t word = 0;
    if (offset == 0 || _WyxPrebootReadWord(Handle, offset, &word) != KEP_SUCCESS) {
        return false;
    }
    uint16_t offered = Capabilities & CapabilityWord;
    if ((offered & WYX_PREBOOT_COMPARED_BITS) == 0) {
        return false;
    }
    switch (word & WYX_SETUP_PROTOCOL_MASK) {
    case WYX_SETUP_PROTOCOL_PXE:
        return (offered & WYX_CAPABILITY_PXE) != 0;
    case WYX_SETUP_PROTOCOL_ISCSI:
    case WYX_SETUP_PROTOCOL_ISCSI_2:
        return (offered & WYX_CAPABILITY_ISCSI) != 0;
    case WYX_SETUP_PROTOCOL_FCOE:
        return (offered & WYX_CAPABILITY_FCOE) != 0;
    default:
        return false;
    }
}

KEP_STATUS WyxUpdatePrebootWords(KEP_ADAPTER_HANDLE Handle, uint16_t Capabilities, uint16_t Protocol)
{
    uint16_t capabilities = _WyxPrebootCapabilityBits(Capabilities);
    if (Handle == nullptr || capabilities == 0) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint16_t old = 0;
    KEP_STATUS status = _WyxReadPrebootCapabilityWord(Handle, &old);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t offset = _WyxGetSetupWordOffset(Handle);
    if (offset == 0) {
        return WyxMakeStatus(WYX_CODE_ADAPTER_NOT_SUPPORTED);
    }
    uint16_t read = 0;
    status = _WyxPrebootReadWord(Handle, offset, &read);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t setup = read == 0 || read == 0xFFFFu ? WYX_SETUP_WORD_DEFAULT : read;
    if (Protocol != WYX_SETUP_PROTOCOL_KEEP) {
        uint16_t protocol = Protocol == WYX_SETUP_PROTOCOL_CHOOSE ? ChosenProtocol(capabilities)
                                                                  : (Protocol & WYX_SETUP_PROTOCOL_MASK);
        setup = static_cast<uint16_t>((setup & ~WYX_SETUP_PROTOCOL_MASK) | protocol);
    }
    if (setup != read && _WyxPrebootWriteWord(Handle, offset, setup) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_EEPROM_WRITE_FAILED);
    }
    if ((old & WYX_PREBOOT_COMPARED_BITS) != capabilities &&
        _WyxPrebootWriteWord(Handle, WYX_WORD_PREBOOT_CAPABILITY,
                             static_cast<uint16_t>((old & WYX_PREBOOT_KEPT_BITS) | capabilities)) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_EEPROM_WRITE_FAILED);
    }
    status = _WyxFinishDeviceWrite(Handle, nullptr, true);
    if (status != KEP_SUCCESS || (capabilities & WYX_CAPABILITY_ISCSI) == 0) {
        return status;
    }
    uint16_t block = 0;
    uint16_t length = 0;
    if (WyxGetIscsiBootBlock(Handle, &block, &length) != KEP_SUCCESS || block == WYX_ISCSI_NO_BLOCK) {
        return WyxMakeStatus(WYX_CODE_INVALID_ISCSI_CONFIG);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxUpdatePrebootWordsFromCombi(KEP_ADAPTER_HANDLE Handle, const WYX_IMAGE_TYPE_LIST *List)
{
    uint16_t capabilities = 0;
    KEP_STATUS status = WyxConvertCombiToCapabilities(&capabilities, List);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t word = 0;
    status = _WyxPrebootReadWord(Handle, WYX_WORD_PREBOOT_CAPABILITY, &word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t protocol = _WyxIsSetupProtocolOffered(Handle, capabilities, word) ? WYX_SETUP_PROTOCOL_KEEP
                                                                               : WYX_SETUP_PROTOCOL_CHOOSE;
    return WyxUpdatePrebootWords(Handle, capabilities, protocol);
}
