// Preservation of device NVM across an update: NVM locations, preserve
// records, the engine that carries a device's own words into a new image,
// the generic handlers of items that need more than a masked copy, and the
// arrays the library chooses for a device and an image (default preserve,
// minimal preserve, exclude and CRC-area arrays).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "vud_image.h"
#include "vud_preserve_record.h"

// Attribute bits and whole values of a preserve record.
#define VUD_PRESERVE_ATTRIBUTE_SKIP 0x2u                 // do not preserve
#define VUD_PRESERVE_ATTRIBUTE_RESOLVE_ONLY 0x400u       // resolve the locations, copy nothing
#define VUD_PRESERVE_ATTRIBUTE_DATA_AFTER_LENGTH 1u      // whole value: section data follows its length word
#define VUD_PRESERVE_ATTRIBUTE_LARGER_LENGTH 0x40000000u // whole value: the larger section length is taken

// Both records of a pair only resolve their locations.
bool _VudIsResolveOnlyPair(const VUD_PRESERVE_RECORD *ImageRecord, const VUD_PRESERVE_RECORD *DeviceRecord);

// Handler answers that make the engine skip an item (not failures).
#define VUD_PRESERVE_SKIP 118u

// Ids with a meaning of their own to the engine.
#define VUD_PRESERVE_ID_PBA 11u
#define VUD_PRESERVE_ID_VPD 12u
#define VUD_PRESERVE_ID_ISCSI 21u
#define VUD_PRESERVE_ID_ANVM 131u

[[nodiscard]] uint32_t _VudValidateNvmStructureVersion(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image);
// Either output pair may be null.
[[nodiscard]] uint32_t _VudGetNvmPreserveArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_ARRAY *ImageArray,
                                 uint32_t *ImageCount, VUD_PRESERVE_ARRAY *DeviceArray, uint32_t *DeviceCount);
// The same arrays under the name the EEPROM image builder uses.
[[nodiscard]] uint32_t _VudGetDefaultNvmPreserveArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                      VUD_PRESERVE_ARRAY *ImageArray, uint32_t *ImageCount,
                                                      VUD_PRESERVE_ARRAY *DeviceArray, uint32_t *DeviceCount);
// Newly allocated copies of the minimal records; the caller frees them.
[[nodiscard]] uint32_t _VudGetMinNvmPreserveArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                    VUD_PRESERVE_RECORD **ImageRecords, uint32_t *ImageCount,
                                    VUD_PRESERVE_RECORD **DeviceRecords, uint32_t *DeviceCount);
// Frees each array only when its Allocated flag is set; null is ignored.
void _VudFreeNvmPreserveArrays(VUD_PRESERVE_ARRAY *PreserveArray, VUD_PRESERVE_ARRAY *ExcludeArray);
// The CRC-covered areas of the image's configuration record (not allocated).
[[nodiscard]] uint32_t _VudGetDefaultCrcCalculationArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                           VUD_NVM_LOCATION **Array, uint32_t *Count);

// ---- The configuration records (each family's, through its image rules) -----

typedef struct {
    uint64_t MacType;
    uint32_t NvmStructureVersion;  // 0: any version
    VUD_PRESERVE_ARRAY PreserveArray;
    uint32_t PreserveArraySize;
    VUD_PRESERVE_RECORD *ExcludeArray;
    uint32_t ExcludeArraySize;
    VUD_NVM_LOCATION *CrcArray;
    uint32_t CrcArraySize;
    const uint32_t *MinimalPreserveIds;
    uint32_t MinimalPreserveIdCount;
} VUD_DEVICE_CONFIG_RECORD;

struct VUD_FAMILY_IMAGE_RULES;

// The handler a rules-module function number selects among the family's
// (vud_family_image_rules.h); null for a plain copy and for no rules.
VUD_PRESERVE_HANDLER _VudGetPreserveHandlerByNumber(const struct VUD_FAMILY_IMAGE_RULES *Rules, uint32_t Number);

// ---- Choice of the arrays -----------------------------------------------------

// The first record of the adapter's MAC type (and of the version, when not
// 0); 101 when none matches. Record may be null.
[[nodiscard]] uint32_t _VudGetDeviceConfigRecord(KEP_ADAPTER_HANDLE Adapter, uint32_t Version,
                                                 const VUD_DEVICE_CONFIG_RECORD **Record);
// The first default record of the id; Record is left untouched when no
// record has it.
[[nodiscard]] uint32_t _VudGetPreserveRecord(KEP_ADAPTER_HANDLE Adapter, uint32_t Version, uint32_t Id,
                                             VUD_PRESERVE_RECORD *Record);
bool _VudMarkPreserveRecordSkipped(VUD_PRESERVE_RECORD *Records, uint32_t Count, uint32_t Id);
[[nodiscard]] uint32_t _VudGetNvmStruct(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version);
[[nodiscard]] uint32_t _VudGetNvmStructFromBuffer(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t *Version);
[[nodiscard]] uint32_t _VudGetNvmModuleStruct(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version);
[[nodiscard]] uint32_t _VudGetNvmModuleStructFromBuffer(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                        uint32_t *Version);
// The location of the preservation rules module (MAC types whose family has
// one only; 102 for other MAC types).
[[nodiscard]] uint32_t _VudSetNvmPreservationModuleLocation(KEP_ADAPTER_HANDLE Adapter, VUD_NVM_LOCATION *Location);
// Where the rules module starts on the device (Image null) or in an image.
[[nodiscard]] uint32_t _VudResolveNvmPreservationModule(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                        VUD_NVM_LOCATION *Location, uint32_t *WordOffset);
// Parses the rules module of the device (Image null) or of an image into a
// new array the caller frees.
[[nodiscard]] uint32_t _VudParseNvmPreservationModule(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                      VUD_PRESERVE_RECORD **Records, uint32_t *Count);
[[nodiscard]] uint32_t _VudGetDefaultNvmExcludeArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                     VUD_PRESERVE_RECORD **ImageArray, uint32_t *ImageCount,
                                                     VUD_PRESERVE_RECORD **DeviceArray, uint32_t *DeviceCount);
