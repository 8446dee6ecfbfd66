// EEPROM word access of the 1-gigabit module: the size query that runs
// detection once, single-word and buffer reads and writes through the
// shared code, the 0xBABA checksum, the SPI size word, the firmware-assisted
// write of the locked word 0x12, the erase, the re-read request and the
// register-based word read.
#include "fumo_api.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_i.h"
#include "olvi_standins.h"

const uint16_t _KepOlviWord12PatchWords[OLVI_EEPROM_PATCH_WORDS] = {
    0x0078, 0x00AD, 0x0040, 0x0001, 0x0811, 0x080B, 0x3006, 0x0101, 0x3E04, 0x100E, 0xFE14, 0x619F,
    0x3E80, 0x2FDC, 0x3000, 0x2FAF, 0xFFFE, 0x402D, 0xFE12, 0x601F, 0x5B80, 0x2FAF, 0xFFFC, 0x402D,
    0xFE3F, 0x601F, 0x5A00, 0x2FAF, 0x89FE, 0x080D, 0x7A10, 0x67E0, 0x89FC, 0x082D, 0x0381, 0x2000,
    0x7C00, 0x6040, 0xC3FF, 0xFFFF, 0xFC00, 0x6000, 0x3C00, 0x0000, 0x0400, 0x6800, 0x1000, 0x1820,
    0x81FC, 0x108D, 0xFE12, 0x601F, 0x6180, 0x2FAF, 0x4780, 0x2FAF, 0xFE14, 0x619F, 0x7500, 0x27DC,
    0x4E49, 0x0249, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
};

namespace {

constexpr uint32_t kAccessSettleUs = 100;
constexpr uint32_t kPatchStartUs = 500;
constexpr uint32_t kPatchPolls = 100;
constexpr uint32_t kPatchPollMs = 20;
constexpr uint32_t kRereadWaitMs = 100;
constexpr uint16_t kErasedWord = 0xFFFF;

// Words the checksum update sets on the LOM MACs before it sums.
constexpr uint16_t kLomLateWord = 0x03;
constexpr uint16_t kLomLateBit = 0x0001;
constexpr uint16_t kLomEarlyWord = 0x19;
constexpr uint16_t kLomEarlyBit = 0x0040;

// The flash-backed NVM of MAC id 31: words that must agree with the flash part.
constexpr uint16_t kQ39OpcodeWord = 0x11;
constexpr uint16_t kQ39HardwareIdWord = 0x15;
constexpr uint16_t kQ39SectorSizeMask = 0x000C;
constexpr uint16_t kQ39SectorSize256 = 0x0000;
constexpr uint16_t kQ39SectorSize4K = 0x0004;
constexpr uint32_t kSector256 = 256;
constexpr uint32_t kSector4K = 4096;
constexpr uint16_t kQ39FlopFromNvm = 0x0080;
constexpr uint16_t kQ39HardwareNvmId = 0x0080;

// Size-word fields by MAC.
constexpr uint32_t kSizeShiftQ38 = 8;       // bits 11-8 on MAC ids 30 and 31
constexpr uint16_t kSizeMaskQ38 = 0xF;
constexpr uint32_t kSizeShiftOld = 10;      // bits 12-10 below MAC id 20
constexpr uint16_t kSizeMaskOld = 0x7;
constexpr uint16_t kAddress16Old = 0x0200;  // bit 9 below MAC id 20
constexpr uint32_t kSizeShift = 10;         // bits 13-10 otherwise
constexpr uint16_t kSizeMask = 0xF;

struct Context {
    KEP_ADAPTER_STRUCTURE *Adapter;
    fumo_hw *Hw;
};

// The adapter and its shared-code record, or false for a handle that is
// not a registered, initialized 1-gigabit adapter.
bool Resolve(KEP_ADAPTER_HANDLE Handle, Context *Out)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return false;
    }
    *Out = {adapter, &interface->Hw};
    return true;
}

uint32_t ReadRegister(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Adapter, Offset, &value);
    return value;
}

