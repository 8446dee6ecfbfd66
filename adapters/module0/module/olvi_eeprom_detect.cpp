// EEPROM detection of the 1-gigabit module: what kind of EEPROM the adapter
// carries and how large it is. The shared code's NVM initializer gives the
// stored settings; when they do not hold up (no EEPROM flagged, a bad
// checksum) or detection is forced, a trial search writes a pattern into the
// last word of each candidate type until one reads it back. An SPI part
// then takes its size from word 0x12 or from the generic wrap-around probe.
#include <algorithm>

#include "fumo_api.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepeepromcrc.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_i.h"
#include "olvi_standins.h"

namespace {

constexpr uint16_t kTrialPattern = 0xA5A5;
constexpr uint16_t kTrialPatternAlternate = 0xA5A4;
constexpr uint32_t kSettleDelayStoredMs = 10;
constexpr uint32_t kSettleDelayTrialMs = 0;
constexpr uint32_t kSharedTypeClearsBit3Above = 24;

// The size field of word 0x12: bits 15-14 read 01, bits 3-0 not all zero,
// bits 13-10 the size exponent less 6; bit 4 marks it valid on the later MACs.
constexpr uint16_t kSizeFieldMarkMask = 0xC000;
constexpr uint16_t kSizeFieldMark = 0x4000;
constexpr uint16_t kSizeFieldLowMask = 0x000F;
constexpr uint16_t kSizeFieldValid = 0x0010;
constexpr uint32_t kSizeFieldShift = 10;
constexpr uint16_t kSizeFieldMask = 0xF;
constexpr uint32_t kSizeFieldBias = 6;

// What choosing a type writes: the shared code's NVM fields and the
// adapter record's description. 0 in the opcode or page column keeps the
// field as it is.
struct TypeSettings {
    const char *Protocol;    // "Microwire" or "SPI"
    uint32_t SharedKind;
    uint16_t BitDelayUs;
    uint16_t AddressBits;
    uint16_t OpcodeBits;
    uint16_t PageSize;
    uint16_t Words;
    uint32_t RecordKind;
    bool RecordWords;        // the record's word count too (Microwire)
};

constexpr TypeSettings kTypeSettings[] = {
    // protocol, shared kind, bit delay, address bits, opcode bits, page, words, record kind, record words
    {"Microwire", FUMO_NVM_EEPROM_MICROWIRE, 50, 6, 3, 0, 64, KEP_EEPROM_KIND_MICROWIRE, true},
    {"Microwire", FUMO_NVM_EEPROM_MICROWIRE, 50, 8, 3, 0, 256, KEP_EEPROM_KIND_MICROWIRE, true},
    {"SPI", FUMO_NVM_EEPROM_SPI, 1, 16, 8, 32, 0x4000, KEP_EEPROM_KIND_SPI, false},
    {"SPI", FUMO_NVM_EEPROM_SPI, 1, 8, 0, 8, 256, KEP_EEPROM_KIND_SPI, false},
};
static_assert(sizeof(kTypeSettings) / sizeof(kTypeSettings[0]) == OLVI_EEPROM_SPI_8 + 1);

fumo_hw *HwOf(KEP_ADAPTER_STRUCTURE *Adapter) { return &_KepOlviInterface(Adapter)->Hw; }

uint32_t ReadEecd(KEP_ADAPTER_STRUCTURE *Adapter)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Adapter, OLVI_REGISTER_EECD, &value);
    return value;
}

// The MACs whose EECD carries the address-size bits 15 and 16.
bool HasEecdAddressSize(uint64_t MacId)
{
    return (MacId >= KEP_MAC_TYPE_1G_30 && MacId <= KEP_MAC_TYPE_1G_40) || MacId >= KEP_MAC_TYPE_1G_63;
}

// Whether word 0x12 of this MAC carries the SPI size field.
bool CarriesSizeField(uint64_t MacId, uint16_t Word)
{
    const bool marked = (Word & kSizeFieldMarkMask) == kSizeFieldMark && (Word & kSizeFieldLowMask) != 0;
    if (MacId == KEP_MAC_TYPE_1G_40 || MacId == KEP_MAC_TYPE_1G_63 || MacId == KEP_MAC_TYPE_1G_64 ||
        MacId > KEP_MAC_TYPE_1G_65) {
        return marked && (Word & kSizeFieldValid) != 0;
    }
    if (MacId == KEP_MAC_TYPE_1G_20) {
        return marked;
    }
    return false;
}

