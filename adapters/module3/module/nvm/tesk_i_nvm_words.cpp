// The NVM words that identify a port and its image on the register-driven
// 10-gigabit generations: the LAN, SAN, alternate SAN and serial MAC
// addresses, the LAN port number (with the LAN function swap), the NVM
// version text, the ETrack ID, and the CRC-8 bytes of the manageability
// modules. Every word goes through the access layer's EEPROM entry points,
// or through its image-or-device word routines when an image is given.
#include <cstdio>

#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepeepromcrc.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_i_eeprom.h"

namespace {


// NVM words.
constexpr uint32_t kWordSwapJ47 = 1;
constexpr uint32_t kWordSerialBlockPointer = 6;
constexpr uint32_t kWordLanPort0Pointer = 9;
constexpr uint32_t kWordLanPort1Pointer = 10;
constexpr uint32_t kWordManageabilityPointer = 15;
constexpr uint32_t kWordNvmVersion = 24;
constexpr uint32_t kWordSecondSanPointer = 39;
constexpr uint32_t kWordNvmVersionHigh = 41;
constexpr uint32_t kWordNvmVersionLow = 42;
constexpr uint32_t kWordETrackLow = 45;
constexpr uint32_t kWordETrackHigh = 46;
constexpr uint32_t kWordAlternateSanPointer = 55;

constexpr uint32_t kSwapWordInSerialBlock = 5;
constexpr uint16_t kSwapBitJ21 = 1u << 10;
constexpr uint16_t kSwapBitJ23J46 = 1u << 3;
constexpr uint16_t kSwapBitJ47 = 1u << 15;
constexpr uint32_t kSerialMacInBlockJ23J46 = 17;
constexpr uint32_t kSerialMacInBlockJ47 = 4;
constexpr uint32_t kSmallestImageWithSerialPointer = 6;

constexpr uint16_t kDeviceIdPortIsFunctionA = 0x10C7;
constexpr uint16_t kDeviceIdPortIsFunctionB = 0x10C8;

constexpr uint32_t kMacWords = 3;
constexpr uint32_t kSanMacSecondPort = 4;
constexpr uint32_t kSanMacFirstPort = 1;

// The ETrack high word carries this bit when it is the upper half.
constexpr uint16_t kETrackHighHalfBit = 0x8000;

// Pointers in 4 KB units (bit 15 set) count 2048 words a unit.
constexpr uint16_t kPointerInUnitsBit = 0x8000;
constexpr uint16_t kPointerUnitsMask = 0x7FFF;
constexpr uint32_t kWordsPerUnit = 2048;

// A J46 flash image: two shadow RAM banks of 2048 words, then modules.
constexpr uint32_t kJ46BankWords = 2048;
constexpr uint32_t kJ46SmallestFlashImage = 4096;
constexpr uint32_t kBankSignatureShift = 6;
constexpr uint16_t kBankSignatureMask = 0x3;
constexpr uint16_t kBankSignatureValid = 0x1;
constexpr uint32_t kFlashSizeFieldShift = 8;
constexpr uint16_t kFlashSizeFieldMask = 0x7;
constexpr uint16_t kFlashSizeSmall = 4;
constexpr uint32_t kManageabilityModuleSmall = 0x10000;
constexpr uint32_t kManageabilityModuleLarge = 0x20000;
constexpr uint32_t kWordSpace = 0x10000;

// The relative pointers of the manageability block that locate its modules.
constexpr uint32_t kModulePointersJ21ToJ46[] = {0, 5, 6, 7, 8, 10};
constexpr uint32_t kModule6Pointer = 6;
constexpr uint32_t kFwModulesJ47 = 7;
constexpr uint32_t kFwModulesJ47Em = 8;
// Module 6 of J46 is checked only over an NVM of more than this many words.
constexpr uint32_t kModule6SmallestNvm = 510;
constexpr uint32_t kModuleLengthMask = 0xFF;

constexpr uint32_t kManageabilityCrcKind = 2;

bool IsValidPointer(uint16_t Value) { return Value != 0 && Value != 0xFFFF; }

KEP_ADAPTER_STRUCTURE *AdapterOf(KEP_ADAPTER_HANDLE Handle)
{
    return _KepTeskGetHw(Handle) != nullptr ? _KepTeskGetAdapter(Handle) : nullptr;
}

uint32_t FunctionOf(const KEP_ADAPTER_STRUCTURE *Adapter) { return KepLocationFunction(&Adapter->DeviceLocation); }

bool IsJ47Family(uint64_t MacType) { return MacType >= KEP_MAC_TYPE_10G_J47 && MacType <= KEP_MAC_TYPE_10G_J47EM_A; }

void WordsToBytes(const uint16_t *Words, uint8_t *Bytes)
{
    for (uint32_t i = 0; i < kMacWords; i++) {
        Bytes[2 * i] = static_cast<uint8_t>(Words[i] & 0xFF);
        Bytes[2 * i + 1] = static_cast<uint8_t>(Words[i] >> 8);
    }
}

void BytesToWords(const uint8_t *Bytes, uint16_t *Words)
{
    for (uint32_t i = 0; i < kMacWords; i++) {
        Words[i] = static_cast<uint16_t>(Bytes[2 * i] | (Bytes[2 * i + 1] << 8));
    }
}

KEP_STATUS ReadWords(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint16_t *Words, uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        KEP_STATUS status = KepReadEeprom16(Handle, First + i, &Words[i]);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

// The three words in order; the status of the last write.
KEP_STATUS WriteMacWords(KEP_ADAPTER_HANDLE Handle, uint32_t First, const uint16_t *Words)
{
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < kMacWords; i++) {
        status = KepWriteEeprom16(Handle, First + i, Words[i]);
    }
    return status;
}

KEP_STATUS ReadPointer(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Pointer)
{
    return KepReadEeprom16(Handle, Word, Pointer);
}

} // namespace

