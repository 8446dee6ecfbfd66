// How the external-PHY NVM layers reach PHY registers and the I2C bus: one
// narrow set of calls, so the route is chosen in one place. They answer as
// the public entry points do (0xC86A2001 for an unregistered handle,
// 0xC86A0003 for an empty slot) and reach the family's PHY register, PHY
// identity and I2C slots.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"

inline KEP_STATUS _KepPhyReadEx(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t *Value)
{
    return _KepCallStatusSlot<&KEP_ADAPTER_FUNCTION_TABLE::ReadPhyRegister16Ex>(Handle, Value != nullptr, Device,
                                                                               Register, Value);
}

inline KEP_STATUS _KepPhyWriteEx(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Value)
{
    return _KepCallStatusSlot<&KEP_ADAPTER_FUNCTION_TABLE::WritePhyRegister16Ex>(Handle, true, Device, Register,
                                                                                Value);
}

inline KEP_STATUS _KepPhyRead(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    return _KepCallStatusSlot<&KEP_ADAPTER_FUNCTION_TABLE::ReadPhyRegister16>(Handle, Value != nullptr, Register,
                                                                             Value);
}

inline KEP_STATUS _KepPhyWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    return _KepCallStatusSlot<&KEP_ADAPTER_FUNCTION_TABLE::WritePhyRegister16>(Handle, true, Register, Value);
}

// The PHY identifier (the layers read it before they detect a PHY's NVM).
inline KEP_STATUS _KepPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *Id)
{
    return _KepCallStatusSlot<&KEP_ADAPTER_FUNCTION_TABLE::GetPhyId>(Handle, Id != nullptr, Id);
}

// Combined I2C read: the register goes in through *Value, the data comes
// back in it.
inline KEP_STATUS _KepI2cReadCombined(KEP_ADAPTER_HANDLE Handle, uint16_t DeviceAddress, uint16_t *Value,
                                      uint8_t Flags)
{
    return _KepCallStatusSlot<&KEP_ADAPTER_FUNCTION_TABLE::ReadI2CCombined>(Handle, Value != nullptr,
                                                                           DeviceAddress, Value, Flags);
}
