// The simulated 10-gigabit adapter behind a "10g" adapter's BAR0: a register
// file with side effects for what every generation's initialization and
// arbitration reads (device control and status, the EEPROM/flash control
// register with the EERD/EEWR word access, the software semaphore register,
// SW_FW_SYNC with its software and firmware halves, the firmware status
// register, the flash presence registers and the newest generation's NVM
// facts), and the management firmware's host interface (HICR, its mailbox
// RAM and the commands the firmware answers). The generation comes from the
// PCI device ID through the family's one device-ID table; the register map's
// size follows it and accesses past it are refused. Registers the model does
// not decode keep the stored-register behaviour of every simulated device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_device.h"

// ---- Register map sizes --------------------------------------------------------------
#define SIM_FW10_WINDOW_SMALL 0x20000u  // J21, J23, J46
#define SIM_FW10_WINDOW_MIDDLE 0x40000u // the J47 family and the virtual functions
#define SIM_FW10_WINDOW_LARGE 0x100000u // J63

// ---- Registers every generation has at the same offset --------------------------------
#define SIM_FW10_CTRL 0x0u
#define SIM_FW10_STATUS 0x8u
#define SIM_FW10_EERD 0x10014u
#define SIM_FW10_EEWR 0x10018u
#define SIM_FW10_FLOP 0x1013Cu
#define SIM_FW10_FLASH_INFO_J23 0x110F4u // J23, J46: flash presence and size
#define SIM_FW10_FLASH_INFO_J47 0x11048u // the J47 family and J63
#define SIM_FW10_NW_MNG_IF_SEL 0x11178u
// Registers a device reset puts back: the receive packet buffers of the
// eight traffic classes (512 KiB each at power-on) and the MAC control
// register (its force-link-up bits).
#define SIM_FW10_RX_PACKET_BUFFER 0x03C00u
#define SIM_FW10_RX_PACKET_BUFFER_LAST 0x03C1Cu
#define SIM_FW10_RX_PACKET_BUFFER_POWER_ON 0x80000u
#define SIM_FW10_MACC 0x04330u
// Link status: bit 31 autonegotiation complete, bit 30 link up, bits 29-28
// the speed (3 10 Gb/s, 2 1 Gb/s, 1 100 Mb/s, 0 other), bit 27 the
// alternate speed (2.5 Gb/s for 10, 5 Gb/s for 100).
#define SIM_FW10_LINKS 0x042A4u
// The link partner's ability: bits 19-16 show that autonegotiation with
// the partner made progress.
#define SIM_FW10_ANLP1 0x042B0u
#define SIM_FW10_ANLP1_PROGRESS 0x000F0000u
// The KWBX sideband of J47EM_x and J47EM_a: control (bits 31-28 target,
// 27-0 address; read back: bit 31 busy, bits 19-18 error, 27-20 its code)
// and data.
#define SIM_FW10_KWBX_CONTROL 0x11144u
#define SIM_FW10_KWBX_DATA 0x11148u
// Host interface (J23, J46 and the J47 family).
#define SIM_FW10_HI_RAM 0x15800u
#define SIM_FW10_HI_RAM_SIZE 1792u
#define SIM_FW10_HICR 0x15F00u
#define SIM_FW10_HI_FW_STATUS 0x15F0Cu
// J63 NVM facts.
#define SIM_FW10_J63_FLASH_STATUS 0xB6100u
#define SIM_FW10_J63_FLASH_ACCESS 0xB6108u
#define SIM_FW10_J63_FLASH_MODE 0xB6138u

// MDIO master (J21 to the J47 family).
#define SIM_FW10_MSCA 0x0425Cu
#define SIM_FW10_MSRWD 0x04260u
// The bit-banged module I2C lines: the control register of J21 to J46 and
// of the J47 family and later.
#define SIM_FW10_I2CCTL 0x00028u
#define SIM_FW10_I2CCTL_J47 0x15F5Cu
// The link device on the module bus of the J47EM_x boards, reached by
// combined 16-bit register reads and writes with a checksum byte.
#define SIM_FW10_LINK_DEVICE 0xBEu

// ---- Registers that moved between generations -----------------------------------------
// The EEPROM/flash control, flash access, software semaphore, SW_FW_SYNC and
// firmware status registers of a MAC type.
struct SimFw10Registers {
    uint32_t eec;
    uint32_t fla;
    uint32_t swsm;
    uint32_t swFwSync;
    uint32_t fwsm;
};

