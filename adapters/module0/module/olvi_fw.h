// The 1-gigabit module's identity and firmware operations: the current MAC
// address, the part number, the firmware version and status, the firmware
// load and the one-byte host-interface commands, thermal state, the
// hardware identification value, virtual functions and their mailbox; and
// the NVM's MAC addresses by kind, the port number, the NVM version text,
// the ETrack ID and the integrated NVM's version text.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kephandle.h"
#include "kepstatus.h"

// ---- Registers, words and limits ---------------------------------------------------------

#define OLVI_REGISTER_RAL0 0x5400u           // receive address 0, bytes 0-3
#define OLVI_REGISTER_RAH0 0x5404u           // receive address 0, bytes 4-5 in bits 15-0
#define OLVI_REGISTER_FIRMWARE_STATE 0x5B54u
#define OLVI_FIRMWARE_STATE_VALID 0x8000u
#define OLVI_REGISTER_HOST_IF_CONTROL 0x8F00u
#define OLVI_HOST_IF_PULSE_FIRST 0x40u
#define OLVI_HOST_IF_PULSE_SECOND 0x80u
#define OLVI_HOST_IF_PULSE_WAIT_MS 2u
#define OLVI_REGISTER_THERMAL_STATUS 0x8110u
#define OLVI_REGISTER_THERMAL_SENSOR1 0x8104u
#define OLVI_REGISTER_THERMAL_SENSOR2 0x8108u
#define OLVI_REGISTER_THERMAL_SENSOR3 0x810Cu
#define OLVI_THERMAL_OVERHEAT_MASK 0x20202000u
#define OLVI_REGISTER_HARDWARE_ID_LOW 0x5B7Cu
#define OLVI_REGISTER_HARDWARE_ID_HIGH 0x5B80u
#define OLVI_REGISTER_MAILBOX_STATUS 0xC80u
#define OLVI_MAILBOX_POLLS 1000u             // 1 ms apart
#define OLVI_REGISTER_FLASH_CONTROL 0x12010u // MAC id 70: bit 6 clear: the MAC address lives in flash bytes 0-5
#define OLVI_FLASH_CONTROL_EEPROM_MAC 0x40u

#define OLVI_PCIE_SRIOV_TOTAL_VFS_DWORD 91u  // configuration dword: total VFs in bits 31-16
#define OLVI_PCIE_SRIOV_DWORD 92u

#define OLVI_NVM_WORD_COMPAT 0x03u
#define OLVI_NVM_WORD_VERSION 0x05u
#define OLVI_NVM_WORD_PBA_0 0x08u
#define OLVI_NVM_WORD_PBA_1 0x09u
#define OLVI_NVM_WORD_FLASH_POINTER 0x10u    // MAC ids 70-72: the firmware's flash sector
#define OLVI_NVM_WORD_PORT_SWAP 0x21u        // bit 12: the port numbers are swapped
#define OLVI_NVM_WORD_ALT_MAC_POINTER 0x37u
#define OLVI_NVM_WORD_ETRACK_LOW 0x42u
#define OLVI_NVM_WORD_ETRACK_HIGH 0x43u
#define OLVI_NVM_WORD_FW_VERSION_POINTER 0x51u
#define OLVI_FLASH_FW_VERSION_OFFSET 0x290u
#define OLVI_FLASH_SECTOR_BYTES 4096u

#define OLVI_FIRMWARE_VERSION_TEXT_SIZE 30u  // the caller's buffer holds at least this much
#define OLVI_NVM_VERSION_TEXT_SIZE 64u
#define OLVI_HOST_IF_COMMAND_SIZE 256u
#define OLVI_HOST_IF_CMD_PAIR_FIRST 0x00u
#define OLVI_HOST_IF_CMD_PAIR_SECOND 0x2Fu
#define OLVI_HOST_IF_CMD_MAC_WRITE 0x66u
#define OLVI_HOST_IF_STATUS_DONE 1u
#define OLVI_MAC_ADDRESS_BYTES 6u

// MAC address kinds of the read and write operations.
#define OLVI_MAC_KIND_PORT 0u
#define OLVI_MAC_KIND_ALTERNATE 2u
#define OLVI_MAC_KIND_ALT_TABLE 6u

// Thermal states of the thermal-state query.
#define OLVI_THERMAL_NORMAL 0u
#define OLVI_THERMAL_WARNING 1u
#define OLVI_THERMAL_CRITICAL 2u
#define OLVI_THERMAL_SENSOR_ALARM 3u
#define OLVI_THERMAL_NOT_COPPER 4u
#define OLVI_THERMAL_DATA_BYTES 12u

// Debug categories of these operations.
#define OLVI_DEBUG_FW_EEPROM (KEP_DEBUG_EEPROM | KEP_DEBUG_FAILURE)
#define OLVI_DEBUG_FW_FLASH (KEP_DEBUG_FLASH | KEP_DEBUG_FAILURE)

