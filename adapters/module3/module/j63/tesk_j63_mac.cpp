// J63 MAC addresses written into the PFA's LAN and PCIe-serial TLVs: on
// the device through the firmware's NVM write command, and into an image
// (the device's own addresses preserved into a new image).
#include "tesk_j63_mac.h"

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_hold.h"
#include "tesk_j63_nvm.h"

namespace {


// The addresses an image takes over from the device, in this order.
struct PreservedAddress {
    uint32_t Type;
    uint32_t Index;
};
constexpr PreservedAddress kPreserved[] = {
    {TESK_J63_MAC_TYPE_SERIAL, 0u},
    {TESK_J63_MAC_TYPE_PF, 0u},
    {TESK_J63_MAC_TYPE_PF, 1u},
};

bool IsPerFunction(uint32_t Type)
{
    return Type == TESK_J63_MAC_TYPE_LAN || Type == TESK_J63_MAC_TYPE_PORT || Type == TESK_J63_MAC_TYPE_PF;
}

} // namespace

bool _KepJ63IsMacTypeUnsupported(uint32_t Type)
{
    return Type == 1u || Type == 2u || Type == 7u || Type == 8u || Type == TESK_J63_MAC_TYPE_LAST;
}

void _KepJ63MacToWords(uint32_t Type, const uint8_t *Address, uint16_t *Words)
{
    for (uint32_t i = 0; i < TESK_J63_MAC_WORDS; ++i) {
        if (Type == TESK_J63_MAC_TYPE_SERIAL) {
            // Reversed: the third word's high byte is the first byte.
            Words[i] = static_cast<uint16_t>(Address[5u - 2u * i] | (Address[4u - 2u * i] << 8));
        } else {
            Words[i] = static_cast<uint16_t>(Address[2u * i] | (Address[2u * i + 1u] << 8));
        }
    }
}

void _KepJ63WordsToMac(uint32_t Type, const uint16_t *Words, uint8_t *Address)
{
    for (uint32_t i = 0; i < TESK_J63_MAC_WORDS; ++i) {
        const uint8_t low = static_cast<uint8_t>(Words[i] & 0xFFu);
        const uint8_t high = static_cast<uint8_t>(Words[i] >> 8);
        if (Type == TESK_J63_MAC_TYPE_SERIAL) {
            Address[5u - 2u * i] = low;
            Address[4u - 2u * i] = high;
        } else {
            Address[2u * i] = low;
            Address[2u * i + 1u] = high;
        }
    }
}

KEP_STATUS _KepJ63WriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address, uint32_t Index)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (_KepJ63IsMacTypeUnsupported(Type)) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    if (Type > TESK_J63_MAC_TYPE_LAST) {
        return KEP_INVALID_PARAMETER;
    }
    TeskJ63Hold hold(Handle, true);
    if (hold.Status() != KEP_SUCCESS) {
        return hold.Status();
    }
    if (Type == TESK_J63_MAC_TYPE_ALTERNATE) {
        return _KepJ63WriteAltRamMacAddress(Handle, Address);
    }
    uint32_t offset = 0;
    const KEP_STATUS status = _KepJ63GetMacAddressOffset(Handle, Type, Index, &offset, nullptr, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The stored words as little-endian bytes: the address as given, or
    // reversed for the serial address.
    uint16_t words[TESK_J63_MAC_WORDS] = {};
    _KepJ63MacToWords(Type, Address, words);
    uint8_t bytes[TESK_J63_MAC_BYTES] = {};
    for (uint32_t i = 0; i < TESK_J63_MAC_WORDS; ++i) {
        bytes[2u * i] = static_cast<uint8_t>(words[i] & 0xFFu);
        bytes[2u * i + 1u] = static_cast<uint8_t>(words[i] >> 8);
    }
    if (tesk_aci_update_nvm(hw, TESK_NVM_MODULE_FLAT, 2u * offset, sizeof(bytes), bytes, false, 0) != 0) {
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63WriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // The same entry the read of this type answers: the function's own.
    // Through the operation table, so that blank flash gets its own road.
    return KepWriteMacAddressByIndex(Handle, Type, Address, IsPerFunction(Type) ? hw->bus.func : 0u);
}

KEP_STATUS _KepJ63WriteMacAddressToImageByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint32_t Index,
                                                uint16_t *Image, uint32_t Count)
{
    if (Image == nullptr || Count == 0) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    KEP_STATUS status = _KepJ63GetMacAddressOffset(Handle, Type, Index, &offset, Image, Count);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (static_cast<uint64_t>(offset) + TESK_J63_MAC_WORDS > Count) {
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    uint8_t address[TESK_J63_MAC_BYTES] = {};
    status = _KepJ63ReadMacAddressByIndex(Handle, Type, address, Index);
    if (status != KEP_SUCCESS) {
        return status;
    }
    _KepJ63MacToWords(Type, address, Image + offset);
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63WriteMacAddressToImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", __func__);
    if (Image == nullptr || Count == 0) {
        return KEP_INVALID_PARAMETER;
    }
    for (const PreservedAddress &entry : kPreserved) {
        uint32_t offset = 0;
        if (_KepJ63GetMacAddressOffset(Handle, entry.Type, entry.Index, &offset, Image, Count) != KEP_SUCCESS) {
            continue; // the image keeps no such address
        }
        const KEP_STATUS status = _KepJ63WriteMacAddressToImageByIndex(Handle, entry.Type, entry.Index, Image, Count);
        if (status != KEP_SUCCESS) {
            const bool serial = entry.Type == TESK_J63_MAC_TYPE_SERIAL;
            KepDebugPrint(KEP_DEBUG_FLASH, "%s",
                          serial ? "Error: Failed to preserve PCIe Serial MAC Address.\n"
                                 : "Error: Failed to preserve Port/PF/LAN MAC Address.\n");
            return status;
        }
    }
    return KEP_SUCCESS;
}