void SetRegisterBits(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint32_t Bits)
{
    uint32_t value = 0;
    if (KepReadMacRegister32(Adapter, Offset, &value) == KEP_SUCCESS) {
        (void)KepWriteMacRegister32(Adapter, Offset, value | Bits);
    }
}

// The two LOM device IDs without a flash window: their EEPROM is detected
// without mapping the flash first.
constexpr uint16_t kLomWithoutFlashWindow[] = {0x1E26, 0x10F5};

bool MapsFlashBeforeDetection(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (!OlviIsLom(Adapter->MacType)) {
        return false;
    }
    for (uint16_t id : kLomWithoutFlashWindow) {
        if (id == Adapter->DeviceId) {
            return false;
        }
    }
    return true;
}

// Sets Bits in a word (read, OR, write back).
KEP_STATUS SetWordBits(KEP_ADAPTER_HANDLE Handle, uint16_t Word, uint16_t Bits)
{
    uint16_t value = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, Word, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return KepWriteEeprom16(Handle, Word, static_cast<uint16_t>(value | Bits));
}

// The corrections of MAC id 31's flash-backed NVM before its checksum.
void FixQ39FlashWords(KEP_ADAPTER_HANDLE Handle, const KEP_ADAPTER_STRUCTURE *Adapter)
{
    KepDebugPrint(KEP_DEBUG_EEPROM, "Checking and updating Q39 flash OpCodes\n");
    KEP_FLASH_INFO flash = {};
    (void)KepGetFlashInfo(Handle, &flash);
    if (Adapter->EepromInfo.Kind != KEP_EEPROM_KIND_SHADOW_RAM) {
        return;
    }
    uint16_t word = 0;
    if (KepReadEeprom16(Handle, kQ39OpcodeWord, &word) == KEP_SUCCESS && (word >> 8) != flash.SmallSectorEraseOpcode) {
        word = static_cast<uint16_t>((word & 0x00FF) | (flash.SmallSectorEraseOpcode << 8));
        (void)KepWriteEeprom16(Handle, kQ39OpcodeWord, word);
        KepDebugPrint(KEP_DEBUG_EEPROM, "  Fixing word 11h, was incorrect sector erase opcode.\n");
    }
    if (KepReadEeprom16(Handle, OLVI_EEPROM_SIZE_WORD, &word) == KEP_SUCCESS) {
        uint16_t wanted = word & kQ39SectorSizeMask;
        if (flash.SmallSectorSize == kSector256) {
            wanted = kQ39SectorSize256;
        } else if (flash.SmallSectorSize == kSector4K) {
            wanted = kQ39SectorSize4K;
        }
        if ((word & kQ39SectorSizeMask) != wanted) {
            word = static_cast<uint16_t>((word & ~kQ39SectorSizeMask) | wanted);
            (void)KepWriteEeprom16(Handle, OLVI_EEPROM_SIZE_WORD, word);
            KepDebugPrint(KEP_DEBUG_EEPROM, "  Fixing word 12h, was incorrect sector erase size.\n");
        }
        if ((word & kQ39FlopFromNvm) == 0) {
            word = static_cast<uint16_t>(word | kQ39FlopFromNvm);
            (void)KepWriteEeprom16(Handle, OLVI_EEPROM_SIZE_WORD, word);
            KepDebugPrint(KEP_DEBUG_EEPROM, "  Fixing word 12h, setting FLOP loaded from NVM.\n");
        }
    }
    if (KepReadEeprom16(Handle, kQ39HardwareIdWord, &word) == KEP_SUCCESS && (word & kQ39HardwareNvmId) != 0) {
        (void)KepWriteEeprom16(Handle, kQ39HardwareIdWord, static_cast<uint16_t>(word & ~kQ39HardwareNvmId));
        KepDebugPrint(KEP_DEBUG_EEPROM, "  Fixing word 15h, disabling HW NVM ID.\n");
    }
}

uint16_t SizeWordIndex(uint64_t MacId)
{
    return MacId == KEP_MAC_TYPE_1G_30 || MacId == KEP_MAC_TYPE_1G_31 ? OLVI_EEPROM_SIZE_WORD_Q38
                                                                       : OLVI_EEPROM_SIZE_WORD;
}

