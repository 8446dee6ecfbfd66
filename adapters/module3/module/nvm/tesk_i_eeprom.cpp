// EEPROM word access and EEPROM detection of the register-driven 10-gigabit
// generations. The shared code does the hardware work through the EEPROM
// operations of tesk_hw; here are the parameter checks, the mapping of its
// results to KEP_STATUS, the adapter's EEPROM information and the detection
// of an EEPROM whose settings the hardware does not report: the stored
// settings are tried against the checksum first, then 16-bit and 8-bit SPI
// addressing by writing a test word and reading it back.
#include "tesk_i_eeprom.h"

#include <algorithm>

#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepeepromcrc.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "tesk_api.h"
#include "tesk_eeprom.h"
#include "tesk_i.h"

namespace {


// The shared-code result of a buffer write that counts as done.
constexpr int32_t kSharedBufferWriteDone = -37;

constexpr uint16_t kTrialPattern = 0xA5A5;
constexpr uint32_t kLargestEepromWords = 0x8000;
constexpr uint32_t kSmallEepromWords = 256;
constexpr uint16_t kWideAddressBits = 16;
constexpr uint16_t kNarrowAddressBits = 8;

// The size word: bits 8-11 hold log2(size in words) - 6.
constexpr uint32_t kSizeWordOffset = 0;
constexpr uint16_t kSizeCodeKeepMask = 0xF0FF;
constexpr uint32_t kSizeCodeShift = 8;
constexpr uint32_t kSizeCodeBias = 6;
constexpr uint32_t kSmallestSizedEeprom = 64;

// Words the family never lets a tool change.
constexpr uint32_t kFirstReadOnlyWord = 3;
constexpr uint32_t kLastReadOnlyWord = 15;
constexpr uint32_t kReadOnlyWord = 43;

KEP_ADAPTER_STRUCTURE *AdapterOf(KEP_ADAPTER_HANDLE Handle)
{
    return _KepTeskGetHw(Handle) != nullptr ? _KepTeskGetAdapter(Handle) : nullptr;
}

tesk_hw *HwOf(KEP_ADAPTER_STRUCTURE *Adapter) { return _KepTeskGetHw(Adapter); }

// The checksum check of the stored settings, logged with its outcome.
bool ChecksumHolds(KEP_ADAPTER_STRUCTURE *Adapter)
{
    uint16_t checksum = 0;
    const bool valid = _KepTeskCalculateEepromChecksum(Adapter, &checksum) == KEP_SUCCESS;
    KepDebugPrint(KEP_DEBUG_FLASH, "Checksum is %s\n", valid ? "Correct" : "Incorrect");
    return valid;
}

} // namespace

// ---- Word access ----------------------------------------------------------------------------

namespace {

// Resolves the shared-code handle and checks that words up to Last lie inside the EEPROM, in the
// order every word accessor reports faults: handle, caller's parameters, size, range.
KEP_STATUS CheckEepromTarget(KEP_ADAPTER_HANDLE Handle, bool ParametersValid, uint64_t Last, KEP_STATUS OutOfRange,
                             tesk_hw **Hw)
{
    *Hw = _KepTeskGetHw(Handle);
    if (*Hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!ParametersValid) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Last >= size) {
        return OutOfRange;
    }
    return KEP_SUCCESS;
}

// The last word a buffer range touches; an empty range is refused before this is looked at.
uint64_t LastWordOf(uint32_t First, uint32_t Count)
{
    return Count == 0 ? First : static_cast<uint64_t>(First) + Count - 1;
}

using BufferTransfer = int32_t (*)(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);

// One buffer read or write by the shared code, once the range is checked. The shared code answers
// TESK_SUCCESS, or AlsoDone where it has its own word for a finished transfer; anything else but
// "not implemented" is Failed.
KEP_STATUS TransferBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint32_t Count, uint16_t *Buffer,
                          BufferTransfer Transfer, int32_t AlsoDone, KEP_STATUS Failed)
{
    tesk_hw *hw = nullptr;
    const KEP_STATUS status = CheckEepromTarget(Handle, Count != 0 && Buffer != nullptr, LastWordOf(First, Count),
                                                KEP_INVALID_PARAMETER, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const int32_t result = Transfer(hw, static_cast<uint16_t>(First), static_cast<uint16_t>(Count), Buffer);
    if (result == TESK_NOT_IMPLEMENTED) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return result == TESK_SUCCESS || result == AlsoDone ? KEP_SUCCESS : Failed;
}

} // namespace

