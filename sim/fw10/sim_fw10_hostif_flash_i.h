// Inside the J47 family's flash commands of the host interface: the flash
// (the NVM file from SIM_FW10_FLASH_BASE on) as the firmware reaches it, and
// the answers of the module and NVM configuration commands.
#pragma once

#include <cstdint>

#include "sim_fw10_i.h"

// Bytes of the flash behind the Shadow RAM area of the NVM file.
uint32_t SimFw10FlashBytes(const SimFw10 *fw);
// Whether [offset, offset + length) lies inside the flash.
bool SimFw10FlashInside(const SimFw10 *fw, uint32_t offset, uint32_t length);
// Flash bytes at a flash offset; a program only clears bits (a flash cell
// goes back to 1 only by an erase), an erase sets the bytes to 0xFF.
bool SimFw10FlashReadBytes(SimFw10 *fw, uint32_t offset, uint8_t *bytes, uint32_t length);
bool SimFw10FlashProgramBytes(SimFw10 *fw, uint32_t offset, const uint8_t *bytes, uint32_t length);
bool SimFw10FlashEraseBytes(SimFw10 *fw, uint32_t offset, uint32_t length);

// Big-endian fields of a command.
uint32_t SimFw10GetBe32(const uint8_t *bytes);
uint16_t SimFw10GetBe16(const uint8_t *bytes);
void SimFw10PutBe32(uint8_t *bytes, uint32_t value);

// A running Shadow RAM word (word n at byte 2n of the NVM file) and its
// write; 0xFFFF when it cannot be read.
uint16_t SimFw10ShadowWord(SimFw10 *fw, uint32_t word);
bool SimFw10SetShadowWord(SimFw10 *fw, uint32_t word, uint16_t value);

// The running Shadow RAM into the flash, as command 0x36 commits it.
bool SimFw10ShadowRamCommit(SimFw10 *fw);

// 0x34: authenticate the module in the free provision area and put it in
// place; 0x38: the firmware restarts; 0x39: the update behaviour byte
// (sim_fw10_hostif_flash_module.cpp).
uint8_t SimFw10ModuleUpdate(SimFw10 *fw, const uint8_t *command, uint32_t length);
uint8_t SimFw10ApplyFirmware(SimFw10 *fw);
uint8_t SimFw10UpdateBehavior(SimFw10 *fw, uint8_t *reply, uint32_t *replyLength);
// The security revision of a running signed module (by host-interface id)
// whose signature header names this device, and the Shadow RAM word of the
// low half of its minimum revision; false for a module without one.
bool SimFw10RunningRevision(SimFw10 *fw, uint8_t id, uint32_t *revision, uint32_t *minimalLowWord);

// 0x3A: feature configuration or immediate fields; 0x3B: the minimum
// security revisions raised to the running modules'; 0x3C: the opt-in
// (sim_fw10_hostif_flash_config.cpp).
uint8_t SimFw10NvmConfigWrite(SimFw10 *fw, const uint8_t *command, uint32_t length);
uint8_t SimFw10RaiseMinimalRevisions(SimFw10 *fw);
uint8_t SimFw10OptIn(SimFw10 *fw, uint8_t *reply, uint32_t *replyLength);