uint16_t Field(uint32_t Value, uint16_t Mask, uint32_t Shift) { return static_cast<uint16_t>((Value & Mask) << Shift); }

// The size word the EEPROM's size asks for (Composed false, nothing
// written, when the EEPROM is not SPI). The current word comes from the
// image when it holds it, else from the EEPROM.
KEP_STATUS _KepOlviComputeEepromSizeWord(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, uint32_t ImageWords,
                                         uint16_t *SizeWord, bool *Composed)
{
    *Composed = false;
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = context.Adapter;
    if (adapter->EepromInfo.Kind != KEP_EEPROM_KIND_SPI) {
        return KEP_SUCCESS;
    }
    (void)_KepOlviDetectAndIdEeprom(Handle, true);
    uint32_t words = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &words);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t n = 0;
    while (n < 31 && (2u << n) <= words) {
        n++;
    }
    const uint16_t index = SizeWordIndex(adapter->MacType);
    uint16_t current = 0;
    if (Image != nullptr && index < ImageWords) {
        current = Image[index];
    } else if ((status = KepReadEeprom16(Handle, index, &current)) != KEP_SUCCESS) {
        return status;
    }
    const uint64_t macId = adapter->MacType;
    uint16_t value = 0;
    if (macId == KEP_MAC_TYPE_1G_30 || macId == KEP_MAC_TYPE_1G_31) {
        const uint32_t size = n >= 6 ? n - 6 : 0;
        value = static_cast<uint16_t>((current & ~Field(kSizeMaskQ38, kSizeMaskQ38, kSizeShiftQ38)) |
                                      Field(size, kSizeMaskQ38, kSizeShiftQ38));
    } else if (macId < KEP_MAC_TYPE_1G_20) {
        const uint32_t size = n > 7 ? n - 7 : 0;
        value = static_cast<uint16_t>((current & ~(Field(kSizeMaskOld, kSizeMaskOld, kSizeShiftOld) | kAddress16Old)) |
                                      Field(size, kSizeMaskOld, kSizeShiftOld));
        if (adapter->EepromInfo.AddressBits == 16) {
            value = static_cast<uint16_t>(value | kAddress16Old);
        }
    } else {
        const uint32_t size = n >= 6 ? n - 6 : 0;
        value = static_cast<uint16_t>((current & ~Field(kSizeMask, kSizeMask, kSizeShift)) |
                                      Field(size, kSizeMask, kSizeShift));
    }
    *SizeWord = value;
    *Composed = true;
    return KEP_SUCCESS;
}

void SetChanged(bool *Changed, bool Value)
{
    if (Changed != nullptr) {
        *Changed = Value;
    }
}
} // namespace

// ---- Size and detection ------------------------------------------------------------------

KEP_STATUS _KepOlviGetEepromSize(KEP_ADAPTER_HANDLE Handle, uint32_t *SizeInWords)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (SizeInWords == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = context.Adapter;
    if ((adapter->InitFlags & OLVI_INIT_NVM) == 0) {
        *SizeInWords = 0;
        return KEP_SUCCESS;
    }
    if (adapter->EepromInfo.SettingsKnown == 0) {
        uint32_t level = 0;
        (void)KepPushDebugMaskIfEnabled(KEP_DEBUG_EEPROM, KEP_DEBUG_EEPROM | KEP_DEBUG_SHARED_CODE, &level, true);
        if (MapsFlashBeforeDetection(adapter)) {
            (void)_KepOlviMapAndIdFlash(Handle);
        }
        (void)_KepOlviDetectAndIdEeprom(Handle, false);
        (void)KepPopDebugMaskIfEnabled(KEP_DEBUG_EEPROM, level);
    }
    *SizeInWords = adapter->EepromInfo.SizeInWords;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviManuallyDetectEeprom(KEP_ADAPTER_HANDLE Handle)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)_KepOlviDetectAndIdEeprom(Handle, true);
    return KEP_SUCCESS;
}

// ---- Words -------------------------------------------------------------------------------

