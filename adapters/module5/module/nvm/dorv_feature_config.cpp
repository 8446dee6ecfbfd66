// Feature configuration entries of a 40-gigabit NVM (pairs of a 16-bit
// feature id and a 16-bit value, four bytes each, big-endian within the
// entry), located by Shadow RAM pointer word 0x49, on the device or in an
// image.
#include <vector>

#include "device_priv_i.h"
#include "dorv_i.h"
#include "dorv_image_write.h"
#include "dorv_nvm_fields.h"
#include "dorv_shadow_ram.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"

namespace {
uint32_t ModuleStart(uint16_t Pointer)
{
    return (Pointer & DORV_POINTER_IN_4K_UNITS) != 0 ? (Pointer & DORV_POINTER_NOT_SET) * DORV_POINTER_4K_WORDS
                                                      : Pointer;
}

void EntryOf(uint16_t First, uint16_t Second, DORV_FEATURE_ENTRY *Entry)
{
    Entry->bytes[0] = static_cast<uint8_t>(First >> 8);
    Entry->bytes[1] = static_cast<uint8_t>(First);
    Entry->bytes[2] = static_cast<uint8_t>(Second >> 8);
    Entry->bytes[3] = static_cast<uint8_t>(Second);
}
// The feature configuration module of an image: its start word.
KEP_STATUS ImageModule(const uint16_t *ImageWords, uint32_t WordCount, uint32_t *Start)
{
    uint16_t pointer = WordCount > DORV_SR_FEATURE_CONFIG_POINTER ? ImageWords[DORV_SR_FEATURE_CONFIG_POINTER]
                                                                  : DORV_POINTER_NOT_SET;
    if ((pointer & DORV_POINTER_NOT_SET) == DORV_POINTER_NOT_SET) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    *Start = ModuleStart(pointer);
    return *Start >= WordCount ? KEP_STATUS_FLASH_IMAGE_BAD : KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvReadFeatureConfigFromDevice(KEP_ADAPTER_HANDLE Handle, DORV_FEATURE_ENTRY *Entries,
                                               uint32_t *Count)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint16_t pointer = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, DORV_SR_FEATURE_CONFIG_POINTER, &pointer);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((pointer & DORV_POINTER_NOT_SET) == DORV_POINTER_NOT_SET) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    uint32_t start = ModuleStart(pointer);
    uint16_t length = 0;
    if ((status = KepReadEeprom16(Handle, start, &length)) != KEP_SUCCESS) {
        return status;
    }
    uint32_t size = 0;
    if ((status = _KepDorvGetShadowRamSize(Handle, &size)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: _KepDorvGetShadowRamSize function failed\n");
        return status;
    }
    if (length > size) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: FeatureConfigLength 0x%X exceeds Shadow RAM size 0x%X\n", length,
                      size);
        *Count = 0;
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint32_t entries = length / 2u;
    if (Entries == nullptr) {
        *Count = entries;
        return KEP_SUCCESS;
    }
    if (*Count < entries) {
        *Count = entries;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::vector<uint16_t> words(length);
    if (length != 0 && (status = KepReadEepromBuffer16(Handle, start + 1u, length, words.data())) != KEP_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < entries; i++) {
        EntryOf(words[2 * i], words[2 * i + 1], &Entries[i]);
    }
    *Count = entries;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvReadFeatureConfigFromImage(KEP_ADAPTER_HANDLE, const uint16_t *ImageWords, uint32_t WordCount,
                                              DORV_FEATURE_ENTRY *Entries, uint32_t *Count)
{
    uint32_t start = 0;
    KEP_STATUS status = ImageModule(ImageWords, WordCount, &start);
    if (status != KEP_SUCCESS) {
        *Count = 0;
        return status;
    }
    uint32_t entries = ImageWords[start] / 2u;
    if (Entries == nullptr) {
        *Count = entries;
        return KEP_SUCCESS;
    }
    if (*Count < entries) {
        *Count = entries;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    for (uint32_t i = 0; i < entries; i++) {
        uint32_t word = start + 1u + 2u * i;
        if (word + 1u >= WordCount) {
            *Count = i;
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        EntryOf(ImageWords[word], ImageWords[word + 1u], &Entries[i]);
    }
    *Count = entries;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvWriteFeatureConfigToImage(KEP_ADAPTER_HANDLE, uint16_t *ImageWords, uint32_t WordCount,
                                             const DORV_FEATURE_ENTRY *Entries, uint32_t Count)
{
    uint32_t start = 0;
    KEP_STATUS status = ImageModule(ImageWords, WordCount, &start);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Count > ImageWords[start] / 2u) {
        return KEP_INVALID_PARAMETER;
    }
    ImageWords[start] = static_cast<uint16_t>(2u * Count);
    for (uint32_t i = 0; i < Count; i++) {
        uint32_t word = start + 1u + 2u * i;
        if (word + 1u >= WordCount) {
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        const uint8_t *b = Entries[i].bytes;
        ImageWords[word] = static_cast<uint16_t>(b[0] << 8 | b[1]);
        ImageWords[word + 1u] = static_cast<uint16_t>(b[2] << 8 | b[3]);
    }
    return KEP_SUCCESS;
}
