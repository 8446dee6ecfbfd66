// The simulated J63 firmware: its command interface behind two register
// windows (the driver's and the tools'), the commands it answers (version,
// PF context, resources, capability lists, events and the NVM commands),
// its NVM (a two-bank flash in the adapter's nvm.bin from byte 0) and the
// firmware registers around it (reset counter, firmware status, recovery
// and flash-mode facts, the assigned device ID).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_fw_kept_tlvs.h"
#include "sim_host.h"

struct SimDevice;

// ---- Driver window ---------------------------------------------------------------------
#define SIM_FW10_J63_HICR 0x82048u        // control: the bits below
#define SIM_FW10_J63_DESCRIPTOR 0x85000u  // eight words; the answer comes back here
#define SIM_FW10_J63_EVENT 0x85020u       // eight words: the answer of a long command
#define SIM_FW10_J63_BUFFER 0x84000u      // 1024 words
// ---- Tools window ----------------------------------------------------------------------
#define SIM_FW10_J63_TOOLS_DESCRIPTOR 0x82000u // word 0 doubles as the owner word
#define SIM_FW10_J63_TOOLS_STAMP 0x8200Cu      // descriptor word 3: the owner's time stamp
#define SIM_FW10_J63_TOOLS_ALTERNATE 0x82020u  // eight words: the answer of a long command
#define SIM_FW10_J63_TOOLS_CONTROL 0x82040u
#define SIM_FW10_J63_TOOLS_ENABLE 0x82044u     // bit 0: the tools window is enabled
#define SIM_FW10_J63_TOOLS_BUFFER 0x81000u
#define SIM_FW10_J63_WINDOW_WORDS 8u
#define SIM_FW10_J63_BUFFER_BYTES 4096u
// Control register bits (both windows).
#define SIM_FW10_J63_CONTROL_ENABLED 0x1u // driver window only: the interface is enabled
#define SIM_FW10_J63_CONTROL_BUSY 0x2u    // set by the host to start, cleared when answered
#define SIM_FW10_J63_CONTROL_ANSWER 0x4u  // an answer is in the descriptor window
#define SIM_FW10_J63_CONTROL_EVENT 0x8u   // an answer is in the event (alternate) window
// ---- Firmware registers ----------------------------------------------------------------
#define SIM_FW10_J63_FW_STATUS 0x83048u  // bit 24 / 25: an event for function 0 / another
#define SIM_FW10_J63_EVENT_PENDING_F0 0x1000000u
#define SIM_FW10_J63_EVENT_PENDING_FN 0x2000000u
#define SIM_FW10_J63_EMPR_COUNT 0x83100u // grows with each EMP reset
#define SIM_FW10_J63_DEVICE_ID 0xB611Cu  // the assigned device ID (low 16 bits)
#define SIM_FW10_J63_RECOVERY 0xB6134u   // bit 2 rollback, bit 1 recovery
// 0xB6138 (SIM_FW10_J63_FLASH_MODE) bit 1: the flash in its debug mode, open
// to software; 0 here, set under flash_protection_off.
#define SIM_FW10_J63_FLASH_DEBUG_MODE 0x2u
// Flash command registers (sim_fw10_j63_flash_regs.cpp).
#define SIM_FW10_J63_FLASH_CONTROL 0xB7020u    // bit 31: an operation runs; written with it to start one
#define SIM_FW10_J63_FLASH_RESULT 0xB7024u     // bit 31 failed, bit 30 the words do not match the size
#define SIM_FW10_J63_FLASH_COMMAND 0xB70F4u
#define SIM_FW10_J63_FLASH_ADDRESS 0xB70F8u
#define SIM_FW10_J63_FLASH_SIZE 0xB70FCu
#define SIM_FW10_J63_FLASH_WRITE_DATA 0xB7100u // one word a write, in order
#define SIM_FW10_J63_FLASH_READ_DATA 0xB7300u  // one word a read, in order
#define SIM_FW10_J63_FLASH_CONTROL_BUSY 0x80000000u
#define SIM_FW10_J63_FLASH_RESULT_FAILED 0x80000000u
#define SIM_FW10_J63_FLASH_RESULT_SIZE_MISMATCH 0x40000000u
#define SIM_FW10_J63_FLASH_CMD_READ 0x11000u  // start value: bit 31, the word count in bits 8-13
#define SIM_FW10_J63_FLASH_CMD_WRITE 0x21000u
#define SIM_FW10_J63_FLASH_CMD_ERASE 0x41000u // the 4 KiB sector holding the address