namespace {

// The word index of a single-word access must lie inside the EEPROM.
KEP_STATUS CheckWordIndex(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset)
{
    uint32_t words = 0;
    const KEP_STATUS status = KepGetEepromSize(Handle, &words);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed to get EEPROM size\n");
        return status;
    }
    if (WordOffset >= words) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Provided WordIndex exceeds the EEPROM size\n");
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepOlviReadEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t *Value)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint64_t macId = context.Adapter->MacType;
    if (macId >= KEP_MAC_TYPE_1G_67 && macId <= KEP_MAC_TYPE_1G_69) {
        SetRegisterBits(context.Adapter, OLVI_REGISTER_EECD, OLVI_EECD_ACCESS_CLEAR);
    }
    KEP_STATUS status = CheckWordIndex(Handle, WordOffset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t word = 0;
    const int32_t result = fumo_read_nvm(context.Hw, static_cast<uint16_t>(WordOffset), 1, &word);
    if (result != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed to read EEPROM at offset 0x%X, read status %d\n", WordOffset,
                      result);
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    *Value = word;
    KepDelayMicroseconds(kAccessSettleUs);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviReadEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t FirstWord, uint32_t WordCount,
                                      uint16_t *Buffer)
{
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t words = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &words);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (FirstWord >= words) {
        return KEP_INVALID_PARAMETER;
    }
    // Up to the requested count or the end of the EEPROM, whichever is first.
    for (uint32_t i = 0; i < WordCount && FirstWord + i < words; i++) {
        if ((status = _KepOlviReadEeprom16(Handle, FirstWord + i, &Buffer[i])) != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWriteEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t Value)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (context.Adapter->MacType == KEP_MAC_TYPE_1G_67) {
        SetRegisterBits(context.Adapter, OLVI_REGISTER_EECD, OLVI_EECD_ACCESS_CLEAR);
    }
    KEP_STATUS status = CheckWordIndex(Handle, WordOffset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint16_t offset = static_cast<uint16_t>(WordOffset);
    uint16_t word = Value;
    const int32_t result = fumo_write_nvm(context.Hw, offset, 1, &word);
    if (result != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed to write EEPROM at offset 0x%X, write status %d\n", WordOffset,
                      result);
        status = KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    // The read after the write lets the part finish before the next access.
    uint16_t back = 0;
    (void)fumo_read_nvm(context.Hw, offset, 1, &back);
    KepDelayMicroseconds(kAccessSettleUs);
    return status;
}

// ---- Checksum ------------------------------------------------------------------------------

KEP_STATUS _KepOlviCalculateEepromChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Checksum == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t sum = 0;
    for (uint32_t word = 0; word < OLVI_EEPROM_CHECKSUM_WORD; word++) {
        uint16_t value = 0;
        (void)KepReadEeprom16(Handle, word, &value);
        sum = static_cast<uint16_t>(sum + value);
    }
    *Checksum = static_cast<uint16_t>(OLVI_EEPROM_CHECKSUM_SUM - sum);
    return KEP_SUCCESS;
}

bool _KepOlviIsEepromChecksumCorrect(KEP_ADAPTER_HANDLE Handle)
{
    uint16_t calculated = 0;
    uint16_t stored = 0;
    return _KepOlviCalculateEepromChecksum(Handle, &calculated) == KEP_SUCCESS &&
           KepReadEeprom16(Handle, OLVI_EEPROM_CHECKSUM_WORD, &stored) == KEP_SUCCESS && calculated == stored;
}

KEP_STATUS _KepOlviValidateEepromChecksum(KEP_ADAPTER_HANDLE Handle)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // Without an NVM description the shared code's check is the no-op of
    // its default table, which would call any EEPROM valid.
    if (context.Hw->nvm.type == FUMO_NVM_UNKNOWN) {
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    return fumo_validate_nvm_checksum(context.Hw) == FUMO_SUCCESS ? KEP_SUCCESS : KEP_STATUS_EEPROM_READ_FAILED;
}

