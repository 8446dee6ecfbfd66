// The alternate MAC address table of MAC ids 67 and above: word 0x37 points
// (when neither 0 nor 0xFFFF) at one three-word entry per MAC address
// block. An image written to another adapter must not carry the first
// adapter's alternate addresses, so the table is blanked to 0xFFFF, in an
// image (both Shadow RAM banks) or on the device.
#include "kepdebugcategories.h"
#include "olvi_image.h"

#include "kepeeprom.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "olvi_i.h"

namespace {

constexpr uint16_t kBlank = 0xFFFF;
constexpr uint16_t kNoPointer = 0x0000;

bool PointsAtTable(uint16_t Pointer) { return Pointer != kNoPointer && Pointer != kBlank; }

} // namespace

uint32_t _KepOlviAltMacEntryCount(uint64_t MacId)
{
    if (MacId < KEP_MAC_TYPE_1G_67) {
        return 0;
    }
    return MacId <= KEP_MAC_TYPE_1G_69 ? OLVI_IMAGE_MAC_BLOCKS_MAX : 1u;
}

void _KepOlviBlankAltMacTable(uint16_t *Image, uint32_t WordCount, uint32_t Pointer, uint32_t Entries)
{
    const uint32_t words = Entries * OLVI_IMAGE_MAC_BLOCK_WORDS;
    for (uint32_t i = 0; i < words; i++) {
        const uint32_t word = Pointer + i;
        if (word < WordCount) {
            Image[word] = kBlank;
        }
    }
}

KEP_STATUS _KepOlviClearAltMacAddressesInImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    const uint32_t entries = _KepOlviAltMacEntryCount(adapter->MacType);
    if (entries == 0 || WordCount < OLVI_IMAGE_ALT_MAC_MIN_WORDS) {
        return KEP_SUCCESS;
    }
    const uint16_t pointer = Image[OLVI_IMAGE_ALT_MAC_POINTER];
    if (PointsAtTable(pointer)) {
        _KepOlviBlankAltMacTable(Image, WordCount, pointer, entries);
    }
    if (WordCount > OLVI_IMAGE_ALT_MAC_POINTER_BANK1) {
        const uint16_t bank1 = Image[OLVI_IMAGE_ALT_MAC_POINTER_BANK1];
        if (PointsAtTable(bank1)) {
            _KepOlviBlankAltMacTable(Image, WordCount, bank1 + OLVI_IMAGE_BANK1_OFFSET, entries);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviClearAltMacAddressesInEeprom(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t entries = _KepOlviAltMacEntryCount(adapter->MacType);
    if (entries == 0) {
        return KEP_SUCCESS;
    }
    uint16_t pointer = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, OLVI_IMAGE_ALT_MAC_POINTER, &pointer);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!PointsAtTable(pointer)) {
        return KEP_SUCCESS;
    }
    const uint32_t words = entries * OLVI_IMAGE_MAC_BLOCK_WORDS;
    for (uint32_t i = 0; i < words; i++) {
        status = KepWriteEeprom16(Handle, pointer + i, kBlank);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_EEPROM, "Cannot blank alternate MAC address word 0x%X: 0x%X\n", pointer + i,
                          status);
            return status;
        }
    }
    return KEP_SUCCESS;
}
