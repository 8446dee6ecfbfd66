// The Shadow RAM of the simulated Q70 (MAC types 36 and 37) and Q71 (38):
// 2048 words inside the chip, in front of the flash that keeps their copy.
// The chip loads it from the flash copy when the device is made (a new
// process), on a reload (CTRL_EXT bit 13) and on a global or device reset
// (CTRL bits 26 and 29); the host reads it through EERD (0x0014) and writes
// it through the Shadow RAM write register (0x12018), a word each command.
// A flash update (EECD bit 23) commits it into the flash copy, which is
// the adapter's NVM image from the flash base on (byte 0, or 0x20000 when
// the description names a flash chip), so it survives a reload and the next
// process; what was not committed is gone after a reload. EECD reports the
// size (bits 14-11: 2048 words), the flash (bit 19, with flash_present =
// yes), the active bank (bit 25), and bit 26 once no update runs. The flash
// copy has two sectors (banks) of 4 KB, bank 1 behind bank 0; like the chip,
// each load takes the first bank whose control word 0x12 holds 01 in bits
// 15-14 (bank 0 when neither does). A commit writes the bank the Shadow RAM
// was loaded from; with sr_commit = alternate a commit of words that carry
// that mark writes the bank that is not active, clears the old bank's mark
// and makes the written bank the active one (words without it go back into
// the bank they came from). The flash control register (0x12010) shows the flash
// (bit 6), the commit at work for 2 ms on the seam's clock (bit 22) and the
// active bank (bit 25). A global or device reset also loads receive address
// 0 (RAL0/RAH0) from the MAC address words 0-2. On Q71 the flash-software
// controller (sim_spi_flash.h) reaches the same flash copy, so the software
// flash update lands where a reload finds it. Faults: nvm_update_stuck (an
// update started with bit 23 never ends: bit 26 stays clear, nothing is
// copied), eeprom_silent (no command of the two word registers completes),
// sr_commit_stuck (a commit copies nothing and 0x12010 bit 22 stays set),
// sr_no_flip (an alternating adapter's commit writes the active bank in
// place), sr_reload_off (a
// reset leaves RAL0/RAH0 as they were).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_host.h"

struct SimDevice;
struct SimFw1;
struct SimFw1Shadow;
struct SimFw1EepromShape;

// ---- Registers --------------------------------------------------------------------------
#define SIM_FW1_CTRL 0x0000u
#define SIM_FW1_CTRL_GLOBAL_RESET 0x04000000u // bit 26
#define SIM_FW1_CTRL_DEVICE_RESET 0x20000000u // bit 29
#define SIM_FW1_SRWR 0x12018u                 // Shadow RAM write: data 31-16, word 15-2, done 1, start 0
// The flash control register: a flash detected (bit 6), a commit at work
// (bit 22), the active flash sector (bit 25); read-only.
#define SIM_FW1_FLASH_CONTROL 0x12010u
#define SIM_FW1_FLASH_CONTROL_DETECTED 0x40u
#define SIM_FW1_FLASH_CONTROL_BUSY 0x400000u
#define SIM_FW1_FLASH_CONTROL_SECTOR 0x2000000u
// Receive address 0, which a reset loads from the MAC address words.
#define SIM_FW1_RAL0 0x5400u
#define SIM_FW1_RAH0 0x5404u
#define SIM_FW1_RAH_ADDRESS_VALID 0x80000000u

// EECD bits of the generations with a Shadow RAM.
#define SIM_FW1_EECD_FLASH_PRESENT 0x80000u   // bit 19
#define SIM_FW1_EECD_FLASH_UPDATE 0x800000u   // bit 23: start a flash update
#define SIM_FW1_EECD_FLASH_BANK 0x2000000u    // bit 25: the active flash bank
#define SIM_FW1_EECD_FLASH_DONE 0x4000000u    // bit 26: no flash update runs

// The word engines' bits (EERD and the Shadow RAM write register).
#define SIM_FW1_WORD_START 0x1u
#define SIM_FW1_WORD_DONE 0x2u
#define SIM_FW1_WORD_ADDRESS_SHIFT 2u
#define SIM_FW1_WORD_ADDRESS_MASK 0x3FFFu
#define SIM_FW1_WORD_DATA_SHIFT 16u

#define SIM_FW1_SHADOW_WORDS 2048u
#define SIM_FW1_SHADOW_BANK_BYTES 0x1000u
// A bank's control word and its mark of a valid bank (bits 15-14 = 01).
#define SIM_FW1_BANK_CONTROL_WORD 0x12u
#define SIM_FW1_BANK_CONTROL_MASK 0xC000u
#define SIM_FW1_BANK_VALID 0x4000u
#define SIM_FW1_SHADOW_SIZE_CODE 5u // EECD bits 14-11: 2^(5 + 6) words

// ---- The adapter ------------------------------------------------------------------------
// Whether a MAC type keeps its NVM words in a Shadow RAM.
bool SimFw1HasShadowRam(uint32_t macType);
// Whether the adapter has a flash behind it (flash_present, else its default).
bool SimFw1FlashPresent(const SimAdapter &adapter);
// The NVM image offset of the flash copy's first byte.
uint32_t SimFw1FlashCopyBase(const SimAdapter &adapter);
// The NVM image offset where a new adapter's NVM words go (0 for the
// generations with a serial EEPROM).
uint32_t SimFw1NvmWordsBase(const SimAdapter &adapter);
// The shape of the words a new adapter's flash copy starts with (false:
// none, the adapter has no flash).
bool SimFw1ShadowShapeOf(const SimAdapter &adapter, SimFw1EepromShape *shape);
// Why the description does not fit a Q70 or Q71 (empty when it fits).
std::string SimFw1ShadowCheck(const SimAdapter &adapter);

// ---- Device side (sim_fw1.cpp) ----------------------------------------------------------
SimFw1Shadow *SimFw1ShadowCreate(SimDevice *device, uint32_t macType);
void SimFw1ShadowRelease(SimFw1Shadow *shadow);
bool SimFw1ShadowRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1ShadowWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// ---- For the other firmware models and tests --------------------------------------------
// A Shadow RAM word (false: no Shadow RAM, or beyond it).
bool SimFw1ShadowReadWord(SimDevice *device, uint32_t word, uint16_t *value);
bool SimFw1ShadowWriteWord(SimDevice *device, uint32_t word, uint16_t value);
// The firmware's flash update: the Shadow RAM into the flash copy. False
// when the adapter has no flash or the update is stuck.
bool SimFw1ShadowCommit(SimDevice *device);
// Flash updates done and reloads of the Shadow RAM since the device was made.
uint64_t SimFw1ShadowCommits(SimDevice *device);
uint64_t SimFw1ShadowReloads(SimDevice *device);