bool _KepOlviIsFlashNvmDevice(KEP_ADAPTER_HANDLE Handle)
{
    Context context;
    return Resolve(Handle, &context) && context.Hw->nvm.type == FUMO_NVM_FLASH_HW;
}

bool _KepOlviIsEepromValid(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepOlviIsEepromValid\n");
    Context context;
    if (!Resolve(Handle, &context)) {
        return false;
    }
    const uint64_t macId = context.Adapter->MacType;
    if ((macId == KEP_MAC_TYPE_1G_30 || macId == KEP_MAC_TYPE_1G_31) && _KepOlviIsFlashNvmDevice(Handle)) {
        return (ReadRegister(context.Adapter, OLVI_REGISTER_EECD) & OLVI_EECD_PRESENT) != 0;
    }
    KepDebugPrint(KEP_DEBUG_EEPROM, "Validating EEPROM checksum\n");
    return _KepOlviIsEepromChecksumCorrect(Handle);
}

KEP_STATUS _KepOlviUpdateEepromChecksum(KEP_ADAPTER_HANDLE Handle)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (context.Hw->nvm.type == FUMO_NVM_UNKNOWN) {
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    const uint64_t macId = context.Adapter->MacType;
    if (macId >= KEP_MAC_TYPE_1G_55 && macId <= KEP_MAC_TYPE_1G_62) {
        (void)SetWordBits(Handle, kLomLateWord, kLomLateBit);
    } else if (macId >= KEP_MAC_TYPE_1G_50 && macId <= KEP_MAC_TYPE_1G_54) {
        (void)SetWordBits(Handle, kLomEarlyWord, kLomEarlyBit);
    }
    if (macId == KEP_MAC_TYPE_1G_31) {
        FixQ39FlashWords(Handle, context.Adapter);
    }
    const int32_t result = fumo_update_nvm_checksum(context.Hw);
    uint16_t first = 0;
    (void)fumo_read_nvm(context.Hw, 0, 1, &first);
    return result != FUMO_SUCCESS ? KEP_STATUS_EEPROM_WRITE_FAILED : KEP_SUCCESS;
}

// ---- Size word -------------------------------------------------------------------------------

KEP_STATUS _KepOlviCalculateEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *SizeWord)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (SizeWord == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    bool composed = false;
    return _KepOlviComputeEepromSizeWord(Handle, nullptr, 0, SizeWord, &composed);
}

KEP_STATUS _KepOlviVerifyEepromSizeWord(KEP_ADAPTER_HANDLE Handle)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t eecd = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, OLVI_REGISTER_EECD, &eecd);
    if (status != KEP_SUCCESS || (eecd & OLVI_EECD_SIZE_WORD_CHECK) == 0) {
        return status;
    }
    uint16_t computed = 0;
    bool composed = false;
    if ((status = _KepOlviComputeEepromSizeWord(Handle, nullptr, 0, &computed, &composed)) != KEP_SUCCESS || !composed) {
        return status;
    }
    uint16_t stored = 0;
    if ((status = KepReadEeprom16(Handle, OLVI_EEPROM_SIZE_WORD, &stored)) != KEP_SUCCESS) {
        return status;
    }
    return stored != computed ? KEP_STATUS_EEPROM_SIZE_INCORRECT : KEP_SUCCESS;
}

KEP_STATUS _KepOlviUpdateEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords, bool *Changed)
{
    SetChanged(Changed, false);
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = context.Adapter;
    if (adapter->EepromInfo.Kind != KEP_EEPROM_KIND_SPI) {
        return KEP_SUCCESS;
    }
    uint16_t value = 0;
    bool composed = false;
    KEP_STATUS status = _KepOlviComputeEepromSizeWord(Handle, Image, ImageWords, &value, &composed);
    if (status != KEP_SUCCESS || !composed) {
        return status;
    }
    const uint16_t index = SizeWordIndex(adapter->MacType);
    if (Image != nullptr && index < ImageWords) {
        if (Image[index] != value) {
            KepDebugPrint(KEP_DEBUG_EEPROM, "Word 12h = 0x%04x. Need to write 0x%04x\n", Image[index], value);
            Image[index] = value;
            SetChanged(Changed, true);
        }
        return KEP_SUCCESS;
    }
    uint16_t current = 0;
    if ((status = KepReadEeprom16(Handle, index, &current)) != KEP_SUCCESS) {
        return status;
    }
    if (current == value) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_EEPROM, "Word 12h = 0x%04x. Need to write 0x%04x\n", current, value);
    status = adapter->MacType == KEP_MAC_TYPE_1G_20
                 ? _KepOlviWriteWord12WithFirmwarePatch(Handle, value, adapter->EepromInfo.SizeInWords)
                 : KepWriteEeprom16(Handle, index, value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    SetChanged(Changed, true);
    return KEP_SUCCESS;
}