KEP_STATUS _KepTeskReadEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    tesk_hw *hw = nullptr;
    const KEP_STATUS status =
        CheckEepromTarget(Handle, Value != nullptr, Offset, KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (tesk_read_eeprom(hw, static_cast<uint16_t>(Offset), Value) != TESK_SUCCESS) {
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReadEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint32_t Count, uint16_t *Buffer)
{
    return TransferBuffer(Handle, First, Count, Buffer, tesk_read_eeprom_buffer, TESK_SUCCESS,
                          KEP_STATUS_EEPROM_READ_FAILED);
}

KEP_STATUS _KepTeskWriteEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    tesk_hw *hw = nullptr;
    const KEP_STATUS status = CheckEepromTarget(Handle, true, Offset, KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (tesk_write_eeprom(hw, static_cast<uint16_t>(Offset), Value) != TESK_SUCCESS) {
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint32_t Count, uint16_t *Buffer)
{
    return TransferBuffer(Handle, First, Count, Buffer, tesk_write_eeprom_buffer, kSharedBufferWriteDone,
                          KEP_STATUS_EEPROM_WRITE_FAILED);
}

// ---- Checksum -------------------------------------------------------------------------------

KEP_STATUS _KepTeskUpdateEepromChecksum(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskUpdateEepromChecksum to update checksum in EEPROM\n");
    return tesk_update_eeprom_checksum(hw) == TESK_SUCCESS ? KEP_SUCCESS : KEP_STATUS_EEPROM_WRITE_FAILED;
}

KEP_STATUS _KepTeskCalculateEepromChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Checksum == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return tesk_validate_eeprom_checksum(hw, Checksum) == TESK_SUCCESS ? KEP_SUCCESS : KEP_STATUS_EEPROM_IMAGE_BAD;
}

KEP_STATUS _KepTeskValidateEepromChecksum(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint16_t checksum = 0;
    return tesk_validate_eeprom_checksum(hw, &checksum) == TESK_SUCCESS ? KEP_SUCCESS : KEP_STATUS_EEPROM_READ_FAILED;
}

bool _KepTeskIsEepromChecksumValid(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    uint16_t checksum = 0;
    return hw != nullptr && tesk_validate_eeprom_checksum(hw, &checksum) == TESK_SUCCESS;
}

// ---- Size and size word ---------------------------------------------------------------------

KEP_STATUS _KepTeskGetEepromSize(KEP_ADAPTER_HANDLE Handle, uint32_t *SizeInWords)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (SizeInWords == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if ((adapter->InitFlags & TESK_INIT_EEPROM) == 0) {
        *SizeInWords = 0;
        return KEP_SUCCESS;
    }
    if (adapter->EepromInfo.SettingsKnown == 0) {
        _KepTeskFillEepromInfo(adapter);
        const uint32_t type = HwOf(adapter)->eeprom.type;
        if (type == TESK_EEPROM_TYPE_UNKNOWN || type == TESK_EEPROM_TYPE_NONE) {
            // A detection that fails leaves the information as it found
            // it: the size the caller gets says what is usable.
            (void)_KepTeskInitializeEepromSettings(adapter);
        }
    }
    *SizeInWords = adapter->EepromInfo.SizeInWords;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskComputeEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *SizeWord, const uint16_t *Image,
                                         bool UseImage)
{
    if (AdapterOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (SizeWord == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The code only means something from 64 words on; below that there is
    // no size word to compute, and word 0 is left alone.
    if (size < kSmallestSizedEeprom) {
        return KEP_STATUS_EEPROM_SIZE_INCORRECT;
    }
    uint32_t halvings = 0;
    for (uint32_t rest = size; rest > 1; rest /= 2) {
        halvings++;
    }
    const uint32_t code = halvings - kSizeCodeBias;
    uint16_t word = 0;
    if (UseImage && Image != nullptr) {
        word = Image[kSizeWordOffset];
    } else if ((status = KepReadEeprom16(Handle, kSizeWordOffset, &word)) != KEP_SUCCESS) {
        return status;
    }
    *SizeWord = static_cast<uint16_t>((word & kSizeCodeKeepMask) | ((code & 0xFu) << kSizeCodeShift));
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskCalculateEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *SizeWord)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskCalculateEepromSizeWord to calculate the EEPROM size value to be "
                               "written to the EEPROM\n");
    return _KepTeskComputeEepromSizeWord(Handle, SizeWord, nullptr, false);
}

KEP_STATUS _KepTeskUpdateEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t UseImage, bool *Changed)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->EepromInfo.Kind != KEP_EEPROM_KIND_SPI) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskUpdateEepromSizeWord to update the EEPROM size in the EEPROM\n");
    const bool withImage = UseImage != 0 && Image != nullptr;
    uint16_t computed = 0;
    KEP_STATUS status = _KepTeskComputeEepromSizeWord(Handle, &computed, Image, withImage);
    if (status != KEP_SUCCESS) {
        if (Changed != nullptr) {
            *Changed = false;
        }
        return status;
    }
    bool changed = false;
    if (withImage) {
        if (Image[kSizeWordOffset] != computed) {
            Image[kSizeWordOffset] = computed;
            changed = true;
        }
    } else {
        uint16_t current = 0;
        status = KepReadEeprom16(Handle, kSizeWordOffset, &current);
        if (status == KEP_SUCCESS && current != computed) {
            status = KepWriteEeprom16(Handle, kSizeWordOffset, computed);
            changed = status == KEP_SUCCESS;
        }
    }
    if (Changed != nullptr) {
        *Changed = changed;
    }
    return status;
}