// The shared NVM kinds whose EEPROM is a shadow RAM in front of a flash or
// an integrated NVM: no trial writes, the size is the shared code's.
bool IsEmulatedKind(uint32_t SharedKind)
{
    return SharedKind == FUMO_NVM_FLASH_HW || SharedKind == FUMO_NVM_FLASH_SW || SharedKind == FUMO_NVM_INVM;
}
} // namespace

void _KepOlviPrepareNvmForDetection(KEP_ADAPTER_STRUCTURE *Adapter)
{
    fumo_hw *hw = HwOf(Adapter);
    (void)fumo_init_nvm_params(hw);
    if (hw->mac.type > kSharedTypeClearsBit3Above) {
        uint32_t control = 0;
        if (KepReadMacRegister32(Adapter, OLVI_REGISTER_EXTENDED_CONTROL, &control) == KEP_SUCCESS) {
            (void)KepWriteMacRegister32(Adapter, OLVI_REGISTER_EXTENDED_CONTROL,
                                        control & ~OLVI_EXTENDED_CONTROL_BIT3);
        }
    }
    hw->nvm.semaphore_delay = kSettleDelayTrialMs;
}

void _KepOlviCopyNvmSettingsToEepromInfo(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const fumo_hw *hw = HwOf(Adapter);
    KEP_EEPROM_INFO &info = Adapter->EepromInfo;
    info.SizeInWords = hw->nvm.word_size;
    info.AddressBits = hw->nvm.address_bits;
    info.PageSize = hw->nvm.page_size;
    if (hw->nvm.type == FUMO_NVM_EEPROM_MICROWIRE) {
        info.Kind = KEP_EEPROM_KIND_MICROWIRE;
    } else if (hw->nvm.type == FUMO_NVM_FLASH_HW) {
        info.Kind = KEP_EEPROM_KIND_SHADOW_RAM;
    } else {
        info.Kind = KEP_EEPROM_KIND_SPI;
    }
}

bool _KepOlviAreStoredSettingsWorkable(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepOlviAreStoredSettingsWorkable\n");
    const uint64_t macId = Adapter->MacType;
    if (macId >= KEP_MAC_TYPE_1G_20 && macId != KEP_MAC_TYPE_1G_52 && (ReadEecd(Adapter) & OLVI_EECD_PRESENT) == 0) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "HW does not believe EEPROM is present and valid. Flagging settings as "
                                         "unworkable.\n");
        return false;
    }
    _KepOlviCopyNvmSettingsToEepromInfo(Adapter);
    // The oldest MACs (up to MAC id 8) have fixed settings.
    if (macId <= KEP_MAC_TYPE_1G_8) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_EEPROM, "Verifying EEPROM checksum\n");
    if (_KepOlviIsEepromChecksumCorrect(Adapter)) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Checksum is %s\n", "Correct");
        return true;
    }
    KepDebugPrint(KEP_DEBUG_EEPROM, "Checksum is %s\n", "Incorrect");
    // The other address width may be the part's.
    fumo_hw *hw = HwOf(Adapter);
    KEP_EEPROM_INFO &info = Adapter->EepromInfo;
    if (hw->nvm.address_bits == 8) {
        hw->nvm.address_bits = 16;
        hw->nvm.page_size = 32;
    } else {
        hw->nvm.address_bits = 8;
        hw->nvm.page_size = 8;
    }
    info.AddressBits = hw->nvm.address_bits;
    info.PageSize = hw->nvm.page_size;
    KepDebugPrint(KEP_DEBUG_EEPROM, "Verifying EEPROM checksum\n");
    const bool correct = _KepOlviIsEepromChecksumCorrect(Adapter);
    KepDebugPrint(KEP_DEBUG_EEPROM, "Checksum is %s\n", correct ? "Correct" : "Incorrect");
    return correct;
}