// ---- Opcodes ---------------------------------------------------------------------------
#define SIM_FW10_J63_OP_GET_VERSION 0x0001u
#define SIM_FW10_J63_OP_PF_CONTEXT 0x0004u
#define SIM_FW10_J63_OP_REQUEST_RESOURCE 0x0008u
#define SIM_FW10_J63_OP_RELEASE_RESOURCE 0x0009u
#define SIM_FW10_J63_OP_FUNCTION_CAPS 0x000Au
#define SIM_FW10_J63_OP_DEVICE_CAPS 0x000Bu
#define SIM_FW10_J63_OP_GET_EVENT 0x0014u
#define SIM_FW10_J63_OP_LINK_INFO 0x0607u // the opcode of a link-status event
#define SIM_FW10_J63_OP_SET_PHY_CONTROL 0x0622u
#define SIM_FW10_J63_OP_READ_NVM 0x0701u
#define SIM_FW10_J63_OP_ERASE_NVM 0x0702u
#define SIM_FW10_J63_OP_UPDATE_NVM 0x0703u
#define SIM_FW10_J63_OP_READ_NVM_CONFIG 0x0704u
#define SIM_FW10_J63_OP_WRITE_NVM_CONFIG 0x0705u
#define SIM_FW10_J63_OP_CHECKSUM 0x0706u
#define SIM_FW10_J63_OP_WRITE_ACTIVATE 0x0707u
#define SIM_FW10_J63_OP_FACTORY_SETTINGS 0x0708u
#define SIM_FW10_J63_OP_EMP_RESET 0x0709u
#define SIM_FW10_J63_OP_PACKAGE_DATA 0x070Au
#define SIM_FW10_J63_OP_COMPONENT_TABLE 0x070Bu
#define SIM_FW10_J63_OP_SANITIZE 0x070Cu
#define SIM_FW10_J63_OP_ALTERNATE_WRITE 0x0900u
#define SIM_FW10_J63_OP_ALTERNATE_READ 0x0902u

// ---- The firmware's facts --------------------------------------------------------------
#define SIM_FW10_J63_API_MAJOR 1u // the command-interface version it reports by default
#define SIM_FW10_J63_API_MINOR 7u
#define SIM_FW10_J63_FW_MAJOR 1u
#define SIM_FW10_J63_FW_MINOR 3u
#define SIM_FW10_J63_FW_BUILD 0x0001E240u
#define SIM_FW10_J63_RESOURCE_NVM 1u
#define SIM_FW10_J63_CHECKSUM_GOOD 0xBABAu
// NVM read/update flags (parameter byte 3) and the module type IDs.
#define SIM_FW10_J63_NVM_LAST 0x01u
#define SIM_FW10_J63_NVM_PFA_TLV 0x40u
#define SIM_FW10_J63_NVM_FLASH_ONLY 0x80u
#define SIM_FW10_J63_MODULE_FLAT 0x0000u
#define SIM_FW10_J63_MODULE_NVM 0x0042u
#define SIM_FW10_J63_MODULE_OROM 0x0044u
#define SIM_FW10_J63_MODULE_NETLIST 0x0046u
#define SIM_FW10_J63_MODULE_MIN_SREV 0x0130u
#define SIM_FW10_J63_MODULE_NETLIST_MIN_SREV 0x0146u
// Write-activate flags (bits 0-7 in parameter byte 3, 8-15 in byte 2).
#define SIM_FW10_J63_ACTIVATE_NVM 0x08u
#define SIM_FW10_J63_ACTIVATE_OROM 0x10u
#define SIM_FW10_J63_ACTIVATE_NETLIST 0x20u
#define SIM_FW10_J63_ACTIVATE_SHADOW_RAM 0x100u
#define SIM_FW10_J63_ANSWER_EMPR_AVAILABLE 0x01u // write-activate answer byte 3
#define SIM_FW10_J63_ACTIVATE_PRESERVATION 0x06u // the preservation value (sim_fw10_j63_preserve.cpp)
#define SIM_FW10_J63_ACTIVATE_REVERT 0x40u       // drop the modules waiting for the reset
// Update answer byte 3 bits 0-1: the reset the written module needs.
#define SIM_FW10_J63_RESET_POR 0u
#define SIM_FW10_J63_RESET_PERST 1u
#define SIM_FW10_J63_RESET_EMPR 2u
#define SIM_FW10_J63_RESET_INVALID 3u