// ---- Register bits --------------------------------------------------------------------
#define SIM_FW10_CTRL_LINK_RESET 0x8u
#define SIM_FW10_CTRL_RESET 0x4000000u
#define SIM_FW10_STATUS_LAN_ID_SHIFT 2u // bits 3-2
#define SIM_FW10_STATUS_LINK_UP 0x80u
#define SIM_FW10_STATUS_PCIE_PRIMARY_ENABLE 0x80000u
#define SIM_FW10_EEC_REQUEST 0x40u
#define SIM_FW10_EEC_GRANT 0x80u
#define SIM_FW10_EEC_PRESENT 0x100u
#define SIM_FW10_EEC_AUTO_READ_DONE 0x200u
#define SIM_FW10_EEC_SIZE_SHIFT 11u // bits 14-11
#define SIM_FW10_EEC_SIZE_MASK 0x7800u
#define SIM_FW10_EEC_FLASH_UPDATE 0x800000u
#define SIM_FW10_EEC_SECTOR1_VALID 0x2000000u
#define SIM_FW10_EEC_FLASH_UPDATE_DONE 0x4000000u
// The serial EEPROM's lines (J21, J23): clock, chip select (1 deselects),
// data to the part, data from it; and its address size.
#define SIM_FW10_EEC_SK 0x1u
#define SIM_FW10_EEC_CS 0x2u
#define SIM_FW10_EEC_DI 0x4u
#define SIM_FW10_EEC_DO 0x8u
#define SIM_FW10_EEC_ADDR16 0x400u
#define SIM_FW10_EERD_START 0x1u
#define SIM_FW10_EERD_DONE 0x2u
#define SIM_FW10_EERD_ADDRESS_SHIFT 2u
#define SIM_FW10_EERD_DATA_SHIFT 16u
#define SIM_FW10_SWSM_SMBI 0x1u
#define SIM_FW10_SWSM_SWESMBI 0x2u
#define SIM_FW10_SWFW_REGSMP 0x80000000u
#define SIM_FW10_FWSM_VALID 0x8000u
#define SIM_FW10_HICR_ENABLE 0x1u
#define SIM_FW10_HICR_COMMAND 0x2u
#define SIM_FW10_HICR_STATUS_VALID 0x4u
#define SIM_FW10_J63_NVM_PRESENT 0x1u
#define SIM_FW10_J63_SR_SIZE_SHIFT 5u // bits 7-5: 1024 << n bytes
#define SIM_FW10_J63_BANK1_VALID 0x100u
#define SIM_FW10_J63_SR_READY 0x2000000u
#define SIM_FW10_J63_NVM_ACCESS 0x40u // clear: blank flash