// The hardware identification value of MAC ids above 62 and its fields
// (each kept in the hardware with its bits reversed).
typedef struct {
    uint8_t Valid;
    uint8_t Reserved[7];
    uint64_t Raw;
    uint8_t Field2;          // bits 0-1
    uint8_t Field4;          // bits 2-5: 6..12 on a valid value
    uint8_t Field6;          // bits 6-11
    uint8_t Reserved2;
    uint16_t Field10;        // bits 12-21
    uint16_t Field14High;    // bits 22-35: the value / 16
    uint8_t Field14Low;      // ... and the value mod 16
    uint8_t FieldA;          // high dword bits 4-10 without its bit 6
    uint8_t FieldAFlag;      // ... its bit 6
    uint8_t FieldB;          // high dword bits 11-17 without its bit 6
    uint8_t FieldBFlag;      // ... its bit 6
    uint8_t Bit18;           // high dword bit 18
} KEP_OLVI_HARDWARE_ID;
static_assert(sizeof(KEP_OLVI_HARDWARE_ID) <= 36, "fits the extended status record");

// The caller's mailbox message: the mailbox (virtual function) number, the
// length in dwords, then the message.
typedef struct {
    uint16_t MailboxNumber;
    uint16_t Length;
    uint32_t Message[16];
} KEP_OLVI_MAILBOX_MESSAGE;

// ---- Firmware and identity (slot operations) --------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress);
[[nodiscard]] KEP_STATUS _KepOlviReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Length);
[[nodiscard]] KEP_STATUS _KepOlviGetFirmwareVersionDate(KEP_ADAPTER_HANDLE Handle, void *Buffer);
[[nodiscard]] KEP_STATUS _KepOlviGetFirmwareVersionRev(KEP_ADAPTER_HANDLE Handle, void *Buffer);
// *Corrupted (a uint32_t): 0 valid, 1 corrupted.
[[nodiscard]] KEP_STATUS _KepQ70GetFirmwareStatus(KEP_ADAPTER_HANDLE Handle, void *Corrupted);
// Image of Length bytes; the other arguments of the slot are not used.
[[nodiscard]] KEP_STATUS _KepOlviLoadFirmware(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint32_t Unused1,
                                              uint32_t Unused2, uint32_t Unused3, uint32_t Unused4);
[[nodiscard]] KEP_STATUS _KepOlviSendHostInterfaceCommand(KEP_ADAPTER_HANDLE Handle, uint8_t Command);
void _KepOlviSendHostInterfaceCommandPair(KEP_ADAPTER_HANDLE Handle);
void _KepOlviPulseFirmwareControlRegister(KEP_ADAPTER_HANDLE Handle);
// The two's complement of the 8-bit sum of Length bytes.
uint8_t _KepOlviComputeHostInterfaceChecksum(const uint8_t *Buffer, uint16_t Length);
[[nodiscard]] KEP_STATUS _KepOlviCheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated);
[[nodiscard]] KEP_STATUS _KepOlviGetThermalStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *State);
[[nodiscard]] KEP_STATUS _KepQ73ReadThermalData(KEP_ADAPTER_HANDLE Handle, void *Destination);
// Record: a KEP_OLVI_HARDWARE_ID.
[[nodiscard]] KEP_STATUS _KepOlviReadHardwareId(KEP_ADAPTER_HANDLE Handle, void *Record);
uint32_t _KepOlviGetNumOfSupportedVfs(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviReadSriovDword(KEP_ADAPTER_HANDLE Handle, uint32_t *Value);
// Message: a KEP_OLVI_MAILBOX_MESSAGE.
[[nodiscard]] KEP_STATUS _KepOlviWriteMailbox(KEP_ADAPTER_HANDLE Handle, void *Message);
[[nodiscard]] KEP_STATUS _KepOlviReadMailbox(KEP_ADAPTER_HANDLE Handle, void *Message);
[[nodiscard]] KEP_STATUS _KepOlviGetPortIndex(KEP_ADAPTER_HANDLE Handle, uint32_t PortIndex, uint32_t *Value);
uint32_t _KepOlviGetReceiveAddressCount(KEP_ADAPTER_HANDLE Handle);

// ---- MAC addresses, port number and version texts -----------------------------------------

uint32_t _KepOlviGetPortNumber(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress);
[[nodiscard]] KEP_STATUS _KepOlviReadMacAddressFromEeprom2(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress);
[[nodiscard]] KEP_STATUS _KepOlviWriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress);
[[nodiscard]] KEP_STATUS _KepOlviWriteMacAddressToEeprom2(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress);
[[nodiscard]] KEP_STATUS _KepQ71WriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress);
[[nodiscard]] KEP_STATUS _KepOlviGetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Buffer);
[[nodiscard]] KEP_STATUS _KepOlviReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *ETrackId);
[[nodiscard]] KEP_STATUS _KepOlviWriteETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t ETrackId);
[[nodiscard]] KEP_STATUS _KepOlviGetInvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Buffer);
// The adapter's own MAC address into Buffer when it is plausible and Copy is set.
[[nodiscard]] KEP_STATUS _KepOlviSaveMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Buffer, bool Copy);
