// Generic detection of an EEPROM whose size is not declared: a marker word
// written at the top of a candidate size shows up at every smaller power of
// two down to the part's own size, because a smaller part wraps its
// addresses.
#include "kepeepromcrc.h"
#include "kepeeprom.h"
#include "kepos_debug.h"

namespace {

constexpr uint16_t kMarker = 0xA5A5;
constexpr uint32_t kFirstCandidate = 0x8000;
constexpr uint32_t kSmallestProbe = 32;
constexpr int kAttempts = 9;

} // namespace

KEP_STATUS _KepGenericDetectEepromSize(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t *SizeInWords)
{
    KepDebugPrint(0x50200, "Entering _KepGenericDetectEepromSize\n");
    if (Adapter == nullptr || SizeInWords == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Adapter;
    KEP_EEPROM_INFO &info = Adapter->EepromInfo;
    uint32_t candidate = kFirstCandidate;
    for (int attempt = 0; attempt < kAttempts; attempt++) {
        KepDebugPrint(0x40000, "Testing for a %d word EEPROM\n", candidate);
        // The accessors accept every index below the candidate.
        info.SizeInWords = candidate;
        const uint32_t marked = candidate - 1;
        uint16_t kept = 0;
        // A word that cannot be read is not marked: its content could not be
        // put back.
        bool markedWord = KepReadEeprom16(handle, marked, &kept) == KEP_SUCCESS;
        if (markedWord) {
            (void)KepWriteEeprom16(handle, marked, kMarker);
        }
        for (uint32_t probe = candidate; probe >= kSmallestProbe; probe /= 2) {
            uint16_t value = 0;
            (void)KepReadEeprom16(handle, probe - 1, &value);
            if (value != kMarker) {
                info.SizeInWords = 2 * probe;
                KepDebugPrint(0x40000, "Size is %d word\n", 2 * probe);
                break;
            }
        }
        // The kept word goes back to the word that was marked, also when
        // the marker did not read back there.
        // The family's word write may refuse an index beyond the record's
        // size, which already holds the size found: the candidate size
        // stays in force for the write-back.
        if (markedWord) {
            const uint32_t found = info.SizeInWords;
            info.SizeInWords = candidate;
            (void)KepWriteEeprom16(handle, marked, kept);
            info.SizeInWords = found;
        }
        if (info.SizeInWords <= candidate) {
            break;
        }
        candidate /= 2;
    }
    *SizeInWords = info.SizeInWords;
    return KEP_SUCCESS;
}
