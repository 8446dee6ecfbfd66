// How the external-PHY NVM layers reach PHY registers, the PHY identity and
// the I2C bus: through the public entry points, so every access carries the
// PHY trace of the debug log.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "kepregister.h"

[[nodiscard]] inline KEP_STATUS _KepPhyReadEx(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t *Value)
{
    return KepReadPhyRegister16Ex(Handle, Device, Register, Value);
}

[[nodiscard]] inline KEP_STATUS _KepPhyWriteEx(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Value)
{
    return KepWritePhyRegister16Ex(Handle, Device, Register, Value);
}

[[nodiscard]] inline KEP_STATUS _KepPhyRead(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    return KepReadPhyRegister16(Handle, Register, Value);
}

[[nodiscard]] inline KEP_STATUS _KepPhyWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    return KepWritePhyRegister16(Handle, Register, Value);
}

// The PHY identifier (read before a PHY's NVM is detected).
[[nodiscard]] inline KEP_STATUS _KepPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *Id) { return KepGetPhyId(Handle, Id); }

// Combined I2C read: the register goes in through *Value, the data comes
// back in it.
[[nodiscard]] inline KEP_STATUS _KepI2cReadCombined(KEP_ADAPTER_HANDLE Handle, uint16_t DeviceAddress, uint16_t *Value,
                                      uint8_t Flags)
{
    return KepReadI2CCombined(Handle, DeviceAddress, Value, Flags);
}
