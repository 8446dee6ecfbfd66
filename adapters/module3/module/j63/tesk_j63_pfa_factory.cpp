// The J63 Factory Settings area: the lookup of a TLV in its PFA (after the
// area's 16-word header) and the firmware's save of the running settings
// into it.
#include <algorithm>
#include <vector>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_hold.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_shadow_ram_write.h"

namespace {

constexpr uint16_t kPointerUnsetMask = 0x7FFFu;
constexpr uint32_t kWordsPerUnit = TESK_SR_4K_UNIT / 2u;
// The longest TLV walk a PFA block allows (its counts are 16-bit).
constexpr uint32_t kLongestWalk = 0xFFFFu;

bool PointerIsSet(uint16_t Pointer) { return Pointer != 0 && (Pointer & kPointerUnsetMask) != kPointerUnsetMask; }

// The area's word offset in the flash.
uint32_t PointerWords(uint16_t Pointer)
{
    return (Pointer & TESK_SR_PTR_4K_UNITS) != 0 ? (Pointer & TESK_SR_PTR_VALUE_MASK) * kWordsPerUnit : Pointer;
}

} // namespace

KEP_STATUS _KepJ63GetFactorySettingsTlvOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint32_t *Offset)
{
    if (Offset == nullptr || _KepTeskGetHw(Handle) == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    TeskJ63Hold hold(Handle, false, "ERROR: Could not acquire Tools ACI.\n");
    if (hold.Status() != KEP_SUCCESS) {
        if (hold.ToolsHeld()) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to acquire flash ownership.\n");
        }
        return hold.Status();
    }
    uint16_t pointer = 0;
    KEP_STATUS status = _KepJ63ReadSrWord(Handle, TESK_J63_SR_FACTORY_SETTINGS_POINTER, &pointer, nullptr, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Can't read offset of Factory Settings.\n");
        return status;
    }
    if (!PointerIsSet(pointer)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Factory Settings pointer is not set.\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint16_t sizeWord = 0;
    status = _KepJ63ReadSrWord(Handle, TESK_J63_SR_FACTORY_SETTINGS_SIZE, &sizeWord, nullptr, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Can't read size of Factory Settings.\n");
        return status;
    }
    const uint32_t units = sizeWord & TESK_J63_FACTORY_SETTINGS_SIZE_MASK;
    if (units == 0 || units == TESK_J63_FACTORY_SETTINGS_SIZE_MASK) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Factory Settings size is not set.\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    const uint32_t start = PointerWords(pointer);
    std::vector<uint16_t> words(units * kWordsPerUnit, 0);
    status = _KepJ63ReadFlashBuffer(Handle, 2u * start, words.data(), units * TESK_SR_4K_UNIT);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t walk =
        std::min(static_cast<uint32_t>(words.size()) - TESK_J63_FACTORY_SETTINGS_HEADER_WORDS, kLongestWalk);
    uint32_t offset = 0;
    status = _KepJ63FindPfaSubmoduleOffsetInBuffer(Handle, static_cast<uint16_t>(Type),
                                                   words.data() + TESK_J63_FACTORY_SETTINGS_HEADER_WORDS,
                                                   static_cast<uint16_t>(walk), &offset);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: In PFA of Factory Settings there is no TLV with id: 0x%X.\n", Type);
        return status;
    }
    *Offset = start + offset + TESK_J63_FACTORY_SETTINGS_HEADER_WORDS;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63SaveFactorySettings(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    TeskJ63Hold hold(Handle, true);
    if (hold.Status() != KEP_SUCCESS) {
        return hold.Status();
    }
    if (tesk_nvm_save_factory_settings(hw) != 0) {
        return KEP_STATUS_ADMINQ_SEND_FAILED;
    }
    return KEP_SUCCESS;
}