// ---- Word 0x12 and erase ---------------------------------------------------------------------

bool _KepOlviIsEepromWord12Locked(KEP_ADAPTER_HANDLE Handle)
{
    Context context;
    if (!Resolve(Handle, &context) || context.Adapter->MacType != KEP_MAC_TYPE_1G_20) {
        return false;
    }
    return (ReadRegister(context.Adapter, OLVI_REGISTER_EECD) & OLVI_EECD_PRESENT) != 0;
}

KEP_STATUS _KepOlviWriteWord12WithFirmwarePatch(KEP_ADAPTER_HANDLE Handle, uint16_t Value, uint32_t EepromWords)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = context.Adapter;
    uint16_t current = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, OLVI_EEPROM_SIZE_WORD, &current);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (current == Value) {
        return KEP_SUCCESS;
    }
    // Only MAC id 20's firmware locks the word (and runs the patch); any
    // other MAC's EECD bit 8 just says that an EEPROM is there.
    if (!_KepOlviIsEepromWord12Locked(Handle)) {
        return KepWriteEeprom16(Handle, OLVI_EEPROM_SIZE_WORD, Value);
    }
    KepDebugPrint(KEP_DEBUG_EEPROM, "Word 12h is locked, must unlock\n");
    if (EepromWords < OLVI_EEPROM_PATCH_MIN_WORDS) {
        KepDebugPrint(KEP_DEBUG_EEPROM,
                      "Cannot update word 12h with FW patch because EEPROM is not large enough to write patch data. "
                      "Size = %d words\n",
                      EepromWords);
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    // The patch area's words are held here and go back once the firmware
    // has applied the patch; a failure on the way puts back what was
    // already replaced.
    uint16_t saved[OLVI_EEPROM_PATCH_WORDS] = {};
    uint32_t replaced = 0;
    auto restore = [&](uint32_t Count) {
        KEP_STATUS first = KEP_SUCCESS;
        for (uint32_t i = 0; i < Count; i++) {
            const KEP_STATUS written = KepWriteEeprom16(Handle, OLVI_EEPROM_PATCH_FIRST + i, saved[i]);
            if (first == KEP_SUCCESS) {
                first = written;
            }
        }
        return first;
    };
    for (; replaced < OLVI_EEPROM_PATCH_WORDS; replaced++) {
        const uint32_t word = OLVI_EEPROM_PATCH_FIRST + replaced;
        if ((status = KepReadEeprom16(Handle, word, &saved[replaced])) != KEP_SUCCESS ||
            (status = KepWriteEeprom16(Handle, word, _KepOlviWord12PatchWords[replaced])) != KEP_SUCCESS) {
            (void)restore(replaced);
            return status;
        }
    }
    uint16_t pointer = 0;
    if ((status = KepReadEeprom16(Handle, OLVI_EEPROM_PATCH_POINTER, &pointer)) != KEP_SUCCESS ||
        (status = KepWriteEeprom16(Handle, OLVI_EEPROM_PATCH_POINTER, OLVI_EEPROM_PATCH_FIRST)) != KEP_SUCCESS ||
        (status = KepWriteEeprom16(Handle, OLVI_EEPROM_CHECKSUM_WORD, Value)) != KEP_SUCCESS) {
        (void)KepWriteEeprom16(Handle, OLVI_EEPROM_PATCH_POINTER, pointer);
        (void)restore(replaced);
        return status;
    }
    SetRegisterBits(adapter, OLVI_REGISTER_SWSM, OLVI_SWSM_PATCH_REQUEST);
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_HICR, OLVI_HICR_PATCH_START);
    KepDelayMicroseconds(kPatchStartUs);
    for (uint32_t poll = 0; poll < kPatchPolls; poll++) {
        if ((ReadRegister(adapter, OLVI_REGISTER_FWSM) & OLVI_FWSM_PATCH_BUSY) == 0) {
            status = KepWriteEeprom16(Handle, OLVI_EEPROM_PATCH_POINTER, pointer);
            const KEP_STATUS restored = restore(OLVI_EEPROM_PATCH_WORDS);
            if (status == KEP_SUCCESS) {
                status = restored;
            }
            // A firmware that let go without applying the patch leaves the
            // word as it was: that is no success.
            uint16_t applied = 0;
            if (status == KEP_SUCCESS && (KepReadEeprom16(Handle, OLVI_EEPROM_SIZE_WORD, &applied) != KEP_SUCCESS ||
                                          applied != Value)) {
                KepDebugPrint(KEP_DEBUG_EEPROM, "Word 12h reads 0x%04x after the FW patch, not 0x%04x\n", applied,
                              Value);
                status = KEP_STATUS_EEPROM_SIZE_WRITE_FAILED;
            }
            return status;
        }
        KepDelayMilliseconds(kPatchPollMs);
    }
    KepDebugPrint(KEP_DEBUG_EEPROM, "FW did not release semaphore!\n");
    return KEP_STATUS_EEPROM_SIZE_WRITE_FAILED;
}

