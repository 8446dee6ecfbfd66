// The facts the image helpers and the update library take from a MAC type:
// one row per MAC type (kepmactypefacts.cpp), looked up by MAC type. A MAC
// type the table does not list has the facts of the unknown row: no family,
// no option-ROM area, every flag clear.
#pragma once

#include <cstdint>

#include "kepmactypes.h"

// When the image helpers' family code of the row decides (see
// _WyxClassifyMacFamily): before the 10-gigabit module test, before the
// device-ID test of the two oldest parts, after it, or by the device ID.
#define KEP_WYX_FAMILY_BEFORE_MODULE 1u
#define KEP_WYX_FAMILY_BEFORE_DEVICE_ID 2u
#define KEP_WYX_FAMILY_FIXED 3u
#define KEP_WYX_FAMILY_BY_FIRST_GENERATION_ID 4u  // the generation's first device IDs form their own family
#define KEP_WYX_FAMILY_BY_SERVED_ID 5u            // only the listed device IDs are served

// Where the option ROM starts.
#define KEP_OPROM_START_NONE 0u          // offset 0
#define KEP_OPROM_START_FIXED 1u         // at 0x2000
#define KEP_OPROM_START_WORD_05 2u       // pointer word 5
#define KEP_OPROM_START_WORD_4A 3u       // pointer word 0x4A
#define KEP_OPROM_START_BANKED_WORD_44 4u  // pointer word 0x44, plus a module size in the second bank

// How large the option-ROM area may be.
#define KEP_OPROM_SIZE_TO_FLASH_END 0u   // from its start to the end of the flash
#define KEP_OPROM_SIZE_FLASH_MODULE 1u   // the option-ROM flash module's size
#define KEP_OPROM_SIZE_WORD_41 2u        // word 0x41 in blocks of 4 KB

// How an option-ROM image is written.
#define KEP_OPROM_WRITE_WHOLE_FLASH 0u      // erase and write the whole flash
#define KEP_OPROM_WRITE_REGION 1u           // erase and write the option-ROM region
#define KEP_OPROM_WRITE_MODULE 2u           // update the flash module
#define KEP_OPROM_WRITE_MODULE_OEM_POST 3u  // update the flash module, then the OEM post-update step
#define KEP_OPROM_WRITE_MODULE_EX 4u        // update the flash module with the caller's flags

// The flash-size adjustment once the flash part is identified.
#define KEP_FLASH_PART_ADJUST_NONE 0u
#define KEP_FLASH_PART_ADJUST_10G_J23 1u
#define KEP_FLASH_PART_ADJUST_10G_J46 2u
#define KEP_FLASH_PART_ADJUST_1G_66 3u
#define KEP_FLASH_PART_ADJUST_1G_67 4u

// Flags of a row.
#define KEP_MAC_FACT_OPROM_AREA_WORD_05 0x0001u    // no option-ROM area while word 5 reads 0xFFFF
#define KEP_MAC_FACT_LOM_WORD_10 0x0002u           // the LAN-on-motherboard bit is in image word 0x10
#define KEP_MAC_FACT_FLASH_ENABLE_WORD_10 0x0004u  // the flash-in-use bit is in word 0x10 (else word 3)
#define KEP_MAC_FACT_OPROM_CAP_512K 0x0008u        // the option-ROM area is at most 512 KB
#define KEP_MAC_FACT_OPROM_WORD_10_OFF 0x0010u     // no option-ROM area while word 0x10 reads 0x8002
#define KEP_MAC_FACT_EEPROM_BUFFER_READ 0x0020u    // word runs are read with the buffer service
#define KEP_MAC_FACT_EEPROM_BUFFER_WRITE 0x0040u   // word runs are written with the buffer service
#define KEP_MAC_FACT_CIVD 0x0080u                  // its option ROMs carry a CIVD
#define KEP_MAC_FACT_SUBDEVICE_FROM_REGISTER 0x0100u  // the subsystem device ID is read from a register
#define KEP_MAC_FACT_NO_FUNCTION_NUMBER 0x0200u    // the boot configuration library takes function 0

typedef struct {
    uint64_t MacType;
    KEP_MODULE_ID Module;  // the family module that reports it
    uint32_t WyxFamily;    // the image helpers' family code (WYX_MAC_FAMILY_*)
    uint8_t WyxRule;       // KEP_WYX_FAMILY_*
    uint8_t OpRomStart;    // KEP_OPROM_START_*
    uint8_t OpRomSize;     // KEP_OPROM_SIZE_*
    uint8_t OpRomWrite;    // KEP_OPROM_WRITE_*
    uint8_t PartAdjust;    // KEP_FLASH_PART_ADJUST_*
    uint32_t Flags;        // KEP_MAC_FACT_*
} KEP_MAC_TYPE_FACTS;

extern const KEP_MAC_TYPE_FACTS KepMacTypeFactsTable[];
extern const uint32_t KepMacTypeFactsTableRowCount;

// The row of the MAC type, or the unknown row; never null.
const KEP_MAC_TYPE_FACTS *KepGetMacTypeFacts(uint64_t MacType);
// Whether every one of the flags is set in the MAC type's row.
bool KepMacTypeHasFacts(uint64_t MacType, uint32_t Flags);
