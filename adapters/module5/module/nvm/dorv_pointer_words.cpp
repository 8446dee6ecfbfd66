// Which Shadow RAM words of a 40-gigabit NVM are pointers: the words the
// update keeps from the device, and the words that locate flash modules.
#include <algorithm>
#include <iterator>

#include "dorv_i.h"
#include "dorv_nvm_fields.h"
#include "kepmactypes.h"

namespace {
constexpr uint32_t kPreservationRulesPointer = 0x70;
constexpr uint32_t kPreservationRulesArea = 0x71;
constexpr uint32_t kFirmwareWithAreaPointers = 0x40016; // above it, words 0x44 and 0x4D locate modules
constexpr uint32_t kAreaPointer = 0x44;

// Shadow RAM pointer words of MAC type 0x50003; other MAC types add 0x03.
constexpr uint16_t kPointerWords[] = {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                                      0x16, 0x17, 0x27, 0x28, 0x2F, 0x30, 0x31, 0x37, 0x38, 0x3A, 0x3B, 0x3C,
                                      0x40, 0x42, 0x44, 0x46, 0x48, 0x49, 0x4D, 0x4E};
// Flash module pointers of MAC type 0x50003; other MAC types add 0x03.
constexpr uint16_t kModulePointers[] = {0x04, 0x05, 0x09, 0x0B, 0x0C, 0x0E, 0x0F,
                                        0x3D, 0x40, 0x42, 0x44, 0x46, 0x4D};
constexpr uint16_t kExtraWord = 0x03;

template <size_t N> bool InList(const uint16_t (&List)[N], uint32_t Word)
{
    return std::find(std::begin(List), std::end(List), Word) != std::end(List);
}

bool IsPreservationRulesWord(uint32_t Word)
{
    return Word == kPreservationRulesPointer || Word == kPreservationRulesArea;
}

bool PreservationRulesSupported(KEP_ADAPTER_HANDLE Handle)
{
    bool supported = false;
    return _KepDorvIsPreservationRulesModuleSupported(Handle, &supported) == KEP_SUCCESS && supported;
}
} // namespace

bool _KepDorvIsShadowRamPointerWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word)
{
    uint64_t macType = _KepDorvAdapter(Handle)->MacType;
    bool family = macType == KEP_MAC_TYPE_40G_GENERATION_1 || macType == KEP_MAC_TYPE_40G_GENERATION_2;
    if (family && IsPreservationRulesWord(Word)) {
        return PreservationRulesSupported(Handle);
    }
    if (macType != KEP_MAC_TYPE_40G_GENERATION_2 && Word == kExtraWord) {
        return true;
    }
    return InList(kPointerWords, Word);
}

bool _KepDorvIsFlashModulePointer(KEP_ADAPTER_HANDLE Handle, uint32_t FirmwareVersion, uint32_t Word)
{
    uint64_t macType = _KepDorvAdapter(Handle)->MacType;
    bool family = macType == KEP_MAC_TYPE_40G_GENERATION_1 || macType == KEP_MAC_TYPE_40G_GENERATION_2;
    if (family && IsPreservationRulesWord(Word)) {
        return PreservationRulesSupported(Handle);
    }
    if (macType == KEP_MAC_TYPE_40G_GENERATION_2) {
        return InList(kModulePointers, Word);
    }
    if (macType == KEP_MAC_TYPE_40G_GENERATION_1 && (Word == kAreaPointer || Word == DORV_SR_METADATA_POINTER)) {
        return FirmwareVersion > kFirmwareWithAreaPointers;
    }
    return Word == kExtraWord || InList(kModulePointers, Word);
}
