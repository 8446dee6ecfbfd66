// The roads of a family module the IEEE test modes take beside the access
// layer's public operations: the 40-gigabit module's register access
// through the firmware, its PHY debug mode (link management off while the
// test drives the PHY or SerDes) and its I2C write for a caller that holds
// the PHY interface. The family gives them in its row of the family table;
// a family without the row's record has none of them.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

typedef struct {
    KEP_STATUS (*ReadRegister32)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
    KEP_STATUS (*WriteRegister32)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
    KEP_STATUS (*SetPhyDebugMode)(KEP_ADAPTER_HANDLE Handle, bool Enable, bool AllLinks);
    KEP_STATUS (*WriteI2CCombinedUnlocked)(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t Value,
                                           uint8_t DeviceAddress);
} IEEE_FAMILY_ROUTINES;

// The routines of the adapter's family; 0xC86A0003 where it has none.
KEP_STATUS _IeeeFamilyReadRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
KEP_STATUS _IeeeFamilyWriteRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
KEP_STATUS _IeeeFamilySetPhyDebugMode(KEP_ADAPTER_HANDLE Handle, bool Enable, bool AllLinks);
KEP_STATUS _IeeeFamilyWriteI2CCombinedUnlocked(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t Value,
                                               uint8_t DeviceAddress);
