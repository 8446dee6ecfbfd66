// What the image side of the update library knows of one family, reached
// through the family's row (VUD_FAMILY_FILLER_ROW::ImageRules): its
// preservation records, the numbering of a preservation rules module, its
// NVM structure versions, how a CRC lands in its CRC word, its shadow-RAM
// banks, the words of its EEPROM layout that generic stages read, and the
// questions two-bank flows ask of it. Each family fills one record in its
// own folder; a null record, and a null or zero field, means "nothing of
// the kind", as for a family the generic stages do not know.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepmactypes.h"
#include "vud_image.h"
#include "vud_preserve.h"

typedef struct _BROX_ADAPTER_NODE BROX_ADAPTER_NODE;

// The shadow-RAM banks of a banked NVM image of a MAC type: the bank size
// and the position of the bank's signature byte.
typedef struct {
    uint64_t MacType;
    uint32_t BankSize;
    uint32_t SignatureByte;
} VUD_SHADOW_RAM_BANKS;

// An EEPROM layout whose words 0 to ChecksumWord sum to Target.
typedef struct {
    uint32_t ChecksumWord;
    uint16_t Target;
} VUD_EEPROM_CHECKSUM_RULE;

// An EEPROM layout whose PBA may be kept as a block: FlagWord holding Flag
// means that PointerWord points to the block, whose first word is its
// length in words (itself included).
typedef struct {
    uint32_t FlagWord;
    uint16_t Flag;
    uint32_t PointerWord;
} VUD_EEPROM_PBA_BLOCK_RULE;

typedef struct VUD_FAMILY_IMAGE_RULES {
    // Preservation: the configuration records in search order, and the
    // handlers a rules module's function numbers select, from number 1.
    const VUD_DEVICE_CONFIG_RECORD *ConfigRecords;
    uint32_t ConfigRecordCount;
    const VUD_PRESERVE_HANDLER *RulesModuleHandlers;
    uint32_t RulesModuleHandlerCount;
    // The NVM structure version and the rules module's version of the device
    // or an image, and the feature-configuration area of a record (Words
    // null: from the device). VUD_NO_OPERATION_TABLE from a reader, or a
    // null reader, means the MAC type has none.
    uint32_t (*GetNvmStruct)(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version);
    uint32_t (*GetNvmStructFromBuffer)(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t *Version);
    uint32_t (*GetNvmModuleStruct)(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version);
    uint32_t (*GetNvmModuleStructFromBuffer)(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                             uint32_t *Version);
    // Whether the device's NVM has a preservation rules module pointer.
    bool (*HasRulesModule)(KEP_ADAPTER_HANDLE Adapter);
    uint32_t (*GetFeatureConfigParameters)(KEP_ADAPTER_HANDLE Adapter, const uint16_t *Words, uint32_t WordCount,
                                           VUD_PRESERVE_RECORD *Record);
    // The CRC word of an NVM area of the MAC type, from the old word and the
    // computed CRC; VUD_NO_OPERATION_TABLE where the MAC type has none.
    uint32_t (*PrepareCrcWord)(uint64_t MacType, uint8_t Crc, uint16_t OldWord, uint16_t *NewWord);
    // The shadow-RAM banks of the family's MAC types with banked images.
    const VUD_SHADOW_RAM_BANKS *ShadowRamBanks;
    uint32_t ShadowRamBankCount;
    // Whether bit 15 of the family's NVM pointer words may make them count
    // 4 KB sectors.
    bool PointersCountSectors;
    // The EEPROM layout: the word that disables the option ROM (0: the
    // common word), whether that word left blank still means an option ROM,
    // the checksum rule (null: none), whether an image must match the
    // device's PCI identity words, and the PBA block rule (null: none).
    uint32_t OromControlWord;
    bool BlankOromControlMeansPresent;
    const VUD_EEPROM_CHECKSUM_RULE *EepromChecksum;
    const VUD_EEPROM_PBA_BLOCK_RULE *EepromPbaBlock;
    bool ImageMatchesIdentityWords;
    // The PHY identifier of a device the family reads otherwise than through
    // the access layer's PHY identifier; VUD_NO_OPERATION_TABLE for the
    // others.
    uint32_t (*ReadPhyIdentifier)(BROX_ADAPTER_NODE *Node, KEP_ADAPTER_HANDLE Adapter, uint32_t *Identifier);
    // Two-bank devices: whether one in recovery mode takes an option ROM
    // (null: it does), and whether the device's firmware may decide the
    // preservation of its settings (null: it does not).
    bool (*TakesOromInRecovery)(KEP_ADAPTER_HANDLE Adapter);
    bool (*FirmwareDecidesPreservation)(KEP_ADAPTER_HANDLE Adapter);
} VUD_FAMILY_IMAGE_RULES;

// The image rules of the family of a MAC type (as the core's MAC-type facts
// name it), of a module id, or of an adapter's MAC type, among the families
// in use; null when the family is not in use or has none.
const VUD_FAMILY_IMAGE_RULES *_VudFindImageRulesOfMacType(uint64_t MacType);
const VUD_FAMILY_IMAGE_RULES *_VudFindImageRulesOfModule(KEP_MODULE_ID ModuleId);
const VUD_FAMILY_IMAGE_RULES *_VudFindImageRules(KEP_ADAPTER_HANDLE Adapter);