// Flag bits of _VudGetNvmExcludeArray.
#define VUD_EXCLUDE_MINIMAL 0x2u
#define VUD_EXCLUDE_PRESERVED 0x4u
#define VUD_EXCLUDE_DEFAULT 0x8u
struct VUD_LIST;
[[nodiscard]] uint32_t _VudGetNvmExcludeArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, struct VUD_LIST *MapList,
                                              VUD_PRESERVE_RECORD **Array, uint32_t *Count, uint32_t Flags);
[[nodiscard]] uint32_t _VudCalculateNvmCrc(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                           const VUD_NVM_LOCATION *Locations, uint32_t Count);
// CRC-8 (polynomial 0x07, initial 0, no reflection, no final XOR) of the
// words, each fed low byte first.
uint8_t _VudCrc8OfWords(const uint16_t *Words, uint32_t Count);
[[nodiscard]] uint32_t _VudGetMaxVpdSize(KEP_ADAPTER_HANDLE Adapter, uint32_t *Size);

// ---- The engine and the generic handlers -------------------------------------

// One bit-fixing rule of a section copied by _VudPreserveSectionEx.
#define VUD_SECTION_RULE_RESTORE 1u  // the masked bits keep the new image's value
#define VUD_SECTION_RULE_INVERT 2u   // the masked bits are inverted after the copy
typedef struct {
    uint32_t WordOffset;
    uint16_t SavedValue;
    uint16_t Mask;
    uint32_t Action;
    uint8_t Applies;
    uint16_t Threshold;  // 0: always; else only when the update crosses it
} VUD_SECTION_WORD_RULE;

[[nodiscard]] uint32_t _VudPreserveNvm(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                       VUD_PRESERVE_RECORD *ImageRecords, uint32_t ImageCount,
                                       VUD_PRESERVE_RECORD *DeviceRecords, uint32_t DeviceCount);
[[nodiscard]] uint32_t _VudPreserveNvmRecord(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                             VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudPreserveModule2(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                             VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudPreserveModule2DataLow(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                    VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudPreserveIscsi(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                           VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudPreserveVPD(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                         VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudPreserveVlanConf(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                              VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudPreserveAltMacAddress(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                   VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudPreservePba(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                         VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudPreserveSection(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                             VUD_PRESERVE_RECORD *DeviceRecord);
[[nodiscard]] uint32_t _VudPreserveSectionEx(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                             VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord,
                                             VUD_SECTION_WORD_RULE *Rules, uint32_t RuleCount);
// Carries the device's feature configuration into a word image (host order).
[[nodiscard]] uint32_t _VudPreserveFeatureConfig(KEP_ADAPTER_HANDLE Adapter, uint16_t *Words, uint32_t WordCount,
                                                 VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
// The feature-configuration area as a type-0 record, from the word image
// when one is given, else from the device (where the family has such an
// area; 102 for others).
[[nodiscard]] uint32_t _VudGetFeatureConfigParameters(KEP_ADAPTER_HANDLE Adapter, const uint16_t *Words,
                                                      uint32_t WordCount, VUD_PRESERVE_RECORD *Record);
// Runs the handlers of an excluded-words array in resolve-only mode.
[[nodiscard]] uint32_t _VudGetModulesVerificationParameters(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                            VUD_PRESERVE_RECORD *DeviceRecords,
                                                            VUD_PRESERVE_RECORD *ImageRecords, uint32_t Count);
bool _VudIsEepromAddressPreserved(KEP_ADAPTER_HANDLE Adapter, uint32_t WordAddress, const uint16_t *Words,
                                  uint32_t WordCount, const VUD_PRESERVE_RECORD *Records, uint32_t RecordCount);
// Keeps, in place and in order, the records whose device location lies
// beyond the EEPROM.
[[nodiscard]] uint32_t _VudRemoveEepromOffsets(KEP_ADAPTER_HANDLE Adapter, VUD_PRESERVE_RECORD *Records, uint32_t *Count);

// ---- Device words as the handlers read them ----------------------------------

// A device word: the EEPROM below its size, else two flash bytes (low byte
// first). 6 when the EEPROM size or word cannot be read, 108 for flash.
[[nodiscard]] uint32_t _VudReadDeviceNvmWord(KEP_ADAPTER_HANDLE Adapter, uint32_t WordOffset, uint16_t *Value);
// A device word read as two flash bytes (low byte first); 108 on failure.
[[nodiscard]] uint32_t _VudReadDeviceFlashWord(KEP_ADAPTER_HANDLE Adapter, uint32_t WordOffset, uint16_t *Value);
// An image word; a failure is logged and returned.
[[nodiscard]] uint32_t _VudReadImageWord(const VUD_IMAGE_HANDLE *Image, uint32_t WordOffset, uint16_t *Value);
