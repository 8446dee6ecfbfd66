// External PHYs whose storage and identity are reached through PHY
// registers: PHY register access at the detected PHY address or over I2C,
// the Cortina PHY's configuration EEPROM (bytes, image, erase, detection,
// reload), the Cortina and Tamsker firmware versions, and the external PHY
// reset.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"

#define KEP_CORTINA_PHY_IDENTIFIER 0x03E5u
#define KEP_CORTINA_I2C_ADDRESS 0xBEu
#define KEP_CORTINA_EEPROM_SIZE 0xFFFFu

// Firmware version record: five fields, bit 31 = present, bits 30-0 value.
#define KEP_PHY_VERSION_FIELD_COUNT 5u
#define KEP_PHY_VERSION_PRESENT 0x80000000u
typedef struct {
    uint32_t Field[KEP_PHY_VERSION_FIELD_COUNT];
} KEP_PHY_FIRMWARE_VERSION;

// ---- PHY register routes ----------------------------------------------------------

// Device 0 registers at the stored PHY address (selected first).
[[nodiscard]] KEP_STATUS _KepReadPhyRegister16AtPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepWritePhyRegister16AtPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value);
// Combined I2C transfers with the stored PHY address as I2C device address.
// The combined read takes the register in the value it fills; the combined
// write carries eight bits of the value.
[[nodiscard]] KEP_STATUS _KepReadPhyRegister16ViaI2c(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepWritePhyRegister16ViaI2c(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepReadPhyRegister16ExViaI2c(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register,
                                         uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepWritePhyRegister16ExViaI2c(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register,
                                          uint16_t Value);

// ---- Cortina EEPROM --------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepCortinaReadPhyEeprom8Unlocked(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepCortinaWritePhyEeprom8Unlocked(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepCortinaReadPhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepCortinaWritePhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
// The byte operations of the Cortina EEPROM slots: one byte between the
// PHY flash ownership's take and release.
[[nodiscard]] KEP_STATUS _KepCortinaReadPhyEepromByte(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepCortinaWritePhyEepromByte(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
// Makes the PHY load its EEPROM again (also the ResetPhy operation).
[[nodiscard]] KEP_STATUS _KepCortinaReloadPhyEeprom(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepCortinaErasePhyEeprom(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepCortinaReadPhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Count,
                                         KEP_PROGRESS_CALLBACK Progress);
// Byte 0 is written last, so a failed write leaves it 0 and the PHY does
// not load a half-written image.
[[nodiscard]] KEP_STATUS _KepCortinaWritePhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length,
                                          KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepCortinaDetectMdioPhyEeprom(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepCortinaDetectI2CPhyEeprom(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepCortinaGetPhyAddress(KEP_ADAPTER_HANDLE Handle);

// ---- Firmware versions -----------------------------------------------------------

// Version points to a u16.
[[nodiscard]] KEP_STATUS _KepCortinaGetPhyFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Version);
// Record points to a KEP_PHY_FIRMWARE_VERSION; the selector must be 0.
[[nodiscard]] KEP_STATUS _KepCortinaGetPhyFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, void *Record);
[[nodiscard]] KEP_STATUS _KepCortinaGetPhyFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, char *Text,
                                                    uint64_t Size);
[[nodiscard]] KEP_STATUS _KepTamskerGetPhyFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, void *Record);
[[nodiscard]] KEP_STATUS _KepTamskerGetPhyFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, char *Text,
                                                    uint64_t Size);

// ---- External PHY reset ----------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepResetExternalPhy(KEP_ADAPTER_HANDLE Handle);