bool _KepOlviDoesEepromAccessWork(KEP_ADAPTER_STRUCTURE *Adapter)
{
    fumo_hw *hw = HwOf(Adapter);
    const uint16_t word = static_cast<uint16_t>(hw->nvm.word_size - 1u);
    KepDebugPrint(KEP_DEBUG_ENTRY,
                  "Entering _KepOlviDoesEepromAccessWork to test EEPROM settings by trial and error\n");
    KepDebugPrint(KEP_DEBUG_EEPROM, "Reading word 0x%x from EEPROM to save it off.\n", word);
    uint16_t kept = 0;
    (void)fumo_read_nvm(hw, word, 1, &kept);
    uint16_t pattern = kept == kTrialPattern ? kTrialPatternAlternate : kTrialPattern;
    KepDebugPrint(KEP_DEBUG_EEPROM, "Writing 0x%x to word 0x%x in EEPROM\n", pattern, word);
    (void)fumo_write_nvm(hw, word, 1, &pattern);
    uint16_t readBack = 0;
    (void)fumo_read_nvm(hw, word, 1, &readBack);
    KepDebugPrint(KEP_DEBUG_EEPROM, "Read 0x%x from word 0x%x in EEPROM\n", readBack, word);
    if (readBack != pattern) {
        // The settings under test do not reach the word, so there is
        // nothing to put back with them.
        KepDebugPrint(KEP_DEBUG_EEPROM, "Current settings do not work. EEPROM detection not yet complete.\n");
        return false;
    }
    KepDebugPrint(KEP_DEBUG_EEPROM, "Current settings work. EEPROM detection succeeded\n");
    (void)fumo_write_nvm(hw, word, 1, &kept);
    return true;
}

void _KepOlviSyncEecdAddressSize(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (!HasEecdAddressSize(Adapter->MacType)) {
        return;
    }
    KepDebugPrint(KEP_DEBUG_EEPROM, "Updating the EECD register for EEPROM type\n");
    uint32_t eecd = 0;
    if (KepReadMacRegister32(Adapter, OLVI_REGISTER_EECD, &eecd) != KEP_SUCCESS) {
        return;
    }
    const uint32_t sizeBits = eecd & (OLVI_EECD_ADDRESS_8 | OLVI_EECD_ADDRESS_16);
    const uint16_t width = Adapter->EepromInfo.AddressBits;
    const uint32_t others = eecd & ~(OLVI_EECD_ADDRESS_8 | OLVI_EECD_ADDRESS_16);
    if (sizeBits == OLVI_EECD_ADDRESS_8 && width != 8) {
        (void)KepWriteMacRegister32(Adapter, OLVI_REGISTER_EECD, others | OLVI_EECD_ADDRESS_16);
    } else if (sizeBits == OLVI_EECD_ADDRESS_16 && width != 16) {
        (void)KepWriteMacRegister32(Adapter, OLVI_REGISTER_EECD, others | OLVI_EECD_ADDRESS_8);
    }
}

void _KepOlviSetEepromType(KEP_ADAPTER_STRUCTURE *Adapter, OLVI_EEPROM_TYPE Type)
{
    const TypeSettings &settings = kTypeSettings[Type];
    fumo_hw *hw = HwOf(Adapter);
    KEP_EEPROM_INFO &info = Adapter->EepromInfo;
    KepDebugPrint(KEP_DEBUG_EEPROM, "Setting %s %d bit address EEPROM\n", settings.Protocol, settings.AddressBits);
    hw->nvm.type = settings.SharedKind;
    hw->nvm.delay_usec = settings.BitDelayUs;
    hw->nvm.address_bits = settings.AddressBits;
    info.AddressBits = settings.AddressBits;
    if (settings.OpcodeBits != 0) {
        hw->nvm.opcode_bits = settings.OpcodeBits;
    }
    if (settings.PageSize != 0) {
        hw->nvm.page_size = settings.PageSize;
        info.PageSize = settings.PageSize;
    }
    hw->nvm.word_size = settings.Words;
    if (settings.RecordWords) {
        info.SizeInWords = settings.Words;
    }
    info.Kind = settings.RecordKind;
    if (settings.RecordKind == KEP_EEPROM_KIND_SPI) {
        _KepOlviSyncEecdAddressSize(Adapter);
    }
}