KEP_STATUS _KepTeskVerifyEepromSizeWord(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->EepromInfo.Kind != KEP_EEPROM_KIND_SPI) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskVerifyEepromSizeWord to verify the EEPROM size is set correctly in "
                               "the EEPROM\n");
    uint16_t expected = 0;
    KEP_STATUS status = KepCalculateEepromSizeWord(Handle, &expected);
    uint16_t stored = 0;
    const KEP_STATUS read = KepReadEeprom16(Handle, kSizeWordOffset, &stored);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (read != KEP_SUCCESS) {
        return read;
    }
    return expected != stored ? KEP_STATUS_EEPROM_SIZE_INCORRECT : KEP_SUCCESS;
}

bool _KepTeskIsNvmWordReadOnly(KEP_ADAPTER_HANDLE, uint32_t Offset)
{
    return (Offset >= kFirstReadOnlyWord && Offset <= kLastReadOnlyWord) || Offset == kReadOnlyWord;
}

// ---- Detection ------------------------------------------------------------------------------

void _KepTeskFillEepromInfo(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskFillEepromInfo\n");
    const tesk_eeprom_info &shared = HwOf(Adapter)->eeprom;
    KEP_EEPROM_INFO &info = Adapter->EepromInfo;
    if (shared.type == TESK_EEPROM_TYPE_SPI) {
        info.Kind = KEP_EEPROM_KIND_SPI;
        info.Present = 1;
        info.ContentsUsable = 1;
        info.SizeInWords = shared.word_size;
        info.AddressBits = shared.address_bits;
    } else if (shared.type == TESK_EEPROM_TYPE_FLASH) {
        info.Kind = KEP_EEPROM_KIND_SHADOW_RAM;
        info.Present = 1;
        info.ContentsUsable = 1;
        info.SizeInWords = shared.word_size;
    } else {
        info.Kind = KEP_EEPROM_KIND_NONE;
        info.SizeInWords = 0;
        info.Present = 0;
        info.AddressBits = shared.address_bits;
    }
}

bool _KepTeskAreStoredSettingsWorkable(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskAreStoredSettingsWorkable\n");
    _KepTeskFillEepromInfo(Adapter);
    if (Adapter->MacType >= KEP_MAC_TYPE_10G_J47 && Adapter->EepromInfo.Kind == KEP_EEPROM_KIND_SHADOW_RAM) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Verifying EEPROM checksum\n");
    if (ChecksumHolds(Adapter)) {
        return true;
    }
    // The other addressing width; it stays whatever the second check says.
    tesk_hw *hw = HwOf(Adapter);
    const uint16_t bits = Adapter->EepromInfo.AddressBits == kNarrowAddressBits ? kWideAddressBits : kNarrowAddressBits;
    Adapter->EepromInfo.AddressBits = bits;
    hw->eeprom.address_bits = bits;
    return ChecksumHolds(Adapter);
}

void _KepTeskSetEepromMode(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t AddressBits)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskSetEepromMode\n");
    KepDebugPrint(KEP_DEBUG_FLASH, "Setting SPI %d bit address EEPROM\n", AddressBits);
    tesk_hw *hw = HwOf(Adapter);
    KEP_EEPROM_INFO &info = Adapter->EepromInfo;
    info.Kind = KEP_EEPROM_KIND_SPI;
    hw->eeprom.type = TESK_EEPROM_TYPE_SPI;
    info.AddressBits = AddressBits;
    hw->eeprom.address_bits = AddressBits;
    const uint32_t size = AddressBits == kWideAddressBits ? kLargestEepromWords : kSmallEepromWords;
    info.SizeInWords = size;
    hw->eeprom.word_size = static_cast<uint16_t>(size);
}