// ---- Host-interface commands ------------------------------------------------------------
// Header: byte 0 command, byte 1 data length (bytes after the header),
// byte 2 status (0 on the way in, the firmware's answer on the way out),
// byte 3 checksum (the negated byte sum of header and data, or 0xFF for
// none).
#define SIM_FW10_HI_HEADER 4u
#define SIM_FW10_HI_BYTE_COMMAND 0u
#define SIM_FW10_HI_BYTE_LENGTH 1u
#define SIM_FW10_HI_BYTE_STATUS 2u
#define SIM_FW10_HI_BYTE_CHECKSUM 3u
#define SIM_FW10_HI_NO_CHECKSUM 0xFFu
#define SIM_FW10_HI_CMD_PHY_TOKEN 0x0Au
#define SIM_FW10_HI_CMD_DRIVER_INFO 0xDDu
// The firmware-managed PHY of devices 0x15E4 and 0x15E5: byte 4 the LAN id,
// bytes 6-7 the activity (little-endian), bytes 8-23 four big-endian data
// words; the reply carries four big-endian words from byte 4.
#define SIM_FW10_HI_CMD_PHY_ACTIVITY 0x05u
// Receive disable of the J47 family (byte 4 the LAN id): the firmware
// clears the receive-enable bit of RXCTRL.
#define SIM_FW10_HI_CMD_DISABLE_RXEN 0xDEu
#define SIM_FW10_RXCTRL 0x03000u
#define SIM_FW10_RXCTRL_RXEN 0x1u
// Shadow RAM of the J47 family: read (byte 1 = 6; bytes 4-7 the byte address
// and 8-9 the byte count, big-endian; the data in the RAM from byte 12 on,
// after a 12-byte reply header), one-word write (byte 1 = 10; address as
// the read, count 2 at 8-9, the word little-endian at 12-13) and the flush
// of the Shadow RAM into the flash.
#define SIM_FW10_HI_CMD_SR_READ 0x31u
#define SIM_FW10_HI_CMD_SR_WRITE 0x33u
#define SIM_FW10_HI_CMD_SR_FLUSH 0x36u
#define SIM_FW10_HI_SR_ADDRESS 4u      // big-endian 32 bits
#define SIM_FW10_HI_SR_COUNT 8u        // big-endian 16 bits
#define SIM_FW10_HI_SR_WRITE_DATA 12u  // little-endian 16 bits
#define SIM_FW10_HI_SR_READ_DATA 12u   // the read's data in the reply
#define SIM_FW10_HI_SR_READ_MAX 1024u  // bytes one read moves
// Flash of the J47 family: read (byte 1 = 6: address and byte count as the
// Shadow RAM read; the reply as its reply), write (bytes 1-2 the length
// big-endian, count + 8; address and count as the read, the data from byte
// 12), erase (byte 1 = 5: address, byte 8 the count of 4 KiB sectors, 1 or
// 3), authenticate and update a module (byte 4 the module id), apply the
// firmware, read the update behaviour (reply byte 4), flash information
// (reply bytes 4-7 the size big-endian, byte 8 bit 7 an ID in bytes 9-10).
#define SIM_FW10_HI_CMD_FLASH_READ 0x30u
#define SIM_FW10_HI_CMD_FLASH_WRITE 0x32u
#define SIM_FW10_HI_CMD_MODULE_UPDATE 0x34u
#define SIM_FW10_HI_CMD_FLASH_ERASE 0x35u
#define SIM_FW10_HI_CMD_FLASH_INFO 0x37u
#define SIM_FW10_HI_CMD_APPLY_FIRMWARE 0x38u
#define SIM_FW10_HI_CMD_UPDATE_BEHAVIOR 0x39u
// NVM feature configuration and immediate fields (bytes 1-2 the length
// big-endian, byte 4 the kind, bytes 8-9 the data bytes big-endian, the
// entries from byte 12), the minimum security revisions raised to the
// running modules', and the opt-in query (reply byte 4 bit 0).
#define SIM_FW10_HI_CMD_NVM_CONFIG 0x3Au
#define SIM_FW10_HI_CMD_RAISE_MIN_SREV 0x3Bu
#define SIM_FW10_HI_CMD_OPT_IN 0x3Cu
#define SIM_FW10_HI_FLASH_ADDRESS 4u    // big-endian 32 bits
#define SIM_FW10_HI_FLASH_COUNT 8u      // big-endian 16 bits (erase: one byte, sectors)
#define SIM_FW10_HI_FLASH_DATA 12u      // the write's data, the read's in the reply
#define SIM_FW10_HI_FLASH_MAX 1024u     // bytes one read or write moves
#define SIM_FW10_HI_FLASH_SECTOR 0x1000u
#define SIM_FW10_HI_MODULE_ID 4u
// Module ids of the authenticate command.
#define SIM_FW10_HI_MODULE_SHADOW_RAM 0xFFu
#define SIM_FW10_HI_MODULE_OROM 0xFEu
#define SIM_FW10_HI_MODULE_PHY 5u
#define SIM_FW10_HI_MODULE_SMALL 6u     // module 12 of J47
#define SIM_FW10_HI_MODULE_FIRMWARE 1u
#define SIM_FW10_HI_MODULE_EM_SMALL 4u  // module 22 of the J47EM generations
// The firmware's restart count: grows at each apply of a firmware module.
#define SIM_FW10_FWRESETCNT 0x15F40u
// PHY token request (byte 5).
#define SIM_FW10_HI_TOKEN_GET 0u
#define SIM_FW10_HI_TOKEN_PUT 1u
// Answers in the status byte.
#define SIM_FW10_HI_STATUS_OK 0x01u
#define SIM_FW10_HI_STATUS_FAILED 0x02u        // a command the firmware refuses or does not know
#define SIM_FW10_HI_STATUS_BAD_CHECKSUM 0x03u  // the command's checksum does not sum to 0
#define SIM_FW10_HI_STATUS_TOKEN_RETRY 0x80u   // the PHY token is held elsewhere: ask again

