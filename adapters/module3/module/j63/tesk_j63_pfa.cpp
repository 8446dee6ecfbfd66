// The read side of the J63 Preserved Field Array (PFA): the walk of its
// TLVs on the device or in an image, and the MAC addresses kept in its LAN
// and PCIe-serial TLVs.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_hold.h"
#include "tesk_j63_mac.h"
#include "tesk_j63_nvm.h"
#include "tesk_tools_aci.h"

namespace {

constexpr uint32_t kPfaPointerWord = 0x40u;
constexpr uint16_t kPointerUnsetMask = 0x7FFFu;
constexpr uint16_t kPfaLengthUnset = 0xFFFFu;
// TLVs of the MAC addresses: 4-word entries, the address in the first 3.
constexpr uint16_t kLanMacTlv = 0x10Fu;
constexpr uint16_t kSerialMacTlv = 0x133u;
constexpr uint32_t kMacEntryWords = 4u;
constexpr uint32_t kMacWords = TESK_J63_MAC_WORDS;
constexpr uint32_t kLanMacLastIndex = 20u;
// MAC address types.
constexpr uint32_t kMacTypeLan = TESK_J63_MAC_TYPE_LAN;
constexpr uint32_t kMacTypePort = TESK_J63_MAC_TYPE_PORT;
constexpr uint32_t kMacTypePf = TESK_J63_MAC_TYPE_PF;
constexpr uint32_t kMacTypeSerial = TESK_J63_MAC_TYPE_SERIAL;
constexpr uint32_t kMacTypeAlternate = TESK_J63_MAC_TYPE_ALTERNATE;
constexpr uint32_t kMacTypeLast = TESK_J63_MAC_TYPE_LAST;

bool PointerIsSet(uint16_t Pointer) { return Pointer != 0 && (Pointer & kPointerUnsetMask) != kPointerUnsetMask; }

// The PFA pointer and length from the word source; the length is checked
// against the Shadow RAM size.
KEP_STATUS PfaPlace(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, uint32_t ImageCount, uint16_t *Pointer,
                    uint16_t *Length)
{
    if (_KepJ63ReadSrWord(Handle, kPfaPointerWord, Pointer, Image, ImageCount) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Can't read PFA offset\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (!PointerIsSet(*Pointer)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: PFA pointer is not set\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (_KepJ63ReadSrWord(Handle, *Pointer, Length, Image, ImageCount) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Can't read PFA offset\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (*Length == 0 || *Length == kPfaLengthUnset) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: PFA size is not set\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint32_t words = ImageCount;
    if (Image == nullptr && KepGetEepromSize(Handle, &words) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (*Length > words) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid PFA size value.\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    return KEP_SUCCESS;
}

// The PFA words (from the length word on), read word by word from an image
// or in blank-flash mode, else as one Shadow RAM buffer.
KEP_STATUS ReadPfaWords(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, uint32_t ImageCount, uint16_t Pointer,
                        uint16_t Length, std::vector<uint16_t> *Words)
{
    Words->assign(Length, 0);
    if (Image != nullptr || _KepJ63GetFlashMode(Handle) == TESK_J63_FLASH_MODE_BLANK) {
        for (uint32_t i = 0; i < Length; ++i) {
            const KEP_STATUS status = _KepJ63ReadSrWord(Handle, Pointer + i, &(*Words)[i], Image, ImageCount);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
        return KEP_SUCCESS;
    }
    return KepReadEepromBuffer16(Handle, Pointer, Length, Words->data());
}

} // namespace

KEP_STATUS _KepJ63ReadPfa(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageCount, uint16_t *Length,
                          uint16_t *Words)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (_KepTeskGetInterface(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid adapter structure\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Length == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t pointer = 0;
    uint16_t length = 0;
    KEP_STATUS status = PfaPlace(Handle, Image, ImageCount, &pointer, &length);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Length = length;
    if (Words == nullptr) {
        return KEP_SUCCESS;
    }
    std::vector<uint16_t> words;
    status = ReadPfaWords(Handle, Image, ImageCount, pointer, length, &words);
    if (status == KEP_SUCCESS) {
        std::copy(words.begin(), words.end(), Words);
    }
    return status;
}

KEP_STATUS _KepJ63FindPfaSubmoduleOffsetInBuffer(KEP_ADAPTER_HANDLE, uint16_t Type, uint16_t *Pfa, uint16_t Count,
                                                 uint32_t *Offset)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s SubmoduleId %X.\n", __func__, static_cast<unsigned>(Type));
    if (Pfa == nullptr || Count == 0 || Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // i: the TLV's type word; its data starts at i + 2.
    for (uint32_t i = 1; i + 1u < Count;) {
        const uint16_t type = Pfa[i];
        const uint16_t length = Pfa[i + 1u];
        const uint32_t offset = i + 2u;
        if (type == Type) {
            if (offset + length > Count) {
                return KEP_STATUS_EEPROM_IMAGE_BAD;
            }
            *Offset = offset;
            return KEP_SUCCESS;
        }
        i += static_cast<uint32_t>(length) + 2u;
    }
    return KEP_STATUS_EEPROM_IMAGE_BAD;
}

KEP_STATUS _KepJ63FindPfaSubmoduleInBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t Type, uint16_t *Pfa, uint16_t Count,
                                           void *Data, void *Length)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", __func__);
    if (Type == 0xFFFFu) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Invalid argument\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Pfa == nullptr || Count == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "PFA buffer not provided\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    const KEP_STATUS status = _KepJ63FindPfaSubmoduleOffsetInBuffer(Handle, Type, Pfa, Count, &offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Data != nullptr) {
        *static_cast<uint16_t **>(Data) = Pfa + offset;
    }
    if (Length != nullptr) {
        *static_cast<uint16_t *>(Length) = Pfa[offset - 1u];
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63FindPfaSubmoduleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Image, uint32_t ImageCount,
                                         uint32_t *Offset)
{
    if (Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint16_t *image = static_cast<const uint16_t *>(Image);
    KEP_STATUS status = KEP_SUCCESS;
    {
        TeskJ63Hold hold(Handle, false);
        status = hold.Status();
        uint16_t pointer = 0;
        uint16_t length = 0;
        if (status == KEP_SUCCESS) {
            status = PfaPlace(Handle, image, ImageCount, &pointer, &length);
        }
        std::vector<uint16_t> words;
        if (status == KEP_SUCCESS) {
            status = ReadPfaWords(Handle, image, ImageCount, pointer, length, &words);
        }
        uint32_t offset = 0;
        if (status == KEP_SUCCESS) {
            status = _KepJ63FindPfaSubmoduleOffsetInBuffer(Handle, static_cast<uint16_t>(Type), words.data(),
                                                           length, &offset);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "There is no such section in PFA. \n");
            }
        }
        if (status == KEP_SUCCESS) {
            *Offset = pointer + offset;
        }
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Releasing Tools ACI\n");
    return status;
}

KEP_STATUS _KepJ63GetPfaSubmoduleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Image, uint32_t ImageCount,
                                      uint32_t *Length)
{
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    KEP_STATUS status = _KepJ63FindPfaSubmoduleOffset(Handle, Type, Image, ImageCount, &offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t length = 0;
    status = _KepJ63ReadSrWord(Handle, offset - 1u, &length, static_cast<const uint16_t *>(Image), ImageCount);
    if (status == KEP_SUCCESS) {
        *Length = length;
    }
    return status;
}

KEP_STATUS _KepJ63ListPfaSubmodules(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageCount,
                                    uint32_t *Count, uint32_t *Types)
{
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t length = 0;
    KEP_STATUS status = _KepJ63ReadPfa(Handle, Image, ImageCount, &length, nullptr);
    if (status != KEP_SUCCESS) {
        return status;
    }
    std::vector<uint16_t> words(length, 0);
    status = _KepJ63ReadPfa(Handle, Image, ImageCount, &length, words.data());
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t count = 0;
    for (uint32_t i = 1; i + 1u < length; i += static_cast<uint32_t>(words[i + 1u]) + 2u) {
        if (Types != nullptr) {
            Types[count] = words[i];
        }
        ++count;
    }
    *Count = count;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63GetMacAddressOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint32_t Index, uint32_t *Offset,
                                      const uint16_t *Image, uint32_t ImageCount)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s Type %X Index %X.\n", __func__, Type, Index);
    if (!KepIsAdapterHandleValid(Handle) || _KepTeskGetHw(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Offset == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t tlv = 0;
    if (Type == kMacTypeLan || Type == kMacTypePort || Type == kMacTypePf) {
        if (Index > kLanMacLastIndex) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid MAC address index\n");
        } else {
            tlv = kLanMacTlv;
        }
    } else if (Type == kMacTypeSerial) {
        if (Index != 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid MAC address index\n");
        } else {
            tlv = kSerialMacTlv;
        }
    } else {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid MAC address type\n");
    }
    uint16_t pointer = 0;
    uint16_t length = 0;
    KEP_STATUS status = PfaPlace(Handle, Image, ImageCount, &pointer, &length);
    if (status != KEP_SUCCESS) {
        return status;
    }
    std::vector<uint16_t> words(length, 0);
    if (Image != nullptr || _KepJ63GetFlashMode(Handle) == TESK_J63_FLASH_MODE_BLANK) {
        status = ReadPfaWords(Handle, Image, ImageCount, pointer, length, &words);
    } else {
        // The PFA from flash through the firmware, in pieces of up to 4 KB.
        TeskJ63Hold hold(Handle, false);
        status = hold.Status();
        tesk_hw *hw = _KepTeskGetHw(Handle);
        const uint32_t bytes = static_cast<uint32_t>(length) * 2u;
        uint8_t *out = reinterpret_cast<uint8_t *>(words.data());
        for (uint32_t done = 0; status == KEP_SUCCESS && done < bytes;) {
            const uint32_t piece = std::min(TESK_J63_NVM_PAGE_BYTES, bytes - done);
            if (tesk_aci_read_nvm(hw, TESK_NVM_MODULE_FLAT, static_cast<uint32_t>(pointer) * 2u + done,
                                  static_cast<uint16_t>(piece), out + done, done + piece == bytes, true) != 0) {
                status = KEP_STATUS_FLASH_READ_FAILED;
            }
            done += piece;
        }
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t offset = 0;
    uint16_t *data = nullptr;
    uint16_t tlvLength = 0;
    if (tlv == 0 ||
        _KepJ63FindPfaSubmoduleInBuffer(Handle, tlv, words.data(), length, static_cast<void *>(&data),
                                        &tlvLength) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "PFA has no submodule 0x%X.\n", static_cast<unsigned>(tlv));
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    offset = static_cast<uint32_t>(data - words.data());
    if (tlvLength < (Index + 1u) * kMacEntryWords) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s Offset not inside submodule.\n", __func__);
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    *Offset = pointer + offset + kMacEntryWords * Index;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63ReadMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address, uint32_t Index)
{
    if (Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (_KepJ63IsMacTypeUnsupported(Type)) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    if (Type > kMacTypeLast) {
        return KEP_INVALID_PARAMETER;
    }
    TeskJ63Hold hold(Handle, false);
    KEP_STATUS status = hold.Status();
    if (status == KEP_SUCCESS && Type == kMacTypeAlternate) {
        return _KepJ63ReadAltRamMacAddress(Handle, Address);
    }
    uint32_t offset = 0;
    if (status == KEP_SUCCESS) {
        status = _KepJ63GetMacAddressOffset(Handle, Type, Index, &offset, nullptr, 0);
    }
    uint16_t words[kMacWords] = {};
    for (uint32_t i = 0; status == KEP_SUCCESS && i < kMacWords; ++i) {
        status = _KepJ63ReadSrWord(Handle, offset + i, &words[i], nullptr, 0);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Failed to read Shadow RAM\n");
        }
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    _KepJ63WordsToMac(Type, words, Address);
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63ReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const bool perFunction = Type == kMacTypeLan || Type == kMacTypePort || Type == kMacTypePf;
    return _KepJ63ReadMacAddressByIndex(Handle, Type, Address, perFunction ? hw->bus.func : 0u);
}