KEP_STATUS _KepOlviRequestEepromReread(KEP_ADAPTER_HANDLE Handle)
{
    SetRegisterBits(_KepOlviAdapter(Handle), OLVI_REGISTER_EXTENDED_CONTROL, OLVI_EXTENDED_CONTROL_NVM_RELOAD);
    KepDelayMilliseconds(kRereadWaitMs);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviEraseEeprom(KEP_ADAPTER_HANDLE Handle)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t words = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &words);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_EEPROM, "Erasing Quendral EEPROM image\n");
    // Every word is erased even after a failure; the first failure is the
    // answer, so that a word left as it was is never reported as erased.
    KEP_STATUS result = words == 0 ? KEP_STATUS_ADAPTER_HANDLE_INVALID : KEP_SUCCESS;
    for (uint32_t word = 0; word < words; word++) {
        status = word == OLVI_EEPROM_SIZE_WORD
                     ? _KepOlviWriteWord12WithFirmwarePatch(Handle, OLVI_EEPROM_ERASED_SIZE_WORD, words)
                     : KepWriteEeprom16(Handle, word, kErasedWord);
        if (result == KEP_SUCCESS) {
            result = status;
        }
    }
    (void)_KepOlviRequestEepromReread(Handle);
    return result;
}

// ---- Register-based read -----------------------------------------------------------------------

KEP_STATUS _KepOlviWaitEepromReadDone(KEP_ADAPTER_HANDLE Handle)
{
    for (uint32_t poll = 0; poll < OLVI_EERD_POLLS; poll++) {
        if ((ReadRegister(_KepOlviAdapter(Handle), OLVI_REGISTER_EERD) & OLVI_EERD_DONE) != 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(OLVI_EERD_POLL_US);
    }
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepOlviReadEepromWordByRegister(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t *Value)
{
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_EERD, (WordOffset << OLVI_EERD_ADDRESS_SHIFT) | OLVI_EERD_START);
    const KEP_STATUS status = _KepOlviWaitEepromReadDone(Handle);
    *Value = static_cast<uint16_t>(ReadRegister(_KepOlviAdapter(Handle), OLVI_REGISTER_EERD) >> OLVI_EERD_DATA_SHIFT);
    return status;
}

KEP_STATUS _KepOlviReadEepromByRegister(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t *Value)
{
    Context context;
    if (!Resolve(Handle, &context)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t words = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &words);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (WordOffset >= words) {
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    return _KepOlviReadEepromWordByRegister(Handle, WordOffset, Value);
}