// The shared-code MAC type of a device ID (the family's device-ID table;
// tesk_mac_unknown for a device this firmware does not run on).
uint32_t SimFw10MacType(uint16_t deviceId);
// Bytes of a MAC type's register map (0 for an unknown type).
uint32_t SimFw10Window(uint32_t macType);
// The moved registers of a MAC type.
const SimFw10Registers &SimFw10RegistersOf(uint32_t macType);
// The negated 8-bit sum of the bytes, so that bytes and checksum sum to 0.
uint8_t SimFw10Checksum(const uint8_t *bytes, uint32_t length);

// ---- NVM of the generations with an EEPROM or a Shadow RAM --------------------------
// J21 and J23 keep their words in a serial EEPROM behind EEC (and the
// EERD/EEWR engines); J46 and the J47 family in a Shadow RAM that the
// firmware backs with two banks at the start of the flash. In the NVM file
// the EEPROM, or the running Shadow RAM, is word n at byte 2n; the flash
// follows from byte SIM_FW10_FLASH_BASE on.
#define SIM_FW10_FLASH_BASE 0x20000u
// Words of the generated content.
#define SIM_FW10_NVM_CHECKSUM_WORD 0x3Fu
#define SIM_FW10_NVM_CHECKSUM_TARGET 0xBABAu
#define SIM_FW10_NVM_BLOCK6_WORD 0x06u   // the block with the serial MAC address
#define SIM_FW10_NVM_LAN0_WORD 0x09u     // the LAN blocks of ports 0 and 1 (MAC at +1)
#define SIM_FW10_NVM_LAN1_WORD 0x0Au
#define SIM_FW10_NVM_MANAGEABILITY_WORD 0x0Fu
#define SIM_FW10_NVM_PBA_WORD 0x15u      // 0xFAFA: the PBA is a string behind word 0x16
#define SIM_FW10_NVM_PBA_POINTER_WORD 0x16u
#define SIM_FW10_NVM_PBA_STRING 0xFAFAu
#define SIM_FW10_NVM_VERSION_WORD 0x18u  // J46 and later
#define SIM_FW10_NVM_VERSION_HIGH_WORD 41u // J21, J23
#define SIM_FW10_NVM_VERSION_LOW_WORD 42u
#define SIM_FW10_NVM_ETRACK_LOW_WORD 45u
#define SIM_FW10_NVM_ETRACK_HIGH_WORD 46u
#define SIM_FW10_NVM_BANK_VALID_MASK 0xC0u // bits 7-6 of a bank's word 0
#define SIM_FW10_NVM_BANK_VALID 0x40u      // 01: the bank is valid

// What the NVM of a MAC type is: a serial EEPROM (J21, J23), a Shadow RAM
// (J46, the J47 family) or none (J63, the virtual functions, unknown IDs).
enum class SimFw10NvmKind : uint8_t { None, SerialEeprom, ShadowRam };
struct SimFw10NvmGeometry {
    SimFw10NvmKind kind = SimFw10NvmKind::None;
    uint32_t words = 0;       // EEPROM or Shadow RAM words (64 << exponent)
    uint32_t exponent = 0;    // EEC bits 14-11
    uint32_t addressBits = 0; // serial EEPROM: 8 or 16
    uint32_t bankBytes = 0;   // Shadow RAM: bytes of one flash bank (its words x 2)
    uint32_t flashBytes = 0;  // the flash behind the EEPROM area of the NVM file
};
SimFw10NvmGeometry SimFw10NvmGeometryOf(const SimAdapter &adapter);

// The NVM file a new adapter is made with (adapter.nvmSize bytes): the
// image file the description names, or the generated content (sizes,
// pointers, LAN and serial MAC addresses, PBA, versions, ETrack, a
// manageability block with valid CRC-8s and the checksum word), and on the
// Shadow RAM generations the same words in the first flash bank. Other
// adapters get an erased file. False with a reason for an image file that
// cannot be read or does not fit.
// The image file is named relative to hostDirectory.
bool SimFw10BuildNvm(const SimAdapter &adapter, const std::string &hostDirectory, std::string *image,
                     std::string *error);
