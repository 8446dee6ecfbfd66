// Links between the files of the simulated 100-gigabit firmware.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_fw100.h"

// Reads of the reset status register that show a reset under way.
#define SIM_FW100_RESET_BUSY_READS 3u

// Monotonic time of the simulated host in milliseconds (virtual when the
// virtual clock is on).
uint64_t SimFw100NowMilliseconds(void);

// Persisted firmware state (state/<adapter>/firmware100.txt): the pending
// activation and the reset level, loaded when the record is made.
void SimFw100LoadState(SimFw100 *firmware);
bool SimFw100SaveState(const SimFw100 *firmware);

// Control queues: register reads and writes of the PF and tools queue sets
// (true when the offset is one of them).
bool SimFw100RingRead(SimFw100 *firmware, uint32_t offset, uint32_t *value);
bool SimFw100RingWrite(SimFw100 *firmware, uint32_t offset, uint32_t value);

// CSR mailbox: register reads and writes (true when the offset is one of it).
bool SimFw100CsrRead(SimFw100 *firmware, uint32_t offset, uint32_t *value);
bool SimFw100CsrWrite(SimFw100 *firmware, uint32_t offset, uint32_t value);

// The EMP reset: activated banks switch, pending state and resources clear,
// the reset status register shows a reset for a few reads.
void SimFw100EmpReset(SimFw100 *firmware);

// The flash (the adapter's NVM file): true when it can serve the firmware,
// with the running shadow RAM loaded.
bool SimFw100LoadFlash(SimFw100 *firmware);
uint32_t SimFw100FlashSize(const SimFw100 *firmware);
// Flash bytes, read and written in place; false when the range leaves the flash.
bool SimFw100FlashRead(const SimFw100 *firmware, uint32_t offset, uint8_t *data, uint32_t length);
bool SimFw100FlashWrite(SimFw100 *firmware, uint32_t offset, const uint8_t *data, uint32_t length);
// The flash copy of the shadow RAM that is valid (0 or 1), or -1 when none is.
int SimFw100ValidSrCopy(const SimFw100 *firmware);
// A word of the running shadow RAM.
uint16_t SimFw100SrWord(SimFw100 *firmware, uint32_t word);
// Writes the running shadow RAM to its state file (it differs from the flash).
bool SimFw100SaveShadowRam(SimFw100 *firmware);
// Writes the running shadow RAM into the valid flash copy (write activate
// 0x100); the state file goes.
bool SimFw100CommitShadowRam(SimFw100 *firmware);
// Drops the running shadow RAM's changes and loads it from the flash again.
void SimFw100ReloadShadowRam(SimFw100 *firmware);

// Little-endian 16-bit words of bytes, and back.
std::vector<uint16_t> SimFw100WordsOf(const std::vector<uint8_t> &bytes);
std::vector<uint8_t> SimFw100BytesOf(const std::vector<uint16_t> &words);

// The factory LAN MAC address of the adapter's PF pf: 00:A0:C9, then the
// bus, device and function numbers, the last raised by pf.
void SimFw100LanMacAddress(const SimAdapter &adapter, uint32_t pf, uint8_t address[6]);
// The LAN address the port answers with: the last one written over the
// admin queue, else the factory address of PF 0.
void SimFw100CurrentLanAddress(const SimAdapter &adapter, uint8_t address[6]);

// A pointer word as a byte offset: bit 15 set counts 4 KiB units, else words.
uint32_t SimFw100PointerBytes(uint16_t pointer);

// A flash module named by its pointer word (0x42 NVM, 0x44 option ROM, 0x46
// netlist): the byte offsets of its active and inactive banks, its bank size
// and its bank bit in the control word.
struct SimFw100Module {
    uint32_t index = 0; // 0, 1, 2 for 0x42, 0x44, 0x46
    uint16_t bankBit = 0;
    uint32_t size = 0;
    uint32_t active = 0;
    uint32_t inactive = 0;
};
bool SimFw100FindModule(SimFw100 *firmware, uint16_t module, SimFw100Module *found);

// The firmware's security revision check of the bank an update writes (the
// inactive bank) of a module named by its pointer word: SIM_FW_RC_OK when
// the revision in the bank's security header is not below the device's
// minimal revision for the module (kept in the NVM or in fuses), or for a
// module the firmware does not check; SIM_FW_RC_SVN_PROHIBITED when it is
// below; SIM_FW_RC_EIO when the bank cannot be read.
uint16_t SimFw100CheckUpdateRevision(SimFw100 *firmware, uint16_t module);

// A PFA TLV of the running shadow RAM: the word offset of its type word and
// its length in words.
bool SimFw100FindTlv(SimFw100 *firmware, uint16_t type, uint32_t *word, uint32_t *length);

// Every reset (PF, core, global, EMP) empties the switch: rules, VSI lists,
// large actions and resources go; the VSIs stay.
void SimFw100SwitchReset(SimFw100 *firmware);
// The switch of the firmware, with the function's own VSI, which exists
// from the start.
SimFw100Switch &SimFw100SwitchOf(SimFw100 *firmware);
// Recipe IDs (resource type 5): allocated, claimed and freed.
bool SimFw100IsRecipeResource(uint16_t type);
uint16_t SimFw100AllocateRecipeId(SimFw100Command *command);
uint16_t SimFw100FreeRecipeId(SimFw100Command *command);
// Whether a recipe is held (the fixed ones and those programmed).
bool SimFw100RecipeHeld(SimFw100 *firmware, uint16_t rid);
