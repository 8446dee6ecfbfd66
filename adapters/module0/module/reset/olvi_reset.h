// Start, stop, reset and the one-time hardware initialization of a
// 1-gigabit adapter, the hardware reset with its EEPROM reload, the taken
// mark, interrupts, and the start-time register programming.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"


[[nodiscard]] KEP_STATUS _KepOlviStartAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviStopAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviResetAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviResetPhy(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviEnableInterrupts(KEP_ADAPTER_HANDLE Handle, bool Enable);
uint32_t _KepOlviGetInterruptCauseMask(KEP_ADAPTER_HANDLE Handle);

bool _KepOlviInitHardware(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOlviPerformHardwareReset(KEP_ADAPTER_STRUCTURE *Adapter, bool Reload);
[[nodiscard]] KEP_STATUS _KepOlviMarkAdapterTaken(KEP_ADAPTER_HANDLE Handle, bool Taken);
void _KepOlviPhyInitScript(KEP_ADAPTER_HANDLE Handle);
void _KepOlviApplyChipsetStartSettings(KEP_ADAPTER_HANDLE Handle);
void _KepOlviInitializeTransmitControlBits(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepOlviSetTransmitReceiveDefaults(KEP_ADAPTER_STRUCTURE *Adapter);
// The link settings step of bring-up and reset: the defaults, copied into
// the shared code's record.
void _KepOlviResetLinkSettings(KEP_ADAPTER_STRUCTURE *Adapter);