// ---- Port number and LAN function swap -----------------------------------------------------

bool _KepTeskIsLanFunctionSwapped(KEP_ADAPTER_STRUCTURE *Adapter)
{
    uint16_t word = 0;
    if (Adapter->MacType >= KEP_MAC_TYPE_10G_J47) {
        return KepReadEeprom16(Adapter, kWordSwapJ47, &word) == KEP_SUCCESS && (word & kSwapBitJ47) != 0;
    }
    uint16_t pointer = 0;
    if (ReadPointer(Adapter, kWordSerialBlockPointer, &pointer) != KEP_SUCCESS || !IsValidPointer(pointer) ||
        KepReadEeprom16(Adapter, pointer + kSwapWordInSerialBlock, &word) != KEP_SUCCESS) {
        return false;
    }
    const uint16_t bit = Adapter->MacType == KEP_MAC_TYPE_10G_J21 ? kSwapBitJ21 : kSwapBitJ23J46;
    return (word & bit) != 0;
}

uint32_t _KepTeskGetPortNumber(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return 0;
    }
    const uint32_t function = FunctionOf(adapter);
    if (adapter->DeviceId == kDeviceIdPortIsFunctionA || adapter->DeviceId == kDeviceIdPortIsFunctionB) {
        return function;
    }
    if (_KepTeskIsLanFunctionSwapped(adapter)) {
        return function == 0 ? 1u : 0u;
    }
    return function;
}

// ---- Serial MAC address ----------------------------------------------------------------------

KEP_STATUS _KepTeskGetSerialMacAddressLocation(KEP_ADAPTER_STRUCTURE *Adapter, const uint16_t *Image,
                                               uint32_t ImageWords, uint32_t *Location, bool *Found)
{
    *Found = false;
    uint16_t pointer = 0;
    uint32_t limit = 0;
    if (Image != nullptr) {
        if (ImageWords < kSmallestImageWithSerialPointer) {
            return KEP_STATUS_CONFIGURATION_FAILED;
        }
        pointer = Image[kWordSerialBlockPointer];
        limit = ImageWords;
    } else {
        KEP_STATUS status = KepGetEepromSize(Adapter, &limit);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if ((status = ReadPointer(Adapter, kWordSerialBlockPointer, &pointer)) != KEP_SUCCESS) {
            return status;
        }
    }
    if (!IsValidPointer(pointer) || pointer >= limit) {
        return KEP_SUCCESS;
    }
    if (Adapter->MacType == KEP_MAC_TYPE_10G_J23 || Adapter->MacType == KEP_MAC_TYPE_10G_J46) {
        *Location = pointer + kSerialMacInBlockJ23J46;
    } else if (Adapter->MacType == KEP_MAC_TYPE_10G_J47) {
        *Location = pointer + kSerialMacInBlockJ47;
    } else {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    *Found = true;
    return KEP_SUCCESS;
}

namespace {

// Checks the handle and the caller's buffer, then finds the serial MAC block (in Image when one is
// given, else on the part); the reader and the writer report faults the same way.
KEP_STATUS FindSerialMacAddress(KEP_ADAPTER_HANDLE Handle, bool ParameterValid, const uint16_t *Image,
                                uint32_t ImageWords, uint32_t *Location, bool *Found)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid adapter handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!ParameterValid) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    const KEP_STATUS status = _KepTeskGetSerialMacAddressLocation(adapter, Image, ImageWords, Location, Found);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to get serial MAC address location.\n");
    }
    return status;
}

} // namespace