// ---- The default NVM -------------------------------------------------------------------
// A 1 MiB flash: two 64 KiB Shadow RAM banks at 0 and 0x10000 (the first
// valid), and two banks each of the NVM (firmware) module, the option ROM
// and the netlist, the first bank of each active.
#define SIM_FW10_J63_FLASH_BYTES 0x100000u
// The flash of a J63 whose description gives no nvm_size: 8 MiB, the
// smallest whole image the update road takes (0x7FF000 bytes and more), so
// that a default J63 can be updated; its default NVM fills the first MiB.
#define SIM_FW10_J63_DEFAULT_NVM_BYTES 0x800000u
#define SIM_FW10_J63_SR_BANK_BYTES 0x10000u
#define SIM_FW10_J63_SR_WORDS 0x8000u
#define SIM_FW10_J63_NVM_BANK 0x20000u
#define SIM_FW10_J63_NVM_BANK_BYTES 0x40000u
#define SIM_FW10_J63_OROM_BANK 0xA0000u
#define SIM_FW10_J63_OROM_BANK_BYTES 0x20000u
#define SIM_FW10_J63_NETLIST_BANK 0xE0000u
#define SIM_FW10_J63_NETLIST_BANK_BYTES 0x10000u
#define SIM_FW10_J63_CSS_HEADER_BYTES 1684u
#define SIM_FW10_J63_NVM_SR_COPY 1728u // the Shadow RAM copy inside an NVM bank
// Shadow RAM words.
#define SIM_FW10_J63_SR_CONTROL 0x00u
#define SIM_FW10_J63_SR_GFID_POINTER 0x03u // the image identifier section (a word offset)
#define SIM_FW10_J63_GFID_AREA 0x0180u
#define SIM_FW10_J63_GFID_WORDS 18u
#define SIM_FW10_J63_SR_LOM_WORD 0x10u  // bit 11 set: a LAN on motherboard without option ROM
#define SIM_FW10_J63_SR_NVM_VERSION 0x18u
#define SIM_FW10_J63_SR_MAP_VERSION 0x29u
#define SIM_FW10_J63_SR_ETRACK_LOW 0x2Du
#define SIM_FW10_J63_SR_ETRACK_HIGH 0x2Eu
#define SIM_FW10_J63_SR_VPD_POINTER 0x2Fu
#define SIM_FW10_J63_SR_ALT_AUTOLOAD 0x3Eu
#define SIM_FW10_J63_SR_CHECKSUM 0x3Fu
#define SIM_FW10_J63_SR_PFA_POINTER 0x40u
#define SIM_FW10_J63_SR_NVM_POINTER 0x42u // then its size, the option ROM's and the netlist's
#define SIM_FW10_J63_SR_FACTORY_POINTER 0x61u
#define SIM_FW10_J63_SR_FACTORY_SIZE 0x62u
// The Factory Settings area: a 16-word header, then the saved PFA.
#define SIM_FW10_J63_FACTORY_HEADER_WORDS 16u
// Control word bits: the valid signature in bits 7-6, the second bank of a
// module active.
#define SIM_FW10_J63_CONTROL_VALID 0x40u
#define SIM_FW10_J63_CONTROL_VALID_MASK 0xC0u
#define SIM_FW10_J63_CONTROL_OROM_BANK2 0x08u
#define SIM_FW10_J63_CONTROL_NETLIST_BANK2 0x10u
#define SIM_FW10_J63_CONTROL_NVM_BANK2 0x20u
// PFA TLV types.
#define SIM_FW10_J63_TLV_CHECKSUM 0x3Fu
#define SIM_FW10_J63_TLV_PBA 0x16u
#define SIM_FW10_J63_TLV_LAN_MAC 0x10Fu
#define SIM_FW10_J63_TLV_SERIAL_MAC 0x133u
#define SIM_FW10_J63_TLV_MIN_SREV 0x130u
#define SIM_FW10_J63_TLV_NETLIST_MIN_SREV 0x146u
#define SIM_FW10_J63_TLV_PACKAGE_VERSION 0x127u
#define SIM_FW10_J63_PACKAGE_VERSION_WORDS 16u
#define SIM_FW10_J63_LAN_MAC_ENTRIES 21u
// The netlist module: its ID word and where its identification block
// starts (word 3's low 10 bits n: byte 4n + 12).
#define SIM_FW10_J63_NETLIST_ID 0x11Bu
#define SIM_FW10_J63_NETLIST_BLOCK_BYTES 96u

