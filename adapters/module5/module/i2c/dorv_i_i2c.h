// I2C access of the 40-gigabit module (the pluggable module's EEPROM, the
// PHY ID NVM, other I2C parts behind a port), the module-kind query built
// on it, and register access behind the on-chip sideband bus.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

#define DORV_I2C_MODULE_EEPROM 0xA0u

[[nodiscard]] KEP_STATUS _KepDorvReadI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress,
                                             uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvWriteI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t DeviceAddress,
                                              uint8_t Value);
[[nodiscard]] KEP_STATUS _KepDorvReadI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvWriteI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepDorvReadI2CByteByMdioPort(KEP_ADAPTER_HANDLE Handle, uint8_t Offset,
                                                       uint8_t DeviceAddress, uint8_t Port, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvWriteI2CByteByMdioPort(KEP_ADAPTER_HANDLE Handle, uint8_t Offset,
                                                        uint8_t DeviceAddress, uint8_t Port, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepDorvReadI2CWordByMdioPort(KEP_ADAPTER_HANDLE Handle, uint8_t Offset,
                                                       uint8_t DeviceAddress, uint8_t Port, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvWriteI2CWordByMdioPort(KEP_ADAPTER_HANDLE Handle, uint8_t Offset,
                                                        uint8_t DeviceAddress, uint8_t Port, uint16_t Value);
// Slots 49, 51 and 52 in the access layer's argument order (device address
// first; the port before both in 51).
[[nodiscard]] KEP_STATUS _KepDorvReadI2CByteSlot(KEP_ADAPTER_HANDLE Handle, uint8_t DeviceAddress, uint8_t Offset,
                                                 uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvReadI2CByteByMdioPortSlot(KEP_ADAPTER_HANDLE Handle, uint8_t Port,
                                                           uint8_t DeviceAddress, uint8_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvWriteI2CByteSlot(KEP_ADAPTER_HANDLE Handle, uint8_t DeviceAddress, uint8_t Offset,
                                                  uint8_t Value);
[[nodiscard]] KEP_STATUS _KepDorvWaitForI2CCommand(KEP_ADAPTER_HANDLE Handle, uint32_t Port);
[[nodiscard]] KEP_STATUS _KepDorvPollI2CCommandDone(KEP_ADAPTER_HANDLE Handle);
bool _KepDorvIsQsfpModule(KEP_ADAPTER_HANDLE Handle);
// Module kind: 0, 1, 3, or 2 when unknown.
uint32_t _KepDorvGetSfpType(KEP_ADAPTER_HANDLE Handle);

[[nodiscard]] KEP_STATUS _KepDorvReadSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset,
                                                         uint32_t Destination, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvWriteSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset,
                                                          uint32_t Destination, uint32_t Value);