KEP_STATUS _KepITeskReadSerialMacAddress(KEP_ADAPTER_HANDLE Handle, uint16_t *Words)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", "_KepITeskReadSerialMacAddress");
    uint32_t location = 0;
    bool found = false;
    KEP_STATUS status = FindSerialMacAddress(Handle, Words != nullptr, nullptr, 0, &location, &found);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // Without a serial MAC block there is no address to report.
    if (!found) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    for (uint32_t i = 0; i < kMacWords; i++) {
        if ((status = KepReadEeprom16(Handle, location + i, &Words[i])) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read EEPROM from address %X.\n", location + i);
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteSerialMacAddress(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                         const uint8_t *Address)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", "_KepTeskWriteSerialMacAddress");
    uint32_t location = 0;
    bool found = false;
    KEP_STATUS status = FindSerialMacAddress(Handle, Address != nullptr, Image, ImageWords, &location, &found);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!found) {
        return KEP_SUCCESS;
    }
    uint16_t words[kMacWords] = {};
    BytesToWords(Address, words);
    for (uint32_t i = 0; i < kMacWords; i++) {
        if (Image != nullptr) {
            if (location + i < ImageWords) {
                Image[location + i] = words[i];
            }
        } else if ((status = KepWriteEeprom16(Handle, location + i, words[i])) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to write EERPOM at address %X.\n", location + i);
            return status;
        }
    }
    return KEP_SUCCESS;
}

// ---- MAC addresses by type -------------------------------------------------------------------

KEP_STATUS _KepTeskReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t words[kMacWords] = {};
    uint16_t pointer = 0;
    KEP_STATUS status = KEP_SUCCESS;
    switch (Type) {
    case TESK_MAC_ADDRESS_LAN: {
        const uint32_t word = _KepTeskGetPortNumber(Handle) != 0 ? kWordLanPort1Pointer : kWordLanPort0Pointer;
        if ((status = ReadPointer(Handle, word, &pointer)) != KEP_SUCCESS ||
            (status = ReadWords(Handle, pointer + 1u, words, kMacWords)) != KEP_SUCCESS) {
            return status;
        }
        break;
    }
    case TESK_MAC_ADDRESS_SAN:
        if (tesk_get_san_mac_addr(_KepTeskGetHw(Handle), Address) != TESK_SUCCESS) {
            return KEP_STATUS_FEATURE_NOT_SUPPORTED;
        }
        return KEP_SUCCESS;
    case TESK_MAC_ADDRESS_SERIAL:
        if ((status = _KepITeskReadSerialMacAddress(Handle, words)) != KEP_SUCCESS) {
            return status;
        }
        break;
    case TESK_MAC_ADDRESS_ALTERNATE_SAN: {
        if ((status = ReadPointer(Handle, kWordAlternateSanPointer, &pointer)) != KEP_SUCCESS) {
            return status;
        }
        const uint32_t first = FunctionOf(adapter) == 0 ? pointer : pointer + kMacWords;
        if ((status = ReadWords(Handle, first, words, kMacWords)) != KEP_SUCCESS) {
            return status;
        }
        break;
    }
    default:
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    WordsToBytes(words, Address);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReadMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address, uint32_t)
{
    if (Type != TESK_MAC_ADDRESS_SERIAL) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    return _KepTeskReadMacAddressFromEeprom(Handle, Type, Address);
}

