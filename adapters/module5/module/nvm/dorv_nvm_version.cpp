// NVM version, NVM map version and structure word of a 40-gigabit NVM, on
// the device or in an image, and the word source both read through.
#include <cstdio>

#include "dorv_i.h"
#include "dorv_nvm_fields.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepeeprom.h"

namespace {
struct VersionWords {
    uint16_t version = 0;
    uint16_t map = 0;
    uint16_t extLow = 0;
    uint16_t extHigh = 0;
};

KEP_STATUS ReadVersionWords(KEP_ADAPTER_HANDLE Handle, const uint16_t *ImageWords, uint32_t WordCount,
                            VersionWords *Words)
{
    KEP_STATUS status = _KepDorvReadNvmWord(Handle, DORV_SR_NVM_VERSION, &Words->version, ImageWords, WordCount);
    if (status == KEP_SUCCESS) {
        status = _KepDorvReadNvmWord(Handle, DORV_SR_MAP_VERSION, &Words->map, ImageWords, WordCount);
    }
    if (status == KEP_SUCCESS && Words->map == DORV_MAP_VERSION_EXTENDED) {
        status = _KepDorvReadNvmWord(Handle, DORV_SR_MAP_VERSION_EXT_HIGH, &Words->extHigh, ImageWords, WordCount);
        if (status == KEP_SUCCESS) {
            status = _KepDorvReadNvmWord(Handle, DORV_SR_MAP_VERSION_EXT_LOW, &Words->extLow, ImageWords, WordCount);
        }
    }
    return status;
}

void FormatVersion(const VersionWords &Words, char *Text)
{
    uint32_t map = _KepDorvMapVersionFromWords(Words.map, Words.extLow, Words.extHigh);
    std::snprintf(Text, DORV_NVM_VERSION_TEXT_SIZE, "%.1X.%02X MAP%.1X.%02X", (Words.version >> 12) & 0xFu,
                  Words.version & 0xFFu, (map >> 20) & 0xFu, map & 0xFFFFu);
}
} // namespace

KEP_STATUS _KepDorvReadNvmWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value, const uint16_t *ImageWords,
                               uint32_t WordCount)
{
    if (ImageWords != nullptr) {
        if (Word >= WordCount) {
            return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
        }
        *Value = ImageWords[Word];
        return KEP_SUCCESS;
    }
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw != nullptr && hw->nvm.blank_nvm_mode) {
        return _KepDorvBlankFlashReadShadowRamWord(Handle, Word, Value);
    }
    return KepReadEeprom16(Handle, Word, Value);
}

uint32_t _KepDorvMapVersionFromWords(uint16_t Word29, uint16_t Word21, uint16_t Word22)
{
    if (Word29 == DORV_MAP_VERSION_EXTENDED) {
        return Word21 + (static_cast<uint32_t>(Word22 & 0xFFu) << 20);
    }
    return (Word29 & 0xFFu) | (static_cast<uint32_t>((Word29 >> 12) & 0xFu) << 20);
}

KEP_STATUS _KepDorvGetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Text)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    VersionWords words;
    KEP_STATUS status = ReadVersionWords(Handle, nullptr, 0, &words);
    if (status == KEP_SUCCESS) {
        FormatVersion(words, Text);
    }
    return status;
}

KEP_STATUS _KepDorvGetNvmVersionStringFromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount,
                                                char *Text)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (ImageWords == nullptr || Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    VersionWords words;
    KEP_STATUS status = ReadVersionWords(Handle, ImageWords, WordCount, &words);
    if (status == KEP_SUCCESS) {
        FormatVersion(words, Text);
    }
    return status;
}

KEP_STATUS _KepDorvGetNvmMapVersion(KEP_ADAPTER_HANDLE Handle, uint32_t *MapVersion, uint16_t *StructureWord,
                                    const uint16_t *ImageWords, uint32_t WordCount)
{
    if (MapVersion == nullptr && StructureWord == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR %s: invalid input parameter\n", __func__);
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (MapVersion != nullptr) {
        uint16_t map = 0;
        uint16_t low = 0;
        uint16_t high = 0;
        status = _KepDorvReadNvmWord(Handle, DORV_SR_MAP_VERSION, &map, ImageWords, WordCount);
        if (status == KEP_SUCCESS && map == DORV_MAP_VERSION_NONE) {
            status = KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
        }
        if (status == KEP_SUCCESS && map == DORV_MAP_VERSION_EXTENDED) {
            status = _KepDorvReadNvmWord(Handle, DORV_SR_MAP_VERSION_EXT_HIGH, &high, ImageWords, WordCount);
            if (status == KEP_SUCCESS) {
                status = _KepDorvReadNvmWord(Handle, DORV_SR_MAP_VERSION_EXT_LOW, &low, ImageWords, WordCount);
            }
        }
        if (status == KEP_SUCCESS) {
            *MapVersion = _KepDorvMapVersionFromWords(map, low, high);
        }
    }
    if (status == KEP_SUCCESS && StructureWord != nullptr) {
        uint16_t word = 0;
        status = _KepDorvReadNvmWord(Handle, DORV_SR_STRUCTURE_WORD, &word, ImageWords, WordCount);
        if (status == KEP_SUCCESS) {
            *StructureWord = word == 0xFFFFu ? 0 : word;
        }
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to read recognize NVM map version\n");
    }
    return status;
}
