// The 40-gigabit NVM structures behind the QSFP+ link mode: the structure
// version, the feature configuration area with its (ID, value) pairs, and
// the feature metadata module whose QSFP+ super feature lists the offered
// values with their descriptions. Words below the shadow RAM size are read
// from the shadow RAM, the others from flash.
#include <cstdlib>
#include <cstring>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "kord_dorv_device.h"
#include "kord_log.h"

namespace {

constexpr uint32_t KORD_DORV_METADATA_SUPER_FEATURE_OFFSET = 1u;
constexpr uint32_t KORD_DORV_METADATA_IMMEDIATE_OFFSET = 2u;
constexpr uint32_t KORD_DORV_METADATA_FEATURE_COUNT = 4u;
constexpr uint32_t KORD_DORV_SUPER_FEATURE_OPTION_COUNT = 3u;
constexpr uint32_t KORD_DORV_SUPER_FEATURE_OPTIONS = 5u;
constexpr uint32_t KORD_DORV_OPTION_DESCRIPTION = 1u;
constexpr unsigned char KORD_DORV_ERASED_CHARACTER = 0xFFu;

// Every link-mode array and text a parse made: they stay until the process
// ends, when they are freed together.
struct KORD_DORV_ALLOCATIONS {
    void **Blocks = nullptr;
    uint32_t Count = 0;
    uint32_t Capacity = 0;
};
KORD_DORV_ALLOCATIONS gAllocations;

void FreeAllocations(void)
{
    for (uint32_t i = 0; i < gAllocations.Count; i++) {
        KEP_FREE(gAllocations.Blocks[i]);
    }
    KEP_FREE(gAllocations.Blocks);
    gAllocations = KORD_DORV_ALLOCATIONS{};
}

// A zero-filled block kept until the process ends; null when out of memory.
void *AllocateKept(uint32_t Size)
{
    if (gAllocations.Count == gAllocations.Capacity) {
        const uint32_t capacity = gAllocations.Capacity == 0 ? 16u : 2u * gAllocations.Capacity;
        void **blocks = static_cast<void **>(KEP_ALLOCATE(capacity * sizeof(void *)));
        if (blocks == nullptr) {
            return nullptr;
        }
        if (gAllocations.Capacity == 0) {
            std::atexit(FreeAllocations);
        } else {
            std::memcpy(blocks, gAllocations.Blocks, gAllocations.Count * sizeof(void *));
        }
        KEP_FREE(gAllocations.Blocks);
        gAllocations.Blocks = blocks;
        gAllocations.Capacity = capacity;
    }
    void *block = KEP_ALLOCATE(Size);
    if (block != nullptr) {
        gAllocations.Blocks[gAllocations.Count++] = block;
    }
    return block;
}

// What the parse of the structures needs as it goes.
typedef struct {
    KEP_ADAPTER_HANDLE Handle;
    uint32_t FlashSize;
} KORD_DORV_NVM;

// Reads a word; any failure is 3 for the callers.
KORD_STATUS ReadWord(const KORD_DORV_NVM *Nvm, uint32_t Address, uint16_t *Value)
{
    return _KordDorvReadNvmWord(Nvm->Handle, Address, Value) == KEP_SUCCESS ? KORD_SUCCESS
                                                                             : KORD_ADAPTER_ACCESS_FAILED;
}

// 4 with Text logged when a converted pointer leads nowhere.
KORD_STATUS CheckPointer(const KORD_DORV_NVM *Nvm, uint32_t Pointer, const char *Text)
{
    if (!_KordDorvIsNvmPointerValid(Pointer, Nvm->FlashSize)) {
        KORD_LOG_FAILURE(Text, KORD_INVALID_IMAGE);
        return KORD_INVALID_IMAGE;
    }
    return KORD_SUCCESS;
}

// Reads a pointer word and converts it.
KORD_STATUS ReadPointer(const KORD_DORV_NVM *Nvm, uint32_t Address, const char *Text, uint32_t *Pointer)
{
    uint16_t word = 0;
    KORD_STATUS status = ReadWord(Nvm, Address, &word);
    if (status != KORD_SUCCESS) {
        return status;
    }
    *Pointer = _KordDorvNvmPointerToWordOffset(word);
    return CheckPointer(Nvm, *Pointer, Text);
}

// Reads an offset word and checks Base + offset as a pointer.
KORD_STATUS ReadRelativePointer(const KORD_DORV_NVM *Nvm, uint32_t Address, uint32_t Base, const char *Text,
                                uint32_t *Pointer)
{
    uint16_t offset = 0;
    KORD_STATUS status = ReadWord(Nvm, Address, &offset);
    if (status != KORD_SUCCESS) {
        return status;
    }
    *Pointer = Base + offset;
    return CheckPointer(Nvm, *Pointer, Text);
}

// Reads a length or count word; 4 with Text logged when it is not inside the flash.
KORD_STATUS ReadCount(const KORD_DORV_NVM *Nvm, uint32_t Address, const char *Text, uint16_t *Count)
{
    KORD_STATUS status = ReadWord(Nvm, Address, Count);
    if (status != KORD_SUCCESS) {
        return status;
    }
    if (!_KordDorvIsNvmOffsetInFlash(*Count, Nvm->FlashSize)) {
        KORD_LOG_FAILURE(Text, KORD_INVALID_IMAGE);
        return KORD_INVALID_IMAGE;
    }
    return KORD_SUCCESS;
}

KORD_STATUS OpenNvm(KORD_DEVICE *Device, KORD_DORV_NVM *Nvm)
{
    if (Device == nullptr || Device->MainAdapter == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    Nvm->Handle = _KordGetMainHandle(Device);
    if (Nvm->Handle == nullptr) {
        KORD_LOG_NOTE("Error: Cannot access the device\n");
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    KEP_STATUS kep = KepGetFlashSize(Nvm->Handle, &Nvm->FlashSize);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepGetFlashSize status", kep);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    return KORD_SUCCESS;
}

// The structure version, the three pointers and the feature configuration
// length, in their order.
KORD_STATUS ReadStructure(const KORD_DORV_NVM *Nvm, uint32_t *FeatureConfiguration, uint32_t *Metadata)
{
    uint16_t version = 0;
    KORD_STATUS status = ReadWord(Nvm, KORD_DORV_WORD_STRUCTURE_VERSION, &version);
    if (status != KORD_SUCCESS) {
        return status;
    }
    if (version <= KORD_DORV_STRUCTURE_VERSION_VALID) {
        KORD_LOG_FAILURE("NvmStructureVersion invalid", KORD_INVALID_IMAGE);
        return KORD_INVALID_IMAGE;
    }
    if (version < KORD_DORV_STRUCTURE_VERSION_MINIMUM) {
        KORD_LOG_FAILURE("NvmStructureVersion version", KORD_QSFP_VERSION_UNSUPPORTED);
        return KORD_QSFP_VERSION_UNSUPPORTED;
    }
    uint32_t immediate = 0;
    status = ReadPointer(Nvm, KORD_DORV_WORD_FEATURE_CONFIGURATION, "FeatureConfigurationPointer invalid",
                         FeatureConfiguration);
    if (status == KORD_SUCCESS) {
        status = ReadPointer(Nvm, KORD_DORV_WORD_METADATA, "MetadataPointer invalid", Metadata);
    }
    if (status == KORD_SUCCESS) {
        status = ReadPointer(Nvm, KORD_DORV_WORD_IMMEDIATE_FIELDS, "ImmediateFieldsPointer invalid", &immediate);
    }
    uint16_t length = 0;
    if (status == KORD_SUCCESS) {
        status = ReadCount(Nvm, *FeatureConfiguration, "FeatureConfigurationLength invalid", &length);
    }
    return status;
}

// Reads option Index of the options array at Options into Mode.
KORD_STATUS ReadOption(const KORD_DORV_NVM *Nvm, uint32_t Metadata, uint32_t Options, uint32_t Index,
                       KORD_LINK_MODE *Mode)
{
    const uint32_t option = Options + KORD_DORV_OPTION_WORDS * Index;
    KORD_STATUS status = ReadWord(Nvm, option, &Mode->Value);
    if (status != KORD_SUCCESS) {
        return status;
    }
    uint32_t description = 0;
    status = ReadRelativePointer(Nvm, option + KORD_DORV_OPTION_DESCRIPTION, Metadata,
                                 "MetadataPointer + SuperFeatureOption.DescriptionPtr invalid", &description);
    if (status != KORD_SUCCESS) {
        return status;
    }
    uint16_t length = 0;
    status = ReadWord(Nvm, description, &length);
    if (status != KORD_SUCCESS) {
        return status;
    }
    if ((static_cast<uint64_t>(description) + length) * 2u >= Nvm->FlashSize) {
        KORD_LOG_FAILURE("DescriptionEndOffset invalid", KORD_INVALID_IMAGE);
        return KORD_INVALID_IMAGE;
    }
    char *text = static_cast<char *>(AllocateKept(2u * length + 1u));
    if (text == nullptr) {
        KORD_LOG_NOTE("KepAllocateMemory status\n");
        return KORD_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < length; i++) {
        uint16_t word = 0;
        status = ReadWord(Nvm, description + 1u + i, &word);
        if (status != KORD_SUCCESS) {
            return status;
        }
        text[2 * i] = static_cast<char>(word & 0xFFu);
        text[2 * i + 1] = static_cast<char>(word >> 8);
    }
    if (length > 0 && static_cast<unsigned char>(text[2 * length - 1]) == KORD_DORV_ERASED_CHARACTER) {
        text[2 * length - 1] = '\0';
    }
    Mode->DescriptionLength = length;
    Mode->Description = text;
    return KORD_SUCCESS;
}

bool IsTrimmedSpace(char Character)
{
    return Character == '\t' || Character == '\n' || Character == '\v' || Character == '\f' || Character == '\r' ||
           Character == ' ';
}

}  // namespace

KEP_STATUS _KordDorvReadNvmWord(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint16_t *Value)
{
    uint32_t size = 0;
    KEP_STATUS kep = KepGetEepromSize(Handle, &size);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_NOTE("Error: KepGetEepromSize - %s\n", KepGetStatusCodeText(kep));
        return kep;
    }
    if (Address < size) {
        kep = KepReadEeprom16(Handle, Address, Value);
        if (kep != KEP_SUCCESS) {
            KORD_LOG_NOTE("Error: KepReadEeprom16 - %s\n", KepGetStatusCodeText(kep));
            return kep;
        }
    } else {
        kep = KepReadFlash16(Handle, 2u * Address, Value);
        if (kep != KEP_SUCCESS) {
            KORD_LOG_NOTE("Error: KepReadFlash16 - %s\n", KepGetStatusCodeText(kep));
            return kep;
        }
    }
    KORD_LOG_NOTE("[%04x] = %04x\n", Address, *Value);
    return KEP_SUCCESS;
}

uint32_t _KordDorvNvmPointerToWordOffset(uint16_t Pointer)
{
    if (Pointer == KORD_DORV_POINTER_NONE) {
        return Pointer;
    }
    if (Pointer > 0x7FFFu) {
        return (Pointer - KORD_DORV_POINTER_IN_SECTORS) * KORD_DORV_SECTOR_WORDS;
    }
    return Pointer;
}

bool _KordDorvIsNvmPointerValid(uint32_t Pointer, uint32_t FlashSize)
{
    if (Pointer == 0 || (Pointer & 0x7FFFu) == 0x7FFFu || Pointer >= FlashSize / 2u) {
        KORD_LOG_NOTE("Invalid NVM pointer: %04x\n", Pointer);
        return false;
    }
    return true;
}

bool _KordDorvIsNvmOffsetInFlash(uint32_t Offset, uint32_t FlashSize) { return Offset < FlashSize / 2u; }

KORD_STATUS _KordDorvParseMetadata(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KORD_DORV_NVM nvm = {};
    KORD_STATUS status = OpenNvm(Device, &nvm);
    if (status != KORD_SUCCESS) {
        return status;
    }
    uint32_t configuration = 0;
    uint32_t metadata = 0;
    status = ReadStructure(&nvm, &configuration, &metadata);
    if (status != KORD_SUCCESS) {
        return status;
    }
    uint32_t superFeatures = 0;
    uint32_t immediate = 0;
    uint16_t count = 0;
    uint16_t superFeatureCount = 0;
    status = ReadRelativePointer(&nvm, metadata + KORD_DORV_METADATA_SUPER_FEATURE_OFFSET, metadata,
                                 "MetadataPointer + SuperFeatureModuleOffset invalid", &superFeatures);
    if (status == KORD_SUCCESS) {
        status = ReadRelativePointer(&nvm, metadata + KORD_DORV_METADATA_IMMEDIATE_OFFSET, metadata,
                                     "MetadataPointer + ImmediateFieldsModuleOffset invalid", &immediate);
    }
    if (status == KORD_SUCCESS) {
        status = ReadCount(&nvm, metadata + KORD_DORV_METADATA_FEATURE_COUNT, "NumberOfFeatures invalid", &count);
    }
    if (status == KORD_SUCCESS) {
        status = ReadCount(&nvm, superFeatures, "NumberOfSuperFeatures invalid", &superFeatureCount);
    }
    if (status == KORD_SUCCESS) {
        status = ReadCount(&nvm, immediate, "ImmediateFieldsModuleLength invalid", &count);
    }
    if (status != KORD_SUCCESS) {
        return status;
    }
    bool found = false;
    uint32_t entry = 0;
    for (uint32_t k = 0; k < superFeatureCount && !found; k++) {
        entry = superFeatures + 1u + KORD_DORV_SUPER_FEATURE_WORDS * k;
        uint16_t id = 0;
        status = ReadWord(&nvm, entry, &id);
        if (status != KORD_SUCCESS) {
            return status;
        }
        found = id == KORD_DORV_QSFP_FEATURE;
    }
    if (!found) {
        KORD_LOG_FAILURE("QsfpSuperFeatureEntryFound status", KORD_INVALID_IMAGE);
        return KORD_INVALID_IMAGE;
    }
    uint16_t optionCount = 0;
    uint32_t options = 0;
    status = ReadWord(&nvm, entry + KORD_DORV_SUPER_FEATURE_OPTION_COUNT, &optionCount);
    if (status == KORD_SUCCESS) {
        status = ReadRelativePointer(&nvm, entry + KORD_DORV_SUPER_FEATURE_OPTIONS, metadata,
                                     "MetadataPointer + SuperFeature.OptionsArrayPtr invalid", &options);
    }
    if (status != KORD_SUCCESS) {
        return status;
    }
    KORD_LINK_MODE *modes = static_cast<KORD_LINK_MODE *>(AllocateKept(optionCount * sizeof(KORD_LINK_MODE)));
    if (modes == nullptr) {
        KORD_LOG_NOTE("KepAllocateMemory status\n");
        return KORD_OUT_OF_MEMORY;
    }
    KORD_DORV_OPTION_STATE &state = Device->OptionState.Dorv;
    state.Modes = modes;
    state.ModeCount = 0;
    for (uint32_t j = 0; j < optionCount; j++) {
        status = ReadOption(&nvm, metadata, options, j, &modes[j]);
        if (status != KORD_SUCCESS) {
            return status;
        }
        state.ModeCount++;
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordDorvTrimLinkModeNames(KORD_DEVICE *Device)
{
    KORD_DORV_OPTION_STATE &state = Device->OptionState.Dorv;
    for (uint32_t i = 0; i < state.ModeCount; i++) {
        char *text = state.Modes[i].Description;
        char *bracket = std::strchr(text, '(');
        if (bracket != nullptr) {
            *bracket = '\0';
        }
        size_t length = std::strlen(text);
        while (length > 0 && IsTrimmedSpace(text[length - 1])) {
            text[--length] = '\0';
        }
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordDorvParseFeatureConfiguration(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KORD_DORV_NVM nvm = {};
    KORD_STATUS status = OpenNvm(Device, &nvm);
    if (status != KORD_SUCCESS) {
        return status;
    }
    uint32_t configuration = 0;
    status = ReadPointer(&nvm, KORD_DORV_WORD_FEATURE_CONFIGURATION, "FeatureConfigurationPointer invalid",
                         &configuration);
    uint16_t length = 0;
    if (status == KORD_SUCCESS) {
        status = ReadCount(&nvm, configuration, "FeatureConfigurationLength invalid", &length);
    }
    if (status != KORD_SUCCESS) {
        return status;
    }
    if (length == 0) {
        return KORD_INVALID_PARAMETER;
    }
    for (uint16_t pair = 0; pair < length; pair++) {
        const uint32_t at = configuration + 1u + 2u * pair;
        uint16_t id = 0;
        status = ReadWord(&nvm, at, &id);
        if (status != KORD_SUCCESS) {
            return status;
        }
        if (id != KORD_DORV_QSFP_FEATURE) {
            continue;
        }
        uint16_t value = 0;
        status = ReadWord(&nvm, at + 1u, &value);
        if (status != KORD_SUCCESS) {
            return status;
        }
        Device->OptionState.Dorv.CurrentMode = value;
        Device->OptionState.Dorv.FeatureEntryPosition = pair;
        return KORD_SUCCESS;
    }
    return KORD_INVALID_PARAMETER;
}

KORD_STATUS _KordDorvParseAnvm(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KORD_STATUS status = _KordDorvParseMetadata(Device);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordDorvParseMetadata status", status);
        return status;
    }
    (void)_KordDorvTrimLinkModeNames(Device);
    status = _KordDorvParseFeatureConfiguration(Device);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordDorvParseFeatureConfiguration status", status);
    }
    return status;
}
