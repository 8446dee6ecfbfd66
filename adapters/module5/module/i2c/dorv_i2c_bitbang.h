// Bit-banged I2C of the 40-gigabit module: the register protocol of the
// Cortina PHY and its kin (15-bit register, 16-bit value, one checksum byte
// per transaction) driven on the clock and data lines of one port's I2C
// parameter register, with three attempts and a bus clear between them.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// The 8-bit ones'-complement sum of the bytes, complemented.
uint8_t _KepDorvI2CChecksum(const uint8_t *Bytes, uint32_t Count);

// Device address in its 8-bit write form. The locked forms take the PHY
// interface (firmware link management off) unless the caller holds it.
[[nodiscard]] KEP_STATUS _KepDorvReadI2CCombined(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t *Value,
                                                 uint8_t DeviceAddress);
[[nodiscard]] KEP_STATUS _KepDorvWriteI2CCombined(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t Value,
                                                  uint8_t DeviceAddress);
// Slots 50 and 53 in the access layer's argument order (device address
// first; the read's register comes in through *Value).
[[nodiscard]] KEP_STATUS _KepDorvReadI2CCombinedSlot(KEP_ADAPTER_HANDLE Handle, uint16_t DeviceAddress,
                                                     uint16_t *Value, uint8_t Flags);
[[nodiscard]] KEP_STATUS _KepDorvWriteI2CCombinedSlot(KEP_ADAPTER_HANDLE Handle, uint16_t DeviceAddress,
                                                      uint16_t Register, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepDorvReadI2CCombinedUnlocked(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t *Value,
                                                         uint8_t DeviceAddress);
[[nodiscard]] KEP_STATUS _KepDorvWriteI2CCombinedUnlocked(KEP_ADAPTER_HANDLE Handle, uint16_t Register,
                                                          uint16_t Value, uint8_t DeviceAddress);