KEP_STATUS _KepTeskWriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t words[kMacWords] = {};
    BytesToWords(Address, words);
    uint16_t pointer = 0;
    KEP_STATUS status = KEP_SUCCESS;
    switch (Type) {
    case TESK_MAC_ADDRESS_LAN: {
        const uint32_t port = _KepTeskGetPortNumber(Handle);
        const uint32_t word = port != 0 ? kWordLanPort1Pointer : kWordLanPort0Pointer;
        if ((status = ReadPointer(Handle, word, &pointer)) != KEP_SUCCESS) {
            return status;
        }
        status = WriteMacWords(Handle, pointer + 1u, words);
        if (adapter->MacType == KEP_MAC_TYPE_10G_J21) {
            return status;
        }
        if (adapter->MacType == KEP_MAC_TYPE_10G_J23 && status == KEP_SUCCESS && port == 0) {
            status = _KepTeskWriteSerialMacAddress(Handle, nullptr, 0, Address);
        }
        uint16_t alternate = 0;
        if (ReadPointer(Handle, kWordAlternateSanPointer, &alternate) == KEP_SUCCESS && IsValidPointer(alternate)) {
            const uint32_t n = _KepTeskIsLanFunctionSwapped(adapter) ? (port != 1 ? 1u : 0u) : port;
            const KEP_STATUS again = WriteMacWords(Handle, alternate + kMacWords * n, words);
            // A failed copy is not hidden behind the first write's success.
            if (status == KEP_SUCCESS) {
                status = again;
            }
        }
        return status;
    }
    case TESK_MAC_ADDRESS_SAN: {
        if (tesk_set_san_mac_addr(_KepTeskGetHw(Handle), Address) != TESK_SUCCESS) {
            status = KEP_STATUS_FEATURE_NOT_SUPPORTED;
        }
        uint16_t second = 0;
        if (ReadPointer(Handle, kWordSecondSanPointer, &second) == KEP_SUCCESS && IsValidPointer(second)) {
            const uint32_t first = second + (FunctionOf(adapter) == 1 ? kSanMacSecondPort : kSanMacFirstPort);
            const KEP_STATUS copy = WriteMacWords(Handle, first, words);
            if (status == KEP_SUCCESS) {
                status = copy;
            }
        }
        return status;
    }
    case TESK_MAC_ADDRESS_SERIAL:
        return _KepTeskWriteSerialMacAddress(Handle, nullptr, 0, Address);
    default:
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
}

// ---- Versions and ETrack ID ------------------------------------------------------------------

KEP_STATUS _KepTeskGetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Text)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr || Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t high = 0;
    uint16_t low = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, kWordNvmVersionHigh, &high);
    if (status != KEP_SUCCESS || (status = KepReadEeprom16(Handle, kWordNvmVersionLow, &low)) != KEP_SUCCESS) {
        return status;
    }
    if (adapter->MacType <= KEP_MAC_TYPE_10G_J23) {
        std::snprintf(Text, TESK_NVM_VERSION_TEXT_SIZE, "%04X.%04X", high, low);
        return KEP_SUCCESS;
    }
    uint16_t version = 0;
    if ((status = KepReadEeprom16(Handle, kWordNvmVersion, &version)) != KEP_SUCCESS) {
        return status;
    }
    if (adapter->MacType == KEP_MAC_TYPE_10G_J46) {
        std::snprintf(Text, TESK_NVM_VERSION_TEXT_SIZE, "%.1X.%02X.%.1X", version >> 12, (version >> 4) & 0xFFu,
                      version & 0xFu);
    } else {
        std::snprintf(Text, TESK_NVM_VERSION_TEXT_SIZE, "%.1X.%02X", version >> 12, version & 0xFFu);
    }
    return KEP_SUCCESS;
}

