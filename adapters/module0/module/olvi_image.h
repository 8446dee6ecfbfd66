// Whole EEPROM (or Shadow RAM) images written into 1-gigabit adapters with
// the device's own content kept: its MAC addresses, the firmware-owned
// module pointers of MAC id 72 and, in the keep-configuration write, the
// shared code's protected blocks; the manageability CRCs of each MAC
// generation, recomputed or checked on the device or in an image; and the
// blanking of the alternate MAC address table.
#pragma once

#include <cstdint>

#include "fumo_hw.h"
#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// ---- Layout ---------------------------------------------------------------------------------

// MAC address blocks: three words each, one per port.
#define OLVI_IMAGE_MAC_BLOCK_WORDS 3u
#define OLVI_IMAGE_MAC_BLOCKS_MAX 4u
// The alternate MAC address table pointer, and its copy in the second
// Shadow RAM bank (the table it names then lies 0x800 words further on).
#define OLVI_IMAGE_ALT_MAC_POINTER 0x37u
#define OLVI_IMAGE_ALT_MAC_POINTER_BANK1 0x837u
#define OLVI_IMAGE_BANK1_OFFSET 0x800u
// Images shorter than this carry no alternate MAC address pointer.
#define OLVI_IMAGE_ALT_MAC_MIN_WORDS 56u
// Word 0x11 (flash opcode) and the words of MAC ids 30 and 31 a flash-backed
// image is adjusted in.
#define OLVI_IMAGE_FLASH_OPCODE_WORD 0x11u
#define OLVI_IMAGE_FLASH_SIZE_WORD 0x0Fu
#define OLVI_IMAGE_FLASH_FIRST_OPCODE_WORD 0x4Au
// EECD bit 20, cleared after a write of MAC ids 30 and 31 with an emulated EEPROM.
#define OLVI_EECD_EMULATION_BIT 0x100000u
// The mode field (bits 10-8) of a manageability word, and its value for the
// extra CRCs.
#define OLVI_MNG_MODE_MASK 0x0700u
#define OLVI_MNG_MODE_PASS_THROUGH 0x0200u

// Block-table selector of every protected block.
#define OLVI_PROTECTED_BLOCKS_ALL 0xFFFFFFFFu

// Manageability CRC kinds (what a caller makes of them is its own affair).
#define OLVI_MNG_CRC_KIND_NONE 0u
#define OLVI_MNG_CRC_KIND_ASF1 1u
#define OLVI_MNG_CRC_KIND_ASF2 2u

// ---- Operations of the slot table ----------------------------------------------------------

// MAC ids 1-65. Flags bit 0 set: the image's MAC addresses are written;
// clear: the device's are kept. Current (optional): the device's content,
// at least WordCount words after clipping to the EEPROM size; words equal
// in both are not written.
[[nodiscard]] KEP_STATUS _KepOlviWriteEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                                  uint8_t Flags, void *Current);
// MAC ids 66-72: the same, words 0-2 never written while the device's MAC
// addresses are kept, and MAC id 72's module pointers never written.
[[nodiscard]] KEP_STATUS _KepOlviWriteEepromImage2(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                                   uint8_t Flags, void *Current);
// Keeps the device's (or Current's) protected blocks in Image, then writes
// Image when WriteFlag is set. Records (optional): the blocks to keep,
// allocated with KepAllocateMemory and without buffers; the routine frees
// them. Selector: the shared code's block-type mask.
[[nodiscard]] KEP_STATUS _KepOlviWriteEepromImageKeepConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *Image,
                                                            uint32_t WordCount, uint8_t WriteFlag, uint16_t *Current,
                                                            uint32_t Selector, void *Records, uint16_t RecordCount);
// Copies Source into Destination as the Shadow RAM would take it; the
// device is not written.
[[nodiscard]] KEP_STATUS _KepOlviWriteShadowRamImageToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Source,
                                                             uint32_t SourceWords, uint8_t Flags,
                                                             uint16_t *Destination, uint32_t DestinationWords);
// Image null: the device. Update false: check only.
[[nodiscard]] KEP_STATUS _KepOlviUpdateManageabilityCrcs(KEP_ADAPTER_HANDLE Handle, uint16_t *Image,
                                                         uint32_t ImageWords, bool Update);
// OLVI_MNG_CRC_KIND_* of the adapter's MAC id (the slot's other arguments are unused).
uint32_t _KepOlviGetManageabilityCrcKind(KEP_ADAPTER_HANDLE Handle, void *Unused, uint32_t UnusedSize);

// ---- Module routines -----------------------------------------------------------------------

// The adapter behind Handle for an image routine: a handle that names none
// is KEP_STATUS_ADAPTER_HANDLE_INVALID, a missing image
// KEP_STATUS_EEPROM_IMAGE_BAD.
[[nodiscard]] KEP_STATUS _KepOlviImageAdapter(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image,
                                              KEP_ADAPTER_STRUCTURE **Adapter);
// MAC id 72's firmware-owned Shadow RAM words (its module pointers, which
// the firmware moves when it takes a new image, and the two words at 0x7F0):
// the image writer never writes them.
bool _KepOlviIsQ71FirmwareOwnedWord(uint32_t Word);
// How many MAC address blocks the MAC id has, and where block n starts.
uint32_t _KepOlviMacAddressBlockCount(uint64_t MacId);
uint32_t _KepOlviMacAddressBlockWord(uint32_t Block);
// Copies the device's MAC address blocks into the image (words below
// WordCount only) and, from MAC id 67 on, blanks the image's alternate MAC
// address table. A device word that cannot be read fails with its status.
[[nodiscard]] KEP_STATUS _KepOlviKeepDeviceMacAddressesInImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image,
                                                               uint32_t WordCount);
// Drops from Records the blocks the new image does not list; a block of
// another size in the new image is KEP_STATUS_CANNOT_MERGE_EEPROM_IMAGES.
[[nodiscard]] KEP_STATUS _KepOlviMergeEepromConfigBlocks(KEP_ADAPTER_HANDLE Handle, fumo_protected_block *Records,
                                                         uint16_t *RecordCount, uint16_t *NewImage,
                                                         uint32_t WordCount);
// The firmware-module CRC set of MAC ids 67, 69 and 70.
[[nodiscard]] KEP_STATUS _KepQ73EvaluateEepromAsfCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                                     bool Update);
// The firmware-module CRC set of MAC id 72.
[[nodiscard]] KEP_STATUS _KepQ71EvaluateEepromAsfCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                                     bool Update);
// Alternate MAC address table set to 0xFFFF in an image (both Shadow RAM
// banks) or on the device; MAC ids below 67 have none.
[[nodiscard]] KEP_STATUS _KepOlviClearAltMacAddressesInImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image,
                                                             uint32_t WordCount);
[[nodiscard]] KEP_STATUS _KepOlviClearAltMacAddressesInEeprom(KEP_ADAPTER_HANDLE Handle);
// Entries of the alternate MAC address table of a MAC id (0 below 67).
uint32_t _KepOlviAltMacEntryCount(uint64_t MacId);
// Sets Entries three-word entries from Pointer to 0xFFFF, words below WordCount only.
void _KepOlviBlankAltMacTable(uint16_t *Image, uint32_t WordCount, uint32_t Pointer, uint32_t Entries);
