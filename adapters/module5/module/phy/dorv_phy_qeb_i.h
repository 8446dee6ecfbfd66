// What the QEB PHY operations share: the PHY's register map (device 0x1F
// unless named) and small helpers that log a step's message on failure.
#pragma once

#include <cstdint>

#include "dorv_i.h"
#include "dorv_i_phy.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

#define DORV_QEB_DEVICE 0x1Fu
#define DORV_QEB_RESET_CONTROL 0xF404u
#define DORV_QEB_EEPROM_CONTROL 0xF418u
#define DORV_QEB_SBUS_OPERATION 0xF441u
#define DORV_QEB_SBUS_ADDRESS 0xF442u
#define DORV_QEB_NIMB_START 0xF840u
#define DORV_QEB_NIMB_WRITE_DATA 0xF841u
#define DORV_QEB_NIMB_READ_DATA 0xF842u
#define DORV_QEB_NIMB_COMMAND 0xF843u
#define DORV_QEB_NIMB_CONTROL 0xF844u
#define DORV_QEB_NIMB_STATUS 0xF847u
#define DORV_QEB_NIMB_VERSION 0x0000u
#define DORV_QEB_TEMPERATURE_CONFIG 0xF006u
#define DORV_QEB_TEMPERATURE_TRIGGER 0xF705u
#define DORV_QEB_TEMPERATURE_MODE 0xF706u
#define DORV_QEB_TEMPERATURE 0xF707u
#define DORV_QEB_TEMPERATURE_OFFSET 75

// Logs Message when Status is a failure; returns Status.
inline KEP_STATUS _KepDorvQebFail(KEP_STATUS Status, const char *Message)
{
    if (Status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", Message);
    }
    return Status;
}

inline KEP_STATUS _KepDorvQebRead(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    return _KepDorvReadPhyRegister16Ex(Handle, DORV_QEB_DEVICE, Register, Value);
}

inline KEP_STATUS _KepDorvQebWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    return _KepDorvWritePhyRegister16Ex(Handle, DORV_QEB_DEVICE, Register, Value);
}

// Reads Device.Register, clears Clear and sets Set, writes it back.
inline KEP_STATUS _KepDorvQebModify(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Clear,
                                    uint16_t Set)
{
    uint16_t value = 0;
    KEP_STATUS status = _KepDorvReadPhyRegister16Ex(Handle, Device, Register, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepDorvWritePhyRegister16Ex(Handle, Device, Register, static_cast<uint16_t>((value & ~Clear) | Set));
}