bool _KepTeskDoesEepromAccessWork(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskDoesEepromAccessWork to test EEPROM settingsby trial and error\n");
    tesk_hw *hw = HwOf(Adapter);
    const uint16_t word = static_cast<uint16_t>(hw->eeprom.word_size - 1u);
    uint16_t saved = 0;
    KepDebugPrint(KEP_DEBUG_FLASH, "Reading word 0x%x from EEPROM to save it off.\n", word);
    if (tesk_read_eeprom(hw, word, &saved) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read word 0x%x from EEPROM", word);
        return false;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Writing 0x%x to word 0x%x in EEPROM\n", kTrialPattern, word);
    if (tesk_write_eeprom(hw, word, kTrialPattern) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to write word 0x%x to EEPROM", word);
        return false;
    }
    uint16_t back = 0;
    const bool read = tesk_read_eeprom(hw, word, &back) == TESK_SUCCESS;
    KepDebugPrint(KEP_DEBUG_FLASH, "Read 0x%x from word 0x%x in EEPROM\n", back, word);
    if (!read || back != kTrialPattern) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Current settings do not work. EEPROM detection not yet complete.\n");
        return false;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Current settings work. EEPROM detection succeeded\n");
    if (tesk_write_eeprom(hw, word, saved) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, " ERROR: Failed to write word 0x%x to EEPROM", word);
    }
    return true;
}

void _KepTeskDetermineEepromType(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskDetermineEepromType\n");
    tesk_hw *hw = HwOf(Adapter);
    if (_KepTeskAreStoredSettingsWorkable(Adapter)) {
        if (hw->eeprom.type == TESK_EEPROM_TYPE_NONE) {
            _KepTeskSetEepromMode(Adapter, hw->eeprom.address_bits);
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "Initial settings for EEPROM addressing works, usiing %d bit addressing.\n",
                      hw->eeprom.address_bits);
        Adapter->EepromInfo.SettingsKnown = 1;
        return;
    }
    _KepTeskSetEepromMode(Adapter, kWideAddressBits);
    if (_KepTeskDoesEepromAccessWork(Adapter)) {
        Adapter->EepromInfo.SettingsKnown = 1;
        KepDebugPrint(KEP_DEBUG_FLASH, "Manually detected working 16 bit addressing mode.\n");
        return;
    }
    _KepTeskSetEepromMode(Adapter, kNarrowAddressBits);
    if (_KepTeskDoesEepromAccessWork(Adapter)) {
        Adapter->EepromInfo.SettingsKnown = 1;
        KepDebugPrint(KEP_DEBUG_FLASH, "Manually detected working 8 bit addressing mode.\n");
        return;
    }
    KepDebugPrint(KEP_DEBUG_FLASH,
                  "EEPROM addressing mode manual detection not succeeded. No working addressing mode.\n");
}

KEP_STATUS _KepTeskManuallyDetectEeprom(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskManuallyDetectEeprom\n");
    tesk_hw *hw = HwOf(adapter);
    hw->eeprom.word_size = static_cast<uint16_t>(kLargestEepromWords);
    _KepTeskDetermineEepromType(adapter);
    if (adapter->EepromInfo.SettingsKnown != 0) {
        uint32_t size = 0;
        (void)_KepGenericDetectEepromSize(adapter, &size);
        // The shared code's word count holds at most the largest part.
        hw->eeprom.word_size = static_cast<uint16_t>(std::min(size, kLargestEepromWords));
        _KepTeskFillEepromInfo(adapter);
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Unable to detect EEPROM\n");
    _KepTeskFillEepromInfo(adapter);
    return KEP_STATUS_EEPROM_IMAGE_BAD;
}

KEP_STATUS _KepTeskInitializeEepromSettings(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    tesk_hw *hw = HwOf(adapter);
    KepDebugPrint(KEP_DEBUG_FLASH, "Setting shared code EEPROM settings..\n");
    const int32_t init = tesk_init_eeprom_params(hw);
    if (init != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Failed to init EEPROM parameters, status: %d\n", init);
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    hw->eeprom.semaphore_delay = 0;
    KEP_STATUS status = KEP_SUCCESS;
    if (hw->eeprom.type == TESK_EEPROM_TYPE_NONE) {
        KepDebugPrint(KEP_DEBUG_FLASH,
                      "Manually detecting EEPROM settings because EEPROM image and EEC is invalid\n");
        status = _KepTeskManuallyDetectEeprom(adapter);
    } else {
        KepDebugPrint(KEP_DEBUG_FLASH, "Shared code settings seem to work - bypassing manual EEPROM detection.\n");
        _KepTeskFillEepromInfo(adapter);
        KepDebugPrint(KEP_DEBUG_FLASH, "Validating EEPROM settings work\n");
        if (_KepTeskAreStoredSettingsWorkable(adapter)) {
            hw->eeprom.semaphore_delay = TESK_EEPROM_SEMAPHORE_DELAY_MS;
            return KEP_SUCCESS;
        }
        if (adapter->MacType > KEP_MAC_TYPE_10G_J23) {
            return KEP_SUCCESS;
        }
        KepDebugPrint(KEP_DEBUG_FLASH,
                      "Manually detecting EEPROM settings because EEPROM image validation failed.\n");
        status = _KepTeskManuallyDetectEeprom(adapter);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Failed to manually detect EEPROM, status: %X\n", status);
    }
    return status;
}
