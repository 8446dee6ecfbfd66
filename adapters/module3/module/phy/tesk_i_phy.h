// The 10-gigabit module's PHY and module-I2C operations of the
// register-driven generations: the PHY's MDIO address and identifier, its
// clause-45 registers and the bytes of the plugged module's EEPROM, each a
// forwarder to the shared code through the PHY operations of tesk_hw.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// The hardware record's MDIO address (0xFFFFFFFF for a bad handle).
uint32_t _KepTeskGetPhyAddress(KEP_ADAPTER_HANDLE Handle);
// The PHY identifier, identifying the PHY first while it is 0.
[[nodiscard]] KEP_STATUS _KepTeskGetPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *PhyId);
// A register of MMD 1 (the plain forms) or of the given MMD (the Ex forms).
[[nodiscard]] KEP_STATUS _KepTeskReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepTeskReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register,
                                                     uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepTeskWritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepTeskWritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register,
                                                      uint16_t Value);
// A byte of the module's ID page, and a byte of any I2C device on the
// module bus.
[[nodiscard]] KEP_STATUS _KepTeskReadI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepTeskWriteI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepTeskReadI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t DeviceAddress, uint8_t Offset,
                                             uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepTeskWriteI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t DeviceAddress, uint8_t Offset,
                                              uint8_t Value);
