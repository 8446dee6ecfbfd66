// MAC addresses of a 40-gigabit NVM: read and written on the device, into an
// image, or through the firmware's immediate fields on a flat NVM.
#include "dorv_i.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_update.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"

namespace {
void WordsOf(const uint8_t *Mac, uint16_t *Words)
{
    for (uint32_t k = 0; k < DORV_MAC_WORDS; k++) {
        Words[k] = static_cast<uint16_t>(Mac[2 * k] | Mac[2 * k + 1] << 8);
    }
}

void BytesOf(const uint16_t *Words, uint8_t *Mac)
{
    for (uint32_t k = 0; k < DORV_MAC_WORDS; k++) {
        Mac[2 * k] = static_cast<uint8_t>(Words[k]);
        Mac[2 * k + 1] = static_cast<uint8_t>(Words[k] >> 8);
    }
}

// The three word indexes of an address: a port's words 0 and 1 at First and
// its word 2 at Second, every other kind three consecutive words.
void WordIndexes(uint32_t Kind, uint32_t First, uint32_t Second, uint32_t *Indexes)
{
    Indexes[0] = First;
    Indexes[1] = First + 1u;
    Indexes[2] = Kind == DORV_MAC_KIND_PORT ? Second : First + 2u;
}

// Ports and the PCIe serial address of a flat NVM live in the firmware's
// immediate fields while no structure transition runs.
KEP_STATUS UsesImmediateFields(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, bool CheckTransitionFirmware, bool *Uses)
{
    *Uses = false;
    if (Kind != DORV_MAC_KIND_PORT && Kind != DORV_MAC_KIND_PCIE_SERIAL) {
        return KEP_SUCCESS;
    }
    bool flat = false;
    KEP_STATUS status = _KepDorvIsFlatNvm(Handle, &flat, nullptr, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Uses = flat && _KepDorvHw(Handle)->nvm_structure_transition == 0 &&
            (!CheckTransitionFirmware || !_KepDorvIsTransitionFwLoaded(Handle));
    return KEP_SUCCESS;
}

KEP_STATUS ReadDeviceAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t Index, uint16_t *Words)
{
    uint32_t first = 0;
    uint32_t second = 0;
    KEP_STATUS status = _KepDorvGetMacAddressOffset(Handle, Kind, Index, &first, &second, nullptr, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t indexes[DORV_MAC_WORDS];
    WordIndexes(Kind, first, second, indexes);
    for (uint32_t k = 0; k < DORV_MAC_WORDS && status == KEP_SUCCESS; k++) {
        status = KepReadEeprom16(Handle, indexes[k], &Words[k]);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to read Shadow RAM\n");
    }
    return status;
}

uint32_t OwnIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Kind)
{
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    switch (Kind) {
    case DORV_MAC_KIND_LAN:
    case DORV_MAC_KIND_SAN:
    case DORV_MAC_KIND_LAN_ALT:
        return hw->pf_id;
    case DORV_MAC_KIND_PORT:
        return hw->port;
    default:
        return 0;
    }
}
} // namespace

KEP_STATUS _KepDorvReadMacAddressFromEepromByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress,
                                                   uint32_t Index)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    bool immediate = false;
    KEP_STATUS status = UsesImmediateFields(Handle, Kind, true, &immediate);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (immediate) {
        return _KepDorvReadMacAddressFromImmediateFields(Handle, Kind, MacAddress, Index);
    }
    status = KepAcquireFlashOwnership(Handle, false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t words[DORV_MAC_WORDS] = {};
    status = ReadDeviceAddress(Handle, Kind, Index, words);
    if (status == KEP_SUCCESS) {
        BytesOf(words, MacAddress);
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}

KEP_STATUS _KepDorvWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress,
                                          uint32_t Index)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    bool immediate = false;
    KEP_STATUS status = UsesImmediateFields(Handle, Kind, false, &immediate);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (immediate) {
        return _KepDorvWriteMacAddressToImmediateFields(Handle, Kind, MacAddress, Index);
    }
    if (Kind == DORV_MAC_KIND_PORT) {
        return _KepDorvWritePortMacAddress(Handle, MacAddress, Index, nullptr, 0);
    }
    uint32_t first = 0;
    status = _KepDorvGetMacAddressOffset(Handle, Kind, Index, &first, nullptr, nullptr, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t words[DORV_MAC_WORDS];
    WordsOf(MacAddress, words);
    for (uint32_t k = 0; k < DORV_MAC_WORDS && status == KEP_SUCCESS; k++) {
        status = KepWriteEeprom16(Handle, first + k, words[k]);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to write Port MAC Address\n");
    }
    return status;
}

KEP_STATUS _KepDorvReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress)
{
    return KepReadMacAddressFromEepromByIndex(Handle, Kind, MacAddress, OwnIndex(Handle, Kind));
}

KEP_STATUS _KepDorvWriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress)
{
    return KepWriteMacAddressByIndex(Handle, Kind, MacAddress, OwnIndex(Handle, Kind));
}

KEP_STATUS _KepDorvWritePortMacAddress(KEP_ADAPTER_HANDLE Handle, const uint8_t *MacAddress, uint32_t Port,
                                       uint16_t *ImageWords, uint32_t WordCount)
{
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (ImageWords != nullptr) {
        status = _KepDorvWriteMacAddressToImmediateField(Handle, DORV_MAC_KIND_PORT, MacAddress, ImageWords,
                                                         WordCount);
        if (status == KEP_STATUS_NOT_SUPPORTED_IN_MODE) {
            status = KEP_SUCCESS; // the image has no such field
        }
    }
    uint32_t first = 0;
    uint32_t second = 0;
    if (status == KEP_SUCCESS) {
        status = _KepDorvGetMacAddressOffset(Handle, DORV_MAC_KIND_PORT, Port, &first, &second, ImageWords,
                                             WordCount);
    }
    if (status == KEP_SUCCESS) {
        uint16_t words[DORV_MAC_WORDS];
        WordsOf(MacAddress, words);
        uint32_t indexes[DORV_MAC_WORDS];
        WordIndexes(DORV_MAC_KIND_PORT, first, second, indexes);
        for (uint32_t k = 0; k < DORV_MAC_WORDS && status == KEP_SUCCESS; k++) {
            if (ImageWords == nullptr) {
                status = KepWriteEeprom16(Handle, indexes[k], words[k]);
            } else if (indexes[k] >= WordCount) {
                status = KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
            } else {
                ImageWords[indexes[k]] = words[k];
            }
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to write Port MAC Address\n");
        }
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}

KEP_STATUS _KepDorvWriteMacAddressToImageByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t Index,
                                                 uint16_t *ImageWords, uint32_t WordCount)
{
    if (Kind == DORV_MAC_KIND_PORT) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t first = 0;
    KEP_STATUS status = _KepDorvGetMacAddressOffset(Handle, Kind, Index, &first, nullptr, ImageWords, WordCount);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (first >= WordCount || WordCount - first < DORV_MAC_WORDS) {
        return KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
    }
    status = ReadDeviceAddress(Handle, Kind, Index, ImageWords + first);
    if (status == KEP_SUCCESS && Kind == DORV_MAC_KIND_PCIE_SERIAL) {
        uint8_t mac[DORV_MAC_BYTES];
        BytesOf(ImageWords + first, mac);
        status = _KepDorvWriteMacAddressToImmediateField(Handle, Kind, mac, ImageWords, WordCount);
        if (status == KEP_STATUS_NOT_SUPPORTED_IN_MODE) {
            status = KEP_SUCCESS;
        }
    }
    return status;
}
