// The adapter module's firmware-access services that the shared code calls
// back into: the Tools AQ ownership, the base-driver route of one admin
// command, the wait for a firmware reset, and register writes through the
// firmware.
#pragma once

#include <cstdint>

#include "kepadminq.h"
#include "kephandle.h"
#include "kepstatus.h"

[[nodiscard]] KEP_STATUS _KepDorvAcquireToolsAq(KEP_ADAPTER_HANDLE Handle, bool SetPfContext);
[[nodiscard]] KEP_STATUS _KepDorvReleaseToolsAq(KEP_ADAPTER_HANDLE Handle);
// Length: in the buffer's size, out the data length the firmware returned.
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverExecuteAqCommand(KEP_ADAPTER_HANDLE Handle,
                                                            KEP_ADMINQ_DESCRIPTOR *Descriptor, void *Buffer,
                                                            uint32_t *Length, bool IsNvmWrite);
[[nodiscard]] KEP_STATUS _KepDorvWaitForEmpReset(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvAqWriteRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
