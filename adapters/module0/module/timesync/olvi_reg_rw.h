// Register reads and writes of the module's offload, time-sync, LED and
// statistics operations: through the adapter's register slots, a failed
// read giving 0 (these operations ignore register access failures).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepregister.h"

inline uint32_t OlviRead32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    return KepReadMacRegister32(Handle, Offset, &value) == KEP_SUCCESS ? value : 0;
}
inline KEP_STATUS OlviWrite32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return KepWriteMacRegister32(Handle, Offset, Value);
}
// Read-modify-write: the bits of Clear taken away, then those of Set added.
inline void OlviModify32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Clear, uint32_t Set)
{
    (void)OlviWrite32(Handle, Offset, (OlviRead32(Handle, Offset) & ~Clear) | Set);
}
// A 64-bit value of a low / high register pair, the low register read first.
inline uint64_t OlviRead64(KEP_ADAPTER_HANDLE Handle, uint32_t Low, uint32_t High)
{
    const uint64_t low = OlviRead32(Handle, Low);
    return low | (static_cast<uint64_t>(OlviRead32(Handle, High)) << 32);
}
inline void OlviWrite64(KEP_ADAPTER_HANDLE Handle, uint32_t Low, uint32_t High, uint64_t Value)
{
    (void)OlviWrite32(Handle, Low, static_cast<uint32_t>(Value));
    (void)OlviWrite32(Handle, High, static_cast<uint32_t>(Value >> 32));
}
