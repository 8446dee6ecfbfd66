// The 1-gigabit module's EEPROM: detection of the kind and size of the
// adapter's EEPROM (or EEPROM-emulating NVM), partly by trial writes, the
// single-word and buffer access, the software checksum, the SPI size word,
// the firmware-assisted write of the locked word 0x12 and the whole-EEPROM
// erase. The word transfers themselves are the shared code's
// (fumo_read_nvm, fumo_write_nvm); the routines here choose the parameters
// those transfers use and keep the adapter record's EEPROM description.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// ---- Registers and bits -----------------------------------------------------------------

#define OLVI_REGISTER_EECD 0x10u
#define OLVI_REGISTER_EERD 0x14u
#define OLVI_EECD_PRESENT 0x100u             // the hardware found a valid EEPROM
#define OLVI_EECD_SIZE_WORD_CHECK 0x2000u    // the size word is to be verified
#define OLVI_EECD_ADDRESS_8 0x8000u          // 8 address bits
#define OLVI_EECD_ADDRESS_16 0x10000u        // 16 address bits
#define OLVI_EECD_ACCESS_CLEAR 0x40000u      // set before each access on MAC ids 67..69
#define OLVI_EXTENDED_CONTROL_NVM_RELOAD 0x2000u
#define OLVI_EXTENDED_CONTROL_BIT3 0x8u      // cleared before detection above shared MAC type 24
#define OLVI_EERD_START 0x1u
#define OLVI_EERD_DONE 0x2u
#define OLVI_EERD_ADDRESS_SHIFT 2u
#define OLVI_EERD_DATA_SHIFT 16u
#define OLVI_EERD_POLLS 10000u
#define OLVI_EERD_POLL_US 5u

// Word-0x12 firmware patch: the software semaphore (bit 2 set to ask), the
// host interface control the patch is started through, the firmware
// semaphore that the firmware clears when it is done.
#define OLVI_REGISTER_SWSM 0x5B50u
#define OLVI_SWSM_PATCH_REQUEST 0x4u
#define OLVI_REGISTER_HICR 0x8F00u
#define OLVI_HICR_PATCH_START 0xC0u
#define OLVI_REGISTER_FWSM 0x5B54u
#define OLVI_FWSM_PATCH_BUSY 0x1u

// ---- Layout -----------------------------------------------------------------------------

#define OLVI_EEPROM_CHECKSUM_WORD 0x3Fu      // words 0x00..0x3F add up to 0xBABA
#define OLVI_EEPROM_CHECKSUM_SUM 0xBABAu
#define OLVI_EEPROM_SIZE_WORD 0x12u          // the SPI size word
#define OLVI_EEPROM_SIZE_WORD_Q38 0x0Fu      // its place on MAC ids 30 and 31
#define OLVI_EEPROM_PATCH_FIRST 0x200u       // the patch area of the word-0x12 firmware patch
#define OLVI_EEPROM_PATCH_WORDS 68u
#define OLVI_EEPROM_PATCH_POINTER 0xF8u      // points the firmware at the patch area
#define OLVI_EEPROM_PATCH_MIN_WORDS 581u     // smallest EEPROM that holds the patch
#define OLVI_EEPROM_ERASED_SIZE_WORD 0xFFEFu // word 0x12 of an erased EEPROM
#define OLVI_EEPROM_MAX_WORDS 0x8000u

// ---- Operations of the slot table ----------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviGetEepromSize(KEP_ADAPTER_HANDLE Handle, uint32_t *SizeInWords);
[[nodiscard]] KEP_STATUS _KepOlviManuallyDetectEeprom(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviReadEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviReadEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t FirstWord, uint32_t WordCount,
                                                    uint16_t *Buffer);
[[nodiscard]] KEP_STATUS _KepOlviWriteEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepOlviValidateEepromChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviCalculateEepromChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum);
[[nodiscard]] KEP_STATUS _KepOlviUpdateEepromChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviCalculateEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *SizeWord);
// Image null: the EEPROM itself. Changed (optional) tells whether the word
// was rewritten (in the image or in the EEPROM).
[[nodiscard]] KEP_STATUS _KepOlviUpdateEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                                      bool *Changed);
[[nodiscard]] KEP_STATUS _KepOlviVerifyEepromSizeWord(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviEraseEeprom(KEP_ADAPTER_HANDLE Handle);
// Word 0x12 is locked by the firmware (MAC id 20 only).
bool _KepOlviIsEepromWord12Locked(KEP_ADAPTER_HANDLE Handle);

// ---- Detection ----------------------------------------------------------------------------

// Fills the EEPROM description; Forced goes to the type search without
// first trusting the stored settings. 0 for every outcome (a detection that
// finds nothing leaves the last type tried in the record); only a foreign
// handle is refused.
KEP_STATUS _KepOlviDetectAndIdEeprom(KEP_ADAPTER_HANDLE Handle, bool Forced);
bool _KepOlviAreStoredSettingsWorkable(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepOlviDetermineEepromType(KEP_ADAPTER_STRUCTURE *Adapter);
// One trial: the last word of the assumed size takes a pattern and must read it back.
bool _KepOlviDoesEepromAccessWork(KEP_ADAPTER_STRUCTURE *Adapter);

// The EEPROM types a trial can assume.
enum OLVI_EEPROM_TYPE : uint32_t {
    OLVI_EEPROM_MICROWIRE_6 = 0,
    OLVI_EEPROM_MICROWIRE_8 = 1,
    OLVI_EEPROM_SPI_16 = 2,
    OLVI_EEPROM_SPI_8 = 3,
};
void _KepOlviSetEepromType(KEP_ADAPTER_STRUCTURE *Adapter, OLVI_EEPROM_TYPE Type);
void _KepOlviSyncEecdAddressSize(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepOlviDetectSpiEepromSize(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepOlviCopyNvmSettingsToEepromInfo(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepOlviPrepareNvmForDetection(KEP_ADAPTER_STRUCTURE *Adapter);

// ---- Helpers other parts of the module use -----------------------------------------------

bool _KepOlviIsEepromChecksumCorrect(KEP_ADAPTER_HANDLE Handle);
bool _KepOlviIsEepromValid(KEP_ADAPTER_HANDLE Handle);
// The NVM is a shadow RAM in front of a flash (shared NVM kind 4).
bool _KepOlviIsFlashNvmDevice(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviWriteWord12WithFirmwarePatch(KEP_ADAPTER_HANDLE Handle, uint16_t Value,
                                                              uint32_t EepromWords);
// Has the device load its settings from the NVM again; 0.
KEP_STATUS _KepOlviRequestEepromReread(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviReadEepromByRegister(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviReadEepromWordByRegister(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWaitEepromReadDone(KEP_ADAPTER_HANDLE Handle);

// The 68 words the word-0x12 patch puts at 0x200..0x243.
extern const uint16_t _KepOlviWord12PatchWords[OLVI_EEPROM_PATCH_WORDS];