// The ETrack ID as the shared code's NVM version record holds it: the low
// word is word 45; word 46 is the upper half when its bit 15 is set, else
// the halves are swapped; an unreadable word reads 0xFFFF.
KEP_STATUS _KepTeskReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *ETrackId)
{
    if (AdapterOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (ETrackId == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t low = 0;
    if (KepReadEeprom16(Handle, kWordETrackLow, &low) != KEP_SUCCESS) {
        low = 0xFFFF;
    }
    uint16_t high = 0;
    if (KepReadEeprom16(Handle, kWordETrackHigh, &high) != KEP_SUCCESS) {
        *ETrackId = 0xFFFF0000u | low;
    } else if ((high & kETrackHighHalfBit) != 0) {
        *ETrackId = (static_cast<uint32_t>(high) << 16) | low;
    } else {
        *ETrackId = (static_cast<uint32_t>(low) << 16) | high;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t ETrackId)
{
    if (AdapterOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (KepWriteEeprom16(Handle, kWordETrackLow, static_cast<uint16_t>(ETrackId & 0xFFFF)) == KEP_SUCCESS) {
        (void)KepWriteEeprom16(Handle, kWordETrackHigh, static_cast<uint16_t>(ETrackId >> 16));
    }
    return KEP_SUCCESS;
}

// ---- Manageability CRCs ------------------------------------------------------------------------

uint32_t _KepTeskGetManageabilityCrcKind(KEP_ADAPTER_HANDLE, void *, uint32_t) { return kManageabilityCrcKind; }

// The J46 module 6 CRC as it should be: the module that pointer word
// Base + 6 designates (read from the image or device below the EEPROM
// size, else from flash), its words in the shadow RAM bank of a flash image
// when one is given, else in the image or the device. *Module is the
// module's first word offset and *First its first word (0 both, with
// success, when there is nothing to check).
KEP_STATUS _KepTeskCalculateModuleCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords, uint16_t *Bank,
                                      uint32_t BankWords, uint32_t Base, uint32_t *Module, uint16_t *First,
                                      uint8_t *Crc)
{
    *Module = 0;
    *First = 0;
    *Crc = 0;
    uint32_t eepromWords = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &eepromWords);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t pointerWord = Base + kModule6Pointer;
    const uint32_t considered = Image != nullptr ? ImageWords : eepromWords;
    uint16_t pointer = 0;
    bool fromFlash = false;
    if (pointerWord < eepromWords) {
        if (_KepReadEepromBuffer16(Handle, pointerWord, Image, ImageWords, &pointer) != KEP_SUCCESS) {
            return KEP_STATUS_EEPROM_READ_FAILED;
        }
    } else {
        uint32_t flashBytes = 0;
        if (KepGetFlashSize(Handle, &flashBytes) != KEP_SUCCESS || 2u * pointerWord + 1u >= flashBytes ||
            KepReadFlash16(Handle, 2u * pointerWord, &pointer) != KEP_SUCCESS) {
            return KEP_STATUS_EEPROM_READ_FAILED;
        }
        fromFlash = true;
    }
    if (pointer == 0 || (fromFlash && pointer >= considered)) {
        return KEP_SUCCESS;
    }
    if (pointer == 0xFFFF) {
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    // The module's words: in the shadow RAM bank of a flash image, else in
    // the image or the device.
    auto readWord = [&](uint32_t Word, uint16_t *Value) -> bool {
        if (Bank != nullptr) {
            if (Word >= BankWords) {
                return false;
            }
            *Value = Bank[Word];
            return true;
        }
        return _KepReadEepromBuffer16(Handle, Word, Image, ImageWords, Value) == KEP_SUCCESS;
    };
    uint16_t first = 0;
    if (!readWord(pointer, &first)) {
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    const uint32_t length = first & kModuleLengthMask;
    if (static_cast<uint32_t>(pointer) + length > eepromWords || considered <= kModule6SmallestNvm) {
        return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
    }
    uint8_t crc = 0;
    for (uint32_t i = 0; i < length; i++) {
        uint16_t word = 0;
        if (!readWord(pointer + i, &word)) {
            return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
        }
        if (i == 0) {
            word = static_cast<uint16_t>(word & 0x00FF);
        }
        const uint8_t bytes[2] = {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
        crc = _KepCrc8(crc, bytes, 2);
    }
    *Module = pointer;
    *First = first;
    *Crc = crc;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskEvaluateModule6Crc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                      uint16_t *Bank, uint32_t BankWords, uint32_t Base, bool Update)
{
    uint32_t pointer = 0;
    uint16_t first = 0;
    uint8_t crc = 0;
    KEP_STATUS status =
        _KepTeskCalculateModuleCrc(Handle, Image, ImageWords, Bank, BankWords, Base, &pointer, &first, &crc);
    if (status != KEP_SUCCESS || pointer == 0) {
        return status;
    }
    if (!Update) {
        return crc != (first >> 8) ? KEP_STATUS_EEPROM_MODULE_CRC_MISMATCH : KEP_SUCCESS;
    }
    const uint16_t stamped = static_cast<uint16_t>((first & 0x00FF) | (crc << 8));
    if (Bank != nullptr) {
        Bank[pointer] = stamped;
        return KEP_SUCCESS;
    }
    return _KepWriteEepromOrImageWord(Handle, pointer, Image, ImageWords, stamped) == KEP_SUCCESS
               ? KEP_SUCCESS
               : KEP_STATUS_EEPROM_WRITE_FAILED;
}

KEP_STATUS _KepTeskUpdateManageabilityCrcs(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                           bool Update)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t mac = adapter->MacType;
    uint16_t *crcImage = Image;
    uint32_t crcWords = ImageWords;
    uint16_t *bank = nullptr;
    uint32_t base = 0;
    KEP_STATUS status = KEP_SUCCESS;
    if (mac == KEP_MAC_TYPE_10G_J46 && Image != nullptr && ImageWords > kJ46BankWords) {
        // A whole flash image: the manageability module lies past the valid
        // shadow RAM bank, located by that bank's word 15.
        if (ImageWords < kJ46SmallestFlashImage) {
            return KEP_STATUS_EEPROM_IMAGE_BAD;
        }
        auto signed01 = [&](uint32_t Start) {
            return ((Image[Start] >> kBankSignatureShift) & kBankSignatureMask) == kBankSignatureValid;
        };
        if (signed01(0)) {
            bank = Image;
        } else if (signed01(kJ46BankWords)) {
            bank = Image + kJ46BankWords;
        } else {
            return KEP_STATUS_EEPROM_IMAGE_BAD;
        }
        const uint16_t pointer = bank[kWordManageabilityPointer];
        if (pointer < kPointerInUnitsBit || pointer == 0xFFFF) {
            return KEP_STATUS_EEPROM_IMAGE_BAD;
        }
        const uint32_t start = ((pointer & kPointerUnitsMask) * kWordsPerUnit) % kWordSpace;
        const uint32_t length = ((bank[0] >> kFlashSizeFieldShift) & kFlashSizeFieldMask) == kFlashSizeSmall
                                    ? kManageabilityModuleSmall
                                    : kManageabilityModuleLarge;
        if (static_cast<uint64_t>(start) + length > ImageWords) {
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        crcImage = Image + start;
        crcWords = length;
    } else {
        uint16_t pointer = 0;
        if ((status = _KepReadEepromBuffer16(Handle, kWordManageabilityPointer, Image, ImageWords, &pointer)) !=
            KEP_SUCCESS) {
            return status;
        }
        if (!IsValidPointer(pointer)) {
            return KEP_SUCCESS;
        }
        base = (pointer & kPointerInUnitsBit) != 0 ? (pointer & kPointerUnitsMask) * kWordsPerUnit : pointer;
    }

    if (mac <= KEP_MAC_TYPE_10G_J46) {
        for (uint32_t n : kModulePointersJ21ToJ46) {
            if (mac == KEP_MAC_TYPE_10G_J46 && n == kModule6Pointer) {
                status = _KepTeskEvaluateModule6Crc(Handle, crcImage, crcWords, bank, kJ46BankWords, base, Update);
            } else {
                status = _KepEvaluateEepromModuleCrc(Handle, crcImage, crcWords, base + n, Update);
            }
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
        return KEP_SUCCESS;
    }
    if (!IsJ47Family(mac)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const uint32_t modules = mac == KEP_MAC_TYPE_10G_J47 ? kFwModulesJ47 : kFwModulesJ47Em;
    uint32_t limit = crcWords;
    if (crcImage == nullptr && (status = KepGetEepromSize(Handle, &limit)) != KEP_SUCCESS) {
        return status;
    }
    uint32_t entries[kFwModulesJ47Em + 1] = {};
    bool present[kFwModulesJ47Em + 1] = {true};
    for (uint32_t i = 1; i <= modules; i++) {
        uint16_t value = 0;
        if ((status = _KepReadEepromBuffer16(Handle, base + i, crcImage, crcWords, &value)) != KEP_SUCCESS) {
            return status;
        }
        present[i] = IsValidPointer(value);
        entries[i] = i + value;
    }
    for (uint32_t i = 0; i <= modules; i++) {
        if (!present[i]) {
            continue;
        }
        const uint32_t location = base + entries[i];
        if (mac == KEP_MAC_TYPE_10G_J47EM_A && location >= limit) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Module (0x%X) location (0x%X) exceeds EEPROM size (0x%X)\n", i, location,
                          limit);
            continue;
        }
        if ((status = _KepEvaluateEepromFwCrc(Handle, crcImage, crcWords, location, Update)) != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}
