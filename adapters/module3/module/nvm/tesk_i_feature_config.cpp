// The J47 family's two small tables of device settings in the Shadow RAM:
// the ANVM feature configuration (a length word, then pairs of feature ID
// and value, behind pointer word 0x49) and the immediate fields (a size
// word, then pairs of field ID and value, behind pointer word 0x4E). The
// readers of the feature table on the device and in an image, its writer
// into an image, the preservation that carries the device's values into a
// new image, the host-interface writer of either table, the single
// immediate-field writer, and the minimal rollback revision words of the
// signed modules.
#include <cstring>
#include <vector>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepregister.h"
#include "tesk_flash.h"
#include "tesk_host_if.h"
#include "tesk_i.h"
#include "tesk_i_fw.h"

namespace {


// A pointer whose low 15 bits are all ones names no table; bit 15 counts
// the start in 4 KB units of 2048 words.
constexpr uint16_t kPointerMask = 0x7FFFu;
constexpr uint16_t kPointerInUnitsBit = 0x8000u;
constexpr uint32_t kWordsPerUnit = 2048u;
constexpr uint16_t kEndOfEntries = 0xFFFFu;
constexpr uint32_t kWordsPerEntry = 2u;

// The host-interface RAM behind the 12-byte command header, where the
// feature-configuration write puts its data.
constexpr uint32_t kHeaderBytes = 12u;
constexpr uint32_t kDataRegister = TESK_FLEX_MNG + kHeaderBytes;
constexpr uint32_t kHeaderSizeHigh = 1u;
constexpr uint32_t kHeaderSizeLow = 2u;
constexpr uint32_t kHeaderKind = 4u;
constexpr uint32_t kHeaderDataSizeHigh = 8u;
constexpr uint32_t kHeaderDataSizeLow = 9u;
// Only the first four header bytes go out with the command.
constexpr uint32_t kSentHeaderBytes = TESK_HI_HDR_SIZE;

struct RollbackWords {
    uint32_t Module;
    uint32_t Low;
    uint32_t High;
};
constexpr RollbackWords kRollbackWords[] = {
    {TESK_FLASH_MODULE_OPTION_ROM, 0x48u, 0x49u},
    {TESK_FLASH_MODULE_PHY, 0x46u, 0x47u},
    {TESK_FLASH_MODULE_FIRMWARE, 0x4Au, 0x4Bu},
};

bool HasNoTable(uint16_t Pointer) { return (Pointer & kPointerMask) == kPointerMask; }

uint32_t FeatureTableStart(uint16_t Pointer)
{
    return (Pointer & kPointerInUnitsBit) != 0 ? (Pointer & kPointerMask) * kWordsPerUnit : Pointer;
}

bool IsOurAdapter(KEP_ADAPTER_HANDLE Handle)
{
    return KepIsAdapterHandleValid(Handle) && _KepTeskGetHw(Handle) != nullptr;
}

void PutEntry(uint16_t Id, uint16_t Value, TESK_NVM_FEATURE_ENTRY *Entry)
{
    Entry->Bytes[0] = static_cast<uint8_t>(Id >> 8);
    Entry->Bytes[1] = static_cast<uint8_t>(Id);
    Entry->Bytes[2] = static_cast<uint8_t>(Value >> 8);
    Entry->Bytes[3] = static_cast<uint8_t>(Value);
}

uint16_t IdOf(const TESK_NVM_FEATURE_ENTRY &Entry)
{
    return static_cast<uint16_t>(Entry.Bytes[0] << 8 | Entry.Bytes[1]);
}
uint16_t ValueOf(const TESK_NVM_FEATURE_ENTRY &Entry)
{
    return static_cast<uint16_t>(Entry.Bytes[2] << 8 | Entry.Bytes[3]);
}

// Converts the table's word pairs until Pairs entries or an ID of 0xFFFF;
// answers how many were converted.
uint32_t ConvertEntries(const uint16_t *Words, uint32_t Pairs, TESK_NVM_FEATURE_ENTRY *Entries)
{
    uint32_t converted = 0;
    while (converted < Pairs && Words[kWordsPerEntry * converted] != kEndOfEntries) {
        PutEntry(Words[kWordsPerEntry * converted], Words[kWordsPerEntry * converted + 1], &Entries[converted]);
        converted++;
    }
    return converted;
}

// The feature table's start in an image: 0xC86A0005 without one,
// 0xC86A2010 when the image does not reach its pointer or its start.
KEP_STATUS ImageTableStart(const uint16_t *Image, uint32_t ImageWords, uint32_t *Start)
{
    if (ImageWords <= TESK_NVM_FEATURE_CONFIG_POINTER) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    const uint16_t pointer = Image[TESK_NVM_FEATURE_CONFIG_POINTER];
    if (HasNoTable(pointer)) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    *Start = FeatureTableStart(pointer);
    return *Start >= ImageWords ? KEP_STATUS_FLASH_IMAGE_BAD : KEP_SUCCESS;
}

// Asks a reader for its entry count, then reads that many. The count query
// answers "Not enough space" when it works; any other answer is returned.
template <typename Reader>
KEP_STATUS ReadAllEntries(Reader Read, std::vector<TESK_NVM_FEATURE_ENTRY> *Entries, const char *ReadFailure)
{
    uint32_t count = 0;
    KEP_STATUS status = Read(nullptr, &count);
    if (status != KEP_STATUS_NOT_ENOUGH_SPACE) {
        return status;
    }
    Entries->assign(count, TESK_NVM_FEATURE_ENTRY{});
    status = Read(Entries->data(), &count);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s", ReadFailure);
        return status;
    }
    Entries->resize(count);
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepTeskReadNvmConfig(KEP_ADAPTER_HANDLE Handle, TESK_NVM_FEATURE_ENTRY *Entries, uint32_t *Count)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskReadNvmConfig\n");
    if (!IsOurAdapter(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Count == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t pointer = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, TESK_NVM_FEATURE_CONFIG_POINTER, &pointer);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (HasNoTable(pointer)) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    const uint32_t start = FeatureTableStart(pointer);
    uint16_t length = 0;
    if ((status = KepReadEeprom16(Handle, start, &length)) != KEP_SUCCESS) {
        return status;
    }
    uint32_t eepromWords = 0;
    if ((status = KepGetEepromSize(Handle, &eepromWords)) != KEP_SUCCESS) {
        return status;
    }
    if (length == 0 || length > eepromWords) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Invalid value of Feature Config Length.\n");
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    if (length < kWordsPerEntry) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "No preservation of Feature Configuration on device.\n");
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    const uint32_t pairs = length / kWordsPerEntry;
    if (Entries == nullptr || *Count < pairs) {
        *Count = pairs;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    auto *words = static_cast<uint16_t *>(KEP_ALLOCATE(length * sizeof(uint16_t)));
    if (words == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    status = KepReadEepromBuffer16(Handle, start + 1u, length, words);
    if (status == KEP_SUCCESS) {
        *Count = ConvertEntries(words, pairs, Entries);
    }
    KEP_FREE(words);
    return status;
}

KEP_STATUS _KepTeskReadNvmConfigFromBuffer(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, uint32_t ImageWords,
                                           TESK_NVM_FEATURE_ENTRY *Entries, uint32_t *Count)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskReadNvmConfigFromBuffer\n");
    if (!IsOurAdapter(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Count == nullptr || Image == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t start = 0;
    KEP_STATUS status = ImageTableStart(Image, ImageWords, &start);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint16_t length = Image[start];
    if (length < kWordsPerEntry) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "No preservation of Feature Configuration in the image.\n");
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    const uint32_t pairs = length / kWordsPerEntry;
    if (Entries == nullptr || *Count < pairs) {
        *Count = pairs;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    if (static_cast<uint64_t>(ImageWords) < static_cast<uint64_t>(start) + kWordsPerEntry * pairs + 1u) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    *Count = ConvertEntries(Image + start + 1u, pairs, Entries);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteNvmConfigToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                          const TESK_NVM_FEATURE_ENTRY *Entries, uint32_t Count)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskWriteNvmConfigToBuffer\n");
    if (!IsOurAdapter(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr || (Entries == nullptr && Count != 0)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t start = 0;
    KEP_STATUS status = ImageTableStart(Image, ImageWords, &start);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t pairs = Image[start] / kWordsPerEntry;
    if (static_cast<uint64_t>(start) + 1u + kWordsPerEntry * pairs > ImageWords) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    // More entries than the table holds would run over the words after it.
    if (Count > pairs) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; i < Count; i++) {
        Image[start + 1u + kWordsPerEntry * i] = IdOf(Entries[i]);
        Image[start + 2u + kWordsPerEntry * i] = ValueOf(Entries[i]);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskPreserveFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords, void *)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskPreserveFeatureConfig\n");
    std::vector<TESK_NVM_FEATURE_ENTRY> device;
    KEP_STATUS status = ReadAllEntries(
        [Handle](TESK_NVM_FEATURE_ENTRY *Entries, uint32_t *Count) {
            return _KepTeskReadNvmConfig(Handle, Entries, Count);
        },
        &device, "Error: Cannot read ANVM Feature Configuration from device.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    std::vector<TESK_NVM_FEATURE_ENTRY> image;
    status = ReadAllEntries(
        [Handle, Image, ImageWords](TESK_NVM_FEATURE_ENTRY *Entries, uint32_t *Count) {
            return _KepTeskReadNvmConfigFromBuffer(Handle, Image, ImageWords, Entries, Count);
        },
        &image, "Error: Cannot read ANVM Feature Configuration from image.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    for (const TESK_NVM_FEATURE_ENTRY &kept : device) {
        for (TESK_NVM_FEATURE_ENTRY &target : image) {
            if (target.Bytes[0] == kept.Bytes[0] && target.Bytes[1] == kept.Bytes[1]) {
                target.Bytes[2] = kept.Bytes[2];
                target.Bytes[3] = kept.Bytes[3];
                break;
            }
        }
    }
    status = _KepTeskWriteNvmConfigToBuffer(Handle, Image, ImageWords, image.data(),
                                            static_cast<uint32_t>(image.size()));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Feature Configuration preservation failed.\n");
    }
    return status;
}

KEP_STATUS _KepTeskWriteNvmConfiguration(KEP_ADAPTER_HANDLE Handle, const void *Data, uint32_t Size, uint32_t Kind)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskWriteNvmConfiguration\n");
    if (!IsOurAdapter(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // The data must fit the host-interface RAM behind the header: beyond it
    // lie the interface's control registers.
    if ((Data == nullptr && Size != 0) || Size > TESK_HI_MAX_BLOCK_BYTE_LENGTH - kHeaderBytes) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    const auto *bytes = static_cast<const uint8_t *>(Data);
    bool sent = true;
    for (uint32_t offset = 0; offset < Size && sent; offset += sizeof(uint32_t)) {
        uint32_t word = 0;
        std::memcpy(&word, bytes + offset, Size - offset < sizeof(word) ? Size - offset : sizeof(word));
        sent = KepWriteMacRegister32(Handle, kDataRegister + offset, word) == KEP_SUCCESS;
    }
    uint32_t header[kHeaderBytes / sizeof(uint32_t)] = {};
    const uint32_t length = Size + kHeaderBytes;
    tesk_hi_set_byte(header, TESK_HI_HDR_CMD, TESK_HI_CMD_FEATURE_CONFIG_WRITE);
    tesk_hi_set_byte(header, kHeaderSizeHigh, static_cast<uint8_t>(length >> 8));
    tesk_hi_set_byte(header, kHeaderSizeLow, static_cast<uint8_t>(length));
    tesk_hi_set_byte(header, TESK_HI_HDR_CHECKSUM, TESK_HI_CHECKSUM_NONE);
    tesk_hi_set_byte(header, kHeaderKind, static_cast<uint8_t>(Kind));
    tesk_hi_set_byte(header, kHeaderDataSizeHigh, static_cast<uint8_t>(Size >> 8));
    tesk_hi_set_byte(header, kHeaderDataSizeLow, static_cast<uint8_t>(Size));
    // The command goes out with its first four bytes only; the kind and the
    // data size behind them are placed in the RAM beside the data, where
    // the firmware reads them.
    for (uint32_t i = 1; i < kHeaderBytes / sizeof(uint32_t) && sent; i++) {
        sent = KepWriteMacRegister32(Handle, TESK_FLEX_MNG + i * sizeof(uint32_t), header[i]) == KEP_SUCCESS;
    }
    if (sent) {
        sent = tesk_host_interface_command(hw, header, kSentHeaderBytes, TESK_HI_COMMAND_TIMEOUT_MS, false) ==
                   TESK_SUCCESS &&
               tesk_get_hi_status(hw, nullptr) == TESK_SUCCESS;
    }
    if (!sent) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to write byte 0x%X, breaking!\n", 0u);
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Data, uint16_t Size, uint16_t)
{
    return _KepTeskWriteNvmConfiguration(Handle, Data, Size, TESK_NVM_CONFIG_KIND_FEATURE);
}

KEP_STATUS _KepTeskWriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Data, uint16_t Size, uint16_t)
{
    return _KepTeskWriteNvmConfiguration(Handle, Data, Size, TESK_NVM_CONFIG_KIND_IMMEDIATE);
}

KEP_STATUS _KepTeskWriteImmediateField(KEP_ADAPTER_HANDLE Handle, uint16_t FieldId, uint16_t Value, uint16_t *Image,
                                       uint32_t ImageWords)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskWriteImmediateField\n");
    if (!IsOurAdapter(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint16_t pointer = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, TESK_NVM_IMMEDIATE_FIELDS_POINTER, &pointer);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (HasNoTable(pointer)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid Immediate Field module pointer\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    uint16_t size = 0;
    uint32_t eepromWords = 0;
    if ((status = KepReadEeprom16(Handle, pointer, &size)) != KEP_SUCCESS ||
        (status = KepGetEepromSize(Handle, &eepromWords)) != KEP_SUCCESS) {
        return status;
    }
    if (size == 0 || size > eepromWords) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid Immediate Field module size\n");
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    for (uint32_t k = 0; k < size; k += kWordsPerEntry) {
        uint16_t id = 0;
        if ((status = KepReadEeprom16(Handle, pointer + 1u + k, &id)) != KEP_SUCCESS) {
            return status;
        }
        if (id != FieldId) {
            continue;
        }
        const uint32_t word = pointer + 2u + k;
        if (Image == nullptr) {
            return KepWriteEeprom16(Handle, word, Value);
        }
        if (word >= ImageWords) {
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        Image[word] = Value;
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Did not found requested Immediate Field ID (0x%X)\n", FieldId);
    return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
}

KEP_STATUS _KepTeskGetMinimalRollbackRevision(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Revision)
{
    if (Revision == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const bool usable = KepIsFlashModuleSupported(Handle, Module) && KepIsFlashModuleSigned(Handle, Module);
    if (!usable) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed to get minimal valid revision, wrong module.\n");
    }
    const RollbackWords *row = nullptr;
    for (const RollbackWords &words : kRollbackWords) {
        row = words.Module == Module ? &words : row;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    if (!usable || row == nullptr || KepReadEeprom16(Handle, row->Low, &low) != KEP_SUCCESS ||
        KepReadEeprom16(Handle, row->High, &high) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed to get minimal rollback version \n");
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    *Revision = static_cast<uint32_t>(high) << 16 | low;
    return KEP_SUCCESS;
}