void _KepOlviDetermineEepromType(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KepDebugPrint(KEP_DEBUG_ENTRY,
                  "Entering _KepOlviDetermineEepromType - current EEPROM settings were not workable\n");
    const uint64_t macId = Adapter->MacType;
    if (macId == KEP_MAC_TYPE_1G_30 || macId == KEP_MAC_TYPE_1G_31) {
        _KepOlviSetEepromType(Adapter, OLVI_EEPROM_SPI_16);
    }
    if (!_KepOlviAreStoredSettingsWorkable(Adapter)) {
        bool found = false;
        if (macId < KEP_MAC_TYPE_1G_20) {
            for (OLVI_EEPROM_TYPE type : {OLVI_EEPROM_MICROWIRE_6, OLVI_EEPROM_MICROWIRE_8}) {
                _KepOlviSetEepromType(Adapter, type);
                if (_KepOlviDoesEepromAccessWork(Adapter)) {
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            _KepOlviSetEepromType(Adapter, OLVI_EEPROM_SPI_16);
            if (!_KepOlviDoesEepromAccessWork(Adapter)) {
                // The last type tried stays, whether its trial works or not.
                _KepOlviSetEepromType(Adapter, OLVI_EEPROM_SPI_8);
                (void)_KepOlviDoesEepromAccessWork(Adapter);
            }
        }
    }
    Adapter->EepromInfo.TypeDetermined = 1;
}

void _KepOlviDetectSpiEepromSize(KEP_ADAPTER_STRUCTURE *Adapter)
{
    fumo_hw *hw = HwOf(Adapter);
    KEP_EEPROM_INFO &info = Adapter->EepromInfo;
    uint16_t word = 0;
    const bool read = fumo_read_nvm(hw, OLVI_EEPROM_SIZE_WORD, 1, &word) == FUMO_SUCCESS;
    if (read && CarriesSizeField(Adapter->MacType, word)) {
        const uint32_t exponent = ((word >> kSizeFieldShift) & kSizeFieldMask) + kSizeFieldBias;
        info.SizeInWords = 1u << exponent;
        KepDebugPrint(KEP_DEBUG_EEPROM, "HEPSize different than 0000, took the EEPROM size from word 0x12\n");
    } else {
        hw->nvm.word_size = OLVI_EEPROM_MAX_WORDS;
        uint32_t words = 0;
        (void)_KepGenericDetectEepromSize(Adapter, &words);
        hw->nvm.word_size = static_cast<uint16_t>(std::min<uint32_t>(info.SizeInWords, OLVI_EEPROM_MAX_WORDS));
    }
    info.SizeInWords = std::min<uint32_t>(info.SizeInWords, OLVI_EEPROM_MAX_WORDS);
}

KEP_STATUS _KepOlviDetectAndIdEeprom(KEP_ADAPTER_HANDLE Handle, bool Forced)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepOlviDetectAndIdEeprom\n");
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr || _KepOlviInterface(adapter) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t level = 0;
    (void)KepPushDebugMaskIfEnabled(KEP_DEBUG_EEPROM, KEP_DEBUG_EEPROM | KEP_DEBUG_SHARED_CODE, &level, true);
    _KepOlviPrepareNvmForDetection(adapter);
    fumo_hw *hw = HwOf(adapter);
    KEP_EEPROM_INFO &info = adapter->EepromInfo;
    if (IsEmulatedKind(hw->nvm.type)) {
        info.Present = 1;
        info.SettingsKnown = 1;
        info.Kind = KEP_EEPROM_KIND_SHADOW_RAM;
        info.SizeInWords = hw->nvm.word_size;
        (void)fumo_validate_nvm_checksum(hw);
        KepDebugPrint(KEP_DEBUG_EEPROM, "Detected emulated eeprom type.\n");
    } else if (hw->nvm.type == FUMO_NVM_NONE || hw->nvm.type == FUMO_NVM_UNKNOWN) {
        // Unknown: the shared code has no NVM description for this MAC (its
        // generation's NVM initializer is not there), so no word it reads
        // would be the EEPROM's.
        info.Present = 0;
        info.SizeInWords = 0;
        info.Kind = KEP_EEPROM_KIND_NONE;
    } else {
        // Provisionally found: the checks below read words through the
        // access layer, which must not start another detection.
        info.Present = 1;
        info.SettingsKnown = 1;
        if (!Forced && _KepOlviAreStoredSettingsWorkable(adapter)) {
            hw->nvm.semaphore_delay = kSettleDelayStoredMs;
        } else {
            _KepOlviDetermineEepromType(adapter);
            if (info.Kind == KEP_EEPROM_KIND_SPI) {
                KepDebugPrint(KEP_DEBUG_EEPROM, "SPI EEPROM Detected\n");
                _KepOlviDetectSpiEepromSize(adapter);
            } else {
                KepDebugPrint(KEP_DEBUG_EEPROM, "Non-SPI EEPROM Detected. Skipping size detection.\n");
            }
        }
        KepDebugPrint(KEP_DEBUG_EEPROM, "EepromSize: %d\n", info.SizeInWords);
        info.Present = 1;
    }
    info.SettingsKnown = 1;
    info.SizeKnown = 1;
    info.KindKnown = 1;
    (void)KepPopDebugMaskIfEnabled(KEP_DEBUG_EEPROM, level);
    return KEP_SUCCESS;
}