// What the default NVM of an adapter holds (its versions and identity);
// the image builder and the tests read the same values.
struct SimFw10J63Facts {
    uint16_t nvmVersion;  // Shadow RAM word 0x18: major in bits 15-12, minor in 7-0
    uint16_t mapVersion;  // word 41
    uint32_t eTrack;      // words 0x2D (low) and 0x2E (high)
    uint32_t nvmSrev;     // the NVM bank's security revision (CSS header byte 40)
    const char *pba;      // the part number string of PFA TLV 0x16
    // The netlist identification block's fields as the version text shows
    // them: "%X.%X.%X-%X.%X.%X.%X".
    uint32_t netlistMajor, netlistMinor;
    uint16_t netlistType, netlistRevision;
    uint32_t netlistCustomerVersion;
    uint16_t netlistHash16;
    uint32_t netlistHash;
};
extern const SimFw10J63Facts kSimFw10J63Factory;
// The version text the netlist's identification block gives.
std::string SimFw10J63NetlistVersionText(const SimFw10J63Facts &facts);
// The adapter's LAN MAC address of an index (port or PF) and its serial
// (PCIe) MAC address, as the default PFA carries them.
void SimFw10J63LanMac(const SimAdapter &adapter, uint32_t index, uint8_t mac[6]);
void SimFw10J63SerialMac(const SimAdapter &adapter, uint8_t mac[6]);
// The whole default flash of an adapter (SIM_FW10_J63_FLASH_BYTES, padded
// with 0xFF to nvmSize when that is larger).
std::string SimFw10J63BuildFlash(const SimAdapter &adapter);
// The same flash with other facts: the versions and security revision of
// Facts, the option ROM of Orom (chain and PFA TLVs), and DeviceId in every
// CSS header and option-ROM image.
struct SimOromSpec;
std::string SimFw10J63BuildFlashOf(const SimAdapter &adapter, const SimFw10J63Facts &facts, const SimOromSpec &orom,
                                   uint16_t deviceId);
// The checksum word the firmware keeps at Shadow RAM word 0x3F for these words.
uint16_t SimFw10J63Checksum(const uint16_t *words, uint32_t count);
// Makes the PFA's checksum TLV right for its words (sim_fw10_j63_preserve.cpp).
void SimFw10J63FixPfaChecksum(std::vector<uint16_t> *words);
// The identity TLVs the firmware keeps of a device through an ordinary
// update, which the host key kept_words_seed fills: the PBA (but its length
// word), the LAN MAC table and the serial MAC address.
std::vector<SimFwKeptTlv> SimFw10J63KeptTlvs(void);

// The Factory Settings area (sim_fw10_j63_security.cpp): one 4 KiB unit at
// 1 MiB, past the module banks, on a flash large enough for it; its EOM
// marker word and its copy of the netlist minimum-security-revision TLV.
#define SIM_FW10_J63_FACTORY_SETTINGS 0x100000u
#define SIM_FW10_J63_EOM_MARKER 0xE6C7u
bool SimFw10J63HasFactorySettings(const SimAdapter &adapter);
// Sets Shadow RAM words 0x61 and 0x62 to the area (when it is there).
void SimFw10J63FactorySettingsWords(const SimAdapter &adapter, uint16_t *words);
void SimFw10J63PutFactorySettings(const SimAdapter &adapter, std::string *flash);
// ---- The flash chip's bit-bang register (sim_fw10_j63_bit_bang.cpp) --------------------
// With no firmware serving the flash, the serial chip that holds the NVM
// is reached through these lines (bits SIM_FLASH_BIT_BANG_*, sim_spi_flash.h).
#define SIM_FW10_J63_BIT_BANG 0x83110u
// True for an adapter of the J63 generation (the physical function).
bool SimFw10J63Adapter(const SimAdapter &adapter);
// Whether the flash command registers serve the flash in this process: not
// on a globally blank adapter (flash_blank = global) whose first sector was
// erased at power-on (its first flash register operation of the process).
bool SimFw10J63FlashRegistersServe(SimDevice *device);

// ---- The register hooks (sim_fw10.cpp) -------------------------------------------------
// True when the offset belongs to the J63 firmware (the windows and its
// registers); the value read, or the write taken.
bool SimFw10J63Read(SimDevice *device, uint32_t offset, uint32_t *value);
bool SimFw10J63Write(SimDevice *device, uint32_t offset, uint32_t value);
