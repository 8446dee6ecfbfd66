#include "vud_shadow_ram_checksum.h"

#include "kepbytes.h"

namespace {

constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint16_t kChecksumBase = 0xBABA;
constexpr uint32_t kVpdPointerWord = 0x2F;
constexpr uint32_t kAlternatePointerWord = 0x3E;
constexpr uint32_t kSkippedAreaWords = 512;

}  // namespace

bool _VudShadowRamChecksumHolds(const uint8_t *Bytes, uint32_t Words)
{
    if (Bytes == nullptr || Words <= kChecksumWord) {
        return false;
    }
    auto word = [&](uint32_t Index) { return KepGetLe16(Bytes + 2 * Index); };
    const uint32_t vpd = word(kVpdPointerWord);
    const uint32_t alternate = word(kAlternatePointerWord);
    uint16_t sum = 0;
    for (uint32_t i = 0; i < Words; i++) {
        const bool skipped = i == kChecksumWord || (i >= vpd && i < vpd + kSkippedAreaWords) ||
                             (i >= alternate && i < alternate + kSkippedAreaWords);
        if (!skipped) {
            sum = static_cast<uint16_t>(sum + word(i));
        }
    }
    return static_cast<uint16_t>(kChecksumBase - sum) == word(kChecksumWord);
}
