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

// Traits of a row: where the image helpers and the boot configuration
// library find the small NVM fields that only some MAC types have, and what
// the port tool offers on the MAC type.
#define KEP_MAC_TRAIT_PORT0_ADDRESS_COPY 0x00000001u     // port 0's MAC address also at word 6 + 17
#define KEP_MAC_TRAIT_CONTROL_BIT_WORD_1A 0x00000002u    // the control bit is bit 9 of word 0x1A
#define KEP_MAC_TRAIT_CONTROL_BIT_WORD_6 0x00000004u     // the control bit is bit 12 of the word at word 6 + 7
#define KEP_MAC_TRAIT_SWITCH_WORD_6_PLUS_2 0x00000008u   // the two-bit switch: bits 1-0 of the word at word 6 + 2
#define KEP_MAC_TRAIT_SWITCH_WORD_6_PLUS_7 0x00000010u   // the two-bit switch: bits 15-14 of the word at word 6 + 7
#define KEP_MAC_TRAIT_SWITCH_WORD_21 0x00000020u         // the two-bit switch: bits 10-9 of word 0x21
#define KEP_MAC_TRAIT_LAN_PORT_REGISTER_8 0x00000040u    // the LAN port is bits 3-2 of register 0x8
#define KEP_MAC_TRAIT_SIGNATURE_VARIANT 0x00000080u      // bit 12 of word 0 gives the signature variant
#define KEP_MAC_TRAIT_ENABLE_BIT_SECOND_WORD 0x00000100u // the boot enable bit is bit 3 of the pointed word + 2
#define KEP_MAC_TRAIT_ISCSI_POINTER_WIDE 0x00000200u     // the iSCSI block's pointer is the 10/40/100-gigabit word
#define KEP_MAC_TRAIT_TWO_PART_VERSION 0x00000400u       // the EEPROM version is word 5 in two parts
#define KEP_MAC_TRAIT_DEFAULT_ISCSI_BLOCK 0x00000800u    // a missing iSCSI block is created as the default block
#define KEP_MAC_TRAIT_SETUP_WORD_POINTED 0x00001000u     // the setup words are found through their pointer word
#define KEP_MAC_TRAIT_FIXED_COMBOS 0x00002000u           // its option-ROM combinations are UEFI x64 with PXE
#define KEP_MAC_TRAIT_COMBO_AARCH64 0x00004000u          // and UEFI AArch64 joins them
#define KEP_MAC_TRAIT_PORT_OPTIONS 0x00008000u           // the port tool configures its adapters
#define KEP_MAC_TRAIT_PORT_OPTIONS_LISTED 0x00010000u    // only those of the port tool's listed device IDs
#define KEP_MAC_TRAIT_SIOV_MODE 0x00020000u              // the port tool shows and sets its S-IOV mode
#define KEP_MAC_TRAIT_WHOLE_TX_BLOCKS 0x00040000u        // revision 0 transmits whole 128-byte blocks only
#define KEP_MAC_TRAIT_PHY_LOOPBACK_NEEDS_LINK 0x00080000u // its PHY loopback needs the link to count as one
#define KEP_MAC_TRAIT_K1_POWER_STATE 0x00100000u         // a test may turn off its K1 power state
#define KEP_MAC_TRAIT_FIFO_CONTROL_BIT_CLEAR 0x00200000u // its FIFO is reached with the adapter control bit clear
#define KEP_MAC_TRAIT_MAY_CARRY_RETIMER 0x00400000u      // its board may carry a retimer or an external PHY
#define KEP_MAC_TRAIT_COPPER_TEST_PORT 0x00800000u       // its copper PHY takes the 100BASE-TX test modes, and the
                                                          // IEEE stop leaves its SerDes patterns and PMA alone
#define KEP_MAC_TRAIT_SINGLE_SIDEBAND_TARGET 0x01000000u // its SerDes patterns take sideband target port 0 on both
                                                          // functions (else the second pair takes port 1)
#define KEP_MAC_TRAIT_M88_MDIX_OPTION_BITS 0x08000000u   // the IEEE tests' options b and c are bits 8 and 9 of its m88
                                                          // PHY's register 16
#define KEP_MAC_TRAIT_M88_TEST_REGISTER_26 0x10000000u   // its m88 PHY's 100BASE-TX test bits are register 26 itself,
                                                          // not behind the PHY's debug port
#define KEP_MAC_TRAIT_FCOE_MODE_SWITCH 0x02000000u     // its FCoE redirection switches between legacy and default mode
#define KEP_MAC_TRAIT_FCOE_DEFAULT_MODE 0x04000000u    // its FCoE redirection has the default mode only (else legacy)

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
    uint32_t Traits;       // KEP_MAC_TRAIT_*
} KEP_MAC_TYPE_FACTS;

extern const KEP_MAC_TYPE_FACTS KepMacTypeFactsTable[];
extern const uint32_t KepMacTypeFactsTableRowCount;

// The row of the MAC type, or the unknown row; never null.
const KEP_MAC_TYPE_FACTS *KepGetMacTypeFacts(uint64_t MacType);
// Whether every one of the flags is set in the MAC type's row.
bool KepMacTypeHasFacts(uint64_t MacType, uint32_t Flags);
// Whether every one of the traits is set in the MAC type's row.
bool KepMacTypeHasTraits(uint64_t MacType, uint32_t Traits);