// Why the host description's NVM keys do not fit this adapter ("" when
// they do): the serial EEPROM has 8 or 16 address bits and a page of a
// power of two from 2 to 256 bytes, and the 1-gigabit part's keys (kind,
// size) have no meaning here.
std::string SimFw10NvmCheck(const SimAdapter &adapter);
// The serial EEPROM's address bits and page size, the description's or the
// family's (16 bits, 64-byte pages).
uint32_t SimFw10EepromAddressBits(const SimAdapter &adapter);
uint32_t SimFw10EepromPageBytes(const SimAdapter &adapter);
// The generated words alone (the EEPROM's or the Shadow RAM's).
std::vector<uint16_t> SimFw10DefaultNvmWords(const SimAdapter &adapter);

// The FLA register of an adapter whose model keeps it and hands its lines
// to the serial flash chip (the physical functions J21 to the J47 family),
// else 0 (sim_fw10_flash.cpp).
uint32_t SimFw10FlashPinRegister(const SimAdapter &adapter);
// The flash window of J23, J46 and the J47 family: right after the
// register map (0x20000; 0x40000 on the J47 family), as many bytes as the
// flash presence register shows; a dword read gives the flash bytes from
// its offset on, lowest in bits 7-0. Writes through it change nothing.
#define SIM_FW10_FLA_SECTOR_SHIFT 20u
#define SIM_FW10_FLA_SECTOR_MASK 0x1FF00000u // bits 28-20: the 4 KiB sector (J46)
#define SIM_FW10_FLA_SECTOR_ERASE 0x20000000u
#define SIM_FW10_FLA_BUSY 0x40000000u
#define SIM_FW10_FLA_SECURE_MODE 0x40u // the J47 family: the flash runs in its normal (secure) mode
#define SIM_FW10_FLA_DEVICE_ERASE 0x80000000u

// What a register holds, without the side effects of a read (the semaphore
// bits a read takes): the semaphore registers as the host left them, other
// offsets as stored. For tests that check what a road gave back.
uint32_t SimFw10Peek(SimDevice *device, uint32_t offset);

// One register write the device took, in order (register_write_log = yes).
struct SimFw10RegisterWrite {
    uint32_t offset;
    uint32_t value;
    bool operator==(const SimFw10RegisterWrite &other) const = default;
};
// The writes logged since the device was made (empty without the log).
std::vector<SimFw10RegisterWrite> SimFw10RegisterWrites(SimDevice *device);

// The family's row of the family model table (sim_family.h), and the
// entries it names (sim_fw10_family_row.cpp).
struct SimFamilyModel;
extern const SimFamilyModel kSimFw10Model;
bool SimFw10ReadRegister(SimDevice *device, uint32_t offset, uint32_t *value);
bool SimFw10WriteRegister(SimDevice *device, uint32_t offset, uint32_t value);
void *SimFw10CreateState(SimDevice *device);
void SimFw10ReleaseState(void *state);
// The power cycle of a host reboot: a J63 starts the modules an activation
// left waiting for a reset; the older generations commit their flash at
// once and have nothing waiting. False for a function without firmware.
bool SimFw10Reboot(SimDevice *device);

// ---- Module I2C bus ----------------------------------------------------------------------
// The module ID EEPROM fixtures of "module_eeprom" (sim_fw10_module.cpp).
bool SimFw10ModuleKnown(const std::string &kind);
// What the I2C devices of an adapter's module bus saw, one text per
// transaction from its start to its stop: "S" a start, "A0+" a byte the
// addressed device took with its ACK ("A0-" without), "<12" a byte the
// device sent, "P" the stop; items apart by one space.
std::vector<std::string> SimFw10I2cTransactions(const std::string &adapterName);
// A register of the link device (combined access) of an adapter, and a
// value put there for a test.
uint16_t SimFw10LinkRegister(const std::string &adapterName, uint16_t reg);
void SimFw10SetLinkRegister(const std::string &adapterName, uint16_t reg, uint16_t value);
// An analog register of a simulated J21 or J23 as the host last wrote it
// (the page is ignored on J21 and for the page register 1); 0 when never
// written.
uint8_t SimFw10AnalogRegister(SimDevice *device, uint32_t page, uint32_t reg);
// A byte of the module's ID page (0xA0) or diagnostics page (0xA2) as the
// module holds it now (writes of this run included).
uint8_t SimFw10ModuleByte(const std::string &adapterName, uint8_t page, uint8_t offset);
