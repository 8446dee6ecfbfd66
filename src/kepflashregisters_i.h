// Register access of the flash layers: the adapter's 32-bit MAC register
// operations (its ReadMacRegister32 and WriteMacRegister32 slots).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

KEP_STATUS _KepFlashReadRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
KEP_STATUS _KepFlashWriteRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
